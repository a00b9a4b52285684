// The rule lines of a series split in two: the halves, expanded by libical, give the original
// occurrences again, also for finite series, excluded dates and daylight-saving changes.
#include "logic/series_rules.h"

#include "foundation/app_time_zone.h"
#include "platform/ical_event_edit.h"
#include "platform/ical_item_digest.h"
#include "platform/ical_series.h"
#include "support/locale_scopes.h"
#include "support/qstring_printer.h"
#include "support/series_expansion.h"
#include "support/series_places.h"

#include <gtest/gtest.h>

#include <set>

namespace series_rules_test {

namespace {

using namespace SeriesRules;

// A zone with daylight saving: 09:00 there is 13:00 UTC in summer and 14:00 UTC in winter. A
// series repeated by a fixed number of seconds would be an hour off after the change, so these
// tests can tell clock time from elapsed time.
const QTimeZone kNewYork("America/New_York");

// Takes a clock time in New York and gives the moment in UTC, so the offset in force on that date
// is applied here: newYork(2025, 10, 27) is 13:00 UTC, newYork(2025, 11, 3) is 14:00 UTC. The
// default of 09:00 matches the T090000 of the EXDATE and RDATE lines below; change one and the
// excluded dates no longer hit an occurrence.
QDateTime newYork(int year, int month, int day, int hour = 9, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), kNewYork).toUTC();
}

using SeriesExpansion::startsOf;

// Starts in seconds since the epoch. The sets are ordered, so begin() and rbegin() give the first
// and last start, and a start made by two rules is held once.
struct Halves {
    std::set<qint64> original;
    std::set<qint64> earlier;
    std::set<qint64> later;
};

// Splits the series at `at` into a later half starting at `newStart` and expands all three.
Halves split(const QDateTime& start, bool allDay, const QTimeZone& zone, const QStringList& lines,
             const QDateTime& at, const QDateTime& newStart) {
    // Both halves keep the form of the series, since allDay goes into seriesAllDay and newAllDay
    // alike; changes between all-day and clock times are tested by filling a Split by hand.
    Split split;
    split.lines = lines;
    split.seriesStart = start;
    split.seriesAllDay = allDay;
    split.zone = zone;
    split.splitStart = at;
    split.newStart = newStart;
    split.newAllDay = allDay;
    // The earlier half is expanded from the unchanged start, the later one from newStart. That
    // matters for rules without BYDAY or BYMONTHDAY, which take their day from the start they are
    // expanded with.
    const QStringList earlier = earlierSeriesRules(split);
    return {startsOf(start, allDay, zone, lines), startsOf(start, allDay, zone, earlier),
            startsOf(newStart, allDay, zone, newSeriesRules(split))};
}

// A start held by both halves merges into one here, so equality with the original does not show
// that the halves are disjoint. The caller has to check the border between them separately.
std::set<qint64> unite(const std::set<qint64>& a, const std::set<qint64>& b) {
    std::set<qint64> both = a;
    both.insert(b.begin(), b.end());
    return both;
}

// UNTIL is inclusive, so ending a series before an occurrence needs a value below its start: one
// second for clock times (09:00:00 gives 08:59:59), one day for all-day series (3 March gives 2
// March).
TEST(SeriesRules, UntilEndsJustBeforeTheOccurrence) {
    const QTimeZone tokyo("Asia/Tokyo");
    EXPECT_EQ(untilString(QDateTime(QDate(2025, 3, 3), QTime(9, 0), Qt::UTC), false, tokyo),
              QStringLiteral("20250303T085959Z"));
    // The day must be read in the series' zone. Midnight of 3 March in Tokyo is 15:00 UTC on 2
    // March, and the day before the UTC date would be 1 March, a day too early.
    EXPECT_EQ(untilString(QDateTime(QDate(2025, 3, 3), QTime(0, 0), tokyo), true, tokyo),
              QStringLiteral("20250302"));
}

