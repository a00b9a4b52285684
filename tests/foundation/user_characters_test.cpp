#include "foundation/user_characters.h"

#include <gtest/gtest.h>

namespace user_characters_test {

namespace {

// "が" as a base letter and a combining mark, a family emoji joined by zero-width joiners, a flag made
// of two regional indicators: one character each.
const QString kDecomposedGa = QStringLiteral("か\u3099");
const QString kFamily = QStringLiteral("👨\u200D👩\u200D👧");
const QString kFlag = QStringLiteral("🇯🇵");

TEST(UserCharacters, CountsGraphemeClusters) {
    EXPECT_EQ(characterCount(QString()), 0);
    EXPECT_EQ(characterCount(QStringLiteral("abc")), 3);
    EXPECT_EQ(characterCount(kFlag + kDecomposedGa + kFamily), 3);
    EXPECT_EQ(characterCount(QStringLiteral("会議\r\n")), 3);  // CR LF is one character
}

TEST(UserCharacters, PrefixNeverCutsACharacterApart) {
    const QString text = QStringLiteral("A") + kFamily + kDecomposedGa + kFlag + QStringLiteral("Z");
    EXPECT_EQ(prefixCharacters(text, 0), QString());
    EXPECT_EQ(prefixCharacters(text, -1), QString());
    EXPECT_EQ(prefixCharacters(text, 1), QStringLiteral("A"));
    EXPECT_EQ(prefixCharacters(text, 2), QStringLiteral("A") + kFamily);
    EXPECT_EQ(prefixCharacters(text, 3), QStringLiteral("A") + kFamily + kDecomposedGa);
    EXPECT_EQ(prefixCharacters(text, 4), QStringLiteral("A") + kFamily + kDecomposedGa + kFlag);
    EXPECT_EQ(prefixCharacters(text, 5), text);
    EXPECT_EQ(prefixCharacters(text, 99), text);
    EXPECT_EQ(prefixCharacters(QString(), 3), QString());
}

}  // namespace

}  // namespace user_characters_test
