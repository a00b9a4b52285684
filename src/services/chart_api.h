#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QNetworkRequest>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// What the quote client and the price history share of the chart API: its hosts, the address of a
// symbol's chart, the request and the outer record of an answer.

// The two hosts of the chart API, primary first (overridable through the endpoints table).
[[nodiscard]] QStringList stockChartHosts();

// `symbol` escaped for a path: everything but Unicode letters, marks and numbers, "." and "-" is
// percent-encoded as UTF-8 ("^N225" gives "%5EN225").
[[nodiscard]] QString escapedChartSymbol(const QString& symbol);

// host + "/v8/finance/chart/" + the escaped symbol + "?range=…&interval=…"; nothing when that is no
// valid address.
[[nodiscard]] std::optional<QUrl> chartURL(const QString& host, const QString& symbol, const QString& range,
                                           const QString& interval);

// A GET of `url` with the browser "User-Agent" the finance services expect.
[[nodiscard]] QNetworkRequest chartRequest(const QUrl& url);

// The "result" list of a chart answer; nothing when the answer has none (absent or null). Throws
// FeedDecodingError for a body that is not a chart record; `what` names the client in its detail.
[[nodiscard]] std::optional<QJsonArray> chartResults(const QByteArray& body, const QString& what);
