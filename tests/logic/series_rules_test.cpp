// The rule lines of a series split in two: the halves, expanded by libical, give the original
// occurrences again, also for finite series, excluded dates and daylight-saving changes.
#include "logic/series_rules.h"

#include "foundation/app_time_zone.h"
#include "platform/ical_event_edit.h"
#include "platform/ical_item_digest.h"
#include "platform/ical_series.h"
#include "support/locale_scopes.h"

#include <gtest/gtest.h>

#include <set>

namespace series_rules_test {

namespace {

using namespace SeriesRules;

const QTimeZone kNewYork("America/New_York");

QDateTime newYork(int year, int month, int day, int hour = 9, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), kNewYork).toUTC();
}

QString dtstart(const QDateTime& start, bool allDay, const QTimeZone& zone) {
    const QDateTime wall = start.toTimeZone(zone);
    if (allDay) {
        return QStringLiteral("DTSTART;VALUE=DATE:") + wall.date().toString(QStringLiteral("yyyyMMdd"));
    }
    return QStringLiteral("DTSTART;TZID=%1:%2")
        .arg(QString::fromUtf8(zone.id()), wall.toString(QStringLiteral("yyyyMMdd'T'HHmmss")));
}

// The starts of a series in UTC seconds, as libical expands it (RRULEs and RDATEs less EXDATEs).
std::set<qint64> startsOf(const QDateTime& start, bool allDay, const QTimeZone& zone,
                          const QStringList& lines) {
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:s\r\n";
    text += dtstart(start, allDay, zone).toUtf8() + "\r\n";
    for (const QString& line : lines) {
        text += line.toUtf8() + "\r\n";
    }
    text += "END:VEVENT\r\nEND:VCALENDAR\r\n";
    IcalComponentPtr calendar = parseIcalCalendar(text);
    EXPECT_TRUE(calendar);
    if (!calendar) {
        return {};
    }
    IcalZoneRegistry zones;
    const IcalTimeContext context = IcalTimeContext::current();
    icalcomponent* event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
    const IcalSeries series = makeIcalSeries(event, fileZoneLookup(calendar.get(), zones), context);
    const qint64 from = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 to = QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    std::set<qint64> starts;
    for (const IcalOccurrence& occurrence : icalSeriesStarts(series, from, to, context)) {
        starts.insert(occurrence.startUtc);
    }
    return starts;
}

struct Halves {
    std::set<qint64> original;
    std::set<qint64> earlier;
    std::set<qint64> later;
};

// Splits the series at `at` into a later half starting at `newStart` and expands all three.
Halves split(const QDateTime& start, bool allDay, const QTimeZone& zone, const QStringList& lines,
             const QDateTime& at, const QDateTime& newStart) {
    Split split;
    split.lines = lines;
    split.seriesStart = start;
    split.seriesAllDay = allDay;
    split.zone = zone;
    split.splitStart = at;
    split.newStart = newStart;
    split.newAllDay = allDay;
    const QStringList earlier = earlierSeriesRules(split);
    return {startsOf(start, allDay, zone, lines), startsOf(start, allDay, zone, earlier),
            startsOf(newStart, allDay, zone, newSeriesRules(split))};
}

std::set<qint64> unite(const std::set<qint64>& a, const std::set<qint64>& b) {
    std::set<qint64> both = a;
    both.insert(b.begin(), b.end());
    return both;
}

TEST(SeriesRules, UntilEndsJustBeforeTheOccurrence) {
    const QTimeZone tokyo("Asia/Tokyo");
    EXPECT_EQ(untilString(QDateTime(QDate(2025, 3, 3), QTime(9, 0), Qt::UTC), false, tokyo),
              QStringLiteral("20250303T085959Z"));
    EXPECT_EQ(untilString(QDateTime(QDate(2025, 3, 3), QTime(0, 0), tokyo), true, tokyo),
              QStringLiteral("20250302"));
}

