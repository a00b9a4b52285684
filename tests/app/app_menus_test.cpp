// The main window's menus act on the state object, carry the titles of the interface language and keep
// one action per command.
#include "app/app_menus.h"
#include "app/daymosaic_app.h"
#include "app/fake_window_contents.h"
#include "app/main_window.h"
#include "app/main_window_modals.h"
#include "views/delete_scope_question.h"
#include "views/slot_finder_view.h"

#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/locale_settings.h"
#include "state/maintenance_controller.h"
#include "state/state_fakes.h"
#include "support/event_builder.h"
#include "support/patience.h"
#include "support/temp_home.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace app_menus_test {

namespace {

// Switches the language of the live settings object, which the windows listen to.
class LanguageChoice {
public:
    // The tests read titles straight after making this object, without running the event loop, so
    // the windows have to follow the new language within this call.
    explicit LanguageChoice(const QString& code) { LocaleSettings::shared().setSelection(code); }
    // The stored key is removed after the selection is reset, so that whatever either setSelection
    // call left under it is gone and the next test starts without a stored language.
    ~LanguageChoice() {
        LocaleSettings::shared().setSelection(QString());
        PreferencesStore::shared().remove(QStringLiteral("appLanguage"));
    }
    // A copy would reset the language when it died, while the original's block was still reading
    // titles.
    LanguageChoice(const LanguageChoice&) = delete;
    LanguageChoice& operator=(const LanguageChoice&) = delete;
};

// Takes the place of the maintenance service: a check is written down instead of carried out, and
// the snapshot polling does nothing, so a test can trigger the command and read what was asked.
class RecordingMaintenance final : public MaintenanceController {
public:
    QList<bool> checks;  // the silently flag of each check
    void checkForUpdates(bool silently) override { checks.append(silently); }
    void startDebugSnapshotPolling(AppState&) override {}
};

// Builds a whole application for each test on the fakes of StateFixture, with the appearance and
// maintenance services replaced by the fixture's own. The tests then act through the real menu
// actions and read the outcome from the state, the window or the fakes.
class AppMenusTest : public StateFixture {
protected:
    TempHome m_home;
    HeadlessAppearanceController m_appearance;
    RecordingMaintenance m_maintenance;
    // Declared last so that it is destroyed first: the application holds pointers to the two
    // services above and lives in the temporary home, and all three must outlast it.
    std::unique_ptr<DaymosaicApp> m_app;

