// The local store's weekly meeting and single event at 09:00 in a system zone, in years where libical's
// copy of the zone reads another offset than the system's database, or where the definition the file
// carries (in the shapes exporters write) does: placed as the database places them, whether another
// program wrote the file or the store itself. A TZID the system does not know is read by its definition.
#include "logic/ics_parser.h"
#include "platform/ical_zones.h"
#include "support/patience.h"
#include "support/zone_year_cases.h"
#include "vdir_store_fixture.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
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

INSTANTIATE_TEST_SUITE_P(Exporters, StoreZoneYears, testing::ValuesIn(zone_year_cases::exporterCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name) +
                                    zone_year_cases::suffixOf(info.param.definition);
                         });

// Writing back: the meetings of a file in Google's shape renamed, the weekly one as a whole series, keep
// their times as the file writes them and the database places them, read after a restart.
TEST_F(VdirStoreTest, AMeetingRenamedKeepsItsTimeInTheSystemsZone) {
    setAppTimeZone(QStringLiteral("Asia/Tokyo"));
    const Case shown = zone_year_cases::exporterCases().front();
    ASSERT_STREQ(shown.name, "Chicago_March2005");
    const QString calendar = grantedCalendar();
    putFile(calendar, QStringLiteral("meeting.ics"), zone_year_cases::weeklyMeetingFile(shown));
    const QDateTime from = shown.startUtc.addSecs(-12 * 3600);
    const QDateTime to = shown.startUtc.addSecs(12 * 3600);
    for (const StoreEvent& event : eventsIn(calendar, from, to)) {
        StoreEventDraft renamed;
        renamed.title = event.title.value_or(QString()) + QStringLiteral(" (renamed)");
        renamed.start = event.start;
        renamed.end = event.end;
        store().updateEvent(event.id, renamed, StoreSpan::allEvents);
    }
    const QByteArray written = fileText(calendar, QStringLiteral("meeting.ics"));
    EXPECT_TRUE(written.contains("DTSTART;TZID=America/Chicago:20050320T090000")) << written.toStdString();
    reopen();
    const QList<StoreEvent> events = eventsIn(calendar, from, to);
    ASSERT_EQ(events.size(), 2);
    for (const StoreEvent& event : events) {
        EXPECT_TRUE(event.title.value_or(QString()).endsWith(QStringLiteral("(renamed)")));
        EXPECT_EQ(event.start, shown.startUtc) << event.title.value_or(QString()).toStdString();
    }
}

// The exporters' cases are what they claim: the database has the US rules of 2005 (09:00 in Chicago on
// 20 March was 15:00 UTC), and each definition, read by its own rules, places the meeting elsewhere than
// the database in the years tried and where the database does in the controls.
TEST(ExporterZoneShapes, EachDefinitionReadByItsOwnRulesMissesTheYearTried) {
    EXPECT_EQ(zone_year_cases::nineOClock("America/Chicago", QDate(2005, 3, 20)),
              zone_year_cases::utcAt(2005, 3, 20, 15));
    const IcalTimeContext context{QTimeZone("Asia/Tokyo"), systemIcalZone("Asia/Tokyo")};
    for (const Case& shown : zone_year_cases::exporterCases()) {
        IcalZoneRegistry registry;
        icaltimezone* own = registry.zoneForDefinition(zone_year_cases::definitionOf(shown));
        ASSERT_NE(own, nullptr) << shown.name;
        const qint64 byItsRules = icalToUtcSeconds(icalWallTime(shown.day, QTime(9, 0)), own, context);
        EXPECT_EQ(byItsRules == shown.startUtc.toSecsSinceEpoch(), shown.control)
            << shown.name << zone_year_cases::suffixOf(shown.definition) << ": "
            << QDateTime::fromSecsSinceEpoch(byItsRules, Qt::UTC).toString(Qt::ISODate).toStdString();
    }
}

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
    StoreEventDraft once;
    once.title = QStringLiteral("Once");
    once.start = start;
    once.end = start.addSecs(3600);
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

