// The toolbar's texts and fitting rules: the period title in both languages, the weather chip's numbers,
// the stock chips' values, how many chips fit a width and which form a width gives.
#include "logic/period_title.h"
#include "logic/toolbar_widgets.h"

#include "support/locale_scopes.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace toolbar_texts_test {

namespace {

QDateTime tokyo(int year, int month, int day, int hour = 12) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone("Asia/Tokyo")).toUTC();
}

TEST(PeriodTitle, EachModeInBothLanguages) {
    const ApplicationTimeZone zone(QStringLiteral("Asia/Tokyo"));
    const QDateTime wednesday = tokyo(2026, 1, 7);
    // New Year's Day 2026 lies in the week that starts on Monday 29 December 2025.
    const QDateTime newYearWeek = tokyo(2026, 1, 1);
    const struct {
        CalendarViewMode mode;
        QDateTime anchor;
        bool mondayFirst;
        const char* ja;
        const char* en;
    } cases[] = {
        {CalendarViewMode::month, wednesday, true, "2026年1月", "January 2026"},
        {CalendarViewMode::week, wednesday, true, "2026年1月5日 〜 1月11日", "Jan 5, 2026 – Jan 11"},
        {CalendarViewMode::week, wednesday, false, "2026年1月4日 〜 1月10日", "Jan 4, 2026 – Jan 10"},
        {CalendarViewMode::week, newYearWeek, true, "2025年12月29日 〜 1月4日", "Dec 29, 2025 – Jan 4"},
        {CalendarViewMode::day, wednesday, true, "1月7日(水)", "Wed, Jan 7"},
        {CalendarViewMode::year, wednesday, true, "2026年", "2026"},
        {CalendarViewMode::agenda, wednesday, true, "予定リスト", "Agenda"},
    };
    for (const auto& c : cases) {
        for (const bool japanese : {true, false}) {
            const InterfaceLanguage language(japanese ? QStringLiteral("ja") : QStringLiteral("en"));
            const char* expected = japanese ? c.ja : c.en;
            EXPECT_EQ(periodTitleText(c.mode, c.anchor, c.mondayFirst).toStdString(), expected) << expected;
        }
    }
}

TEST(PeriodTitle, TheWeekIsTheApplicationZonesWeek) {
    // 01:00 on Monday 5 January in Tokyo is still Sunday 4 January in UTC and in the process zone.
    const ApplicationTimeZone zone(QStringLiteral("Asia/Tokyo"));
    const InterfaceLanguage language(QStringLiteral("en"));
    EXPECT_EQ(periodTitleText(CalendarViewMode::week, tokyo(2026, 1, 5, 1), true), "Jan 5, 2026 – Jan 11");
}

WeatherInfo weather(double temperature, double wind = 3.5) {
    WeatherInfo info;
    info.currentTemp = temperature;
    info.currentCode = 61;
    info.currentHumidity = 65;
    info.currentWind = wind;
    info.todayKey = tokyo(2026, 1, 7, 0);
    DailyWeather today;
    today.date = info.todayKey;
    today.tempMax = 9.5;
    today.tempMin = -2.5;
    info.daily.insert(info.todayKey, today);
    return info;
}

TEST(WeatherChipTexts, RoundsBeforeWritingAndLeavesOutWhatCannotBeShown) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double temperature;
        const char* shown;
    } temperatures[] = {{22.5, "23°"}, {-0.4, "0°"}, {-0.5, "-1°"}, {0.49, "0°"}, {-12.5, "-13°"}};
    for (const auto& c : temperatures) {
        const std::optional<WeatherChipTexts> texts = weatherChipTexts(weather(c.temperature));
        ASSERT_TRUE(texts) << c.temperature;
        EXPECT_EQ(texts->temperature.toStdString(), c.shown) << c.temperature;
    }

    const std::optional<WeatherChipTexts> full = weatherChipTexts(weather(22.5));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->symbolName, QStringLiteral("cloud.rain.fill"));
    EXPECT_EQ(full->high, QStringLiteral("10°"));
    EXPECT_EQ(full->low, QStringLiteral("-3°"));
    EXPECT_EQ(full->humidity, QStringLiteral("65%"));
    EXPECT_EQ(full->wind, QStringLiteral("4m/s"));

    for (const double bad : {nan, inf, -inf, 3e9}) {
        EXPECT_FALSE(weatherChipTexts(weather(bad))) << "no chip for a temperature of " << bad;
        const std::optional<WeatherChipTexts> windless = weatherChipTexts(weather(20, bad));
        ASSERT_TRUE(windless);
        EXPECT_FALSE(windless->wind) << bad;
        EXPECT_EQ(windless->humidity, QStringLiteral("65%"));
    }
}

