// A subscription's weekly meeting and single event at 09:00 in a system zone, in years where libical's copy
// of the zone reads another offset than the system's database, or where the definition the file carries
// (in the shapes exporters write) does: placed as the database places them.
#include "foundation/app_time_zone.h"
#include "ics_test_support.h"
#include "support/zone_year_cases.h"

namespace ics_feed_zone_years_test {

using zone_year_cases::Case;

class FeedZoneYears : public testing::TestWithParam<Case> {};

TEST_P(FeedZoneYears, TheMeetingStartsWhereTheSystemsZoneDatabasePlacesIt) {
    const Case& shown = GetParam();
    const QTimeZone appZone(shown.appZone);
    const ICSFeed feed = ICSParser::parseFeed(QString::fromUtf8(zone_year_cases::weeklyMeetingFile(shown)),
                                              contextIn(appZone));
    const QList<CalendarEvent> events =
        feed.eventsIn(shown.startUtc.addSecs(-12 * 3600), shown.startUtc.addSecs(12 * 3600));
    ASSERT_EQ(events.size(), 2);
    for (const CalendarEvent& event : events) {
        EXPECT_EQ(event.start, shown.startUtc) << event.summary.toStdString();
        EXPECT_EQ(event.end, shown.startUtc.addSecs(3600)) << event.summary.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FeedZoneYears, testing::ValuesIn(zone_year_cases::cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name) +
                                    zone_year_cases::suffixOf(info.param.definition);
                         });

INSTANTIATE_TEST_SUITE_P(Exporters, FeedZoneYears, testing::ValuesIn(zone_year_cases::exporterCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name) +
                                    zone_year_cases::suffixOf(info.param.definition);
                         });

}  // namespace ics_feed_zone_years_test
