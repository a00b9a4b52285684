// One calendar file read on both paths that show calendar files: a subscription's feed (parsed, its series
// placed in the period) and the local store. Each case is a small file of one kind of trouble; both
// paths must give the sound occurrences, and so the same ones.
#include "logic/ics_parser.h"
#include "platform/ical_event_edit.h"
#include "platform/ical_item_digest.h"
#include "support/locale_scopes.h"
#include "support/source_tree.h"
#include "support/sync_log_messages.h"
#include "vdir_store_fixture.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <libical/ical.h>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace calendar_file_paths_test {

namespace {

// "<title> <start>/<end>" in UTC, which is what a user sees of an occurrence in a fixed zone.
QString occurrenceText(const QString& title, const QDateTime& start, const QDateTime& end) {
    const QString form = QStringLiteral("yyyy-MM-dd HH:mm");
    return title + u' ' + start.toUTC().toString(form) + u'/' + end.toUTC().toString(form);
}

bool overlaps(const QDateTime& start, const QDateTime& end, const QDateTime& from, const QDateTime& to) {
    return start < to && (end > from || (end == start && start >= from));
}

QByteArray calendarFile(const QByteArray& components) {
    QByteArray text = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Test//EN\n" + components + "END:VCALENDAR\n";
    return text.replace("\n", "\r\n");
}

QDateTime at(int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC);
}

struct FileCase {
    const char* name;
    QByteArray components;
    QDateTime from;
    QDateTime to;
    QStringList expected;  // sorted occurrence texts
};

void PrintTo(const FileCase& fileCase, std::ostream* out) {
    *out << fileCase.name;
}

const QByteArray kStamp = "DTSTAMP:20260101T000000Z\n";

const FileCase kCases[] = {
    {"a higher SEQUENCE wins, and one changed occurrence written twice shows once",
     "BEGIN:VEVENT\nUID:team@x\nSEQUENCE:2\n" + kStamp +
         "DTSTART:20260106T010000Z\nDTEND:20260106T020000Z\nRRULE:FREQ=WEEKLY;COUNT=3\n"
         "SUMMARY:new version\nEND:VEVENT\n"
         "BEGIN:VEVENT\nUID:team@x\nSEQUENCE:1\n" +
         kStamp +
         "DTSTART:20260105T010000Z\nDTEND:20260105T020000Z\nRRULE:FREQ=WEEKLY;COUNT=3\n"
         "SUMMARY:old version\nEND:VEVENT\n"
         "BEGIN:VEVENT\nUID:team@x\nRECURRENCE-ID:20260113T010000Z\nSEQUENCE:2\n" +
         kStamp +
         "DTSTART:20260113T030000Z\nDTEND:20260113T040000Z\nSUMMARY:moved\nEND:VEVENT\n"
         "BEGIN:VEVENT\nUID:team@x\nRECURRENCE-ID:20260113T010000Z\nSEQUENCE:2\n" +
         kStamp + "DTSTART:20260113T030000Z\nDTEND:20260113T040000Z\nSUMMARY:moved\nEND:VEVENT\n",
     at(1, 1),
     at(2, 1),
     {"moved 2026-01-13 03:00/2026-01-13 04:00", "new version 2026-01-06 01:00/2026-01-06 02:00",
      "new version 2026-01-20 01:00/2026-01-20 02:00"}},
    {"the same SEQUENCE: the later LAST-MODIFIED wins, wherever it stands",
     "BEGIN:VEVENT\nUID:lunch@x\nSEQUENCE:3\n" + kStamp +
         "LAST-MODIFIED:20260301T000000Z\nDTSTART:20260110T030000Z\nDTEND:20260110T040000Z\n"
         "SUMMARY:later edit\nEND:VEVENT\n"
         "BEGIN:VEVENT\nUID:lunch@x\nSEQUENCE:3\n" +
         kStamp +
         "LAST-MODIFIED:20260201T000000Z\nDTSTART:20260111T030000Z\nDTEND:20260111T040000Z\n"
         "SUMMARY:earlier edit\nEND:VEVENT\n"
         "BEGIN:VEVENT\nUID:lunch@x\nRECURRENCE-ID:20260111T030000Z\nSEQUENCE:3\n" +
         kStamp + "DTSTART:20260112T030000Z\nDTEND:20260112T040000Z\nSUMMARY:stray\nEND:VEVENT\n",
     at(1, 1),
     at(2, 1),
     {"later edit 2026-01-10 03:00/2026-01-10 04:00"}},
    {"the same version twice: the last one in the file wins",
     "BEGIN:VEVENT\nUID:call@x\nDTSTART:20260110T030000Z\nDTEND:20260110T040000Z\nSUMMARY:first\nEND:VEVENT\n"
     "BEGIN:VEVENT\nUID:call@x\nDTSTART:20260110T050000Z\nDTEND:20260110T060000Z\nSUMMARY:second\n"
     "END:VEVENT\n",
     at(1, 1),
     at(2, 1),
     {"second 2026-01-10 05:00/2026-01-10 06:00"}},
    {"a newer version that cancels the event leaves nothing",
     "BEGIN:VEVENT\nUID:gone@x\nSEQUENCE:1\nDTSTART:20260110T030000Z\nDTEND:20260110T040000Z\n"
     "SUMMARY:meeting\nEND:VEVENT\n"
     "BEGIN:VEVENT\nUID:gone@x\nSEQUENCE:2\nSTATUS:CANCELLED\nDTSTART:20260110T030000Z\n"
     "DTEND:20260110T040000Z\nSUMMARY:meeting\nEND:VEVENT\n",
     at(1, 1),
     at(2, 1),
     {}},
    {"every event without UID shows",
     "BEGIN:VEVENT\nDTSTART:20260105T010000Z\nDTEND:20260105T020000Z\nRRULE:FREQ=DAILY;COUNT=2\n"
     "SUMMARY:A\nEND:VEVENT\n"
     "BEGIN:VEVENT\nDTSTART:20260106T030000Z\nDTEND:20260106T040000Z\nRRULE:FREQ=WEEKLY;COUNT=2\n"
     "SUMMARY:B\nEND:VEVENT\n",
     at(1, 1),
     at(2, 1),
     {"A 2026-01-05 01:00/2026-01-05 02:00", "A 2026-01-06 01:00/2026-01-06 02:00",
      "B 2026-01-06 03:00/2026-01-06 04:00", "B 2026-01-13 03:00/2026-01-13 04:00"}},
    {"a system zone's name with a VTIMEZONE of other offsets: the system's zone",
     "BEGIN:VTIMEZONE\nTZID:America/New_York\nBEGIN:STANDARD\nDTSTART:19700101T000000\n"
     "TZOFFSETFROM:+0500\nTZOFFSETTO:+0500\nTZNAME:X\nEND:STANDARD\nEND:VTIMEZONE\n"
     "BEGIN:VEVENT\nUID:zone1@x\nDTSTART;TZID=America/New_York:20260706T090000\n"
     "DTEND;TZID=America/New_York:20260706T100000\nSUMMARY:other offsets\nEND:VEVENT\n",
     at(7, 1),
     at(8, 1),
     {"other offsets 2026-07-06 13:00/2026-07-06 14:00"}},
    {"a VTIMEZONE that covers only other years: the system's zone",
     "BEGIN:VTIMEZONE\nTZID:Europe/Berlin\nBEGIN:STANDARD\nDTSTART:19400101T000000\n"
     "TZOFFSETFROM:+0100\nTZOFFSETTO:+0100\nTZNAME:CET\nEND:STANDARD\nEND:VTIMEZONE\n"
     "BEGIN:VEVENT\nUID:zone2@x\nDTSTART;TZID=Europe/Berlin:20260706T090000\n"
     "DTEND;TZID=Europe/Berlin:20260706T100000\nRRULE:FREQ=WEEKLY;COUNT=2\nSUMMARY:summer time\n"
     "END:VEVENT\n",
     at(7, 1),
     at(8, 1),
     {"summer time 2026-07-06 07:00/2026-07-06 08:00", "summer time 2026-07-13 07:00/2026-07-13 08:00"}},
    {"a Windows zone name, and a name of no zone (the application's zone)",
     "BEGIN:VEVENT\nUID:zone3@x\nDTSTART;TZID=Pacific Standard Time:20260706T090000\n"
     "DTEND;TZID=Pacific Standard Time:20260706T100000\nSUMMARY:windows\nEND:VEVENT\n"
     "BEGIN:VEVENT\nUID:zone4@x\nDTSTART;TZID=Nowhere/Zone:20260707T090000\n"
     "DTEND;TZID=Nowhere/Zone:20260707T100000\nSUMMARY:unknown\nEND:VEVENT\n",
     at(7, 1),
     at(8, 1),
     {"unknown 2026-07-07 00:00/2026-07-07 01:00", "windows 2026-07-06 16:00/2026-07-06 17:00"}},
    {"cancelled events, series and changed occurrences are left out",
     "BEGIN:VEVENT\nUID:c1@x\nSTATUS:CANCELLED\nDTSTART:20260105T010000Z\nDTEND:20260105T020000Z\n"
     "SUMMARY:called off\nEND:VEVENT\n"
     "BEGIN:VEVENT\nUID:c2@x\nSTATUS:CANCELLED\nDTSTART:20260106T010000Z\nDTEND:20260106T020000Z\n"
     "RRULE:FREQ=DAILY;COUNT=3\nSUMMARY:series off\nEND:VEVENT\n"
     "BEGIN:VEVENT\nUID:c3@x\nDTSTART:20260105T050000Z\nDTEND:20260105T060000Z\n"
     "RRULE:FREQ=WEEKLY;COUNT=3\nSUMMARY:weekly\nEND:VEVENT\n"
     "BEGIN:VEVENT\nUID:c3@x\nRECURRENCE-ID:20260112T050000Z\nSTATUS:CANCELLED\n"
     "DTSTART:20260112T050000Z\nDTEND:20260112T060000Z\nSUMMARY:weekly\nEND:VEVENT\n",
     at(1, 1),
     at(2, 1),
     {"weekly 2026-01-05 05:00/2026-01-05 06:00", "weekly 2026-01-19 05:00/2026-01-19 06:00"}},
    {"RDATE periods keep their own lengths",
     "BEGIN:VEVENT\nUID:talks@x\nDTSTART:20260105T010000Z\nDTEND:20260105T020000Z\n"
     "RDATE;VALUE=PERIOD:20260107T010000Z/PT3H,20260109T010000Z/20260109T013000Z\n"
     "SUMMARY:talks\nEND:VEVENT\n",
     at(1, 1),
     at(2, 1),
     {"talks 2026-01-05 01:00/2026-01-05 02:00", "talks 2026-01-07 01:00/2026-01-07 04:00",
      "talks 2026-01-09 01:00/2026-01-09 01:30"}},
    {"ends: none, a date, one before the start, a series without one",
     "BEGIN:VEVENT\nUID:e1@x\nDTSTART:20260105T010000Z\nSUMMARY:no end\nEND:VEVENT\n"
     "BEGIN:VEVENT\nUID:e2@x\nDTSTART;VALUE=DATE:20260106\nSUMMARY:a day\nEND:VEVENT\n"
     "BEGIN:VEVENT\nUID:e3@x\nDTSTART:20260107T010000Z\nDTEND:20260107T000000Z\nSUMMARY:backwards\n"
     "END:VEVENT\n"
     "BEGIN:VEVENT\nUID:e4@x\nDTSTART;VALUE=DATE:20260108\nDTEND;VALUE=DATE:20260108\n"
     "SUMMARY:no days\nEND:VEVENT\n"
     "BEGIN:VEVENT\nUID:e5@x\nDTSTART:20260109T010000Z\nRRULE:FREQ=DAILY;COUNT=2\nSUMMARY:series\n"
     "END:VEVENT\n",
     at(1, 1),
     at(2, 1),
     {"a day 2026-01-05 15:00/2026-01-06 15:00", "backwards 2026-01-07 01:00/2026-01-07 02:00",
      "no days 2026-01-07 15:00/2026-01-08 15:00", "no end 2026-01-05 01:00/2026-01-05 02:00",
      "series 2026-01-09 01:00/2026-01-09 02:00", "series 2026-01-10 01:00/2026-01-10 02:00"}},
    // RFC 5545 3.3.5: a time the clocks skip is read with the offset before the gap. A time that comes
    // twice is read as its second coming on both paths, as libical and the system's zones read it.
    {"a time the change to summer time skips, alone and in a series, in system zones",
     "BEGIN:VEVENT\nUID:gap1@x\nDTSTART;TZID=Europe/Berlin:20260329T023000\n"
     "DTEND;TZID=Europe/Berlin:20260329T040000\nSUMMARY:Berlin\nEND:VEVENT\n"
     "BEGIN:VEVENT\nUID:gap2@x\nDTSTART;TZID=America/New_York:20260308T023000\n"
     "DTEND;TZID=America/New_York:20260308T040000\nSUMMARY:New York\nEND:VEVENT\n"
     "BEGIN:VEVENT\nUID:gap3@x\nDTSTART;TZID=Europe/Berlin:20260328T023000\n"
     "DTEND;TZID=Europe/Berlin:20260328T033000\nRRULE:FREQ=DAILY;COUNT=3\nSUMMARY:daily\nEND:VEVENT\n",
     at(3, 1),
     at(4, 1),
     {"Berlin 2026-03-29 01:30/2026-03-29 02:00", "New York 2026-03-08 07:30/2026-03-08 08:00",
      "daily 2026-03-28 01:30/2026-03-28 02:30", "daily 2026-03-29 01:30/2026-03-29 02:30",
      "daily 2026-03-30 00:30/2026-03-30 01:30"}},
    {"a time the change to summer time skips in the file's own zone",
     "BEGIN:VTIMEZONE\nTZID:Custom Office Time\nBEGIN:STANDARD\nDTSTART:16010101T030000\n"
     "TZOFFSETFROM:+0330\nTZOFFSETTO:+0230\nRRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=10\nEND:STANDARD\n"
     "BEGIN:DAYLIGHT\nDTSTART:16010101T020000\nTZOFFSETFROM:+0230\nTZOFFSETTO:+0330\n"
     "RRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=4\nEND:DAYLIGHT\nEND:VTIMEZONE\n"
     "BEGIN:VEVENT\nUID:gap4@x\nDTSTART;TZID=Custom Office Time:20260405T023000\n"
     "DTEND;TZID=Custom Office Time:20260405T040000\nSUMMARY:own zone\nEND:VEVENT\n",
     at(4, 1),
     at(5, 1),
     {"own zone 2026-04-05 00:00/2026-04-05 00:30"}},
    // As libical walks it: the wall hour the change to winter time repeats comes once, at its later instant.
    {"every hour across the change to winter time",
     "BEGIN:VEVENT\nUID:hourly@x\nDTSTART;TZID=Europe/Berlin:20261025T000000\nDURATION:PT30M\n"
     "RRULE:FREQ=HOURLY;COUNT=6\nSUMMARY:hourly\nEND:VEVENT\n",
     at(10, 1),
     at(11, 2),
     {"hourly 2026-10-24 22:00/2026-10-24 22:30", "hourly 2026-10-24 23:00/2026-10-24 23:30",
      "hourly 2026-10-25 01:00/2026-10-25 01:30", "hourly 2026-10-25 02:00/2026-10-25 02:30",
      "hourly 2026-10-25 03:00/2026-10-25 03:30", "hourly 2026-10-25 04:00/2026-10-25 04:30"}},
    {"a time the change to winter time repeats",
     "BEGIN:VEVENT\nUID:fold1@x\nDTSTART;TZID=Europe/Berlin:20261025T023000\n"
     "DTEND;TZID=Europe/Berlin:20261025T033000\nSUMMARY:Berlin\nEND:VEVENT\n"
     "BEGIN:VEVENT\nUID:fold2@x\nDTSTART;TZID=America/New_York:20261101T013000\n"
     "DTEND;TZID=America/New_York:20261101T023000\nSUMMARY:New York\nEND:VEVENT\n"
     "BEGIN:VEVENT\nUID:fold3@x\nDTSTART;TZID=Europe/Berlin:20261024T023000\n"
     "DTEND;TZID=Europe/Berlin:20261024T033000\nRRULE:FREQ=DAILY;COUNT=2\nSUMMARY:daily\nEND:VEVENT\n",
     at(10, 1),
     at(11, 2),
     {"Berlin 2026-10-25 01:30/2026-10-25 02:30", "New York 2026-11-01 06:30/2026-11-01 07:30",
      "daily 2026-10-24 00:30/2026-10-24 01:30", "daily 2026-10-25 01:30/2026-10-25 02:30"}},
};

