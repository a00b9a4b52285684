#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// Small drawing steps shared by the painted views.

// The colour with its opacity replaced.
[[nodiscard]] QColor withAlpha(QColor color, double alpha);
// The colour with its opacity multiplied by the factor.
[[nodiscard]] QColor withOpacity(QColor color, double factor);

// The colour of the red, green, blue and opacity fractions (0-1).
[[nodiscard]] QColor rgbaF(double red, double green, double blue, double alpha = 1.0);

// The colour as a style sheet writes it: "rgba(r,g,b,alpha)".
[[nodiscard]] QString styleSheetColor(const QColor& color);

void fillRoundedRect(QPainter& painter, const QRectF& rect, double radius, const QColor& color);
// painter.fillRect, drawn in bands when the rect is tall (see painting.cpp).
void fillInBands(QPainter& painter, const QRectF& rect, const QColor& color);

// The symbol in one colour, filling the square rect. Returns false, drawing nothing, when there is no
// image for the name.
bool drawSymbol(QPainter& painter, const QString& symbolName, const QRectF& rect, const QColor& color);

// Text in the painter's pen with its top-left corner at the point.
void drawTextAt(QPainter& painter, const QPointF& topLeft, const QString& text, const QFont& font);
