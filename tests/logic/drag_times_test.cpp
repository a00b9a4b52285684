/*
 * Checks where a calendar block ends up when it is dragged to another time or day, or resized at
 * one edge, above all across daylight saving changes. Inputs are built from a zone's wall clock
 * and turned into UTC, passed through DragTimes, and read back on the same zone's clock as text
 * with the offset name. Moving and dragging the top edge follow the clock, while the length of a
 * moved block and the bottom edge follow exact time. The move cases are a table that feeds one
 * parameterised test; resizing and day counting have tests of their own.
 */
#include "logic/drag_times.h"

#include <gtest/gtest.h>

#include <ostream>

namespace drag_times_test {

namespace {

using DragTimes::Span;

// The year is fixed to 2025, which the daylight saving dates in the table rely on. Clock times
// that occur twice are not built here: the New York cases start at 00:30 and reach the repeated
// hour with addSecs, so there is no doubt which pass is meant.
QDateTime at(const char* zone, int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(2025, month, day), QTime(hour, minute), QTimeZone(zone)).toUTC();
}

// What a stored time reads on the zone's clock, "MM-dd HH:mm" with the offset.
std::string clock(const QDateTime& moment, const char* zone) {
    // The zone abbreviation is needed in the text: on 2 November 01:30 EDT and 01:30 EST look the
    // same on the clock but lie an hour apart.
    return moment.toTimeZone(QTimeZone(zone)).toString(QStringLiteral("MM-dd HH:mm t")).toStdString();
}

struct MoveCase {
    const char* name;
    const char* zone;
    Span span;
    // Negative minutes move the block to an earlier time and negative days to an earlier date;
    // both may be given at once.
    int minutes;
    int days;
    const char* start;  // on the zone's clock
    const char* end;
};

// GoogleTest finds this operator through the namespace of MoveCase and prints the case name for a
// failing parameter instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const MoveCase& c) {
    return out << c.name;
}

class DragMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(DragMoves, LandWhereTheBlockWasDropped) {
    const MoveCase& c = GetParam();
    const Span moved = DragTimes::moved(c.span, c.minutes, c.days, QTimeZone(c.zone));
    // The start goes by the clock. In Berlin 01:00 plus 90 minutes would read 02:30, which does
    // not exist on 30 March, so it lands an hour later at 03:30 CEST.
    EXPECT_EQ(clock(moved.start, c.zone), c.start);
    // The end is the new start plus the old exact length, not its own clock time moved. A
    // half-hour block moved to 01:30 EDT therefore ends at 01:00 EST, which reads earlier than its
    // start.
    EXPECT_EQ(clock(moved.end, c.zone), c.end);
}

// Berlin springs forward at 02:00 on 30 March 2025; New York falls back at 02:00 on 2 November 2025.
INSTANTIATE_TEST_SUITE_P(
    Table, DragMoves,
    ::testing::Values(
        MoveCase{"a day and half an hour earlier",
                 "Asia/Tokyo",
                 {at("Asia/Tokyo", 3, 5, 10), at("Asia/Tokyo", 3, 5, 11)},
                 -30,
                 1,
                 "03-06 09:30 JST",
                 "03-06 10:30 JST"},
        MoveCase{"a day over the spring change keeps the clock",
                 "Europe/Berlin",
                 {at("Europe/Berlin", 3, 29, 10), at("Europe/Berlin", 3, 29, 11)},
                 0,
                 1,
                 "03-30 10:00 CEST",
                 "03-30 11:00 CEST"},
        MoveCase{"minutes over the spring change follow the clock",
                 "Europe/Berlin",
                 {at("Europe/Berlin", 3, 30, 1), at("Europe/Berlin", 3, 30, 1, 30)},
                 120,
                 0,
                 "03-30 03:00 CEST",
                 "03-30 03:30 CEST"},
        MoveCase{"into the skipped hour: past the gap, same length",
                 "Europe/Berlin",
                 {at("Europe/Berlin", 3, 30, 1), at("Europe/Berlin", 3, 30, 1, 30)},
                 90,
                 0,
                 "03-30 03:30 CEST",
                 "03-30 04:00 CEST"},
        MoveCase{"a day and minutes over the spring change",
                 "Europe/Berlin",
                 {at("Europe/Berlin", 3, 29, 1), at("Europe/Berlin", 3, 29, 2)},
                 150,
                 1,
                 "03-30 03:30 CEST",
                 "03-30 04:30 CEST"},
        MoveCase{"minutes over the autumn change follow the clock",
                 "America/New_York",
                 {at("America/New_York", 11, 2, 0, 30), at("America/New_York", 11, 2, 0, 30).addSecs(1800)},
                 120,
                 0,
                 "11-02 02:30 EST",
                 "11-02 03:00 EST"},
        MoveCase{"into the repeated hour from above: its first pass",
                 "America/New_York",
                 {at("America/New_York", 11, 2, 0, 30), at("America/New_York", 11, 2, 0, 30).addSecs(1800)},
                 60,
                 0,
                 "11-02 01:30 EDT",
                 "11-02 01:00 EST"},
        MoveCase{"up into the repeated hour from below: its second pass",
                 "America/New_York",
                 {at("America/New_York", 11, 2, 3), at("America/New_York", 11, 2, 4)},
                 -90,
                 0,
                 "11-02 01:30 EST",
                 "11-02 02:30 EST"},
        MoveCase{"a day back over the autumn change keeps the clock",
                 "America/New_York",
                 {at("America/New_York", 11, 3, 9), at("America/New_York", 11, 3, 10)},
                 0,
                 -2,
                 "11-01 09:00 EDT",
                 "11-01 10:00 EDT"}));

