// Repeating events by weekday place (the 3rd Saturday, the last Friday, Outlook's weekday with
// BYSETPOS; monthly, and yearly with BYMONTH) and weekly ones of several days every few weeks, dragged
// from one occurrence by days with "All events": the series written makes exactly the old occurrences,
// each as many days on, in every month and year, as libical and the fake Google server expand it; the
// dragged one is where it was dropped; the same series results whichever occurrence was dragged; an
// excluded occurrence stays excluded and one of its own finds its moved place. A drop no rule can say is
// refused: one that would take some month's meeting of a monthly rule into the next month, and one of a
// yearly rule that no rule of both months' days says.
#include "logic/series_rule_move.h"
#include "logic/series_rules.h"
#include "support/locale_scopes.h"
#include "support/series_expansion.h"
#include "support/series_places.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <libical/ical.h>

#include <map>
#include <set>

namespace series_moves_by_days_test {

namespace {

using namespace SeriesRules;

const QTimeZone kTokyo("Asia/Tokyo");
const char* const kCodes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

QString code(int weekday) {
    return QString::fromLatin1(kCodes[weekday - 1]);
}

// The time of the meetings of a series that is not all-day.
const QTime kEvening(19, 30);

QDateTime startOn(const QDate& day, bool allDay) {
    return (allDay ? day.startOfDay(kTokyo) : QDateTime(day, kEvening, kTokyo)).toUTC();
}

QDateTime daysOn(const QDateTime& start, int days) {
    const QDateTime wall = start.toTimeZone(kTokyo);
    return QDateTime(wall.date().addDays(days), wall.time(), kTokyo).toUTC();
}

std::set<qint64> before(const std::set<qint64>& starts, const QDateTime& end) {
    return {starts.begin(), starts.lower_bound(end.toSecsSinceEpoch())};
}

QString dayText(qint64 start) {
    return QDateTime::fromSecsSinceEpoch(start, kTokyo).toString(QStringLiteral("yyyy-MM-dd ddd"));
}

// One drag of a series by weekday place.
struct PlaceCase {
    bool yearly = false;
    bool outlook = false;  // "BYDAY=SA;BYSETPOS=3" rather than "BYDAY=3SA"
    int place = 0;
    int weekday = 0;
    int days = 0;
    int draggedMonth = 1;  // the month (of 2025) of the occurrence dragged
    bool allDay = false;
    enum class End { none, count, until } end = End::none;

