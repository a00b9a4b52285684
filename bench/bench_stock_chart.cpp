// The stock chart of the longest history the sheet shows: 720 monthly candles (60 years of an old
// index at "max" by "1mo"), built and rendered into a 1000 x 700 image, as a line and as candles.
// Switching the chart type rebuilds and redraws it, so both should stay well under 50 ms.
#include "engines/charts/stock_chart_plot.h"
#include "offscreen_benchmark_main.h"

#include <QChart>
#include <QChartView>
#include <QImage>
#include <QPainter>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kPoints = 720;

QList<StockPoint> oldIndex() {
    QList<StockPoint> points;
    points.reserve(kPoints);
    const QDateTime start(QDate(1965, 1, 1), QTime(0, 0), QTimeZone::utc());
    double close = 1000;
    for (int month = 0; month < kPoints; ++month) {
        const double open = close;
        close = open * (1.006 + 0.04 * std::sin(month * 0.7));
        points.append({start.addMonths(month), open, std::max(open, close) * 1.02,
                       std::min(open, close) * 0.98, close});
    }
    return points;
}

const StockChartColors kColors{QColor(40, 205, 65), QColor(255, 59, 48), QColor(0, 0, 0, 190),
                               QColor(0, 0, 0, 25)};

void renderChart(benchmark::State& state, StockChartType type) {
    const QList<StockPoint> points = oldIndex();
    QChartView view;
    view.setRenderHint(QPainter::Antialiasing);
    view.resize(1000, 700);
    QImage image(1000, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QChart* old = view.chart();
        view.setChart(makeStockChart(points, type, kColors));
        delete old;
        image.fill(Qt::white);
        QPainter painter(&image);
        view.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.bits());
    }
}

void BM_StockChartLine(benchmark::State& state) {
    renderChart(state, StockChartType::line);
}
BENCHMARK(BM_StockChartLine)->Unit(benchmark::kMillisecond);

void BM_StockChartCandles(benchmark::State& state) {
    renderChart(state, StockChartType::candle);
}
BENCHMARK(BM_StockChartCandles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksInOffscreenApplication(argc, argv);
}
