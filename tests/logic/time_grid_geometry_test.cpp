// The arithmetic of the time grid: columns, hours, blocks cut to their day, drags and new-event times.
#include "logic/time_grid_geometry.h"
#include "support/event_builder.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace time_grid_geometry_test {

namespace {

namespace G = TimeGridGeometry;

const QTimeZone kTokyo("Asia/Tokyo");

QDateTime tokyo(int day, int hour, int minute = 0, int second = 0) {
    return juneInTokyo(day, hour, minute, second);
}

CalendarEvent event(const char* id, const QDateTime& start, const QDateTime& end) {
    return timedEvent(id, start, end);
}

TEST(TimeGridGeometry, ColumnArithmetic) {
    const G::Columns week = G::columns(1000, 56, 7);
    EXPECT_NEAR(week.width, 133.857, 0.001);
    EXPECT_NEAR(week.stride(), 134.857, 0.001);
    EXPECT_NEAR(week.left(6) + week.width + 1, 1000, 1e-9);  // the last separator ends at the edge
    EXPECT_EQ(week.indexAt(55.9), std::nullopt);             // the gutter
    EXPECT_EQ(week.indexAt(56), 0);
    EXPECT_EQ(week.indexAt(56 + week.width + 0.5), 0);  // a separator belongs to the column on its left
    EXPECT_EQ(week.indexAt(56 + week.stride()), 1);
    EXPECT_EQ(week.indexAt(1000), std::nullopt);

    const G::Columns cramped = G::columns(60, 56, 7);
    EXPECT_EQ(cramped.width, 1);
    EXPECT_EQ(cramped.stride(), 2);

    // Without columns the widths are those of one column, but no x lies in a column.
    const G::Columns none = G::columns(500, 56, 0);
    EXPECT_EQ(none.width, 500 - 56 - 1);
    EXPECT_EQ(none.indexAt(100), std::nullopt);
}

// Right to left the row is mirrored: the gutter at the right edge, the first day next to it, each
// separator on its column's left; a point maps back to the column drawn under it.
TEST(TimeGridGeometry, RightToLeftColumnsMirrorTheRow) {
    const G::Columns ltr = G::columns(1000, 56, 7);
    const G::Columns rtl = G::columns(1000, 56, 7, true);
    EXPECT_EQ(rtl.width, ltr.width);
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(rtl.left(i), 1000 - ltr.left(i) - ltr.width, 1e-9) << i;
    }
    EXPECT_NEAR(rtl.left(0) + rtl.width, 1000 - 56, 1e-9) << "the first day ends at the gutter";
    EXPECT_NEAR(rtl.left(6) - 1, 0, 1e-9) << "the last separator starts at the left edge";
    EXPECT_EQ(rtl.dayStep(), -rtl.stride());

    struct Hit {
        double x;
        std::optional<int> column;
    };
    const Hit hits[] = {
        {1000 - 56, std::nullopt},           // the gutter's inner edge
        {999, std::nullopt},                 // inside the gutter
        {1000 - 56 - 0.5, 0},                // the first day's rightmost point
        {rtl.left(0), 0},                    // its left edge
        {rtl.left(0) - 0.5, 0},              // its separator, on its left
        {rtl.left(1) + rtl.width - 0.5, 1},  // the next day
        {rtl.left(6), 6},                    // the last day
        {0.2, 6},                            // its separator at the edge
        {-1, std::nullopt},
    };
    for (const Hit& hit : hits) {
        EXPECT_EQ(rtl.indexAt(hit.x), hit.column) << hit.x;
    }
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(rtl.indexAt(rtl.left(i) + rtl.width / 2), i);
        EXPECT_EQ(ltr.indexAt(ltr.left(i) + ltr.width / 2), i);
    }

    // A drag towards the later days counts up whichever way they lie; blocks follow the shown step.
    EXPECT_EQ(G::dayShift(-rtl.stride(), rtl.dayStep(), 2, 7), 1);
    EXPECT_EQ(G::dayShift(rtl.stride() * 2, rtl.dayStep(), 2, 7), -2);
    const QRectF frame(500, 200, 50, 96);
    EXPECT_EQ(G::displayedFrame(frame, TimeGridDragMode::move, 0, 1, rtl.dayStep(), 18),
              frame.translated(-rtl.stride(), 0));

    // The first sub-column of an overlap lies at the day's leading (right) edge.
    const G::Columns wide = G::columns(56 + 7 * 101, 56, 7, true);  // 100-point columns
    TimeGridBlock block;
    block.y = 960;
    block.height = 96;
    block.columnCount = 2;
    EXPECT_EQ(G::blockFrame(wide, 0, block, 14, 1), QRectF(wide.left(0) + 52, 974, 48, 96));
    block.column = 1;
    EXPECT_EQ(G::blockFrame(wide, 0, block, 14, 1), QRectF(wide.left(0) + 2, 974, 48, 96));
}

