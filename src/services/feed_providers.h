#pragma once

#include "models/feed_records.h"
#include "platform/locator.h"

#include <QCoro/QCoroTask>
#include <QStringList>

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
    virtual QCoro::Task<QList<StockQuote>> quotes(QStringList symbols) = 0;
};

// The forecast service of the weather feature.
class OpenMeteoProvider final : public WeatherProvider {
public:
    QCoro::Task<WeatherInfo> forecast(Coordinate where) override;
};

// The quote services of the stocks feature, tried in the order of `hosts`.
class YahooFinanceProvider final : public StockProvider {
public:
    YahooFinanceProvider();
    QCoro::Task<QList<StockQuote>> quotes(QStringList symbols) override;

    QStringList hosts;
};
