// The local store's weekly meeting and single event at 09:00 in a system zone, in years where libical's
// copy of the zone reads another offset than the system's database: placed as the database places them.
#include "support/zone_year_cases.h"
#include "vdir_store_fixture.h"

namespace vdir_store_zone_years_test {

using zone_year_cases::Case;

class StoreZoneYears : public VdirStoreTest, public testing::WithParamInterface<Case> {
protected:
    void TearDown() override { setAppTimeZone(QStringLiteral("Asia/Tokyo")); }
};

TEST_P(StoreZoneYears, TheMeetingStartsWhereTheSystemsZoneDatabasePlacesIt) {
    const Case& shown = GetParam();
    setAppTimeZone(QString::fromLatin1(shown.appZone));
    const QString calendar = grantedCalendar();
    putFile(calendar, QStringLiteral("meeting.ics"), zone_year_cases::weeklyMeetingFile(shown));
    const QList<StoreEvent> events =
        eventsIn(calendar, shown.startUtc.addSecs(-12 * 3600), shown.startUtc.addSecs(12 * 3600));
    ASSERT_EQ(events.size(), 2);
    for (const StoreEvent& event : events) {
        EXPECT_EQ(event.start, shown.startUtc) << event.title.value_or(QString()).toStdString();
        EXPECT_EQ(event.end, shown.startUtc.addSecs(3600)) << event.title.value_or(QString()).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreZoneYears, testing::ValuesIn(zone_year_cases::cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name) +
                                    (info.param.withDefinition ? "_defined" : "");
                         });

}  // namespace vdir_store_zone_years_test
