#pragma once

#include "logic/stock_chart_geometry.h"
#include "models/feed_records.h"
#include "views/stocks/stock_chart_colors.h"

#include <QList>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

// The chart of a price history (two points or more): an area under the closes with a line on top,
// or candles (wick from low to high, body from open to close) of `candleWidth` pixels, over a date axis
// and a price axis on the leading edge whose range is StockChartGeometry::domain. Axis labels are named
// in the interface language. The caller owns the chart.
[[nodiscard]] QChart* makeStockChart(const QList<StockPoint>& points, StockChartType type,
                                     const StockChartColors& colors);