    [[nodiscard]] QString rule() const {
        QString text = yearly ? QStringLiteral("RRULE:FREQ=YEARLY;BYMONTH=%1;").arg(draggedMonth)
                              : QStringLiteral("RRULE:FREQ=MONTHLY;");
        text += outlook ? QStringLiteral("BYDAY=%1;BYSETPOS=%2").arg(code(weekday)).arg(place)
                        : QStringLiteral("BYDAY=%1%2").arg(place).arg(code(weekday));
        if (end == End::count) {
            return text + QStringLiteral(";COUNT=36");
        }
        if (end == End::until) {
            return text +
                   (allDay ? QStringLiteral(";UNTIL=20251231") : QStringLiteral(";UNTIL=20251231T235959Z"));
        }
        return text;
    }
};

// The series of a case: monthly from January 2023 with March 2023 excluded, its occurrence of the dragged
// month of 2024 dragged; yearly from 2016 with 2018 excluded, its occurrence of 2020 dragged. And its
// occurrence `later` months (years) after the dragged one.
struct PlaceSeries {
    Series series;
    QDateTime dragged;
    QDateTime other;
};

// The days of the case's rule's meetings (March 2023's or 2018's, excluded, among them), open-ended ones
// over a whole turn of the calendar.
QList<QDate> meetingDays(const PlaceCase& c) {
    const int firstYear = c.yearly ? 2016 : 2023;
    const int step = c.yearly ? 12 : 1;
    const int months = c.end == PlaceCase::End::none    ? 400 * 12
                       : c.end == PlaceCase::End::count ? 36 * step
                                                        : (2025 - firstYear + 1) * 12;
    QList<QDate> days;
    for (int month = 0; month < months; month += step) {
        const QDate first = QDate(firstYear, c.yearly ? c.draggedMonth : 1, 1).addMonths(month);
        days.append(SeriesPlaces::weekdayPlaceIn(first.year(), first.month(), c.place, c.weekday));
    }
    return days;
}

// Whether the moved day of some meeting of the case's rule lies in the next month (the 4th place a few
// days later, from the 28th of a February): a day that month has not.
bool someMonthLacksItsDay(const PlaceCase& c) {
    const QList<QDate> days = meetingDays(c);
    return std::any_of(days.cbegin(), days.cend(),
                       [&c](const QDate& day) { return day.addDays(c.days).month() != day.month(); });
}

// Whether every meeting as far on would put two into one month (for a rule of years, one year).
bool aMonthWouldHoldTwo(const PlaceCase& c) {
    std::map<int, int> held;
    for (const QDate& day : meetingDays(c)) {
        const QDate moved = day.addDays(c.days);
        if (++held[c.yearly ? moved.year() : moved.year() * 12 + moved.month()] > 1) {
            return true;
        }
    }
    return false;
}

PlaceSeries placeSeries(const PlaceCase& c, int later) {
    const int firstYear = c.yearly ? 2016 : 2023;
    const QDate first =
        SeriesPlaces::weekdayPlaceIn(firstYear, c.yearly ? c.draggedMonth : 1, c.place, c.weekday);
    const QDate excluded = SeriesPlaces::weekdayPlaceIn(firstYear + (c.yearly ? 2 : 0),
                                                        c.yearly ? c.draggedMonth : 3, c.place, c.weekday);
    const QString exdate = c.allDay ? "EXDATE;VALUE=DATE:" + excluded.toString("yyyyMMdd")
                                    : "EXDATE;TZID=Asia/Tokyo:" + excluded.toString("yyyyMMdd") + "T193000";
    const QDate dragged =
        SeriesPlaces::weekdayPlaceIn(c.yearly ? 2020 : 2024, c.draggedMonth, c.place, c.weekday);
    const QDate otherMonth = c.yearly ? QDate(2020 + later, c.draggedMonth, 1) : dragged.addMonths(later);
    const QDate other =
        SeriesPlaces::weekdayPlaceIn(otherMonth.year(), otherMonth.month(), c.place, c.weekday);
    return {{{c.rule(), exdate}, startOn(first, c.allDay), c.allDay, kTokyo},
            startOn(dragged, c.allDay),
            startOn(other, c.allDay)};
}

// Whether the days moved keep each occurrence within a month whose number a rule of some months can move
// with them: for such a rule, all of its occurrences must go into the same month of theirs.
bool oneMonthShift(const std::set<qint64>& old, int days) {
    std::set<int> shifts;
    for (const qint64 start : old) {
        const QDate was = QDateTime::fromSecsSinceEpoch(start, kTokyo).date();
        const QDate now = was.addDays(days);
        shifts.insert((now.year() - was.year()) * 12 + now.month() - was.month());
    }
    return shifts.size() == 1;
}

// Monthly rules by each place (1st to 4th and last) of each weekday, and yearly ones by month, dragged from
// an occurrence of each month three days either way and a week, as Google and Outlook write them, timed
// and all-day, open-ended, with COUNT or with UNTIL, with an excluded occurrence.
TEST(SeriesMovesByDays, AWeekdayPlaceMovesEveryOccurrenceAsManyDays) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const QRegularExpression fifthPlace(QStringLiteral("[;=,][+-]?5[A-Z]{2}|BYSETPOS=[+-]?5\\b"));
    QList<PlaceCase> cases;
    int index = 0;
    for (const bool yearly : {false, true}) {
        for (const int place : {1, 2, 3, 4, -1}) {
            for (const int days : {-7, -3, -2, -1, 1, 2, 3, 7}) {
                // Every weekday and month in turn over the places and days, not all of their products.
                for (int turn = 0; turn < (yearly ? 1 : 2); ++turn, ++index) {
                    PlaceCase c;
                    c.yearly = yearly;
                    c.place = place;
                    c.days = days;
                    c.weekday = index % 7 + 1;
                    c.draggedMonth = (index * 5) % 12 + 1;
                    c.outlook = index % 3 == 1;
                    c.allDay = index % 2 == 1;
                    c.end = index % 4 == 2   ? PlaceCase::End::count
                            : index % 4 == 3 ? PlaceCase::End::until
                                             : PlaceCase::End::none;
                    cases.append(c);
                }
            }
        }
    }
    // The 4th Thursday dragged a week later onto the month's last (fifth) Thursday, 30 May 2024.
    cases.append({false, false, 4, 4, 7, 5, false, PlaceCase::End::count});

