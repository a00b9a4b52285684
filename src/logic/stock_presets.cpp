#include "logic/stock_presets.h"

#include "foundation/per_language.h"
#include "foundation/text_chooser.h"

QHash<QString, QString> buildStockPresets() {
    QHash<QString, QString> presets;
    presets.reserve(25);
    const auto named = [&presets](const char* symbol, const QString& name) {
        presets.insert(QString::fromLatin1(symbol), name);
    };
    named("^N225", L(QStringLiteral("日経平均"), QStringLiteral("Nikkei 225")));
    named("^GSPC", QStringLiteral("S&P500"));
    named("^DJI", L(QStringLiteral("NYダウ"), QStringLiteral("Dow Jones")));
    named("^IXIC", QStringLiteral("NASDAQ"));
    named("^FTSE", QStringLiteral("FTSE100"));
    named("^HSI", L(QStringLiteral("ハンセン"), QStringLiteral("Hang Seng")));
    named("^GDAXI", QStringLiteral("DAX"));
    named("7203.T", L(QStringLiteral("トヨタ"), QStringLiteral("Toyota")));
    named("6758.T", L(QStringLiteral("ソニーG"), QStringLiteral("Sony Group")));
    named("9984.T", L(QStringLiteral("ソフトバンクG"), QStringLiteral("SoftBank Group")));
    named("9432.T", QStringLiteral("NTT"));
    named("AAPL", QStringLiteral("Apple"));
    named("MSFT", QStringLiteral("Microsoft"));
    named("GOOGL", QStringLiteral("Alphabet"));
    named("AMZN", QStringLiteral("Amazon"));
    named("NVDA", QStringLiteral("NVIDIA"));
    named("TSLA", QStringLiteral("Tesla"));
    named("META", QStringLiteral("Meta"));
    named("USDJPY=X", L(QStringLiteral("ドル円"), QStringLiteral("USD/JPY")));
    named("EURJPY=X", L(QStringLiteral("ユーロ円"), QStringLiteral("EUR/JPY")));
    named("EURUSD=X", L(QStringLiteral("ユーロドル"), QStringLiteral("EUR/USD")));
    named("GBPJPY=X", L(QStringLiteral("ポンド円"), QStringLiteral("GBP/JPY")));
    named("BTC-USD", L(QStringLiteral("ビットコイン"), QStringLiteral("Bitcoin")));
    named("ETH-USD", L(QStringLiteral("イーサリアム"), QStringLiteral("Ethereum")));
    named("SOL-USD", QStringLiteral("Solana"));
    return presets;
}

const QHash<QString, QString>& stockPresets() {
    static PerLanguage<QHash<QString, QString>> presets(buildStockPresets);
    return presets.current();
}

QString stockDisplayName(const StockQuote& quote) {
    return stockPresets().value(quote.symbol, quote.name);
}
