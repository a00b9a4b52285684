// Through the whole application: an edit of a mirrored event whose copy Google refuses to change closes
// the editor as saved, and the main window's alert names the copy that stayed as it was.
#include "app/main_window.h"
#include "app/main_window_modals.h"
#include "mirrored_event_app_fixture.h"
#include "support/patience.h"
#include "views/editor/event_edit_view.h"
#include "views/editor/event_title_field.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace mirror_copy_alert_test {

namespace {

// Drives the real editor widgets rather than calling the state: the fixture starts the application
// and makes the event with its copy, one PATCH is set to fail, and the title is retyped and saved
// by simulated keys and a mouse click. Saving runs asynchronously, so the alert and the closed
// sheet are polled for. The fake server's records settle the outcome, with the new title in the
// origin's calendar and the old one in the team calendar.
class MirrorCopyAlertTest : public MirroredEventAppFixture {};

TEST_F(MirrorCopyAlertTest, TheEditorClosesAsSavedAndTheAlertNamesTheCopyLeftUnchanged) {
    const std::optional<CalendarEvent> origin = startWithMirroredEvent();
    ASSERT_TRUE(origin.has_value());
    AppState& state = m_app->state();
    // The path names the team calendar, so the PATCH of the origin in the other calendar does not
    // match and goes through. It stops after "/events/" because the copy's id is not known here.
    m_google.failNext(GoogleRequestMatch{"PATCH", "/calendars/" + m_team.id + "/events/", true, {}, {}}, 500);

    MainWindow& window = m_app->mainWindow();
    window.presentEventEditor(*origin);
    EventEditView* editor = nullptr;
    // Has to be an ASSERT, as the editor is dereferenced from here on; the cast gives null while
    // no editor is up.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            editor = qobject_cast<EventEditView*>(window.modals().sheet());
            return editor && editor->isVisible();
        },
        kTestPatienceMs));
    // With the old title selected the typed text replaces it instead of being added to it.
    editor->titleField()->selectAll();
    QTest::keyClicks(editor->titleField(), QStringLiteral("Mirror E (renamed)"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([&] { return window.modals().errorAlert() != nullptr; }, kTestPatienceMs));
    EXPECT_EQ(
        window.modals().errorAlert()->text(),
        QStringLiteral("Changing the copy in “Team” failed: Google is busy. Please try again in a moment."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.modals().sheet() == nullptr; }, kTestPatienceMs))
        << "the editor closed as saved";
    const QList<QJsonObject> copies = m_google.storedEvents(kA, m_team.id);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies.first().value("summary").toString(), QStringLiteral("Mirror E"));
    // value(0) gives an empty object when nothing is stored, so the comparison fails instead of
    // reading out of range.
    EXPECT_EQ(m_google.storedEvents(kA, kA).value(0).value("summary").toString(),
              QStringLiteral("Mirror E (renamed)"));
}

}  // namespace

}  // namespace mirror_copy_alert_test
