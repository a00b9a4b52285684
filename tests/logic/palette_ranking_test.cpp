// The palette's fuzzy score and ranking: prefix, substring and in-order tiers, lengths in user-perceived
// characters, stable ties.
#include "logic/palette_ranking.h"

#include <gtest/gtest.h>

namespace palette_ranking_test {

namespace {

TEST(PaletteRanking, ScoresEachTierByTheLengthOfTheText) {
    const struct {
        const char* query;
        const char* text;
        std::optional<int> score;
    } cases[] = {
        {"new", "new event…  opens the full editor new", 1000},
        {"sync", "reload events (sync)  sync reload", 500 - 33},
        {"nwev", "new event…", 100 - 10},
        {"ab", "ba", std::nullopt},
        {"会議", "明日の会議", 500 - 5},
        {"あい", "あかい", 100 - 3},
        // The query must be found whole: a longer query is no prefix of a shorter text.
        {"newer", "new", std::nullopt},
        // Accented letters written with a combining mark are one character each.
        {"cafe\u0301", "le cafe\u0301", 500 - 7},
        // "e" is not the first character of "é": a prefix never ends inside a character.
        {"e", "e\u0301t\u00e9", std::nullopt},
        // A flag is one character (two surrogate pairs).
        {"x", "\U0001F1EF\U0001F1F5x", 500 - 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(fuzzyScore(QString::fromUtf8(c.query), QString::fromUtf8(c.text)), c.score);
    }
}

TEST(PaletteRanking, AVeryLongTextScoresBelowZero) {
    EXPECT_EQ(fuzzyScore(QStringLiteral("z"), QStringLiteral("a").repeated(150) + QLatin1Char('z')),
              500 - 151);
    EXPECT_EQ(fuzzyScore(QStringLiteral("az"), QStringLiteral("a").repeated(150) + QStringLiteral("bz")),
              100 - 152);
}

TEST(PaletteRanking, SearchTextJoinsTitleSubtitleAndKeywordsLowerCased) {
    EXPECT_EQ(commandSearchText(QStringLiteral("Go To Today"), std::nullopt, {QStringLiteral("Kyou")}),
              QStringLiteral("go to today  kyou"));
    EXPECT_EQ(commandSearchText(QStringLiteral("A"), QStringLiteral("Sub"), {}), QStringLiteral("a sub"));
}

TEST(PaletteRanking, RanksBestFirstAndKeepsTheOrderOfTies) {
    const QStringList texts{
        QStringLiteral("xx sync"),        // substring: 500 - 7
        QStringLiteral("sync events"),    // prefix
        QStringLiteral("yy sync"),        // substring, same length: stays after "xx sync"
        QStringLiteral("s y n c words"),  // in order
        QStringLiteral("nothing"),
        QStringLiteral("sync"),  // prefix, after the first prefix
    };
    EXPECT_EQ(rankedPositions(QStringLiteral("SYNC"), texts), (QList<qsizetype>{1, 5, 0, 2, 3}));
    EXPECT_EQ(rankedPositions(QString(), texts), (QList<qsizetype>{0, 1, 2, 3, 4, 5}));
}

}  // namespace

}  // namespace palette_ranking_test
