#pragma once

#include "logic/event_marks.h"
#include "logic/layout_mirror.h"
#include "models/calendar_event.h"
#include "models/meeting_link.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

// The mark of the user's reply to an invitation (or that the event has guests) in front of event
// titles. It takes no space when the event has neither guests nor a reply.
class EventStatusBadge final : public QWidget {
    Q_OBJECT

public:
    // `onColor` replaces the mark's own colour, for marks drawn on a coloured chip.
    EventStatusBadge(const CalendarEvent& event, double size, std::optional<QColor> onColor = std::nullopt,
                     QWidget* parent = nullptr);

    // The mark in the colour it is drawn with, or none when the badge shows nothing.
    [[nodiscard]] static std::optional<std::pair<QString, QColor>> markOf(
        const CalendarEvent& event, const std::optional<QColor>& onColor, const QWidget* widget);
    // Draws the mark into a square; nothing when there is none.
    static void paint(QPainter& painter, const QRectF& rect, const CalendarEvent& event,
                      const std::optional<QColor>& onColor, const QWidget* widget);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CalendarEvent m_event;
    double m_size;
    std::optional<QColor> m_onColor;
};

// A square in the meeting service's colour with a white camera, naming the service in its tooltip.
class MeetingBadge : public QWidget {
    Q_OBJECT

public:
    MeetingBadge(MeetingProvider provider, double size, QWidget* parent = nullptr);

    [[nodiscard]] static double symbolSize(double size) { return 0.58 * size; }
    [[nodiscard]] static double cornerRadius(double size) { return 0.28 * size; }
    static void paint(QPainter& painter, const QRectF& rect, MeetingProvider provider);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MeetingProvider m_provider;
    double m_size;
};

// The Zoom mark that forms show beside their Zoom switches: the meeting badge of Zoom.
class ZoomBadge final : public MeetingBadge {
    Q_OBJECT

public:
    explicit ZoomBadge(double size, QWidget* parent = nullptr)
        : MeetingBadge(MeetingProvider::zoom, size, parent) {}
};

// The meeting badge and then the reply mark of an event, each where it has one, drawn from `x` on, centred
// on `centerY`, each followed by `spacing`, where `mirror` shows that layout. Returns where the title
// begins in it.
double paintTitleMarks(QPainter& painter, double x, double centerY, const CalendarEvent& event,
                       const EventMarks& marks, double meetingSize, double statusSize, double spacing,
                       const QWidget* widget, const LayoutMirror& mirror = {});
