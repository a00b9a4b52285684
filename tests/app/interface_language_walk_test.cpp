// One language at a time: every window, tab and menu a user can reach in the English interface shows no
// Japanese, and the Japanese interface no English sentence, over calendars of an account and of this
// computer.
#include "app/daymosaic_app.h"
#include "app/main_window.h"
#include "app/main_window_modals.h"
#include "app/whole_app_fakes.h"
#include "foundation/app_language.h"
#include "platform/vdir_calendar_store.h"
#include "services/travel_time_service.h"
#include "state/state_fakes.h"
#include "support/locale_scopes.h"
#include "support/patience.h"
#include "support/temp_home.h"
#include "support/widget_tree_audit.h"
#include "views/menu_bar_window.h"
#include "views/settings_window.h"

#include <QMenu>
#include <QTabWidget>
#include <QTest>

namespace interface_language_walk_test {

namespace {

// Menus filled as they open are filled here as if opened.
void openMenus(const QWidget* root) {
    for (QMenu* menu : root->findChildren<QMenu*>()) {
        Q_EMIT menu->aboutToShow();
    }
}

class InterfaceLanguageWalk : public StateFixture {
protected:
    // Every text offered in the main window in each view, the editor, each settings tab and the tray's
    // small window, in the interface language `code`.
    QStringList walk(const QString& code) {
        const InterfaceLanguage language(code);
        AppStateServices all = services();
        all.appearance = &m_appearance;
        all.maintenance = &m_maintenance;
        DaymosaicApp app(false, all);
        AppState& state = app.state();
        state.calendars = workAndHomeCalendars();

        QStringList texts;
        MainWindow& window = app.mainWindow();
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        drainEvents();  // the start has read the settings; the local store is then in use
        state.showSystemCalendars = true;
        state.eventKitAuthorized = true;
        state.eventKitSources = QList<EventKitSource>{EventKitSource{
            VdirCalendarStore::sourceId(), VdirCalendarStore::sourceTitle(), EventKitSourceKind::onThisMac}};
        for (const CalendarViewMode mode :
             {CalendarViewMode::month, CalendarViewMode::week, CalendarViewMode::day, CalendarViewMode::year,
              CalendarViewMode::agenda}) {
            state.switchViewMode(mode);
            drainEvents();
            openMenus(&window);
            texts += offeredTexts(&window);
        }

        window.presentNewEventEditor(state.selectedDate.value());
        EXPECT_TRUE(
            QTest::qWaitFor([&window] { return window.modals().sheet() != nullptr; }, kTestPatienceMs));
        if (QWidget* editor = window.modals().sheet()) {
            openMenus(editor);
            texts += offeredTexts(editor);
        }
        window.editorDismissed();
        drainEvents();

        SettingsWindow settings(state);
        settings.show();
        for (int tab = 0; tab < settings.tabs().count(); ++tab) {
            settings.tabs().setCurrentIndex(tab);
            drainEvents();
            openMenus(&settings);
            texts += offeredTexts(&settings);
        }

        MenuBarWindow& small = app.menuBarWindow();
        small.show();
        drainEvents();
        texts += offeredTexts(&small);
        texts.removeDuplicates();
        // Shown as they are in every language: each language's own name in the language picker, and the
        // map data's licence line in its own wording.
        for (const AppLanguage& shown : AppLanguage::all()) {
            texts.removeAll(shown.native);
        }
        texts.removeAll(kRouteDataNotice);
        return texts;
    }

    TempHome m_home;
    HeadlessAppearanceController m_appearance;
    QuietMaintenance m_maintenance;
};

TEST_F(InterfaceLanguageWalk, TheEnglishInterfaceShowsNoJapanese) {
    const QStringList texts = walk(QStringLiteral("en"));
    EXPECT_GT(texts.size(), 200) << "the walk reached the windows";
    EXPECT_TRUE(texts.contains(QStringLiteral("This computer")));
    const QStringList leaks = japaneseTexts(texts);
    EXPECT_TRUE(leaks.isEmpty()) << leaks.join(QLatin1Char('\n')).toStdString();
}

TEST_F(InterfaceLanguageWalk, TheJapaneseInterfaceShowsNoEnglishSentence) {
    const QStringList texts = walk(QStringLiteral("ja"));
    EXPECT_GT(texts.size(), 200) << "the walk reached the windows";
    EXPECT_TRUE(texts.contains(QStringLiteral("このコンピュータ")));
    const QStringList leaks = englishOnlyTexts(texts);
    EXPECT_TRUE(leaks.isEmpty()) << leaks.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

}  // namespace interface_language_walk_test
