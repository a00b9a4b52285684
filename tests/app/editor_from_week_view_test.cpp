// The editor as the main window opens it from the week view: a double-click on an empty hour opens a
// new event there, one on a block opens that event, and a second request while it is up opens no second
// editor. The hour double-clicked in the week or the day view is the new event's start; the month view's
// day and the new-event request start at the editor's own hour.
#include "app/main_window.h"
#include "app/main_window_modals.h"
#include "state/event_editor_model.h"
#include "support/patience.h"
#include "views/editor/event_edit_view.h"
#include "views/month/month_view.h"
#include "views/week_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace editor_from_week_view_test {

namespace {

class EditorFromWeekViewTest : public WeekFixture {
protected:
    void openWeek(const QDateTime& anchor = tokyo(2024, 3, 6, 12)) {
        loadState(anchor);
        m_window = std::make_unique<MainWindow>(*m_state);
        MainWindowModals::Makers makers;
        makers.editor = &EventEditView::make;
        m_window->modals().setMakers(makers);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_state->switchViewMode(CalendarViewMode::week);
        auto* week = qobject_cast<WeekView*>(m_window->calendarView());
        ASSERT_NE(week, nullptr);
        m_grid = week->grid();
        canvas().setFixedHeight(int(canvas().contentHeight()));
        settle();
    }
    // Double-clicks `hours` hour heights below 00:00 in the day column `column` of the shown time grid
    // and waits for the editor.
    void doubleClickHour(int column, double hours) {
        auto* grid = m_window->calendarView()->findChild<TimeGridView*>();
        ASSERT_NE(grid, nullptr);
        m_grid = grid;
        canvas().setFixedHeight(int(canvas().contentHeight()));
        drainEvents();
        const TimeGridCanvasView::Values& values = canvas().values();
        time_grid_test::doubleClick(canvas(), QPointF(canvas().columnGeometry().left(column) + 5,
                                                      values.topPadding + hours * values.hourHeight));
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor() != nullptr; }, kTestPatienceMs));
    }
    [[nodiscard]] EventEditView* editor() const {
        return qobject_cast<EventEditView*>(m_window->modals().sheet());
    }
    void closeEditor() {
        QTest::mouseClick(editor()->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_window->modals().sheet() == nullptr; }, kTestPatienceMs));
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(EditorFromWeekViewTest, AnEmptyHourOpensANewEventThereAndABlockItsEvent) {
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 9, 30));
    openWeek();
    const double hour = canvas().values().hourHeight;
    time_grid_test::doubleClick(
        canvas(), QPointF(canvas().columnGeometry().left(4) + 5, canvas().values().topPadding + 10.2 * hour));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor() != nullptr; }, kTestPatienceMs));
    EXPECT_FALSE(editor()->model().isEditing());
    EXPECT_EQ(editor()->model().start.value(), tokyo(2024, 3, 8, 10));
    EXPECT_EQ(QApplication::activeModalWidget(), editor());

    // A second request while the editor is up opens no second one.
    EventEditView* first = editor();
    m_window->presentNewEventEditor(tokyo(2024, 3, 9, 15));
    drainEvents();
    EXPECT_EQ(editor(), first);
    EXPECT_EQ(m_window->findChildren<EventEditView*>().size(), 1);
    closeEditor();

    time_grid_test::doubleClick(canvas(), centreOf(QStringLiteral("Standup"), 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor() != nullptr; }, kTestPatienceMs));
    EXPECT_TRUE(editor()->model().isEditing());
    EXPECT_EQ(editor()->model().summary.value(), QStringLiteral("Standup"));
    EXPECT_EQ(editor()->headerLabel()->text(), QStringLiteral("Edit event"));
    closeEditor();
}

TEST_F(EditorFromWeekViewTest, TheDoubleClickedHourOfTheWeekOrTheDayStartsTheNewEvent) {
    openWeek();  // Monday 4 to Sunday 10 March; Saturday 9 in the day view
    m_state->defaultEventDurationMinutes = 45;
    struct Case {
        const char* name;
        CalendarViewMode mode;
        int column;
        double hours;  // below the 00:00 line, in hour heights
        QDateTime now;
        QDateTime start;
    };
    const double above = -0.1;  // in the band above the 00:00 line
    const double below = 24.1;  // in the band below the 24:00 line
    const Case cases[] = {
        {"an evening hour", CalendarViewMode::week, 5, 20.2, tokyo(2024, 3, 4, 8), tokyo(2024, 3, 9, 20)},
        {"the half hour", CalendarViewMode::week, 2, 21.5, tokyo(2024, 3, 4, 8), tokyo(2024, 3, 6, 21)},
        {"today, not the next hour", CalendarViewMode::week, 0, 23.5, tokyo(2024, 3, 4, 21, 10),
         tokyo(2024, 3, 4, 23)},
        {"today, before the next hour", CalendarViewMode::week, 0, 7.9, tokyo(2024, 3, 4, 8),
         tokyo(2024, 3, 4, 7)},
        {"above 00:00", CalendarViewMode::week, 3, above, tokyo(2024, 3, 4, 8), tokyo(2024, 3, 7, 0)},
        {"below 24:00", CalendarViewMode::week, 4, below, tokyo(2024, 3, 4, 8), tokyo(2024, 3, 8, 23)},
        {"the day view", CalendarViewMode::day, 0, 15.5, tokyo(2024, 3, 4, 8), tokyo(2024, 3, 9, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_clock.set(c.now);
        m_state->anchorDate = c.mode == CalendarViewMode::day ? tokyo(2024, 3, 9, 12) : tokyo(2024, 3, 6, 12);
        m_state->switchViewMode(c.mode);
        settle();
        doubleClickHour(c.column, c.hours);
        EXPECT_FALSE(editor()->model().isEditing());
        EXPECT_EQ(editor()->model().start.value(), c.start)
            << editor()->model().start->toString().toStdString();
        EXPECT_EQ(editor()->model().end.value(), c.start.addSecs(45 * 60));
        EXPECT_FALSE(editor()->model().hasUnsavedChanges());
        closeEditor();
    }

    // The month view's day, and the new-event request on the selected day, keep the editor's own hour:
    // 10:00, or today the next full hour.
    m_clock.set(tokyo(2024, 3, 4, 21, 10));
    m_state->switchViewMode(CalendarViewMode::month);
    auto* month = qobject_cast<MonthView*>(m_window->calendarView());
    ASSERT_NE(month, nullptr);
    drainEvents();
    const auto cell = std::find_if(month->cells().begin(), month->cells().end(),
                                   [](const MonthView::Cell& c) { return c.day == tokyo(2024, 3, 8); });
    ASSERT_NE(cell, month->cells().end());
    const QRectF day = month->cellRect(int(cell - month->cells().begin()));
    time_grid_test::doubleClick(*month, day.bottomRight() - QPointF(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor() != nullptr; }, kTestPatienceMs));
    EXPECT_EQ(editor()->model().start.value(), tokyo(2024, 3, 8, 10));
    closeEditor();
    m_state->selectedDate = tokyo(2024, 3, 4);
    m_state->newEventRequest = m_state->newEventRequest.value() + 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor() != nullptr; }, kTestPatienceMs));
    EXPECT_EQ(editor()->model().start.value(), tokyo(2024, 3, 4, 22));
    EXPECT_EQ(editor()->model().end.value(), tokyo(2024, 3, 4, 22, 45));
    closeEditor();
}

}  // namespace

}  // namespace editor_from_week_view_test
