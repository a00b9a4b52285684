// The forecast client against a fake forecast service: the request, the checks of the answer, and the
// days of the forecast keyed at their start in the forecast's own zone.
#include "services/feed_errors.h"
#include "services/feed_providers.h"
#include "services/network_error.h"
#include "support/await_task.h"
#include "support/fake_feed_servers.h"
#include "support/settable_clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace open_meteo_provider_test {

namespace {

using Day = FakeForecastServer::Day;

class OpenMeteoProviderTest : public ::testing::Test {
protected:
    FakeForecastServer m_server;
    // The server is declared first because its address is needed here. Being destroyed in reverse
    // order, the endpoint setting ends while the server still exists.
    ScopedEndpoint m_endpoint{"DAYMOSAIC_WEATHER_URL", m_server.url()};
    // This moment is noon on the 15th in Tokyo but 20:00 on the 14th in Los Angeles, so the key
    // for today shows which zone was used.
    SettableClock m_clock{QDateTime(QDate(2026, 4, 15), QTime(3, 0), QTimeZone::utc())};

    WeatherInfo fetch(Coordinate where = {35.6785, 139.6823}) {
        // The provider is a temporary that lasts until the end of this expression, so the task
        // must be awaited within it and not returned to the caller.
        return awaitTask(OpenMeteoProvider().forecast(where));
    }
};

// startOfDay gives the first moment that exists on that day, which is later than 00:00 where the
// clocks skip midnight.
QDateTime midnightIn(const char* zone, int year, int month, int day) {
    return QDate(year, month, day).startOfDay(QTimeZone(QByteArray(zone)));
}

TEST_F(OpenMeteoProviderTest, AsksForTheCoordinateWithTheFixedQueryInItsOrder) {
    m_server.forecast =
        FakeForecastServer::answer(QStringLiteral("Asia/Tokyo"), {{QStringLiteral("2026-04-15")}});
    fetch();
    ASSERT_EQ(m_server.requests().size(), 1);
    const RecordedRequest& request = m_server.requests().first();
    // The target is compared as sent, so the order of the parameters and the unescaped commas
    // count too.
    EXPECT_EQ(request.target,
              "/v1/forecast?latitude=35.6785&longitude=139.6823"
              "&current=temperature_2m,relative_humidity_2m,weather_code,wind_speed_10m"
              "&wind_speed_unit=ms"
              "&daily=weather_code,temperature_2m_max,temperature_2m_min,relative_humidity_2m_mean,"
              "wind_speed_10m_max&timezone=auto&forecast_days=16");

    // A whole number of degrees keeps one decimal, so 35 is sent as 35.0, while other values are
    // written with just the digits they need.
    fetch({35, -0.5});
    EXPECT_TRUE(m_server.requests().last().target.startsWith("/v1/forecast?latitude=35.0&longitude=-0.5&"));
    for (const auto& [degrees, text] : {std::pair{35.0, "35.0"}, std::pair{35.6785, "35.6785"},
                                        std::pair{-33.4489, "-33.4489"}, std::pair{0.0, "0.0"}}) {
        EXPECT_EQ(OpenMeteoProvider::coordinateText(degrees), QLatin1String(text)) << text;
    }
}

TEST_F(OpenMeteoProviderTest, ReadsCurrentConditionsAndKeysDaysAtTheirStartWhereTheForecastWasMade) {
    // After the date, each row gives the weather code, high, low, mean humidity and strongest
    // wind, in the order that DailyWeather holds them.
    m_server.forecast = FakeForecastServer::answer(QStringLiteral("Asia/Tokyo"),
                                                   {{QStringLiteral("2026-04-15"), 61, 21.5, 12.25, 80, 4.5},
                                                    {QStringLiteral("2026-04-16"), 0, 24, 14, 55, 2}});
    const WeatherInfo info = fetch();
    // The current conditions come from the fake's standard answer; the rows above set only the
    // days.
    EXPECT_EQ(info.currentTemp, 18.4);
    EXPECT_EQ(info.currentCode, 2);
    EXPECT_EQ(info.currentHumidity, 55);
    EXPECT_EQ(info.currentWind, 3.2);
    EXPECT_FALSE(info.locationFallback);
    // 03:00 UTC is noon in Tokyo: today is the 15th there.
    EXPECT_EQ(info.todayKey, midnightIn("Asia/Tokyo", 2026, 4, 15));
    // Two QDateTime values are equal when they mean the same instant, whatever their zones, so the
    // zone needs a check of its own.
    EXPECT_EQ(info.todayKey.timeZone().id(), QByteArray("Asia/Tokyo"));
    ASSERT_EQ(info.daily.size(), 2);
    const QDateTime first = midnightIn("Asia/Tokyo", 2026, 4, 15);
    EXPECT_EQ(info.daily.value(first), (DailyWeather{first, 61, 21.5, 12.25, 80, 4.5}));
    for (auto entry = info.daily.constBegin(); entry != info.daily.constEnd(); ++entry) {
        EXPECT_EQ(entry.key().timeZone().id(), QByteArray("Asia/Tokyo"));
        EXPECT_EQ(entry.key().time(), QTime(0, 0));
        EXPECT_EQ(entry.value().date, entry.key());
    }
}

TEST_F(OpenMeteoProviderTest, LeavesOutIncompleteDaysAndFillsMissingHumidityAndWindWithZero) {
    // A day needs a date that can be read, a code, a high and a low. The 18th lacks only humidity
    // and wind, so it stays.
    QJsonObject answer = FakeForecastServer::answer(
        QStringLiteral("Asia/Tokyo"), {{QStringLiteral("2026-04-15"), std::nullopt},         // no code
                                       {QStringLiteral("2026-04-16"), 3, std::nullopt},      // no high
                                       {QStringLiteral("2026-04-17"), 3, 20, std::nullopt},  // no low
                                       {QStringLiteral("2026-04-18"), 3, 20, 10, std::nullopt, std::nullopt},
                                       {QStringLiteral("not a date"), 3, 20, 10},
                                       {QStringLiteral("2026-04-19"), 3, 20, 10},
                                       {QStringLiteral("2026-04-20"), 3, 20, 10}});
    // Arrays shorter than `time`: the days past their end are left out; a shorter humidity gives 0.
    QJsonObject daily = answer.value("daily").toObject();
    QJsonArray lows = daily.value("temperature_2m_min").toArray();
    // Seven rows keep six lows, so the last day, the 20th, has no low and is left out.
    lows.removeLast();
    daily.insert("temperature_2m_min", lows);
    QJsonArray humidity = daily.value("relative_humidity_2m_mean").toArray();
    // Five of the seven humidity values stay. Values belong to days by position, and rows left out
    // still count: the unreadable date uses the fifth value, so the 19th, in sixth place, has
    // none.
    humidity.removeLast();
    humidity.removeLast();
    daily.insert("relative_humidity_2m_mean", humidity);
    // QJsonObject::value() returns a copy, so the changed arrays go back into the daily object and
    // that into the answer; otherwise the edits would be lost.
    answer.insert("daily", daily);
    m_server.forecast = answer;

    const WeatherInfo info = fetch();
    QList<QDate> dates;
    for (const QDateTime& key : info.daily.keys()) {
        dates.append(key.date());
    }
    // The map gives its keys in ascending order, so the dates can be compared as a list.
    EXPECT_EQ(dates, (QList<QDate>{QDate(2026, 4, 18), QDate(2026, 4, 19)}));
    const DailyWeather quiet = info.daily.value(midnightIn("Asia/Tokyo", 2026, 4, 18));
    EXPECT_EQ(quiet.humidityMean, 0);
    EXPECT_EQ(quiet.windMax, 0);
    EXPECT_EQ(info.daily.value(midnightIn("Asia/Tokyo", 2026, 4, 19)).humidityMean, 0);

    // No days at all: still today's key.
    m_server.forecast = FakeForecastServer::answer(QStringLiteral("Asia/Tokyo"), {});
    const WeatherInfo empty = fetch();
    EXPECT_TRUE(empty.daily.isEmpty());
    EXPECT_EQ(empty.todayKey, midnightIn("Asia/Tokyo", 2026, 4, 15));
}

TEST_F(OpenMeteoProviderTest, ZonesWithoutAMidnightAndUnknownZones) {
    // Santiago's clocks skip from 00:00 to 01:00 on 7 September 2025: that day starts at 01:00.
    m_server.forecast = FakeForecastServer::answer(
        QStringLiteral("America/Santiago"), {{QStringLiteral("2025-09-06")}, {QStringLiteral("2025-09-07")}});
    // The clock still stands in April 2026, so this also shows that days long before today are
    // kept.
    const WeatherInfo santiago = fetch();
    ASSERT_EQ(santiago.daily.size(), 2);
    const QDateTime skipped = santiago.daily.lastKey();
    EXPECT_EQ(skipped.date(), QDate(2025, 9, 7));
    EXPECT_EQ(skipped.time(), QTime(1, 0));
    // From that moment Santiago is three hours behind UTC, so 01:00 there is 04:00 UTC.
    EXPECT_EQ(skipped.toUTC(), QDateTime(QDate(2025, 9, 7), QTime(4, 0), QTimeZone::utc()));

    // A zone the system does not know: the system's zone (the tests run in America/Los_Angeles).
    m_server.forecast =
        FakeForecastServer::answer(QStringLiteral("Mars/Olympus_Mons"), {{QStringLiteral("2026-04-15")}});
    const WeatherInfo unknown = fetch();
    ASSERT_EQ(unknown.daily.size(), 1);
    // Midnight in Los Angeles in April is 07:00 UTC, seven hours behind.
    EXPECT_EQ(unknown.daily.firstKey().toUTC(), QDateTime(QDate(2026, 4, 15), QTime(7, 0), QTimeZone::utc()));
    EXPECT_EQ(unknown.todayKey.date(), QDate(2026, 4, 14));  // 03:00 UTC is still the 14th there
}

TEST_F(OpenMeteoProviderTest, OnlyA2xxAnswerWithTheWholeRecordCounts) {
    // A body that would be accepted with status 200, so that in the cases below the status or the
    // length alone decides.
    const QByteArray valid =
        QJsonDocument(FakeForecastServer::answer(QStringLiteral("Asia/Tokyo"), {})).toJson();
    for (const int status : {304, 500, 400}) {
        m_server.scripted = ScriptedResponse{status, valid};
        try {
            fetch();
            ADD_FAILURE() << status << " was taken";
        } catch (const WeatherError& error) {
            EXPECT_EQ(error.kind(), WeatherError::Kind::badResponse) << status;
        }
    }
    // The service's own refusal of a coordinate out of range.
    m_server.scripted.reset();
    EXPECT_THROW(fetch({91, 0}), WeatherError);
    // The request did arrive with latitude 91.0, so the client does not check the range but leaves
    // it to the service.
    EXPECT_EQ(m_server.requests().last().query.queryItemValue("latitude"), QStringLiteral("91.0"));

    // A body past 4 MiB is not read.
    m_server.scripted = ScriptedResponse{200, valid + QByteArray(4 * 1024 * 1024, ' ')};
    // JSON allows blanks after the value, so the padding makes the body too long without making it
    // invalid.
    EXPECT_THROW(fetch(), WeatherError);

    // A missing key or a value of the wrong type fails the decoding, passed on as it is.
    QJsonObject withoutDaily = FakeForecastServer::answer(QStringLiteral("Asia/Tokyo"), {});
    withoutDaily.remove("daily");
    QJsonObject textCode = FakeForecastServer::answer(QStringLiteral("Asia/Tokyo"), {});
    QJsonObject current = textCode.value("current").toObject();
    // A number written as text is not converted: the string "2" fails although 2 would be taken.
    current.insert("weather_code", "2");
    textCode.insert("current", current);
    for (const QJsonObject& broken : {withoutDaily, textCode}) {
        m_server.scripted = ScriptedResponse{200, QJsonDocument(broken).toJson()};
        // Status and length are in order here, so the error is FeedDecodingError and not
        // WeatherError. The HTML page below fails in the same way.
        EXPECT_THROW(fetch(), FeedDecodingError);
    }
    m_server.scripted = ScriptedResponse{200, "<html>maintenance</html>", "text/html"};
    EXPECT_THROW(fetch(), FeedDecodingError);

    // No answer at all: the transport's error.
    ScriptedResponse dropped{200, valid};
    // The status and body are valid, but the connection is cut, so no answer arrives to be judged
    // by them.
    dropped.dropConnection = true;
    m_server.scripted = dropped;
    EXPECT_THROW(fetch(), NetworkError);
}

}  // namespace

}  // namespace open_meteo_provider_test