TEST(SeriesRules, EndingARuleReplacesCountAndUntilAndLeavesOtherLines) {
    struct Case {
        QString line;
        QString ended;
    };
    // A rule may not hold both COUNT and UNTIL, so either one is taken out wherever it stands and
    // the new UNTIL goes to the end. The third row shows empty parts between semicolons dropped,
    // the fourth that a line other than an RRULE comes back as it was. The text X shows that the
    // end is put in as given, without being parsed.
    const Case cases[] = {
        {"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=10", "RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=X"},
        {"RRULE:FREQ=DAILY;UNTIL=20251231T000000Z;INTERVAL=2", "RRULE:FREQ=DAILY;INTERVAL=2;UNTIL=X"},
        {"RRULE:;FREQ=DAILY;;", "RRULE:FREQ=DAILY;UNTIL=X"},
        {"EXDATE;TZID=Asia/Tokyo:20250310T090000", "EXDATE;TZID=Asia/Tokyo:20250310T090000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(endSeriesRuleLine(c.line, QStringLiteral("X")), c.ended) << c.line.toStdString();
    }
    // No lines in, no lines out: ending a series without rules must not invent one.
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
    // The last two rows need the most care. A bare monthly rule means the 6th through the start of
    // 6 October; the later half starts on the 13th, so the day has to be carried over or the rule
    // would move to the 13th. With two counts, each rule loses its own number: before 20 October
    // the weekly rule made 2 of 6 and the monthly one 1 of 3, which leaves 4 and 2.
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
        // The later half starts on a Monday, none of the monthly rule's days.
        {"two rules, monthly on the start's day written by neither",
         {"RRULE:FREQ=WEEKLY;BYDAY=MO", "RRULE:FREQ=MONTHLY"},
         newYork(2025, 10, 13)},
        {"two rules with counts",
         {"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=6", "RRULE:FREQ=MONTHLY;COUNT=3"},
         newYork(2025, 10, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The split point is also the new start, so nothing is moved and the two halves together
        // must equal the original.
        const Halves halves = split(start, false, kNewYork, c.lines, c.at, c.at);
        EXPECT_EQ(unite(halves.earlier, halves.later), halves.original);
        // An assertion rather than an expectation, because the next line dereferences begin(),
        // which is undefined for an empty set.
        ASSERT_FALSE(halves.later.empty());
        EXPECT_EQ(*halves.later.begin(), c.at.toSecsSinceEpoch());
        // Together with the line before, this keeps the halves apart: the later one begins exactly
        // at the split, the earlier one ends before it. The earlier half may be empty, as in the
        // row split at the first occurrence.
        EXPECT_TRUE(halves.earlier.empty() || *halves.earlier.rbegin() < c.at.toSecsSinceEpoch());
    }
}

// COUNT numbers the occurrences before EXDATEs are taken away. Ten Mondays from 6 October end on 8
// December, and six from 3 November end there too; leaving the excluded one out of the subtraction
// would give 7 and a series one week too long. The EXDATE lies before the split and is not carried
// into the later half.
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
    // The rule names no weekday, so the new start alone turns Mondays into Tuesdays. The EXDATE
    // has no such link to the start and must be shifted, or the excluded meeting would come back
    // on 18 November.
    const Halves halves =
        split(newYork(2025, 10, 6), false, kNewYork, lines, newYork(2025, 10, 27), newYork(2025, 10, 28, 10));
    std::set<qint64> expected;
    // The expectation is built from dates and a clock time in New York, without the code under
    // test. Excluded starts are already missing from the original expansion, so the excluded
    // Monday adds nothing to the expected set.
    for (const qint64 original : halves.original) {
        const QDateTime wall = QDateTime::fromSecsSinceEpoch(original, Qt::UTC).toTimeZone(kNewYork);
        // QDateTime compares moments, so a New York time on the left and a UTC time on the right
        // can be compared directly.
        if (wall >= newYork(2025, 10, 27)) {
            expected.insert(QDateTime(wall.date().addDays(1), QTime(10, 0), kNewYork).toSecsSinceEpoch());
        }
    }
    EXPECT_EQ(halves.later, expected);
    EXPECT_EQ(halves.later.size(), 4U) << "8 less the 3 before, less the excluded one";
}

TEST(SeriesRules, ARuleThatNamesItsDaysMovesThemWithTheLaterHalf) {
    const ApplicationTimeZone app("America/New_York");
    // Mondays; the occurrence of 27 October moves to Tuesday 28 October. The later half repeats on
    // Tuesdays, and the excluded Monday 17 November is the excluded Tuesday 18 November.
    const QStringList lines = {"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=8",
                               "EXDATE;TZID=America/New_York:20251117T090000"};
    Split tuesdays;
    tuesdays.lines = lines;
    tuesdays.seriesStart = newYork(2025, 10, 6);
    tuesdays.zone = kNewYork;
    tuesdays.splitStart = newYork(2025, 10, 27);
    tuesdays.newStart = newYork(2025, 10, 28);
    // Here BYDAY=MO must be rewritten: left as it is, it would contradict a start on a Tuesday. Of
    // the 8 occurrences, 6, 13 and 20 October lie before the split, so 5 remain, and the EXDATE
    // moves by the same day as the rule.
    EXPECT_EQ(newSeriesRules(tuesdays), (QStringList{"RRULE:FREQ=WEEKLY;BYDAY=TU;COUNT=5",
                                                     "EXDATE;TZID=America/New_York:20251118T090000"}));
    const Halves halves =
        split(newYork(2025, 10, 6), false, kNewYork, lines, newYork(2025, 10, 27), newYork(2025, 10, 28));
    // The expansion confirms what the text promises: five Tuesdays from 28 October to 25 November
    // less the excluded 18 November, which leaves four. The last two lie after the change to EST
    // and still start at 09:00.
    EXPECT_EQ(halves.later,
              (std::set<qint64>{
                  newYork(2025, 10, 28).toSecsSinceEpoch(), newYork(2025, 11, 4).toSecsSinceEpoch(),
                  newYork(2025, 11, 11).toSecsSinceEpoch(), newYork(2025, 11, 25).toSecsSinceEpoch()}));
}

// The period of 25 December lies after the split of 20 October, yet its line is expected unchanged
// in the earlier half. An ordinary RDATE after the split is covered by the table of the halves
// test.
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
    // The later lines are searched for the word PERIOD rather than for the exact line, so a
    // shifted or reformatted copy of it would be noticed as well.
    EXPECT_FALSE(newSeriesRules(split).join(u'\n').contains(QLatin1String("PERIOD")));
}

TEST(SeriesRules, AnAllDaySeriesSplitsByDays) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const QTimeZone tokyo("Asia/Tokyo");
    const QDateTime start = QDateTime(QDate(2025, 3, 3), QTime(0, 0), tokyo).toUTC();
    const QDateTime at = QDateTime(QDate(2025, 3, 17), QTime(0, 0), tokyo).toUTC();
    const QStringList lines = {"RRULE:FREQ=WEEKLY;COUNT=6", "EXDATE;VALUE=DATE:20250324"};
    // Six Mondays from 3 March run to 7 April. Two lie before the split of 17 March; of the four
    // from there on, 24 March is excluded, which leaves the 3 expected below.
    const Halves halves = split(start, true, tokyo, lines, at, at);
    EXPECT_EQ(unite(halves.earlier, halves.later), halves.original);
    EXPECT_EQ(halves.later.size(), 3U);
    // The end is the day before the split, 16 March, and not the last occurrence of the earlier
    // half, which is 10 March. Both give the same starts, as no Monday lies between them.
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
    // The series changes from clock times to all-day, and UNTIL must have the same value type as
    // the start. Its moment is therefore turned into the day it falls on in Tokyo: 00:00 UTC on 31
    // March is 09:00 there on the same day. The part keeps its place before BYDAY.
    split.newAllDay = true;
    EXPECT_EQ(newSeriesRules(split), QStringList{"RRULE:FREQ=WEEKLY;UNTIL=20250331;BYDAY=MO"})
        << "09:00 in Tokyo on 31 March is the day 31 March";

    // The reverse change, from all-day to 09:00, reusing the same Split. The fields that differ
    // are set anew below; the zone stays Tokyo from above.
    split.seriesAllDay = true;
    split.seriesStart = QDateTime(QDate(2025, 3, 3), QTime(0, 0), tokyo).toUTC();
    split.splitStart = QDateTime(QDate(2025, 3, 17), QTime(0, 0), tokyo).toUTC();
    split.newStart = QDateTime(QDate(2025, 3, 17), QTime(9, 0), tokyo).toUTC();
    split.lines = {"RRULE:FREQ=WEEKLY;UNTIL=20250331", "EXDATE;VALUE=DATE:20250324"};
    split.newAllDay = false;
    // A day becomes the moment of the new clock time on that day: 09:00 in Tokyo is 00:00 UTC. Had
    // UNTIL become midnight in Tokyo, 15:00 UTC on 30 March, the occurrence of 31 March would be
    // cut off; an EXDATE at midnight would match no start at 09:00.
    EXPECT_EQ(newSeriesRules(split),
              (QStringList{"RRULE:FREQ=WEEKLY;UNTIL=20250331T000000Z", "EXDATE:20250324T000000Z"}))
        << "the last day's occurrence still counts; the excluded day's occurrence at the new clock time";
}