class CalendarFileReads : public VdirStoreTest {
protected:
    static ICSFeed feedOf(const QByteArray& text) {
        const ICSEventContext context{QStringLiteral("subscription"), QStringLiteral("sub::feed"),
                                      QStringLiteral("#112233"), AppCalendar(appTimeZone()),
                                      QStringLiteral("(No title)")};
        return ICSParser::parseFeed(QString::fromUtf8(text), context);
    }

    QStringList feedOccurrences(const QByteArray& text, const QDateTime& from, const QDateTime& to) {
        QStringList found;
        for (const CalendarEvent& event : feedOf(text).eventsIn(from, to)) {
            if (overlaps(event.start, event.end, from, to)) {
                found.append(occurrenceText(event.summary, event.start, event.end));
            }
        }
        found.sort();
        return found;
    }

    QStringList storeOccurrences(const QByteArray& text, const QDateTime& from, const QDateTime& to) {
        const QString calendar = grantedCalendar();
        putFile(calendar, QStringLiteral("case.ics"), text);
        QStringList found;
        for (const StoreEvent& event : store().events({calendar}, from, to)) {
            found.append(occurrenceText(event.title.value_or(QString()), event.start, event.end));
        }
        found.sort();
        return found;
    }
};

class CalendarFilePaths : public CalendarFileReads, public ::testing::WithParamInterface<FileCase> {};

TEST_P(CalendarFilePaths, FeedAndStoreShowTheSoundOccurrences) {
    const FileCase& fileCase = GetParam();
    const QByteArray text = calendarFile(fileCase.components);
    const std::string expected = fileCase.expected.join(u'\n').toStdString();
    EXPECT_EQ(feedOccurrences(text, fileCase.from, fileCase.to).join(u'\n').toStdString(), expected)
        << "feed";
    EXPECT_EQ(storeOccurrences(text, fileCase.from, fileCase.to).join(u'\n').toStdString(), expected)
        << "store";
}

INSTANTIATE_TEST_SUITE_P(Cases, CalendarFilePaths, ::testing::ValuesIn(kCases));

// A rule with COUNT reaches the window by counting, however many steps lie before it.
TEST_F(CalendarFileReads, ACountedRuleFarFromItsStartIsWalkedToTheWindow) {
    const QByteArray text = calendarFile(
        "BEGIN:VEVENT\nUID:tick@x\nDTSTART:20260101T000000Z\nDURATION:PT30S\n"
        "RRULE:FREQ=MINUTELY;COUNT=600000\nSUMMARY:tick\nEND:VEVENT\n");
    const QDateTime from = at(12, 1);
    const QDateTime to = at(12, 2);
    QStringList expected;
    for (QDateTime start = from; start < to; start = start.addSecs(60)) {
        expected.append(occurrenceText(QStringLiteral("tick"), start, start.addSecs(30)));
    }
    expected.sort();
    ASSERT_EQ(expected.size(), 1440);
    EXPECT_EQ(feedOccurrences(text, from, to), expected);
    EXPECT_EQ(storeOccurrences(text, from, to), expected);

    // COUNT=600000 ends on 2027-02-21 at 15:59.
    EXPECT_EQ(feedOccurrences(text, QDateTime(QDate(2027, 2, 21), QTime(15, 58), Qt::UTC),
                              QDateTime(QDate(2027, 2, 22), QTime(0, 0), Qt::UTC))
                  .size(),
              2);
}

// A counted rule whose BY parts narrow it is walked step by step from its start (its count cannot be
// worked out), and not as far as the window: the read says it stopped.
TEST_F(CalendarFileReads, AWalkThatStopsShortOfTheWindowIsLogged) {
    const QByteArray text = calendarFile(
        "BEGIN:VEVENT\nUID:tick@x\nDTSTART:20260101T000000Z\nDURATION:PT30S\n"
        "RRULE:FREQ=MINUTELY;BYHOUR=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23;"
        "COUNT=600000\nSUMMARY:tick\nEND:VEVENT\n");
    const qsizetype before = syncLogMessages().size();
    (void)storeOccurrences(text, at(12, 1), at(12, 2));
    const QStringList lines = syncLogMessages().mid(before).filter(QStringLiteral("case.ics"));
    ASSERT_EQ(lines.size(), 1) << syncLogMessages().mid(before).join(u'\n').toStdString();
    // The walk's own limit stopped it, not the number of occurrences shown.
    EXPECT_TRUE(lines[0].contains(icalCutReason(IcalCut::tooManySteps))) << lines[0].toStdString();

    const ICSFeed feed = feedOf(text);
    ASSERT_TRUE(feed.series);
    EXPECT_EQ(feed.series->occurrences(at(12, 1), at(12, 2)).cut,
              (QList<ICSFeedSeries::Cut>{{QStringLiteral("tick"), IcalCut::tooManySteps}}));
}

// Counted rules that step by seconds, minutes or hours, read in windows far from their start and past
// their end: both paths land on the first occurrence that can reach the window (the ones before it
// still count toward COUNT), as libical's walk from the start finds them.
struct CountedRuleCase {
    const char* name;
    QByteArray start;  // DTSTART's parameters and value
    QByteArray rule;
    QDateTime from;
    QDateTime to;
    size_t expected;  // starts in the window, as libical counts them
};

void PrintTo(const CountedRuleCase& ruleCase, std::ostream* out) {
    *out << ruleCase.name;
}

const CountedRuleCase kCountedRules[] = {
    {"every second, three days after the start", ":20261127T000000Z", "FREQ=SECONDLY;COUNT=600000",
     at(11, 30, 10), at(11, 30, 11), 3600},
    {"every 7 seconds, more steps before the window than a walk takes", ":20261127T000000Z",
     "FREQ=SECONDLY;INTERVAL=7;COUNT=200000", at(12, 12), at(12, 12, 6), 3086},
    {"every 2 seconds from a Tokyo time", ";TZID=Asia/Tokyo:20261127T090000",
     "FREQ=SECONDLY;INTERVAL=2;COUNT=1000000", at(12, 5), at(12, 5, 4), 7200},
    {"every 13 minutes in Berlin, across the change to summer time", ";TZID=Europe/Berlin:20260101T090000",
     "FREQ=MINUTELY;INTERVAL=13;COUNT=50000", at(3, 28), at(3, 31), 332},
    {"every 3 hours in New York, months on, past the change to summer time",
     ";TZID=America/New_York:20260101T000000", "FREQ=HOURLY;INTERVAL=3;COUNT=6000", at(6, 1), at(6, 15), 112},
    {"every hour, the window across the end of COUNT", ":20261127T000000Z", "FREQ=HOURLY;COUNT=100",
     at(11, 30, 20), at(12, 2), 8},
    {"every minute, the window after the end of COUNT", ":20261127T000000Z", "FREQ=MINUTELY;COUNT=1000",
     at(12, 1), at(12, 2), 0},
};

