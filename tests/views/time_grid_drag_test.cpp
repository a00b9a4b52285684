// Drags on the week view ending in the state's writes: what the grid shows at once and what the fake
// Google server holds afterwards, for whole blocks, the second piece of an overnight event and edges.
#include "support/patience.h"
#include "week_fixture.h"

namespace time_grid_drag_test {

namespace {

class TimeGridDragTest : public WeekFixture {
protected:
    // Waits until the server holds the times.
    bool storedAt(const QString& id, const QDateTime& start, const QDateTime& end) {
        return QTest::qWaitFor([&] { return storedTimes(id) == std::make_pair(start, end); },
                               kTestPatienceMs);
    }
};

TEST_F(TimeGridDragTest, DraggedBlocksShowTheirNewPlaceAtOnceAndReachTheServer) {
    const QString standup =
        addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    showWeek();

    // A day to the right and an hour later.
    mark();
    dragBlock(QStringLiteral("Standup"), 1, 1, 60);
    EXPECT_EQ(blocksByColumn()[1], QStringList()) << "moved at once, before the server answers";
    ASSERT_TRUE(blockOf(QStringLiteral("Standup"), 2).has_value());
    EXPECT_DOUBLE_EQ(blockOf(QStringLiteral("Standup"), 2)->second.y, 10 * canvas().values().hourHeight);
    ASSERT_TRUE(storedAt(standup, tokyo(2024, 3, 6, 10), tokyo(2024, 3, 6, 10, 30)));
    ASSERT_FALSE(bodiesSinceMark().isEmpty());
    EXPECT_EQ(keysOf(bodiesSinceMark().first()), (QStringList{"end", "start"}))
        << "a drag writes only the times";
    EXPECT_TRUE(
        writesSinceMark().first().startsWith(QStringLiteral("PATCH /calendars/a@example.com/events/")));
    EXPECT_TRUE(writesSinceMark().first().contains(QStringLiteral("sendUpdates=none")))
        << "guests are not told";

    // The bottom edge half an hour down: only the end moves.
    settle();
    dragBlock(QStringLiteral("Standup"), 2, 0, 30,
              canvas().frameForBlock(2, blockOf("Standup", 2)->second).height() - 3);
    EXPECT_TRUE(storedAt(standup, tokyo(2024, 3, 6, 10), tokyo(2024, 3, 6, 11)));

    // The top edge a quarter of an hour up: only the start moves.
    settle();
    dragBlock(QStringLiteral("Standup"), 2, 0, -15, 3);
    EXPECT_TRUE(storedAt(standup, tokyo(2024, 3, 6, 9, 45), tokyo(2024, 3, 6, 11)));
    EXPECT_FALSE(m_state->errorMessage->has_value());
}

// A monthly series on the second Saturday, its block of 9 March dragged onto Friday the 8th with "All
// events", on the server and in the local calendar: each month's occurrence goes to the Friday before its
// second Saturday (7 June, before the 8th; not the second Friday, the 14th).
TEST_F(TimeGridDragTest, ASecondSaturdayDraggedOntoTheFridayBeforeMovesEveryMonthsOccurrence) {
    addSecondSaturdays(QStringLiteral("Club"), false);
    addSecondSaturdays(QStringLiteral("Local club"), true);
    showWeek();
    for (const bool local : {false, true}) {
        const QString summary = local ? QStringLiteral("Local club") : QStringLiteral("Club");
        SCOPED_TRACE(summary.toStdString());
        dragBlock(summary, 5, -1, 0);
        expectEveryMonthOnTheFridayBefore(summary, local);
        drainEvents();
        EXPECT_TRUE(blockOf(summary, 4).has_value()) << "shown on Friday";
    }
}

TEST_F(TimeGridDragTest, WhileTheDragLastsTheBlockShowsTheTimesItWillGet) {
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    showWeek();
    const auto grabbed = [this] {
        return canvas().displayedEvent(blockOf(QStringLiteral("Standup"), 1)->second);
    };
    const QRectF frame = canvas().frameForBlock(1, blockOf(QStringLiteral("Standup"), 1)->second);
    const double hour = canvas().values().hourHeight;
    struct Step {
        const char* name;
        QPointF grab;
        QPointF to;
        QDateTime start;
        QDateTime end;
    };
    const Step steps[] = {
        {"moved down an hour and a day on", frame.center(),
         frame.center() + QPointF(canvas().columnGeometry().stride(), hour), tokyo(2024, 3, 6, 10),
         tokyo(2024, 3, 6, 10, 30)},
        {"the bottom edge down half an hour", QPointF(frame.center().x(), frame.bottom() - 3),
         QPointF(frame.center().x(), frame.bottom() - 3 + hour / 2), tokyo(2024, 3, 5, 9),
         tokyo(2024, 3, 5, 10)},
        {"the top edge up a quarter", QPointF(frame.center().x(), frame.top() + 3),
         QPointF(frame.center().x(), frame.top() + 3 - hour / 4), tokyo(2024, 3, 5, 8, 45),
         tokyo(2024, 3, 5, 9, 30)},
    };
    for (const Step& step : steps) {
        time_grid_test::press(canvas(), step.grab);
        time_grid_test::moveTo(canvas(), (step.grab + step.to) / 2);
        time_grid_test::moveTo(canvas(), step.to);
        const CalendarEvent shown = grabbed();
        EXPECT_EQ(shown.start, step.start) << step.name;
        EXPECT_EQ(shown.end, step.end) << step.name;
        // Let go where it started: nothing is written and the block shows its own times again.
        time_grid_test::moveTo(canvas(), step.grab);
        time_grid_test::release(canvas(), step.grab);
        drainEvents();
        EXPECT_EQ(grabbed().start, tokyo(2024, 3, 5, 9)) << step.name;
    }
}

TEST_F(TimeGridDragTest, ThePieceAfterMidnightMovesTheWholeEventAlsoFromItsCutEdge) {
    const QString release = addTimed(QStringLiteral("Release"), tokyo(2024, 3, 6, 22), tokyo(2024, 3, 7, 2));
    showWeek();
    ASSERT_TRUE(blockOf(QStringLiteral("Release"), 3)->second.startsBeforeDay);

    // Grabbed just below the top of Thursday's piece, where it was cut at midnight: that edge is not the
    // event's, so the press moves the event instead of resizing it.
    dragBlock(QStringLiteral("Release"), 3, 0, 60, 3);
    EXPECT_TRUE(blockOf(QStringLiteral("Release"), 2).has_value());
    EXPECT_DOUBLE_EQ(blockOf(QStringLiteral("Release"), 3)->second.height, 3 * canvas().values().hourHeight);
    ASSERT_TRUE(storedAt(release, tokyo(2024, 3, 6, 23), tokyo(2024, 3, 7, 3)));

    // Moved by the second piece to the next day: both pieces shift one column.
    settle();
    dragBlock(QStringLiteral("Release"), 3, 1, 0);
    EXPECT_EQ(blocksByColumn()[2], QStringList());
    EXPECT_EQ(blocksByColumn()[3], QStringList{QStringLiteral("Release")});
    EXPECT_EQ(blocksByColumn()[4], QStringList{QStringLiteral("Release")});
    EXPECT_TRUE(storedAt(release, tokyo(2024, 3, 7, 23), tokyo(2024, 3, 8, 3)));

    // The bottom edge of the later piece is the event's end: it resizes.
    settle();
    const double height = canvas().frameForBlock(4, blockOf("Release", 4)->second).height();
    dragBlock(QStringLiteral("Release"), 4, 0, 60, height - 3);
    EXPECT_TRUE(storedAt(release, tokyo(2024, 3, 7, 23), tokyo(2024, 3, 8, 4)));
}

// Right to left the days run leftwards from the gutter at the right: a block dragged onto the column at
// its left goes to the next day, the one under the pointer, and is drawn under the pointer on its way; a
// double click next to the gutter creates on the week's first day.
TEST_F(TimeGridDragTest, RightToLeftDragsFollowThePointer) {
    const QString standup =
        addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    showWeek();
    m_view->setLayoutDirection(Qt::RightToLeft);
    drainEvents();
    const TimeGridGeometry::Columns columns = canvas().columnGeometry();
    ASSERT_LT(columns.left(2), columns.left(1)) << "Wednesday at the left of Tuesday";
    const TimeGridBlock block = blockOf(QStringLiteral("Standup"), 1)->second;
    const QPointF from = canvas().frameForBlock(1, block).center();
    ASSERT_EQ(columns.indexAt(from.x()), 1);
    const double hour = canvas().values().hourHeight;
    const QPointF to(columns.left(2) + columns.width / 2, from.y() + hour);

    time_grid_test::press(canvas(), from);
    time_grid_test::moveTo(canvas(), (from + to) / 2);
    time_grid_test::moveTo(canvas(), to);
    EXPECT_TRUE(canvas().displayFrameForBlock(1, block).contains(to)) << "drawn under the pointer";
    EXPECT_EQ(canvas().displayedEvent(block).start, tokyo(2024, 3, 6, 10));
    time_grid_test::release(canvas(), to);
    drainEvents();
    EXPECT_TRUE(storedAt(standup, tokyo(2024, 3, 6, 10), tokyo(2024, 3, 6, 10, 30)));

    settle();
    time_grid_test::doubleClick(canvas(), QPointF(canvas().width() - TimeGridGeometry::kGutterWidth - 5,
                                                  canvas().values().topPadding + 14.5 * hour));
    EXPECT_EQ(m_created, QList<QDateTime>{tokyo(2024, 3, 4, 14)});
}

}  // namespace

}  // namespace time_grid_drag_test