TEST(TimeGridGeometry, HoursAndSteps) {
    EXPECT_EQ(G::effectiveHourHeight(20, 1), 40);
    EXPECT_EQ(G::effectiveHourHeight(300, 1), 160);
    EXPECT_EQ(G::effectiveHourHeight(96, 1.5), 144);
    EXPECT_EQ(G::contentHeight(96), 24 * 96 + 28);
    EXPECT_EQ(G::hourLineY(10, 96), 974.5);
    EXPECT_EQ(G::hourLineY(10, 40), 414.5);
    EXPECT_EQ(G::hoursToDraw(500, 700, 96), std::make_pair(4, 8));
    EXPECT_EQ(G::hoursToDraw(0, 30, 96), std::make_pair(0, 1));
    EXPECT_EQ(G::hoursToDraw(2300, 2400, 96), std::make_pair(22, 23));
    EXPECT_EQ(G::minimumBlockHeight(1), 18);
    EXPECT_EQ(G::minimumBlockHeight(1.5), 25);

    struct Snap {
        double deltaY;
        int minutes;
    };
    // A quarter of an hour is 24 points at 96 points per hour; halves go away from zero.
    for (const Snap& snap : {Snap{12, 15}, Snap{11, 0}, Snap{-36, -30}, Snap{-12, -15}, Snap{35.9, 15},
                             Snap{3, 0}, Snap{96, 60}, Snap{-1000, -630}}) {
        EXPECT_EQ(G::snappedMinutes(snap.deltaY, 96), snap.minutes) << snap.deltaY;
    }
}