    const QDateTime end = startOn(QDate(2027, 1, 1), false);
    int moved = 0;
    int refused = 0;
    int placed = 0;
    for (const PlaceCase& c : cases) {
        const PlaceSeries made = placeSeries(c, 3);
        const Series& series = made.series;
        SCOPED_TRACE(
            QStringLiteral("%1 %2, %3 dragged %4 days")
                .arg(c.rule(), c.allDay ? "all-day" : "19:30", dayText(made.dragged.toSecsSinceEpoch()))
                .arg(c.days)
                .toStdString());
        const std::set<qint64> old = SeriesExpansion::startsOf(series, series.start, end.addDays(14));
        ASSERT_GT(old.size(), 6U);
        const QDateTime to = daysOn(made.dragged, c.days);
        const std::optional<Series> result = checkedMovedSeries(series, made.dragged, to, c.allDay, kTokyo);

        // Where every meeting as far on would put two into a month (year), a drop within its month goes to
        // that day's place in every month, and a drop into another month is refused.
        if (aMonthWouldHoldTwo(c)) {
            const QDate dragged = made.dragged.toTimeZone(kTokyo).date();
            const QDate drop = to.toTimeZone(kTokyo).date();
            if (drop.month() != dragged.month()) {
                EXPECT_FALSE(result) << result.value_or(Series{}).lines.join(u' ').toStdString();
                ++refused;
                continue;
            }
            ASSERT_TRUE(result);
            ++placed;
            const SeriesPlaces::Place placedOf =
                SeriesPlaces::nthWeekday(kTokyo, SeriesPlaces::placeOfDrop(drop, c.place < 0),
                                         drop.dayOfWeek(), c.allDay ? std::nullopt : std::optional(kEvening));
            std::set<qint64> expected;
            for (const qint64 start : old) {
                expected.insert(placedOf(QDateTime::fromSecsSinceEpoch(start, Qt::UTC)).toSecsSinceEpoch());
            }
            const std::set<qint64> now = SeriesExpansion::startsOf(*result, series.start.addDays(-7), end);
            EXPECT_EQ(before(now, end), before(expected, end)) << result->lines.join(u' ').toStdString();
            EXPECT_EQ(now.count(to.toSecsSinceEpoch()), 1U);
            continue;
        }
        // Days a yearly rule's meetings take into the next (previous) month in some years only: a rule of
        // both months' days picks each by its place among them, where one does (the Tuesday before the 1st
        // Friday of October is the 2nd Tuesday of 28 September to 4 October and those two months' 1st to
        // 7th).
        if (c.yearly && !oneMonthShift(old, c.days)) {
            if (!result) {
                ++refused;
                continue;
            }
            EXPECT_TRUE(result->lines.first().contains("BYSETPOS")) << result->lines.join(u' ').toStdString();
        }
        // A meeting some month of a yearly rule has no day for goes into the next month: a rule of both
        // months' days may still name it.
        if (someMonthLacksItsDay(c) && !result) {
            continue;
        }
        ASSERT_TRUE(result);
        ++moved;
        EXPECT_FALSE(fifthPlace.match(result->lines.join(u'\n')).hasMatch())
            << result->lines.join(u' ').toStdString();

        // Each occurrence as many days on, and no other.
        std::set<qint64> expected;
        for (const qint64 start : old) {
            expected.insert(daysOn(QDateTime::fromSecsSinceEpoch(start, Qt::UTC), c.days).toSecsSinceEpoch());
        }
        const std::set<qint64> now = SeriesExpansion::startsOf(*result, series.start.addDays(-7), end);
        EXPECT_EQ(before(now, end), before(expected, end));
        EXPECT_EQ(before(SeriesExpansion::googleStartsOf(*result, end), end), before(now, end))
            << "as Google expands it";

        // The dragged one where it was dropped, the excluded one still excluded, one of its own at its
        // moved place.
        EXPECT_EQ(now.count(to.toSecsSinceEpoch()), 1U);
        const QDateTime otherTo = daysOn(made.other, c.days);
        const QList<MovedPlace> places = placesInMovedSeries(series, *result, {made.dragged, made.other});
        EXPECT_EQ(places[0], (MovedPlace{MovedPlace::Kind::placed, to}));
        EXPECT_EQ(places[1], (MovedPlace{MovedPlace::Kind::placed, otherTo}));

        // The same series whichever occurrence was dragged.
        const std::optional<Series> fromOther =
            checkedMovedSeries(series, made.other, otherTo, c.allDay, kTokyo);
        ASSERT_TRUE(fromOther);
        EXPECT_EQ(fromOther->lines, result->lines);
        EXPECT_EQ(fromOther->start, result->start);
    }
    EXPECT_GT(moved, 90);
    EXPECT_GT(refused, 4);
    EXPECT_GT(placed, 4);

