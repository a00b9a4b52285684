#include "logic/stock_chart_geometry.h"

#include "foundation/printf_format.h"
#include "foundation/text_chooser.h"

#include <algorithm>
#include <cmath>

namespace {

const QString kLineRaw = QStringLiteral("折れ線");
const QString kCandleRaw = QStringLiteral("ローソク足");

constexpr double kMarginShare = 0.08;

}  // namespace

QString toRaw(StockChartType type) {
    return type == StockChartType::candle ? kCandleRaw : kLineRaw;
}

template <>
std::optional<StockChartType> fromRaw<StockChartType>(const QString& raw) {
    if (raw == kLineRaw) {
        return StockChartType::line;
    }
    if (raw == kCandleRaw) {
        return StockChartType::candle;
    }
    return std::nullopt;
}

QString label(StockChartType type) {
    return type == StockChartType::candle ? L(kCandleRaw, QStringLiteral("Candles"))
                                          : L(kLineRaw, QStringLiteral("Line"));
}

namespace StockChartGeometry {

QList<StockChartRange> ranges() {
    return {
        {L(QStringLiteral("1日"), QStringLiteral("1D")), QStringLiteral("1d"), QStringLiteral("5m")},
        {L(QStringLiteral("1週"), QStringLiteral("1W")), QStringLiteral("5d"), QStringLiteral("30m")},
        {L(QStringLiteral("1月"), QStringLiteral("1M")), QStringLiteral("1mo"), QStringLiteral("1d")},
        {L(QStringLiteral("6月"), QStringLiteral("6M")), QStringLiteral("6mo"), QStringLiteral("1d")},
        {L(QStringLiteral("1年"), QStringLiteral("1Y")), QStringLiteral("1y"), QStringLiteral("1d")},
        {L(QStringLiteral("5年"), QStringLiteral("5Y")), QStringLiteral("5y"), QStringLiteral("1wk")},
        {L(QStringLiteral("最大"), QStringLiteral("Max")), QStringLiteral("max"), QStringLiteral("1mo")},
    };
}

std::optional<qsizetype> rowOfRange(const QList<StockChartRange>& ranges, const QString& rangeKey) {
    for (qsizetype row = 0; row < ranges.size(); ++row) {
        if (ranges[row].range == rangeKey) {
            return row;
        }
    }
    return std::nullopt;
}

StockChartRange rangeToLoad(const QList<StockChartRange>& ranges, const QString& rangeKey) {
    if (const std::optional<qsizetype> row = rowOfRange(ranges, rangeKey)) {
        return ranges[*row];
    }
    return {QString(), QStringLiteral("1mo"), QStringLiteral("1d")};
}

Domain domain(const QList<StockPoint>& points) {
    double lowest = 0;
    double highest = 1;
    if (!points.isEmpty()) {
        lowest = points.first().low;
        highest = points.first().high;
        for (const StockPoint& point : points) {
            lowest = std::min(lowest, point.low);
            highest = std::max(highest, point.high);
        }
    }
    const double margin = (highest - lowest) * kMarginShare;
    Domain result{std::max(0.0, lowest - margin), highest + margin};
    if (result.upper <= result.lower) {
        // Prices below zero: the floor at zero would leave nothing to draw.
        result.lower = lowest - margin;
    }
    if (result.upper <= result.lower) {
        // One price throughout: a band around it, kept above zero for a positive price.
        const double middle = result.lower;
        const double pad = middle == 0 ? 1.0 : std::abs(middle) * kMarginShare;
        result.lower = middle >= 0 ? std::max(0.0, middle - pad) : middle - pad;
        result.upper = middle + pad;
    }
    return result;
}

double markStep(const Domain& domain) {
    const double rough = (domain.upper - domain.lower) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
        if (rough <= factor * power * (1 + 1e-9)) {
            return factor * power;
        }
    }
    return 10 * power;
}

int decimalsOf(double step) {
    int decimals = 0;
    double scaled = step;
    while (decimals < 8 && std::abs(scaled - std::round(scaled)) > 1e-6 * std::max(1.0, scaled)) {
        ++decimals;
        scaled *= 10;
    }
    return decimals;
}

double candleWidth(qsizetype pointCount) {
    if (pointCount <= 0) {
        return 12;
    }
    return std::clamp(640.0 / double(pointCount), 2.0, 12.0);
}

std::optional<bool> rises(const QList<StockPoint>& points) {
    if (points.isEmpty()) {
        return std::nullopt;
    }
    return points.last().close >= points.first().close;
}

std::optional<Change> change(double price, std::optional<double> previousClose) {
    if (!previousClose || *previousClose == 0) {
        return std::nullopt;
    }
    const double difference = price - *previousClose;
    const double percent = difference / *previousClose * 100;
    return Change{formatPrintf(QStringLiteral("%+.2f%%"), {FormatArg(percent)}), difference >= 0};
}

}  // namespace StockChartGeometry