QByteArray countedRuleFile(const CountedRuleCase& ruleCase) {
    return calendarFile("BEGIN:VEVENT\nUID:fine@x\nDTSTART" + ruleCase.start +
                        "\nDURATION:PT1S\nRRULE:" + ruleCase.rule + "\nSUMMARY:fine\nEND:VEVENT\n");
}

void collectStart(icalcomponent*, icaltime_span* span, void* data) {
    static_cast<std::vector<qint64>*>(data)->push_back(span->start);
}

// libical's starts in [from, to), walked from the series' start.
std::vector<qint64> libicalStarts(const QByteArray& text, const QDateTime& from, const QDateTime& to) {
    std::vector<qint64> starts;
    icalcomponent* calendar = icalparser_parse_string(text.constData());
    icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
    icaltimezone* utc = icaltimezone_get_utc_timezone();
    icalcomponent_foreach_recurrence(event, icaltime_from_timet_with_zone(from.toSecsSinceEpoch(), 0, utc),
                                     icaltime_from_timet_with_zone(to.toSecsSinceEpoch(), 0, utc),
                                     collectStart, &starts);
    icalcomponent_free(calendar);
    std::erase_if(starts, [&](qint64 start) {
        return start < from.toSecsSinceEpoch() || start >= to.toSecsSinceEpoch();
    });
    std::sort(starts.begin(), starts.end());
    return starts;
}

