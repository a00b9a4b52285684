/*
 * Checks the mapping from a weather code to a symbol name against a table that the test keeps
 * itself. One test sweeps a range of codes through that table, another spells out chosen
 * neighbours and the int extremes, and the last collects the distinct names the mapping returns.
 */
#include "logic/weather_symbols.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

namespace weather_symbols_test {

namespace {

// The WMO codes that have a symbol of their own; every other code shows an overcast sky.
const QHash<int, QString>& codesWithASymbol() {
    // The static is filled by the lambda on the first call only, so the returned reference stays
    // valid and the sweep does not rebuild the table for each code.
    static const QHash<int, QString> table = [] {
        QHash<int, QString> codes;
        const auto add = [&codes](std::initializer_list<int> list, const char* symbol) {
            for (int code : list) {
                codes.insert(code, QString::fromLatin1(symbol));
            }
        };
        add({0, 1}, "sun.max.fill");
        add({2}, "cloud.sun.fill");
        add({45, 48}, "cloud.fog.fill");
        add({51, 53, 55}, "cloud.drizzle.fill");
        add({56, 57, 66, 67}, "cloud.sleet.fill");
        add({61, 63, 65}, "cloud.rain.fill");
        add({71, 73, 75, 77, 85, 86}, "cloud.snow.fill");
        add({80, 81, 82}, "cloud.heavyrain.fill");
        add({95, 96, 99}, "cloud.bolt.rain.fill");
        return codes;
    }();
    return table;
}

TEST(WeatherSymbolName, EveryCodeFromBelowZeroToAboveNinetyNine) {
    for (int code = -3; code <= 103; ++code) {
        // A code that is not in the table falls back to cloud.fill, so gaps such as 4 to 44 are
        // checked as strictly as the listed codes.
        EXPECT_EQ(weatherSymbolName(code), codesWithASymbol().value(code, QStringLiteral("cloud.fill")))
            << code;
    }
}

// 44 lies just below the fog code 45 and 100 just above the thunder code 99, so a range that is
// off by one shows up here.
TEST(WeatherSymbolName, OvercastNeighboursAndExtremes) {
    const struct {
        int code;
        const char* symbol;
    } cases[] = {
        {3, "cloud.fill"},
        {100, "cloud.fill"},
        {-1, "cloud.fill"},
        {81, "cloud.heavyrain.fill"},
        {99, "cloud.bolt.rain.fill"},
        {44, "cloud.fill"},
        {INT_MIN, "cloud.fill"},
        {INT_MAX, "cloud.fill"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(weatherSymbolName(c.code), QString::fromLatin1(c.symbol)) << c.code;
    }
}

// The ten names the views must be able to draw (see the views' symbol test).
TEST(WeatherSymbolName, TheNamesItCanGive) {
    QSet<QString> names;
    for (int code = -1; code <= 100; ++code) {
        names.insert(weatherSymbolName(code));
    }
    // Comparing whole sets fails on a missing name and equally on an extra one.
    EXPECT_EQ(names, QSet<QString>({"sun.max.fill", "cloud.sun.fill", "cloud.fog.fill", "cloud.drizzle.fill",
                                    "cloud.sleet.fill", "cloud.rain.fill", "cloud.snow.fill",
                                    "cloud.heavyrain.fill", "cloud.bolt.rain.fill", "cloud.fill"}));
}

}  // namespace

}  // namespace weather_symbols_test
