// The editor as the main window opens it from the week view: a double-click on an empty hour opens a
// new event there, one on a block opens that event, and a second request while it is up opens no second
// editor.
#include "app/main_window.h"
#include "app/main_window_modals.h"
#include "state/event_editor_model.h"
#include "support/patience.h"
#include "views/editor/event_edit_view.h"
#include "views/week_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace editor_from_week_view_test {

namespace {

class EditorFromWeekViewTest : public WeekFixture {
protected:
    void openWeek() {
        loadState(tokyo(2024, 3, 6, 12));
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

}  // namespace

}  // namespace editor_from_week_view_test
