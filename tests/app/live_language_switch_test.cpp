// A change of language in the Settings window while other windows are open: every window (each settings
// tab, the main window, and the sheet, overlay or panel that is up) shows the new language at once, and
// takes the new language's direction. Only the languages' own names and the routing data's notice read the
// same in every language; the built-in names (themes, fonts, looks, preset subscriptions, stock names,
// feed guides) follow too.
#include "app/daymosaic_app.h"
#include "app/main_window.h"
#include "app/main_window_modals.h"
#include "app/panel_quick_entry_controller.h"
#include "app/whole_app_fakes.h"
#include "foundation/app_language.h"
#include "services/speech_dictation.h"
#include "services/travel_time_service.h"
#include "state/state_fakes.h"
#include "support/fake_hot_key_registrar.h"
#include "support/fake_speech.h"
#include "support/locale_scopes.h"
#include "support/patience.h"
#include "support/temp_home.h"
#include "support/widget_tree_audit.h"
#include "views/appearance/appearance_cards.h"
#include "views/calendar_set_menu.h"
#include "views/menu_bar_window.h"
#include "views/settings_window.h"
#include "views/sidebar/sidebar_action_button.h"
#include "views/sidebar/sidebar_subscriptions_section.h"
#include "views/style/named_colors.h"
#include "views/style/symbol_icons.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

namespace live_language_switch_test {

namespace {

// The texts that read the same in every language: each language's own name and the routing data's notice.
QStringList namesInEveryLanguage() {
    QStringList names;
    for (const AppLanguage& language : AppLanguage::all()) {
        names << language.native;
    }
    names << kRouteDataNotice;
    names.removeAll(QString());
    // The longest first, so that a name holding a shorter one is taken out whole.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return names;
}

// Menus filled as they open are filled here as if opened.
void openMenus(const QWidget* root) {
    for (QMenu* menu : root->findChildren<QMenu*>()) {
        Q_EMIT menu->aboutToShow();
    }
}

// What a window would open with, by the row of the table below.
enum class Opened {
    editor,
    slotFinder,
    pasteToEvent,
    documentImport,
    calendarSetSheet,
    palette,
    trayWindow,
    quickEntryPanel
};

class LiveLanguageSwitch : public StateFixture {
protected:
    TempHome m_home;
    HeadlessAppearanceController m_appearance;
    QuietMaintenance m_maintenance;
    FakeHotKeyRegistrar* m_display = new FakeHotKeyRegistrar;
    PanelQuickEntryController m_quickEntry{std::unique_ptr<HotKeyRegistrar>(m_display)};
    std::unique_ptr<InterfaceLanguage> m_language;
    std::unique_ptr<DaymosaicApp> m_app;

    LiveLanguageSwitch() {
        m_quickEntry.makeDictation = [] {
            return std::make_unique<SpeechDictation>(
                std::make_unique<FakeSpeechRecognizer>(std::make_shared<FakeSpeechRecognizer::Script>()),
                std::make_unique<FakeAudioInput>(std::make_shared<FakeAudioInput::Script>()));
        };
    }
    ~LiveLanguageSwitch() override {
        m_app.reset();
        drainEvents();
        m_language.reset();
    }

    void start(const QString& code) {
        m_language = std::make_unique<InterfaceLanguage>(code);
        AppStateServices all = services();
        all.appearance = &m_appearance;
        all.maintenance = &m_maintenance;
        all.quickEntry = &m_quickEntry;
        m_app = std::make_unique<DaymosaicApp>(false, all);
        m_app->showMainWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_app->mainWindow()));
        drainEvents();  // the start has run; the calendars below stay
        m_app->state().calendars = workAndHomeCalendars();
        drainEvents();
        m_app->showSettingsWindow();
        ASSERT_NE(settings(), nullptr);
        visitEveryTab();  // every pane is built and laid out in the first language
    }

    [[nodiscard]] SettingsWindow* settings() { return m_app->settingsWindowIfOpen(); }
    [[nodiscard]] MainWindow& window() { return m_app->mainWindow(); }