TEST(DragResizes, KeepFifteenMinutesAndMoveTheEdgeThatWasDragged) {
    const QTimeZone tokyo("Asia/Tokyo");
    const Span hour{at("Asia/Tokyo", 3, 5, 10), at("Asia/Tokyo", 3, 5, 11)};
    // Two hours up would put the end at 09:00, before the start, so it stops at 10:15, fifteen
    // minutes after the start that stays fixed.
    EXPECT_EQ(DragTimes::endResized(hour, -120), (Span{hour.start, at("Asia/Tokyo", 3, 5, 10, 15)}));
    // The same limit from the other side: 12:00 would lie past the end at 11:00, so the start
    // stops at 10:45.
    EXPECT_EQ(DragTimes::startResized(hour, 120, tokyo), (Span{at("Asia/Tokyo", 3, 5, 10, 45), hour.end}));
    EXPECT_EQ(DragTimes::endResized(hour, 45), (Span{hour.start, at("Asia/Tokyo", 3, 5, 11, 45)}));
    EXPECT_EQ(DragTimes::startResized(hour, -45, tokyo), (Span{at("Asia/Tokyo", 3, 5, 9, 15), hour.end}));

    // The grid draws a block as long as the event lasts, so the bottom edge moves by exact time and the
    // top edge by the clock.
    const char* york = "America/New_York";
    const Span night{at(york, 11, 2, 0, 30), at(york, 11, 2, 0, 30).addSecs(3600)};  // to 01:30 EDT
    // Sixty exact minutes after 01:30 EDT is the second 01:30 of that night. Counting by the clock
    // would give 02:30 EST.
    EXPECT_EQ(clock(DragTimes::endResized(night, 60).end, york), "11-02 01:30 EST");
    const Span early{at(york, 11, 2, 0, 30), at(york, 11, 2, 4)};
    // By the clock 00:30 plus two hours reads 02:30 EST, although three hours pass. Exact time
    // would give 01:30 EST.
    EXPECT_EQ(clock(DragTimes::startResized(early, 120, QTimeZone(york)).start, york), "11-02 02:30 EST");
}

TEST(DragDays, CountCalendarDaysOfTheZone) {
    const QTimeZone tokyo("Asia/Tokyo");
    // One hour apart but across midnight counts as a day, while the 23 hours within one date in
    // the next check count as none.
    EXPECT_EQ(DragTimes::dayDifference(at("Asia/Tokyo", 3, 5, 23), at("Asia/Tokyo", 3, 6, 0), tokyo), 1);
    EXPECT_EQ(DragTimes::dayDifference(at("Asia/Tokyo", 3, 5, 0), at("Asia/Tokyo", 3, 5, 23), tokyo), 0);
    const QTimeZone berlin("Europe/Berlin");
    // The result is the second date minus the first. Just 59 hours lie between these moments, as
    // the clock skips one on 30 March, so dividing by 24 hours would give two days instead of
    // three.
    EXPECT_EQ(DragTimes::dayDifference(at("Europe/Berlin", 3, 31, 0), at("Europe/Berlin", 3, 28, 12), berlin),
              -3);
}

}  // namespace

}  // namespace drag_times_test
