// Series as Google, Outlook and other programs write them (dates of the month, plain monthly and yearly
// rules, weekday places dropped onto a month's last such weekday, rules with clock hours and minutes, two
// rules), and as this application writes them, moved from one occurrence by days and clock time: where the
// rules are written, every meeting of 36 months lands as far on as the dragged one, or, where that would
// put two into a month, at the place in its month of the day the dragged one was dropped on; none is lost
// and none gained, as libical (and the fake Google server) expand them, with "This and following" alike
// and the same rules whichever occurrence was dragged as far; elsewhere the move is refused with either
// scope.
#include "logic/series_rule_move.h"
#include "logic/series_rules.h"
#include "support/locale_scopes.h"
#include "support/qstring_printer.h"
#include "support/series_expansion.h"
#include "support/series_places.h"

#include <gtest/gtest.h>

#include <set>

namespace series_moves_exact_test {

namespace {

using namespace SeriesRules;

const QTimeZone kTokyo("Asia/Tokyo");
const QTimeZone kNewYork("America/New_York");

struct Row {
    const char* name;
    QStringList lines;
    QDateTime start;    // its first start; the start of its first day in Tokyo for all-day ones
    QDateTime dragged;  // an occurrence
    int days = 0;
    int minutes = 0;
    QStringList written;  // the rules written; none where the move is refused
    bool allDay = false;
    QTimeZone zone = kTokyo;
    bool google = true;         // the fake Google server expands the rules (it takes no clock parts)
    bool laterWritten = false;  // the later half from the dragged one is written, though the series is not
    // Where every meeting as far on would put two into a month: each goes to this place (-1 the last) of
    // the weekday it was dropped on, in its own month.
    int placedAt = 0;
};

QDateTime wall(const QTimeZone& zone, int year, int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), zone).toUTC();
}

QDateTime day(int year, int month, int dayOfMonth) {
    return QDate(year, month, dayOfMonth).startOfDay(kTokyo).toUTC();
}

// An occurrence moved as the row moves the dragged one: as many days and minutes on in the series' zone,
// or to the row's place of the dragged one's new weekday in its own month.
QDateTime movedBy(const Row& row, const QDateTime& start) {
    const SeriesPlaces::Place asFar = SeriesPlaces::shifted(row.zone, row.days, row.minutes);
    if (row.placedAt == 0) {
        return asFar(start);
    }
    const int weekday = row.dragged.toTimeZone(row.zone).date().addDays(row.days).dayOfWeek();
    return SeriesPlaces::nthWeekdayAtMovedClock(row.zone, row.placedAt, weekday, asFar, row.zone)(start);
}

QString dayText(qint64 start, const QTimeZone& zone) {
    return QDateTime::fromSecsSinceEpoch(start, zone).toString(QStringLiteral("yyyy-MM-dd ddd HH:mm"));
}

