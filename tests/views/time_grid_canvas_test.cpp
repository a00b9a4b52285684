// The hour canvas driven offscreen: moves and resizes by dragging, double clicks, the context menu,
// hover, and pieces of an event crossing midnight.
#include "logic/time_grid_geometry.h"
#include "support/locale_scopes.h"
#include "support/settable_clock.h"
#include "views/style/app_palette.h"
#include "views/time_grid/time_grid_canvas_view.h"
#include "views/time_grid_test_support.h"

#include <gtest/gtest.h>

namespace time_grid_canvas_test {

namespace {

using namespace time_grid_test;

// A week of 100-point columns (stride 101) at 96 points per hour: 24 points are a quarter hour.
class TimeGridCanvasTest : public ::testing::Test {
protected:
    static constexpr double kStride = 101;

    void SetUp() override {
        m_canvas.setPalette(appPalette(ColorScheme::light));
        // One 56-point gutter and seven strides across; 24 hours down with 14 points of padding
        // above and below, which is why yOf starts at 14. At this full size a test can reach each
        // hour without scrolling.
        m_canvas.resize(56 + 7 * 101, 24 * 96 + 28);
        m_canvas.show();
        setEvents({m_overnight, m_meeting, m_saturday});
    }

    // Fills Monday the 9th to Sunday the 15th, cutting the events into blocks day by day. Each
    // call replaces all the canvas's values, so references to blocks have to be taken after it.
    void setEvents(const QList<CalendarEvent>& events, bool allowsDayDrag = true) {
        TimeGridCanvasView::Values values;
        for (int day = 9; day <= 15; ++day) {
            const TimeGridGeometry::DayBounds bounds =
                TimeGridGeometry::DayBounds::of(tokyo(day), m_zoneTokyo);
            values.columns.append({tokyo(day), day == 11, TimeGridGeometry::dayBlocks(events, bounds, 96)});
        }
        values.allowsDayDrag = allowsDayDrag;
        values.callbacks = m_recorder.callbacks();
        m_canvas.setValues(values);
    }

    // A point of day column `day` (0 = Monday), `x` points into it, at y.
    static QPointF at(int day, double x, double y) { return QPointF(56 + day * kStride + x, y); }
    // The y of a time of day.
    static double yOf(int hour, int minute = 0) { return 14 + (hour + minute / 60.0) * 96; }

    // Compares with the only recorded call, so the recorder must be cleared between gestures. A
    // failed size check leaves just this helper, before an entry is read that may not be there.
    void expectOneCall(const char* kind, const char* id, int minutes, int days, const std::string& context) {
        ASSERT_EQ(m_recorder.calls.size(), 1u) << context;
        EXPECT_EQ(m_recorder.calls[0].kind, kind) << context;
        EXPECT_EQ(m_recorder.calls[0].eventId, QString::fromLatin1(id)) << context;
        EXPECT_EQ(m_recorder.calls[0].minutes, minutes) << context;
        EXPECT_EQ(m_recorder.calls[0].days, days) << context;
    }

