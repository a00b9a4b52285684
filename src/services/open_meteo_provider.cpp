#include "foundation/clock.h"
#include "foundation/endpoints.h"
#include "services/feed_download.h"
#include "services/feed_errors.h"
#include "services/feed_providers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>
#include <QUrlQuery>

#include <cmath>

namespace {

const Endpoint kWeather{QStringLiteral("WEATHER"), QStringLiteral("https://api.open-meteo.com")};

constexpr std::chrono::milliseconds kForecastTimeout{60000};

// Reads the answer's fields; every key is required and a value of the wrong type fails the whole record.
class ForecastReader {
public:
    QJsonObject object(const QJsonObject& parent, const QString& key) {
        const QJsonValue value = parent.value(key);
        if (!value.isObject()) {
            fail(key);
        }
        return value.toObject();
    }
    QString text(const QJsonObject& parent, const QString& key) {
        const QJsonValue value = parent.value(key);
        if (!value.isString()) {
            fail(key);
        }
        return value.toString();
    }
    double number(const QJsonObject& parent, const QString& key) { return numberOf(parent.value(key), key); }
    int integer(const QJsonObject& parent, const QString& key) { return integerOf(parent.value(key), key); }
    QJsonArray array(const QJsonObject& parent, const QString& key) {
        const QJsonValue value = parent.value(key);
        if (!value.isArray()) {
            fail(key);
        }
        return value.toArray();
    }
    // The elements of an array of numbers or nulls.
    QList<std::optional<double>> numbers(const QJsonObject& parent, const QString& key) {
        QList<std::optional<double>> values;
        for (const QJsonValue& element : array(parent, key)) {
            values.append(element.isNull() ? std::nullopt : std::optional<double>(numberOf(element, key)));
        }
        return values;
    }
    QList<std::optional<int>> integers(const QJsonObject& parent, const QString& key) {
        QList<std::optional<int>> values;
        for (const QJsonValue& element : array(parent, key)) {
            values.append(element.isNull() ? std::nullopt : std::optional<int>(integerOf(element, key)));
        }
        return values;
    }

private:
    [[noreturn]] static void fail(const QString& key) {
        throw FeedDecodingError(QStringLiteral("forecast: \"%1\" is missing or of the wrong type").arg(key));
    }
    static double numberOf(const QJsonValue& value, const QString& key) {
        if (!value.isDouble()) {
            fail(key);
        }
        return value.toDouble();
    }
    static int integerOf(const QJsonValue& value, const QString& key) {
        const double number = numberOf(value, key);
        if (number != std::trunc(number) || std::abs(number) > double(std::numeric_limits<int>::max())) {
            fail(key);
        }
        return int(number);
    }
};

template <typename T>
std::optional<T> entry(const QList<std::optional<T>>& values, qsizetype index) {
    return index < values.size() ? values[index] : std::nullopt;
}

}  // namespace

QString OpenMeteoProvider::coordinateText(double degrees) {
    QString text = QString::number(degrees, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(degrees) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

QUrl OpenMeteoProvider::forecastURL(Coordinate where) {
    QUrl url = Endpoints::url(kWeather, QStringLiteral("/v1/forecast"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("latitude"), coordinateText(where.latitude));
    query.addQueryItem(QStringLiteral("longitude"), coordinateText(where.longitude));
    query.addQueryItem(QStringLiteral("current"),
                       QStringLiteral("temperature_2m,relative_humidity_2m,weather_code,wind_speed_10m"));
    query.addQueryItem(QStringLiteral("wind_speed_unit"), QStringLiteral("ms"));
    query.addQueryItem(QStringLiteral("daily"),
                       QStringLiteral("weather_code,temperature_2m_max,temperature_2m_min,"
                                      "relative_humidity_2m_mean,wind_speed_10m_max"));
    query.addQueryItem(QStringLiteral("timezone"), QStringLiteral("auto"));
    query.addQueryItem(QStringLiteral("forecast_days"), QStringLiteral("16"));
    url.setQuery(query);
    return url;
}

WeatherInfo OpenMeteoProvider::decodeForecast(const QByteArray& body, const QDateTime& now) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (!document.isObject()) {
        throw FeedDecodingError(
            QStringLiteral("forecast: not a JSON object (%1)").arg(parseError.errorString()));
    }
    const QJsonObject root = document.object();
    ForecastReader read;
    const QString zoneName = read.text(root, QStringLiteral("timezone"));
    const QJsonObject current = read.object(root, QStringLiteral("current"));
    const double currentTemp = read.number(current, QStringLiteral("temperature_2m"));
    const int currentHumidity = read.integer(current, QStringLiteral("relative_humidity_2m"));
    const int currentCode = read.integer(current, QStringLiteral("weather_code"));
    const double currentWind = read.number(current, QStringLiteral("wind_speed_10m"));
    const QJsonObject daily = read.object(root, QStringLiteral("daily"));
    const QJsonArray times = read.array(daily, QStringLiteral("time"));
    const QList<std::optional<int>> codes = read.integers(daily, QStringLiteral("weather_code"));
    const QList<std::optional<double>> maxima = read.numbers(daily, QStringLiteral("temperature_2m_max"));
    const QList<std::optional<double>> minima = read.numbers(daily, QStringLiteral("temperature_2m_min"));
    const QList<std::optional<int>> humidities =
        read.integers(daily, QStringLiteral("relative_humidity_2m_mean"));
    const QList<std::optional<double>> winds = read.numbers(daily, QStringLiteral("wind_speed_10m_max"));
    QStringList days;
    for (const QJsonValue& time : times) {
        if (!time.isString()) {
            throw FeedDecodingError(QStringLiteral("forecast: \"time\" holds a value that is not a text"));
        }
        days.append(time.toString());
    }

    QTimeZone zone(zoneName.toUtf8());
    if (!zone.isValid()) {
        zone = QTimeZone::systemTimeZone();
    }
    WeatherInfo info;
    info.currentTemp = currentTemp;
    info.currentCode = currentCode;
    info.currentHumidity = currentHumidity;
    info.currentWind = currentWind;
    for (qsizetype i = 0; i < days.size(); ++i) {
        const std::optional<int> code = entry(codes, i);
        const std::optional<double> high = entry(maxima, i);
        const std::optional<double> low = entry(minima, i);
        if (!code || !high || !low) {
            continue;
        }
        const QDate date = QDate::fromString(days[i], QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid()) {
            continue;
        }
        // The first moment of the day there: 01:00 where the clocks skip midnight.
        const QDateTime key = date.startOfDay(zone);
        info.daily.insert(key, DailyWeather{key, *code, *high, *low, entry(humidities, i).value_or(0),
                                            entry(winds, i).value_or(0)});
    }
    info.todayKey = now.toTimeZone(zone).date().startOfDay(zone);
    return info;
}

QCoro::Task<WeatherInfo> OpenMeteoProvider::forecast(Coordinate where) {
    // Nothing of `this` is touched once the request is under way: the owner may go meanwhile.
    const CappedDownload download =
        co_await feedDownload(QNetworkRequest(forecastURL(where)), kForecastTimeout);
    if (!download.isSuccess()) {
        throw WeatherError(WeatherError::Kind::badResponse);
    }
    co_return decodeForecast(download.body, Clock::shared().now());
}
