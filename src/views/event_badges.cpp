/*
 * Draws the small marks that stand in front of event titles, either as widgets of their own or
 * straight into another widget's painter. Both ways meet in the static paint functions: the paint
 * events call them with the widget's square, and paintTitleMarks calls them with squares it lays
 * out in a row. The widgets hold copies of what they show and fix their size when made.
 */
#include "views/event_badges.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

void drawSymbolCentered(QPainter& painter, const QString& name, const QRectF& rect, double side,
                        const QColor& color) {
    drawSymbol(painter, name, QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side),
               color);
}

}  // namespace

// Size and visibility are settled here from the event as it is now; a badge for a changed event
// has to be made anew. A fractional size is rounded up for the widget, while painting keeps the
// exact one: 12.5 gives a widget of 13 with a mark of 12.5.
EventStatusBadge::EventStatusBadge(const CalendarEvent& event, double size, std::optional<QColor> onColor,
                                   QWidget* parent)
    : QWidget(parent), m_event(event), m_size(size), m_onColor(std::move(onColor)) {
    const bool shown = event.responseStatusMark().has_value();
    setFixedSize(shown ? QSize(int(std::ceil(size)), int(std::ceil(size))) : QSize(0, 0));
    setVisible(shown);
}

std::optional<std::pair<QString, QColor>> EventStatusBadge::markOf(const CalendarEvent& event,
                                                                   const std::optional<QColor>& onColor,
                                                                   const QWidget* widget) {
    const std::optional<ResponseStatusMark> mark = event.responseStatusMark();
    if (!mark) {
        return std::nullopt;
    }
    // The caller's colour wins even over a mark that has its own; the muted text colour is the
    // last resort.
    if (onColor) {
        return std::make_pair(mark->symbolName, *onColor);
    }
    return std::make_pair(mark->symbolName, mark->color ? mark->color->toQColor() : mutedTextColor(widget));
}

void EventStatusBadge::paint(QPainter& painter, const QRectF& rect, const CalendarEvent& event,
                             const std::optional<QColor>& onColor, const QWidget* widget) {
    if (const auto mark = markOf(event, onColor, widget)) {
        drawSymbolCentered(painter, mark->first, rect, std::min(rect.width(), rect.height()), mark->second);
    }
}

QSize EventStatusBadge::sizeHint() const {
    return size();
}

void EventStatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_event, m_onColor, this);
}

MeetingBadge::MeetingBadge(MeetingProvider provider, double size, QWidget* parent)
    : QWidget(parent), m_provider(provider), m_size(size) {
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    setToolTip(providerName(provider));
    setAccessibleName(providerName(provider));
}

// Radius and camera scale with the shorter side: a square of 20 gets corners of 5.6 and a symbol
// of 11.6. Save and restore keep the render hint from leaking into the caller's further drawing.
void MeetingBadge::paint(QPainter& painter, const QRectF& rect, MeetingProvider provider) {
    const double size = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect, cornerRadius(size), cornerRadius(size));
    painter.fillPath(path, brandColor(provider).toQColor());
    drawSymbolCentered(painter, QStringLiteral("video.fill"), rect, symbolSize(size), Qt::white);
    painter.restore();
}

QSize MeetingBadge::sizeHint() const {
    return size();
}

void MeetingBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_provider);
}

// Positions advance in unmirrored coordinates, and just the finished squares pass through the
// mirror, so the caller must mirror the returned x as well. With x 10, sizes 14 and 12 and spacing
// 4, the marks start at 10 and 28 and the result is 44; without marks it is x unchanged.
double paintTitleMarks(QPainter& painter, double x, double centerY, const CalendarEvent& event,
                       const EventMarks& marks, double meetingSize, double statusSize, double spacing,
                       const QWidget* widget, const LayoutMirror& mirror) {
    if (marks.meeting) {
        MeetingBadge::paint(painter,
                            mirror.rect(QRectF(x, centerY - meetingSize / 2, meetingSize, meetingSize)),
                            *marks.meeting);
        x += meetingSize + spacing;
    }
    // The flag alone reserves the room, while the painting asks the event itself, so `marks` must
    // have been made from this same event.
    if (marks.hasStatusMark) {
        EventStatusBadge::paint(painter,
                                mirror.rect(QRectF(x, centerY - statusSize / 2, statusSize, statusSize)),
                                event, std::nullopt, widget);
        x += statusSize + spacing;
    }
    return x;
}
