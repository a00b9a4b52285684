// The prominent button: the fill is the tint, and its text is whichever of white and black reads
// better on it, so even a mid-bright tint such as the default calendar blue keeps its label legible.
#include "views/style/prominent_button.h"

#include "logic/app_theme.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace prominent_button_test {

namespace {

TEST(ProminentButton, TheTextTakesTheBetterReadingOfWhiteAndBlack) {
    struct Case {
        const char* tint;
        Qt::GlobalColor text;
    };
    const Case cases[] = {
        {"#0B57D0", Qt::white},                          // dark blue
        {"#000000", Qt::white}, {"#4285F4", Qt::black},  // mid-bright: white would read at only 3.6 : 1
        {"#34A853", Qt::black},                          // mid-bright green
        {"#FBBC04", Qt::black},                          // yellow
        {"#FFFFFF", Qt::black},
    };
    for (const Case& c : cases) {
        QPushButton button(QStringLiteral("Add"));
        const QColor tint = QColor::fromString(QLatin1String(c.tint));
        makeProminent(&button, tint);
        const QPalette palette = button.palette();
        EXPECT_EQ(palette.color(QPalette::Button), tint) << c.tint;
        EXPECT_EQ(palette.color(QPalette::ButtonText), QColor(c.text)) << c.tint;
        EXPECT_GE(AppTheme::contrastRatio(palette.color(QPalette::ButtonText), tint), 4.5) << c.tint;
    }
}

}  // namespace

}  // namespace prominent_button_test