TEST(TimeGridGeometry, DayShiftStaysWithinTheShownColumns) {
    struct Case {
        double deltaX;
        int pressedColumn;
        int columnCount;
        int days;
    };
    const double stride = 100;
    const Case cases[] = {
        {39, 2, 7, 0},   {50, 2, 7, 1},     {-50, 2, 7, -1},  {-49, 2, 7, 0},
        {5000, 5, 7, 1}, {-5000, 5, 7, -5}, {5000, 6, 7, 0},  {-5000, 0, 7, 0},
        {5000, 0, 1, 0}, {260, 3, 7, 3},    {-260, 3, 7, -3}, {301, 3, 7, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(G::dayShift(c.deltaX, stride, c.pressedColumn, c.columnCount), c.days)
            << c.deltaX << " from column " << c.pressedColumn << " of " << c.columnCount;
    }
}

TEST(TimeGridGeometry, BlockFramesAndTheirDragFeedback) {
    const G::Columns columns = G::columns(56 + 7 * 101, 56, 7);  // 100-point columns
    TimeGridBlock block;
    block.y = 960;
    block.height = 96;
    EXPECT_EQ(G::blockFrame(columns, 2, block, 14, 1), QRectF(56 + 202, 974, 98, 96));

    block.column = 4;
    block.columnCount = 5;  // 20-point sub-columns: never narrower than 20 even with the gap
    EXPECT_EQ(G::blockFrame(columns, 0, block, 14, 1), QRectF(56 + 80, 974, 20, 96));
    block.column = 0;
    block.columnCount = 0;  // counts as 1
    EXPECT_EQ(G::blockFrame(columns, 0, block, 14, 1).width(), 98);

    block.height = 8;  // five minutes at 96 points per hour
    EXPECT_EQ(G::blockFrame(columns, 0, block, 14, 1).height(), 18);

    const QRectF frame(100, 200, 50, 96);
    EXPECT_EQ(G::displayedFrame(frame, TimeGridDragMode::move, 30, 2, 101, 18), QRectF(302, 230, 50, 96));
    EXPECT_EQ(G::displayedFrame(frame, TimeGridDragMode::resizeTop, -40, 0, 101, 18),
              QRectF(100, 160, 50, 136));
    // The top edge follows the pointer down only until the block is at its minimum height.
    EXPECT_EQ(G::displayedFrame(frame, TimeGridDragMode::resizeTop, 500, 0, 101, 18),
              QRectF(100, 278, 50, 18));
    EXPECT_EQ(G::displayedFrame(frame, TimeGridDragMode::resizeBottom, -500, 0, 101, 18),
              QRectF(100, 200, 50, 18));
    EXPECT_EQ(G::displayedFrame(frame, TimeGridDragMode::resizeBottom, 24, 3, 101, 18),
              QRectF(100, 200, 50, 120));
}

TEST(TimeGridGeometry, WhatAPressGrabs) {
    using Mode = TimeGridDragMode;
    TimeGridBlock whole;
    TimeGridBlock cutAtStart;
    cutAtStart.startsBeforeDay = true;
    TimeGridBlock cutAtEnd;
    cutAtEnd.endsAfterDay = true;
    struct Case {
        const char* name;
        QRectF frame;
        double y;
        const TimeGridBlock* block;
        Mode mode;
    };
    const QRectF small(0, 100, 50, 18);
    const QRectF tiny(0, 100, 50, 16);
    const QRectF tall(0, 100, 50, 96);
    const Case cases[] = {
        {"top zone", small, 108, &whole, Mode::resizeTop},
        {"bottom zone", small, 110, &whole, Mode::resizeBottom},
        {"the two points between", small, 109, &whole, Mode::move},
        {"overlapping zones: the top wins", tiny, 108, &whole, Mode::resizeTop},
        {"8 below the top of a tall block", tall, 108, &whole, Mode::resizeTop},
        {"9 below the top of a tall block", tall, 109, &whole, Mode::move},
        {"cut top edge moves", tall, 102, &cutAtStart, Mode::move},
        {"real bottom edge of a piece cut at its top", tall, 192, &cutAtStart, Mode::resizeBottom},
        {"cut bottom edge moves", tall, 192, &cutAtEnd, Mode::move},
        {"real top edge of a piece cut at its bottom", tall, 102, &cutAtEnd, Mode::resizeTop},
        {"short piece cut at its top, in both zones", tiny, 108, &cutAtStart, Mode::resizeBottom},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(G::dragModeAt(c.frame, c.y, *c.block), c.mode) << c.name;
    }
}

TEST(TimeGridGeometry, BlocksAreCutToTheirDay) {
    const G::DayBounds monday = G::DayBounds::of(tokyo(9, 0), kTokyo);
    const G::DayBounds tuesday = G::DayBounds::of(tokyo(10, 0), kTokyo);
    EXPECT_EQ(monday.end, tuesday.start);

    // Seconds do not move the top, but the length keeps them.
    const G::VerticalSpan plain = G::verticalSpan(tokyo(9, 9, 20), tokyo(9, 10, 50), monday, 96);
    EXPECT_DOUBLE_EQ(plain.y, 896);
    EXPECT_DOUBLE_EQ(plain.height, 144);
    const G::VerticalSpan seconds = G::verticalSpan(tokyo(9, 9, 20, 45), tokyo(9, 10, 50), monday, 96);
    EXPECT_DOUBLE_EQ(seconds.y, 896);
    EXPECT_DOUBLE_EQ(seconds.height, 144 - 45.0 / 3600 * 96);
    EXPECT_FALSE(seconds.startsBeforeDay || seconds.endsAfterDay);

    const CalendarEvent overnight = event("overnight", tokyo(9, 22), tokyo(10, 2));
    const CalendarEvent early = event("early", tokyo(10, 1), tokyo(10, 3));
    const CalendarEvent untilMidnight = event("untilMidnight", tokyo(9, 23), tokyo(10, 0));
    const CalendarEvent zeroAtMidnight = event("zeroAtMidnight", tokyo(10, 0), tokyo(10, 0));

    const QList<TimeGridBlock> mondayBlocks =
        G::dayBlocks({overnight, early, untilMidnight, zeroAtMidnight}, monday, 96);
    ASSERT_EQ(mondayBlocks.size(), 2);
    EXPECT_EQ(mondayBlocks[0], (TimeGridBlock{overnight, 0, 2, 22 * 96, 2 * 96, false, true}));
    EXPECT_EQ(mondayBlocks[1], (TimeGridBlock{untilMidnight, 1, 2, 23 * 96, 96, false, false}));

    // The piece after midnight keeps the whole event; only the planner and the geometry see it cut,
    // so it overlaps the 01:00 event but not the one that only ended at midnight.
    const QList<TimeGridBlock> tuesdayBlocks =
        G::dayBlocks({overnight, early, untilMidnight, zeroAtMidnight}, tuesday, 96);
    ASSERT_EQ(tuesdayBlocks.size(), 3);
    EXPECT_EQ(tuesdayBlocks[0], (TimeGridBlock{overnight, 0, 2, 0, 2 * 96, true, false}));
    EXPECT_EQ(tuesdayBlocks[1], (TimeGridBlock{zeroAtMidnight, 1, 2, 0, 0, false, false}));
    EXPECT_EQ(tuesdayBlocks[2], (TimeGridBlock{early, 1, 2, 96, 2 * 96, false, false}));
}

TEST(TimeGridGeometry, APieceCutAtBothEndsFillsItsDayWhateverTheDayLength) {
    const QTimeZone newYork("America/New_York");
    const auto at = [&](int month, int day, int hour) {
        return QDateTime(QDate(2025, month, day), QTime(hour, 0), newYork).toUTC();
    };
    const CalendarEvent longEvent = event("long", at(11, 1, 22), at(11, 3, 2));
    // The first Sunday of November has 25 hours; the grid still shows it as 00:00 to 24:00.
    const QList<TimeGridBlock> blocks =
        G::dayBlocks({longEvent}, G::DayBounds::of(at(11, 2, 0), newYork), 40);
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].y, 0);
    EXPECT_EQ(blocks[0].height, 24 * 40);
    EXPECT_TRUE(blocks[0].startsBeforeDay && blocks[0].endsAfterDay);
}

