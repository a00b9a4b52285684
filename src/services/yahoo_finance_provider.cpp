#include "foundation/endpoints.h"
#include "logic/stock_presets.h"
#include "services/chart_api.h"
#include "services/feed_download.h"
#include "services/feed_errors.h"
#include "services/feed_providers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QUrlQuery>

#include <exception>
#include <vector>

namespace {

const Endpoint kStockQuotesCsv{QStringLiteral("STOCK_QUOTES_CSV"), QStringLiteral("https://stooq.com")};

// The chart answer's `meta`, every field optional; a field of the wrong type fails the answer.
struct ChartMeta {
    std::optional<QString> currency;
    std::optional<double> regularMarketPrice;
    std::optional<double> chartPreviousClose;
    std::optional<double> previousClose;
    std::optional<QString> shortName;
};

[[noreturn]] void failChart(const QString& what) {
    throw FeedDecodingError(QStringLiteral("chart: ") + what);
}

std::optional<double> quoteNumber(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isDouble()) {
        failChart(QStringLiteral("\"%1\" is not a number").arg(key));
    }
    return value.toDouble();
}

std::optional<QString> quoteText(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        failChart(QStringLiteral("\"%1\" is not a text").arg(key));
    }
    return value.toString();
}

// The `meta` of the first result; nothing when the answer has no result. Throws FeedDecodingError.
std::optional<ChartMeta> firstChartMeta(const QByteArray& body) {
    const std::optional<QJsonArray> found = chartResults(body, QStringLiteral("chart"));
    if (!found) {
        return std::nullopt;
    }
    const QJsonArray& results = *found;
    for (const QJsonValue& element : results) {
        if (!element.isObject() || !element.toObject().value(QStringLiteral("meta")).isObject()) {
            failChart(QStringLiteral("a result without \"meta\""));
        }
    }
    if (results.isEmpty()) {
        return std::nullopt;
    }
    const QJsonObject meta = results.first().toObject().value(QStringLiteral("meta")).toObject();
    return ChartMeta{
        quoteText(meta, QStringLiteral("currency")), quoteNumber(meta, QStringLiteral("regularMarketPrice")),
        quoteNumber(meta, QStringLiteral("chartPreviousClose")),
        quoteNumber(meta, QStringLiteral("previousClose")), quoteText(meta, QStringLiteral("shortName"))};
}

