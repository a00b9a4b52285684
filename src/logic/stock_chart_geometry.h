#pragma once

#include "foundation/record_coding.h"
#include "models/feed_records.h"

#include <QList>
#include <QString>

#include <optional>

// The two ways the stock chart draws a history. The raw values are what "stockChartType" stores, in
// every interface language.
enum class StockChartType {
    line,
    candle,
};

[[nodiscard]] QString toRaw(StockChartType type);
template <>
std::optional<StockChartType> fromRaw<StockChartType>(const QString& raw);
// The picker's label in the interface language.
[[nodiscard]] QString label(StockChartType type);

// One period of the chart: its label, and the range and interval codes the history is asked for with.
struct StockChartRange {
    QString label;
    QString range;
    QString interval;

    bool operator==(const StockChartRange&) const = default;
};

namespace StockChartGeometry {

// The seven periods, shortest first; labels in the interface language of the call.
[[nodiscard]] QList<StockChartRange> ranges();
// The row whose range code is `rangeKey`, or nothing (then the picker shows no period selected).
[[nodiscard]] std::optional<qsizetype> rowOfRange(const QList<StockChartRange>& ranges,
                                                  const QString& rangeKey);
// The period loaded for `rangeKey`: its row, else "1mo" by "1d".
[[nodiscard]] StockChartRange rangeToLoad(const QList<StockChartRange>& ranges, const QString& rangeKey);

// The vertical scale: 8% of the price span added above and below, never below zero. Always a valid
// range (lower < upper): a flat history, or one whose prices lie below zero, is widened.
struct Domain {
    double lower = 0;
    double upper = 1;
    bool operator==(const Domain&) const = default;
};
[[nodiscard]] Domain domain(const QList<StockPoint>& points);

// The distance between the price axis' marks: 1, 2, 2.5 or 5 times a power of ten, cutting the domain
// into about five parts; and the decimals its labels need (0.25 needs two, 50 none).
[[nodiscard]] double markStep(const Domain& domain);
[[nodiscard]] int decimalsOf(double step);

// The width of one candle body in pixels: 640 shared among the points, between 2 and 12.
[[nodiscard]] double candleWidth(qsizetype pointCount);

// Whether the history ends at or above where it began; nothing without points.
[[nodiscard]] std::optional<bool> rises(const QList<StockPoint>& points);

// The change from the previous close in per cent ("+1.25%"), and whether it is zero or more; nothing
// without a previous close or with one of zero.
struct Change {
    QString text;
    bool up = true;
    bool operator==(const Change&) const = default;
};
[[nodiscard]] std::optional<Change> change(double price, std::optional<double> previousClose);

}  // namespace StockChartGeometry