    // Opens the window of `which` and returns it (the main window for its overlays).
    QWidget* open(Opened which) {
        MainWindow& main = window();
        AppState& state = m_app->state();
        const auto sheet = [&main]() -> QWidget* {
            EXPECT_TRUE(
                QTest::qWaitFor([&main] { return main.modals().sheet() != nullptr; }, kTestPatienceMs));
            return main.modals().sheet();
        };
        switch (which) {
            case Opened::editor:
                main.presentNewEventEditor(state.selectedDate.value());
                return sheet();
            case Opened::slotFinder:
                main.setShowingSlotFinder(true);
                return sheet();
            case Opened::pasteToEvent:
                main.setShowingPasteToEvent(true);
                return sheet();
            case Opened::documentImport:
                state.showImportSheet = true;
                return sheet();
            case Opened::calendarSetSheet: {
                auto* menu = main.findChild<CalendarSetMenu*>();
                EXPECT_NE(menu, nullptr);
                if (!menu) {
                    return nullptr;
                }
                menu->startNewSet();
                return menu->nameSheet();
            }
            case Opened::palette:
                state.showCommandPalette = true;
                drainEvents();
                return &main;
            case Opened::trayWindow:
                m_app->toggleMenuBarWindow(main.geometry().center());
                drainEvents();
                return &m_app->menuBarWindow();
            case Opened::quickEntryPanel:
                m_quickEntry.toggle();
                drainEvents();
                return m_quickEntry.panel();
        }
        return nullptr;
    }

    void visitEveryTab() {
        for (int tab = 0; tab < settings()->tabs().count(); ++tab) {
            settings()->tabs().setCurrentIndex(tab);
            drainEvents();
        }
    }

    // The language picker of the Language tab, as the user chooses from it.
    void chooseLanguage(const QString& code) {
        auto* picker = settings()->findChild<QComboBox*>(QStringLiteral("languagePicker"));
        ASSERT_NE(picker, nullptr);
        const int index = picker->findData(code);
        ASSERT_GE(index, 0);
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
        drainEvents();
    }

    // Every text the open windows offer now: each settings tab in turn, the main window and `other`.
    QStringList offered(const QWidget* other) {
        QStringList texts;
        for (int tab = 0; tab < settings()->tabs().count(); ++tab) {
            settings()->tabs().setCurrentIndex(tab);
            drainEvents();
            openMenus(settings());
            texts += offeredTexts(settings());
        }
        openMenus(&window());
        texts += offeredTexts(&window());
        if (other && other != &window()) {
            openMenus(other);
            texts += offeredTexts(other);
        }
        texts.removeDuplicates();
        return texts;
    }

    // The texts that still hold a script of the earlier language once the names read in every language
    // are taken out.
    static QStringList leftovers(const QStringList& texts, const QRegularExpression& earlierScript) {
        const QStringList allowed = namesInEveryLanguage();
        QStringList found;
        for (const QString& text : texts) {
            QString rest = text;
            for (const QString& name : allowed) {
                rest.remove(name);
            }
            if (rest.contains(earlierScript)) {
                found.append(text);
            }
        }
        return found;
    }
};

class LiveLanguageSwitchTest : public LiveLanguageSwitch, public ::testing::WithParamInterface<Opened> {};

const QRegularExpression kJapaneseScript(QStringLiteral(
    "[\\x{3040}-\\x{30FA}\\x{30FC}-\\x{30FF}\\x{3400}-\\x{4DBF}\\x{4E00}-\\x{9FFF}\\x{FF01}-\\x{FF60}]"));

TEST_P(LiveLanguageSwitchTest, FromJapaneseToEnglishNoWindowKeepsAJapaneseText) {
    start(QStringLiteral("ja"));
    QWidget* other = open(GetParam());
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->isVisible());
    const QStringList before = offered(other);
    ASSERT_FALSE(leftovers(before, kJapaneseScript).isEmpty()) << "the windows were in Japanese";

    chooseLanguage(QStringLiteral("en"));
    const QStringList after = offered(other);
    EXPECT_GT(after.size(), 150) << "the windows are still open";
    const QStringList stale = leftovers(after, kJapaneseScript);
    EXPECT_TRUE(stale.isEmpty()) << stale.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(OpenWindows, LiveLanguageSwitchTest,
                         ::testing::Values(Opened::editor, Opened::slotFinder, Opened::pasteToEvent,
                                           Opened::documentImport, Opened::calendarSetSheet, Opened::palette,
                                           Opened::trayWindow, Opened::quickEntryPanel));

