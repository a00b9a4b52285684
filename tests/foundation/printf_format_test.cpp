/*
 * Checks a printf-like formatter that takes its arguments as a list of typed values instead of C
 * varargs. The tests are mostly tables of format, arguments and expected text, run through one
 * helper. They cover the ordinary conversions, rounding, numbered arguments and formats that do
 * not fit their arguments. The last two tests check limits on width and precision, and that the
 * default locale has no influence.
 */
#include "foundation/printf_format.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace printf_format_test {

namespace {

struct FormatCase {
    const char* format;
    QList<FormatArg> arguments;
    const char* expected;
};

// Uses EXPECT, so one wrong row does not hide the rows after it; the format is printed to tell
// them apart.
void expectAll(const std::vector<FormatCase>& cases) {
    for (const FormatCase& c : cases) {
        EXPECT_EQ(formatPrintf(QString::fromUtf8(c.format), c.arguments).toStdString(), c.expected)
            << "format: " << c.format;
    }
}

TEST(PrintfFormat, ConversionsThatTheTextsUse) {
    // The width counts the sign: -7 with "%04d" gives "-007", four characters in all. It is a
    // minimum, so 123 with "%02d" stays whole. A negative value that rounds to zero keeps its
    // sign, as in "-0".
    expectAll({
        {"%@", {QStringLiteral("Tokyo")}, "Tokyo"},
        {"%@ / %@", {"a", 7}, "a / 7"},
        {"%@", {0.5}, "0.5"},
        {"in %d min", {5}, "in 5 min"},
        {"%d", {-42}, "-42"},
        {"%lld", {9000000000LL}, "9000000000"},
        {"%lld", {std::numeric_limits<long long>::min()}, "-9223372036854775808"},
        {"%02d", {5}, "05"},
        {"%02d", {123}, "123"},
        {"%02d", {-5}, "-5"},
        {"%04d", {7}, "0007"},
        {"%04d", {-7}, "-007"},
        {"#%02X%02X%02X", {255, 10, 0}, "#FF0A00"},
        {"%02X", {0xABC}, "ABC"},
        {"%.0f", {21.6}, "22"},
        {"%.0f", {-0.4}, "-0"},
        {"%.1f", {1.25e3}, "1250.0"},
        {"%.1f", {-3.14159}, "-3.1"},
        {"%+.2f", {1.5}, "+1.50"},
        {"%+.2f", {-0.004}, "-0.00"},
        {"%+.2f", {0.0}, "+0.00"},
        {"100%%", {}, "100%"},
        {"%d%%", {50}, "50%"},
        {"あと%d時間%d分", {1, 30}, "あと1時間30分"},
    });
}

// printf rounds the exact binary value, ties to even: 0.125 is exact and gives "0.12", 2.5 gives "2".
TEST(PrintfFormat, RealsRoundLikePrintf) {
    // 2.675 is not a tie either: the stored double lies just below it, hence "+2.67".
    expectAll({
        {"%.0f", {2.5}, "2"},
        {"%.0f", {3.5}, "4"},
        {"%.0f", {0.5}, "0"},
        {"%.1f", {0.25}, "0.2"},
        {"%.2f", {0.125}, "0.12"},
        {"%.2f", {1.005}, "1.00"},  // 1.00499999999999989...
        {"%+.2f", {2.675}, "+2.67"},
        {"%e", {1234.5}, "1.234500e+03"},
        {"%G", {1e-10}, "1E-10"},
    });
}

TEST(PrintfFormat, PositionalForms) {
    // Numbers count from 1 and may repeat or come in any order. The flags follow the "$", so
    // "%2$02d" is the second argument padded to two digits.
    expectAll({
        {"%2$@ %1$@", {"world", "hello"}, "hello world"},
        {"%1$@%1$@", {"ab"}, "abab"},
        {"%2$d/%1$d", {3, 4}, "4/3"},
        {"%1$lld", {-9000000000LL}, "-9000000000"},
        {"%2$02d:%1$02d", {5, 9}, "09:05"},
        {"%1$04d", {42}, "0042"},
        {"%1$02X", {11}, "0B"},
        {"%1$.0f", {9.7}, "10"},
        {"%1$.1f", {9.75}, "9.8"},
        {"%1$+.2f", {-1.0}, "-1.00"},
        {"%1$d%%", {5}, "5%"},
    });
}

// Translations come from tables nobody checks: every mismatch gives a defined text.
TEST(PrintfFormat, MismatchedArgumentsGiveDefinedText) {
    // A placeholder without an argument stays as written, and an unknown one such as "%k" uses up
    // no argument, so the "%d" after it still gets the 1. Text given to a number conversion is
    // inserted as it is. Reals are cut towards zero for integer conversions, with NaN as 0 and
    // values beyond the 64-bit range held at its ends.
    expectAll({
        {"%d of %d", {3}, "3 of %d"},
        {"%@", {}, "%@"},
        {"%3$@ %1$@", {"a", "b"}, "%3$@ a"},
        {"%d days", {QStringLiteral("drei")}, "drei days"},
        {"%.1f km", {QStringLiteral("x")}, "x km"},
        {"%d", {2.9}, "2"},
        {"%d", {-2.9}, "-2"},
        {"%d", {std::numeric_limits<double>::quiet_NaN()}, "0"},
        {"%lld", {1e30}, "9223372036854775807"},
        {"%lld", {-1e30}, "-9223372036854775808"},
        {"%.1f", {3}, "3.0"},
        {"%02X", {2.5}, "02"},
        {"%+.2f", {std::numeric_limits<double>::infinity()}, "+inf"},
        {"%.0f", {std::numeric_limits<double>::quiet_NaN()}, "nan"},
        {"50%", {}, "50%"},
        {"%k and %d", {1}, "%k and 1"},
        {"%0$d", {1}, "%0$d"},
        {"%", {1}, "%"},
        {"%1$", {1}, "%1$"},
    });
}

TEST(PrintfFormat, HugeWidthIsBounded) {
    const QString padded = formatPrintf(QStringLiteral("%99999999999d"), {1});
    // Width and precision are both capped at 10000. The padded number is 9999 fill characters and
    // the "1"; the real has "1." before its 10000 decimals, which makes 10002.
    EXPECT_EQ(padded.size(), 10000);
    EXPECT_TRUE(padded.endsWith(QLatin1Char('1')));
    const QString precise = formatPrintf(QStringLiteral("%.99999999999f"), {1.5});
    EXPECT_TRUE(precise.startsWith(QStringLiteral("1.5000")));
    EXPECT_EQ(precise.size(), 10002);
}

TEST(PrintfFormat, NoLocaleIsUsed) {
    // A default-constructed QLocale is a copy of the current default, so it must be taken before
    // setDefault changes it for the whole process. German would write a decimal comma and group
    // the digits of 1234567.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatPrintf(QStringLiteral("%.1f / %d / %@"), {1234.5, 1234567, 0.5}).toStdString(),
              "1234.5 / 1234567 / 0.5");
    QLocale::setDefault(previous);
}

}  // namespace

}  // namespace printf_format_test
