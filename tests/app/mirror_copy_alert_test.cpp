// Through the whole application: an edit of a mirrored event whose copy Google refuses to change closes
// the editor as saved, and the main window's alert names the copy that stayed as it was.
#include "app/daymosaic_app.h"
#include "app/main_window.h"
#include "app/main_window_modals.h"
#include "app/whole_app_fakes.h"
#include "state/appearance_controller.h"
#include "state/event_changes_fixture.h"
#include "support/patience.h"
#include "views/editor/event_edit_view.h"
#include "views/editor/event_title_field.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace mirror_copy_alert_test {

namespace {

class MirrorCopyAlertTest : public TwoAccountsFixture {};

TEST_F(MirrorCopyAlertTest, TheEditorClosesAsSavedAndTheAlertNamesTheCopyLeftUnchanged) {
    AppStateServices all = services();
    all.zoom = &m_zoom;
    all.calendarAPI = &m_calls;
    HeadlessAppearanceController appearance;
    QuietMaintenance maintenance;
    all.appearance = &appearance;
    all.maintenance = &maintenance;
    DaymosaicApp app(false, all);
    QSignalSpy started(&app, &DaymosaicApp::startFinished);
    app.showMainWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !started.isEmpty(); }, kTestPatienceMs));
    AppState& state = app.state();
    state.accounts = QList<GoogleAccount>{account(kA), account(kB)};
    state.calendars = QList<CalendarInfo>{m_work, m_team};

    EventDraft draft;
    draft.summary = QStringLiteral("Mirror E");
    draft.start = tokyo(2024, 3, 6, 10);
    draft.end = tokyo(2024, 3, 6, 11);
    ASSERT_TRUE(awaitTask(
        state.createEventWithMirrors(m_work, draft, {{m_team.calendarKey(), false}}, false, false)));
    std::optional<CalendarEvent> origin;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const CalendarEvent& event : state.events.value()) {
                if (event.calendarId == kA && event.summary == QStringLiteral("Mirror E")) {
                    origin = event;
                }
            }
            return origin.has_value();
        },
        kTestPatienceMs));
    m_google.failNext(GoogleRequestMatch{"PATCH", "/calendars/" + m_team.id + "/events/", true, {}, {}}, 500);

    MainWindow& window = app.mainWindow();
    window.presentEventEditor(*origin);
    EventEditView* editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            editor = qobject_cast<EventEditView*>(window.modals().sheet());
            return editor && editor->isVisible();
        },
        kTestPatienceMs));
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
    EXPECT_EQ(m_google.storedEvents(kA, kA).value(0).value("summary").toString(),
              QStringLiteral("Mirror E (renamed)"));
}

}  // namespace

}  // namespace mirror_copy_alert_test
