// Colours and text lines of event blocks and chips.
#include "logic/event_block_style.h"
#include "logic/app_theme.h"

#include <gtest/gtest.h>

namespace event_block_style_test {

namespace {

const QColor kLightBackground(236, 236, 236);
const QColor kDarkBackground(50, 50, 50);

// Compares channels as fractions with some slack, because a mixed colour need not fall on a whole
// 8-bit step. The slack of 0.002 is about half of such a step, 1/255 or roughly 0.0039.
void expectSameColor(const QColor& actual, const QColor& expected, const char* what) {
    EXPECT_NEAR(actual.redF(), expected.redF(), 0.002) << what;
    EXPECT_NEAR(actual.greenF(), expected.greenF(), 0.002) << what;
    EXPECT_NEAR(actual.blueF(), expected.blueF(), 0.002) << what;
    // The result must be opaque whatever the alpha of the expected colour.
    EXPECT_EQ(actual.alpha(), 255) << what;
}

TEST(EventBlockStyle, FillStrengthIsLimitedTo15PercentAndAWholeShare) {
    const QColor red(213, 0, 0);
    // Strength 0 is compared with 0.15 rather than with a fixed colour, so this checks the lower
    // limit apart from the mixing, which is worked out below.
    expectSameColor(blockFillColor(red, kLightBackground, 0), blockFillColor(red, kLightBackground, 0.15),
                    "strength 0 shows 15 %");
    expectSameColor(blockFillColor(red, kLightBackground, 0.1), blockFillColor(red, kLightBackground, 0.15),
                    "strength 0.1 shows 15 %");
    expectSameColor(blockFillColor(red, kLightBackground, 1.5), red, "strength above 1 is 1");
    expectSameColor(blockFillColor(red, kLightBackground, 1), red, "strength 1 is the event colour");
    const QColor half = blockFillColor(red, kDarkBackground, 0.5);
    // Each channel goes in a straight line from background to event colour: red is 50 + 163 * 0.5
    // = 131.5 of 255, and green falls from 50 to 25.
    EXPECT_NEAR(half.redF(), (50 + (213 - 50) * 0.5) / 255, 0.002);
    EXPECT_NEAR(half.greenF(), 25.0 / 255, 0.002);

    // All-day chips are a pale wash: between 5.1 % and 34 % of the event colour.
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    // Black on white makes the red channel 1 minus the share of the event colour. Strength 0 is
    // first raised to 0.15, and 0.15 * 0.34 gives the 0.051.
    EXPECT_NEAR(eventFillColor(black, white, 0, kAllDayChipColorShare).redF(), 1 - 0.051, 0.002);
    // Strength 2 is cut to 1 first, so the chip's share of 0.34 is also its upper limit.
    EXPECT_NEAR(eventFillColor(black, white, 2, kAllDayChipColorShare).redF(), 1 - 0.34, 0.002);
}

TEST(EventBlockStyle, TextTurnsDarkWhereWhiteWouldNotReadAndStripesStandOut) {
    // Strong colours keep white text; a light event colour on a light window takes the dark ink.
    EXPECT_EQ(blockTextColor(QColor(213, 0, 0)), QColor(Qt::white));
    EXPECT_EQ(blockTextColor(QColor(66, 133, 244)), QColor(Qt::white));  // a ratio of about 3.56
    EXPECT_EQ(blockTextColor(QColor(76, 143, 254)), blockDarkInk());     // a little lighter: below 3.5
    EXPECT_EQ(blockTextColor(blockFillColor(QColor(255, 235, 59), kLightBackground, 1)), blockDarkInk());
    // The text colour is chosen for the mixed fill, not for the event colour: at 15 % the fill is
    // still close to the dark window, about 74 of 255 in red, so white reads well.
    EXPECT_EQ(blockTextColor(blockFillColor(QColor(213, 0, 0), kDarkBackground, 0.15)), QColor(Qt::white));
    EXPECT_EQ(blockDarkInk(), QColor::fromRgbF(0.09f, 0.09f, 0.11f));

    // A stripe in the fill's own colour is adjusted until it stands out by 2.2.
    for (const QColor& eventColor : {QColor(213, 0, 0), QColor(255, 235, 59), QColor(66, 133, 244)}) {
        // At full strength the fill is the event colour itself, so an unadjusted stripe would have
        // a contrast of 1 and be invisible.
        const QColor fill = blockFillColor(eventColor, kLightBackground, 1);
        EXPECT_GE(AppTheme::contrastRatio(blockStripeColor(eventColor, fill), fill), 2.2)
            << eventColor.name().toStdString();
    }
    const QColor paleFill = blockFillColor(QColor(213, 0, 0), kLightBackground, 0.15);
    // A stripe with enough contrast must come back exactly, without even a rounding change.
    EXPECT_EQ(blockStripeColor(QColor(213, 0, 0), paleFill), QColor(213, 0, 0));  // already stands out
}

TEST(EventBlockStyle, TitleLinesByHeight) {
    struct Case {
        double height;
        double scale;
        // No value is a result of its own for blocks too low for a title line of this layout; it
        // is not the same as a count of 0.
        std::optional<int> lines;
    };
    // At scale 1 the first line needs a height of 33, and the count stops at 4, so 96 and 400
    // agree. Larger text needs more height: 48 holds two lines at scale 1 but one at 1.5.
    const Case cases[] = {
        {18, 1, std::nullopt}, {32.9, 1, std::nullopt}, {33, 1, 1},   {48, 1, 2},   {96, 1, 4},
        {400, 1, 4},           {46, 1.5, std::nullopt}, {48, 1.5, 1}, {69, 1.5, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(blockTitleLineCount(c.height, c.scale), c.lines) << c.height << " at " << c.scale;
    }
}

TEST(EventBlockStyle, EventsWithoutAColourAreDefaultBlue) {
    CalendarEvent event;
    // The event is default-built, so an unset colour must yield this blue and not an invalid
    // QColor.
    EXPECT_EQ(eventBaseColor(event), QColor(0x42, 0x85, 0xF4));
    event.colorHex = QStringLiteral("#0B8043");
    EXPECT_EQ(eventBaseColor(event), QColor(0x0B, 0x80, 0x43));
}

}  // namespace

}  // namespace event_block_style_test