TEST(SeriesMovesExact, EveryMeetingLandsAsFarOnOrTheMoveIsRefused) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const QList<Row> rows{
        // Dates of the month.
        {"monthly on the 30th (Google), 30 May to the 31st: April, June, September, November have no 31st",
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=30"},
         wall(kTokyo, 2026, 1, 30, 10),
         wall(kTokyo, 2026, 5, 30, 10),
         1},
        {"monthly from the 30th (Apple, no day written), a day later",
         {"RRULE:FREQ=MONTHLY"},
         wall(kTokyo, 2026, 1, 30, 10),
         wall(kTokyo, 2026, 5, 30, 10),
         1},
        {"the 28th, 36 times, a day later: February has no 29th in 2027",
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=28;COUNT=36"},
         wall(kTokyo, 2026, 1, 28, 9),
         wall(kTokyo, 2026, 6, 28, 9),
         1},
        {"the 28th, 36 times, two days later",
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=28;COUNT=36"},
         wall(kTokyo, 2026, 1, 28, 9),
         wall(kTokyo, 2026, 6, 28, 9),
         2},
        {"the 28th, 36 times, three days later",
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=28;COUNT=36"},
         wall(kTokyo, 2026, 1, 28, 9),
         wall(kTokyo, 2026, 6, 28, 9),
         3},
        {"the 28th from March, three times, a day later: each of those months has a 29th",
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=28;COUNT=3"},
         wall(kTokyo, 2026, 3, 28, 9),
         wall(kTokyo, 2026, 4, 28, 9),
         1,
         0,
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=29;COUNT=3"}},
        {"the 15th in New York, two days earlier",
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=15"},
         wall(kNewYork, 2026, 1, 15, 18),
         wall(kNewYork, 2026, 3, 15, 18),
         -2,
         0,
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=13"},
         false,
         kNewYork},
        {"the 1st (Nextcloud), a day earlier: every month's last day",
         {"RRULE:FREQ=MONTHLY;COUNT=24;BYMONTHDAY=1"},
         wall(kTokyo, 2026, 1, 1, 9),
         wall(kTokyo, 2026, 3, 1, 9),
         -1,
         0,
         {"RRULE:FREQ=MONTHLY;COUNT=24;BYMONTHDAY=-1"}},
        {"the 1st, six days earlier: the 6th day from the end, from whichever month",
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=1"},
         wall(kTokyo, 2026, 1, 1, 9),
         wall(kTokyo, 2026, 3, 1, 9),
         -6,
         0,
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=-6"}},
        {"the 31st (Outlook), 12 times, a day earlier: the 30th of the months that have a 31st",
         {"RRULE:FREQ=MONTHLY;COUNT=12;BYMONTHDAY=31"},
         wall(kTokyo, 2026, 1, 31, 9),
         wall(kTokyo, 2026, 3, 31, 9),
         -1,
         0,
         {"RRULE:FREQ=MONTHLY;BYMONTH=1,3,5,7,8,10,12;COUNT=12;BYMONTHDAY=30"}},
        {"the 31st, a day earlier: the 30th of the months that have a 31st",
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=31"},
         wall(kTokyo, 2026, 1, 31, 9),
         wall(kTokyo, 2026, 5, 31, 9),
         -1,
         0,
         {"RRULE:FREQ=MONTHLY;BYMONTH=1,3,5,7,8,10,12;BYMONTHDAY=30"}},
        {"the 31st, a day later: the 1st of the months after those of 31 days",
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=31"},
         wall(kTokyo, 2026, 1, 31, 9),
         wall(kTokyo, 2026, 3, 31, 9),
         1,
         0,
         {"RRULE:FREQ=MONTHLY;BYMONTH=1,2,4,6,8,9,11;BYMONTHDAY=1"}},
        {"monthly from the 31st (Apple, no day written), a day later",
         {"RRULE:FREQ=MONTHLY"},
         wall(kTokyo, 2026, 1, 31, 9),
         wall(kTokyo, 2026, 7, 31, 9),
         1,
         0,
         {"RRULE:FREQ=MONTHLY;BYMONTH=1,2,4,6,8,9,11;BYMONTHDAY=1"}},
        {"the 30th, a day earlier: the 29th of every month but February",
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=30"},
         wall(kTokyo, 2026, 1, 30, 10),
         wall(kTokyo, 2026, 6, 30, 10),
         -1,
         0,
         {"RRULE:FREQ=MONTHLY;BYMONTH=1,3,4,5,6,7,8,9,10,11,12;BYMONTHDAY=29"}},
        {"the 29th, a day earlier: the 28th where the month has a 29th",
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=29"},
         wall(kTokyo, 2026, 1, 29, 10),
         wall(kTokyo, 2026, 6, 29, 10),
         -1,
         0,
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=28,29;BYSETPOS=-2"}},
        // A series written so moves on as one that was not.
        {"the 28th where the month has a 29th (the 29th moved a day earlier), a day earlier",
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=28,29;BYSETPOS=-2"},
         wall(kTokyo, 2026, 1, 28, 10),
         wall(kTokyo, 2026, 6, 28, 10),
         -1,
         0,
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=27,28,29;BYSETPOS=-3"}},
        {"the last day, all day, a day later: every 1st",
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=-1"},
         day(2026, 1, 31),
         day(2026, 4, 30),
         1,
         0,
         {"RRULE:FREQ=MONTHLY;BYMONTHDAY=1"},
         true},
        {"a birthday on 30 June (Google, all day), a day later: every 1 July",
         {"RRULE:FREQ=YEARLY"},
         day(2000, 6, 30),
         day(2026, 6, 30),
         1,
         0,
         {"RRULE:FREQ=YEARLY"},
         true},
        {"yearly on 30 December, two days later: every 1 January from the next year",
         {"RRULE:FREQ=YEARLY"},
         day(2019, 12, 30),
         day(2026, 12, 30),
         2,
         0,
         {"RRULE:FREQ=YEARLY"},
         true},
        {"yearly on 25 December, five times, a week later",
         {"RRULE:FREQ=YEARLY;COUNT=5"},
         wall(kTokyo, 2025, 12, 25, 19),
         wall(kTokyo, 2027, 12, 25, 19),
         7,
         0,
         {"RRULE:FREQ=YEARLY;COUNT=5"}},
        {"yearly on 24 November, ten days later: every 4 December",
         {"RRULE:FREQ=YEARLY;BYMONTH=11;BYMONTHDAY=24"},
         day(2021, 11, 24),
         day(2026, 11, 24),
         10,
         0,
         {"RRULE:FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=4"},
         true},
        {"a birthday (Google, all day), a day later",
         {"RRULE:FREQ=YEARLY"},
         day(2020, 6, 10),
         day(2026, 6, 10),
         1,
         0,
         {"RRULE:FREQ=YEARLY"},
         true},
        {"yearly from 1 April (all day), a day earlier: the last day of March",
         {"RRULE:FREQ=YEARLY"},
         day(2020, 4, 1),
         day(2026, 4, 1),
         -1,
         0,
         {"RRULE:FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=3"},
         true},
        // The second of 1 and 29 February and 1 and 29 March: 29 February in leap years, 1 March in others.
        // The fifth of 1, 2, 28 and 29 February and March: 1 March in leap years, 2 March in others.
        {"yearly on 28 February, two days later",
         {"RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=28"},
         day(2020, 2, 28),
         day(2026, 2, 28),
         2,
         0,
         {"RRULE:FREQ=YEARLY;BYMONTH=2,3;BYMONTHDAY=1,2,28,29;BYSETPOS=5"},
         true},
        {"yearly on 28 February, a day later: the 29th only in leap years",
         {"RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=28"},
         day(2020, 2, 28),
         day(2026, 2, 28),
         1,
         0,
         {"RRULE:FREQ=YEARLY;BYMONTH=2,3;BYMONTHDAY=1,29;BYSETPOS=2"},
         true},
        {"monthly from the 10th (no day written), three days later",
         {"RRULE:FREQ=MONTHLY"},
         wall(kTokyo, 2026, 1, 10, 19),
         wall(kTokyo, 2026, 2, 10, 19),
         3,
         0,
         {"RRULE:FREQ=MONTHLY"}},
        // Weekday places dropped onto a month's last such weekday.
        // 21 February 2026 is the 3rd Saturday: 9 days later is 2 March, beside March's own on the 30th.
        // 28 December is the 4th Monday (and the last): the 4th, counted from the start as the 3rd
        // Saturday is. From December on, the Monday after 20 February 2027 is 1 March too.
        {"3rd Saturday, 30 times, dropped 9 days later on 28 December, that month's 4th Monday",
         {"RRULE:FREQ=MONTHLY;BYDAY=3SA;COUNT=30"},
         wall(kTokyo, 2025, 2, 15, 10),
         wall(kTokyo, 2026, 12, 19, 10),
         9,
         0,
         {"RRULE:FREQ=MONTHLY;BYDAY=4MO;COUNT=30"},
         false,
         kTokyo,
         true,
         false,
         4},
        {"3rd Saturday, 7 times from April, dropped 9 days later on the last Monday: each is that month's",
         {"RRULE:FREQ=MONTHLY;BYDAY=3SA;COUNT=7"},
         wall(kTokyo, 2025, 4, 19, 10),
         wall(kTokyo, 2025, 6, 21, 10),
         9,
         0,
         {"RRULE:FREQ=MONTHLY;BYDAY=-1MO;COUNT=7"}},
        // A series of months stays one: where every meeting as far on would put two into a month, the
        // move is written at the place the dragged one was dropped on, in every month, counted from the
        // end the rule counts from (the other where not every month has it); a drop out of its month
        // is refused.
        {"last Friday, the Saturday after it in March 2027 (30 April would go to 1 May): the last Saturday",
         {"RRULE:FREQ=MONTHLY;BYDAY=-1FR"},
         wall(kTokyo, 2026, 1, 30, 10),
         wall(kTokyo, 2027, 3, 26, 10),
         1,
         0,
         {"RRULE:FREQ=MONTHLY;BYDAY=-1SA"},
         false,
         kTokyo,
         true,
         false,
         -1},
        {"the last Saturday so written, a day later: the last Sunday",
         {"RRULE:FREQ=MONTHLY;BYDAY=-1SA"},
         wall(kTokyo, 2026, 1, 31, 10),
         wall(kTokyo, 2027, 3, 27, 10),
         1,
         0,
         {"RRULE:FREQ=MONTHLY;BYDAY=-1SU"},
         false,
         kTokyo,
         true,
         false,
         -1},
        {"last Friday, 30 April 2027 to 1 May: May would hold two",
         {"RRULE:FREQ=MONTHLY;BYDAY=-1FR"},
         wall(kTokyo, 2026, 1, 30, 10),
         wall(kTokyo, 2027, 4, 30, 10),
         1},
        {"1st Monday, 1 June 2026 to 31 May: May would hold two",
         {"RRULE:FREQ=MONTHLY;BYDAY=1MO"},
         wall(kTokyo, 2026, 1, 5, 10),
         wall(kTokyo, 2026, 6, 1, 10),
         -1},
        {"1st Monday, the Sunday before it in December 2026 (1 June would go to 31 May): the 1st Sunday",
         {"RRULE:FREQ=MONTHLY;BYDAY=1MO"},
         wall(kTokyo, 2026, 1, 5, 10),
         wall(kTokyo, 2026, 12, 7, 10),
         -1,
         0,
         {"RRULE:FREQ=MONTHLY;BYDAY=1SU"},
         false,
         kTokyo,
         true,
         false,
         1},
        {"4th Thursday, 12 times, dropped on the month's fifth (30 July 2026): the last Thursday",
         {"RRULE:FREQ=MONTHLY;BYDAY=4TH;COUNT=12"},
         day(2026, 1, 22),
         day(2026, 7, 23),
         7,
         0,
         {"RRULE:FREQ=MONTHLY;BYDAY=-1TH;COUNT=12"},
         true,
         kTokyo,
         true,
         false,
         -1},
        {"4th Friday, dragged to the 4th Monday (25 to 28 December 2026): the 4th Monday",
         {"RRULE:FREQ=MONTHLY;BYDAY=4FR"},
         wall(kTokyo, 2026, 1, 23, 19),
         wall(kTokyo, 2026, 12, 25, 19),
         3,
         0,
         {"RRULE:FREQ=MONTHLY;BYDAY=4MO"},
         false,
         kTokyo,
         true,
         false,
         4},
        // Where a month has a 5th Friday, the Thursday before it is the second to last of the Thursdays
        // and Fridays of its last four days; it never leaves its month.
        {"5th Friday, a day earlier",
         {"RRULE:FREQ=MONTHLY;BYDAY=5FR"},
         wall(kTokyo, 2026, 1, 30, 10),
         wall(kTokyo, 2026, 5, 29, 10),
         -1,
         0,
         {"RRULE:FREQ=MONTHLY;BYDAY=TH,FR;BYMONTHDAY=28,29,30,31;BYSETPOS=-2"}},
        {"4th Thursday of November (Google, all day), a week later from 2029",
         {"RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=4TH"},
         day(2023, 11, 23),
         day(2029, 11, 22),
         7,
         0,
         {},
         true},
        // From 2029 on, twice: 29 November and 5 December, which a rule of two meetings says.
        {"4th Thursday of November, five times, a week later",
         {"RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=4TH;COUNT=5"},
         day(2026, 11, 26),
         day(2029, 11, 22),
         7,
         0,
         {},
         true,
         kTokyo,
         true,
         true},
        {"3rd Saturday of November, 9 days later: the last Monday of every November",
         {"RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=3SA"},
         day(2023, 11, 18),
         day(2026, 11, 21),
         9,
         0,
         {"RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=MO;BYMONTHDAY=24,25,26,27,28,29,30"},
         true},
        // Clock parts.
        {"weekdays at 9 (DAILY with BYHOUR), Wednesday to Thursday",
         {"RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=9"},
         wall(kTokyo, 2026, 3, 2, 9),
         wall(kTokyo, 2026, 3, 11, 9),
         1,
         0,
         {"RRULE:FREQ=DAILY;BYDAY=TU,WE,TH,FR,SA;BYHOUR=9"},
         false,
         kTokyo,
         false},
        {"weekdays at 9, an hour later",
         {"RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=9;COUNT=40"},
         wall(kTokyo, 2026, 3, 2, 9),
         wall(kTokyo, 2026, 3, 11, 9),
         0,
         60,
         {"RRULE:FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR;BYHOUR=10;COUNT=40"},
         false,
         kTokyo,
         false},
        {"Mondays and Wednesdays at 9 and 15, Monday to Tuesday",
         {"RRULE:FREQ=WEEKLY;BYDAY=MO,WE;BYHOUR=9,15"},
         wall(kTokyo, 2026, 3, 2, 9),
         wall(kTokyo, 2026, 3, 9, 15),
         1,
         0,
         {"RRULE:FREQ=WEEKLY;BYDAY=TU,TH;BYHOUR=9,15"},
         false,
         kTokyo,
         false},
        {"Mondays and Wednesdays at 9 and 15 in New York, 15:00 to 16:30",
         {"RRULE:FREQ=WEEKLY;BYDAY=MO,WE;BYHOUR=9,15;UNTIL=20261231T235959Z"},
         wall(kNewYork, 2026, 3, 2, 9),
         wall(kNewYork, 2026, 3, 9, 15),
         0,
         90,
         {"RRULE:FREQ=WEEKLY;BYDAY=MO,WE;BYHOUR=10,16;UNTIL=20261230T213000Z"},
         false,
         kNewYork,
         false},
        {"Mondays and Wednesdays at 9 and 15, 15:00 to 01:00 the next day: 9 would stay on its day",
         {"RRULE:FREQ=WEEKLY;BYDAY=MO,WE;BYHOUR=9,15"},
         wall(kTokyo, 2026, 3, 2, 9),
         wall(kTokyo, 2026, 3, 9, 15),
         1,
         -14 * 60,
         {},
         false,
         kTokyo,
         false},
        {"every hour of Wednesdays and Thursdays, 91 times, a day and an hour later: Thursday's 23:00 would "
         "go to Saturday and its 0:00 to Friday",
         {"RRULE:FREQ=HOURLY;BYDAY=WE,TH;COUNT=91"},
         wall(kTokyo, 2026, 3, 4, 0),
         wall(kTokyo, 2026, 3, 5, 23),
         1,
         60,
         {},
         false,
         kTokyo,
         false},
        {"every hour of Wednesdays and Thursdays, 91 times, a day later",
         {"RRULE:FREQ=HOURLY;BYDAY=WE,TH;COUNT=91"},
         wall(kTokyo, 2026, 3, 4, 0),
         wall(kTokyo, 2026, 3, 5, 23),
         1,
         0,
         {"RRULE:FREQ=HOURLY;BYDAY=TH,FR;COUNT=91"},
         false,
         kTokyo,
         false},
        {"daily at 9:00 and 9:30, a quarter later",
         {"RRULE:FREQ=DAILY;BYHOUR=9;BYMINUTE=0,30;COUNT=20"},
         wall(kTokyo, 2026, 3, 2, 9),
         wall(kTokyo, 2026, 3, 4, 9),
         0,
         15,
         {"RRULE:FREQ=DAILY;BYHOUR=9;BYMINUTE=15,45;COUNT=20"},
         false,
         kTokyo,
         false},
        {"daily at 9:00 and 9:30, 45 minutes later: 9:45 and 10:15 are no hours by minutes",
         {"RRULE:FREQ=DAILY;BYHOUR=9;BYMINUTE=0,30;COUNT=20"},
         wall(kTokyo, 2026, 3, 2, 9),
         wall(kTokyo, 2026, 3, 4, 9),
         0,
         45,
         {},
         false,
         kTokyo,
         false},
        {"the 3rd Saturday at 10 and 14 (BYHOUR), a day earlier",
         {"RRULE:FREQ=MONTHLY;BYDAY=3SA;BYHOUR=10,14"},
         wall(kTokyo, 2026, 1, 17, 10),
         wall(kTokyo, 2026, 5, 16, 14),
         -1,
         0,
         {"RRULE:FREQ=MONTHLY;BYDAY=FR;BYMONTHDAY=14,15,16,17,18,19,20;BYHOUR=10,14"},
         false,
         kTokyo,
         false},
        // Two rules, as the editor writes them and as others do.
        {"every Monday and the 4th of each month (the editor), an hour later",
         {"RRULE:FREQ=WEEKLY;BYDAY=MO", "RRULE:FREQ=MONTHLY;BYMONTHDAY=4"},
         wall(kTokyo, 2024, 3, 4, 10),
         wall(kTokyo, 2024, 3, 11, 10),
         0,
         60,
         {"RRULE:FREQ=WEEKLY;BYDAY=MO", "RRULE:FREQ=MONTHLY;BYMONTHDAY=4"}},
        {"weekly and monthly with no days written, an hour later",
         {"RRULE:FREQ=WEEKLY", "RRULE:FREQ=MONTHLY"},
         wall(kTokyo, 2024, 3, 4, 10),
         wall(kTokyo, 2024, 3, 11, 10),
         0,
         60,
         {"RRULE:FREQ=WEEKLY", "RRULE:FREQ=MONTHLY"}},
        {"weekly and monthly with no days written, a day later",
         {"RRULE:FREQ=WEEKLY", "RRULE:FREQ=MONTHLY"},
         wall(kTokyo, 2024, 3, 4, 10),
         wall(kTokyo, 2024, 3, 11, 10),
         1,
         0,
         {"RRULE:FREQ=WEEKLY", "RRULE:FREQ=MONTHLY"}},
        {"every Monday and the 15th, a day later",
         {"RRULE:FREQ=WEEKLY;BYDAY=MO", "RRULE:FREQ=MONTHLY;BYMONTHDAY=15"},
         wall(kTokyo, 2024, 3, 4, 10),
         wall(kTokyo, 2024, 3, 15, 10),
         1,
         0,
         {"RRULE:FREQ=WEEKLY;BYDAY=TU", "RRULE:FREQ=MONTHLY;BYMONTHDAY=16"}},
        {"every Monday and the 30th, a day later: no month has the 31st every time",
         {"RRULE:FREQ=WEEKLY;BYDAY=MO", "RRULE:FREQ=MONTHLY;BYMONTHDAY=30"},
         wall(kTokyo, 2024, 3, 4, 10),
         wall(kTokyo, 2024, 3, 11, 10),
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Series series{row.lines, row.start, row.allDay, row.allDay ? kTokyo : row.zone};
        const QDateTime to = movedBy(row, row.dragged);
        const QDateTime windowEnd = row.dragged.addMonths(36);
        const std::set<qint64> old = SeriesExpansion::startsOf(series, series.start, windowEnd);
        ASSERT_EQ(old.count(row.dragged.toSecsSinceEpoch()), 1U) << "the dragged one is an occurrence";
        const std::optional<Series> result = checkedMovedSeries(series, row.dragged, to, row.allDay, kTokyo);

        Split split;
        split.lines = series.lines;
        split.seriesStart = series.start;
        split.seriesAllDay = row.allDay;
        split.zone = series.zone;
        split.splitStart = row.dragged;
        split.newStart = to;
        split.newAllDay = row.allDay;
        if (row.written.isEmpty()) {
            EXPECT_FALSE(result) << result.value_or(Series{}).lines.join(u' ').toStdString();
            if (row.laterWritten) {
                const Series later = movedLaterHalf(split);
                std::set<qint64> expectedLater;
                for (const qint64 start : old) {
                    const QDateTime moved =
                        movedBy(row, QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc()));
                    if (moved >= to) {
                        expectedLater.insert(moved.toSecsSinceEpoch());
                    }
                }
                EXPECT_EQ(SeriesExpansion::startsOf(later, later.start, movedBy(row, windowEnd)),
                          expectedLater)
                    << later.lines.join(u' ').toStdString();
            } else {
                EXPECT_THROW((void)movedLaterHalf(split), SeriesMoveRefusal);
            }
            continue;
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(result->lines, row.written);

        // Every meeting of 36 months as far on as the dragged one (or at its place), and no other; meetings
        // at a place in their months compared short of the window's last month.
        const QDateTime movedEnd = row.placedAt != 0 ? windowEnd.addDays(-31) : movedBy(row, windowEnd);
        std::set<qint64> expected;
        for (const qint64 start : old) {
            const QDateTime moved = movedBy(row, QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc()));
            if (moved < movedEnd) {
                expected.insert(moved.toSecsSinceEpoch());
            }
        }
        const std::set<qint64> now = SeriesExpansion::startsOf(*result, result->start.addDays(-40), movedEnd);
        QStringList lost;
        QStringList gained;
        for (const qint64 start : expected) {
            if (now.count(start) == 0) {
                lost.append(dayText(start, series.zone));
            }
        }
        for (const qint64 start : now) {
            if (expected.count(start) == 0) {
                gained.append(dayText(start, series.zone));
            }
        }
        EXPECT_TRUE(lost.isEmpty()) << "lost: " << lost.join(u", ").toStdString();
        EXPECT_TRUE(gained.isEmpty()) << "gained: " << gained.join(u", ").toStdString();
        EXPECT_EQ(now.count(to.toSecsSinceEpoch()), 1U) << "the dragged one where it was dropped";
        if (row.google) {
            EXPECT_EQ(SeriesExpansion::googleStartsOf(*result, movedEnd), now) << "as Google expands it";
        }

        // The same rules from other occurrences (as far on; another month's drop names its own place); the
        // later half alike from the dragged one.
        for (const qint64 other : {*std::next(old.begin()), *std::prev(old.end())}) {
            if (row.placedAt != 0) {
                break;
            }
            const QDateTime from = QDateTime::fromSecsSinceEpoch(other, QTimeZone::utc());
            const std::optional<Series> fromOther =
                checkedMovedSeries(series, from, movedBy(row, from), row.allDay, kTokyo);
            ASSERT_TRUE(fromOther) << dayText(other, series.zone).toStdString();
            EXPECT_EQ(fromOther->lines, result->lines) << dayText(other, series.zone).toStdString();
        }
        const Series later = movedLaterHalf(split);
        const std::set<qint64> laterNow = SeriesExpansion::startsOf(later, later.start, movedEnd);
        EXPECT_EQ(laterNow, std::set<qint64>(expected.lower_bound(to.toSecsSinceEpoch()), expected.end()));
    }
}

// Mondays and Wednesdays at 9:00 and 15:00 made all-day: each day it met is one all-day meeting, also a
// day one of whose times was deleted; a day both of whose times were deleted stays without one; a counted
// series counts its days.
TEST(SeriesMovesExact, MeetingsOfADayMadeAllDayAreThatDayOnce) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const Series series{{"RRULE:FREQ=WEEKLY;BYDAY=MO,WE;BYHOUR=9,15;COUNT=12",
                         "EXDATE;TZID=Asia/Tokyo:20260309T090000,20260311T090000,20260311T150000"},
                        wall(kTokyo, 2026, 3, 2, 9),
                        false,
                        kTokyo};
    const std::optional<Series> result =
        checkedMovedSeries(series, wall(kTokyo, 2026, 3, 4, 15), day(2026, 3, 4), true, kTokyo);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->lines,
              (QStringList{"RRULE:FREQ=WEEKLY;BYDAY=MO,WE;COUNT=6", "EXDATE;VALUE=DATE:20260311"}));
    EXPECT_EQ(SeriesExpansion::startsOf(*result),
              (std::set<qint64>{day(2026, 3, 2).toSecsSinceEpoch(), day(2026, 3, 4).toSecsSinceEpoch(),
                                day(2026, 3, 9).toSecsSinceEpoch(), day(2026, 3, 16).toSecsSinceEpoch(),
                                day(2026, 3, 18).toSecsSinceEpoch()}));
}

}  // namespace

}  // namespace series_moves_exact_test
