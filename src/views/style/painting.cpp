#include "views/style/painting.h"
#include "views/style/symbol_icons.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

QColor rgbaF(double red, double green, double blue, double alpha) {
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

QColor withOpacity(QColor color, double factor) {
    color.setAlphaF(float(color.alphaF() * factor));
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

// Whether the painter's device pixels are its logical points, moved by whole points only.
bool pixelsArePoints(const QPainter& painter) {
    const QTransform transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxTranslate && bandsMeetExactly(painter);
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
    // On a denser screen a point's column spans several pixels: the rasterizer weighs them itself.
    if (!painter.testRenderHint(QPainter::Antialiasing) || sharp || innerRight <= innerLeft ||
        !pixelsArePoints(painter)) {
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

namespace {

// The rounded ends of blocks come in few shapes and colours, and rasterizing their curves costs more
// than the fill of the whole block: each end is drawn once into a small image, kept for later redraws
// and copied onto the device from then on.
constexpr qsizetype kMaximumStoredEnds = 2000;

struct EndKey {
    double left = 0;  // the rect's left edge within its first pixel column
    double edge = 0;  // the outer edge (top or bottom) within the image's first or last line
    double width = 0;
    double radius = 0;
    quint64 color = 0;
    bool top = true;

    bool operator==(const EndKey&) const = default;
};

size_t qHash(const EndKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.left, key.edge, key.width, key.radius, key.color, key.top);
}

QPainterPath endPath(const QRectF& rect, double radius, bool top, int middleLine) {
    const double diameter = 2 * radius;
    QPainterPath end;
    end.moveTo(rect.left(), middleLine);
    if (top) {
        end.arcTo(QRectF(rect.left(), rect.top(), diameter, diameter), 180, -90);
        end.arcTo(QRectF(rect.right() - diameter, rect.top(), diameter, diameter), 90, -90);
    } else {
        end.arcTo(QRectF(rect.left(), rect.bottom() - diameter, diameter, diameter), 180, 90);
        end.arcTo(QRectF(rect.right() - diameter, rect.bottom() - diameter, diameter, diameter), 270, 90);
    }
    end.lineTo(rect.right(), middleLine);
    end.closeSubpath();
    return end;
}

// One end of the rect, from its outer edge to the whole line `middleLine` where the straight middle
// begins (top) or ends (bottom), as the antialiased path would draw it on a device of whole pixels.
void drawRoundedEnd(QPainter& painter, const QRectF& rect, double radius, const QColor& color, bool top,
                    int middleLine) {
    const int originX = int(std::floor(rect.left()));
    const int originY = top ? int(std::floor(rect.top())) : middleLine;
    const int endY = top ? middleLine : int(std::ceil(rect.bottom()));
    const QRectF local = rect.translated(-originX, -originY);
    const EndKey key{local.left(),
                     top ? local.top() : local.bottom() - (endY - originY),
                     rect.width(),
                     radius,
                     quint64(color.rgba64()),
                     top};
    static QHash<EndKey, QImage> stored;
    auto found = stored.constFind(key);
    if (found == stored.cend()) {
        if (stored.size() >= kMaximumStoredEnds) {
            stored.clear();
        }
        QImage image(int(std::ceil(rect.right())) - originX, endY - originY,
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter imagePainter(&image);
        imagePainter.setRenderHint(QPainter::Antialiasing);
        imagePainter.setPen(Qt::NoPen);
        imagePainter.setBrush(color);
        imagePainter.drawPath(endPath(local, radius, top, middleLine - originY));
        imagePainter.end();
        found = stored.insert(key, image);
    }
    painter.drawImage(QPoint(originX, originY), *found);
}

}  // namespace

void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    radius = std::min({radius, rect.width() / 2, rect.height() / 2});
    // The straight middle in bands between whole lines; the rounded ends above and below it.
    const int middleTop = int(std::ceil(rect.top() + radius));
    const int middleBottom = int(std::floor(rect.bottom() - radius));
    if (middleBottom - middleTop <= kBandLines || !bandsMeetExactly(painter)) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRoundedRect(rect, radius, radius);
        painter.restore();
        return;
    }
    if (pixelsArePoints(painter) && painter.testRenderHint(QPainter::Antialiasing)) {
        drawRoundedEnd(painter, rect, radius, color, true, middleTop);
        drawRoundedEnd(painter, rect, radius, color, false, middleBottom);
    } else {
        // Both rounded ends in one path.
        QPainterPath ends = endPath(rect, radius, true, middleTop);
        ends.addPath(endPath(rect, radius, false, middleBottom));
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(ends);
        painter.restore();
    }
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
