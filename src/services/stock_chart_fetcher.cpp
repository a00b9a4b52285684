/*
 * Fetches price candles by asking a list of hosts in turn until one gives a usable answer. For
 * each host a URL is built, the body downloaded and then decoded by pairing the timestamps with
 * the price columns by position. Decoding tells an answer without data (StockQuoteError) from one
 * of the wrong shape (FeedDecodingError), but history swallows both and goes on to the next host.
 * Callers of history therefore see either candles or the one empty error.
 */
#include "services/stock_chart_fetcher.h"

#include "services/chart_api.h"
#include "services/feed_download.h"
#include "services/feed_errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QUrl>

#include <cmath>
#include <exception>

namespace {

// 9999-12-31 23:59:59 UTC.
constexpr double kLatestSeconds = 253402300799.0;

[[noreturn]] void failHistory(const QString& what) {
    throw FeedDecodingError(QStringLiteral("history: ") + what);
}

// Marked noreturn, like failHistory, so that code after a call may rely on the value that was just
// tested.
[[noreturn]] void noCandles() {
    throw StockQuoteError(StockQuoteError::Kind::empty);
}

// The elements of an optional array of numbers or nulls; nothing when the key is absent or null.
std::optional<QList<std::optional<double>>> optionalNumbers(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isArray()) {
        failHistory(QStringLiteral("\"%1\" is not a list").arg(key));
    }
    // Nulls keep their place, since the columns are matched to the timestamps by index: [10, null,
    // 12] gives three entries, and 12 stays at index 2.
    QList<std::optional<double>> numbers;
    for (const QJsonValue& element : value.toArray()) {
        if (element.isNull()) {
            numbers.append(std::nullopt);
        } else if (element.isDouble()) {
            numbers.append(element.toDouble());
        } else {
            failHistory(QStringLiteral("\"%1\" holds a value that is not a number").arg(key));
        }
    }
    return numbers;
}

// An absent column, a column shorter than the timestamps and a null entry all come out as nothing.
std::optional<double> entry(const std::optional<QList<std::optional<double>>>& values, qsizetype index) {
    if (!values || index >= values->size()) {
        return std::nullopt;
    }
    return (*values)[index];
}

// One host's candles; empty when it answered without any.
QCoro::Task<QList<StockPoint>> historyFrom(QString host, QString symbol, QString range, QString interval,
                                           std::chrono::milliseconds timeout) {
    const std::optional<QUrl> url = chartURL(host, symbol, range, interval);
    if (!url) {
        throw StockQuoteError(StockQuoteError::Kind::badResponse);
    }
    // Parameters are taken by value because the coroutine still needs its own copies after this
    // wait.
    const CappedDownload download = co_await feedDownload(chartRequest(*url), timeout);
    if (!download.isSuccess()) {
        throw StockQuoteError(StockQuoteError::Kind::badResponse);
    }
    co_return StockChartFetcher::decodeHistory(download.body);
}

}  // namespace

namespace StockChartFetcher {

QList<StockPoint> decodeHistory(const QByteArray& body) {
    const std::optional<QJsonArray> results = chartResults(body, QStringLiteral("history"));
    if (!results) {
        noCandles();
    }
    const QJsonArray& resultList = *results;
    if (resultList.isEmpty()) {
        noCandles();
    }
    if (!resultList.first().isObject()) {
        failHistory(QStringLiteral("a result is not an object"));
    }
    const QJsonObject result = resultList.first().toObject();
    const QJsonValue timestamps = result.value(QStringLiteral("timestamp"));
    const QJsonValue indicators = result.value(QStringLiteral("indicators"));
    // Absence is tested before the type, because a missing value is not an array either and would
    // otherwise be reported as a malformed answer.
    if (timestamps.isUndefined() || timestamps.isNull() || indicators.isUndefined() || indicators.isNull()) {
        noCandles();
    }
    if (!timestamps.isArray() || !indicators.isObject()) {
        failHistory(QStringLiteral("\"timestamp\" or \"indicators\" of the wrong type"));
    }
    const QJsonValue quotes = indicators.toObject().value(QStringLiteral("quote"));
    // The list itself has to be there: without it the answer counts as malformed, while an empty
    // list below only means no candles.
    if (!quotes.isArray()) {
        failHistory(QStringLiteral("\"quote\" is missing"));
    }
    const QJsonArray quoteList = quotes.toArray();
    if (quoteList.isEmpty()) {
        noCandles();
    }
    if (!quoteList.first().isObject()) {
        failHistory(QStringLiteral("a quote is not an object"));
    }
    const QJsonObject quote = quoteList.first().toObject();
    // All four columns are read before the closes are required, so a malformed "open" fails the
    // answer even when there are no closes.
    const auto opens = optionalNumbers(quote, QStringLiteral("open"));
    const auto highs = optionalNumbers(quote, QStringLiteral("high"));
    const auto lows = optionalNumbers(quote, QStringLiteral("low"));
    const auto closes = optionalNumbers(quote, QStringLiteral("close"));
    if (!closes) {
        noCandles();
    }

    QList<StockPoint> points;
    const QJsonArray times = timestamps.toArray();
    // With times [100, 200, 300], closes [5, null, 7] and opens [4], two candles result: at 100
    // with open 4 and close 5, and at 300 with open 7 and close 7, the open column having run out.
    for (qsizetype i = 0; i < times.size(); ++i) {
        // Checked before the close, so a timestamp that is not a number fails the whole answer
        // even where the candle would be dropped.
        if (!times[i].isDouble()) {
            failHistory(QStringLiteral("\"timestamp\" holds a value that is not a number"));
        }
        const std::optional<double> close = entry(closes, i);
        if (!close) {
            continue;
        }
        // A time past the year 9999 is no candle's; a larger one would not even fit the seconds' integer.
        const double seconds = times[i].toDouble();
        // Written as a negated comparison so that NaN fails too. Times before 1970 are negative
        // and pass within the same bound; a fraction of a second is cut off by the cast below.
        if (!(std::abs(seconds) <= kLatestSeconds)) {
            failHistory(QStringLiteral("\"timestamp\" holds a time out of range"));
        }
        const QDateTime date = QDateTime::fromSecsSinceEpoch(qint64(seconds), QTimeZone::utc());
        points.append({date, entry(opens, i).value_or(*close), entry(highs, i).value_or(*close),
                       entry(lows, i).value_or(*close), *close});
    }
    // Can be empty when every close is null; history then moves on as it does after an error.
    return points;
}

QCoro::Task<QList<StockPoint>> history(QString symbol, QString range, QString interval, QStringList hosts,
                                       std::chrono::milliseconds timeout) {
    if (hosts.isEmpty()) {
        hosts = stockChartHosts();
    }
    for (const QString& host : hosts) {
        // The try is inside the loop, so a failure costs only this host. With the default timeout,
        // two silent hosts can take about 24 seconds before a third is asked.
        try {
            QList<StockPoint> points = co_await historyFrom(host, symbol, range, interval, timeout);
            if (!points.isEmpty()) {
                co_return points;
            }
        } catch (const std::exception&) {
            // The next host is asked; what went wrong here is not passed on.
        }
    }
    noCandles();
}

}  // namespace StockChartFetcher