TEST(SeriesRules, ShiftsKeepTheClockTimeAcrossADaylightSavingChange) {
    // Saturday 1 November 09:00 EDT to Monday 3 November 09:00 EST: two days, no clock time.
    const TimeShift shift = timeShift(newYork(2025, 11, 1), newYork(2025, 11, 3), kNewYork);
    // Between the two moments lie 49 hours, as the night of 2 November has an hour more. A shift
    // kept as elapsed time would carry that hour along to dates where no change lies between.
    EXPECT_EQ(shift, (TimeShift{2, 0}));
    // The shift is applied to a date before the change: 4 October 09:00 goes to 6 October 09:00,
    // where adding 49 hours would give 10:00.
    EXPECT_EQ(shifted(newYork(2025, 10, 4), shift, kNewYork), newYork(2025, 10, 6));
    // Days and clock time are added separately: two days and an hour and a half take 4 October
    // 09:00 to 6 October 10:30, although the shift was measured across the change.
    EXPECT_EQ(shifted(newYork(2025, 10, 4),
                      timeShift(newYork(2025, 11, 1), newYork(2025, 11, 3, 10, 30), kNewYork), kNewYork),
              QDateTime(QDate(2025, 10, 6), QTime(10, 30), kNewYork).toUTC());
}

// Rule lines as real programs write them, each moved from one occurrence with "All events": the series
// libical expands from what was written puts every occurrence where the move takes it (the moved one
// where it was dropped), and keeps the number of occurrences and the excluded ones at their ranks.
TEST(SeriesRules, AMovedSeriesPutsEveryOccurrenceWhereTheMoveTakesIt) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const QTimeZone tokyo("Asia/Tokyo");
    using namespace SeriesPlaces;
    // The zone is a parameter because rows mix two: an evening series in New York may be dropped
    // on a day of Tokyo. Without an hour it gives midnight, the start of an all-day occurrence.
    const auto at = [](const QTimeZone& zone, int year, int month, int day, int hour = 0, int minute = 0) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute), zone).toUTC();
    };
    // Hides the function newYork inside this test, so moments of New York are written at(newYork,
    // ...) here.
    const QTimeZone newYork("America/New_York");
    // One move: the series as lines, start, form and zone, the occurrence taken (from), where it
    // is dropped (to), and whether it is all-day there.
    struct Row {
        const char* name;
        QStringList lines;
        QDateTime start;
        bool allDay;
        QTimeZone zone;
        QDateTime from;
        QDateTime to;
        bool toAllDay;
        QStringList expectedLines;
        // Computes where an occurrence must land without asking the code under test, so the
        // expected starts do not depend on the expected lines.
        Place goesTo;
    };
    // Where a weekday's place is moved, the new rule is a weekday within a range of days. The
    // third Saturday lies on the 15th to 21st, so the Friday before lies on the 14th to 20th; 3FR
    // would be wrong in a month that begins on a Saturday, where that Friday is the 14th and the
    // second. The last Saturday lies on -7 to -1, the Friday before on -8 to -2. In the
    // fortnightly row, weeks beginning on Monday would put SA and the following MO into different
    // weeks; WKST=SA keeps the pair together.
    const QList<Row> rows{
        {"weekly on Mondays (Google), a day earlier",
         {"RRULE:FREQ=WEEKLY;BYDAY=MO"},
         at(tokyo, 2024, 3, 4, 10),
         false,
         tokyo,
         at(tokyo, 2024, 3, 18, 10),
         at(tokyo, 2024, 3, 17, 10),
         false,
         {"RRULE:FREQ=WEEKLY;BYDAY=SU"},
         shifted(tokyo, -1)},
        {"weekly on Mondays with an excluded one, a day later",
         {"RRULE:FREQ=WEEKLY;BYDAY=MO", "EXDATE;TZID=Asia/Tokyo:20240325T100000"},
         at(tokyo, 2024, 3, 4, 10),
         false,
         tokyo,
         at(tokyo, 2024, 3, 11, 10),
         at(tokyo, 2024, 3, 12, 10),
         false,
         {"RRULE:FREQ=WEEKLY;BYDAY=TU", "EXDATE;TZID=Asia/Tokyo:20240326T100000"},
         shifted(tokyo, 1)},
        {"weekly, an hour later",
         {"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=6"},
         at(tokyo, 2024, 3, 4, 10),
         false,
         tokyo,
         at(tokyo, 2024, 3, 11, 10),
         at(tokyo, 2024, 3, 11, 11),
         false,
         {"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=6"},
         shifted(tokyo, 0, 60)},
        {"three days a week (Thunderbird) with an excluded one, a day later",
         {"RRULE:FREQ=WEEKLY;COUNT=12;BYDAY=MO,WE,FR", "EXDATE;TZID=Asia/Tokyo:20240313T090000"},
         at(tokyo, 2024, 3, 4, 9),
         false,
         tokyo,
         at(tokyo, 2024, 3, 11, 9),
         at(tokyo, 2024, 3, 12, 9),
         false,
         {"RRULE:FREQ=WEEKLY;COUNT=12;BYDAY=TU,TH,SA", "EXDATE;TZID=Asia/Tokyo:20240314T090000"},
         shifted(tokyo, 1)},
        {"Mondays and Wednesdays at 9:00 and 22:00, 9:00 in Tokyo and in New York excluded, a day later",
         {"RRULE:FREQ=WEEKLY;COUNT=12;BYDAY=MO,WE;BYHOUR=9,22", "EXDATE;TZID=Asia/Tokyo:20240313T090000",
          "EXDATE;TZID=America/New_York:20240313T090000"},
         at(tokyo, 2024, 3, 4, 9),
         false,
         tokyo,
         at(tokyo, 2024, 3, 11, 9),
         at(tokyo, 2024, 3, 12, 9),
         false,
         {"RRULE:FREQ=WEEKLY;COUNT=12;BYDAY=TU,TH;BYHOUR=9,22", "EXDATE;TZID=Asia/Tokyo:20240314T090000",
          "EXDATE;TZID=America/New_York:20240314T090000"},
         shifted(tokyo, 1)},
        {"every two weeks on Friday and Sunday, a day later: the week start moves with the days",
         {"RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=FR,SU;COUNT=8"},
         at(tokyo, 2024, 3, 1, 18),
         false,
         tokyo,
         at(tokyo, 2024, 3, 15, 18),
         at(tokyo, 2024, 3, 16, 18),
         false,
         {"RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=SA,MO;COUNT=8;WKST=SA"},
         shifted(tokyo, 1)},
        {"monthly on the third Saturday (Google), to the Friday before",
         {"RRULE:FREQ=MONTHLY;BYDAY=3SA"},
         at(tokyo, 2024, 1, 20, 10),
         false,
         tokyo,
         at(tokyo, 2024, 3, 16, 10),
         at(tokyo, 2024, 3, 15, 10),
         false,
         {"RRULE:FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=14,15,16,17,18,19,20"},
         shifted(tokyo, -1)},
        {"monthly on the last Saturday with an excluded one, to the Friday before",
         {"RRULE:FREQ=MONTHLY;BYDAY=-1SA;COUNT=8", "EXDATE;TZID=Asia/Tokyo:20240427T100000"},
         at(tokyo, 2024, 1, 27, 10),
         false,
         tokyo,
         at(tokyo, 2024, 3, 30, 10),
         at(tokyo, 2024, 3, 29, 10),
         false,
         {"RRULE:FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=-8,-7,-6,-5,-4,-3,-2;COUNT=8",
          "EXDATE;TZID=Asia/Tokyo:20240426T100000"},
         shifted(tokyo, -1)},
        {"monthly on the third Saturday as Outlook writes it, a day earlier",
         {"RRULE:FREQ=MONTHLY;BYDAY=SA;BYSETPOS=3;COUNT=6"},
         at(tokyo, 2024, 1, 20, 10),
         false,
         tokyo,
         at(tokyo, 2024, 3, 16, 10),
         at(tokyo, 2024, 3, 15, 10),
         false,
         {"RRULE:FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=14,15,16,17,18,19,20;COUNT=6"},
         shifted(tokyo, -1)},
        {"monthly on the second Monday in New York, an hour later",
         {"RRULE:FREQ=MONTHLY;BYDAY=2MO"},
         at(newYork, 2024, 1, 8, 19),
         false,
         newYork,
         at(newYork, 2024, 3, 11, 19),
         at(newYork, 2024, 3, 11, 20),
         false,
         {"RRULE:FREQ=MONTHLY;BYDAY=2MO"},
         shifted(newYork, 0, 60)},
        {"monthly on the second Monday evening in New York, made all-day on the Tuesday Tokyo shows",
         {"RRULE:FREQ=MONTHLY;BYDAY=2MO;COUNT=10"},
         at(newYork, 2024, 1, 8, 19),
         false,
         newYork,
         at(newYork, 2024, 3, 11, 19),
         at(tokyo, 2024, 3, 12),
         true,
         {"RRULE:FREQ=MONTHLY;BYDAY=TU;BYMONTHDAY=9,10,11,12,13,14,15;COUNT=10"},
         dayShown(tokyo)},
        {"monthly on the 1st, six days earlier over the month's end: the 6th day from the end before it",
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=1;COUNT=6"},
         at(tokyo, 2024, 1, 1, 9),
         false,
         tokyo,
         at(tokyo, 2024, 3, 1, 9),
         at(tokyo, 2024, 2, 24, 9),
         false,
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=-6;COUNT=6"},
         monthDay(tokyo, -6, -1)},
        {"monthly on the 15th (Outlook), all-day, a day later",
         {"RRULE:FREQ=MONTHLY;COUNT=5;BYMONTHDAY=15"},
         at(tokyo, 2024, 1, 15),
         true,
         tokyo,
         at(tokyo, 2024, 2, 15),
         at(tokyo, 2024, 2, 16),
         true,
         {"RRULE:FREQ=MONTHLY;COUNT=5;BYMONTHDAY=16"},
         shifted(tokyo, 1)},
        {"the last weekday of the month (a form not taken apart), an hour later",
         {"RRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=6"},
         at(tokyo, 2024, 1, 31, 10),
         false,
         tokyo,
         at(tokyo, 2024, 3, 29, 10),
         at(tokyo, 2024, 3, 29, 11),
         false,
         {"RRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=6"},
         shifted(tokyo, 0, 60)},
        {"a yearly birthday (Google), a day later",
         {"RRULE:FREQ=YEARLY"},
         at(tokyo, 2020, 6, 10),
         true,
         tokyo,
         at(tokyo, 2024, 6, 10),
         at(tokyo, 2024, 6, 11),
         true,
         {"RRULE:FREQ=YEARLY"},
         shifted(tokyo, 1)},
        {"yearly on a date (Outlook), a day earlier over the month's end",
         {"RRULE:FREQ=YEARLY;BYMONTH=4;BYMONTHDAY=1"},
         at(tokyo, 2020, 4, 1),
         true,
         tokyo,
         at(tokyo, 2024, 4, 1),
         at(tokyo, 2024, 3, 31),
         true,
         {"RRULE:FREQ=YEARLY;BYMONTH=3;BYMONTHDAY=-1"},
         shifted(tokyo, -1)},
        {"yearly on the fourth Thursday of November, to the Wednesday before",
         {"RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=4TH"},
         at(tokyo, 2019, 11, 28),
         true,
         tokyo,
         at(tokyo, 2024, 11, 28),
         at(tokyo, 2024, 11, 27),
         true,
         {"RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=WE;BYMONTHDAY=21,22,23,24,25,26,27"},
         shifted(tokyo, -1)},
        {"weekly all-day (Nextcloud), set to a clock time",
         {"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=5"},
         at(tokyo, 2024, 3, 4),
         true,
         tokyo,
         at(tokyo, 2024, 3, 11),
         at(tokyo, 2024, 3, 11, 14),
         false,
         {"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=5"},
         dayShown(tokyo, QTime(14, 0))},
        {"an evening series in New York made all-day keeps the days Tokyo shows and its number",
         {"RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=20240401T230000Z"},
         at(newYork, 2024, 3, 4, 19),
         false,
         newYork,
         at(newYork, 2024, 3, 11, 19),
         at(tokyo, 2024, 3, 12),
         true,
         {"RRULE:FREQ=WEEKLY;BYDAY=TU;UNTIL=20240402"},
         dayShown(tokyo)},
        {"weekly with an extra date, a day later",
         {"RRULE:FREQ=WEEKLY;COUNT=3", "RDATE;TZID=Asia/Tokyo:20240401T100000"},
         at(tokyo, 2024, 3, 4, 10),
         false,
         tokyo,
         at(tokyo, 2024, 3, 11, 10),
         at(tokyo, 2024, 3, 12, 10),
         false,
         {"RRULE:FREQ=WEEKLY;COUNT=3", "RDATE;TZID=Asia/Tokyo:20240402T100000"},
         shifted(tokyo, 1)},
    };
    // Some rows have no end, so starts are compared up to the beginning of 2030. lower_bound gives
    // the first start at or after that moment, and the range stops before it.
    const qint64 end = QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const auto before2030 = [end](const std::set<qint64>& starts) {
        return std::set<qint64>(starts.begin(), starts.lower_bound(end));
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Checks the row before the code: if goesTo does not take the dragged occurrence to its
        // drop, the expected starts below mean nothing and the failure belongs to the table.
        ASSERT_EQ(row.goesTo(row.from), row.to) << "the table's own place of the moved occurrence";
        // The last argument is the zone whose days count when the result is all-day. The evening
        // of 11 March at 19:00 in New York is 08:00 on 12 March in Tokyo, so that series becomes
        // one of Tuesdays.
        const Series moved =
            movedSeries({row.lines, row.start, row.allDay, row.zone}, row.from, row.to, row.toAllDay, tokyo);
        // The text is compared as well as the expansion, because different rules can make the same
        // starts and the parts not touched should keep their values and order.
        EXPECT_EQ(moved.lines, row.expectedLines);
        EXPECT_EQ(moved.allDay, row.toAllDay);
        const std::set<qint64> old = startsOf(row.start, row.allDay, row.zone, row.lines);
        ASSERT_FALSE(old.empty());
        std::set<qint64> expected;
        for (const qint64 start : old) {
            expected.insert(row.goesTo(QDateTime::fromSecsSinceEpoch(start, Qt::UTC)).toSecsSinceEpoch());
        }
        // Expanded with the start, form and zone that movedSeries returned, not those of the row:
        // the lines have their meaning only together with them.
        const std::set<qint64> now = startsOf(moved.start, moved.allDay, moved.zone, moved.lines);
        EXPECT_EQ(before2030(now), before2030(expected));
        // Sizes are compared over the whole expansions, not just up to 2030. It also catches two
        // old occurrences with the same place, which would merge in the expected set without a
        // trace.
        EXPECT_EQ(now.size(), old.size());
        EXPECT_EQ(now.count(row.to.toSecsSinceEpoch()), 1U) << "the moved occurrence where it was dropped";
    }
}

