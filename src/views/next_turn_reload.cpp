/*
 * Merges bursts of change signals into one reload through a zero-interval timer; the reload
 * callback has to lead to reloaded(), which alone clears m_stale.
 */
#include "views/next_turn_reload.h"

#include "state/app_state.h"

#include <QWidget>

NextTurnReload::NextTurnReload(QWidget& view, std::function<void()> reload)
    : m_view(view), m_reload(std::move(reload)) {
    m_soon.setSingleShot(true);
    m_soon.setInterval(0);
    connect(&m_soon, &QTimer::timeout, this, [this] {
        // The view may have reloaded by other means since the timer started.
        if (m_stale) {
            m_reload();
        }
    });
}

void NextTurnReload::follow(AppState& state, std::initializer_list<Signal> signals) {
    for (const Signal signal : signals) {
        connect(&state, signal, this, &NextTurnReload::schedule);
    }
}

void NextTurnReload::schedule() {
    m_stale = true;
    if (m_view.isVisible() && !m_soon.isActive()) {
        m_soon.start();
    }
}

void NextTurnReload::shown() {
    if (m_stale) {
        m_reload();
    }
}

// m_stale stays set, so shown() catches up.
void NextTurnReload::hidden() {
    m_soon.stop();
}
