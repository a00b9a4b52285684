/*
 * Turns a price history into a finished QChart. makeStockChart computes the price domain once and
 * uses it for both the foot of the filled area and the price axis, so that the two meet. It adds
 * the series first, either addLine's area and line or addCandles' candles, then the axes, and
 * attaches every series to both. Times are milliseconds since the epoch throughout, the unit
 * QDateTimeAxis works in. The helpers rely on at least two points, ordered from oldest to newest.
 */
#include "engines/charts/stock_chart_plot.h"

#include "foundation/text_chooser.h"
#include "views/style/painting.h"

#include <QAreaSeries>
#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QChart>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QLinearGradient>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kAreaOpacity = 0.22;
constexpr qint64 kDaySeconds = 24 * 3600;

// Clock times for a day or two, days for up to a year and a half, months beyond.
QString dateFormatFor(const QList<StockPoint>& points) {
    // Both limits are inclusive: a span of exactly two days still shows clock times, and one
    // second more switches to days.
    const qint64 span = points.first().date.secsTo(points.last().date);
    if (span <= 2 * kDaySeconds) {
        return QStringLiteral("HH:mm");
    }
    if (span <= 550 * kDaySeconds) {
        return QStringLiteral("M/d");
    }
    return QStringLiteral("yyyy/M");
}

// Candles get half a step of room at both ends, so the first and last are drawn whole.
QAbstractAxis* dateAxis(const QList<StockPoint>& points, StockChartType type,
                        const StockChartColors& colors) {
    auto* axis = new QDateTimeAxis;
    axis->setFormat(dateFormatFor(points));
    // One mark per point within 2 to 6: 4 points get 4 marks, 250 points get 6.
    axis->setTickCount(int(std::clamp<qsizetype>(points.size(), 2, 6)));
    const qint64 span = points.first().date.msecsTo(points.last().date);
    // Half the average distance between points. Five daily candles span 4 days, so a step is 4 / 4
    // = 1 day and each end gets 12 hours. The division needs two points or more. A line gets no
    // room and runs from edge to edge.
    const qint64 room = type == StockChartType::candle ? span / (points.size() - 1) / 2 : 0;
    axis->setRange(points.first().date.addMSecs(-room), points.last().date.addMSecs(room));
    axis->setLabelsBrush(colors.axisText);
    axis->setGridLineColor(colors.gridLine);
    axis->setLinePen(QPen(colors.gridLine));
    return axis;
}

// Marks at round prices inside the domain, which stays as it is.
QAbstractAxis* priceAxis(const StockChartGeometry::Domain& domain, const StockChartColors& colors) {
    auto* axis = new QValueAxis;
    axis->setRange(domain.lower, domain.upper);
    const double step = StockChartGeometry::markStep(domain);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickInterval(step);
    // The first multiple of the step that is not below the domain: with a lower end of 101.3 and a
    // step of 5, ceil(20.26) * 5 = 105, then 110, 115 and so on.
    axis->setTickAnchor(std::ceil(domain.lower / step) * step);
    // Builds a printf format with just the decimals the step needs, such as "%.2f" for two.
    axis->setLabelFormat(QStringLiteral("%.") + QString::number(StockChartGeometry::decimalsOf(step)) +
                         QStringLiteral("f"));
    axis->setLabelsBrush(colors.axisText);
    axis->setGridLineColor(colors.gridLine);
    axis->setLinePen(QPen(colors.gridLine));
    return axis;
}

// The floor repeats each close's time at the lower bound, so the area between the two edges
// reaches down to the bottom of the plot.
void addLine(QChart& chart, const QList<StockPoint>& points, double lowerBound, const QColor& color) {
    auto* closes = new QLineSeries;
    auto* floor = new QLineSeries;
    QList<QPointF> closePoints;
    QList<QPointF> floorPoints;
    closePoints.reserve(points.size());
    floorPoints.reserve(points.size());
    for (const StockPoint& point : points) {
        const double x = double(point.date.toMSecsSinceEpoch());
        closePoints.append({x, point.close});
        floorPoints.append({x, lowerBound});
    }
    closes->replace(closePoints);
    floor->replace(floorPoints);

    auto* area = new QAreaSeries(closes, floor);
    // The area does not own its edges.
    closes->setParent(area);
    floor->setParent(area);
    area->setName(L(QStringLiteral("価格"), QStringLiteral("Price")));
    QLinearGradient fade(QPointF(0, 0), QPointF(0, 1));
    // The coordinates are fractions of the filled shape, so the fade runs from its highest point
    // to its foot whatever size the chart is drawn at.
    fade.setCoordinateMode(QGradient::ObjectBoundingMode);
    fade.setColorAt(0, withAlpha(color, kAreaOpacity));
    fade.setColorAt(1, withAlpha(color, 0));
    area->setBrush(fade);
    area->setPen(Qt::NoPen);
    // Added before the line, so that the line is drawn over the fill.
    chart.addSeries(area);

    // The line itself: straight segments between the closes.
    auto* line = new QLineSeries;
    line->setName(L(QStringLiteral("価格"), QStringLiteral("Price")));
    line->replace(closePoints);
    line->setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    chart.addSeries(line);
}

void addCandles(QChart& chart, const QList<StockPoint>& points, const StockChartColors& colors) {
    auto* candles = new QCandlestickSeries;
    candles->setName(L(QStringLiteral("終値"), QStringLiteral("Close")));
    // Qt fills a body by open < close; the wick and the outline take each candle's own pen, so an
    // unchanged candle (a line) shows in the rising colour.
    candles->setIncreasingColor(colors.rising);
    candles->setDecreasingColor(colors.falling);
    const double width = StockChartGeometry::candleWidth(points.size());
    // Equal limits fix the column at this many pixels, however far apart the timestamps are. The
    // body width below is a fraction of the column, so 1.0 fills it.
    candles->setMinimumColumnWidth(width);
    candles->setMaximumColumnWidth(width);
    candles->setBodyWidth(1.0);
    candles->setCapsVisible(false);
    candles->setBodyOutlineVisible(true);
    QList<QCandlestickSet*> sets;
    sets.reserve(points.size());
    for (const StockPoint& point : points) {
        auto* set = new QCandlestickSet(point.open, point.high, point.low, point.close,
                                        double(point.date.toMSecsSinceEpoch()));
        set->setPen(QPen(point.close >= point.open ? colors.rising : colors.falling, 1));
        sets.append(set);
    }
    candles->append(sets);
    chart.addSeries(candles);
}

}  // namespace

QChart* makeStockChart(const QList<StockPoint>& points, StockChartType type, const StockChartColors& colors) {
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    // With fewer points the caller still gets a valid chart, only without series or axes. The code
    // below depends on this check: dateAxis divides by the number of points minus one, and the
    // result of rises is dereferenced.
    if (points.size() < 2) {
        return chart;
    }
    const StockChartGeometry::Domain domain = StockChartGeometry::domain(points);
    // One colour for the whole line. Candles ignore it and are coloured one by one.
    const QColor lineColor = *StockChartGeometry::rises(points) ? colors.rising : colors.falling;
    if (type == StockChartType::candle) {
        addCandles(*chart, points, colors);
    } else {
        addLine(*chart, points, domain.lower, lineColor);
    }
    QAbstractAxis* xAxis = dateAxis(points, type, colors);
    QAbstractAxis* yAxis = priceAxis(domain, colors);
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    // An axis must belong to the chart before a series can be attached to it. Sharing both axes
    // keeps the area and the line on one scale.
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
    return chart;
}
