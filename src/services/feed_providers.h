#pragma once

#include "models/feed_records.h"
#include "platform/locator.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

// A source of weather forecasts.
class WeatherProvider {
public:
    virtual ~WeatherProvider() = default;
    virtual QCoro::Task<WeatherInfo> forecast(Coordinate where) = 0;
};

// A source of stock quotes.
class StockProvider {
public:
    virtual ~StockProvider() = default;
    // The quotes of the symbols, in their order, without the symbols that failed.
    virtual QCoro::Task<QList<StockQuote>> quotes(QStringList symbols) = 0;
};

// The forecast service: current conditions and 16 days for a coordinate. Throws WeatherError
// (badResponse) for an answer outside 200-299 or longer than the body limit, NetworkError for no answer
// and FeedDecodingError for a body that is not the forecast record.
class OpenMeteoProvider final : public WeatherProvider {
public:
    QCoro::Task<WeatherInfo> forecast(Coordinate where) override;

    // The request for `where`: latitude, longitude, current, wind_speed_unit, daily, timezone=auto and
    // forecast_days, in this order.
    [[nodiscard]] static QUrl forecastURL(Coordinate where);
    // A coordinate as the query writes it: the shortest text that reads back the same, a whole number
    // with ".0" (35.6785, 35.0).
    [[nodiscard]] static QString coordinateText(double degrees);
    // The record of an answer body. Days are keyed at their start in the answer's zone (the system's
    // zone when that zone is unknown), and so is today, the day of `now`. Days without a weather code
    // or either temperature, or with an unreadable date, are left out.
    [[nodiscard]] static WeatherInfo decodeForecast(const QByteArray& body, const QDateTime& now);
};

// The symbol the CSV quote service knows for `symbol`: a fixed table for indexes, currencies and
// crypto-currencies, "7203.jp" for Tokyo's "7203.T", "aapl.us" for a plain ticker, else nothing.
[[nodiscard]] std::optional<QString> csvQuoteSymbol(const QString& symbol);

// The quote services of the stocks feature: the chart API on each of `hosts` in order, then the CSV
// service. Symbols are fetched at the same time; one that no service answers is left out, so `quotes`
// never throws.
class YahooFinanceProvider final : public StockProvider {
public:
    YahooFinanceProvider();
    QCoro::Task<QList<StockQuote>> quotes(QStringList symbols) override;

    // The quote of `symbol` from one chart host. Throws StockQuoteError (badResponse: no 2xx answer or no
    // address; empty: no result or no price), NetworkError or FeedDecodingError.
    QCoro::Task<StockQuote> chartQuote(QString symbol, QString host);
    // The quote of `symbol` from the CSV service: its close, no previous close. Throws StockQuoteError
    // (badResponse: no CSV form, no 2xx answer, not UTF-8; empty: too few lines or fields, no number) or
    // NetworkError.
    QCoro::Task<StockQuote> csvQuote(QString symbol);

    // The quote of `symbol` in a chart answer body; throws as chartQuote does for the body.
    [[nodiscard]] static StockQuote decodeChartQuote(const QString& symbol, const QByteArray& body);
    // The quote of `symbol` in a CSV answer body; throws as csvQuote does for the body.
    [[nodiscard]] static StockQuote decodeCsvQuote(const QString& symbol, const QByteArray& body);

    QStringList hosts;
    // How long a chart host may stay silent.
    std::chrono::milliseconds chartTimeout{10000};
    // How long the CSV service may stay silent.
    std::chrono::milliseconds csvTimeout{60000};
};