    void SetUp() override { makeApp(false); }
    // Reset m_app before calling this a second time. The new application is built before the
    // assignment destroys the old one, so otherwise two would exist at once on the same fakes.
    void makeApp(bool trayAvailable) {
        AppStateServices all = services();
        // The services are passed as plain pointers; the fixture keeps ownership of both objects.
        all.appearance = &m_appearance;
        all.maintenance = &m_maintenance;
        m_app = std::make_unique<DaymosaicApp>(trayAvailable, all);
    }
    // The state belongs to the application, so a reference taken from here ends with m_app.
    [[nodiscard]] AppState& state() { return m_app->state(); }
    // Whether the window became the active one, for key clicks.
    [[nodiscard]] static bool showActive(QWidget& window) {
        // Activation is a request that the window system answers later, if at all. The wait turns
        // that into a yes or no, and callers skip their test on no.
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    // ASSERT_NE returns from this helper alone. With an unknown name the test is marked as failed,
    // but its next lines still run, without the action having been triggered.
    void trigger(const char* name) {
        QAction* action = m_app->menus().action(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }
    [[nodiscard]] QStringList menuTitles() const {
        QStringList titles;
        // The menu bar has one action per top-level menu, in the order shown, so the list checks
        // the order of the menus as well as their titles.
        for (QAction* action : m_app->mainWindow().menuBar()->actions()) {
            titles.append(action->text());
        }
        return titles;
    }
};

TEST_F(AppMenusTest, CommandsChangeTheState) {
    FakeWindowContents contents;  // sheets and the palette to show
    m_app->mainWindow().modals().setMakers(contents.makers());
    // The requests are counters, not flags: a second "newEvent" is still a change from 1 to 2,
    // which a flag that is already set could not show.
    trigger("newEvent");
    trigger("newEvent");
    EXPECT_EQ(state().newEventRequest.value(), 2);
    trigger("eventFromText");
    EXPECT_EQ(state().pasteToEventRequest.value(), 1);
    trigger("importEvents");
    EXPECT_TRUE(state().showImportSheet.value());
    // One command both opens and closes the palette, so the second trigger has to bring the flag
    // back to false.
    trigger("commandPalette");
    EXPECT_TRUE(state().showCommandPalette.value());
    trigger("commandPalette");
    EXPECT_FALSE(state().showCommandPalette.value());

    // Month comes last on purpose of order: the period steps further down then run in month mode.
    const std::pair<const char*, CalendarViewMode> modes[] = {
        {"viewWeek", CalendarViewMode::week},   {"viewDay", CalendarViewMode::day},
        {"viewYear", CalendarViewMode::year},   {"viewAgenda", CalendarViewMode::agenda},
        {"viewMonth", CalendarViewMode::month},
    };
    for (const auto& [name, mode] : modes) {
        trigger(name);
        EXPECT_EQ(state().viewMode.value(), mode) << name;
    }
    const QDateTime anchor = state().anchorDate.value();
    trigger("nextPeriod");
    EXPECT_GT(state().anchorDate.value(), anchor);
    // One step forward and two back end one step before the starting anchor. Going back once would
    // merely undo the first step and prove nothing about moving into the past.
    trigger("previousPeriod");
    trigger("previousPeriod");
    EXPECT_LT(state().anchorDate.value(), anchor);

    trigger("checkForUpdates");
    // Comparing the whole list also shows that nothing else asked for a check earlier in the test.
    // The flag is false because the user asked for this one and expects an answer.
    EXPECT_EQ(m_maintenance.checks, QList<bool>{false});
}

TEST_F(AppMenusTest, CtrlEqualsEnlargesTheTextUpToTwiceEvenWhileTheEditorIsUp) {
    MainWindow& window = m_app->mainWindow();
    // Key shortcuts are matched against the active window. Without one the key would reach no
    // action, so the test is skipped rather than failed.
    if (!showActive(window)) {
        GTEST_SKIP() << "this platform gives no active window for key clicks";
    }
    FakeWindowContents contents;
    window.modals().setMakers(contents.makers());
    window.presentNewEventEditor(state().selectedDate.value());
    QDialog* editor = window.modals().sheet();
    ASSERT_NE(editor, nullptr);
    // The editor is a window of its own and has to become active in its turn, since the key is
    // sent to it and not to the main window.
    if (!QTest::qWaitForWindowActive(editor)) {
        GTEST_SKIP() << "this platform gives no active window for key clicks";
    }
    // From 1.95 the first press lands on exactly 2.0, cut off at the upper bound, and the second
    // leaves it there.
    state().fontScale = 1.95;
    QTest::keyClick(editor, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(state().fontScale.value(), 2.0);
    QTest::keyClick(editor, Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(state().fontScale.value(), 2.0);
    window.close();
}

// A window-modal dialog blocks the main window's menus and their keys: Ctrl+Q reaches the quit from
// every dialog over the window all the same, a sheet, the error alert and a question that a view deep
// inside the window opened.
TEST_F(AppMenusTest, CtrlQReachesTheQuitFromEveryDialogOverTheWindow) {
    MainWindow& window = m_app->mainWindow();
    if (!showActive(window)) {
        GTEST_SKIP() << "this platform gives no active window for key clicks";
    }
    FakeWindowContents contents;
    window.modals().setMakers(contents.makers());
    // Counts how often the quit action fires, which is what the key has to reach from each dialog.
    QSignalSpy quits(m_app->menus().action(QStringLiteral("quit")), &QAction::triggered);
    CalendarEvent occurrence =
        eventAt(QStringLiteral("series_1"), QStringLiteral("Weekly"), juneInTokyo(9, 10));
    // The id of a series makes this one occurrence of a recurring event, so there is a scope to
    // ask about when it is deleted.
    occurrence.recurringEventId = QStringLiteral("series");
    // Each entry holds a function rather than a dialog, so that a dialog is opened when its turn
    // comes and stands alone over the window while the key is sent.
    const std::pair<const char*, std::function<QDialog*()>> dialogs[] = {
        {"the slot finder",
         [&] {
             window.setShowingSlotFinder(true);
             return window.modals().sheet();
         }},
        {"the error alert",
         [&] {
             state().errorMessage = QStringLiteral("The event could not be saved.");
             return window.modals().errorAlert();
         }},
        {"a view's question", [&] { return askDeleteScope(occurrence, state(), window.centralWidget()); }},
    };
    for (const auto& [name, open] : dialogs) {
        SCOPED_TRACE(name);
        // A dialog may be deleted once it closes. QPointer then turns null, where a plain pointer
        // would dangle in the wait at the end of the loop.
        QPointer<QDialog> dialog = open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        // The spy keeps counting through all the dialogs, so each round compares with its own
        // starting count. Exactly one more also rules out a key that fires the action twice.
        const qsizetype before = quits.size();
        QTest::keyClick(dialog, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(quits.size(), before + 1);
        dialog->reject();
        // The next dialog must not open under one that is still closing. Gone means either deleted
        // or merely hidden, hence the two conditions.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, kTestPatienceMs));
    }
}

TEST_F(AppMenusTest, TheApplicationShowsTheSlotFinderAsASheetThatEscapeCloses) {
    MainWindow& window = m_app->mainWindow();
    window.show();
    // No fake contents are set here, so the sheet comes from the makers the application itself
    // installed.
    window.setShowingSlotFinder(true);
    // The cast gives null for a sheet of another class as well as for no sheet, so the assertion
    // below covers both.
    auto* finder = qobject_cast<SlotFinderView*>(window.modals().sheet());
    ASSERT_NE(finder, nullptr);
    EXPECT_TRUE(finder->isVisible());
    // The key is delivered to the dialog directly, so unlike the shortcut tests this one needs no
    // active window. The flag and the sheet are both expected to be cleared by the time the call
    // returns.
    QTest::keyClick(finder, Qt::Key_Escape);
    EXPECT_FALSE(window.showingSlotFinder());
    EXPECT_EQ(window.modals().sheet(), nullptr);
    window.close();
}

// The scale is kept between 0.7 and 2.0. Each end is reached from 0.05 away, then the command is
// given again to show that the value stays put. DOUBLE_EQ allows for the rounding of stepped
// values.
TEST_F(AppMenusTest, TextSizeStaysWithinItsBounds) {
    state().fontScale = 1.95;
    trigger("largerText");
    EXPECT_DOUBLE_EQ(state().fontScale.value(), 2.0);
    trigger("largerText");
    EXPECT_DOUBLE_EQ(state().fontScale.value(), 2.0);
    state().fontScale = 0.75;
    trigger("smallerText");
    EXPECT_DOUBLE_EQ(state().fontScale.value(), 0.7);
    trigger("smallerText");
    EXPECT_DOUBLE_EQ(state().fontScale.value(), 0.7);
    trigger("actualSize");
    // An exact comparison, since this command sets 1.0 outright instead of stepping towards it.
    EXPECT_EQ(state().fontScale.value(), 1.0);
    EXPECT_TRUE(storedAs(m_store, QStringLiteral("fontScale"), QVariant(1.0)));
}

TEST_F(AppMenusTest, ChoosingTheCurrentWeekStartDoesNothing) {
    state().weekStartsMonday = true;
    // Lets the change just made run its course first, so that its own refresh is not counted
    // against the command under test.
    drainEvents();
    m_refresher.refreshes.clear();
    // With the stored value gone, writing the same choice again becomes visible: the key would be
    // back. Had it stayed, a needless write of true over true could not be told apart.
    m_store.remove(QStringLiteral("weekStartsMonday"));
    trigger("weekStartsMonday");
    drainEvents();
    EXPECT_TRUE(m_refresher.refreshes.isEmpty());
    EXPECT_FALSE(m_store.value(QStringLiteral("weekStartsMonday")).has_value());

    trigger("weekStartsSunday");
    drainEvents();
    EXPECT_FALSE(state().weekStartsMonday.value());
    EXPECT_TRUE(storedAs(m_store, QStringLiteral("weekStartsMonday"), QVariant(false)));
    // The other choice is a real change and costs exactly one refresh.
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{false});
    EXPECT_TRUE(m_app->menus().action(QStringLiteral("weekStartsSunday"))->isChecked());
}

TEST_F(AppMenusTest, GoToTodayIsOneActionInBothMenus) {
    // The pointer itself is looked for in the menus below, so two separate actions with the same
    // title would not pass.
    QAction* today = m_app->menus().action(QStringLiteral("goToToday"));
    ASSERT_NE(today, nullptr);
    int menusHoldingIt = 0;
    QSet<QKeySequence> shortcuts;
    int actionsWithShortcut = 0;
    for (QMenu* menu : m_app->mainWindow().menuBar()->findChildren<QMenu*>()) {
        menusHoldingIt += menu->actions().contains(today) ? 1 : 0;
        for (QAction* action : menu->actions()) {
            // Entries that open a submenu are left out; the entries inside are still counted,
            // because findChildren also finds nested menus.
            if (!action->shortcut().isEmpty() && !action->menu()) {
                shortcuts.insert(action->shortcut());
                ++actionsWithShortcut;
            }
        }
    }
    EXPECT_EQ(menusHoldingIt, 2);
    // Counted per menu entry: the shared action stands twice with the same key, every other key once.
    EXPECT_EQ(actionsWithShortcut, shortcuts.size() + 1);
    EXPECT_EQ(today->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));

    // Forty days is more than the longest month, so the anchor surely leaves today's month and the
    // command has something to bring back.
    state().anchorDate = state().anchorDate.value().addDays(40);
    today->trigger();
    // Compared by day, since the time of day of the anchor and of the clock need not agree.
    EXPECT_TRUE(AppCalendar::current().isSameDay(state().anchorDate.value(), Clock::shared().now()));
}

TEST_F(AppMenusTest, TitlesFollowTheInterfaceLanguage) {
    {
        // Each language has a block of its own, at whose end the selection is reset, so the
        // Japanese titles do not start from the English ones.
        LanguageChoice english(QStringLiteral("en"));
        EXPECT_EQ(menuTitles(), (QStringList{"File", "Edit", "View", "Help"}));
        // Actions are looked up by names that stay the same in both languages; the text alone is
        // translated.
        EXPECT_EQ(m_app->menus().action(QStringLiteral("selectAll"))->text(), QStringLiteral("Select All"));
        EXPECT_EQ(m_app->menus().action(QStringLiteral("importEvents"))->text(),
                  QStringLiteral("Import Events from a Document or Web Page…"));
        // Without a tray the small window opens from the View menu.
        EXPECT_EQ(m_app->menus().action(QStringLiteral("menuBarWindow"))->text(),
                  QStringLiteral("Menu Bar Window"));
    }
    {
        LanguageChoice japanese(QStringLiteral("ja"));
        EXPECT_EQ(menuTitles(), (QStringList{"ファイル", "編集", "表示", "ヘルプ"}));
        EXPECT_EQ(m_app->menus().action(QStringLiteral("paste"))->text(), QStringLiteral("ペースト"));
        EXPECT_EQ(m_app->menus().action(QStringLiteral("viewAgenda"))->text(), QStringLiteral("予定リスト"));
        EXPECT_EQ(m_app->menus().action(QStringLiteral("checkForUpdates"))->text(),
                  QStringLiteral("アップデートを確認…"));
    }
}

// The Edit menu's Undo is the window's one Ctrl+Z action: named after the change it takes back, renamed
// with the language, disabled with nothing to undo.
TEST_F(AppMenusTest, TheEditMenuShowsTheWindowsUndoNamedAfterTheChange) {
    QAction* undo = m_app->mainWindow().undoAction();
    ASSERT_NE(undo, nullptr);
    const QList<QAction*> bar = m_app->mainWindow().menuBar()->actions();
    // The line below takes the second entry by index, so the bar must hold at least two.
    ASSERT_GE(bar.size(), 2);
    QMenu* edit = bar[1]->menu();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->objectName(), QStringLiteral("menuEdit")) << "right after File";
    ASSERT_FALSE(edit->actions().isEmpty());
    EXPECT_EQ(edit->actions().first(), undo);
    int ctrlZ = 0;
    // The count takes two passes because an action can stand in a menu without being a child of
    // the window. The undo action is found in this first pass and is therefore passed over in the
    // second.
    for (QAction* action : m_app->mainWindow().findChildren<QAction*>()) {
        ctrlZ += action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Z)) ? 1 : 0;
    }
    for (QMenu* menu : m_app->mainWindow().menuBar()->findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            ctrlZ +=
                action != undo && action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Z)) ? 1 : 0;
        }
    }
    EXPECT_EQ(ctrlZ, 1) << "one Ctrl+Z action, or the key would be ambiguous";

    CalendarEvent event;
    event.id = QStringLiteral("e1");
    event.calendarId = QStringLiteral("work");
    event.accountEmail = QStringLiteral("a@example.com");
    event.summary = QStringLiteral("Plan");
    event.start = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);
    event.end = event.start.addSecs(3600);
    // The three drafts differ from the event, 10:00 to 11:00, in one way each. Moved shifts both
    // ends by a day and keeps the hour's length, which is named a move; longer ends at 11:30 and
    // renamed has a new summary, and both are named an edit.
    EventDraft moved = draftFromEvent(event);
    moved.start = moved.start.addDays(1);
    moved.end = moved.end.addDays(1);
    EventDraft longer = draftFromEvent(event);
    longer.end = longer.end.addSecs(1800);
    EventDraft renamed = draftFromEvent(event);
    renamed.summary = QStringLiteral("Plan B");
    // Pairs a record with the title it must give. The first case has no record and keeps the bare
    // title; a deleted event, an ended series and deleted local files share one wording.
    const struct {
        std::optional<UndoAction> record;
        const char* english;
        const char* japanese;
    } cases[] = {
        {std::nullopt, "Undo", "取り消す"},
        {UndoAction{UndoAction::Created{event.accountEmail, event.calendarId, event.id, event.summary}},
         "Undo New Event", "予定の作成を取り消す"},
        {UndoAction{UndoAction::Updated{event, moved, std::nullopt}}, "Undo Move", "移動を取り消す"},
        {UndoAction{UndoAction::Updated{event, longer, std::nullopt}}, "Undo Edit", "変更を取り消す"},
        {UndoAction{UndoAction::Updated{event, renamed, std::nullopt}}, "Undo Edit", "変更を取り消す"},
        {UndoAction{UndoAction::Deleted{event, std::nullopt, {}, {}}}, "Undo Delete", "削除を取り消す"},
        {UndoAction{UndoAction::SeriesEnded{event, {}, std::nullopt, {}}}, "Undo Delete", "削除を取り消す"},
        {UndoAction{UndoAction::LocalFiles{event.summary, {}, {}, UndoAction::LocalFiles::Kind::deletion}},
         "Undo Delete", "削除を取り消す"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.english);
        state().lastUndo = each.record;
        // The action is read after pending events have run, so it may pick up the new record on a
        // later turn of the loop.
        drainEvents();
        EXPECT_EQ(undo->isEnabled(), each.record.has_value());
        {
            // The record stays the same while the language changes twice, so the title has to be
            // worked out again from the record on a language change, not just when a record
            // arrives.
            LanguageChoice english(QStringLiteral("en"));
            EXPECT_EQ(undo->text(), QString::fromUtf8(each.english));
        }
        {
            LanguageChoice japanese(QStringLiteral("ja"));
            EXPECT_EQ(undo->text(), QString::fromUtf8(each.japanese));
        }
    }

    // Chosen from the menu while Google does not take it (this fake answers no request), the undo is
    // not made: the record stays, and the item stays there to try again.
    state().lastUndo = UndoAction{UndoAction::Deleted{event, std::nullopt, {}, {}}};
    drainEvents();
    ASSERT_TRUE(undo->isEnabled());
    // Lives to the end of the test, because the error text is written when the undo fails and is
    // compared with its English ending.
    LanguageChoice english(QStringLiteral("en"));
    undo->trigger();
    // The undo fails some time after the trigger, so the checks on the record wait for the
    // message. Read at once, they would pass before anything had been tried.
    ASSERT_TRUE(QTest::qWaitFor([this] { return state().errorMessage->has_value(); }, kTestPatienceMs));
    EXPECT_TRUE(
        state().errorMessage->value_or(QString()).endsWith(QStringLiteral(" Undo can be tried again.")))
        << state().errorMessage->value_or(QString()).toStdString();
    EXPECT_TRUE(state().lastUndo->has_value());
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Delete"));
}