// One symbol's quote: the chart hosts in order, then the CSV service; nothing when all fail. Works on a
// copy of the provider, which may go while the answers are awaited.
QCoro::Task<std::optional<StockQuote>> quoteFromAnySource(YahooFinanceProvider provider, QString symbol) {
    for (const QString& host : provider.hosts) {
        try {
            co_return co_await provider.chartQuote(symbol, host);
        } catch (const std::exception&) {
            // The next source is asked.
        }
    }
    try {
        co_return co_await provider.csvQuote(symbol);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

}  // namespace

std::optional<QString> csvQuoteSymbol(const QString& symbol) {
    static const QHash<QString, QString> fixed = {
        {QStringLiteral("^N225"), QStringLiteral("^nkx")},
        {QStringLiteral("^GSPC"), QStringLiteral("^spx")},
        {QStringLiteral("^DJI"), QStringLiteral("^dji")},
        {QStringLiteral("^IXIC"), QStringLiteral("^ndq")},
        {QStringLiteral("USDJPY=X"), QStringLiteral("usdjpy")},
        {QStringLiteral("EURJPY=X"), QStringLiteral("eurjpy")},
        {QStringLiteral("EURUSD=X"), QStringLiteral("eurusd")},
        {QStringLiteral("GBPJPY=X"), QStringLiteral("gbpjpy")},
        {QStringLiteral("BTC-USD"), QStringLiteral("btcusd")},
        {QStringLiteral("ETH-USD"), QStringLiteral("ethusd")},
    };
    if (const auto found = fixed.constFind(symbol); found != fixed.constEnd()) {
        return found.value();
    }
    if (symbol.endsWith(QStringLiteral(".T"))) {
        return symbol.chopped(2) + QStringLiteral(".jp");
    }
    for (const QChar mark : {u'^', u'.', u'=', u'-'}) {
        if (symbol.contains(mark)) {
            return std::nullopt;
        }
    }
    return symbol.toLower() + QStringLiteral(".us");
}

YahooFinanceProvider::YahooFinanceProvider() : hosts(stockChartHosts()) {}

QCoro::Task<QList<StockQuote>> YahooFinanceProvider::quotes(QStringList symbols) {
    // Every symbol's request starts now; the answers are then taken in list order, so the result
    // follows the list whatever order they arrive in.
    std::vector<QCoro::Task<std::optional<StockQuote>>> pending;
    pending.reserve(size_t(symbols.size()));
    for (const QString& symbol : symbols) {
        pending.push_back(quoteFromAnySource(*this, symbol));
    }
    QList<StockQuote> found;
    for (QCoro::Task<std::optional<StockQuote>>& task : pending) {
        if (std::optional<StockQuote> quote = co_await std::move(task)) {
            found.append(std::move(*quote));
        }
    }
    co_return found;
}

QCoro::Task<StockQuote> YahooFinanceProvider::chartQuote(QString symbol, QString host) {
    const std::optional<QUrl> url = chartURL(host, symbol, QStringLiteral("1d"), QStringLiteral("1d"));
    if (!url) {
        throw StockQuoteError(StockQuoteError::Kind::badResponse);
    }
    const CappedDownload download = co_await feedDownload(chartRequest(*url), chartTimeout);
    if (!download.isSuccess()) {
        throw StockQuoteError(StockQuoteError::Kind::badResponse);
    }
    co_return decodeChartQuote(symbol, download.body);
}

StockQuote YahooFinanceProvider::decodeChartQuote(const QString& symbol, const QByteArray& body) {
    const std::optional<ChartMeta> meta = firstChartMeta(body);
    if (!meta || !meta->regularMarketPrice) {
        throw StockQuoteError(StockQuoteError::Kind::empty);
    }
    const QHash<QString, QString>& presets = stockPresets();
    const auto preset = presets.constFind(symbol);
    return StockQuote{
        symbol, preset != presets.constEnd() ? preset.value() : meta->shortName.value_or(symbol),
        *meta->regularMarketPrice, meta->chartPreviousClose ? meta->chartPreviousClose : meta->previousClose,
        meta->currency.value_or(QString())};
}

QCoro::Task<StockQuote> YahooFinanceProvider::csvQuote(QString symbol) {
    const std::optional<QString> csvSymbol = csvQuoteSymbol(symbol);
    if (!csvSymbol) {
        throw StockQuoteError(StockQuoteError::Kind::badResponse);
    }
    // The symbol is one query value: "&" or "#" in it must not add items or end the query.
    QUrl url = Endpoints::url(kStockQuotesCsv, QStringLiteral("/q/l/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("s"), QString::fromUtf8(QUrl::toPercentEncoding(*csvSymbol, "^")));
    query.addQueryItem(QStringLiteral("f"), QStringLiteral("sd2t2ohlcv"));
    query.addQueryItem(QStringLiteral("e"), QStringLiteral("csv"));
    url.setQuery(query);
    if (!url.isValid()) {
        throw StockQuoteError(StockQuoteError::Kind::badResponse);
    }
    const CappedDownload download = co_await feedDownload(QNetworkRequest(url), csvTimeout);
    if (!download.isSuccess()) {
        throw StockQuoteError(StockQuoteError::Kind::badResponse);
    }
    co_return decodeCsvQuote(symbol, download.body);
}

StockQuote YahooFinanceProvider::decodeCsvQuote(const QString& symbol, const QByteArray& body) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(body);
    if (decoder.hasError()) {
        throw StockQuoteError(StockQuoteError::Kind::badResponse);
    }
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() < 2) {
        throw StockQuoteError(StockQuoteError::Kind::empty);
    }
    QString second = lines[1];
    if (second.endsWith(QLatin1Char('\r'))) {
        second.chop(1);
    }
    const QStringList fields = second.split(QLatin1Char(','));
    if (fields.size() < 7) {
        throw StockQuoteError(StockQuoteError::Kind::empty);
    }
    bool ok = false;
    const double close = QLocale::c().toDouble(fields[6].trimmed(), &ok);
    if (!ok) {
        throw StockQuoteError(StockQuoteError::Kind::empty);
    }
    return StockQuote{symbol, stockPresets().value(symbol, symbol), close, std::nullopt, QString()};
}