TEST(WeatherChipTexts, TheHighLowLineNeedsTodaysEntryWithFiniteValues) {
    WeatherInfo otherDay = weather(20);
    otherDay.todayKey = tokyo(2026, 1, 8, 0);  // the map holds only the 7th
    ASSERT_TRUE(weatherChipTexts(otherDay));
    EXPECT_FALSE(weatherChipTexts(otherDay)->high);
    EXPECT_FALSE(weatherChipTexts(otherDay)->low);

    WeatherInfo badLow = weather(20);
    badLow.daily[badLow.todayKey].tempMin = std::numeric_limits<double>::quiet_NaN();
    ASSERT_TRUE(weatherChipTexts(badLow));
    EXPECT_FALSE(weatherChipTexts(badLow)->high) << "both or neither";
    EXPECT_FALSE(weatherChipTexts(badLow)->low);
}

StockQuote quote(double price, std::optional<double> previousClose, const char* symbol = "AAPL") {
    return {QString::fromLatin1(symbol), QStringLiteral("Apple"), price, previousClose,
            QStringLiteral("USD")};
}

TEST(StockChipValue, ChangeOrPrice) {
    const InterfaceLanguage language(QStringLiteral("en"));
    using Trend = StockChipValue::Trend;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double price;
        std::optional<double> previous;
        Trend trend;
        const char* text;
    } cases[] = {
        {105, 100, Trend::up, "+5.00%"},
        {99, 100, Trend::down, "-1.00%"},
        {100, 100, Trend::up, "+0.00%"},
        {98.5, std::nullopt, Trend::none, "98.50"},
        {98.5, 0, Trend::none, "98.50"},
        {98.5, nan, Trend::none, "98.50"},
        {98.5, inf, Trend::none, "98.50"},
        {1e308, 1e-308, Trend::none, "1.0e+308"},  // a change beyond any percentage
    };
    for (const auto& c : cases) {
        const std::optional<StockChipValue> value = stockChipValue(quote(c.price, c.previous));
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(value->trend, c.trend) << c.text;
        if (c.trend != Trend::none || c.price < 1000) {
            EXPECT_EQ(value->text.toStdString(), c.text);
        }
    }
    EXPECT_FALSE(stockChipValue(quote(nan, 100)));
    EXPECT_FALSE(stockChipValue(quote(inf, std::nullopt)));
}

TEST(StockChipValue, TheToolbarTakesTheFirstFiveQuotesWithAPrice) {
    QList<StockQuote> quotes;
    for (const char* symbol : {"A", "B", "C", "D", "E", "F", "G"}) {
        quotes.append(quote(10, 9, symbol));
    }
    quotes[1].price = std::numeric_limits<double>::quiet_NaN();
    QStringList shown;
    for (const StockQuote& q : toolbarStockQuotes(quotes)) {
        shown.append(q.symbol);
    }
    EXPECT_EQ(shown, (QStringList{"A", "C", "D", "E", "F"}));
}

TEST(ToolbarFitting, ChipsThatFitAndTheForm) {
    // Chips 50 wide, 10 apart, 8 of padding on either side: n chips need 16 + 50n + 10(n - 1).
    const QList<double> five{50, 50, 50, 50, 50};
    const struct {
        QList<double> widths;
        double available;
        int fit;
    } cases[] = {
        {five, 306, 5},
        {five, 305.9, 4},
        {five, 186, 3},
        {five, 66, 1},
        {five, 65.9, 0},
        {five, 0, 0},
        {{50, 50, 50}, 1000, 3},  // fewer quotes: all of them
        {{50, 50, 50, 50, 50, 50}, 1000, 5},
        {{}, 1000, 0},
        {{200, 20, 20}, 150, 0},  // the first chip decides: never a later one alone
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stockChipsThatFit(c.widths, 10, 8, c.available), c.fit) << c.available;
    }
    EXPECT_TRUE(toolbarFitsOneRow(2000));
    EXPECT_TRUE(toolbarFitsOneRow(1080));
    EXPECT_FALSE(toolbarFitsOneRow(1079.5));
}

}  // namespace

}  // namespace toolbar_texts_test
