// The chart engine: price charts drawn with Qt Charts, opened when a chart is first shown.
#include "engines/charts/stock_chart_plot.h"
#include "platform/optional_engines.h"

#include <QChart>
#include <QChartView>

namespace {

QWidget* makeCanvas() {
    auto* view = new QChartView;
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    return view;
}

void showChart(QWidget* canvas, const QList<StockPoint>& points, StockChartType type,
               const StockChartColors& colors) {
    auto* view = qobject_cast<QChartView*>(canvas);
    if (!view) {
        return;
    }
    // The view gives up ownership of a chart when another replaces it, so the old one is deleted
    // here, after the switch.
    QChart* old = view->chart();
    view->setChart(makeStockChart(points, type, colors));
    delete old;
}

const OptionalEngines::Charts kEngine{makeCanvas, showChart};

// Runs during static initialisation, so the engine registers itself without being called. kEngine
// has to stay above, since the statics of a file are initialised in order.
const bool kProvided = [] {
    OptionalEngines::provide(kEngine);
    return true;
}();

}  // namespace
