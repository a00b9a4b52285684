#pragma once

#include "models/feed_records.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

// The price history of one symbol from the chart API, for the chart sheet.
namespace StockChartFetcher {

// The candles of `symbol` over `range` at `interval` ("1mo", "1d"; passed on as they are), in the
// answer's order and never empty. Candles without a close are dropped; a missing open, high or low is
// the close. Asks the hosts one after the other (each may stay silent for `timeout`) and takes the first
// that gives candles; throws StockQuoteError (empty) when none does, whatever went wrong.
QCoro::Task<QList<StockPoint>> history(QString symbol, QString range, QString interval,
                                       QStringList hosts = {},
                                       std::chrono::milliseconds timeout = std::chrono::milliseconds(12000));

// The candles of one answer body. Throws StockQuoteError (empty) for an answer without a result,
// timestamps, indicators, a quote or closes, and FeedDecodingError for a body that is not the record.
[[nodiscard]] QList<StockPoint> decodeHistory(const QByteArray& body);

}  // namespace StockChartFetcher
