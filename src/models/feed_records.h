#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The weather of one day of the forecast.
struct DailyWeather {
    QDate date;
    int code = 0;  // WMO weather code
    double tempMax = 0;
    double tempMin = 0;
    double humidityMean = 0;
    double windMax = 0;

    bool operator==(const DailyWeather&) const = default;
};

// The current weather and the daily forecast.
struct WeatherInfo {
    double currentTemp = 0;
    int currentCode = 0;  // WMO weather code of the current conditions
    double currentHumidity = 0;
    double currentWind = 0;
    QString todayKey;
    QList<DailyWeather> daily;

    bool operator==(const WeatherInfo&) const = default;
};

struct StockQuote {
    QString symbol;
    QString name;
    double price = 0;
    std::optional<double> previousClose;
    QString currency;

    bool operator==(const StockQuote&) const = default;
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