    // The 3rd Saturday of December 2026 (the 19th) dropped on Thursday the 31st, 12 days later: the last
    // Thursday is not 12 days after every 3rd Saturday (in January 2026 it is 12 days after the 17th), and
    // 12 days after 21 February 2026 is 5 March, beside March's own on the 26th. The 31st is the fifth
    // Thursday, which not every month has: the last one, in every month.
    const Series thirdSaturday{
        {"RRULE:FREQ=MONTHLY;BYDAY=3SA"}, startOn(QDate(2026, 1, 17), true), true, kTokyo};
    const std::optional<Series> lastThursday = checkedMovedSeries(
        thirdSaturday, startOn(QDate(2026, 12, 19), true), startOn(QDate(2026, 12, 31), true), true, kTokyo);
    ASSERT_TRUE(lastThursday);
    EXPECT_EQ(lastThursday->lines, QStringList{"RRULE:FREQ=MONTHLY;BYDAY=-1TH"});
    EXPECT_EQ(lastThursday->start, startOn(QDate(2026, 1, 29), true));
}

// Moves whose days some month of the series lacks, and places written otherwise, as the user makes them:
// where some month's meeting would go into the next month, which keeps its own (the Monday after the 4th
// Friday of a February that ends on it is 1 March, beside March's own on the 29th), a series of one
// meeting a month is written at the place of the day the dragged one was dropped on, in every month, and a
// drop into another month, or a series of two a month, is refused with either scope; elsewhere the series
// written makes every old occurrence as many days on and no other (the number of a COUNT series stays), and
// the same series comes of a drag of another occurrence. Outlook's weekday with several BYSETPOS places
// moves as its BYDAY twin, and the places of several weekdays on the same weeks of days move together.
TEST(SeriesMovesByDays, AMoveSomeMonthHasNoDayForIsRefusedAndEveryOtherIsExact) {
    const ApplicationTimeZone app("Asia/Tokyo");
    struct Row {
        const char* name;
        QString rule;
        QDate first;
        QDate dragged;
        int days;
        const char* written;  // the rule written, or nothing where the move is refused
        bool allDay = false;
        int placedAt = 0;  // each at this place of the dropped one's weekday in its month (-1 the last)
    };
    const QList<Row> rows{
        // 26 Feb 2027 is the 4th Friday and February's last day: the Monday after it is 1 March, beside
        // March's own on the 29th. 28 December 2026 is the 4th Monday, 30 November the fifth (the last).
        {"4th Friday, 12 times, dropped on the Monday after, the 4th, in December",
         "RRULE:FREQ=MONTHLY;BYDAY=4FR;COUNT=12",
         {2026, 10, 23},
         {2026, 12, 25},
         3,
         "RRULE:FREQ=MONTHLY;BYDAY=4MO;COUNT=12",
         false,
         4},
        {"4th Friday, 12 times, the Monday after, dragged in February: 1 March",
         "RRULE:FREQ=MONTHLY;BYDAY=4FR;COUNT=12",
         {2026, 10, 23},
         {2027, 2, 26},
         3,
         nullptr},
        {"4th Friday all day, until September, dropped on the Monday after, the last, in November",
         "RRULE:FREQ=MONTHLY;BYDAY=4FR;UNTIL=20270930",
         {2026, 10, 23},
         {2026, 11, 27},
         3,
         "RRULE:FREQ=MONTHLY;BYDAY=-1MO;UNTIL=20270927",
         true,
         -1},
        {"4th Friday, open-ended, dropped on the Saturday after, the 4th",
         "RRULE:FREQ=MONTHLY;BYDAY=4FR",
         {2026, 10, 23},
         {2026, 12, 25},
         1,
         "RRULE:FREQ=MONTHLY;BYDAY=4SA",
         false,
         4},
        {"4th Friday, 12 times, the Thursday before",
         "RRULE:FREQ=MONTHLY;BYDAY=4FR;COUNT=12",
         {2026, 10, 23},
         {2026, 12, 25},
         -1,
         "RRULE:FREQ=MONTHLY;BYDAY=TH;BYMONTHDAY=21,22,23,24,25,26,27;COUNT=12"},
        // From January 2024 no 4th Thursday is its month's last day.
        {"4th Thursday, 12 times, the Friday after",
         "RRULE:FREQ=MONTHLY;COUNT=12;BYDAY=4TH",
         {2024, 1, 25},
         {2024, 5, 23},
         1,
         "RRULE:FREQ=MONTHLY;COUNT=12;BYDAY=FR;BYMONTHDAY=23,24,25,26,27,28,29",
         true},
        // The Sunday after the 4th Thursday of November is 25 November to 1 December: the first Sunday of
        // the last six days of November and the first of December.
        {"4th Thursday of November, open-ended, the Sunday after",
         "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=4TH",
         {2023, 11, 23},
         {2026, 11, 26},
         3,
         "RRULE:FREQ=YEARLY;BYMONTH=11,12;BYDAY=SU;BYMONTHDAY=-31,-6,-5,-4,-3,-2,-1;BYSETPOS=1",
         true},
        {"4th Thursday of November, three times, the Sunday after",
         "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=4TH;COUNT=3",
         {2026, 11, 26},
         {2027, 11, 25},
         3,
         "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=SU;BYMONTHDAY=25,26,27,28,29,30,31;COUNT=3",
         true},
        // November has 30 days: the Friday after is always in it.
        {"4th Thursday of November, open-ended, the Friday after",
         "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=4TH",
         {2023, 11, 23},
         {2026, 11, 26},
         1,
         "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=FR;BYMONTHDAY=23,24,25,26,27,28,29",
         true},
        {"4th Thursday of December, open-ended, the Sunday after",
         "RRULE:FREQ=YEARLY;BYMONTH=12;BYDAY=4TH",
         {2023, 12, 28},
         {2026, 12, 24},
         3,
         "RRULE:FREQ=YEARLY;BYMONTH=12;BYDAY=SU;BYMONTHDAY=25,26,27,28,29,30,31",
         true},
        // The mirror: the 4th Friday from the end a few days earlier (1 December is the fifth Tuesday from
        // the end, which not every month has: the 1st), the 3rd Saturday eight days later; the day before the
        // 1st Monday and the days after the last Friday lie in the month before (after) in some months.
        {"4th Friday from the end, open-ended, dropped on the Tuesday before, the 1st",
         "RRULE:FREQ=MONTHLY;BYDAY=-4FR",
         {2026, 10, 9},
         {2026, 12, 4},
         -3,
         "RRULE:FREQ=MONTHLY;BYDAY=1TU",
         false,
         1},
        {"3rd Saturday, open-ended, dropped on the Sunday a week after, the 4th",
         "RRULE:FREQ=MONTHLY;BYDAY=3SA",
         {2026, 8, 15},
         {2026, 8, 15},
         8,
         "RRULE:FREQ=MONTHLY;BYDAY=4SU",
         false,
         4},
        {"1st Monday, open-ended, dropped on the Friday before, the 1st",
         "RRULE:FREQ=MONTHLY;BYDAY=1MO",
         {2026, 10, 5},
         {2026, 12, 7},
         -3,
         "RRULE:FREQ=MONTHLY;BYDAY=1FR",
         false,
         1},
        {"last Friday, open-ended, dropped on the Monday after, the last",
         "RRULE:FREQ=MONTHLY;BYDAY=-1FR",
         {2026, 10, 30},
         {2026, 12, 25},
         3,
         "RRULE:FREQ=MONTHLY;BYDAY=-1MO",
         false,
         -1},
        // Outlook's second and fourth Tuesday beside its BYDAY twin.
        {"Outlook 2nd and 4th Tuesday, the Monday before",
         "RRULE:FREQ=MONTHLY;BYDAY=TU;BYSETPOS=2,4",
         {2026, 10, 13},
         {2026, 12, 22},
         -1,
         "RRULE:FREQ=MONTHLY;BYDAY=MO;BYMONTHDAY=7,8,9,10,11,12,13,21,22,23,24,25,26,27"},
        {"2nd and 4th Tuesday, the Monday before",
         "RRULE:FREQ=MONTHLY;BYDAY=2TU,4TU",
         {2026, 10, 13},
         {2026, 12, 22},
         -1,
         "RRULE:FREQ=MONTHLY;BYDAY=MO;BYMONTHDAY=7,8,9,10,11,12,13,21,22,23,24,25,26,27"},
        {"Outlook 1st and 3rd Tuesday, a week later",
         "RRULE:FREQ=MONTHLY;BYDAY=TU;BYSETPOS=1,3;COUNT=6",
         {2026, 10, 6},
         {2026, 11, 3},
         7,
         "RRULE:FREQ=MONTHLY;BYDAY=TU;BYSETPOS=2,4;COUNT=6"},
        {"Outlook 2nd and 4th Tuesday, open-ended, the Wednesday after",
         "RRULE:FREQ=MONTHLY;BYDAY=TU;BYSETPOS=2,4",
         {2026, 10, 13},
         {2026, 12, 22},
         1,
         nullptr},
        {"2nd and 4th Tuesday, open-ended, the Wednesday after",
         "RRULE:FREQ=MONTHLY;BYDAY=2TU,4TU",
         {2026, 10, 13},
         {2026, 12, 22},
         1,
         nullptr},
        {"Outlook 2nd and 4th Tuesday, six times, the Wednesday after",
         "RRULE:FREQ=MONTHLY;BYDAY=TU;BYSETPOS=2,4;COUNT=6",
         {2026, 10, 13},
         {2026, 11, 24},
         1,
         "RRULE:FREQ=MONTHLY;BYDAY=WE;BYMONTHDAY=9,10,11,12,13,14,15,23,24,25,26,27,28,29;COUNT=6"},
        // The day after the 1st Monday is not always the 1st Tuesday: in December 2026 it is the 8th, the
        // 1st Tuesday the 1st.
        {"1st Monday and Wednesday, the day after",
         "RRULE:FREQ=MONTHLY;BYDAY=1MO,1WE",
         {2026, 10, 5},
         {2026, 12, 7},
         1,
         "RRULE:FREQ=MONTHLY;BYDAY=TU,TH;BYMONTHDAY=2,3,4,5,6,7,8"},
        {"the days after the 1st Monday and Wednesday, back a day",
         "RRULE:FREQ=MONTHLY;BYDAY=TU,TH;BYMONTHDAY=2,3,4,5,6,7,8",
         {2026, 10, 6},
         {2026, 12, 8},
         -1,
         "RRULE:FREQ=MONTHLY;BYDAY=1MO,1WE"},
        {"1st Monday and 3rd Wednesday, the day after",
         "RRULE:FREQ=MONTHLY;BYDAY=1MO,3WE",
         {2026, 10, 5},
         {2026, 12, 7},
         1,
         nullptr},
    };
    const QDateTime end = startOn(QDate(2031, 1, 1), false);
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 (%2, %3 days)").arg(row.name, row.rule).arg(row.days).toStdString());
        const Series series{{row.rule}, startOn(row.first, row.allDay), row.allDay, kTokyo};
        const std::set<qint64> old = SeriesExpansion::startsOf(series, series.start, end);
        const QDateTime dragged = startOn(row.dragged, row.allDay);
        ASSERT_EQ(old.count(dragged.toSecsSinceEpoch()), 1U);
        const std::optional<Series> result =
            checkedMovedSeries(series, dragged, daysOn(dragged, row.days), row.allDay, kTokyo);

        // With "This and following" from the dragged one: the later half alike.
        Split split;
        split.lines = series.lines;
        split.seriesStart = series.start;
        split.seriesAllDay = row.allDay;
        split.zone = kTokyo;
        split.splitStart = dragged;
        split.newStart = daysOn(dragged, row.days);
        split.newAllDay = row.allDay;
        if (!row.written) {
            EXPECT_FALSE(result) << result.value_or(Series{}).lines.join(u' ').toStdString();
            EXPECT_THROW((void)movedLaterHalf(split), SeriesMoveRefusal);
            continue;
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(result->lines, QStringList{QString::fromLatin1(row.written)});
        const QDate drop = row.dragged.addDays(row.days);
        const SeriesPlaces::Place placedOf =
            row.placedAt != 0 ? SeriesPlaces::nthWeekday(kTokyo, row.placedAt, drop.dayOfWeek(),
                                                         row.allDay ? std::nullopt : std::optional(kEvening))
                              : SeriesPlaces::shifted(kTokyo, row.days);
        std::set<qint64> expected;
        for (const qint64 start : old) {
            expected.insert(placedOf(QDateTime::fromSecsSinceEpoch(start, Qt::UTC)).toSecsSinceEpoch());
        }
        const std::set<qint64> now = SeriesExpansion::startsOf(*result, result->start.addDays(-7), end);
        EXPECT_EQ(now, before(expected, end))
            << "every occurrence as many days on (at its place), and no other";
        EXPECT_EQ(now.count(daysOn(dragged, row.days).toSecsSinceEpoch()), 1U)
            << "the dragged one where it was dropped";
        EXPECT_EQ(before(SeriesExpansion::googleStartsOf(*result, end), end), now) << "as Google expands it";
        // Another month's drop names the place of its own day.
        for (const qint64 start : row.placedAt != 0 ? std::set<qint64>() : old) {
            const QDateTime other = QDateTime::fromSecsSinceEpoch(start, Qt::UTC);
            const std::optional<Series> fromOther =
                checkedMovedSeries(series, other, daysOn(other, row.days), row.allDay, kTokyo);
            ASSERT_TRUE(fromOther) << dayText(start).toStdString();
            EXPECT_EQ(fromOther->lines, result->lines) << dayText(start).toStdString();
        }
        EXPECT_NO_THROW((void)movedLaterHalf(split));
    }
}

// Every weekly rule of two days every two weeks (of three days, every three weeks), started on either day,
// dragged by each number of days up to six either way: never refused, and the series written makes every
// old occurrence as many days on, as the local store, libical itself and the fake Google server read it.
TEST(SeriesMovesByDays, AWeeklyRuleEveryFewWeeksMovesByAnyNumberOfDays) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const QDate monday(2024, 3, 4);
    const QDateTime end = startOn(QDate(2024, 7, 1), false);
    struct WeeklyCase {
        QList<int> weekdays;
        int interval;
    };
    QList<WeeklyCase> rules;
    for (int a = 1; a <= 7; ++a) {
        for (int b = a + 1; b <= 7; ++b) {
            rules.append({{a, b}, 2});
        }
    }
    rules.append({{2, 6}, 3});
    rules.append({{1, 3, 5}, 3});
    rules.append({{2, 4, 7}, 2});
    int moves = 0;
    for (const WeeklyCase& rule : rules) {
        QStringList codes;
        for (const int weekday : rule.weekdays) {
            codes.append(code(weekday));
        }
        const QString line =
            QStringLiteral("RRULE:FREQ=WEEKLY;INTERVAL=%1;BYDAY=%2").arg(rule.interval).arg(codes.join(u','));
        for (const int firstDay : {rule.weekdays.first(), rule.weekdays.last()}) {
            const Series series{{line}, startOn(monday.addDays(firstDay - 1), false), false, kTokyo};
            const std::set<qint64> old = SeriesExpansion::startsOf(series, series.start, end.addDays(14));
            const QDateTime dragged = QDateTime::fromSecsSinceEpoch(*std::next(old.begin(), 3), Qt::UTC);
            for (int days = -6; days <= 6; ++days) {
                if (days == 0) {
                    continue;
                }
                SCOPED_TRACE(QStringLiteral("%1 from %2, dragged %3 days")
                                 .arg(line, dayText(series.start.toSecsSinceEpoch()))
                                 .arg(days)
                                 .toStdString());
                ++moves;
                const std::optional<Series> result =
                    checkedMovedSeries(series, dragged, daysOn(dragged, days), false, kTokyo);
                ASSERT_TRUE(result) << "a rule with its week start moved says it";
                std::set<qint64> expected;
                for (const qint64 start : old) {
                    expected.insert(
                        daysOn(QDateTime::fromSecsSinceEpoch(start, Qt::UTC), days).toSecsSinceEpoch());
                }
                EXPECT_EQ(before(SeriesExpansion::startsOf(*result), end), before(expected, end))
                    << "the local store";
                EXPECT_EQ(before(SeriesExpansion::googleStartsOf(*result, end), end), before(expected, end))
                    << "Google";

                // libical's own walk of the written rule, as other programs that use it read the file.
                icalrecur_iterator* walk = icalrecur_iterator_new(
                    icalrecurrencetype_from_string(result->lines.first().mid(6).toUtf8().constData()),
                    icaltime_from_timet_with_zone(result->start.toSecsSinceEpoch(), 0,
                                                  icaltimezone_get_builtin_timezone("Asia/Tokyo")));
                std::set<qint64> walked;
                for (icaltimetype next = icalrecur_iterator_next(walk); !icaltime_is_null_time(next);
                     next = icalrecur_iterator_next(walk)) {
                    const QDateTime start(QDate(next.year, next.month, next.day),
                                          QTime(next.hour, next.minute, next.second), kTokyo);
                    if (end <= start) {
                        break;
                    }
                    walked.insert(start.toSecsSinceEpoch());
                }
                icalrecur_iterator_free(walk);
                EXPECT_EQ(walked, before(expected, end)) << "libical's walk";
            }
        }
    }
    EXPECT_GT(moves, 500);
}

}  // namespace

}  // namespace series_moves_by_days_test
