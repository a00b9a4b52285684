/*
 * Measures and paints a line of text and symbol runs. The width and height sums and the drawing
 * use the same per-run measures, so a frame sized from the sums matches what drawRuns() paints.
 */
#include "views/toolbar/chip_runs.h"

#include "views/style/named_colors.h"
#include "views/style/painting.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

// A font set in points reports a pixel size of -1, so its line height stands in for the square's
// side.
double symbolSide(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontMetricsF(font).height();
}

double runWidth(const ChipRun& run) {
    return run.symbol.isEmpty() ? QFontMetricsF(run.font).horizontalAdvance(run.text) : symbolSide(run.font);
}

double runHeight(const ChipRun& run) {
    return run.symbol.isEmpty() ? QFontMetricsF(run.font).height() : symbolSide(run.font);
}

}  // namespace

// The gap of the first run counts too, just as drawRuns() skips it before painting. An empty list
// gives 0.
double runsWidth(const QList<ChipRun>& runs) {
    double width = 0;
    for (const ChipRun& run : runs) {
        width += run.gapBefore + runWidth(run);
    }
    return width;
}

double runsHeight(const QList<ChipRun>& runs) {
    double height = 0;
    for (const ChipRun& run : runs) {
        height = std::max(height, runHeight(run));
    }
    return height;
}

void drawRuns(QPainter& painter, const QList<ChipRun>& runs, double left, double centerY) {
    double x = left;
    for (const ChipRun& run : runs) {
        x += run.gapBefore;
        const double width = runWidth(run);
        const double height = runHeight(run);
        if (run.symbol.isEmpty()) {
            painter.setPen(run.color);
            // Text is placed by its top edge: a run 14 high centred on 12 starts at 5.
            drawTextAt(painter, QPointF(x, centerY - height / 2), run.text, run.font);
        } else {
            drawSymbol(painter, run.symbol, QRectF(x, centerY - height / 2, width, height), run.color);
        }
        x += width;
    }
}

void paintChipFrame(QPainter& painter, const QRectF& rect, const QWidget* widget) {
    fillRoundedRect(painter, rect, kChipRadius, withAlpha(namedColor(NamedColor::label, widget), 0.06));
}
