#include "logic/stock_presets.h"
#include "support/locale_scopes.h"

#include <gtest/gtest.h>

namespace stock_presets_test {

namespace {

TEST(StockPresets, NamesAreThoseOfTheLanguageInEffectAndMatchExactly) {
    struct Case {
        const char* language;
        const char* nikkei;
        const char* toyota;
        const char* bitcoin;
    };
    for (const Case& c :
         {Case{"ja", "日経平均", "トヨタ", "ビットコイン"}, Case{"en", "Nikkei 225", "Toyota", "Bitcoin"}}) {
        InterfaceLanguage language{QString::fromLatin1(c.language)};
        const QHash<QString, QString> presets = buildStockPresets();
        EXPECT_EQ(presets.size(), 25) << c.language;
        EXPECT_EQ(presets.value(QStringLiteral("^N225")), QString::fromUtf8(c.nikkei)) << c.language;
        EXPECT_EQ(presets.value(QStringLiteral("7203.T")), QString::fromUtf8(c.toyota)) << c.language;
        EXPECT_EQ(presets.value(QStringLiteral("BTC-USD")), QString::fromUtf8(c.bitcoin)) << c.language;
        // Single names are the same in every language.
        EXPECT_EQ(presets.value(QStringLiteral("AAPL")), QStringLiteral("Apple")) << c.language;
        EXPECT_EQ(presets.value(QStringLiteral("^GSPC")), QStringLiteral("S&P500")) << c.language;
        EXPECT_FALSE(presets.contains(QStringLiteral("aapl")));
        EXPECT_FALSE(presets.contains(QStringLiteral("^FCHI")));
    }
}

TEST(StockPresets, TheSharedTableFollowsTheLanguageAndWhatWasHeldStays) {
    const QHash<QString, QString>* english = nullptr;
    {
        InterfaceLanguage language{QStringLiteral("en")};
        english = &stockPresets();
    }
    InterfaceLanguage japanese{QStringLiteral("ja")};
    EXPECT_EQ(stockPresets().value(QStringLiteral("^N225")), QStringLiteral("日経平均"));
    EXPECT_EQ(english->value(QStringLiteral("^N225")), QStringLiteral("Nikkei 225"))
        << "held before the change";

    // A quote fetched in English shows the name of the language in effect; another keeps its own.
    const StockQuote nikkei{QStringLiteral("^N225"), QStringLiteral("Nikkei 225"), 38000, std::nullopt, {}};
    const StockQuote other{QStringLiteral("^FCHI"), QStringLiteral("CAC 40"), 7500, std::nullopt, {}};
    EXPECT_EQ(stockDisplayName(nikkei), QStringLiteral("日経平均"));
    EXPECT_EQ(stockDisplayName(other), QStringLiteral("CAC 40"));
}

}  // namespace

}  // namespace stock_presets_test
