/*
 * Checks the colour arithmetic behind readable themes, from the contrast formula up to the
 * adjustment built on it. The first tests pin contrastRatio() and relativeLuminance() to known
 * values, and later tests rely on these functions to judge adjusted colours. The adjustment moves
 * a colour in steps away from the background's luminance until the wanted ratio is met or the
 * steps run out. adjustForContrast() exposes the step count, while ensureContrast() gives just the
 * colour.
 */
#include "logic/app_theme.h"
#include "logic/color_components.h"

#include <gtest/gtest.h>

#include <cmath>

namespace app_theme_contrast_test {

namespace {

QColor hex(const char* text) {
    return QColor::fromString(QLatin1String(text));
}

// Published WCAG 2.x contrast ratios against white.
TEST(ContrastRatio, MatchesKnownWcagValues) {
    struct Case {
        const char* foreground;
        double ratio;
    };
    const Case cases[] = {
        {"#000000", 21.0}, {"#767676", 4.54}, {"#777777", 4.48}, {"#595959", 7.0},
        {"#0000ff", 8.59}, {"#ff0000", 4.0},  {"#008000", 5.14}, {"#ffffff", 1.0},
    };
    for (const Case& c : cases) {
        // The table is rounded to two decimals, which can be off by 0.005, hence the tolerance of
        // 0.006. Black gives (1 + 0.05) / (0 + 0.05) = 21. The second check swaps the colours, as
        // the ratio must not depend on their order.
        EXPECT_NEAR(AppTheme::contrastRatio(hex(c.foreground), Qt::white), c.ratio, 0.006) << c.foreground;
        EXPECT_NEAR(AppTheme::contrastRatio(Qt::white, hex(c.foreground)), c.ratio, 0.006) << c.foreground;
    }
}

TEST(ContrastRatio, LuminanceUsesTheWcagChannelWeightsAndIgnoresAlpha) {
    EXPECT_DOUBLE_EQ(AppTheme::relativeLuminance(Qt::white), 1.0);
    EXPECT_DOUBLE_EQ(AppTheme::relativeLuminance(Qt::black), 0.0);
    EXPECT_NEAR(AppTheme::relativeLuminance(hex("#ff0000")), 0.2126, 1e-6);
    EXPECT_NEAR(AppTheme::relativeLuminance(hex("#00ff00")), 0.7152, 1e-6);
    EXPECT_NEAR(AppTheme::relativeLuminance(hex("#0000ff")), 0.0722, 1e-6);
    // Alpha 0.2 must leave the luminance as it is, so a translucent colour is measured as if it
    // were opaque.
    QColor translucent = hex("#808080");
    translucent.setAlphaF(0.2f);
    EXPECT_NEAR(AppTheme::relativeLuminance(translucent), AppTheme::relativeLuminance(hex("#808080")), 1e-9);
    EXPECT_NEAR(AppTheme::relativeLuminance(hex("#808080")), 0.2159, 1e-4);
}

// The grey whose relative luminance is `luminance`.
QColor greyOfLuminance(double luminance) {
    // Inverts the sRGB transfer curve. In a grey the three channel weights add up to 1, so its
    // luminance equals the linear value of one channel; 0.35 gives a channel of about 0.626. The
    // formula holds for the mid greys used here but not near black, where the curve is linear.
    const double channel = 1.055 * std::pow(luminance, 1 / 2.4) - 0.055;
    return QColor::fromRgbF(float(channel), float(channel), float(channel));
}

TEST(EnsureContrast, AColourThatAlreadyContrastsIsReturnedUnchanged) {
    const QColor navy = hex("#1a237e");
    const ContrastAdjustment result = adjustForContrast(Qt::white, navy, 4.5);
    EXPECT_EQ(result.steps, 0);
    EXPECT_EQ(result.color, navy);
    EXPECT_EQ(AppTheme::ensureContrast(Qt::white, navy, 4.5), navy);
}

// Brightness falls from 1.0 to 0.46 in 27 steps, or 0.02 a step. At 0.48 the ratio is still about
// 4.27, so step 27 is the first to pass 4.5.
TEST(EnsureContrast, WhiteOnWhiteDarkensInTwentySevenSteps) {
    const ContrastAdjustment result = adjustForContrast(Qt::white, Qt::white, 4.5);
    EXPECT_EQ(result.steps, 27);
    EXPECT_NEAR(Color::hsbComponents(result.color).brightness, 0.46, 1e-4);
    EXPECT_NEAR(AppTheme::contrastRatio(result.color, Qt::white), 4.59, 0.01);
}

// The same step of 0.02 leads upwards: 23 steps give 0.46, while 0.44 reaches only about 4.25.
TEST(EnsureContrast, BlackOnBlackLightensInTwentyThreeSteps) {
    const ContrastAdjustment result = adjustForContrast(Qt::black, Qt::black, 4.5);
    EXPECT_EQ(result.steps, 23);
    EXPECT_NEAR(Color::hsbComponents(result.color).brightness, 0.46, 1e-4);
    EXPECT_NEAR(AppTheme::contrastRatio(result.color, Qt::black), 4.58, 0.01);
}

// No pair of colours exceeds 21, so a ratio of 22 makes the search use up its steps.
TEST(EnsureContrast, AnUnreachableRatioEndsAtBlackOrWhiteAfterSeventyFiveSteps) {
    const ContrastAdjustment onLight = adjustForContrast(Qt::white, hex("#ff0000"), 22);
    EXPECT_EQ(onLight.steps, 75);
    // QColor's equality also compares the colour model, so both results are converted to RGB
    // before the comparison.
    EXPECT_EQ(onLight.color.toRgb(), QColor(Qt::black));

    // The colour starts black but fully saturated. More brightness alone would end at a vivid
    // blue, so reaching white means that saturation is given up as well.
    const ContrastAdjustment onDark = adjustForContrast(Qt::black, QColor::fromHsvF(0.6f, 1.0f, 0.0f), 22);
    EXPECT_EQ(onDark.steps, 75);
    EXPECT_EQ(onDark.color.toRgb(), QColor(Qt::white));
}

TEST(EnsureContrast, TheBackgroundLuminanceDecidesTheDirection) {
    const QColor justDark = greyOfLuminance(0.3499);
    const QColor justLight = greyOfLuminance(0.3501);
    // Guards the setup: rounding in the colour channels could push a grey across 0.35, and the
    // test would then prove nothing.
    ASSERT_LT(AppTheme::relativeLuminance(justDark), 0.35);
    ASSERT_GT(AppTheme::relativeLuminance(justLight), 0.35);

    const QColor sample = QColor::fromHsvF(0.3f, 0.5f, 0.6f);
    const double brightness = Color::hsbComponents(sample).brightness;
    EXPECT_GT(Color::hsbComponents(AppTheme::ensureContrast(justDark, sample, 3)).brightness, brightness);
    EXPECT_LT(Color::hsbComponents(AppTheme::ensureContrast(justLight, sample, 3)).brightness, brightness);
}

TEST(EnsureContrast, KeepsHueAndAlphaAndReachesTheRatio) {
    struct Case {
        const char* background;
        QColor color;
        double ratio;
    };
    const Case cases[] = {
        {"#ffffff", QColor::fromHsvF(0.6f, 0.8f, 0.9f, 0.5f), 4.5},
        {"#0b0e14", QColor::fromHsvF(0.95f, 0.7f, 0.3f, 1.0f), 3.0},
        {"#fff5f8", QColor::fromHsvF(0.12f, 1.0f, 1.0f, 0.8f), 2.2},
        {"#282a36", QColor::fromHsvF(0.7f, 0.9f, 0.4f, 1.0f), 4.5},
    };
    for (const Case& c : cases) {
        const QColor background = QColor::fromString(QLatin1String(c.background));
        const ContrastAdjustment result = adjustForContrast(background, c.color, c.ratio);
        const Color::Hsba before = Color::hsbComponents(c.color);
        const Color::Hsba after = Color::hsbComponents(result.color);
        // Makes sure that every case really needs an adjustment; an untouched colour would pass
        // the hue and alpha checks trivially.
        EXPECT_GT(result.steps, 0) << c.background;
        EXPECT_NEAR(after.hue, before.hue, 1e-3) << c.background;
        EXPECT_NEAR(after.alpha, before.alpha, 1e-3) << c.background;
        EXPECT_GE(AppTheme::contrastRatio(result.color, background), c.ratio) << c.background;
    }
}

TEST(ColorComponents, AGreyHasHueZeroAndEqualChannels) {
    const Color::Hsba grey = Color::hsbComponents(hex("#808080"));
    // QColor reports a hue of -1 for greys, so the components must turn that into 0. In the other
    // direction, a hue of 0.4 has no effect once saturation is 0, and the channels all equal the
    // brightness.
    EXPECT_EQ(grey.hue, 0.0);
    EXPECT_EQ(grey.saturation, 0.0);
    const Color::Rgba made = Color::rgbaComponents(Color::fromHsb({0.4, 0.0, 0.37, 1.0}));
    EXPECT_NEAR(made.red, 0.37, 1e-4);
    EXPECT_NEAR(made.green, 0.37, 1e-4);
    EXPECT_NEAR(made.blue, 0.37, 1e-4);
}

}  // namespace

}  // namespace app_theme_contrast_test