// A restart reads the store from what the run before digested, in a process that has looked no zone up by
// its name yet: the weekly meeting at 09:00 in Jerusalem stays where the first run placed it. The restarted
// run is this test again in a new process of this program, over the same folders.
TEST_F(VdirStoreTest, ARestartThatReadsTheDigestsPlacesTheMeetingAsTheFirstRunDid) {
    const QDateTime meeting = zone_year_cases::utcAt(2015, 6, 7, 6);  // 09:00 in Jerusalem, summer time
    const auto meetingsIn = [&](VdirCalendarStore& store, const QString& calendar) {
        QList<QDateTime> starts;
        for (const StoreEvent& event : store.events({calendar}, meeting.addDays(-1), meeting.addDays(1))) {
            starts.append(event.start.toUTC());
        }
        return starts;
    };
    if (const QByteArray restartedRoot = qgetenv("DAYMOSAIC_RESTART_TEST_ROOT"); !restartedRoot.isEmpty()) {
        qputenv("XDG_CACHE_HOME", qgetenv("DAYMOSAIC_RESTART_TEST_CACHE"));
        VdirCalendarStore restarted(QString::fromUtf8(restartedRoot), nullptr);
        EXPECT_EQ(meetingsIn(restarted, QString::fromUtf8(qgetenv("DAYMOSAIC_RESTART_TEST_CALENDAR"))),
                  QList<QDateTime>{meeting});
        return;
    }
    m_stamps = std::make_shared<PlayedStamps>();  // read long after it was written: its digest is kept
    reopen();
    const QString calendar = grantedCalendar();
    putFile(calendar, QStringLiteral("meeting.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Exporter//EN\r\nBEGIN:VEVENT\r\nUID:weekly\r\n"
            "DTSTAMP:20150101T000000Z\r\nDTSTART;TZID=Asia/Jerusalem:20150510T090000\r\nDURATION:PT1H\r\n"
            "RRULE:FREQ=WEEKLY\r\nSUMMARY:Weekly meeting\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    ASSERT_EQ(meetingsIn(store(), calendar), QList<QDateTime>{meeting});
    m_store.reset();  // saves the digests

    QProcess restart;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DAYMOSAIC_RESTART_TEST_ROOT"), root());
    environment.insert(QStringLiteral("DAYMOSAIC_RESTART_TEST_CACHE"),
                       qEnvironmentVariable("XDG_CACHE_HOME"));
    environment.insert(QStringLiteral("DAYMOSAIC_RESTART_TEST_CALENDAR"), calendar);
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));  // this one test, wherever ctest placed it
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    restart.setProcessEnvironment(environment);
    restart.setProcessChannelMode(QProcess::MergedChannels);
    const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    restart.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=VdirStoreTest.") + QString::fromLatin1(name)});
    ASSERT_TRUE(restart.waitForFinished(kTestPatienceMs));
    const QByteArray said = restart.readAll();
    EXPECT_EQ(restart.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.toStdString();
}

// A definition under a zone's name is not consulted, in the store and as a subscription: summer time in
// Israel from April to the first Sunday of September, when the system's database has it to late October,
// leaves a meeting in mid-September in summer time. The same definition under a name the system does not
// know says what the file's times mean.
TEST_F(VdirStoreTest, ADefinitionIsReadOnlyForATzidTheSystemDoesNotKnow) {
    const auto fileWith = [](const QByteArray& tzid) -> QByteArray {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Exporter//EN\r\n"
               "BEGIN:VTIMEZONE\r\nTZID:" +
               tzid +
               "\r\nBEGIN:STANDARD\r\nDTSTART:20000903T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=9;BYDAY=1SU\r\n"
               "TZOFFSETFROM:+0300\r\nTZOFFSETTO:+0200\r\nEND:STANDARD\r\n"
               "BEGIN:DAYLIGHT\r\nDTSTART:20000402T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU\r\n"
               "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0300\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
               "BEGIN:VEVENT\r\nUID:" +
               tzid + "\r\nDTSTAMP:20150101T000000Z\r\nDTSTART;TZID=" + tzid +
               ":20150913T090000\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY;COUNT=2\r\nSUMMARY:" + tzid +
               "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    };
    const struct {
        QByteArray tzid;
        QDateTime startUtc;
    } read[] = {{"Asia/Jerusalem", zone_year_cases::utcAt(2015, 9, 13, 6)},
                {"Exporter/Jerusalem", zone_year_cases::utcAt(2015, 9, 13, 7)}};
    const QString calendar = grantedCalendar();
    for (const auto& one : read) {
        SCOPED_TRACE(one.tzid.toStdString());
        const QByteArray text = fileWith(one.tzid);
        putFile(calendar, QString::fromLatin1(one.tzid).replace(u'/', u'-') + QStringLiteral(".ics"), text);
        const QDateTime from = one.startUtc.addDays(-1);
        const QDateTime to = one.startUtc.addDays(8);
        QList<QDateTime> starts;
        for (const StoreEvent& event : eventsIn(calendar, from, to)) {
            if (event.title == QString::fromLatin1(one.tzid)) {
                starts.append(event.start.toUTC());
            }
        }
        EXPECT_EQ(starts, (QList<QDateTime>{one.startUtc, one.startUtc.addDays(7)}));
        QList<QDateTime> feed;
        for (const auto& [title, start] : feedStarts(text, from, to)) {
            feed.append(start.toUTC());
        }
        std::sort(feed.begin(), feed.end());
        EXPECT_EQ(feed, (QList<QDateTime>{one.startUtc, one.startUtc.addDays(7)}));
    }
}

// A weekly meeting at 09:00 that ends by a UTC UNTIL near its last occurrence: the occurrences up to UNTIL
// by the system's database are shown, in the store and as a subscription. UNTIL at the last one's instant,
// as many programs write it, keeps it; a second before an occurrence, as a split of a series writes it,
// ends the series before it.
struct EndedSeries {
    const char* name;
    const char* tzid;
    QDate firstDay;    // a Sunday
    QByteArray until;  // UTC
    QDateTime lastStartUtc;
};

inline void PrintTo(const EndedSeries& series, std::ostream* out) {
    *out << series.name;
}

class StoreSeriesUntil : public VdirStoreTest, public testing::WithParamInterface<EndedSeries> {};

TEST_P(StoreSeriesUntil, TheLastOccurrenceIsTheLastUpToUntil) {
    const EndedSeries& series = GetParam();
    const QByteArray text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Exporter//EN\r\nBEGIN:VEVENT\r\n"
        "UID:ended\r\nDTSTAMP:20140101T000000Z\r\nDTSTART;TZID=" +
        QByteArray(series.tzid) + ":" + series.firstDay.toString(u"yyyyMMdd").toLatin1() +
        "T090000\r\nDURATION:PT1H\r\nRRULE:FREQ=WEEKLY;UNTIL=" + series.until +
        "\r\nSUMMARY:Ended\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    const QDateTime from = QDateTime(series.firstDay, QTime(0, 0), Qt::UTC).addDays(-1);
    const QDateTime to = from.addDays(60);
    const QString calendar = grantedCalendar();
    putFile(calendar, QStringLiteral("ended.ics"), text);
    const QList<StoreEvent> events = eventsIn(calendar, from, to);
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().start, series.lastStartUtc)
        << events.last().start.toString(Qt::ISODate).toStdString();
    auto starts = feedStarts(text, from, to);
    std::sort(starts.begin(), starts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.back().second, series.lastStartUtc)
        << "subscription: " << starts.back().second.toString(Qt::ISODate).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Ends, StoreSeriesUntil,
    testing::Values(EndedSeries{"Jerusalem_AtTheLast", "Asia/Jerusalem", QDate(2015, 5, 10),
                                "20150607T060000Z", zone_year_cases::utcAt(2015, 6, 7, 6)},
                    EndedSeries{"Tehran_AtTheLast", "Asia/Tehran", QDate(2019, 5, 12), "20190609T043000Z",
                                zone_year_cases::utcAt(2019, 6, 9, 4, 30)},
                    EndedSeries{"Fiji_BeforeTheNext", "Pacific/Fiji", QDate(2016, 12, 18), "20170114T205959Z",
                                zone_year_cases::utcAt(2017, 1, 7, 20)},
                    EndedSeries{"Asuncion_BeforeTheNext", "America/Asuncion", QDate(2014, 3, 2),
                                "20140330T125959Z", zone_year_cases::utcAt(2014, 3, 23, 13)},
                    EndedSeries{"Berlin_AtTheLast", "Europe/Berlin", QDate(2015, 6, 7), "20150705T070000Z",
                                zone_year_cases::utcAt(2015, 7, 5, 7)}),
    [](const testing::TestParamInfo<EndedSeries>& info) { return std::string(info.param.name); });

}  // namespace vdir_store_zone_years_test
