#pragma once

#include "models/calendar_event.h"
#include "views/style/prepared_lines.h"

#include <QColor>
#include <QHash>
#include <QRectF>
#include <QStringList>

class DateFormatter;
class QPainter;

// Draws a timed event as a block of the time grid: a rounded tinted rectangle with a stripe in the
// event's colour, a bell (alerts) or the user's reply mark, the title and the time range, laid out by
// the height available. Made once per redraw, so fonts and colours are prepared once for all blocks.
class EventBlockPainter {
public:
    struct Style {
        QColor windowBackground;  // the colour the event colour is mixed into
        double fillStrength = 1;
        double itemOpacity = 1;
        double fontScale = 1;
        bool rightToLeft = false;  // stripe, symbol and texts from the right edge
    };

    explicit EventBlockPainter(const Style& style);

    // `visibleTop`: the first y in view; when the block's top is above it, the text slides down with
    // the visible edge until it reaches the last minimum-block-height points of the block.
    void paint(QPainter& painter, const CalendarEvent& event, const QRectF& frame, bool dragged,
               double visibleTop) const;

    // The area the texts are laid out in (the frame, or its part that the rule above keeps in view).
    [[nodiscard]] QRectF textArea(const QRectF& frame, double visibleTop) const;

private:
    struct Colors {
        QColor fill;
        QColor text;
        QColor stripe;
    };

    // Worked out once per event colour and redraw.
    const Colors& colorsFor(const QColor& eventColor) const;
    // The title's lines (blockTitleLines), kept for later redraws.
    [[nodiscard]] QStringList wrappedTitle(const QString& title, double width, int maximumLines) const;
    [[nodiscard]] QString timeText(const QDateTime& moment) const;
    // Draws one line centred vertically in a box of the design's line height, cut at its tail; the box
    // is placed by the block's mirror.
    static void drawLine(QPainter& painter, const PreparedLines& lines, const QString& text,
                         const QRectF& box, const LayoutMirror& mirror);

    Style m_style;
    PreparedLines m_titleLines;
    PreparedLines m_timeLines;
    QString m_rangeSeparator;
    const DateFormatter* m_timeFormat;
    mutable QHash<QRgb, Colors> m_colors;
};
