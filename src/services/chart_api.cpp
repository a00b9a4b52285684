#include "services/chart_api.h"

#include "foundation/endpoints.h"
#include "services/feed_download.h"
#include "services/feed_errors.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const Endpoint kStockQuotesPrimary{QStringLiteral("STOCK_QUOTES_PRIMARY"),
                                   QStringLiteral("https://query1.finance.yahoo.com")};
const Endpoint kStockQuotesSecondary{QStringLiteral("STOCK_QUOTES_SECONDARY"),
                                     QStringLiteral("https://query2.finance.yahoo.com")};

}  // namespace

QStringList stockChartHosts() {
    return {Endpoints::root(kStockQuotesPrimary).toString(),
            Endpoints::root(kStockQuotesSecondary).toString()};
}

QString escapedChartSymbol(const QString& symbol) {
    QString escaped;
    escaped.reserve(symbol.size());
    for (const char32_t character : symbol.toUcs4()) {
        const QChar::Category category = QChar::category(character);
        const bool kept = (category >= QChar::Mark_NonSpacing && category <= QChar::Number_Other) ||
                          (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other) ||
                          character == U'.' || character == U'-';
        const QString text = QString::fromUcs4(&character, 1);
        if (kept) {
            escaped += text;
            continue;
        }
        for (const char byte : text.toUtf8()) {
            escaped += QStringLiteral("%%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return escaped;
}

std::optional<QUrl> chartURL(const QString& host, const QString& symbol, const QString& range,
                             const QString& interval) {
    const QUrl url(host + QStringLiteral("/v8/finance/chart/") + escapedChartSymbol(symbol) +
                   QStringLiteral("?range=") + range + QStringLiteral("&interval=") + interval);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

QNetworkRequest chartRequest(const QUrl& url) {
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", kBrowserUserAgent);
    return request;
}

std::optional<QJsonArray> chartResults(const QByteArray& body, const QString& what) {
    const auto fail = [&what](const char* detail) {
        return FeedDecodingError(what + QStringLiteral(": ") + QLatin1String(detail));
    };
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) {
        throw fail("not a JSON object");
    }
    const QJsonValue chart = document.object().value(QStringLiteral("chart"));
    if (!chart.isObject()) {
        throw fail("\"chart\" is missing");
    }
    const QJsonValue results = chart.toObject().value(QStringLiteral("result"));
    if (results.isUndefined() || results.isNull()) {
        return std::nullopt;
    }
    if (!results.isArray()) {
        throw fail("\"result\" is not a list");
    }
    return results.toArray();
}