    // These come before the canvas because members are built in order and destroyed in reverse:
    // zone, language and clock are in place before the canvas exists and outlast it.
    ApplicationTimeZone m_zone{QStringLiteral("Asia/Tokyo")};
    InterfaceLanguage m_language{QStringLiteral("en")};
    SettableClock m_clock{tokyo(11, 10, 30)};
    const QTimeZone m_zoneTokyo{"Asia/Tokyo"};
    // Runs past midnight and so gives a piece in both the Monday and the Tuesday column. On
    // Tuesday it precedes the meeting, which is why the tests find the meeting as the last block
    // there.
    const CalendarEvent m_overnight = event("overnight", tokyo(9, 22), tokyo(10, 2));
    const CalendarEvent m_meeting = event("meeting", tokyo(10, 10), tokyo(10, 11), "#D50000");
    const CalendarEvent m_saturday = event("saturday", tokyo(14, 14), tokyo(14, 15));
    TimeGridCanvasView m_canvas;
    Recorder m_recorder;
};

TEST_F(TimeGridCanvasTest, MovesSnapToQuarterHoursAndWholeColumns) {
    struct Case {
        double dx;
        double dy;
        std::optional<std::pair<int, int>> minutesAndDays;
    };
    // Dragged distances round to the nearest step, halves away from zero: 12 points are 7.5
    // minutes and give 15, 11 points are 6.9 and give 0, and -36 points are -22.5 and give -30.
    // Sideways, 50.5 points are half a stride and give one day, while 40 give none.
    const Case cases[] = {
        {0, 12, {{15, 0}}},  {0, 11, std::nullopt}, {0, -36, {{-30, 0}}},   {0, 3, std::nullopt},
        {50.5, 0, {{0, 1}}}, {40, 0, std::nullopt}, {-101, 48, {{30, -1}}}, {0, 96, {{60, 0}}},
    };
    const QPointF grab = at(1, 50, yOf(10, 30));
    for (const Case& c : cases) {
        m_recorder.calls.clear();
        // The canvas only reports the move and keeps the values it was given, so the meeting is
        // still at 10:00 for each case and the same grab point works again.
        drag(m_canvas, grab, grab + QPointF(c.dx, c.dy));
        const std::string context = std::to_string(c.dx) + "," + std::to_string(c.dy);
        if (c.minutesAndDays) {
            expectOneCall("move", "meeting", c.minutesAndDays->first, c.minutesAndDays->second, context);
            EXPECT_EQ(m_recorder.calls[0].event, m_meeting) << context;
        } else {
            EXPECT_TRUE(m_recorder.calls.empty()) << context;
        }
        EXPECT_FALSE(m_canvas.drag().has_value()) << context;
    }
}

TEST_F(TimeGridCanvasTest, TheBlockFollowsThePointerUnsnappedUntilTheRelease) {
    const QPointF grab = at(1, 50, yOf(10, 30));
    press(m_canvas, grab);
    moveTo(m_canvas, grab + QPointF(0, 3));
    ASSERT_TRUE(m_canvas.drag().has_value());
    EXPECT_FALSE(m_canvas.drag()->moved);  // 3 points are not yet a drag
    const TimeGridBlock& block = m_canvas.values().columns[1].blocks.last();
    ASSERT_EQ(block.event.id, QStringLiteral("meeting"));
    EXPECT_EQ(m_canvas.displayFrameForBlock(1, block).top(), yOf(10) + 3);
    moveTo(m_canvas, grab + QPointF(0, 17));
    EXPECT_TRUE(m_canvas.drag()->moved);
    // Snapping would have given 24 points here, as 17 points are nearest to one quarter hour.
    EXPECT_EQ(m_canvas.displayFrameForBlock(1, block).top(), yOf(10) + 17);
    moveTo(m_canvas, grab + QPointF(0, 2));  // back near the start: still a drag
    release(m_canvas, grab + QPointF(0, 2));
    EXPECT_TRUE(m_recorder.calls.empty());  // 0 minutes and 0 days
    EXPECT_EQ(m_canvas.displayFrameForBlock(1, block).top(), yOf(10));
}

TEST_F(TimeGridCanvasTest, TheDayShiftStaysWithinTheShownDays) {
    // Released far to the right of the view, the Saturday event moves to Sunday, the last day shown.
    const QPointF grab = at(5, 50, yOf(14, 30));
    const TimeGridBlock& saturday = m_canvas.values().columns[5].blocks.first();
    press(m_canvas, grab);
    // 5000 points are almost 50 columns, but from Saturday, column 5, only one more is shown. To
    // the left the limit is five days, back to Monday.
    moveTo(m_canvas, grab + QPointF(5000, 0));
    ASSERT_TRUE(m_canvas.drag().has_value());
    EXPECT_EQ(m_canvas.drag()->deltaDays, 1);
    EXPECT_LE(m_canvas.displayFrameForBlock(5, saturday).right(), m_canvas.width());
    release(m_canvas, grab + QPointF(5000, 0));
    expectOneCall("move", "saturday", 0, 1, "far right");

    m_recorder.calls.clear();
    drag(m_canvas, grab, grab + QPointF(-5000, 48));
    expectOneCall("move", "saturday", 30, -5, "far left");

    // The day view lets events move only in time.
    setEvents({m_overnight, m_meeting, m_saturday}, false);
    m_recorder.calls.clear();
    // 300 points would be three columns, cut to one by the week's end; with day drags off the
    // shift is 0 and the 48 points down still count as 30 minutes.
    drag(m_canvas, grab, grab + QPointF(300, 48));
    expectOneCall("move", "saturday", 30, 0, "no day drag");
}

TEST_F(TimeGridCanvasTest, EdgesResizeAndTheTopEdgeStopsAtTheMinimumHeight) {
    // A press 2 points inside the edge takes the edge rather than the block. Upward drags give
    // negative minutes, so -30 makes the start earlier and the event longer.
    drag(m_canvas, at(1, 50, yOf(10) + 2), at(1, 50, yOf(10) + 2 - 48));
    expectOneCall("resizeStart", "meeting", -30, 0, "top edge up");

    m_recorder.calls.clear();
    drag(m_canvas, at(1, 50, yOf(11) - 2), at(1, 90, yOf(11) - 2 + 24));
    expectOneCall("resizeEnd", "meeting", 15, 0, "bottom edge down, sideways ignored");

    // Past the bottom the block stays at its minimum height on screen, but the minutes are the drag's.
    m_recorder.calls.clear();
    const TimeGridBlock& meeting = m_canvas.values().columns[1].blocks.last();
    press(m_canvas, at(1, 50, yOf(10) + 2));
    moveTo(m_canvas, at(1, 50, yOf(10) + 2 + 200));
    const QRectF shown = m_canvas.displayFrameForBlock(1, meeting);
    // The bottom edge is the fixed one here: the top stops short of it by the minimum height,
    // though the pointer is already 106 points below it.
    EXPECT_EQ(shown.height(), TimeGridGeometry::minimumBlockHeight(1));
    EXPECT_EQ(shown.bottom(), yOf(11));
    release(m_canvas, at(1, 50, yOf(10) + 2 + 200));
    // 200 points are 125 minutes, which snap to 120, twice the meeting's length.
    expectOneCall("resizeStart", "meeting", 120, 0, "top edge past the bottom");
}

TEST_F(TimeGridCanvasTest, DoubleClicksCreateOnEmptyHoursAndOpenBlocks) {
    struct Case {
        QPointF point;
        std::optional<QDateTime> created;
    };
    // The hour under the pointer is rounded down, so 10.9 hours create at 10:00. Points above or
    // below the day are held to the first or last hour: y 2340 is hour 24.2 and gives 23:00.
    const Case cases[] = {
        {at(2, 30, 14 + 10.9 * 96), tokyo(11, 10)},
        {at(2, 30, 5), tokyo(11, 0)},      // above 00:00
        {at(6, 30, 2340), tokyo(15, 23)},  // below 24:00
        {QPointF(30, 500), std::nullopt},  // the gutter
    };
    for (const Case& c : cases) {
        m_recorder.calls.clear();
        doubleClick(m_canvas, c.point);
        if (c.created) {
            ASSERT_EQ(m_recorder.calls.size(), 1u);
            EXPECT_EQ(m_recorder.calls[0].kind, "create");
            EXPECT_EQ(m_recorder.calls[0].date, *c.created);
        } else {
            EXPECT_TRUE(m_recorder.calls.empty());
        }
        // A double click begins with a press, so this checks that no gesture is left behind to
        // catch the next mouse move.
        EXPECT_FALSE(m_canvas.drag().has_value());
    }

    m_recorder.calls.clear();
    doubleClick(m_canvas, at(1, 50, yOf(10, 30)));
    expectOneCall("open", "meeting", 0, 0, "double click on a block");

    m_recorder.calls.clear();
    // A press and release in one place is a move of nothing and must stay silent; opening takes
    // the double click.
    press(m_canvas, at(1, 50, yOf(10, 30)));
    release(m_canvas, at(1, 50, yOf(10, 30)));
    press(m_canvas, at(3, 50, yOf(10, 30)));  // a single press off the blocks leaves the canvas idle
    EXPECT_FALSE(m_canvas.drag().has_value());
    release(m_canvas, at(3, 50, yOf(10, 30)));
    EXPECT_TRUE(m_recorder.calls.empty());
}

TEST_F(TimeGridCanvasTest, TheRightButtonAsksForAMenuAndStartsNoGesture) {
    const QPointF onMeeting = at(1, 50, yOf(10, 30));
    press(m_canvas, onMeeting, Qt::RightButton);
    // With the left button this distance would move the meeting by an hour.
    moveTo(m_canvas, onMeeting + QPointF(0, 96), Qt::RightButton);
    EXPECT_FALSE(m_canvas.drag().has_value());
    release(m_canvas, onMeeting + QPointF(0, 96), Qt::RightButton);
    EXPECT_TRUE(m_recorder.calls.empty());

    // The menu hangs on the context menu event and not on the right press, which has recorded
    // nothing up to here.
    contextMenu(m_canvas, onMeeting.toPoint());
    ASSERT_EQ(m_recorder.calls.size(), 1u);
    EXPECT_EQ(m_recorder.calls[0].kind, "menu");
    EXPECT_EQ(m_recorder.calls[0].event, m_meeting);
    // The position is in screen coordinates, which a popup menu needs, not in the canvas's own.
    EXPECT_EQ(m_recorder.calls[0].position, m_canvas.mapToGlobal(onMeeting.toPoint()));

    m_recorder.calls.clear();
    contextMenu(m_canvas, at(3, 50, yOf(10)).toPoint());
    EXPECT_TRUE(m_recorder.calls.empty());
}

TEST_F(TimeGridCanvasTest, PiecesOfAnEventCrossingMidnightMoveAndResizeTheWholeEvent) {
    const TimeGridBlock& mondayPiece = m_canvas.values().columns[0].blocks.first();
    const TimeGridBlock& tuesdayPiece = m_canvas.values().columns[1].blocks.first();
    ASSERT_EQ(mondayPiece.event, m_overnight);
    ASSERT_EQ(tuesdayPiece.event, m_overnight);

    // The Tuesday piece's top is midnight, not the event's start: pressing there moves.
    drag(m_canvas, at(1, 50, yOf(0) + 2), at(1, 50, yOf(0) + 2 + 24));
    // The call carries the whole event from 22:00 and not the piece, so the 15 minutes apply to
    // its real start and end.
    expectOneCall("move", "overnight", 15, 0, "cut top edge");
    EXPECT_EQ(m_recorder.calls[0].event, m_overnight);

    // The Monday piece ends at midnight on screen; its bottom edge moves too.
    m_recorder.calls.clear();
    drag(m_canvas, at(0, 50, yOf(24) - 2), at(0, 50, yOf(24) - 2 - 48));
    expectOneCall("move", "overnight", -30, 0, "cut bottom edge");

    // The real end is on Tuesday: only that piece shows the resize.
    m_recorder.calls.clear();
    const QRectF mondayBefore = m_canvas.displayFrameForBlock(0, mondayPiece);
    press(m_canvas, at(1, 50, yOf(2) - 2));
    moveTo(m_canvas, at(1, 50, yOf(2) - 2 + 48));
    EXPECT_EQ(m_canvas.drag()->mode, TimeGridDragMode::resizeBottom);
    EXPECT_EQ(m_canvas.displayFrameForBlock(1, tuesdayPiece).bottom(), yOf(2) + 48);
    EXPECT_EQ(m_canvas.displayFrameForBlock(0, mondayPiece), mondayBefore);
    release(m_canvas, at(1, 50, yOf(2) - 2 + 48));
    expectOneCall("resizeEnd", "overnight", 30, 0, "real end");
}

TEST_F(TimeGridCanvasTest, HoverReportsTheBlockAndShowsTheResizeCursorOnEdges) {
    moveTo(m_canvas, at(1, 50, yOf(10, 30)), Qt::NoButton);
    ASSERT_FALSE(m_recorder.hovers.empty());
    EXPECT_EQ(m_recorder.hovers.back(), QStringLiteral("meeting"));
    EXPECT_EQ(m_canvas.cursor().shape(), Qt::ArrowCursor);
    moveTo(m_canvas, at(1, 50, yOf(10) + 3), Qt::NoButton);
    EXPECT_EQ(m_canvas.cursor().shape(), Qt::SizeVerCursor);
    // The cut top of the Tuesday piece is no edge to resize.
    moveTo(m_canvas, at(1, 50, yOf(0) + 3), Qt::NoButton);
    EXPECT_EQ(m_recorder.hovers.back(), QStringLiteral("overnight"));
    EXPECT_EQ(m_canvas.cursor().shape(), Qt::ArrowCursor);
    moveTo(m_canvas, at(3, 50, yOf(10)), Qt::NoButton);
    EXPECT_EQ(m_recorder.hovers.back(), std::nullopt);
    // A press hides the card before anything else.
    const size_t before = m_recorder.hovers.size();
    press(m_canvas, at(1, 50, yOf(10, 30)));
    release(m_canvas, at(1, 50, yOf(10, 30)));
    // One report in all: the press clears the hover and the release adds nothing.
    ASSERT_EQ(m_recorder.hovers.size(), before + 1);
    EXPECT_EQ(m_recorder.hovers.back(), std::nullopt);
}

}  // namespace

}  // namespace time_grid_canvas_test
