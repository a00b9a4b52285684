#include "views/style/window_appearance.h"
#include "platform/color_scheme_watcher.h"
#include "views/style/app_palette.h"
#include "views/style/app_style.h"
#include "views/style/named_colors.h"

#include <QApplication>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

namespace window_appearance_test {

namespace {

// Gives the tests a public switch for the desktop's preference, which goes through the base
// class's own setter.
class SettableDesktop final : public ColorSchemeWatcher {
public:
    void setDark(bool dark) { setPrefersDark(dark); }
};

// Applying an appearance changes the style and palette of the whole QApplication, so each test
// saves both first and puts them back afterwards.
class WindowAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedPalette = QApplication::palette();
        // The name is kept, not the pointer, because QApplication deletes the old style when
        // another is set.
        m_savedStyle = QApplication::style()->name();
    }
    void TearDown() override {
        QApplication::setStyle(m_savedStyle);
        // The palette goes back last, so that setting the style can't alter it afterwards.
        QApplication::setPalette(m_savedPalette);
    }

    static ColorScheme applicationScheme() { return colorSchemeOf(QApplication::palette()); }

    SettableDesktop m_desktop;
    // Takes m_desktop by reference, so it must be declared after it: members are built in this
    // order and destroyed in reverse.
    WindowAppearance m_appearance{m_desktop};

private:
    QPalette m_savedPalette;
    QString m_savedStyle;
};

TEST_F(WindowAppearanceTest, AThemeSchemeSetsFusionAndOurPalette) {
    m_appearance.apply(ColorScheme::dark);
    // Has to hold before the next line, which uses the result of the cast without a null check.
    ASSERT_TRUE(isApplicationStyle(QApplication::style()));
    EXPECT_EQ(qobject_cast<QProxyStyle*>(QApplication::style())->baseStyle()->name().toLower(),
              QStringLiteral("fusion"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              appPalette(ColorScheme::dark).color(QPalette::Window));
    EXPECT_EQ(m_appearance.effectiveColorScheme(), ColorScheme::dark);

    // A window opened afterwards gets the same look.
    QWidget later;
    EXPECT_EQ(colorSchemeOf(later.palette()), ColorScheme::dark);
}

TEST_F(WindowAppearanceTest, WithoutASchemeTheApplicationFollowsTheDesktop) {
    QSignalSpy ticks(&m_appearance, &WindowAppearance::effectiveColorSchemeChanged);
    m_appearance.apply(std::nullopt);
    EXPECT_EQ(applicationScheme(), ColorScheme::light);
    EXPECT_EQ(ticks.count(), 0);  // the first apply is the starting point, not a change

    m_desktop.setDark(true);
    EXPECT_EQ(applicationScheme(), ColorScheme::dark);
    EXPECT_EQ(m_appearance.effectiveColorScheme(), ColorScheme::dark);
    EXPECT_EQ(ticks.count(), 1);

    m_desktop.setDark(false);
    EXPECT_EQ(applicationScheme(), ColorScheme::light);
    EXPECT_EQ(ticks.count(), 2);
}

TEST_F(WindowAppearanceTest, AThemeWithASchemeIgnoresTheDesktopExceptForItsOwnWindows) {
    QWidget menuBarWindow;
    QWidget mainWindow;
    m_appearance.followSystemAppearance(&menuBarWindow);
    // The desktop turns dark before the first apply, so theme and desktop disagree from the start.
    m_desktop.setDark(true);
    QSignalSpy ticks(&m_appearance, &WindowAppearance::effectiveColorSchemeChanged);

    m_appearance.apply(ColorScheme::light);
    EXPECT_EQ(colorSchemeOf(mainWindow.palette()), ColorScheme::light);
    EXPECT_EQ(colorSchemeOf(menuBarWindow.palette()), ColorScheme::dark);

    // Two desktop changes that end at dark again: the registered window follows them, while the
    // application stays light and no signal is sent.
    m_desktop.setDark(false);
    m_desktop.setDark(true);
    EXPECT_EQ(applicationScheme(), ColorScheme::light);
    EXPECT_EQ(colorSchemeOf(menuBarWindow.palette()), ColorScheme::dark);
    EXPECT_EQ(ticks.count(), 0);
    EXPECT_EQ(m_appearance.effectiveColorScheme(), ColorScheme::light);
    EXPECT_EQ(m_appearance.desktopColorScheme(), ColorScheme::dark);
}

TEST_F(WindowAppearanceTest, ChangingTheThemeCountsOnlyRealChanges) {
    QSignalSpy ticks(&m_appearance, &WindowAppearance::effectiveColorSchemeChanged);
    m_appearance.apply(ColorScheme::dark);
    m_appearance.apply(ColorScheme::dark);
    // The first apply sets the starting point and the second repeats it, so neither counts.
    EXPECT_EQ(ticks.count(), 0);
    m_appearance.apply(ColorScheme::light);
    EXPECT_EQ(ticks.count(), 1);
    m_appearance.apply(std::nullopt);  // the desktop is light too
    EXPECT_EQ(ticks.count(), 1);
}

TEST_F(WindowAppearanceTest, AClosedSystemWindowIsForgotten) {
    auto* window = new QWidget;
    m_appearance.followSystemAppearance(window);
    // Both calls that follow update the windows, so a pointer still held to this one would be used
    // after its deletion.
    delete window;
    m_appearance.apply(ColorScheme::dark);
    m_desktop.setDark(true);
    EXPECT_EQ(applicationScheme(), ColorScheme::dark);
}

}  // namespace

}  // namespace window_appearance_test