// Cut, Copy, Paste and Select All act on the text field that has the focus, also after the menu bar
// took it, and are offered only where they would do something.
TEST_F(AppMenusTest, TheTextCommandsActOnTheFocusedField) {
    MainWindow& window = m_app->mainWindow();
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        GTEST_SKIP() << "this platform gives no active window for focus";
    }
    QMenu* edit = window.menuBar()->findChild<QMenu*>(QStringLiteral("menuEdit"));
    ASSERT_NE(edit, nullptr);
    // What the menu offers when it opens, and an item chosen from it.
    const auto offered = [&] {
        // The menu is not really opened; sending its signal makes the commands refresh whether
        // they are enabled. The result has four fixed places, with "-" for a disabled command, so
        // {"-", "copy", "-", "selectAll"} means that cut and paste are off.
        Q_EMIT edit->aboutToShow();
        QStringList names;
        for (const char* name : {"cut", "copy", "paste", "selectAll"}) {
            names.append(m_app->menus().action(QLatin1String(name))->isEnabled() ? QLatin1String(name)
                                                                                 : QLatin1String("-"));
        }
        return names;
    };
    const auto choose = [&](const char* name) {
        // Refreshes the commands first, as opening the menu would. A command left disabled from an
        // earlier state would ignore the trigger.
        Q_EMIT edit->aboutToShow();
        trigger(name);
    };
    const auto focus = [](QWidget* widget) {
        widget->setFocus();
        // Focus may arrive later than the call that asks for it, so the commands are not tried
        // until the field really has it.
        return QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; }, kTestPatienceMs);
    };
    auto* line = new QLineEdit(&window);
    auto* notes = new QPlainTextEdit(&window);
    for (QWidget* field : {static_cast<QWidget*>(line), static_cast<QWidget*>(notes)}) {
        SCOPED_TRACE(field->metaObject()->className());
        const auto text = [&] { return field == line ? line->text() : notes->toPlainText(); };
        // Filled again for each field, since the round before ends with the doubled text on the
        // clipboard.
        QApplication::clipboard()->setText(QStringLiteral("Hello world"));
        field->show();
        ASSERT_TRUE(focus(field));
        EXPECT_EQ(offered(), (QStringList{"-", "-", "paste", "-"})) << "empty: only Paste";
        choose("paste");
        EXPECT_EQ(text(), QStringLiteral("Hello world"));
        window.menuBar()->setFocus();  // as opening the menus with the keyboard does
        choose("selectAll");
        EXPECT_EQ(offered(), (QStringList{"cut", "copy", "paste", "selectAll"}));
        choose("cut");
        EXPECT_EQ(text(), QString());
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Hello world"));
        // The field is empty after the cut. The first paste restores the text and the second adds
        // to it at the cursor, which gives the doubled text.
        choose("paste");
        choose("paste");
        EXPECT_EQ(text(), QStringLiteral("Hello worldHello world"));
        choose("selectAll");
        // Emptied so that the text checked below can have come from the copy command alone.
        QApplication::clipboard()->clear();
        choose("copy");
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Hello worldHello world"));
        field->hide();
    }

    // A read-only field copies but takes nothing; a password is never copied out; no field, no command.
    line->show();
    line->setText(QStringLiteral("secret"));
    line->setReadOnly(true);
    ASSERT_TRUE(focus(line));
    line->selectAll();
    EXPECT_EQ(offered(), (QStringList{"-", "copy", "-", "selectAll"}));
    line->setReadOnly(false);
    line->setEchoMode(QLineEdit::Password);
    // Selected again so that the missing cut and copy are due to the password mode and not to an
    // empty selection.
    line->selectAll();
    EXPECT_EQ(offered(), (QStringList{"-", "-", "paste", "selectAll"}));
    auto* button = new QPushButton(QStringLiteral("Other"), &window);
    button->show();
    ASSERT_TRUE(focus(button));
    // The clipboard still holds text here, yet paste is off too: a button has no place to put it.
    EXPECT_EQ(offered(), (QStringList{"-", "-", "-", "-"}));
    window.close();
}

}  // namespace

