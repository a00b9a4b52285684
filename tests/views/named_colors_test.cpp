/*
 * Checks that the colours and palettes built for the light and dark schemes agree with each other.
 * Most tests run once per scheme, taking expected values from the functions that accept a scheme
 * and comparing them with what a palette or widget yields. Widget lookups are tried with an opaque
 * palette, through transparent ancestors and with nothing opaque behind. Widgets need the
 * QApplication to exist first, and none is shown here.
 */
#include "views/style/named_colors.h"
#include "logic/app_theme.h"
#include "views/style/app_palette.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace named_colors_test {

namespace {

const ColorScheme kSchemes[] = {ColorScheme::light, ColorScheme::dark};

TEST(NamedColors, MutedAndFaintTextAreTheLabelColourAtReducedOpacity) {
    for (const ColorScheme scheme : kSchemes) {
        const QColor label = namedColor(NamedColor::label, scheme);
        const QColor muted = mutedTextColor(scheme);
        const QColor faint = faintTextColor(scheme);
        // rgb() leaves opacity out, reporting alpha as 255, so this compares the hue alone and the
        // alpha is checked separately below.
        EXPECT_EQ(muted.rgb(), label.rgb());
        EXPECT_EQ(faint.rgb(), label.rgb());
        // The tolerance leaves room for rounding to 8 bits: an opaque label gives 0.74 * 255 =
        // 188.7, and 189 / 255 is about 0.741.
        EXPECT_NEAR(muted.alphaF(), label.alphaF() * 0.74, 0.005);
        EXPECT_NEAR(faint.alphaF(), label.alphaF() * 0.6, 0.005);
    }
    // The checks above are relative and would still pass if both schemes shared one label colour;
    // these pin dark text on light and the reverse.
    EXPECT_LT(namedColor(NamedColor::label, ColorScheme::light).lightness(), 50);
    EXPECT_GT(namedColor(NamedColor::label, ColorScheme::dark).lightness(), 200);
}

TEST(NamedColors, ColoursFollowTheWidgetsOwnPalette) {
    QWidget widget;
    widget.setPalette(appPalette(ColorScheme::dark));
    EXPECT_EQ(colorSchemeOf(widget.palette()), ColorScheme::dark);
    EXPECT_EQ(mutedTextColor(&widget), mutedTextColor(ColorScheme::dark));
    // Switching the same widget to the other scheme means that one of the two halves must differ
    // from the application's palette, whichever that is.
    widget.setPalette(appPalette(ColorScheme::light));
    EXPECT_EQ(namedColor(NamedColor::separator, &widget),
              namedColor(NamedColor::separator, ColorScheme::light));
}

// A style sheet's `background: transparent` leaves a transparent window colour, which reads as dark: what
// lies behind decides instead, the nearest ancestor with an opaque one, else the application's palette.
TEST(NamedColors, ASeeThroughWidgetTakesTheSchemeOfWhatIsBehindIt) {
    for (const ColorScheme scheme : kSchemes) {
        QWidget window;
        window.setPalette(appPalette(scheme));
        auto* clear = new QWidget(&window);
        clear->setStyleSheet(QStringLiteral("QWidget { background: transparent; }"));
        auto* inside = new QWidget(clear);
        // A style sheet reaches the palette when the widget is polished, normally on first show,
        // so it is forced here.
        clear->ensurePolished();
        inside->ensurePolished();
        // With an opaque colour, inside would answer from its inherited palette and nothing behind
        // it would be consulted.
        ASSERT_LT(inside->palette().color(QPalette::Window).alpha(), 255);
        EXPECT_EQ(colorSchemeOf(inside), scheme);
        EXPECT_EQ(namedColor(NamedColor::label, inside), namedColor(NamedColor::label, scheme));
        EXPECT_EQ(mutedTextColor(clear), mutedTextColor(scheme));
    }
    QWidget alone;
    QPalette translucent = alone.palette();
    // Black at alpha 40 with no parent leaves only the application's palette to decide.
    translucent.setColor(QPalette::Window, QColor(0, 0, 0, 40));
    alone.setPalette(translucent);
    EXPECT_EQ(colorSchemeOf(&alone), colorSchemeOf(QApplication::palette()));
}

TEST(AppPalette, TextReadsOnItsBackgroundAndTheAccentIsTheHighlight) {
    for (const ColorScheme scheme : kSchemes) {
        const QPalette palette = appPalette(scheme);
        EXPECT_EQ(colorSchemeOf(palette), scheme);
        struct Pair {
            QPalette::ColorRole text;
            QPalette::ColorRole background;
            double minimumRatio;
        };
        // Selected items are white on the accent, as on the desktop the colours come from; the
        // accent's blue is a little too light for 4.5 there.
        const Pair pairs[] = {
            {QPalette::WindowText, QPalette::Window, 4.5},
            {QPalette::Text, QPalette::Base, 4.5},
            {QPalette::ButtonText, QPalette::Button, 4.5},
            {QPalette::ToolTipText, QPalette::ToolTipBase, 4.5},
            {QPalette::HighlightedText, QPalette::Highlight, 3.0},
        };
        for (const Pair& pair : pairs) {
            EXPECT_GE(AppTheme::contrastRatio(palette.color(pair.text), palette.color(pair.background)),
                      pair.minimumRatio)
                << int(scheme) << " role " << int(pair.text);
        }
        EXPECT_EQ(palette.color(QPalette::Highlight), namedColor(NamedColor::controlAccent, scheme));
        // Without a group, color() reads the palette's current one, Active by default.
        EXPECT_LT(AppTheme::contrastRatio(palette.color(QPalette::Disabled, QPalette::Text),
                                          palette.color(QPalette::Base)),
                  AppTheme::contrastRatio(palette.color(QPalette::Text), palette.color(QPalette::Base)));
    }
}

}  // namespace

}  // namespace named_colors_test