// Over the rule forms calendars write, every move of an occurrence by days, by an hour and between all-day
// and clock times: the moved series begins at a start of its own rules, the dropped occurrence is where it
// was dropped, and every other occurrence goes as many days (and clock time) on, to an occurrence of the
// moved series, which has no other. A move is refused only where a day not every month has is in play.
TEST(SeriesRules, EveryMoveLeavesASeriesWhoseRulesMakeEveryPlace) {
    const ApplicationTimeZone app("Asia/Tokyo");
    using namespace SeriesPlaces;
    const QTimeZone tokyo("Asia/Tokyo");
    struct Form {
        const char* rule;
        QDate first;
        bool allDay;
        QTimeZone zone;
        int place = 0;  // of a rule by a weekday's place in the month (-1 the last)
    };
    // The rules end by COUNT or UNTIL, so their starts can be compared in full. Day 31, day -1 and
    // the yearly rules are there for months of different length; the daily rule in New York runs
    // from 1 to 20 March 2024, across the change of 10 March.
    const QList<Form> forms{
        {"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=10", {2024, 1, 1}, false, tokyo},
        {"RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,TH;COUNT=10", {2024, 1, 2}, false, tokyo},
        {"RRULE:FREQ=DAILY;COUNT=20", {2024, 3, 1}, false, kNewYork},
        {"RRULE:FREQ=MONTHLY;BYDAY=3SA;COUNT=10", {2024, 1, 20}, false, tokyo, 3},
        {"RRULE:FREQ=MONTHLY;BYDAY=-1SA;COUNT=10", {2024, 1, 27}, false, tokyo, -1},
        {"RRULE:FREQ=MONTHLY;BYDAY=4TH;COUNT=10", {2024, 1, 25}, false, kNewYork, 4},
        {"RRULE:FREQ=MONTHLY;BYDAY=SA;BYSETPOS=-1;COUNT=10", {2024, 1, 27}, false, tokyo, -1},
        {"RRULE:FREQ=MONTHLY;BYMONTHDAY=1;COUNT=10", {2024, 1, 1}, false, tokyo},
        {"RRULE:FREQ=MONTHLY;BYMONTHDAY=28;COUNT=10", {2024, 1, 28}, false, tokyo},
        {"RRULE:FREQ=MONTHLY;BYMONTHDAY=31;COUNT=8", {2024, 1, 31}, false, tokyo},
        {"RRULE:FREQ=MONTHLY;BYMONTHDAY=-1;COUNT=10", {2024, 1, 31}, true, tokyo},
        {"RRULE:FREQ=MONTHLY;COUNT=10", {2024, 1, 10}, false, tokyo},
        {"RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=4TH;COUNT=5", {2020, 11, 26}, true, tokyo, 4},
        {"RRULE:FREQ=YEARLY;COUNT=5", {2020, 6, 10}, true, tokyo},
        {"RRULE:FREQ=MONTHLY;BYDAY=3SA;UNTIL=20241231T000000Z", {2024, 1, 20}, false, tokyo, 3},
    };
    int moves = 0;
    for (const Form& form : forms) {
        // All-day forms begin at midnight in Tokyo, the others at 10:00 in their own zone. In New
        // York that hour is midnight of the next day in Tokyo during winter but 23:00 of the same
        // day in summer, so the day Tokyo shows depends on the season.
        const Series series{{form.rule},
                            form.allDay ? form.first.startOfDay(tokyo).toUTC()
                                        : QDateTime(form.first, QTime(10, 0), form.zone).toUTC(),
                            form.allDay,
                            form.allDay ? tokyo : form.zone};
        const std::set<qint64> oldStarts = SeriesExpansion::startsOf(series);
        const std::vector<qint64> old(oldStarts.begin(), oldStarts.end());
        QList<QDateTime> originals;
        for (const qint64 start : old) {
            originals.append(QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc()));
        }
        // Takes the occurrences of index 1, 3 and 5 as far as they exist. The first is left out,
        // so the start of the moved series has to be worked out rather than copied from the drop.
        for (size_t k = 1; k < old.size() && k < 7; k += 2) {
            const QDateTime from = originals[qsizetype(k)];
            const QDate fromDay = from.toTimeZone(series.zone).date();
            // Eight days either way is more than a week, so moves return to the same weekday in
            // another week and cross the ends of months in both directions.
            for (int days = -8; days <= 8; ++days) {
                for (int kind = 0; kind < 3; ++kind) {
                    QDateTime to;
                    bool toAllDay = series.allDay;
                    // The same day in the same form and at the same clock time is no move.
                    if (kind == 0 && days == 0) {
                        continue;
                    }
                    // Kind 0 keeps form and clock time. The new moment is built from a date and a
                    // time in the zone, as adding days in seconds would change the hour across a
                    // daylight-saving change.
                    if (kind == 0) {
                        to = form.allDay ? fromDay.addDays(days).startOfDay(tokyo).toUTC()
                                         : QDateTime(fromDay.addDays(days),
                                                     from.toTimeZone(series.zone).time(), series.zone)
                                               .toUTC();
                    } else if (kind == 1) {
                        // Kind 1 ends at a clock time: an all-day occurrence gets 14:00, one at
                        // 10:00 goes to 11:00, on top of the change of days.
                        toAllDay = false;
                        to = form.allDay
                                 ? QDateTime(fromDay.addDays(days), QTime(14, 0), tokyo).toUTC()
                                 : QDateTime(fromDay.addDays(days),
                                             from.toTimeZone(series.zone).time().addSecs(3600), series.zone)
                                       .toUTC();
                    } else {
                        // Kind 2 makes the occurrence all-day, counting from the day Tokyo shows.
                        // That can already be a day on: 22 February 10:00 in New York is 00:00 on
                        // 23 February in Tokyo, so with days at 0 the distance computed below is
                        // 1.
                        toAllDay = true;
                        to = from.toTimeZone(tokyo).date().addDays(days).startOfDay(tokyo).toUTC();
                    }
                    ++moves;
                    SCOPED_TRACE(QStringLiteral("%1 from %2 to %3%4")
                                     .arg(QString::fromLatin1(form.rule),
                                          from.toTimeZone(series.zone).toString(Qt::ISODate),
                                          to.toTimeZone(tokyo).toString(Qt::ISODate),
                                          toAllDay ? " all day" : "")
                                     .toStdString());
                    // The days between the dragged one's and its new day, as the series' zone counts them.
                    const QDate toDay = to.toTimeZone(toAllDay ? tokyo : series.zone).date();
                    const int daysOn = int(fromDay.daysTo(toDay));
                    // The plain model of a move: the date in the series' zone plus the same number
                    // of days. It is used both for judging whether months get crowded and as the
                    // expected place. The parameter hides the vector of the same name.
                    const Place asFar = [&, kind](const QDateTime& old) {
                        const QDateTime wall = old.toTimeZone(series.zone);
                        if (toAllDay) {
                            return wall.date().addDays(daysOn).startOfDay(tokyo).toUTC();
                        }
                        // Reached only when the result has a clock time. An all-day form gets here
                        // through kind 1 alone, hence the 14:00 written there.
                        const QTime clock =
                            form.allDay ? QTime(14, 0) : wall.time().addSecs(kind == 1 ? 3600 : 0);
                        return QDateTime(wall.date().addDays(daysOn), clock, series.zone).toUTC();
                    };
                    // Where every meeting as far on would put two into a month (year), a rule by a weekday's
                    // place dropped within its month goes to that place in each month; another is refused.
                    const bool ofYears = QByteArray(form.rule).contains("YEARLY");
                    std::set<qint64> asFarStarts;
                    for (const QDateTime& original : originals) {
                        asFarStarts.insert(asFar(original).toSecsSinceEpoch());
                    }
                    const QTimeZone movedZone = toAllDay ? tokyo : series.zone;
                    // Compares the fullest month (or year) before and after. The 28th moved three
                    // days on puts 28 February 2024 on 2 March and 28 March on 31 March: two in
                    // March where one was the most. Daily and weekly rules are left out, since
                    // several starts a month are normal for them.
                    const bool crowds = !QByteArray(form.rule).contains("DAILY") &&
                                        !QByteArray(form.rule).contains("WEEKLY") &&
                                        mostInAPeriod(asFarStarts, movedZone, ofYears) >
                                            mostInAPeriod(oldStarts, series.zone, ofYears);
                    // A weekday's place can be written anew only if the drop stays in the month it
                    // came from; otherwise there is no place in that month to repeat.
                    const bool placeable =
                        form.place != 0 && toDay.month() == fromDay.month() && toDay.year() == fromDay.year();
                    const int dropPlace = placeOfDrop(toDay, form.place < 0);
                    // In the crowded case the expected places are no longer equally far on: they
                    // follow the weekday and place of the drop, counted from the month's end for
                    // the forms that count from there. The clock time still comes from asFar.
                    const Place goesTo = crowds ? nthWeekdayAtMovedClock(series.zone, dropPlace,
                                                                         toDay.dayOfWeek(), asFar, movedZone)
                                                : asFar;
                    ASSERT_EQ(asFar(from), to);
                    const std::optional<Series> moved = checkedMovedSeries(series, from, to, toAllDay, tokyo);
                    // Being refused is the right result here, and the checks below would
                    // dereference an empty optional, so the loop goes on.
                    if (crowds && !placeable) {
                        EXPECT_FALSE(moved) << "a month would hold more meetings than any held";
                        continue;
                    }
                    // A refusal without crowding is accepted only when some occurrence leaves its
                    // month or touches a day past the 28th. Without this limit, code that refused
                    // everything would pass the test.
                    if (!moved) {
                        EXPECT_FALSE(crowds) << "a weekday's place dropped within its month is written";
                        // An occurrence from or onto a day past the 28th, or into another month.
                        EXPECT_TRUE(std::any_of(originals.cbegin(), originals.cend(),
                                                [&](const QDateTime& o) {
                                                    const QDate was = o.toTimeZone(series.zone).date();
                                                    const QDate now = asFar(o).toTimeZone(series.zone).date();
                                                    return was.day() > 28 || now.day() > 28 ||
                                                           was.month() != now.month();
                                                }))
                            << "a move that keeps every occurrence on days every month has is said";
                        continue;
                    }
                    const std::set<qint64> now = SeriesExpansion::startsOf(*moved);
                    ASSERT_FALSE(now.empty());
                    // The start and the rules must agree: a start the rules do not make would be
                    // either a stray occurrence or a missing one, depending on who expands the
                    // series.
                    EXPECT_EQ(*now.begin(), moved->start.toSecsSinceEpoch())
                        << "begins at a start of its rules";
                    EXPECT_EQ(now.count(to.toSecsSinceEpoch()), 1U) << "the dropped occurrence is there";
                    // Asks for the places of the old occurrences. The answers are read by the same
                    // index as the questions, so the size is asserted before anything is indexed.
                    const QList<MovedPlace> places = placesInMovedSeries(series, *moved, originals);
                    ASSERT_EQ(places.size(), originals.size());
                    EXPECT_EQ(places[qsizetype(k)], (MovedPlace{MovedPlace::Kind::placed, to}));
                    for (qsizetype i = 0; i < places.size(); ++i) {
                        EXPECT_EQ(places[i].kind, MovedPlace::Kind::placed);
                        // Compared as ISO text, which makes a failure readable.
                        EXPECT_EQ(places[i].start.toString(Qt::ISODate),
                                  goesTo(originals[i]).toString(Qt::ISODate));
                        EXPECT_EQ(now.count(places[i].start.toSecsSinceEpoch()), 1U)
                            << "a place is an occurrence: "
                            << places[i].start.toString(Qt::ISODate).toStdString();
                    }
                    // The loop above found the expected places among the new starts; equal sizes
                    // then rule out extra occurrences that no old one went to.
                    EXPECT_EQ(now.size(), old.size());
                }
            }
        }
    }
    // Guards against loops that run empty, where the test would pass without checking anything. A
    // chosen occurrence gives 17 days times 3 kinds less the one skipped, 50 moves; the table
    // gives 43 such occurrences, so 2150 moves, well above the limit.
    EXPECT_GT(moves, 1000);
}

