// The Edit menu of the main window names the local change it takes back, after real drags, edits and
// deletions in a local store in a temporary folder, in Japanese and in English.
#include "app/daymosaic_app.h"
#include "app/main_window.h"
#include "app/whole_app_fakes.h"
#include "state/loading_fakes.h"
#include "support/event_builder.h"
#include "support/patience.h"
#include "support/temp_home.h"

#include <QAction>
#include <QTest>

namespace local_undo_menu_test {

namespace {

// Builds the whole app over one granted local calendar and checks what the undo item of the Edit
// menu says after real changes. The test creates one event, then runs a table of changes on it in
// order, each starting from what the one before left. After a change undoTitles reads the item's
// text in both languages. The table ends with the deletion, so the closing steps can trigger the
// item and see the event come back.
class LocalUndoMenuTest : public LoadingFixture {
protected:
    void SetUp() override {
        m_local = grantedLocalCalendar();
        AppStateServices all = services();
        all.appearance = &m_appearance;
        all.maintenance = &m_maintenance;
        m_app = std::make_unique<DaymosaicApp>(false, all);
        state().calendars = QList<CalendarInfo>{m_local};
    }
    void TearDown() override {
        // undoTitles leaves the shared settings on Japanese, so both the live selection and the
        // stored preference are reset here for whichever test runs next in this process.
        LocaleSettings::shared().setSelection(QString());
        PreferencesStore::shared().remove(QStringLiteral("appLanguage"));
    }
    [[nodiscard]] AppState& state() { return m_app->state(); }

    // The undo item's text in English and in Japanese, switched on the live settings the menus follow.
    std::pair<QString, QString> undoTitles() {
        QAction* undo = m_app->mainWindow().undoAction();
        LocaleSettings::shared().setSelection(QStringLiteral("en"));
        // The text is read only after the queued events have run, so the menu has had its chance
        // to take over the new language.
        drainEvents();
        const QString english = undo->text();
        LocaleSettings::shared().setSelection(QStringLiteral("ja"));
        drainEvents();
        return {english, undo->text()};
    }
    [[nodiscard]] CalendarEvent theEvent() {
        EXPECT_EQ(state().events->size(), 1);
        // A failed EXPECT does not leave this helper, so an empty list gives a default event
        // instead of calling first() on nothing.
        return state().events->isEmpty() ? CalendarEvent() : state().events->first();
    }

    TempHome m_home;
    HeadlessAppearanceController m_appearance;
    QuietMaintenance m_maintenance;
    CalendarInfo m_local;
    // Declared last and so destroyed first: the services given to the app hold pointers to
    // m_appearance and m_maintenance.
    std::unique_ptr<DaymosaicApp> m_app;
};

TEST_F(LocalUndoMenuTest, TheUndoItemNamesEachLocalChange) {
    ASSERT_TRUE(awaitTask(state().insertEvent(
        m_local, timedDraft(QStringLiteral("Gym"), tokyo(2024, 3, 5, 18), tokyo(2024, 3, 5, 19)), false,
        false)));
    EXPECT_EQ(undoTitles(),
              std::make_pair(QStringLiteral("Undo New Event"), QStringLiteral("予定の作成を取り消す")));

    const std::pair<QString, QString> move{QStringLiteral("Undo Move"), QStringLiteral("移動を取り消す")};
    const std::pair<QString, QString> edit{QStringLiteral("Undo Edit"), QStringLiteral("変更を取り消す")};
    // The order of the rows matters. The event starts at 18:00 on the 5th, goes to 19:00, then to
    // the 7th, and the deletion must stay last because theEvent() expects exactly one event.
    const struct {
        const char* name;
        std::function<QCoro::Task<bool>(AppState&, const CalendarEvent&)> change;
        std::pair<QString, QString> titles;
    } cases[] = {
        {"dragged an hour later",
         [](AppState& state, const CalendarEvent& event) { return state.moveEventBy(event, 60, 0); }, move},
        {"dropped on another day",
         [](AppState& state, const CalendarEvent& event) {
             return state.moveEventToDay(event, event.start.addDays(2));
         },
         move},
        {"made longer by its end",
         [](AppState& state, const CalendarEvent& event) { return state.resizeEventEnd(event, 30); }, edit},
        {"renamed in the editor",
         [](AppState& state, const CalendarEvent& event) -> QCoro::Task<bool> {
             EventDraft draft = draftFromEvent(event);
             draft.summary = QStringLiteral("Gym (late)");
             const EventWriteOutcome outcome =
                 co_await state.updateEvent(event, draft, false, RepeatScope::thisEvent, false);
             co_return outcome.wroteAll();
         },
         edit},
        {"new times of the same length and a new place in the editor",
         [](AppState& state, const CalendarEvent& event) -> QCoro::Task<bool> {
             EventDraft draft = draftFromEvent(event);
             // Both ends move by 3600 seconds, so the length stays the same as in a drag, but the
             // new place makes the expected title the one of an edit.
             draft.start = draft.start.addSecs(3600);
             draft.end = draft.end.addSecs(3600);
             draft.location = QStringLiteral("Pool");
             const EventWriteOutcome outcome =
                 co_await state.updateEvent(event, draft, false, RepeatScope::thisEvent, false);
             co_return outcome.wroteAll();
         },
         edit},
        {"deleted",
         [](AppState& state, const CalendarEvent& event) {
             return state.deleteEvent(event, RepeatScope::thisEvent);
         },
         {QStringLiteral("Undo Delete"), QStringLiteral("削除を取り消す")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The event is a temporary that lives to the end of this full expression, so the coroutine
        // rows can read their reference until awaitTask has finished them.
        ASSERT_TRUE(awaitTask(c.change(state(), theEvent())));
        ASSERT_TRUE(state().lastUndo->has_value());
        EXPECT_TRUE(std::holds_alternative<UndoAction::LocalFiles>(state().lastUndo.value()->change));
        EXPECT_EQ(undoTitles(), c.titles);
    }

    // Chosen from the menu, it brings the deleted event back and has nothing more to name.
    QAction* undo = m_app->mainWindow().undoAction();
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    // The trigger does not hand back a task to await, so the test polls the list until the event
    // is there again.
    ASSERT_TRUE(QTest::qWaitFor([this] { return state().events->size() == 1; }, kTestPatienceMs));
    EXPECT_EQ(theEvent().summary, QStringLiteral("Gym (late)"));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undoTitles(), std::make_pair(QStringLiteral("Undo"), QStringLiteral("取り消す")));
}

}  // namespace

}  // namespace local_undo_menu_test
