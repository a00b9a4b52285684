#pragma once

#include "logic/event_marks.h"
#include "models/calendar_event.h"
#include "views/style/prepared_lines.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
class QWidget;

// What a chip shows of an event, worked out when the events change rather than on every paint: its
// calendar colour, its meeting service, whether the user declined it and its start time.
struct EventChipInfo {
    CalendarEvent event;
    QColor color;
    EventMarks marks;
    QString timeText;  // the start on the interface language's clock; empty for all-day events

    [[nodiscard]] static EventChipInfo of(const CalendarEvent& event);
};

// The one-line picture of an event in a month cell: a rounded bar tinted with the calendar colour, a
// stripe of that colour on its leading edge, the start time of a timed event in a column of one width
// for every chip (so the titles line up), the meeting and reply marks and the title. All-day chips are
// tinted more strongly and centre their content. The item opacity applies to the chip as a whole. Made
// once per paint, so fonts, shapes and colours are prepared once for all chips.
class EventChip {
public:
    struct Style {
        QColor background;  // the colour the calendar colour is mixed into
        double fillStrength = 1;
        double itemOpacity = 1;
        double fontScale = 1;
        bool rightToLeft = false;  // the stripe and the content from the right edge
    };

    // `widget`: whose light or dark colours the texts take.
    EventChip(const Style& style, const QWidget* widget);

    // At least 16 points times the text scale.
    [[nodiscard]] static double height(double fontScale);

    [[nodiscard]] QColor fillColor(const EventChipInfo& chip) const;
    // The calendar colour made readable on the chip's fill (contrast 4.5).
    [[nodiscard]] QColor timeColor(const EventChipInfo& chip) const;
    // Where the title begins inside a chip at x = 0, counted from its leading edge.
    [[nodiscard]] double titleLeft(const EventChipInfo& chip, double width) const;

    // `hovered`: drawn a little brighter.
    void paint(QPainter& painter, const QRectF& rect, const EventChipInfo& chip, bool hovered = false) const;
    // The chip alone, `width` wide, for the pointer while it is dragged.
    [[nodiscard]] QPixmap picture(const EventChipInfo& chip, double width, qreal devicePixelRatio) const;

private:
    struct Shapes {
        QPainterPath fill;
        QPainterPath stripe;
        QPainterPath outline;
    };
    [[nodiscard]] const Shapes& shapesFor(const QSizeF& size) const;
    // The chip's fill and stripe, drawn once per size and colours and kept.
    [[nodiscard]] QPixmap background(const QSizeF& size, const EventChipInfo& chip,
                                     qreal devicePixelRatio) const;
    [[nodiscard]] double badgesWidth(const EventChipInfo& chip) const;
    void drawTitle(QPainter& painter, const PreparedLines& lines, const EventChipInfo& chip, double x,
                   double centerY, double width, const LayoutMirror& mirror) const;

    Style m_style;
    const QWidget* m_widget;
    QColor m_label;
    QColor m_secondary;
    PreparedLines m_timeLines;
    PreparedLines m_titleLines;
    PreparedLines m_allDayTitleLines;
    double m_timeWidth;
    mutable QHash<QRgb, QColor> m_timeColors;
    mutable QHash<std::pair<int, int>, Shapes> m_shapes;
};

// The width of the time column of timed chips at a text scale: the widest time of a day in the
// interface language, at least 34 points times the scale. Measured once per language, font and size.
[[nodiscard]] double eventChipTimeWidth(double fontScale);
// The widest of the 24 whole hours of a day as the language writes them ("jmm") in `font`, rounded up.
[[nodiscard]] double eventChipTimeLabel(const QString& localeCode, const QFont& font);
