#pragma once

#include "models/calendar_event.h"
#include "views/next_turn_reload.h"
#include "views/time_grid/time_grid_pane.h"

#include <QDateTime>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <functional>

class AppState;
class EventHoverPreview;

// The time grid of the week and day views over the application state: the events of each shown day,
// split into all-day chips and timed blocks, drawn in the grid, and every gesture on it turned into
// the state's operations: open and create through the host's callbacks, moves and resizes, the event
// menu and the hover card. It redraws when the state changes and every minute for the current-time line.
class TimeGridView final : public QWidget {
    Q_OBJECT

public:
    using OpenEvent = std::function<void(const CalendarEvent&)>;
    using CreateOn = std::function<void(const QDateTime&)>;

    // `days`: the first instants of the shown days in the application time zone, left to right.
    TimeGridView(AppState& state, QList<QDateTime> days, OpenEvent onOpenEvent, CreateOn onCreateOn,
                 QWidget* parent = nullptr);
    TimeGridView(AppState& state, QList<QDateTime> days, OpenEvent onOpenEvent, CreateOn onCreateOn,
                 EventHoverPreview& hoverPreview, QWidget* parent = nullptr);

    void setDays(QList<QDateTime> days);
    [[nodiscard]] const QList<QDateTime>& days() const { return m_days; }
    [[nodiscard]] TimeGridPane* pane() const { return m_pane; }

    // The shown days with their events as the day index holds them: all-day ones apart, in its order.
    [[nodiscard]] static QList<TimeGridDay> dayBundles(const AppState& state, const QList<QDateTime>& days);
    // The values handed to the grid.
    [[nodiscard]] TimeGridPane::Values paneValues() const;
    // Hands the grid the state as it is now. Changes of the state reach the grid on the next turn of the
    // event loop.
    void reload();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    [[nodiscard]] TimeGridPane::Callbacks callbacks() const;
    void hover(const std::optional<CalendarEvent>& event) const;
    void scheduleMinuteTick();

    AppState& m_state;
    EventHoverPreview& m_hoverPreview;
    QList<QDateTime> m_days;
    OpenEvent m_onOpenEvent;
    CreateOn m_onCreateOn;
    TimeGridPane* m_pane;
    QTimer m_minuteTick;
    NextTurnReload m_reloads;
};