// A move no rule says is refused, and nothing of it is written; one a rule of other parts says is written
// so.
TEST(SeriesRules, AMoveTheRulesCannotSayIsRefused) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const QTimeZone tokyo("Asia/Tokyo");
    const auto at = [&tokyo](int year, int month, int day) {
        return QDateTime(QDate(year, month, day), QTime(10, 0), tokyo).toUTC();
    };
    // The last weekday of each month, moved a day: some months' meetings would go into the next month and
    // others not. (Six of them would be said by a rule of their own: see below.)
    const Series lastWeekday{
        {"RRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1"}, at(2024, 1, 31), false, tokyo};
    // 31 January would go to 1 February, but 29 March to 30 March within its month. The checked
    // call reports this with an empty optional.
    EXPECT_FALSE(checkedMovedSeries(lastWeekday, at(2024, 3, 29), at(2024, 3, 30), false, tokyo));
    // The same move through the unchecked call gives back the series it was given, so a caller who
    // must tell a refusal from a move needs one of the other two functions.
    const Series unchanged = movedSeries(lastWeekday, at(2024, 3, 29), at(2024, 3, 30), false, tokyo);
    EXPECT_EQ(unchanged, lastWeekday);
    // Six of them a day later would be 1 February, 1 and 30 March, 1 May, 1 and 29 June, which a rule
    // says (by BYSETPOS), but March would hold two and April none: refused, the refusal naming March's two.
    Series lastSix = lastWeekday;
    lastSix.lines = QStringList{"RRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=6"};
    // The third way of asking throws, and the exception carries the reason. Reaching the line
    // after the call must count as a failure, or the checks in the handler would be skipped in
    // silence.
    try {
        (void)movedOrRefused(lastSix, at(2024, 3, 29), at(2024, 3, 30), false, tokyo);
        ADD_FAILURE() << "written";
    } catch (const SeriesMoveRefusal& refusal) {
        MoveRefusalReason crowded{MoveRefusalReason::Kind::crowded, {}, 0, {}};
        // The crowded month by its first day, then two meetings as pairs of old and new place: 29
        // February to 1 March, and 29 March to 30 March. Dates and times are clock values of the
        // series' zone, not UTC.
        crowded.crowding = {QDate(2024, 3, 1),
                            false,
                            {{2024, 2, 29}, QTime(10, 0)},
                            {{2024, 3, 1}, QTime(10, 0)},
                            {{2024, 3, 29}, QTime(10, 0)},
                            {{2024, 3, 30}, QTime(10, 0)}};
        EXPECT_EQ(refusal.reason(), crowded);
        const InterfaceLanguage english(QStringLiteral("en"));
        // A new refusal is built from the same reason under each language, so the text is shown to
        // follow the language in force and not the one at the time of the move.
        EXPECT_EQ(SeriesMoveRefusal(crowded).description(),
                  QStringLiteral(
                      "March 2024 would hold February’s meeting, moved to March 1, beside its own on March "
                      "30, so nothing was changed. To move this event alone, choose “This event only”."));
        const InterfaceLanguage japanese(QStringLiteral("ja"));
        EXPECT_EQ(
            SeriesMoveRefusal(crowded).description(),
            QStringLiteral("2024年3月に、3月1日に移る2月の回と、3月30日に移るもとからの回の2回が入るため、"
                           "変更しませんでした。この予定だけを動かすには「この予定のみ」を選んでください。"));
    }

    // Outlook's yearly rule of two months by BYSETPOS counts its place among the Tuesdays of both: the
    // 2nd of them is March's, and a day later is no place of a weekday in the year's months, but the
    // Wednesday of the days after March's 2nd Tuesday. Moved an hour, it keeps its parts.
    const Series secondTuesdayOfTwoMonths{
        {"RRULE:FREQ=YEARLY;BYMONTH=3,9;BYDAY=TU;BYSETPOS=2"}, at(2024, 3, 12), false, tokyo};
    const std::optional<Series> aDayLater =
        checkedMovedSeries(secondTuesdayOfTwoMonths, at(2026, 3, 10), at(2026, 3, 11), false, tokyo);
    ASSERT_TRUE(aDayLater);
    // March's 2nd Tuesday lies on the 8th to 14th, the Wednesday after it on the 9th to 15th.
    // September goes from BYMONTH because the 2nd of the Tuesdays of both months always falls in
    // March, and BYSETPOS goes with it.
    EXPECT_EQ(aDayLater->lines,
              QStringList{"RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=WE;BYMONTHDAY=9,10,11,12,13,14,15"});
    // The occurrence of 2026 was dragged, but the start is that of 2024: it moves by the same day,
    // from 12 to 13 March, and is not replaced by the drop.
    EXPECT_EQ(aDayLater->start, at(2024, 3, 13));
    const std::optional<Series> anHourLater = checkedMovedSeries(secondTuesdayOfTwoMonths, at(2026, 3, 10),
                                                                 at(2026, 3, 10).addSecs(3600), false, tokyo);
    ASSERT_TRUE(anHourLater);
    EXPECT_EQ(anHourLater->lines, secondTuesdayOfTwoMonths.lines);
    EXPECT_EQ(anHourLater->start, at(2024, 3, 12).addSecs(3600));

    // Rules that make no start are kept as they are, and their start goes where it was dropped.
    const Series never{{"RRULE:FREQ=MONTHLY;BYDAY=SA;BYSETPOS=300"}, at(2024, 1, 27), false, tokyo};
    // No month has 300 Saturdays, as no February has a 30th. Without a single occurrence there is
    // no rank or place to keep, so the lines have nothing to be rewritten from.
    const std::optional<Series> neverMoved =
        checkedMovedSeries(never, at(2024, 1, 27), at(2024, 1, 26), false, tokyo);
    const Series noFebruary30{{"RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30"}, at(2024, 2, 1), false, tokyo};
    const std::optional<Series> noFebruary30Moved =
        checkedMovedSeries(noFebruary30, at(2024, 2, 1), at(2024, 2, 2), false, tokyo);
    ASSERT_TRUE(neverMoved);
    EXPECT_EQ(neverMoved->lines, never.lines);
    EXPECT_EQ(neverMoved->start, at(2024, 1, 26));
    ASSERT_TRUE(noFebruary30Moved);
    EXPECT_EQ(noFebruary30Moved->lines, noFebruary30.lines);
    EXPECT_EQ(noFebruary30Moved->start, at(2024, 2, 2));

    // An end further than a walk goes (a rule of seconds over years) moves as the occurrence moved.
    const Series everySecond{{"RRULE:FREQ=SECONDLY;UNTIL=20300101T000000Z"}, at(2026, 1, 1), false, tokyo};
    // From 2026 to 2030 this rule makes about 126 million starts, too many to list in order to
    // find the last one. The end is therefore shifted by the one day of the move, from 1 to 2
    // January 2030.
    const std::optional<Series> everySecondMoved =
        checkedMovedSeries(everySecond, at(2026, 1, 1), at(2026, 1, 2), false, tokyo);
    ASSERT_TRUE(everySecondMoved);
    EXPECT_EQ(everySecondMoved->lines, QStringList{"RRULE:FREQ=SECONDLY;UNTIL=20300102T000000Z"});
}

