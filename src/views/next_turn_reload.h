#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <initializer_list>

class AppState;
class QWidget;

// How a view takes the state's changes: the state announces a change of its events before it has
// indexed them by day (in the same turn), and often several changes in a row, so the view reloads once,
// on the next turn of the event loop, and only while it is visible; a hidden view reloads when shown.
// A member of the view.
class NextTurnReload final : public QObject {
    Q_OBJECT

public:
    using Signal = void (AppState::*)();

    NextTurnReload(QWidget& view, std::function<void()> reload);

    // Each of the state's signals marks the view out of date.
    void follow(AppState& state, std::initializer_list<Signal> signals);
    // The view is out of date: it reloads on the next turn if it is visible.
    void schedule();
    // The view has just taken the state as it is now.
    void reloaded() { m_stale = false; }
    [[nodiscard]] bool isStale() const { return m_stale; }
    // From the view's show and hide events: catch up when shown, wait while hidden.
    void shown();
    void hidden();

private:
    QWidget& m_view;
    std::function<void()> m_reload;
    QTimer m_soon;
    bool m_stale = false;
};
