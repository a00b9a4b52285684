// The editor over the main window: a save that writes nothing keeps it open, and the main window's
// error alert comes up above it and can be answered.
#include "state/event_editor_fixture.h"

#include "app/main_window.h"
#include "app/main_window_modals.h"
#include "views/editor/event_edit_view.h"
#include "views/editor/event_title_field.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace event_editor_window_test {

namespace {

// Types a title into an editor opened over a real main window and saves it while there is no
// calendar to hold the event. The failed save must reach the user as the window's error alert,
// stacked above the modal editor, and answering it must lead back to the editor with its text
// intact.
class EventEditorWindowTest : public EventEditorFixture {};

TEST_F(EventEditorWindowTest, AFailedSaveKeepsTheEditorOpenUnderAnAnswerableErrorAlert) {
    m_state->calendars = QList<CalendarInfo>();  // nowhere to put a new event
    MainWindow window(*m_state);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int dismissals = 0;
    EventEditView::Inputs inputs;
    inputs.initialDate = at("Asia/Tokyo", 2026, 4, 20, 0);
    inputs.onDismiss = [&] { ++dismissals; };
    // The editor is a child of the window and also deletes itself on close, so the test never
    // deletes it.
    auto* editor = new EventEditView(*m_state, std::move(inputs), &window, &m_actions);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    EXPECT_EQ(QApplication::activeModalWidget(), editor);

    QTest::keyClicks(editor->titleField(), QStringLiteral("Plan"));
    QTest::keyClick(editor->titleField(), Qt::Key_Return);
    drainEvents();
    // The save stopped before any write reached the recorded actions.
    EXPECT_TRUE(m_actions.calls.isEmpty());
    EXPECT_EQ(dismissals, 0);
    EXPECT_TRUE(editor->isVisible());
    QMessageBox* alert = window.modals().errorAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    // If the editor were still the active modal widget, it would block input to the alert.
    EXPECT_EQ(QApplication::activeModalWidget(), alert) << "the alert is above the editor";

    alert->buttons().first()->click();
    drainEvents();
    EXPECT_EQ(window.modals().errorAlert(), nullptr);
    // Answering the alert also clears the message in the state.
    EXPECT_FALSE(m_state->errorMessage->has_value());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->titleField()->text(), QStringLiteral("Plan")) << "nothing typed is lost";
    editor->close();
}

}  // namespace

}  // namespace event_editor_window_test
