#include "views/style/painting.h"
#include "views/style/symbol_icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

QString styleSheetColor(const QColor& color) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

namespace {

// Qt's raster engine splits a fill of more than about a hundred spans (a span per line and edge) among
// its thread pool and waits for it; for shapes of this size the hand-over costs far more than the fill.
// Tall fills are therefore drawn in bands short enough to stay on the painting thread: a band of a
// rect with soft edges has three spans a line, one with whole-point edges one.
constexpr int kBandLines = 24;
constexpr int kSharpBandLines = 80;

// Whether device lines fall on whole logical points, so bands can meet without overlap or gap.
bool bandsMeetExactly(const QPainter& painter) {
    const QTransform transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxScale && transform.m11() == transform.m22() &&
           transform.m11() >= 1 && transform.m11() == std::floor(transform.m11()) &&
           transform.dx() == std::floor(transform.dx()) && transform.dy() == std::floor(transform.dy());
}

void fillSharpBands(QPainter& painter, int left, int width, int top, int bottom, const QColor& color) {
    if (width <= 0 || color.alpha() == 0) {
        return;
    }
    for (int y = top; y < bottom; y += kSharpBandLines) {
        painter.fillRect(QRect(left, y, width, std::min(kSharpBandLines, bottom - y)), color);
    }
}

// Fills the lines [top, bottom) of the rect's columns in bands; top and bottom are whole points. With
// antialiasing, the soft left and right edges are columns of one pixel in the colour weighted by how
// much of them the rect covers (what the rasterizer would give them, at a fraction of its cost).
void fillColumnsInBands(QPainter& painter, double left, double width, int top, int bottom,
                        const QColor& color) {
    const double right = left + width;
    const int innerLeft = int(std::ceil(left));
    const int innerRight = int(std::floor(right));
    const bool sharp = left == innerLeft && right == innerRight;
    if (!painter.testRenderHint(QPainter::Antialiasing) || sharp || innerRight <= innerLeft) {
        const int lines = sharp ? kSharpBandLines : kBandLines;
        for (int y = top; y < bottom; y += lines) {
            painter.fillRect(QRectF(left, y, width, std::min(lines, bottom - y)), color);
        }
        return;
    }
    const auto covering = [&color](double coverage) {
        QColor weighted = color;
        weighted.setAlphaF(float(color.alphaF() * coverage));
        return weighted;
    };
    painter.setRenderHint(QPainter::Antialiasing, false);
    fillSharpBands(painter, innerLeft, innerRight - innerLeft, top, bottom, color);
    if (innerLeft > left) {
        fillSharpBands(painter, innerLeft - 1, 1, top, bottom, covering(innerLeft - left));
    }
    if (right > innerRight) {
        fillSharpBands(painter, innerRight, 1, top, bottom, covering(right - innerRight));
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
}

}  // namespace

void fillInBands(QPainter& painter, const QRectF& rect, const QColor& color) {
    if (rect.height() <= kBandLines || !bandsMeetExactly(painter)) {
        painter.fillRect(rect, color);
        return;
    }
    const int top = int(std::ceil(rect.top()));
    const int bottom = int(std::floor(rect.bottom()));
    if (rect.top() < top) {
        painter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), top - rect.top()), color);
    }
    fillColumnsInBands(painter, rect.left(), rect.width(), top, bottom, color);
    if (rect.bottom() > bottom) {
        painter.fillRect(QRectF(rect.left(), bottom, rect.width(), rect.bottom() - bottom), color);
    }
}

void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    radius = std::min({radius, rect.width() / 2, rect.height() / 2});
    // The straight middle in bands between whole lines; the rounded ends above and below it.
    const int middleTop = int(std::ceil(rect.top() + radius));
    const int middleBottom = int(std::floor(rect.bottom() - radius));
    if (middleBottom - middleTop <= kBandLines || !bandsMeetExactly(painter)) {
        painter.drawRoundedRect(rect, radius, radius);
        painter.restore();
        return;
    }
    // Both rounded ends in one path, each down to the whole line where the straight middle begins.
    const double diameter = 2 * radius;
    QPainterPath ends;
    ends.moveTo(rect.left(), middleTop);
    ends.arcTo(QRectF(rect.left(), rect.top(), diameter, diameter), 180, -90);
    ends.arcTo(QRectF(rect.right() - diameter, rect.top(), diameter, diameter), 90, -90);
    ends.lineTo(rect.right(), middleTop);
    ends.closeSubpath();
    ends.moveTo(rect.left(), middleBottom);
    ends.arcTo(QRectF(rect.left(), rect.bottom() - diameter, diameter, diameter), 180, 90);
    ends.arcTo(QRectF(rect.right() - diameter, rect.bottom() - diameter, diameter, diameter), 270, 90);
    ends.lineTo(rect.right(), middleBottom);
    ends.closeSubpath();
    painter.drawPath(ends);
    painter.restore();
    fillColumnsInBands(painter, rect.left(), rect.width(), middleTop, middleBottom, color);
}

bool drawSymbol(QPainter& painter, const QString& symbolName, const QRectF& rect, const QColor& color) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap symbol = symbolPixmap(symbolName, qRound(rect.width()), color, ratio);
    if (symbol.isNull()) {
        return false;
    }
    painter.drawPixmap(rect, symbol, QRectF(QPointF(0, 0), QSizeF(symbol.size())));
    return true;
}

void drawTextAt(QPainter& painter, const QPointF& topLeft, const QString& text, const QFont& font) {
    painter.setFont(font);
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + QFontMetricsF(font).ascent()), text);
}
