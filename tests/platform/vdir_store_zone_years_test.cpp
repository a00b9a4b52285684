// The local store's weekly meeting and single event at 09:00 in a system zone, in years where libical's
// copy of the zone reads another offset than the system's database: placed as the database places them,
// whether another program wrote the file or the store itself.
#include "logic/ics_parser.h"
#include "support/zone_year_cases.h"
#include "vdir_store_fixture.h"

#include <utility>
#include <vector>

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
                                    zone_year_cases::suffixOf(info.param.definition);
                         });

// A subscription's instants of events between two times, each with its title.
std::vector<std::pair<QString, QDateTime>> feedStarts(const QByteArray& text, const QDateTime& from,
                                                      const QDateTime& to) {
    const ICSEventContext context{QStringLiteral("subscription"), QStringLiteral("sub::feed"),
                                  QStringLiteral("#112233"), AppCalendar(appTimeZone()),
                                  QStringLiteral("(No title)")};
    std::vector<std::pair<QString, QDateTime>> starts;
    for (const CalendarEvent& event :
         ICSParser::parseFeed(QString::fromUtf8(text), context).eventsIn(from, to)) {
        starts.emplace_back(event.summary, event.start);
    }
    return starts;
}

// An event the store itself writes at 09:00 in the application time zone, once and weekly, read back after a
// restart, and its files read as a subscription: each file carries the zone's definition as the store
// writes it.
struct OwnWrite {
    const char* name;
    const char* zone;
    QDateTime startUtc;  // 09:00 in `zone`
};

inline void PrintTo(const OwnWrite& written, std::ostream* out) {
    *out << written.name;
}

class StoreOwnZoneWrites : public VdirStoreTest, public testing::WithParamInterface<OwnWrite> {
protected:
    void TearDown() override { setAppTimeZone(QStringLiteral("Asia/Tokyo")); }
};

TEST_P(StoreOwnZoneWrites, AnEventWrittenAtNineReadsBackAtNine) {
    const OwnWrite& written = GetParam();
    const QTimeZone zone(written.zone);
    setAppTimeZone(QString::fromLatin1(written.zone));
    const QString calendar = grantedCalendar();
    const QDateTime start(written.startUtc.toTimeZone(zone).date(), QTime(9, 0), zone);
    ASSERT_EQ(start.toUTC(), written.startUtc);
    StoreEventDraft once{.title = QStringLiteral("Once"), .start = start, .end = start.addSecs(3600)};
    StoreEventDraft weekly = once;
    weekly.title = QStringLiteral("Weekly");
    weekly.start = weekly.start.addDays(-28);
    weekly.end = weekly.end.addDays(-28);
    weekly.recurrenceRules = {QStringLiteral("RRULE:FREQ=WEEKLY")};
    const QStringList ids{store().createEvent(calendar, once), store().createEvent(calendar, weekly)};
    const QDateTime from = written.startUtc.addSecs(-12 * 3600);
    const QDateTime to = written.startUtc.addSecs(12 * 3600);

    for (const QString& id : ids) {
        const std::optional<StoreItemFile> file = store().eventFile(id);
        ASSERT_TRUE(file && file->text);
        EXPECT_TRUE(file->text->contains("BEGIN:VTIMEZONE")) << file->text->toStdString();
        const auto starts = feedStarts(*file->text, from, to);
        ASSERT_EQ(starts.size(), 1U);
        EXPECT_EQ(starts.front().second, written.startUtc)
            << "subscription: " << starts.front().first.toStdString();
    }
    reopen();
    const QList<StoreEvent> events = eventsIn(calendar, from, to);
    ASSERT_EQ(events.size(), 2);
    for (const StoreEvent& event : events) {
        const std::string shown = event.title.value_or(QString()).toStdString() + " at " +
                                  event.start.toUTC().toString(Qt::ISODate).toStdString();
        EXPECT_EQ(event.start, written.startUtc) << shown;
        EXPECT_EQ(event.end, written.startUtc.addSecs(3600)) << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zones, StoreOwnZoneWrites,
    testing::Values(OwnWrite{"Jerusalem_June2015", "Asia/Jerusalem", zone_year_cases::utcAt(2015, 6, 7, 6)},
                    OwnWrite{"Tehran_June2019", "Asia/Tehran", zone_year_cases::utcAt(2019, 6, 9, 4, 30)},
                    OwnWrite{"Fiji_January2017", "Pacific/Fiji", zone_year_cases::utcAt(2017, 1, 14, 21)},
                    OwnWrite{"Berlin_July2015", "Europe/Berlin", zone_year_cases::utcAt(2015, 7, 5, 7)},
                    OwnWrite{"Tokyo_June2015", "Asia/Tokyo", zone_year_cases::utcAt(2015, 6, 7, 0)}),
    [](const testing::TestParamInfo<OwnWrite>& info) { return std::string(info.param.name); });

// A definition under a zone's name that is neither the system's nor libical's says what the file's times
// mean, in the store and as a subscription: summer time in Israel from April to the first Sunday of
// September, when the system's database has it to late October.
TEST_F(VdirStoreTest, ADefinitionOfAZonesNameOfItsOwnIsReadAsWritten) {
    const QByteArray text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Exporter//EN\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:Asia/Jerusalem\r\n"
        "BEGIN:STANDARD\r\nDTSTART:20000903T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=9;BYDAY=1SU\r\n"
        "TZOFFSETFROM:+0300\r\nTZOFFSETTO:+0200\r\nEND:STANDARD\r\n"
        "BEGIN:DAYLIGHT\r\nDTSTART:20000402T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU\r\n"
        "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0300\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
        "BEGIN:VEVENT\r\nUID:own\r\nDTSTAMP:20150101T000000Z\r\n"
        "DTSTART;TZID=Asia/Jerusalem:20150913T090000\r\n"
        "DURATION:PT1H\r\nSUMMARY:Own\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const QDateTime written = zone_year_cases::utcAt(2015, 9, 13, 7);
    const QString calendar = grantedCalendar();
    putFile(calendar, QStringLiteral("own.ics"), text);
    const QList<StoreEvent> events = eventsIn(calendar, written.addDays(-1), written.addDays(1));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().start, written);
    const auto starts = feedStarts(text, written.addDays(-1), written.addDays(1));
    ASSERT_EQ(starts.size(), 1U);
    EXPECT_EQ(starts.front().second, written);
}

}  // namespace vdir_store_zone_years_test
