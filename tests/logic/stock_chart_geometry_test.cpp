/*
 * Checks the numbers behind a stock chart: the price domain, the candle width, the spacing of the
 * price marks, the choice of a stored range, and the change and trend of the price. The
 * calculations are called directly with small made-up histories, with no chart drawn. Tests that
 * read labels set the interface language first, because those labels depend on it.
 */
#include "logic/stock_chart_geometry.h"
#include "support/locale_scopes.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace stock_chart_geometry_test {

namespace {

using StockChartGeometry::Domain;

// The arguments start with low and high, which the domain tests need, while StockPoint is filled
// as open, high, low, close; mind the order when adding a case. Every point has the same time, so
// only the order in the list tells first from last.
StockPoint point(double low, double high, double open = 0, double close = 0) {
    return {QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()), open, high, low, close};
}

TEST(StockChartGeometry, DomainAddsEightPerCentAndNeverGoesBelowZero) {
    struct Case {
        const char* name;
        QList<StockPoint> points;
        double lower;
        double upper;
    };
    // The margin is 8% of the span on each side: 100 to 150 gives 4, so 96 to 154. For 2 to 30 it
    // is 2.24, and the lower end of -0.24 is raised to 0; negative prices are not held at that
    // floor. With one price throughout, the margin is 8% of its size, 4 for -50.
    const Case cases[] = {
        {"100 to 150", {point(100, 120), point(110, 150)}, 96, 154},
        {"2 to 30: the floor at zero", {point(2, 30), point(5, 10)}, 0, 32.24},
        {"no points", {}, 0, 1.08},
        // Flat and negative histories are widened so that Qt gets min < max.
        {"one price throughout", {point(100, 100), point(100, 100)}, 92, 108},
        {"zero throughout", {point(0, 0), point(0, 0)}, 0, 1},
        {"below zero", {point(-10, -5), point(-8, -6)}, -10.4, -4.6},
        {"one negative price", {point(-50, -50)}, -54, -46},
    };
    for (const Case& c : cases) {
        const Domain domain = StockChartGeometry::domain(c.points);
        // The margins are not exact in binary floating point, hence the tolerance.
        EXPECT_NEAR(domain.lower, c.lower, 1e-9) << c.name;
        EXPECT_NEAR(domain.upper, c.upper, 1e-9) << c.name;
        EXPECT_LT(domain.lower, domain.upper) << c.name;
    }
}

TEST(StockChartGeometry, CandleWidthShares640BetweenTwoAndTwelve) {
    // 640 / 200 gives 3.2. 53 candles would get about 12.08 and are held at 12; 400 would get 1.6
    // and are raised to 2.
    for (const auto& [count, width] : {std::pair{32, 12.0}, std::pair{53, 12.0}, std::pair{200, 3.2},
                                       std::pair{320, 2.0}, std::pair{400, 2.0}, std::pair{720, 2.0}}) {
        EXPECT_DOUBLE_EQ(StockChartGeometry::candleWidth(count), width) << count;
    }
}

TEST(StockChartGeometry, PriceMarksFallOnRoundSteps) {
    struct Case {
        Domain domain;
        double step;
        int decimals;
    };
    // In these domains the step fits about 2.5 to 5 times: 58 / 20 is 2.9 and 1.2 / 0.25 is 4.8.
    for (const Case& c : {Case{{96, 154}, 20, 0}, Case{{0, 32.24}, 10, 0}, Case{{87.24, 112.76}, 10, 0},
                          Case{{37000, 39500}, 500, 0}, Case{{0.12, 0.2}, 0.02, 2}, Case{{1.0, 2.2}, 0.25, 2},
                          Case{{0, 1}, 0.2, 1}}) {
        EXPECT_DOUBLE_EQ(StockChartGeometry::markStep(c.domain), c.step)
            << c.domain.lower << ".." << c.domain.upper;
        // As many decimals as the step itself needs: two for 0.25, one for 0.2, none for 20.
        EXPECT_EQ(StockChartGeometry::decimalsOf(c.step), c.decimals) << c.step;
    }
}

TEST(StockChartGeometry, StoredRangesPickTheirRowElseOneMonthByDay) {
    InterfaceLanguage english{QStringLiteral("en")};
    const QList<StockChartRange> ranges = StockChartGeometry::ranges();
    // Stops the test here on a wrong size, since the next check indexes into the list.
    ASSERT_EQ(ranges.size(), 7);
    EXPECT_EQ(ranges[1],
              (StockChartRange{QStringLiteral("1W"), QStringLiteral("5d"), QStringLiteral("30m")}));
    EXPECT_EQ(StockChartGeometry::rowOfRange(ranges, QStringLiteral("5y")), 5);
    EXPECT_EQ(StockChartGeometry::rangeToLoad(ranges, QStringLiteral("5y")).interval, QStringLiteral("1wk"));
    // The row stays empty for an unknown range; only rangeToLoad puts the default in its place.
    EXPECT_EQ(StockChartGeometry::rowOfRange(ranges, QStringLiteral("2y")), std::nullopt);
    const StockChartRange fallback = StockChartGeometry::rangeToLoad(ranges, QStringLiteral("2y"));
    EXPECT_EQ(fallback.range, QStringLiteral("1mo"));
    EXPECT_EQ(fallback.interval, QStringLiteral("1d"));
}

TEST(StockChartGeometry, ChartTypeRawValuesAreTheJapaneseLabelsInEveryLanguage) {
    EXPECT_EQ(fromRaw<StockChartType>(QStringLiteral("ローソク足")), StockChartType::candle);
    EXPECT_EQ(fromRaw<StockChartType>(QStringLiteral("折れ線")), StockChartType::line);
    // The translated label is for display only and is not read back as a raw value.
    EXPECT_EQ(fromRaw<StockChartType>(QStringLiteral("Candles")), std::nullopt);
    InterfaceLanguage english{QStringLiteral("en")};
    EXPECT_EQ(toRaw(StockChartType::candle), QStringLiteral("ローソク足"));
    EXPECT_EQ(label(StockChartType::candle), QStringLiteral("Candles"));
}

TEST(StockChartGeometry, ChangeAndTrend) {
    using StockChartGeometry::Change;
    // Measured against the second argument: (105 - 100) / 100 is +5%.
    EXPECT_EQ(StockChartGeometry::change(105, 100), (Change{QStringLiteral("+5.00%"), true}));
    EXPECT_EQ(StockChartGeometry::change(95, 100), (Change{QStringLiteral("-5.00%"), false}));
    // No change counts as up and carries a plus sign.
    EXPECT_EQ(StockChartGeometry::change(100, 100), (Change{QStringLiteral("+0.00%"), true}));
    // A base of zero would mean dividing by zero, so there is no change to show, just as with no
    // base.
    EXPECT_EQ(StockChartGeometry::change(100, 0), std::nullopt);
    EXPECT_EQ(StockChartGeometry::change(100, std::nullopt), std::nullopt);

    EXPECT_EQ(StockChartGeometry::rises({}), std::nullopt);
    // Only the first and last close count: the dip to 8 is ignored, and ending level is a rise.
    EXPECT_EQ(StockChartGeometry::rises({point(0, 0, 0, 10), point(0, 0, 0, 8), point(0, 0, 0, 10)}), true);
    EXPECT_EQ(StockChartGeometry::rises({point(0, 0, 0, 10), point(0, 0, 0, 9.99)}), false);
}

}  // namespace

}  // namespace stock_chart_geometry_test