TEST(SeriesRules, EndingARuleReplacesCountAndUntilAndLeavesOtherLines) {
    struct Case {
        QString line;
        QString ended;
    };
    const Case cases[] = {
        {"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=10", "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=X"},
        {"RRULE:FREQ=DAILY;UNTIL=20251231T000000Z;INTERVAL=2", "RRULE:FREQ=DAILY;INTERVAL=2;UNTIL=X"},
        {"RRULE:;FREQ=DAILY;;", "RRULE:FREQ=DAILY;UNTIL=X"},
        {"EXDATE;TZID=Asia/Tokyo:20250310T090000", "EXDATE;TZID=Asia/Tokyo:20250310T090000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(endSeriesRuleLine(c.line, QStringLiteral("X")), c.ended) << c.line.toStdString();
    }
    EXPECT_EQ(endSeriesRules({}, QStringLiteral("X")), QStringList());
}

TEST(SeriesRules, TheTwoHalvesOfASplitGiveTheOriginalOccurrences) {
    const ApplicationTimeZone app("America/New_York");
    const QDateTime start = newYork(2025, 10, 6);  // a Monday, before the change of 2 November
    struct Case {
        const char* name;
        QStringList lines;
        QDateTime at;
    };
    const Case cases[] = {
        {"endless", {"RRULE:FREQ=WEEKLY;BYDAY=MO"}, newYork(2025, 11, 3)},
        {"count of 10", {"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=10"}, newYork(2025, 11, 3)},
        {"count with an excluded date before the split (it still counts)",
         {"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=10", "EXDATE;TZID=America/New_York:20251013T090000"},
         newYork(2025, 11, 3)},
        {"excluded dates after the split, in a list and in UTC",
         {"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=12",
          "EXDATE;TZID=America/New_York:20251020T090000,20251117T090000", "EXDATE:20251201T140000Z"},
         newYork(2025, 11, 10)},
        {"until", {"RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=20251215T140000Z"}, newYork(2025, 11, 3)},
        {"extra date after the split",
         {"RRULE:FREQ=WEEKLY;COUNT=4", "RDATE;TZID=America/New_York:20251225T090000"},
         newYork(2025, 10, 20)},
        {"split at the first occurrence", {"RRULE:FREQ=WEEKLY;COUNT=5"}, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Halves halves = split(start, false, kNewYork, c.lines, c.at, c.at);
        EXPECT_EQ(unite(halves.earlier, halves.later), halves.original);
        ASSERT_FALSE(halves.later.empty());
        EXPECT_EQ(*halves.later.begin(), c.at.toSecsSinceEpoch());
        EXPECT_TRUE(halves.earlier.empty() || *halves.earlier.rbegin() < c.at.toSecsSinceEpoch());
    }
}

TEST(SeriesRules, ACountSeriesKeepsItsLengthAndItsEnd) {
    const ApplicationTimeZone app("America/New_York");
    Split split;
    split.lines = {"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=10", "EXDATE;TZID=America/New_York:20251013T090000"};
    split.seriesStart = newYork(2025, 10, 6);
    split.zone = kNewYork;
    split.splitStart = newYork(2025, 11, 3);
    split.newStart = split.splitStart;
    // Four occurrences lie before the split, the excluded 13 October among them.
    EXPECT_EQ(newSeriesRules(split), QStringList{"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=6"});
}

TEST(SeriesRules, TheLaterHalfMovesWithItsStartAcrossADaylightSavingChange) {
    const ApplicationTimeZone app("America/New_York");
    // The occurrence of Monday 27 October (EDT) becomes Tuesday 28 October at 10:00; the later ones
    // follow on Tuesdays at 10:00, after the change to EST of 2 November as well, and the excluded
    // Monday 17 November becomes the excluded Tuesday 18 November.
    const QStringList lines = {"RRULE:FREQ=WEEKLY;COUNT=8", "EXDATE;TZID=America/New_York:20251117T090000"};
    const Halves halves =
        split(newYork(2025, 10, 6), false, kNewYork, lines, newYork(2025, 10, 27), newYork(2025, 10, 28, 10));
    std::set<qint64> expected;
    for (const qint64 original : halves.original) {
        const QDateTime wall = QDateTime::fromSecsSinceEpoch(original, Qt::UTC).toTimeZone(kNewYork);
        if (wall >= newYork(2025, 10, 27)) {
            expected.insert(QDateTime(wall.date().addDays(1), QTime(10, 0), kNewYork).toSecsSinceEpoch());
        }
    }
    EXPECT_EQ(halves.later, expected);
    EXPECT_EQ(halves.later.size(), 4U) << "8 less the 3 before, less the excluded one";
}

TEST(SeriesRules, ARuleThatNamesItsDaysKeepsItsExcludedDaysWhenTheStartMoves) {
    const ApplicationTimeZone app("America/New_York");
    // Mondays; the occurrence of 27 October moves to Tuesday 28 October. The later Mondays stay Mondays,
    // so the excluded Monday 17 November must stay excluded, not move to a Tuesday.
    const QStringList lines = {"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=8",
                               "EXDATE;TZID=America/New_York:20251117T090000"};
    const Halves halves =
        split(newYork(2025, 10, 6), false, kNewYork, lines, newYork(2025, 10, 27), newYork(2025, 10, 28));
    EXPECT_EQ(halves.later.count(newYork(2025, 11, 17).toSecsSinceEpoch()), 0U)
        << "the deleted Monday came back";
    for (const int day : {3, 10, 24}) {
        EXPECT_EQ(halves.later.count(newYork(2025, 11, day).toSecsSinceEpoch()), 1U) << "Monday " << day;
    }
}

TEST(SeriesRules, ExtraPeriodsStayWithTheEarlierHalf) {
    const ApplicationTimeZone app("America/New_York");
    const QString period = QStringLiteral("RDATE;VALUE=PERIOD:20251225T140000Z/PT1H");
    Split split;
    split.lines = {"RRULE:FREQ=WEEKLY;COUNT=4", period};
    split.seriesStart = newYork(2025, 10, 6);
    split.zone = kNewYork;
    split.splitStart = newYork(2025, 10, 20);
    split.newStart = split.splitStart;
    EXPECT_TRUE(earlierSeriesRules(split).contains(period)) << "not lost from both halves";
    EXPECT_FALSE(newSeriesRules(split).join(u'\n').contains(QLatin1String("PERIOD")));
}

TEST(SeriesRules, AnAllDaySeriesSplitsByDays) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const QTimeZone tokyo("Asia/Tokyo");
    const QDateTime start = QDateTime(QDate(2025, 3, 3), QTime(0, 0), tokyo).toUTC();
    const QDateTime at = QDateTime(QDate(2025, 3, 17), QTime(0, 0), tokyo).toUTC();
    const QStringList lines = {"RRULE:FREQ=WEEKLY;COUNT=6", "EXDATE;VALUE=DATE:20250324"};
    const Halves halves = split(start, true, tokyo, lines, at, at);
    EXPECT_EQ(unite(halves.earlier, halves.later), halves.original);
    EXPECT_EQ(halves.later.size(), 3U);
    EXPECT_EQ(endSeriesRules(lines, untilString(at, true, tokyo)).first(),
              QStringLiteral("RRULE:FREQ=WEEKLY;UNTIL=20250316"));
}

TEST(SeriesRules, AKeptUntilTakesTheFormOfTheLaterHalf) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const QTimeZone tokyo("Asia/Tokyo");
    Split split;
    split.seriesStart = QDateTime(QDate(2025, 3, 3), QTime(9, 0), tokyo).toUTC();
    split.zone = tokyo;
    split.splitStart = QDateTime(QDate(2025, 3, 17), QTime(9, 0), tokyo).toUTC();
    split.newStart = QDateTime(QDate(2025, 3, 17), QTime(0, 0), tokyo).toUTC();
    split.lines = {"RRULE:FREQ=WEEKLY;UNTIL=20250331T000000Z;BYDAY=MO"};
    split.newAllDay = true;
    EXPECT_EQ(newSeriesRules(split), QStringList{"RRULE:FREQ=WEEKLY;UNTIL=20250331;BYDAY=MO"})
        << "09:00 in Tokyo on 31 March is the day 31 March";

    split.seriesAllDay = true;
    split.seriesStart = QDateTime(QDate(2025, 3, 3), QTime(0, 0), tokyo).toUTC();
    split.splitStart = QDateTime(QDate(2025, 3, 17), QTime(0, 0), tokyo).toUTC();
    split.newStart = QDateTime(QDate(2025, 3, 17), QTime(9, 0), tokyo).toUTC();
    split.lines = {"RRULE:FREQ=WEEKLY;UNTIL=20250331", "EXDATE;VALUE=DATE:20250324"};
    split.newAllDay = false;
    EXPECT_EQ(newSeriesRules(split),
              (QStringList{"RRULE:FREQ=WEEKLY;UNTIL=20250331T145959Z", "EXDATE:20250324T000000Z"}))
        << "the whole last day still counts; the excluded day's occurrence at the new clock time";
}

TEST(SeriesRules, ShiftsKeepTheClockTimeAcrossADaylightSavingChange) {
    // Saturday 1 November 09:00 EDT to Monday 3 November 09:00 EST: two days, no clock time.
    const TimeShift shift = timeShift(newYork(2025, 11, 1), newYork(2025, 11, 3), kNewYork);
    EXPECT_EQ(shift, (TimeShift{2, 0}));
    EXPECT_EQ(shifted(newYork(2025, 10, 4), shift, kNewYork), newYork(2025, 10, 6));
    EXPECT_EQ(shifted(newYork(2025, 10, 4),
                      timeShift(newYork(2025, 11, 1), newYork(2025, 11, 3, 10, 30), kNewYork), kNewYork),
              QDateTime(QDate(2025, 10, 6), QTime(10, 30), kNewYork).toUTC());
}

}  // namespace

}  // namespace series_rules_test