// Occurrences of their own (RECURRENCE-IDs, Google's exceptions) go to the moved series' occurrence of
// the same rank; an extra date goes with its moved line; a start that is no occurrence has none.
TEST(SeriesRules, AnOccurrenceGoesToTheOccurrenceOfItsRank) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const QTimeZone tokyo("Asia/Tokyo");
    const auto at = [&tokyo](int month, int day, int hour = 10) {
        return QDateTime(QDate(2024, month, day), QTime(hour, 0), tokyo).toUTC();
    };
    const Series before{
        {"RRULE:FREQ=MONTHLY;BYDAY=3SA", "RDATE;TZID=Asia/Tokyo:20240601T100000"}, at(1, 20), false, tokyo};
    // Moving from the third occurrence turns the third Saturdays into the Fridays before and takes
    // the extra Saturday, 1 June, to 31 May.
    const Series after = movedSeries(before, at(3, 16), at(3, 15), false, tokyo);
    // The questions are not in order of time and the answers come in the order asked. 19 May is a
    // Sunday between occurrences and gets nullopt instead of the nearest one.
    EXPECT_EQ(startsInMovedSeries(before, after, {at(5, 18), at(1, 20), at(6, 1), at(5, 19), at(12, 21)}),
              (QList<std::optional<QDateTime>>{at(5, 17), at(1, 19), at(5, 31), std::nullopt, at(12, 20)}));
    EXPECT_EQ(startInMovedSeries(before, after, at(3, 16)), at(3, 15));

    // The later half of a split moved from its first occurrence: its ranks count from there.
    Split split;
    // The split cuts at 16 March and starts the new half on the 15th, so cutting and moving happen
    // in one step.
    split.lines = before.lines;
    split.seriesStart = before.start;
    split.zone = tokyo;
    split.splitStart = at(3, 16);
    split.newStart = at(3, 15);
    // Both halves are needed: the later one before its move, which still holds 20 April, and the
    // one after it. Matching is done between these two and not against the whole series, whose
    // ranks begin in January.
    const Series later = laterHalf(split);
    const Series movedLater = movedLaterHalf(split);
    EXPECT_EQ(movedLater.start, split.newStart);
    // The extra date of 1 June lies after the split, so it goes with the later half and moves by
    // the same day.
    EXPECT_EQ(movedLater.lines, (QStringList{"RRULE:FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=14,15,16,17,18,19,20",
                                             "RDATE;TZID=Asia/Tokyo:20240531T100000"}));
    EXPECT_EQ(startInMovedSeries(later, movedLater, at(4, 20)), at(4, 19));
}

