// The settings window: every pane in a scroll area, the height of each tab within the screen, and a
// change of language that retitles in place (tab, typed text and the sheet flag stay) and mirrors
// right-to-left languages.
#include "views/settings_window.h"

#include "logic/settings_window_height.h"
#include "state/behaviour_fakes.h"
#include "support/locale_scopes.h"
#include "views/settings/general_pane.h"
#include "views/settings/zoom_pane.h"

#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>

namespace {

class SettingsWindowTest : public BehaviourFixture {
protected:
    InterfaceLanguage m_japanese{QStringLiteral("ja")};
    std::unique_ptr<AppState> m_state = makeState();
    std::unique_ptr<SettingsWindow> m_window = std::make_unique<SettingsWindow>(*m_state);

    [[nodiscard]] int heightFor(SettingsTab tab) const {
        const int preferred = settingsTabPreferredHeight(
            tab, m_state->showNews.value(), qobject_cast<ZoomPane*>(m_window->pane(3))->zoomShowOverride());
        return settingsWindowHeight(preferred, m_window->screen()->availableGeometry().height());
    }
};

TEST_F(SettingsWindowTest, EveryPaneScrollsInsideItsTab) {
    const QStringList names{"general", "appearance", "accounts", "zoom", "booking", "language"};
    ASSERT_EQ(m_window->tabs().count(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        auto* scroll = qobject_cast<QScrollArea*>(m_window->tabs().widget(i));
        ASSERT_NE(scroll, nullptr) << i;
        EXPECT_TRUE(scroll->widgetResizable());
        EXPECT_EQ(m_window->pane(i)->objectName(), names[i]);
    }
    EXPECT_EQ(m_window->tabs().tabText(0), QStringLiteral("一般"));
    EXPECT_EQ(m_window->tabs().tabText(3), QStringLiteral("Zoom"));
}

TEST_F(SettingsWindowTest, TheWindowTakesTheHeightOfTheSelectedTab) {
    m_window->show();
    EXPECT_EQ(m_window->width(), SettingsWindow::kWidth);
    EXPECT_EQ(m_window->height(), heightFor(SettingsTab::general));
    for (const SettingsTab tab : {SettingsTab::accounts, SettingsTab::zoom, SettingsTab::language}) {
        m_window->tabs().setCurrentIndex(static_cast<int>(tab));
        EXPECT_EQ(m_window->wantedHeight(), heightFor(tab));
        EXPECT_EQ(m_window->height(), heightFor(tab));
    }
    qobject_cast<ZoomPane*>(m_window->pane(3))->setZoomShowOverride(true);
    m_window->tabs().setCurrentIndex(static_cast<int>(SettingsTab::zoom));
    EXPECT_EQ(m_window->height(), heightFor(SettingsTab::zoom));
    m_window->tabs().setCurrentIndex(0);
    m_state->showNews = true;
    EXPECT_EQ(m_window->height(), heightFor(SettingsTab::general));
}

TEST_F(SettingsWindowTest, AChangeOfLanguageRetitlesInPlaceAndMirrorsRightToLeft) {
    m_window->show();
    m_window->tabs().setCurrentIndex(5);
    auto* general = qobject_cast<GeneralPane*>(m_window->pane(0));
    m_state->showNews = true;
    auto* feed = general->findChild<QLineEdit*>(QStringLiteral("customFeed"));
    feed->setText(QStringLiteral("https://half.example/"));
    Q_EMIT feed->textEdited(feed->text());  // typed, not stored yet
    general->setShowStockPicker(true);

    LocaleSettings::shared().setSelection(QStringLiteral("en"));
    EXPECT_EQ(m_window->tabs().currentIndex(), 5);
    EXPECT_EQ(m_window->tabs().tabText(5), QStringLiteral("Language"));
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(m_window->pane(0), general) << "the panes are the same objects";
    EXPECT_EQ(feed->text(), QStringLiteral("https://half.example/"));
    EXPECT_TRUE(general->showStockPicker());
    EXPECT_EQ(m_window->layoutDirection(), Qt::LeftToRight);

    for (const char* code : {"ar", "he"}) {
        LocaleSettings::shared().setSelection(QLatin1String(code));
        EXPECT_EQ(m_window->layoutDirection(), Qt::RightToLeft) << code;
        EXPECT_EQ(m_window->pane(2)->layoutDirection(), Qt::RightToLeft) << code;
    }
    LocaleSettings::shared().setSelection(QStringLiteral("de"));
    EXPECT_EQ(m_window->layoutDirection(), Qt::LeftToRight);
    general->setShowStockPicker(false);
}

}  // namespace
