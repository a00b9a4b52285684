/*
 * Checks the helper that builds regular expressions with Unicode rules and throws on a broken
 * pattern, and the one that replaces stray surrogates so that text can be matched at all.
 */
#include "foundation/regular_expression.h"

#include <gtest/gtest.h>

namespace regular_expression_test {

namespace {

TEST(RegularExpression, FollowsUnicodeRulesAndCountsUtf16Units) {
    const QRegularExpression blank = makeRegularExpression(QStringLiteral("\\s"));
    // U+3000 is the ideographic space and U+2028 the line separator; without Unicode properties
    // "\s" would match neither.
    EXPECT_TRUE(blank.match(QStringLiteral("会議\u3000資料")).hasMatch());
    EXPECT_TRUE(blank.match(QStringLiteral("a\u2028b")).hasMatch());

    const QRegularExpression digits = makeRegularExpression(QStringLiteral("\\d+"));
    EXPECT_EQ(digits.match(QStringLiteral("x٣٤y")).captured(), QStringLiteral("٣٤"));

    const QRegularExpression word =
        makeRegularExpression(QStringLiteral("tomorrow"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = word.match(QStringLiteral("😀 TOMORROW"));
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ(match.capturedStart(), 3);  // the emoji is two units
}

TEST(RegularExpression, ABrokenPatternThrowsTheEnginesError) {
    try {
        (void)makeRegularExpression(QStringLiteral("(明日"));
        FAIL() << "no error";
    } catch (const RegularExpressionError& error) {
        EXPECT_EQ(error.pattern(), QStringLiteral("(明日"));
        EXPECT_FALSE(error.engineMessage().isEmpty());
        // The missing parenthesis is noticed at the end of the pattern, after three UTF-16 units.
        EXPECT_EQ(error.offset(), 3);
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(error.engineMessage()));
    }
}

TEST(RegularExpression, UnpairedSurrogatesBecomeReplacementCharacters) {
    const QString pair = QStringLiteral("😀");
    // The lone high surrogate stands directly before a valid pair, so the mend must see that the
    // next unit is another high one and leave the emoji whole. The last unit is a low surrogate
    // with nothing to belong to.
    QString text = QStringLiteral("明日") + QChar(0xD800) + pair + QChar(0xDC00);
    const QString mended = withoutUnpairedSurrogates(text);
    EXPECT_EQ(mended, QStringLiteral("明日\uFFFD😀\uFFFD"));
    EXPECT_TRUE(makeRegularExpression(QStringLiteral("明日")).match(mended).hasMatch());
    // The searched word comes before the stray unit, yet the match fails, because the engine
    // rejects the whole subject.
    EXPECT_FALSE(makeRegularExpression(QStringLiteral("明日")).match(text).hasMatch())
        << "why the mend exists";
    EXPECT_EQ(withoutUnpairedSurrogates(pair), pair);
    // A high surrogate at the very end has no next unit to look at.
    EXPECT_EQ(withoutUnpairedSurrogates(QString(QChar(0xDBFF))), QStringLiteral("\uFFFD"));
}

}  // namespace

}  // namespace regular_expression_test
