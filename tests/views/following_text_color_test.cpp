// Text colours given once follow every later palette change: a switch of the application's scheme, a
// window of its own palette, a replaced colour and a field's placeholder.
#include "views/style/following_text_color.h"
#include "views/style/app_palette.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace following_text_color_test {

namespace {

class FollowingTextColorTest : public ::testing::Test {
protected:
    FollowingTextColorTest() : m_saved(QApplication::palette()) {
        QApplication::setPalette(appPalette(ColorScheme::light));
    }
    ~FollowingTextColorTest() override { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

TEST_F(FollowingTextColorTest, TheColourFollowsTheSchemeOfThePalette) {
    QWidget window;
    auto* muted = new QLabel(QStringLiteral("Fill strength"), &window);
    auto* red = new QLabel(QStringLiteral("No service"), &window);
    auto* field = new QLineEdit(&window);
    followTextColor(muted, TextTone::muted);
    followTextColor(red, NamedColor::systemRed);
    followPlaceholderColor(field, TextTone::faint);
    const auto expectScheme = [&](ColorScheme scheme, const char* when) {
        EXPECT_EQ(muted->palette().color(QPalette::WindowText), mutedTextColor(scheme)) << when;
        EXPECT_EQ(red->palette().color(QPalette::WindowText), namedColor(NamedColor::systemRed, scheme))
            << when;
        EXPECT_EQ(field->palette().color(QPalette::PlaceholderText), faintTextColor(scheme)) << when;
        EXPECT_EQ(field->palette().color(QPalette::Text), appPalette(scheme).color(QPalette::Text))
            << "a field's own text keeps the palette's";
    };
    expectScheme(ColorScheme::light, "at once");

    QApplication::setPalette(appPalette(ColorScheme::dark));
    QCoreApplication::processEvents();  // the change reaches the widgets on the next turn
    expectScheme(ColorScheme::dark, "after the application turned dark");
    QApplication::setPalette(appPalette(ColorScheme::light));
    QCoreApplication::processEvents();
    expectScheme(ColorScheme::light, "and back");

    window.setPalette(appPalette(ColorScheme::dark));  // a window that keeps the desktop's look
    expectScheme(ColorScheme::dark, "in a dark window");

    followTextColor(muted, TextTone::faint);
    EXPECT_EQ(muted->palette().color(QPalette::WindowText), faintTextColor(ColorScheme::dark))
        << "a later call replaces the colour";
    window.setPalette(appPalette(ColorScheme::light));
    EXPECT_EQ(muted->palette().color(QPalette::WindowText), faintTextColor(ColorScheme::light));
}

}  // namespace

}  // namespace following_text_color_test