// Whether a series makes a start agrees with libical's expansion of it: COUNT and UNTIL end each rule,
// EXDATEs take starts away, RDATEs add them, and nothing between the
// starts or at another clock time counts.
TEST(SeriesRules, ASeriesMakesTheStartsItsExpansionHolds) {
    // Some ends are chosen on the border. UNTIL at 13:00 UTC on 25 March is exactly 09:00 in New
    // York, and being inclusive it keeps that Monday. In the last row both rules make 4 March,
    // which counts as one start: 4, 11 and 18 March and 4 April, four in all.
    const struct {
        const char* name;
        QStringList lines;
        bool allDay;
    } rows[] = {
        {"weekly, COUNT", {"RRULE:FREQ=WEEKLY;BYDAY=MO,TH;COUNT=5"}, false},
        {"weekly, UNTIL", {"RRULE:FREQ=WEEKLY;UNTIL=20240325T130000Z"}, false},
        {"monthly by position, excluded and extra dates",
         {"RRULE:FREQ=MONTHLY;BYDAY=1MO;COUNT=4", "EXDATE;TZID=America/New_York:20240401T090000",
          "RDATE;TZID=America/New_York:20240406T090000"},
         false},
        {"all-day, two rules",
         {"RRULE:FREQ=WEEKLY;COUNT=3", "RRULE:FREQ=MONTHLY;BYMONTHDAY=4;COUNT=2"},
         true},
    };
    const QDateTime start = newYork(2024, 3, 4);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // All-day rows are read in the application's zone, the others in New York. The start and
        // the moments asked about must use the same one, or no midnight would match.
        const QTimeZone zone = row.allDay ? appTimeZone() : kNewYork;
        const QDateTime first = row.allDay ? QDate(2024, 3, 4).startOfDay(zone) : start;
        const std::set<qint64> expanded = startsOf(first, row.allDay, zone, row.lines);
        ASSERT_FALSE(expanded.empty());
        const Series series{row.lines, first, row.allDay, zone};
        QList<QDateTime> moments;
        // Asks from three days before the start, where nothing may be found, to 11 July. The
        // latest start of the table is 3 June, the fourth first Monday.
        for (int day = -3; day < 130; ++day) {
            const QDate date = QDate(2024, 3, 4).addDays(day);
            // The moment is built anew from a date and 09:00, so it stays on the clock time after
            // the change of 10 March, which lies in this range.
            const QDateTime wall = row.allDay ? date.startOfDay(zone) : QDateTime(date, QTime(9, 0), zone);
            moments.append(wall);
            if (!row.allDay) {
                moments.append(wall.addSecs(3600));  // never a start
            }
        }
        const QList<bool> made = makesStarts(series, moments);
        int starts = 0;
        for (qsizetype i = 0; i < moments.size(); ++i) {
            const bool held = expanded.count(moments[i].toSecsSinceEpoch()) > 0;
            starts += held ? 1 : 0;
            EXPECT_EQ(made[i], held) << moments[i].toString(Qt::ISODate).toStdString();
            // The single question must agree with the list, so both ways of asking are held to the
            // same expansion.
            EXPECT_EQ(makesStart(series, moments[i]), held);
        }
        // Without this count, an occurrence outside the days asked about, or at an unexpected
        // time, would stay unnoticed, since the loop looks only at the moments in the list.
        EXPECT_EQ(starts, int(expanded.size())) << "every start was among the moments asked about";
    }
}

}  // namespace

}  // namespace series_rules_test
