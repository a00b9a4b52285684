/*
 * Checks reading a color from hex text and writing it back, odd input included. Text of an
 * unusable length gives a fixed blue, while six characters are read as far as they are hex.
 */
#include "foundation/color_text.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace color_text_test {

namespace {

RgbColor bytes(int red, int green, int blue) {
    // Dividing by 255.0 keeps fractions; integer division would give 0 for every value from 0 to
    // 254.
    return RgbColor{red / 255.0, green / 255.0, blue / 255.0, 1};
}

TEST(ColorFromHex, ReadsSixDigitsInEitherCaseWithOrWithoutHash) {
    for (const char* text : {"#EA4335", "#ea4335", "EA4335", "  #EA4335\n", "\t#Ea4335 "}) {
        EXPECT_EQ(colorFromHex(QString::fromLatin1(text)), bytes(234, 67, 53)) << text;
    }
}

TEST(ColorFromHex, WrongLengthGivesTheFixedBlue) {
    // Only one hash is taken off, so the last but one still has seven characters.
    for (const char* text : {"#FFF", "", "#", "#1234567", "##EA4335", "EA43"}) {
        EXPECT_EQ(colorFromHex(QString::fromLatin1(text)), kUnreadableColorTextColor) << text;
    }
    EXPECT_EQ(kUnreadableColorTextColor, (RgbColor{0.26, 0.52, 0.96, 1}));
}

TEST(ColorFromHex, SixCharactersReadAsTheirLeadingHexDigits) {
    EXPECT_EQ(colorFromHex("#GG1234"), bytes(0, 0, 0));
    // The digits form one number, filled with zeros from the left: 12345 is read as 012345.
    EXPECT_EQ(colorFromHex("#12345G"), bytes(0x01, 0x23, 0x45));
    EXPECT_EQ(colorFromHex("0x1234"), bytes(0x00, 0x12, 0x34));
    EXPECT_EQ(colorFromHex("#0X12ab"), bytes(0x00, 0x12, 0xAB));
    EXPECT_EQ(colorFromHex("0xZZZZ"), bytes(0, 0, 0));
}

TEST(HexString, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(hexString(RgbColor{1.0, 0.5, 0.0, 1}), "#FF8000");
    EXPECT_EQ(hexString(RgbColor{0.0, 0.0, 0.0, 0.2}), "#000000");
    // 126.5 goes up to 127 (7F), 0.4 down to 0 and 254.49 down to 254 (FE).
    EXPECT_EQ(hexString(RgbColor{126.5 / 255.0, 0.4 / 255.0, 254.49 / 255.0, 1}), "#7F00FE");
    EXPECT_EQ(hexString(QColor(234, 67, 53)), "#EA4335");
    EXPECT_EQ(hexString(QColor::fromHsv(0, 255, 255)), "#FF0000");
}

TEST(HexString, ComponentsOutsideTheRangeStaySixDigits) {
    EXPECT_EQ(hexString(RgbColor{1.2, -0.1, 0.5, 1}), "#FF0080");
}

TEST(HexString, ReadingBackGivesTheSameText) {
    // The fixed seed gives the same 200 texts on each run.
    QRandomGenerator random(20240501);
    for (int i = 0; i < 200; ++i) {
        const QString text =
            QStringLiteral("#%1").arg(random.bounded(0x1000000), 6, 16, QLatin1Char('0')).toUpper();
        EXPECT_EQ(hexString(colorFromHex(text)), text);
    }
}

}  // namespace

}  // namespace color_text_test
