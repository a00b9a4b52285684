// Where a series goes when one occurrence's times change: as far as the occurrence moved, in its own
// length and kind unless the user changed the occurrence's.
#include "logic/series_move.h"

#include "foundation/app_time_zone.h"
#include "support/locale_scopes.h"

#include <gtest/gtest.h>

namespace series_move_test {

namespace {

using namespace SeriesMove;

const QTimeZone kTokyo("Asia/Tokyo");

QDateTime tokyo(int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(2024, month, day), QTime(hour, minute), kTokyo).toUTC();
}
Times timed(int month, int day, int fromHour, int toHour, int toMinute = 0) {
    return {tokyo(month, day, fromHour), tokyo(month, day, toHour, toMinute), false};
}
Times allDay(int month, int day, int days = 1) {
    return {tokyo(month, day), tokyo(month, day + days), true};
}

TEST(SeriesMove, TheSeriesMovesAsFarAsTheOccurrenceInItsOwnLengthAndKindUnlessTheUserChangedThem) {
    const ApplicationTimeZone app("Asia/Tokyo");
    const Span hour{false, 3600};
    const Span day{true, 1};
    const struct {
        const char* name;
        QDateTime slot;  // the series' occurrence that follows
        Span series;
        Times before;
        Times after;
        std::optional<Times> expected;
    } cases[] = {
        {"kept times", tokyo(3, 4, 10), hour, timed(3, 11, 10, 12), timed(3, 11, 10, 12), std::nullopt},
        {"an hour later", tokyo(3, 4, 10), hour, timed(3, 11, 10, 11), timed(3, 11, 11, 12),
         timed(3, 4, 11, 12)},
        {"a longer occurrence an hour later: the series' own length", tokyo(3, 4, 10), hour,
         timed(3, 11, 10, 12), timed(3, 11, 11, 13), timed(3, 4, 11, 12)},
        {"a longer occurrence made longer still: the new length", tokyo(3, 4, 10), hour, timed(3, 11, 10, 12),
         timed(3, 11, 10, 12, 30), timed(3, 4, 10, 12, 30)},
        {"an occurrence moved on its own, moved a day and an hour", tokyo(3, 4, 10), hour,
         timed(3, 12, 15, 16), timed(3, 13, 16, 17), timed(3, 5, 11, 12)},
        {"an all-day occurrence a day later: the series stays timed", tokyo(3, 4, 10), hour, allDay(3, 11),
         allDay(3, 12), timed(3, 5, 10, 11)},
        {"an all-day occurrence made two days long: the series stays timed", tokyo(3, 4, 10), hour,
         allDay(3, 11), allDay(3, 11, 2), timed(3, 4, 10, 11)},
        {"made all-day: the series too", tokyo(3, 4, 10), hour, timed(3, 11, 10, 11), allDay(3, 12),
         allDay(3, 5)},
        {"an all-day series' occurrence made timed: the series takes its clock time", tokyo(3, 4), day,
         allDay(3, 11), timed(3, 12, 14, 15), timed(3, 5, 14, 15)},
        {"a timed occurrence of an all-day series moved a day: the series stays all-day", tokyo(3, 4), day,
         timed(3, 11, 22, 23), timed(3, 12, 1, 2), allDay(3, 5)},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const std::optional<Times> moved =
            movedOccurrence(each.slot, each.series, each.before, each.after, kTokyo);
        ASSERT_EQ(moved.has_value(), each.expected.has_value());
        if (moved) {
            EXPECT_EQ(moved->start, each.expected->start);
            EXPECT_EQ(moved->end, each.expected->end);
            EXPECT_EQ(moved->isAllDay, each.expected->isAllDay);
        }
    }
}

TEST(SeriesMove, ClockTimesStayAcrossADaylightSavingChange) {
    const QTimeZone newYork("America/New_York");
    const ApplicationTimeZone app("America/New_York");
    const auto at = [&newYork](int month, int day, int hour, int minute = 0) {
        return QDateTime(QDate(2025, month, day), QTime(hour, minute), newYork).toUTC();
    };
    // Monday 3 November (EST) from 09:00 to 10:30: the series' first Monday, 6 October (EDT), too.
    const std::optional<Times> moved =
        movedOccurrence(at(10, 6, 9), Span{false, 3600}, {at(11, 3, 9), at(11, 3, 10), false},
                        {at(11, 3, 10, 30), at(11, 3, 11, 30), false}, newYork);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->start, at(10, 6, 10, 30));
    EXPECT_EQ(moved->end, at(10, 6, 11, 30));
}

// An occurrence with times of its own, whose place in the series moved: its own times move as its place
// did, in its own length and kind.
TEST(SeriesMove, AnOccurrenceWithTimesOfItsOwnMovesAsItsPlaceMoved) {
    const struct {
        const char* name;
        Times own;
        QDateTime from;  // its place before and after
        QDateTime to;
        bool seriesChangesKind;
        Times expected;
    } cases[] = {
        {"a longer occurrence, the series an hour later", timed(3, 25, 10, 12), tokyo(3, 25, 10),
         tokyo(3, 25, 11), false, timed(3, 25, 11, 13)},
        {"moved to the afternoon on its day, the series on Tuesdays", timed(3, 25, 15, 16), tokyo(3, 25, 10),
         tokyo(3, 26, 10), false, timed(3, 26, 15, 16)},
        {"moved to Wednesday, the third Saturday now the third Friday", timed(3, 20, 10, 12),
         tokyo(3, 16, 10), tokyo(3, 15, 10), false, timed(3, 19, 10, 12)},
        {"an all-day offsite, the timed series a day later and an hour earlier", allDay(3, 11),
         tokyo(3, 11, 16), tokyo(3, 12, 15), false, allDay(3, 12)},
        {"its own clock time, the series made all-day a day later", timed(3, 11, 15, 16), tokyo(3, 11, 10),
         tokyo(3, 12), true, timed(3, 12, 15, 16)},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const Times moved =
            movedOwnTimes(each.own, each.from, each.to, each.seriesChangesKind, kTokyo, kTokyo);
        EXPECT_EQ(moved.start, each.expected.start);
        EXPECT_EQ(moved.end, each.expected.end);
        EXPECT_EQ(moved.isAllDay, each.expected.isAllDay);
    }
}

TEST(SeriesMove, OwnTimesKeepTheirClockTimeAcrossADaylightSavingChange) {
    const QTimeZone newYork("America/New_York");
    const auto at = [&newYork](int month, int day, int hour) {
        return QDateTime(QDate(2025, month, day), QTime(hour, 0), newYork).toUTC();
    };
    // Its place moved from Saturday 1 March (EST) to Monday 3 March; its own time is on 8 March, the
    // day before the clocks change, and lands after it.
    const Times moved = movedOwnTimes({at(3, 8, 15), at(3, 8, 16), false}, at(3, 1, 10), at(3, 3, 10), false,
                                      newYork, newYork);
    EXPECT_EQ(moved.start, at(3, 10, 15));
    EXPECT_EQ(moved.end, at(3, 10, 16));
}

}  // namespace

}  // namespace series_move_test