// The issue's own case: Chinese to Arabic with the Appearance tab and the editor open. No Chinese text is
// left, and every window reads right to left, the editor (a window of its own) included.
TEST_F(LiveLanguageSwitch, FromChineseToArabicEveryWindowTurnsRightToLeft) {
    start(QStringLiteral("zh-Hans"));
    settings()->tabs().setCurrentIndex(1);
    QWidget* editor = open(Opened::editor);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->layoutDirection(), Qt::LeftToRight);

    chooseLanguage(QStringLiteral("ar"));
    const QStringList stale = leftovers(offered(editor), kJapaneseScript);  // the Han characters
    EXPECT_TRUE(stale.isEmpty()) << stale.join(QLatin1Char('\n')).toStdString();
    for (const QWidget* shown :
         {static_cast<QWidget*>(settings()), static_cast<QWidget*>(&window()), editor}) {
        EXPECT_EQ(shown->layoutDirection(), Qt::RightToLeft) << shown->objectName().toStdString();
    }
    // The arrow from the start to the end points the way the fields now run.
    const auto arrowPointing = [editor](const char* symbol) {
        return symbolPixmap(QLatin1String(symbol), 11, mutedTextColor(editor), editor->devicePixelRatioF())
            .toImage();
    };
    const auto* arrow = editor->findChild<QLabel*>(QStringLiteral("scheduleArrow"));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->pixmap().toImage(), arrowPointing("arrow.left"));

    chooseLanguage(QStringLiteral("de"));
    EXPECT_EQ(editor->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(arrow->pixmap().toImage(), arrowPointing("arrow.right"));
}

// The names of the catalogues follow a change of language as a new start in it shows them; a subscription
// taken from the suggestions keeps the name it was taken with.
TEST_F(LiveLanguageSwitch, ThemeNamesAndTheSuggestedFeedFollowTheLanguageATakenFeedKeepsItsName) {
    start(QStringLiteral("ja"));
    settings()->tabs().setCurrentIndex(1);  // Appearance
    ASSERT_NE(open(Opened::editor), nullptr);
    auto* subscriptions = window().findChild<SidebarSubscriptionsSection*>();
    ASSERT_NE(subscriptions, nullptr);
    ASSERT_EQ(subscriptions->presetRows().size(), 1);
    const auto themeNames = [this] {
        QStringList names;
        for (const ThemeCard* card : settings()->findChildren<ThemeCard*>()) {
            if (card->isVisibleTo(settings())) {
                names.append(card->accessibleName());
            }
        }
        return names;
    };
    struct Case {
        const char* language;
        QStringList themes;
        QStringList categories;
        const char* preset;
    };
    const Case cases[] = {
        {"ar", {"ساكورا"}, {"كلاسيكي", "لطيف"}, ""},
        {"en", {"System", "Sakura", "Strawberry"}, {"Classic", "Cute"}, "Add Japanese Holidays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        chooseLanguage(QString::fromLatin1(c.language));
        settings()->tabs().setCurrentIndex(1);
        drainEvents();
        const QStringList names = themeNames();
        EXPECT_EQ(names.size(), 13);
        for (const QString& theme : c.themes) {
            EXPECT_TRUE(names.contains(theme)) << theme.toStdString();
        }
        const QStringList shown = offeredTexts(settings());
        for (const QString& category : c.categories) {
            EXPECT_TRUE(shown.contains(category)) << category.toStdString();
        }
        if (*c.preset) {
            EXPECT_EQ(subscriptions->presetRows().first()->text(), QString::fromUtf8(c.preset));
        }
    }

    chooseLanguage(QStringLiteral("ja"));
    QTest::mouseClick(subscriptions->presetRows().first(), Qt::LeftButton);
    drainEvents();
    chooseLanguage(QStringLiteral("en"));
    ASSERT_EQ(subscriptions->rows().size(), 1);
    EXPECT_EQ(subscriptions->rows().first()->subscription().name, QStringLiteral("日本の祝日"));
    EXPECT_TRUE(subscriptions->presetRows().isEmpty()) << "taken already";
}

}  // namespace

}  // namespace live_language_switch_test