TEST(TimeGridGeometry, NewEventsStartOnTheHourPressed) {
    EXPECT_EQ(G::hourAt(14 + 10.9 * 96, 96), 10);
    EXPECT_EQ(G::hourAt(5, 96), 0);      // the band above 00:00
    EXPECT_EQ(G::hourAt(2340, 96), 23);  // the band below 24:00
    EXPECT_EQ(G::startOfHour(tokyo(11, 0), 10, kTokyo), tokyo(11, 10));

    const QTimeZone newYork("America/New_York");
    const QDateTime march9 = QDate(2025, 3, 9).startOfDay(newYork);
    // 02:00 does not exist that day: the clocks jump from 02:00 EST to 03:00 EDT (07:00 UTC).
    EXPECT_EQ(G::startOfHour(march9, 2, newYork),
              QDateTime(QDate(2025, 3, 9), QTime(7, 0), QTimeZone::utc()));
    EXPECT_EQ(G::startOfHour(march9, 3, newYork),
              QDateTime(QDate(2025, 3, 9), QTime(7, 0), QTimeZone::utc()));
    // 01:00 comes twice on 2 November: the first pass is 01:00 EDT (05:00 UTC).
    const QDateTime november2 = QDate(2025, 11, 2).startOfDay(newYork);
    EXPECT_EQ(G::startOfHour(november2, 1, newYork),
              QDateTime(QDate(2025, 11, 2), QTime(5, 0), QTimeZone::utc()));
}

TEST(TimeGridGeometry, FirstScrollHour) {
    const QList<QDateTime> week = {tokyo(9, 0), tokyo(10, 0), tokyo(11, 0)};
    EXPECT_EQ(G::initialScrollHour(week, tokyo(10, 0, 30), kTokyo), 0);
    EXPECT_EQ(G::initialScrollHour(week, tokyo(10, 15, 10), kTokyo), 14);
    EXPECT_EQ(G::initialScrollHour(week, tokyo(20, 15, 10), kTokyo), 8);
}

}  // namespace

}  // namespace time_grid_geometry_test
