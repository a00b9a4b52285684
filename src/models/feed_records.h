#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The weather of one day of the forecast.
struct DailyWeather {
    QDateTime date;  // the start of the day in the forecast location's zone, the same as its key in `daily`
    int code = 0;    // WMO weather code
    double tempMax = 0;
    double tempMin = 0;
    int humidityMean = 0;  // percent; 0 when the service gave none
    double windMax = 0;    // metres per second; 0 when the service gave none

    bool operator==(const DailyWeather&) const = default;
};

// The current weather and the daily forecast at the user's place.
struct WeatherInfo {
    double currentTemp = 0;   // degrees Celsius
    int currentCode = 0;      // WMO weather code of the current conditions
    int currentHumidity = 0;  // percent
    double currentWind = 0;   // metres per second
    QDateTime todayKey;       // the start of today in the forecast location's zone
    // One entry per forecast day, keyed by the start of that day in the forecast location's zone (the
    // keys carry that zone, so each key's date() is the forecast's own date of the day).
    QMap<QDateTime, DailyWeather> daily;
    // The computer's place was not known: this is the weather of the fallback place (Tokyo).
    bool locationFallback = false;

    bool operator==(const WeatherInfo&) const = default;
};

struct StockQuote {
    QString symbol;
    QString name;
    double price = 0;
    std::optional<double> previousClose;
    QString currency;

    // The price in the interface language's number format with grouping separators: two fraction
    // digits below 1000, none (rounded) from 1000 up.
    [[nodiscard]] QString priceText() const;

    bool operator==(const StockQuote&) const = default;
};

// One candle of a price history.
struct StockPoint {
    QDateTime date;  // start of the candle
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;

    bool operator==(const StockPoint&) const = default;
};

// One headline of the news feed.
struct NewsItem {
    QString title;
    QString link;
    std::optional<QString> source;
    std::optional<QDateTime> date;

    bool operator==(const NewsItem&) const = default;
};

// The link preview of a headline.
struct NewsPreview {
    QString title;
    std::optional<QString> imageURL;
    std::optional<QString> summary;

    bool operator==(const NewsPreview&) const = default;
};
