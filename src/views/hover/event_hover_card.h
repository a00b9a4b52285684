#pragma once

#include "logic/event_hover_info.h"

#include <QDateTime>
#include <QWidget>

// The card the hover preview shows beside the pointer: the event's title with its meeting and reply
// marks, its time with a live status, place, meeting service, calendar, guests, repeat, first alert and
// weather, a warning when it overlaps other events, and the start of its notes.
class EventHoverCard final : public QWidget {
    Q_OBJECT

public:
    explicit EventHoverCard(const EventHoverInfo& info, const QDateTime& now, QWidget* parent = nullptr);

    [[nodiscard]] const EventHoverInfo& info() const { return m_info; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EventHoverInfo m_info;
};
