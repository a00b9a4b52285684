#include "logic/stock_presets.h"
#include "support/locale_scopes.h"

#include <gtest/gtest.h>

namespace stock_presets_test {

namespace {

TEST(StockPresets, NamesFollowTheLanguageOfTheFirstReadAndMatchExactly) {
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

TEST(StockPresets, TheSharedTableIsBuiltOnceAndKeptAfterALanguageChange) {
    const QHash<QString, QString>* first = nullptr;
    QString nikkei;
    {
        InterfaceLanguage english{QStringLiteral("en")};
        first = &stockPresets();
        nikkei = first->value(QStringLiteral("^N225"));
    }
    InterfaceLanguage japanese{QStringLiteral("ja")};
    EXPECT_EQ(&stockPresets(), first);
    EXPECT_EQ(stockPresets().value(QStringLiteral("^N225")), nikkei);
}

}  // namespace

}  // namespace stock_presets_test
