#include "views/style/painting.h"
#include "views/style/symbol_icons.h"

#include <QFontMetricsF>
#include <QPainter>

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

void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& color) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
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
