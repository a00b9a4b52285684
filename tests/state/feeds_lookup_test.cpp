// The forecast of a day and the quote of the tray, looked up in what the state holds.
#include "behaviour_fakes.h"
#include "support/locale_scopes.h"

namespace feeds_lookup_test {

namespace {

DailyWeather dayOf(const QDateTime& key, int code) {
    DailyWeather day;
    day.date = key;
    day.code = code;
    day.tempMax = 20;
    day.tempMin = 10;
    return day;
}

// A forecast made where `zone` keeps its midnights, for 15 and 16 April 2026, keyed as the forecast
// client keys it: at the start of each day, in that zone.
WeatherInfo forecastIn(const char* zone) {
    const QTimeZone there{QByteArray(zone)};
    WeatherInfo info;
    info.currentTemp = 18;
    info.todayKey = QDate(2026, 4, 15).startOfDay(there);
    for (const auto& [day, code] : {std::pair{15, 1}, std::pair{16, 61}}) {
        const QDateTime key = QDate(2026, 4, day).startOfDay(there);
        info.daily.insert(key, dayOf(key, code));
    }
    return info;
}

StockQuote quote(const char* symbol, double price) {
    return {QString::fromLatin1(symbol), QString::fromLatin1(symbol), price, std::nullopt, QString()};
}

class FeedsLookupTest : public BehaviourFixture {};

TEST_F(FeedsLookupTest, DailyWeatherFindsTheDayHoldingTheMomentInTheApplicationZone) {
    ApplicationTimeZone zone(QStringLiteral("Asia/Tokyo"));
    const auto state = makeState();
    EXPECT_EQ(state->dailyWeather(at("Asia/Tokyo", 2026, 4, 15)), std::nullopt);  // nothing loaded yet

    state->weather = forecastIn("Asia/Tokyo");
    for (const QDateTime& moment :
         {at("Asia/Tokyo", 2026, 4, 15, 0, 0), at("Asia/Tokyo", 2026, 4, 15, 23, 59)}) {
        const std::optional<DailyWeather> found = state->dailyWeather(moment);
        ASSERT_TRUE(found.has_value()) << moment.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(found->code, 1);
        EXPECT_EQ(found->date, at("Asia/Tokyo", 2026, 4, 15, 0));
    }
    ASSERT_TRUE(state->dailyWeather(at("Asia/Tokyo", 2026, 4, 16, 8)).has_value());
    EXPECT_EQ(state->dailyWeather(at("Asia/Tokyo", 2026, 4, 16, 8))->code, 61);
    EXPECT_EQ(state->dailyWeather(at("Asia/Tokyo", 2026, 4, 17, 8)), std::nullopt);
    EXPECT_EQ(state->dailyWeather(at("Asia/Tokyo", 2026, 4, 14, 23, 59)), std::nullopt);
}

// The days of a forecast made in London are found by their date in the application's zone, from its
// first minute to its last, and still after the application's zone changes.
TEST_F(FeedsLookupTest, AForecastMadeWhereMidnightFallsElsewhereIsFoundByDate) {
    ApplicationTimeZone zone(QStringLiteral("Asia/Tokyo"));
    const auto state = makeState();
    state->weather = forecastIn("Europe/London");
    for (const QDateTime& moment :
         {at("Asia/Tokyo", 2026, 4, 15, 0, 0), at("Asia/Tokyo", 2026, 4, 15, 23, 59)}) {
        const std::optional<DailyWeather> found = state->dailyWeather(moment);
        ASSERT_TRUE(found.has_value()) << moment.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(found->code, 1);
    }
    EXPECT_EQ(state->dailyWeather(at("Asia/Tokyo", 2026, 4, 16, 23, 59))->code, 61);
    EXPECT_EQ(state->dailyWeather(at("Asia/Tokyo", 2026, 4, 17, 0, 0)), std::nullopt);

    // 07:30 on the 16th in Tokyo is still the 15th in Los Angeles.
    state->setAppTimeZone(QStringLiteral("America/Los_Angeles"));
    EXPECT_EQ(state->dailyWeather(at("Asia/Tokyo", 2026, 4, 16, 7, 30))->code, 1);
    EXPECT_EQ(state->dailyWeather(at("America/Los_Angeles", 2026, 4, 16, 0, 0))->code, 61);
    EXPECT_EQ(state->dailyWeather(at("America/Los_Angeles", 2026, 4, 14, 23, 59)), std::nullopt);
}

TEST_F(FeedsLookupTest, MenuBarQuoteIsThePreferredSymbolElseTheFirstLoaded) {
    const auto state = makeState();
    EXPECT_EQ(state->menuBarStockQuote(), std::nullopt);

    state->stocks = QList<StockQuote>{quote("AAPL", 190), quote("^N225", 38000)};
    EXPECT_EQ(state->menuBarStockQuote()->symbol, QStringLiteral("AAPL"));  // no preference
    state->menuBarStockSymbol = std::optional<QString>(QStringLiteral("^N225"));
    EXPECT_EQ(state->menuBarStockQuote()->symbol, QStringLiteral("^N225"));
    state->menuBarStockSymbol = std::optional<QString>(QStringLiteral("^FTSE"));  // not loaded
    EXPECT_EQ(state->menuBarStockQuote()->symbol, QStringLiteral("AAPL"));
    state->menuBarStockSymbol = std::optional<QString>(QStringLiteral("^n225"));  // symbols match exactly
    EXPECT_EQ(state->menuBarStockQuote()->symbol, QStringLiteral("AAPL"));

    state->stocks = QList<StockQuote>{};
    EXPECT_EQ(state->menuBarStockQuote(), std::nullopt);
}

}  // namespace

}  // namespace feeds_lookup_test
