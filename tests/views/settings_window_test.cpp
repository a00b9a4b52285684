// The settings window: one level of scrolling in every tab, the height of each tab within the screen,
// and a change of language that retitles in place (tab, typed text and the sheet flag stay) and mirrors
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
#include <QTest>

namespace settings_window_test {

namespace {

class SettingsWindowTest : public BehaviourFixture {
protected:
    InterfaceLanguage m_japanese{QStringLiteral("ja")};
    std::unique_ptr<AppState> m_state = makeState();
    std::unique_ptr<SettingsWindow> m_window = std::make_unique<SettingsWindow>(*m_state);
};

// The scroll areas inside `widget` that sit inside another scroll area of `widget`.
QStringList nestedScrollAreas(QWidget* widget) {
    QStringList nested;
    for (const QScrollArea* scroll : widget->findChildren<QScrollArea*>()) {
        for (const QWidget* up = scroll->parentWidget(); up && up != widget; up = up->parentWidget()) {
            if (qobject_cast<const QScrollArea*>(up)) {
                nested.append(scroll->objectName().isEmpty()
                                  ? QString::fromLatin1(scroll->metaObject()->className())
                                  : scroll->objectName());
                break;
            }
        }
    }
    return nested;
}

TEST_F(SettingsWindowTest, EveryTabScrollsOnOneLevelOnly) {
    const QStringList names{"general", "appearance", "accounts", "zoom", "booking", "language"};
    ASSERT_EQ(m_window->tabs().count(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QWidget* tab = m_window->tabs().widget(i);
        EXPECT_EQ(m_window->pane(i)->objectName(), names[i]);
        EXPECT_EQ(nestedScrollAreas(tab), QStringList()) << names[i].toStdString();
        if (auto* scroll = qobject_cast<QScrollArea*>(tab)) {
            EXPECT_TRUE(scroll->widgetResizable());
        } else {
            // A pane the window does not wrap scrolls its columns itself.
            EXPECT_FALSE(tab->findChildren<QScrollArea*>().isEmpty()) << names[i].toStdString();
        }
    }
    EXPECT_EQ(m_window->tabs().tabText(0), QStringLiteral("一般"));
    EXPECT_EQ(m_window->tabs().tabText(3), QStringLiteral("Zoom"));
}

// The offscreen screen is 800 × 800 with nothing taken from it: 80 are left free, so each tab is held to
// 720 but the Zoom tab, which would like 360, or 640 while its credentials group is open. The screen is
// narrower than the window's 1040: the window takes its width less 40.
TEST_F(SettingsWindowTest, TheWindowTakesTheHeightOfTheSelectedTabWithinTheScreen) {
    ASSERT_EQ(m_window->screen()->availableGeometry().height(), 800);
    m_window->show();
    EXPECT_EQ(m_window->width(), 760);
    EXPECT_EQ(m_window->height(), 720) << "General";
    struct Case {
        SettingsTab tab;
        int height;
    };
    const Case cases[] = {{SettingsTab::appearance, 720}, {SettingsTab::accounts, 720},
                          {SettingsTab::zoom, 360},       {SettingsTab::booking, 720},
                          {SettingsTab::language, 720},   {SettingsTab::general, 720}};
    for (const Case& c : cases) {
        m_window->tabs().setCurrentIndex(static_cast<int>(c.tab));
        EXPECT_EQ(m_window->wantedHeight(), c.height) << int(c.tab);
        EXPECT_EQ(m_window->height(), c.height) << int(c.tab);
    }
    m_window->tabs().setCurrentIndex(static_cast<int>(SettingsTab::zoom));
    auto* zoom = qobject_cast<ZoomPane*>(m_window->pane(static_cast<int>(SettingsTab::zoom)));
    zoom->setZoomShowOverride(true);
    EXPECT_EQ(m_window->height(), 640);
    zoom->setZoomShowOverride(false);
    EXPECT_EQ(m_window->height(), 360);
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

TEST_F(SettingsWindowTest, EscapeAndCtrlWCloseTheWindowFromAnyTab) {
    for (const QKeyCombination keys :
         {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::CTRL | Qt::Key_W)}) {
        m_window->show();
        m_window->tabs().setCurrentIndex(2);
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        QWidget* focused = m_window->focusWidget() ? m_window->focusWidget() : m_window.get();
        QTest::keyClick(focused, keys.key(), keys.keyboardModifiers());
        EXPECT_FALSE(m_window->isVisible()) << QKeySequence(keys).toString().toStdString();
    }
}

TEST_F(SettingsWindowTest, ANarrowScreenGetsANarrowerWindow) {
    m_window->show();
    const QRect available = m_window->screen()->availableGeometry();
    EXPECT_LE(m_window->width(), std::min(SettingsWindow::kWidth, available.width()));
    EXPECT_EQ(m_window->width(), available.width() >= SettingsWindow::kWidth + 40 ? SettingsWindow::kWidth
                                                                                  : available.width() - 40);
}

}  // namespace

}  // namespace settings_window_test