// Reads the starts of a series of fine steps on both paths.
class FineStepReads : public CalendarFileReads {
protected:
    static std::vector<qint64> startsIn(const QList<QDateTime>& starts, const QDateTime& from,
                                        const QDateTime& to) {
        std::vector<qint64> found;
        for (const QDateTime& start : starts) {
            if (start >= from && start < to) {
                found.push_back(start.toSecsSinceEpoch());
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    std::vector<qint64> feedStarts(const QByteArray& text, const QDateTime& from, const QDateTime& to) {
        QList<QDateTime> starts;
        for (const CalendarEvent& event : feedOf(text).eventsIn(from, to)) {
            starts.append(event.start);
        }
        return startsIn(starts, from, to);
    }
    std::vector<qint64> storeStarts(const QByteArray& text, const QDateTime& from, const QDateTime& to,
                                    const QString& fileName = QStringLiteral("case.ics")) {
        const QString calendar = grantedCalendar();
        putFile(calendar, fileName, text);
        return storeStartsAgain(calendar, from, to);
    }
    // The starts the store gives for a window, of the files a calendar holds as they are.
    std::vector<qint64> storeStartsAgain(const QString& calendar, const QDateTime& from,
                                         const QDateTime& to) {
        QList<QDateTime> starts;
        for (const StoreEvent& event : store().events({calendar}, from, to)) {
            starts.append(event.start);
        }
        return startsIn(starts, from, to);
    }

    // A window of a comparison with libical's walk, and libical's starts in it.
    struct ComparedWindow {
        QString name;
        qint64 from = 0;
        qint64 to = 0;
        std::vector<qint64> expected;
    };
    // The paths that give other starts than libical's walk: the feed, for each window, and the store,
    // with the file put in `calendar`, reading `first` and then `second`. The file is taken out again.
    QStringList pathsThatDiffer(const QString& calendar, const QString& fileName, const QByteArray& text,
                                const ComparedWindow& first, const ComparedWindow& second) {
        const auto at = [](qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC); };
        QStringList wrong;
        for (const ComparedWindow* window : {&first, &second}) {
            if (feedStarts(text, at(window->from), at(window->to)) != window->expected) {
                wrong.append(QStringLiteral("feed, ") + window->name);
            }
        }
        putFile(calendar, fileName, text);
        if (storeStartsAgain(calendar, at(first.from), at(first.to)) != first.expected) {
            wrong.append(QStringLiteral("store, %1 first").arg(first.name));
        }
        if (storeStartsAgain(calendar, at(second.from), at(second.to)) != second.expected) {
            wrong.append(QStringLiteral("store, %1 after %2").arg(second.name, first.name));
        }
        QFile::remove(root() + u'/' + calendar + u'/' + fileName);
        return wrong;
    }
    // One line of a comparison's report: the rule, its windows and the paths that differ.
    static QString differenceLine(int number, const QByteArray& start, const QByteArray& rule,
                                  const ComparedWindow& one, const ComparedWindow& other,
                                  const QStringList& wrong) {
        const auto iso = [](qint64 seconds) {
            return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
        };
        return QStringLiteral("%1 %2 %3 [%4, %5) [%6, %7) app %8: %9")
            .arg(number)
            .arg(QString::fromLatin1(start), QString::fromLatin1(rule), iso(one.from), iso(one.to),
                 iso(other.from), iso(other.to), appTimeZone().id(), wrong.join(QStringLiteral(", ")));
    }
};

class CountedFineStepRules : public FineStepReads, public ::testing::WithParamInterface<CountedRuleCase> {};

TEST_P(CountedFineStepRules, BothPathsGiveLibicalsOccurrences) {
    const CountedRuleCase& ruleCase = GetParam();
    const QByteArray text = countedRuleFile(ruleCase);
    const std::vector<qint64> expected = libicalStarts(text, ruleCase.from, ruleCase.to);
    ASSERT_EQ(expected.size(), ruleCase.expected);
    const qsizetype logged = syncLogMessages().size();
    EXPECT_EQ(feedStarts(text, ruleCase.from, ruleCase.to), expected) << "feed";
    EXPECT_EQ(storeStarts(text, ruleCase.from, ruleCase.to), expected) << "store";
    EXPECT_TRUE(syncLogMessages().mid(logged).filter(QStringLiteral("case.ics")).isEmpty())
        << "nothing was cut";
}

INSTANTIATE_TEST_SUITE_P(Rules, CountedFineStepRules, ::testing::ValuesIn(kCountedRules));

// A window that holds more than a read places: the first ones are shown, and the log says why.
TEST_F(CountedFineStepRules, AWindowOfMoreThanAReadPlacesShowsTheFirstAndSaysSo) {
    const CountedRuleCase whole{"",         ":20261127T000000Z", "FREQ=SECONDLY;COUNT=600000",
                                at(11, 30), at(12, 1),           0};
    const QByteArray text = countedRuleFile(whole);
    std::vector<qint64> expected = libicalStarts(text, whole.from, whole.to);
    ASSERT_EQ(expected.size(), 86400u);
    expected.resize(kMaximumOccurrencesPerSeries);
    EXPECT_EQ(feedStarts(text, whole.from, whole.to), expected) << "feed";
    const qsizetype logged = syncLogMessages().size();
    EXPECT_EQ(storeStarts(text, whole.from, whole.to), expected) << "store";
    const QStringList lines = syncLogMessages().mid(logged).filter(QStringLiteral("case.ics"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(icalCutReason(IcalCut::tooManyOccurrences))) << lines[0].toStdString();

    const ICSFeed feed = feedOf(text);
    ASSERT_TRUE(feed.series);
    EXPECT_EQ(feed.series->occurrences(whole.from, whole.to).cut,
              (QList<ICSFeedSeries::Cut>{{QStringLiteral("fine"), IcalCut::tooManyOccurrences}}));
}

// Rules of seconds, minutes and hours across the changes of summer time, each written with COUNT and with
// the UNTIL of its last start: both paths give what libical's walk from the series' start gives, which
// steps in elapsed time, leaves out the hour the spring change skips and gives the wall hour the autumn
// change repeats once, at its later instant (an hour of elapsed time is lost there).
struct ClockRuleCase {
    const char* name;
    QByteArray zone;   // TZID
    QByteArray start;  // DTSTART's local time
    QByteArray rule;   // without its end
    int count;
    QDateTime from;  // the window; an invalid one: the whole series
    QDateTime to;
    bool withZoneDefinition;  // the file carries the zone's VTIMEZONE
};

void PrintTo(const ClockRuleCase& ruleCase, std::ostream* out) {
    *out << ruleCase.name;
}

const QByteArray kBerlinDefinition =
    "BEGIN:VTIMEZONE\nTZID:Europe/Berlin\nBEGIN:DAYLIGHT\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0200\n"
    "DTSTART:19810329T020000\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\nEND:DAYLIGHT\nBEGIN:STANDARD\n"
    "TZOFFSETFROM:+0200\nTZOFFSETTO:+0100\nDTSTART:19961027T030000\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\n"
    "END:STANDARD\nEND:VTIMEZONE\n";
const QByteArray kNewYorkDefinition =
    "BEGIN:VTIMEZONE\nTZID:America/New_York\nBEGIN:DAYLIGHT\nTZOFFSETFROM:-0500\nTZOFFSETTO:-0400\n"
    "DTSTART:20070311T020000\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\nEND:DAYLIGHT\nBEGIN:STANDARD\n"
    "TZOFFSETFROM:-0400\nTZOFFSETTO:-0500\nDTSTART:20071104T020000\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\n"
    "END:STANDARD\nEND:VTIMEZONE\n";

const ClockRuleCase kClockRules[] = {
    {"Berlin, every hour, spring", "Europe/Berlin", "20260328T220000", "FREQ=HOURLY", 10, {}, {}, false},
    {"Berlin, every hour, autumn", "Europe/Berlin", "20261024T230000", "FREQ=HOURLY", 8, {}, {}, true},
    {"Berlin, every 25 minutes, spring",
     "Europe/Berlin",
     "20260329T013000",
     "FREQ=MINUTELY;INTERVAL=25",
     10,
     {},
     {},
     false},
    {"Berlin, every 20 minutes in seconds, autumn",
     "Europe/Berlin",
     "20261025T013000",
     "FREQ=SECONDLY;INTERVAL=1200",
     12,
     {},
     {},
     false},
    // The window holds the end of COUNT, which an hour per autumn change lost moves later.
    {"Berlin, every 7 minutes since January, its end after the autumn change", "Europe/Berlin",
     "20260101T000000", "FREQ=MINUTELY;INTERVAL=7", 61150, at(10, 24), at(10, 26), false},
    {"Berlin, every 7 hours since 2020, a window after several changes", "Europe/Berlin", "20200101T001500",
     "FREQ=HOURLY;INTERVAL=7", 9000, at(10, 23), at(10, 27), true},
    {"Berlin, every second over the repeated hour", "Europe/Berlin", "20261024T000000", "FREQ=SECONDLY",
     200000, at(10, 25, 0, 30), at(10, 25, 1, 30), false},
    {"New York, every 3 hours, spring", "America/New_York", "20260301T000000", "FREQ=HOURLY;INTERVAL=3", 200,
     at(3, 7), at(3, 10), false},
    {"New York, every hour, autumn", "America/New_York", "20261031T220000", "FREQ=HOURLY", 10, {}, {}, true},
    {"New York, every 45 minutes, autumn",
     "America/New_York",
     "20261101T000000",
     "FREQ=MINUTELY;INTERVAL=45",
     12,
     {},
     {},
     false},
    {"New York, every 15 minutes in seconds, spring",
     "America/New_York",
     "20260308T013000",
     "FREQ=SECONDLY;INTERVAL=900",
     12,
     {},
     {},
     true},
    {"New York, every minute over the repeated hour",
     "America/New_York",
     "20261101T000000",
     "FREQ=MINUTELY",
     300,
     {},
     {},
     false},
};

QByteArray clockRuleFile(const ClockRuleCase& ruleCase, const QByteArray& end) {
    const QByteArray definition = !ruleCase.withZoneDefinition       ? QByteArray()
                                  : ruleCase.zone == "Europe/Berlin" ? kBerlinDefinition
                                                                     : kNewYorkDefinition;
    return calendarFile(definition + "BEGIN:VEVENT\nUID:clock@x\nDTSTART;TZID=" + ruleCase.zone + ":" +
                        ruleCase.start + "\nDURATION:PT1S\nRRULE:" + ruleCase.rule + ";" + end +
                        "\nSUMMARY:clock\nEND:VEVENT\n");
}

// Every start of the file's series as libical's rule walk from DTSTART gives it (never jumped), as instants.
std::vector<qint64> libicalWalk(const QByteArray& text) {
    std::vector<qint64> starts;
    icalcomponent* calendar = icalparser_parse_string(text.constData());
    icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
    const icaltimetype start = icalcomponent_get_dtstart(event);
    icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    icalrecur_iterator* walk = icalrecur_iterator_new(icalproperty_get_rrule(rule), start);
    for (icaltimetype next = icalrecur_iterator_next(walk); !icaltime_is_null_time(next);
         next = icalrecur_iterator_next(walk)) {
        starts.push_back(icaltime_as_timet_with_zone(next, start.zone));
    }
    icalrecur_iterator_free(walk);
    icalcomponent_free(calendar);
    return starts;
}

class ClockStepRules : public FineStepReads, public ::testing::WithParamInterface<ClockRuleCase> {};

TEST_P(ClockStepRules, CountAndUntilGiveLibicalsWalkOnBothPaths) {
    const ClockRuleCase& ruleCase = GetParam();
    const QByteArray counted = clockRuleFile(ruleCase, "COUNT=" + QByteArray::number(ruleCase.count));
    const std::vector<qint64> all = libicalWalk(counted);
    ASSERT_EQ(all.size(), size_t(ruleCase.count)) << "libical's own count";
    const QByteArray untilText = QDateTime::fromSecsSinceEpoch(all.back(), Qt::UTC)
                                     .toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"))
                                     .toLatin1();
    const QByteArray bounded = clockRuleFile(ruleCase, "UNTIL=" + untilText);
    ASSERT_EQ(libicalWalk(bounded), all) << "libical's walk to UNTIL";

    const QDateTime from =
        ruleCase.from.isValid() ? ruleCase.from : QDateTime::fromSecsSinceEpoch(all.front() - 86400, Qt::UTC);
    const QDateTime to =
        ruleCase.to.isValid() ? ruleCase.to : QDateTime::fromSecsSinceEpoch(all.back() + 86400, Qt::UTC);
    std::vector<qint64> expected;
    std::copy_if(all.begin(), all.end(), std::back_inserter(expected), [&](qint64 start) {
        return start >= from.toSecsSinceEpoch() && start < to.toSecsSinceEpoch();
    });
    ASSERT_FALSE(expected.empty());
    const qsizetype logged = syncLogMessages().size();
    for (const auto& [form, text] : {std::pair{"COUNT", counted}, std::pair{"UNTIL", bounded}}) {
        EXPECT_EQ(feedStarts(text, from, to), expected) << "feed, " << form;
        EXPECT_EQ(storeStarts(text, from, to), expected) << "store, " << form;
    }
    EXPECT_TRUE(syncLogMessages().mid(logged).filter(QStringLiteral("case.ics")).isEmpty())
        << "nothing was cut";
}

INSTANTIATE_TEST_SUITE_P(Rules, ClockStepRules, ::testing::ValuesIn(kClockRules));

// A count of seconds that would take decades to walk is placed straight in the window: the walk passes
// every wall-clock second but those of the hours lost in autumn, so libical's walk from a second inside
// the window gives the same starts.
TEST_F(FineStepReads, ARuleOfSecondsCountedForDecadesIsPlacedInTheWindow) {
    const QDateTime from = at(10, 25, 0, 30);
    const QDateTime to = at(10, 25, 1, 30);
    const ClockRuleCase longRule{"", "Europe/Berlin", "20200101T000000", "FREQ=SECONDLY", 0, from, to, false};
    const QByteArray text = clockRuleFile(longRule, "COUNT=2000000000");
    ClockRuleCase fromInside = longRule;
    fromInside.start = "20261025T000000";
    std::vector<qint64> expected = libicalWalk(clockRuleFile(fromInside, "COUNT=20000"));
    std::erase_if(expected, [&](qint64 start) {
        return start < from.toSecsSinceEpoch() || start >= to.toSecsSinceEpoch();
    });
    ASSERT_EQ(expected.size(), 1800u);  // the half hour from 00:30 UTC (02:30 summer time) is lost
    const qsizetype logged = syncLogMessages().size();
    EXPECT_EQ(feedStarts(text, from, to), expected) << "feed";
    EXPECT_EQ(storeStarts(text, from, to), expected) << "store";
    EXPECT_TRUE(syncLogMessages().mid(logged).filter(QStringLiteral("case.ics")).isEmpty());
}

// The file's first rule walked by libical from DTSTART, in the zone the calendar paths give its TZID, and
// each start read as they read a wall-clock time (a floating one in the application's zone, one that the
// clocks skip with the offset before the gap): the starts in [from, to), each instant once.
std::vector<qint64> libicalReadWalk(const QByteArray& text, qint64 from, qint64 to) {
    const IcalTimeContext context = IcalTimeContext::current();
    IcalZoneRegistry zones;
    IcalComponentPtr calendar = parseIcalCalendar(text);
    icalcomponent* event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
    const IcalSeries series = makeIcalSeries(event, fileZoneLookup(calendar.get(), zones), context);
    std::vector<qint64> starts;
    // An end past `to` keeps a rule whose BY parts let no more times through from looking for one until
    // libical's last year; it ends nothing that is read before `to`.
    icalrecurrencetype rule = series.rules.front();
    if (icaltime_is_null_time(rule.until)) {
        rule.until =
            icaltime_from_timet_with_zone(time_t(to + 2 * 86400), 0, icaltimezone_get_utc_timezone());
    }
    icalrecur_iterator* walk = icalrecur_iterator_new(rule, series.start);
    const qint64 listedUnitSpan =
        rule.freq == ICAL_HOURLY_RECURRENCE && rule.by_hour[0] != ICAL_RECURRENCE_ARRAY_MAX       ? 86400
        : rule.freq == ICAL_MINUTELY_RECURRENCE && rule.by_minute[0] != ICAL_RECURRENCE_ARRAY_MAX ? 3600
                                                                                                  : 60;
    // Where a change of half an hour meets an hourly step, libical's walk gives the same times again and
    // again, and no later one; elsewhere a wall-clock time comes twice at most (the hour repeated).
    // A date comes once for each step that falls on it.
    QHash<qint64, int> timesGiven;
    for (icaltimetype next = icalrecur_iterator_next(walk); !icaltime_is_null_time(next);
         next = icalrecur_iterator_next(walk)) {
        // libical reads no time before 1902 as seconds.
        const qint64 wall =
            QDateTime(QDate(next.year, next.month, next.day),
                      next.is_date ? QTime(0, 0) : QTime(next.hour, next.minute, next.second), Qt::UTC)
                .toSecsSinceEpoch();
        if (!next.is_date && ++timesGiven[wall] > 3) {
            break;
        }
        // No zone is ahead of UTC by 15 hours, and the times of one step of the rule lie within the unit
        // above the rule's own where the rule lists values of its own unit (the hours of a day, in the
        // order listed): no later wall-clock time is read before `to`.
        if (wall >= to + 15 * 3600 + 2 * listedUnitSpan) {
            break;
        }
        const qint64 start = icalToUtcSeconds(next, series.zone, context);
        if (start >= from && start < to) {
            starts.push_back(start);
        }
    }
    icalrecur_iterator_free(walk);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

QDateTime utcAt(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

QByteArray utcText(qint64 seconds) {
    return utcAt(seconds).toString(QStringLiteral("yyyyMMdd'T'HHmmss")).toLatin1();
}

// Berlin's rules under a name of the file's own, which no zone database knows: libical walks such a
// zone on UTC's clock.
const QByteArray kOfficeDefinition =
    "BEGIN:VTIMEZONE\nTZID:Office Time\nBEGIN:DAYLIGHT\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0200\n"
    "DTSTART:19810329T020000\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\nEND:DAYLIGHT\nBEGIN:STANDARD\n"
    "TZOFFSETFROM:+0200\nTZOFFSETTO:+0100\nDTSTART:19961027T030000\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\n"
    "END:STANDARD\nEND:VTIMEZONE\n";
// New York's rules of today under the Windows name, as Outlook writes them.
const QByteArray kEasternDefinition =
    "BEGIN:VTIMEZONE\nTZID:Eastern Standard Time\nBEGIN:STANDARD\nDTSTART:16010101T020000\n"
    "TZOFFSETFROM:-0400\nTZOFFSETTO:-0500\nRRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=11\nEND:STANDARD\n"
    "BEGIN:DAYLIGHT\nDTSTART:16010101T020000\nTZOFFSETFROM:-0500\nTZOFFSETTO:-0400\n"
    "RRULE:FREQ=YEARLY;BYDAY=2SU;BYMONTH=3\nEND:DAYLIGHT\nEND:VTIMEZONE\n";

// A series of one rule, `start` being DTSTART's parameters and value.
QByteArray fineRuleFile(const QByteArray& definition, const QByteArray& start, const QByteArray& rule) {
    return calendarFile(definition + "BEGIN:VEVENT\nUID:walk@x\nDTSTART" + start +
                        "\nDURATION:PT1S\nRRULE:" + rule + "\nSUMMARY:walk\nEND:VEVENT\n");
}

// The rules the issue reports named, with libical's counts: each path gives libical's walk, read alone
// and after the earlier windows on one store.
struct NamedWalkCase {
    const char* name;
    const char* appZone;
    QByteArray definition;
    QByteArray start;
    QByteArray rule;
    std::vector<std::pair<QDateTime, QDateTime>> windows;  // read in this order
    std::vector<size_t> counts;                            // libical's, per window
};

void PrintTo(const NamedWalkCase& walkCase, std::ostream* out) {
    *out << walkCase.name;
}

QDateTime zoned(const char* zone, int year, int month, int day, int hour = 0, int minute = 0,
                int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone(zone)).toUTC();
}

const NamedWalkCase kNamedWalks[] = {
    {"floating, every hour, a day of New York",
     "America/New_York",
     "",
     ":20240101T000000",
     "FREQ=HOURLY",
     {{zoned("America/New_York", 2024, 1, 10), zoned("America/New_York", 2024, 1, 11)}},
     {24}},
    {"floating, every hour until a floating time, a week read in Tokyo",
     "Asia/Tokyo",
     "",
     ":20240101T090000",
     "FREQ=HOURLY;UNTIL=20240107T180000",
     {{zoned("Asia/Tokyo", 2024, 1, 1), zoned("Asia/Tokyo", 2024, 1, 8)}},
     {154}},
    {"a Windows zone name with its VTIMEZONE, every hour, a day",
     "Asia/Tokyo",
     kEasternDefinition,
     ";TZID=Eastern Standard Time:20240101T000000",
     "FREQ=HOURLY",
     {{zoned("America/New_York", 2024, 1, 10), zoned("America/New_York", 2024, 1, 11)}},
     {24}},
    {"Mexico City, whose data differ, every hour, a day",
     "Asia/Tokyo",
     "",
     ";TZID=America/Mexico_City:20240601T000000",
     "FREQ=HOURLY",
     {{zoned("America/Mexico_City", 2024, 6, 10), zoned("America/Mexico_City", 2024, 6, 11)}},
     {24}},
    {"Berlin's rules under their own name, every 7 seconds from the gap, a window after it",
     "Asia/Tokyo",
     kOfficeDefinition,
     ";TZID=Office Time:20250330T022000",
     "FREQ=SECONDLY;INTERVAL=7;UNTIL=20250330T010610Z",
     {{zoned("UTC", 2025, 3, 30, 0, 50), zoned("UTC", 2025, 3, 30, 1, 10)}},
     {53}},
    // The widened read holds more starts than a cache keeps, two of them one instant at a spring change.
    {"Berlin's rules under their own name, every hour for two years, a later window after an earlier one",
     "Asia/Tokyo",
     kOfficeDefinition,
     ";TZID=Office Time:20230317T171319",
     "FREQ=HOURLY;UNTIL=20251025T185025Z",
     {{zoned("UTC", 2023, 10, 28), zoned("UTC", 2023, 10, 28, 5)},
      {zoned("UTC", 2025, 10, 24), zoned("UTC", 2025, 10, 25)}},
     {5, 24}},
    // BY parts and a clock that changes by half hours: libical keeps DTSTART's steps, the same in a day
    // read alone, in two days read after it and in the day read again.
    {"Berlin, every 5 hours at 0 and 30 minutes, a day, two days and the day again",
     "Asia/Tokyo",
     "",
     ";TZID=Europe/Berlin:20240101T000000",
     "FREQ=HOURLY;INTERVAL=5;BYMINUTE=0,30",
     {{zoned("UTC", 2024, 3, 5), zoned("UTC", 2024, 3, 6)},
      {zoned("UTC", 2024, 3, 4), zoned("UTC", 2024, 3, 6)},
      {zoned("UTC", 2024, 3, 5), zoned("UTC", 2024, 3, 6)}},
     {10, 20, 10}},
    {"Berlin, every 7 minutes in the hours 9 and 10, a day, two days and the day again",
     "Asia/Tokyo",
     "",
     ";TZID=Europe/Berlin:20240101T000000",
     "FREQ=MINUTELY;INTERVAL=7;BYHOUR=9,10",
     {{zoned("UTC", 2024, 3, 5), zoned("UTC", 2024, 3, 6)},
      {zoned("UTC", 2024, 3, 4), zoned("UTC", 2024, 3, 6)},
      {zoned("UTC", 2024, 3, 5), zoned("UTC", 2024, 3, 6)}},
     {17, 35, 17}},
    {"Lord Howe Island, every 5 hours from a year before, a day, two days and the day again",
     "Asia/Tokyo",
     "",
     ";TZID=Australia/Lord_Howe:20230101T000000",
     "FREQ=HOURLY;INTERVAL=5",
     {{zoned("UTC", 2024, 3, 5), zoned("UTC", 2024, 3, 6)},
      {zoned("UTC", 2024, 3, 4), zoned("UTC", 2024, 3, 6)},
      {zoned("UTC", 2024, 3, 5), zoned("UTC", 2024, 3, 6)}},
     {5, 10, 5}},
    // At the change back by half an hour, 01:00 plus an hour reads 01:30 in the half hour repeated, and
    // its minute set back to 0 is 01:00 again: libical's walk gives those times again and again, and none
    // after them.
    {"Lord Howe Island, every hour into the change back by half an hour, where libical's walk stays",
     "Asia/Tokyo",
     "",
     ";TZID=Australia/Lord_Howe:20250401T000000",
     "FREQ=HOURLY",
     {{zoned("UTC", 2025, 4, 5), zoned("UTC", 2025, 4, 6)},
      {zoned("UTC", 2025, 4, 6), zoned("UTC", 2025, 4, 9)}},
     {16, 0}},
    // Cycles of a walk from before 1600 are passed over by arithmetic too, reading the clock's days as
    // Julian ones before October 1582: walks from 1580, the year 1, 1000, and either side of 1582 reach
    // their windows in few steps.
    {"Berlin from 1580, every hour at 0 and 30 minutes, a week of 2024",
     "Asia/Tokyo",
     "",
     ";TZID=Europe/Berlin:15800101T000000",
     "FREQ=HOURLY;BYMINUTE=0,30",
     {{zoned("UTC", 2024, 3, 4), zoned("UTC", 2024, 3, 11)}},
     {336}},
    {"Berlin from 1580 at ten past midnight, every 7 hours, a week of 2024",
     "Asia/Tokyo",
     "",
     ";TZID=Europe/Berlin:15800101T001000",
     "FREQ=HOURLY;INTERVAL=7",
     {{zoned("UTC", 2024, 3, 4), zoned("UTC", 2024, 3, 11)}},
     {24}},
    {"a date in 1580, every 7 hours on Mondays, a quarter of 1990",
     "Asia/Tokyo",
     "",
     ";VALUE=DATE:15800101",
     "FREQ=HOURLY;INTERVAL=7;BYDAY=MO",
     {{zoned("UTC", 1990, 3, 4), zoned("UTC", 1990, 6, 11)}},
     {15}},
    {"Tokyo from the year 1, every 97 hours at 0 and 30 minutes on Mondays, a year of 2024",
     "Asia/Tokyo",
     "",
     ";TZID=Asia/Tokyo:00010101T000000",
     "FREQ=HOURLY;INTERVAL=97;BYMINUTE=0,30;BYDAY=MO",
     {{zoned("UTC", 2024, 1, 1), zoned("UTC", 2025, 1, 1)}},
     {26}},
    {"New York from 1000, every 1013 minutes in the hour 9, a month of 2024",
     "America/New_York",
     "",
     ";TZID=America/New_York:10000301T000000",
     "FREQ=MINUTELY;INTERVAL=1013;BYHOUR=9",
     {{zoned("UTC", 2024, 3, 1), zoned("UTC", 2024, 4, 1)}},
     {3}},
    {"Berlin from the last day of 1581, every 11 hours at 15 and 45 minutes in March, March of 1999",
     "Europe/Berlin",
     "",
     ";TZID=Europe/Berlin:15811231T230000",
     "FREQ=HOURLY;INTERVAL=11;BYMINUTE=15,45;BYMONTH=3",
     {{zoned("UTC", 1999, 3, 1), zoned("UTC", 1999, 4, 1)}},
     {136}},
    {"floating from 1583, every day and 7 seconds in the hour 13, a year of 1911",
     "Europe/Berlin",
     "",
     ":15830101T000000",
     "FREQ=SECONDLY;INTERVAL=86407;BYHOUR=13",
     {{zoned("UTC", 1911, 1, 1), zoned("UTC", 1912, 1, 1)}},
     {62}},
};

class NamedFineStepWalks : public FineStepReads, public ::testing::WithParamInterface<NamedWalkCase> {};

TEST_P(NamedFineStepWalks, EveryPathGivesLibicalsWalk) {
    const NamedWalkCase& walkCase = GetParam();
    const ApplicationTimeZone appZone(QString::fromLatin1(walkCase.appZone));
    const QByteArray text = fineRuleFile(walkCase.definition, walkCase.start, walkCase.rule);
    const QString calendar = grantedCalendar();
    putFile(calendar, QStringLiteral("named.ics"), text);
    for (size_t index = 0; index < walkCase.windows.size(); ++index) {
        const auto& [from, to] = walkCase.windows[index];
        SCOPED_TRACE(from.toString(Qt::ISODate).toStdString());
        const std::vector<qint64> expected =
            libicalReadWalk(text, from.toSecsSinceEpoch(), to.toSecsSinceEpoch());
        ASSERT_EQ(expected.size(), walkCase.counts[index]) << "libical's own walk";
        EXPECT_EQ(feedStarts(text, from, to), expected) << "feed";
        EXPECT_EQ(storeStartsAgain(calendar, from, to), expected) << "store, after the windows before";
        VdirStoreTest::reopen();
        EXPECT_EQ(storeStartsAgain(calendar, from, to), expected) << "store, read alone from its kept digest";
    }
}

INSTANTIATE_TEST_SUITE_P(Issues, NamedFineStepWalks, ::testing::ValuesIn(kNamedWalks));

// A rule of seconds from a start that the clocks skipped decades ago is placed in the window too: libical's
// first time is the clock's reading of the start, and every second after it is a start.
TEST_F(FineStepReads, ARuleOfSecondsFromAStartTheClocksSkipIsPlacedDecadesLater) {
    const ApplicationTimeZone appZone(QStringLiteral("Asia/Tokyo"));
    const QDateTime from = zoned("UTC", 2026, 12, 15, 10);
    const QDateTime to = zoned("UTC", 2026, 12, 15, 11);
    std::vector<qint64> everySecond(3600);
    std::iota(everySecond.begin(), everySecond.end(), from.toSecsSinceEpoch());
    for (const char* start :
         {";TZID=Europe/Berlin:19900325T022030", ";TZID=Australia/Lord_Howe:19901028T021500",
          ";TZID=Africa/Monrovia:19720107T001010"}) {
        SCOPED_TRACE(start);
        const QByteArray text = fineRuleFile("", start, "FREQ=SECONDLY");
        EXPECT_EQ(feedStarts(text, from, to), everySecond) << "feed";
        EXPECT_EQ(storeStarts(text, from, to), everySecond) << "store";
    }
}

// The random draws of a comparison with libical's walk.
class Draws {
public:
    explicit Draws(std::mt19937_64::result_type seed) : m_random(seed) {}
    qint64 between(qint64 low, qint64 high) {
        return std::uniform_int_distribution<qint64>(low, high)(m_random);
    }
    bool chance(int percent) { return between(1, 100) <= percent; }
    // A few distinct values of [low, high], in the order drawn.
    QByteArray values(qint64 low, qint64 high, int most) {
        QByteArrayList drawn;
        for (qint64 count = between(1, most); count > 0; --count) {
            const QByteArray value = QByteArray::number(between(low, high));
            if (!drawn.contains(value)) {
                drawn.append(value);
            }
        }
        return drawn.join(',');
    }

private:
    std::mt19937_64 m_random;
};

// Random rules of seconds, minutes and hours around the clock changes of every kind of zone a file can
// name, with COUNT, UNTIL and no end, against libical's walk from DTSTART on the feed and in the store,
// where an earlier window is read first.
TEST_F(FineStepReads, RandomRulesAroundClockChangesGiveLibicalsWalk) {
    struct Zone {
        QByteArray definition;
        QByteArray parameter;  // before DTSTART's value; "Z" for UTC
        std::vector<qint64> changes;
    };
    const std::vector<qint64> berlin = {zoned("UTC", 2025, 3, 30, 1).toSecsSinceEpoch(),
                                        zoned("UTC", 2025, 10, 26, 1).toSecsSinceEpoch()};
    const std::vector<qint64> newYork = {zoned("UTC", 2025, 3, 9, 7).toSecsSinceEpoch(),
                                         zoned("UTC", 2025, 11, 2, 6).toSecsSinceEpoch()};
    // Mexico City's summer times of older data: ICU's clock keeps them, the system's zone does not.
    const std::vector<qint64> mexico = {zoned("UTC", 2024, 4, 7, 8).toSecsSinceEpoch(),
                                        zoned("UTC", 2024, 10, 27, 7).toSecsSinceEpoch(),
                                        zoned("UTC", 2024, 6, 10, 6).toSecsSinceEpoch()};
    std::vector<qint64> all = berlin;
    all.insert(all.end(), newYork.begin(), newYork.end());
    const Zone zones[] = {
        {"", ";TZID=Europe/Berlin:", berlin},
        {"", ";TZID=America/New_York:", newYork},
        {"", ";TZID=America/Mexico_City:", mexico},
        {"", ":", all},  // floating
        {"", "Z", all},
        {kOfficeDefinition, ";TZID=Office Time:", berlin},
        {kEasternDefinition, ";TZID=Eastern Standard Time:", newYork},
    };
    const char* appZones[] = {"Asia/Tokyo", "America/New_York", "Europe/Berlin"};

    Draws draws(85);
    constexpr int kRules = 300;
    int differing = 0;
    QStringList firstDifferences;
    const QString calendar = grantedCalendar();
    for (int number = 0; number < kRules; ++number) {
        const Zone& zone = zones[size_t(draws.between(0, qint64(std::size(zones)) - 1))];
        const ApplicationTimeZone appZone(
            QString::fromLatin1(appZones[size_t(draws.between(0, qint64(std::size(appZones)) - 1))]));
        const int kind = int(draws.between(0, 2));
        const qint64 unit = kind == 0 ? 1 : kind == 1 ? 60 : 3600;
        const qint64 interval =
            kind == 0   ? (draws.between(0, 3) == 0 ? draws.between(1, 4) : draws.between(5, 1800))
            : kind == 1 ? draws.between(1, 150)
                        : draws.between(1, 7);
        const qint64 step = unit * interval;
        const char* frequency = kind == 0 ? "SECONDLY" : kind == 1 ? "MINUTELY" : "HOURLY";

        const qint64 change = zone.changes[size_t(draws.between(0, qint64(zone.changes.size()) - 1))];
        const qint64 from = change + draws.between(-4 * 3600, 3 * 3600);
        const qint64 to =
            from + std::min<qint64>(draws.between(60, 30 * 3600), step * draws.between(1, 2500));
        const qint64 stepsBefore =
            draws.between(0, std::max<qint64>(1, std::min<qint64>(20000, 40 * 86400 / step)));
        const qint64 startWall =
            from - stepsBefore * step - draws.between(0, step) + draws.between(-3, 3) * 3600;
        QByteArray start =
            zone.parameter == "Z" ? ":" + utcText(startWall) + "Z" : zone.parameter + utcText(startWall);

        QByteArray rule = "FREQ=" + QByteArray(frequency) + ";INTERVAL=" + QByteArray::number(interval);
        switch (draws.between(0, 3)) {
            case 0:
                rule +=
                    ";COUNT=" + QByteArray::number(stepsBefore + draws.between(-20, (to - from) / step + 20));
                break;
            case 1:
                rule += ";UNTIL=" + utcText(draws.between(from - 2 * 3600, to + 2 * 3600)) + "Z";
                break;
            case 2:
                rule += ";UNTIL=" + utcText(draws.between(from - 2 * 3600, to + 2 * 3600));  // floating
                break;
            default:
                break;
        }
        if (rule.contains("COUNT=-") || rule.contains("COUNT=0")) {
            rule = rule.left(rule.indexOf(";COUNT"));
        }
        const QByteArray text = fineRuleFile(zone.definition, start, rule);
        // An earlier window a day before, or far enough back that the two do not fit one cache.
        const qint64 earlierTo = from - (draws.between(0, 1) == 0 ? 86400 : draws.between(200, 500) * 86400);
        const qint64 earlierFrom = earlierTo - draws.between(3600, 86400);

        const std::vector<qint64> expected = libicalReadWalk(text, from, to);
        const std::vector<qint64> earlier = libicalReadWalk(text, earlierFrom, earlierTo);
        if (expected.size() > kMaximumOccurrencesPerSeries || earlier.size() > kMaximumOccurrencesPerSeries) {
            continue;
        }
        QStringList wrong;
        if (feedStarts(text, utcAt(from), utcAt(to)) != expected) {
            wrong.append(QStringLiteral("feed"));
        }
        const QString fileName = QStringLiteral("walk%1.ics").arg(number);
        putFile(calendar, fileName, text);
        if (storeStartsAgain(calendar, utcAt(earlierFrom), utcAt(earlierTo)) != earlier) {
            wrong.append(QStringLiteral("store, the earlier window"));
        }
        if (storeStartsAgain(calendar, utcAt(from), utcAt(to)) != expected) {
            wrong.append(QStringLiteral("store, after the earlier window"));
        }
        QFile::remove(root() + u'/' + calendar + u'/' + fileName);
        if (!wrong.isEmpty()) {
            ++differing;
            if (firstDifferences.size() < 8) {
                firstDifferences.append(QStringLiteral("%1 %2 %3 [%4, %5) app %6: %7")
                                            .arg(number)
                                            .arg(QString::fromLatin1(start), QString::fromLatin1(rule),
                                                 utcAt(from).toString(Qt::ISODate),
                                                 utcAt(to).toString(Qt::ISODate), appTimeZone().id(),
                                                 wrong.join(QStringLiteral(", "))));
            }
        }
    }
    EXPECT_EQ(differing, 0) << "of " << kRules << " rules:\n" << firstDifferences.join(u'\n').toStdString();
}

// Random rules of seconds, minutes and hours with BY parts (the smaller units listed, the rule's own unit
// listed, hours, weekdays, days of the month and months that narrow it), in zones whose clocks change by
// hours and by half hours, started days or years before their windows: each path gives libical's walk
// from DTSTART for two windows, and so does the store, whichever of the two it read first.
TEST_F(FineStepReads, RandomRulesWithByPartsGiveLibicalsWalkInEitherOrder) {
    struct Zone {
        QByteArray definition;
        QByteArray parameter;  // before DTSTART's value; "Z" for UTC
        std::vector<qint64> changes;
    };
    const std::vector<qint64> berlin = {zoned("UTC", 2025, 3, 30, 1).toSecsSinceEpoch(),
                                        zoned("UTC", 2025, 10, 26, 1).toSecsSinceEpoch()};
    const std::vector<qint64> newYork = {zoned("UTC", 2025, 3, 9, 7).toSecsSinceEpoch(),
                                         zoned("UTC", 2025, 11, 2, 6).toSecsSinceEpoch()};
    // Lord Howe Island sets its clocks back and forward by half an hour.
    const std::vector<qint64> lordHowe = {zoned("UTC", 2025, 4, 5, 15).toSecsSinceEpoch(),
                                          zoned("UTC", 2025, 10, 4, 15, 30).toSecsSinceEpoch()};
    std::vector<qint64> all = berlin;
    all.insert(all.end(), newYork.begin(), newYork.end());
    const Zone zones[] = {
        {"", ";TZID=Europe/Berlin:", berlin},
        {"", ";TZID=America/New_York:", newYork},
        {"", ";TZID=Australia/Lord_Howe:", lordHowe},
        {"", ";TZID=Australia/Lord_Howe:", lordHowe},
        {"", ":", all},  // floating
        {"", "Z", all},
        {kOfficeDefinition, ";TZID=Office Time:", berlin},
        {kEasternDefinition, ";TZID=Eastern Standard Time:", newYork},
    };
    const char* appZones[] = {"Asia/Tokyo", "America/New_York", "Europe/Berlin", "Australia/Lord_Howe"};

    Draws draws(90);
    Draws startDraws(92);
    const char* weekdays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

    constexpr int kRules = 250;
    int differing = 0;
    int datesCompared = 0;  // of date starts and early ones, those with starts in a window
    int earlyCompared = 0;
    QStringList firstDifferences;
    const QString calendar = grantedCalendar();
    for (int number = 0; number < kRules; ++number) {
        const Zone& zone = zones[size_t(draws.between(0, qint64(std::size(zones)) - 1))];
        const ApplicationTimeZone appZone(
            QString::fromLatin1(appZones[size_t(draws.between(0, qint64(std::size(appZones)) - 1))]));
        const int kind = int(draws.between(0, 2));
        const char* frequency = kind == 0 ? "SECONDLY" : kind == 1 ? "MINUTELY" : "HOURLY";
        QByteArray rule = "FREQ=" + QByteArray(frequency);
        // Where the clocks go back half an hour, libical's walk of a cycle of one hour that sets its minute
        // comes back to where it was and never returns, when its BY parts turn that time away (a case of
        // its own below): those rules are left out here.
        const bool halfHourChanges = zone.parameter.contains("Lord_Howe");
        // The walk steps through `perCycle` times every `cycle` seconds.
        qint64 cycle = 0;
        qint64 perCycle = 1;
        qint64 stepSeconds = 0;  // the rule's own step
        const auto list = [&](const char* part, qint64 low, qint64 high, int most) {
            const QByteArray drawn = draws.values(low, high, most);
            rule += ";" + QByteArray(part) + "=" + drawn;
            return qint64(drawn.count(',') + 1);
        };
        switch (kind) {
            case 0: {
                const qint64 interval =
                    draws.between(0, 2) == 0 ? draws.between(1, 3) : draws.between(4, 900);
                rule += ";INTERVAL=" + QByteArray::number(interval);
                cycle = interval;
                stepSeconds = interval;
                if (draws.chance(40)) {
                    perCycle = list("BYSECOND", 0, 59, 4);
                    cycle = 60;
                }
                if (draws.chance(40)) {
                    list("BYMINUTE", 0, 59, 8);
                }
                break;
            }
            case 1: {
                const qint64 interval = draws.between(1, 150);
                rule += ";INTERVAL=" + QByteArray::number(interval);
                cycle = 60 * interval;
                stepSeconds = cycle;
                if (draws.chance(40)) {
                    perCycle = list("BYSECOND", 0, 59, 3);
                }
                if (!halfHourChanges && draws.chance(30)) {
                    perCycle *= list("BYMINUTE", 0, 59, 6);
                    cycle = 3600;
                }
                break;
            }
            default: {
                const qint64 interval = draws.between(halfHourChanges ? 2 : 1, 7);
                rule += ";INTERVAL=" + QByteArray::number(interval);
                cycle = 3600 * interval;
                stepSeconds = cycle;
                if (draws.chance(40)) {
                    perCycle = list("BYSECOND", 0, 59, 2);
                }
                if (draws.chance(50)) {
                    perCycle *= list("BYMINUTE", 0, 59, 3);
                }
                if (draws.chance(30)) {
                    perCycle *= list("BYHOUR", 0, 23, 6);
                    cycle = 86400;
                }
                break;
            }
        }
        // Some starts are dates, whose rules are read without BYSECOND, BYMINUTE and BYHOUR (libical's walk
        // of the rule without them the reference), and some lie in early years: the year 1, 1000, and before,
        // around and after the change of calendar in 1582. libical walks from those to the windows in few
        // enough steps only where the rule's cycles are long.
        const int startForm = int(startDraws.between(0, 9));
        const bool dateStart = startForm == 1;
        std::optional<QDateTime> earlyStart;
        if (dateStart) {
            cycle = stepSeconds;
            perCycle = 1;
        } else if (startForm == 0) {
            const int years[] = {1, 1000, 1581, 1582, 1583, 1599};
            const QDate day =
                QDate(years[startDraws.between(0, 5)], 1, 1).addDays(startDraws.between(0, 364));
            earlyStart = QDateTime(day, QTime(int(startDraws.between(0, 23)), int(startDraws.between(0, 59))),
                                   Qt::UTC);
            // A rule of seconds would need more than the longest INTERVAL libical reads: one of minutes.
            const qint64 unit = kind == 2 ? 3600 : 60;
            const qint64 span = zone.changes.front() - earlyStart->toSecsSinceEpoch();
            const qint64 interval = span / 60000 / unit + 1 + startDraws.between(0, 20000 / unit + 20);
            rule = QByteArray(kind == 2 ? "FREQ=HOURLY" : "FREQ=MINUTELY") +
                   ";INTERVAL=" + QByteArray::number(interval);
            cycle = unit * interval;
            perCycle = 1;
            if (startDraws.chance(50)) {
                const QByteArray drawn = startDraws.values(0, 59, 2);
                rule += (kind == 2 ? ";BYMINUTE=" : ";BYSECOND=") + drawn;
                perCycle = qint64(drawn.count(',') + 1);
            }
        }
        // libical's walk from DTSTART, the reference, steps through every time up to the later window.
        const qint64 walked = std::max<qint64>(6 * 3600, 10000 * cycle / perCycle);
        if (kind != 2 && draws.chance(40)) {
            rule += ";BYHOUR=" + draws.values(0, 23, 10);
        }
        if (draws.chance(30)) {
            QByteArrayList days;
            for (qint64 count = draws.between(1, 5); count > 0; --count) {
                const QByteArray day = weekdays[draws.between(0, 6)];
                if (!days.contains(day)) {
                    days.append(day);
                }
            }
            if (draws.chance(5)) {
                days.append("1MO");  // a place within a month: libical never lets it through here
            }
            rule += ";BYDAY=" + days.join(',');
        }
        if (draws.chance(20)) {
            rule += ";BYMONTHDAY=" + draws.values(1, 31, 15) + (draws.chance(10) ? ",-1" : "");
        }

        // A window around one of the zone's changes, and another days or months away from it.
        const qint64 change = zone.changes[size_t(draws.between(0, qint64(zone.changes.size()) - 1))];
        const qint64 from = change + draws.between(-20 * 3600, 8 * 3600);
        qint64 to = from + draws.between(3600, std::clamp<qint64>(walked / 4, 3600, 40 * 3600));
        const qint64 otherFrom =
            from +
            (draws.chance(50) ? 1 : -1) * draws.between(std::min<qint64>(86400, walked / 2),
                                                        std::min<qint64>(200 * 86400, walked / 2)) +
            draws.between(-7200, 7200);
        qint64 otherTo = otherFrom + draws.between(3600, std::clamp<qint64>(walked / 4, 3600, 30 * 3600));
        if (earlyStart) {  // a few of the long cycles
            to = std::max(to, from + 3 * cycle);
            otherTo = std::max(otherTo, otherFrom + 3 * cycle);
        }
        // Started shortly before the earlier window, or, for the rules of fewer steps, years before it.
        const qint64 earliest = std::min(from, otherFrom);
        const qint64 reach = draws.between(0, std::min<qint64>(1500 * 86400, walked / 2));
        const qint64 startWall = earliest - reach - draws.between(0, std::min<qint64>(86400, walked / 4)) +
                                 draws.between(-3, 3) * 3600;
        if (draws.chance(10)) {
            rule +=
                QByteArray(";BYMONTH=") + QByteArray::number(utcAt(from).date().month()) +
                (draws.chance(50) ? "," + QByteArray::number(utcAt(otherFrom).date().month()) : QByteArray());
        }
        switch (draws.between(0, 4)) {
            case 0:
                rule += ";COUNT=" + QByteArray::number(draws.between(1, 3000));
                break;
            case 1:
                rule += ";UNTIL=" + utcText(draws.between(from, std::max(to, otherTo) + 2 * 3600)) + "Z";
                break;
            default:
                break;
        }
        const qint64 startAt = earlyStart ? earlyStart->toSecsSinceEpoch() : startWall;
        const QByteArray start = dateStart               ? ";VALUE=DATE:" + utcText(startAt).left(8)
                                 : zone.parameter == "Z" ? ":" + utcText(startAt) + "Z"
                                                         : zone.parameter + utcText(startAt);
        const QByteArray text = fineRuleFile(zone.definition, start, rule);
        QByteArray readRule = rule;
        if (dateStart) {
            readRule = QString::fromLatin1(rule)
                           .remove(QRegularExpression(QStringLiteral(";BY(SECOND|MINUTE|HOUR)=[^;]*")))
                           .toLatin1();
        }
        const QByteArray reference = fineRuleFile(zone.definition, start, readRule);

        const ComparedWindow window{QStringLiteral("this window"), from, to,
                                    libicalReadWalk(reference, from, to)};
        const ComparedWindow otherWindow{QStringLiteral("the other window"), otherFrom, otherTo,
                                         libicalReadWalk(reference, otherFrom, otherTo)};
        if (window.expected.size() > kMaximumOccurrencesPerSeries ||
            otherWindow.expected.size() > kMaximumOccurrencesPerSeries) {
            continue;
        }
        const bool anyStart = !window.expected.empty() || !otherWindow.expected.empty();
        datesCompared += dateStart && anyStart ? 1 : 0;
        earlyCompared += earlyStart && anyStart ? 1 : 0;
        const QString fileName = QStringLiteral("byparts%1.ics").arg(number);
        const QStringList wrong = draws.chance(50)
                                      ? pathsThatDiffer(calendar, fileName, text, otherWindow, window)
                                      : pathsThatDiffer(calendar, fileName, text, window, otherWindow);
        if (!wrong.isEmpty()) {
            ++differing;
            if (firstDifferences.size() < 8) {
                firstDifferences.append(differenceLine(number, start, rule, window, otherWindow, wrong));
            }
        }
    }
    EXPECT_GT(datesCompared, 5) << "date starts with starts in a window";
    EXPECT_GT(earlyCompared, 5) << "early starts with starts in a window";
    EXPECT_EQ(differing, 0) << "of " << kRules << " rules:\n" << firstDifferences.join(u'\n').toStdString();
}

// A DTSTART that the clocks skip: libical takes its first time from the clock's reading of it, with the
// smaller units of that reading, moved onto the rule's steps by its own unit, and steps on with the
// values it took (a rule of minutes from 00:10:10 in Monrovia's gap of 44 minutes 30 seconds gives
// 00:55:10, then 00:56:40). Random rules from starts in gaps of an hour, half an hour, two hours, at
// midnight and of a local mean time, and in the stretches the clocks repeat, read for the first hours
// and for a window days or months later.
TEST_F(FineStepReads, RandomRulesFromStartsTheClocksSkipOrRepeatGiveLibicalsWalk) {
    struct Stretch {
        const char* zone;
        qint64 wall;  // where the stretch skipped or repeated begins, in seconds as UTC's would be
        qint64 length;
        bool repeated = false;
    };
    const auto wallAt = [](int year, int month, int day, int hour, int minute = 0) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC).toSecsSinceEpoch();
    };
    const Stretch stretches[] = {
        {"Europe/Berlin", wallAt(2025, 3, 30, 2), 3600},
        {"America/New_York", wallAt(2025, 3, 9, 2), 3600},
        {"Australia/Lord_Howe", wallAt(2024, 10, 6, 2), 1800},
        {"Australia/Lord_Howe", wallAt(2025, 10, 5, 2), 1800},
        {"Antarctica/Troll", wallAt(2025, 3, 30, 1), 7200},
        {"America/Santiago", wallAt(2025, 9, 7, 0), 3600},
        {"Africa/Monrovia", wallAt(1972, 1, 7, 0), 2670},
        {"Europe/Berlin", wallAt(2025, 10, 26, 2), 3600, true},
        {"America/New_York", wallAt(2025, 11, 2, 1), 3600, true},
        {"Australia/Lord_Howe", wallAt(2025, 4, 6, 1, 30), 1800, true},
        {"Antarctica/Troll", wallAt(2025, 10, 26, 1), 7200, true},
        {"America/Santiago", wallAt(2025, 4, 5, 23), 3600, true},
    };
    const char* appZones[] = {"Asia/Tokyo", "America/New_York", "Europe/Berlin"};

    Draws draws(91);

    constexpr int kRules = 250;
    int compared = 0;
    int differing = 0;
    QStringList firstDifferences;
    const QString calendar = grantedCalendar();
    for (int number = 0; number < kRules; ++number) {
        const Stretch& stretch = stretches[size_t(draws.between(0, qint64(std::size(stretches)) - 1))];
        const ApplicationTimeZone appZone(
            QString::fromLatin1(appZones[size_t(draws.between(0, qint64(std::size(appZones)) - 1))]));
        const qint64 startWall = stretch.wall + draws.between(0, stretch.length - 1);
        const int kind = int(draws.between(0, 2));
        QByteArray rule;
        qint64 step = 0;
        switch (kind) {
            case 0: {
                const qint64 interval = draws.chance(30) ? draws.between(1, 4) : draws.between(5, 900);
                rule = "FREQ=SECONDLY;INTERVAL=" + QByteArray::number(interval);
                step = interval;
                break;
            }
            case 1: {
                const qint64 interval = draws.chance(20) ? 1 : draws.between(2, 150);
                rule = "FREQ=MINUTELY;INTERVAL=" + QByteArray::number(interval);
                step = 60 * interval;
                if (draws.chance(30)) {
                    rule += ";BYSECOND=" + draws.values(0, 59, 3);
                }
                break;
            }
            default: {
                const qint64 interval = draws.chance(30) ? 1 : draws.between(2, 7);
                rule = "FREQ=HOURLY;INTERVAL=" + QByteArray::number(interval);
                step = 3600 * interval;
                if (draws.chance(30)) {
                    rule += ";BYMINUTE=" + draws.values(0, 59, 3);
                }
                if (draws.chance(20)) {
                    rule += ";BYSECOND=" + draws.values(0, 59, 2);
                }
                break;
            }
        }
        if (kind != 2 && draws.chance(20)) {
            rule += ";BYHOUR=" + draws.values(0, 23, 12);
        }
        // The first hours of the series, and a window days or months after it.
        const qint64 startUtc = startWall - 12 * 3600;  // no zone here is more than 12 hours off UTC
        const qint64 from = startUtc + draws.between(-3600, 3600);
        const qint64 to =
            from + std::min<qint64>(draws.between(3600, 36 * 3600), step * draws.between(5, 2000));
        const qint64 otherFrom =
            from + draws.between(1, kind == 0 ? 3 : 200) * 86400 + draws.between(-7200, 7200);
        const qint64 otherTo =
            otherFrom + std::min<qint64>(draws.between(3600, 30 * 3600), step * draws.between(5, 2000));
        switch (draws.between(0, 3)) {
            case 0:
                rule += ";COUNT=" + QByteArray::number(draws.between(1, 20000));
                break;
            case 1:
                rule += ";UNTIL=" + utcText(draws.between(from, otherTo + 3600)) + "Z";
                break;
            default:
                break;
        }
        // From a start in Lord Howe Island's repeated half hour, libical's walk of an hour that sets its
        // minute comes back to times before the start and never returns from the call (a case of its own
        // above): those rules are left out here.
        if (stretch.repeated && QByteArray(stretch.zone).contains("Lord_Howe") && kind == 2 &&
            rule.contains("BYMINUTE")) {
            continue;
        }
        const QByteArray start = ";TZID=" + QByteArray(stretch.zone) + ":" + utcText(startWall);
        const QByteArray text = fineRuleFile("", start, rule);

        const ComparedWindow firstHours{QStringLiteral("the first hours"), from, to,
                                        libicalReadWalk(text, from, to)};
        const ComparedWindow later{QStringLiteral("the later window"), otherFrom, otherTo,
                                   libicalReadWalk(text, otherFrom, otherTo)};
        if (firstHours.expected.size() > kMaximumOccurrencesPerSeries ||
            later.expected.size() > kMaximumOccurrencesPerSeries) {
            continue;
        }
        ++compared;
        const QString fileName = QStringLiteral("stretch%1.ics").arg(number);
        const QStringList wrong = draws.chance(50)
                                      ? pathsThatDiffer(calendar, fileName, text, later, firstHours)
                                      : pathsThatDiffer(calendar, fileName, text, firstHours, later);
        if (!wrong.isEmpty()) {
            ++differing;
            if (firstDifferences.size() < 8) {
                firstDifferences.append(differenceLine(number, start, rule, firstHours, later, wrong));
            }
        }
    }
    EXPECT_GT(compared, kRules / 2) << "rules of fewer starts than a series shows";
    EXPECT_EQ(differing, 0) << "of " << kRules << " rules:\n" << firstDifferences.join(u'\n').toStdString();
}

// An input the fuzz targets keep as a regression case (fuzz/findings/<target>/<name>).
QByteArray savedFinding(const QString& targetAndName) {
    QFile file(sourceTreePath(QStringLiteral("fuzz/findings/") + targetAndName));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << targetAndName.toStdString();
    return file.readAll();
}

// More zones of the file's own than the process keeps clocks for, each with an event that repeats by the
// hour in it: each event is read at its own hour on both paths.
TEST_F(FineStepReads, ThousandsOfZonesOfTheFilesOwnReadEachEventInItsZone) {
    constexpr int kZones = 2000;
    const QDateTime from(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC);
    const QDateTime to = from.addDays(1);
    QByteArray components;
    std::vector<qint64> expected;
    for (int index = 0; index < kZones; ++index) {
        const int offsetMinutes = (index % 48) * 30 - 11 * 60;  // -11:00 to +12:30
        const QByteArray offset = (offsetMinutes < 0 ? "-" : "+") +
                                  QByteArray::number(std::abs(offsetMinutes) / 60).rightJustified(2, '0') +
                                  QByteArray::number(std::abs(offsetMinutes) % 60).rightJustified(2, '0');
        const QByteArray name = "Office Zone " + QByteArray::number(index);
        components += "BEGIN:VTIMEZONE\nTZID:" + name +
                      "\nBEGIN:STANDARD\nDTSTART:19700101T000000\nTZOFFSETFROM:" + offset +
                      "\nTZOFFSETTO:" + offset + "\nEND:STANDARD\nEND:VTIMEZONE\n";
        components +=
            "BEGIN:VEVENT\nUID:zone" + QByteArray::number(index) + "@x\nDTSTART;TZID=" + name +
            ":20240101T090000\nDURATION:PT1H\nRRULE:FREQ=HOURLY;INTERVAL=24\nSUMMARY:z\nEND:VEVENT\n";
        // 09:00 of the zone falls once on the day of UTC read.
        for (int day = -1; day <= 1; ++day) {
            const qint64 start = from.addDays(day).addSecs(9 * 3600 - offsetMinutes * 60).toSecsSinceEpoch();
            if (start >= from.toSecsSinceEpoch() && start < to.toSecsSinceEpoch()) {
                expected.push_back(start);
            }
        }
    }
    std::sort(expected.begin(), expected.end());
    const QByteArray text = calendarFile(components);
    ASSERT_EQ(expected.size(), size_t(kZones));
    EXPECT_EQ(feedStarts(text, from, to), expected) << "feed";
    EXPECT_EQ(storeStarts(text, from, to), expected) << "store";
}

// A start past the year 9999 (a month 97, as a fuzzer wrote it) names no instant: its series shows
// nothing, and its walk ends at once, on the store's thread as in a feed, without running to its limit.
TEST_F(FineStepReads, AStartPastTheYear9999ShowsNothingAndItsWalkEndsAtOnce) {
    const QDateTime from(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    for (const QString& name : {QStringLiteral("store_item/start-past-the-year-9999"),
                                QStringLiteral("store_item/start-past-the-year-9999-sao-paulo")}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray text = savedFinding(name);
        const qsizetype logged = syncLogMessages().size();
        EXPECT_TRUE(feedStarts(text, from, to).empty()) << "feed";
        EXPECT_TRUE(storeStarts(text, from, to).empty()) << "store";
        EXPECT_TRUE(syncLogMessages().mid(logged).filter(icalCutReason(IcalCut::tooManySteps)).isEmpty())
            << syncLogMessages().mid(logged).join(u'\n').toStdString();
    }
}

// A rule of seconds, minutes or hours from a date is read without its BYSECOND, BYMINUTE and BYHOUR: a
// date has no time for them to pick, and libical's walk, which never moves a date's time, ran on for
// minutes looking for one (the fuzz findings). Each gives the dates of libical's walk of the rule without
// them, on the feed, in the store and from the store's kept digest.
TEST_F(FineStepReads, ARuleOfFineStepsFromADateIsReadWithoutItsTimeParts) {
    const ApplicationTimeZone appZone(QStringLiteral("Asia/Tokyo"));
    struct Finding {
        const char* name;
        QByteArray timeParts;  // as the rule writes them
        QDateTime from;
        QDateTime to;
        size_t dates;  // libical's
    };
    const Finding findings[] = {
        // March's days, every 13 seconds.
        {"date-start-every-13-seconds-by-minute", ";BYMINUTE=5,35", zoned("Asia/Tokyo", 2025, 2, 20),
         zoned("Asia/Tokyo", 2025, 4, 10), 31},
        // The weekdays from 1 January, until 4000 steps of 7 minutes are taken.
        {"date-start-every-7-minutes-by-hour-counted", ";BYHOUR=9,10", zoned("Asia/Tokyo", 2024, 12, 1),
         zoned("Asia/Tokyo", 2025, 3, 1), 20},
    };
    const QString calendar = grantedCalendar();
    for (const Finding& finding : findings) {
        SCOPED_TRACE(finding.name);
        for (const char* target : {"ics_feed/", "store_item/"}) {
            EXPECT_EQ(savedFinding(QString::fromLatin1(target) + QString::fromLatin1(finding.name)),
                      savedFinding(QStringLiteral("store_item/") + QString::fromLatin1(finding.name)));
        }
        const QByteArray text =
            savedFinding(QStringLiteral("store_item/") + QString::fromLatin1(finding.name));
        ASSERT_TRUE(text.contains(finding.timeParts));
        QByteArray withoutTimeParts = text;
        withoutTimeParts.replace(finding.timeParts, QByteArray());
        const std::vector<qint64> expected =
            libicalReadWalk(withoutTimeParts, finding.from.toSecsSinceEpoch(), finding.to.toSecsSinceEpoch());
        ASSERT_EQ(expected.size(), finding.dates) << "libical's own walk";
        const qsizetype logged = syncLogMessages().size();
        EXPECT_EQ(feedStarts(text, finding.from, finding.to), expected) << "feed";
        putFile(calendar, QStringLiteral("finding.ics"), text);
        EXPECT_EQ(storeStartsAgain(calendar, finding.from, finding.to), expected) << "store";
        VdirStoreTest::reopen();
        EXPECT_EQ(storeStartsAgain(calendar, finding.from, finding.to), expected) << "store, kept digest";
        EXPECT_TRUE(syncLogMessages().mid(logged).filter(QStringLiteral("finding.ics")).isEmpty())
            << "nothing was cut";
    }
}

// The starts of a file's events over a window as the store reads them, the file parsed a piece at a time
// or whole, with one registry of zones as the store keeps it.
std::vector<qint64> storeReadStarts(const QByteArray& text, bool whole, IcalZoneRegistry& zones,
                                    qint64 fromUtc, qint64 toUtc) {
    const IcalTimeContext context = IcalTimeContext::current();
    IcalCalendarParts parts = whole ? IcalCalendarParts::whole(text) : IcalCalendarParts(text);
    const std::optional<std::vector<DigestedItem>> items =
        digestCalendarParts(parts, QStringLiteral("home"), QStringLiteral("item.ics"), zones, context);
    std::vector<qint64> starts;
    QList<StoreEvent> events;
    for (const DigestedItem& item : items.value_or(std::vector<DigestedItem>())) {
        appendItemOccurrences(item, fromUtc, toUtc, context, events);
    }
    for (const StoreEvent& event : events) {
        starts.push_back(event.start.toSecsSinceEpoch());
    }
    std::sort(starts.begin(), starts.end());
    return starts;
}

// Two files whose zones libical writes out alike, one of them with a part libical does not know (a
// misspelt BEGIN:STANDARD): each zone reads as its own file writes it, on the feed and in the store
// parsed a piece at a time or whole, whichever file was read first. Neither zone has an observance, so
// the system's zone of the name is used.
TEST_F(FineStepReads, AZoneReadsAsItsFileWritesItWhateverWasReadBefore) {
    const QByteArray first = savedFinding(QStringLiteral("store_item/zone-text-1-read-first"));
    const QByteArray broken =
        savedFinding(QStringLiteral("store_item/zone-text-2-read-after-with-an-unknown-part"));
    // Each order under a zone name of its own, so that neither order finds what the other left behind.
    const struct {
        QByteArray zone;
        std::vector<QByteArray> files;
    } orders[] = {{"Asia/Jayapura", {first, broken}}, {"Pacific/Palau", {broken, first}}};
    const qint64 from = QDateTime(QDate(2025, 1, 6), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 to = from + 86400;
    const std::vector<qint64> tenInTheMorning{
        QDateTime(QDate(2025, 1, 6), QTime(1, 0), Qt::UTC).toSecsSinceEpoch()};
    for (const auto& order : orders) {
        SCOPED_TRACE(order.zone.toStdString());
        IcalZoneRegistry zones;
        for (QByteArray text : order.files) {
            text.replace("Asia/Tokyo", order.zone);
            SCOPED_TRACE(text.contains("STANDABD") ? "the file with the unknown part" : "the plain file");
            EXPECT_EQ(storeReadStarts(text, false, zones, from, to), tenInTheMorning) << "a piece at a time";
            EXPECT_EQ(storeReadStarts(text, true, zones, from, to), tenInTheMorning) << "whole";
            EXPECT_EQ(feedStarts(text, utcAt(from), utcAt(to)), tenInTheMorning) << "feed";
        }
    }
}

// An observance whose rule repeats more often than yearly (an Outlook zone with YEARLY turned into
// HOURLY, as a fuzzer wrote it) is read at its onset only: libical walks such a rule hour by hour to the
// year 2582 each time it lists the zone's changes. The zone is the file's own (under a name no zone
// database knows).
TEST_F(FineStepReads, AnObservanceRepeatingHourlyIsReadAtItsOnsetOnly) {
    const QDateTime from(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC);
    const QDateTime to = from.addDays(1);
    // The file as the fuzzer left it: its summer time's rule is garbled too, so standard time holds from
    // 1601 on.
    const QByteArray found = savedFinding(QStringLiteral("ics_feed/zone-observance-repeating-hourly"));
    EXPECT_EQ(feedStarts(found, from, to),
              std::vector<qint64>{QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC).toSecsSinceEpoch()});

    // The same zone with a sound summer time: summer time from each last Sunday of March on, and no
    // standard time after 1601.
    const QByteArray zone =
        "BEGIN:VTIMEZONE\nTZID:Hourly Office Time\nBEGIN:STANDARD\nDTSTART:16010101T030000\n"
        "TZOFFSETFROM:+0200\nTZOFFSETTO:+0100\nRRULE:FREQ=HOURLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=10\n"
        "END:STANDARD\nBEGIN:DAYLIGHT\nDTSTART:16010101T020000\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0200\n"
        "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=3\nEND:DAYLIGHT\nEND:VTIMEZONE\n";
    const QByteArray text =
        calendarFile(zone +
                     "BEGIN:VEVENT\nUID:w@x\nDTSTART;TZID=Hourly Office Time:20240305T090000\n"
                     "DURATION:PT1H\nSUMMARY:w\nEND:VEVENT\n");
    const std::vector<qint64> expected{QDateTime(QDate(2024, 3, 5), QTime(7, 0), Qt::UTC).toSecsSinceEpoch()};
    EXPECT_EQ(feedStarts(text, from, to), expected) << "feed";
    EXPECT_EQ(storeStarts(text, from, to), expected) << "store";

    IcalZoneRegistry zones;
    icaltimezone* made = zones.zoneForDefinition(QByteArray(zone).replace("\n", "\r\n"));
    ASSERT_TRUE(made);
    QStringList rules;
    for (icalcomponent* observance : icalObservancesOf(icaltimezone_get_component(made))) {
        for (icalproperty* rule = icalcomponent_get_first_property(observance, ICAL_RRULE_PROPERTY); rule;
             rule = icalcomponent_get_next_property(observance, ICAL_RRULE_PROPERTY)) {
            rules.append(QString::fromUtf8(icalproperty_get_value_as_string(rule)));
        }
    }
    EXPECT_EQ(rules, QStringList{QStringLiteral("FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3")});
}

}  // namespace

}  // namespace calendar_file_paths_test