namespace {

TEST_F(AppMenusTest, TheMainWindowKeepsItsMinimumAndMirrorsForRightToLeftLanguages) {
    MainWindow& window = m_app->mainWindow();
    // 900 x 600, or the screen's room where the screen is smaller (the test screen is 800 wide).
    const QSize room = window.screen()->availableGeometry().size();
    // Width and height are limited separately. With 800 points of room across, the minimum width
    // is 800, while the height stays 600 if the screen has that much.
    EXPECT_EQ(window.minimumSize(), QSize(std::min(900, room.width()), std::min(600, room.height())));
    EXPECT_EQ(window.windowTitle(), state().greetingText()) << "the greeting, as the state last changed";
    // Attached before the window is shown, because the signal is expected within show() itself.
    QSignalSpy shown(&window, &MainWindow::contentShown);
    window.show();
    EXPECT_EQ(shown.size(), 1);
    // Kept for comparison alone. The language change below replaces the content, after which this
    // pointer must not be followed.
    QWidget* content = window.calendarView();
    {
        LanguageChoice arabic(QStringLiteral("ar"));
        EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
        // A new language rebuilds the content, which then runs the start-up again.
        EXPECT_NE(window.calendarView(), content);
        EXPECT_EQ(shown.size(), 2);
    }
    // The block's end has reset the selection. This needs the language that applies without one to
    // be written left to right.
    EXPECT_EQ(window.layoutDirection(), Qt::LeftToRight);
    window.close();
    EXPECT_TRUE(window.isVisible()) << "without a tray, closing is quitting, which ends the event loop";

    // With a tray, closing hides the window; shown again, its content starts once more.
    m_app.reset();
    makeApp(true);
    // The earlier window went with the old application, so the new one gets a reference and a spy
    // of its own, counting from zero.
    MainWindow& trayWindow = m_app->mainWindow();
    QSignalSpy trayShown(&trayWindow, &MainWindow::contentShown);
    trayWindow.show();
    trayWindow.close();
    EXPECT_FALSE(trayWindow.isVisible());
    trayWindow.show();
    EXPECT_EQ(trayShown.size(), 2) << "shown again after closing";
}

}  // namespace

}  // namespace app_menus_test
