#pragma once

#include "logic/layout_mirror.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QStaticText>
#include <QString>

class QPainter;

// Lines of text in one font, each laid out once and kept for later redraws: a view being dragged
// repaints the same texts many times a second, and laying text out is the costliest part of a paint.
// Main thread only.
class PreparedLines {
public:
    explicit PreparedLines(const QFont& font);

    [[nodiscard]] const QFont& font() const { return m_font; }
    [[nodiscard]] const QFontMetricsF& metrics() const { return m_metrics; }
    // A small number standing for the font, for callers that keep texts of their own per font.
    [[nodiscard]] int fontId() const { return m_fontId; }

    // The text cut at its tail to `width`, laid out for drawing (size() is the room it takes).
    [[nodiscard]] QStaticText line(const QString& text, double width) const;
    // Draws that line in the painter's pen with its top-left corner at the point.
    void draw(QPainter& painter, const QPointF& topLeft, const QString& text, double width) const;
    // The same where a mirrored layout shows it: right to left, the line ends where it would start.
    void draw(QPainter& painter, const QPointF& topLeft, const QString& text, double width,
              const LayoutMirror& mirror) const;

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    int m_fontId;
};
