#include "views/style/painting.h"
#include "views/style/symbol_icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

void drawSymbol(QPainter& painter, const QString& symbolName, const QRectF& rect, const QColor& color) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap symbol = symbolPixmap(symbolName, qRound(rect.width()), color, ratio);
    if (!symbol.isNull()) {
        painter.drawPixmap(rect, symbol, QRectF(QPointF(0, 0), QSizeF(symbol.size())));
    }
}

void drawTextAt(QPainter& painter, const QPointF& topLeft, const QString& text, const QFont& font) {
    painter.setFont(font);
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + QFontMetricsF(font).ascent()), text);
}
