#include "app/quit_after_writes.h"

#include "state/app_state.h"
#include "state/pending_google_writes.h"
#include "views/saving_changes_window.h"

QuitAfterWrites::QuitAfterWrites(AppState& state, std::function<void()> leave, QObject* parent)
    : QObject(parent), m_state(state), m_leave(std::move(leave)) {
    connect(&PendingGoogleWrites::of(state), &PendingGoogleWrites::changed, this,
            &QuitAfterWrites::writesChanged);
}

SavingChangesWindow* QuitAfterWrites::window() const {
    return m_window;
}

void QuitAfterWrites::request(QWidget* over) {
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    PendingGoogleWrites& writes = PendingGoogleWrites::of(m_state);
    if (writes.isEmpty()) {
        leave();
        return;
    }
    m_errorBefore = m_state.errorMessage.value();
    m_window = new SavingChangesWindow(writes, over);
    connect(m_window, &SavingChangesWindow::quitAnyway, this, &QuitAfterWrites::leave);
    m_window->show();
}

void QuitAfterWrites::writesChanged() {
    if (m_window && PendingGoogleWrites::of(m_state).isEmpty()) {
        // On the next turn: the write that ended has then said how it went.
        QMetaObject::invokeMethod(this, &QuitAfterWrites::finish, Qt::QueuedConnection);
    }
}

void QuitAfterWrites::finish() {
    if (!m_window || !PendingGoogleWrites::of(m_state).isEmpty()) {
        return;  // quit anyway already, or a new write began
    }
    const std::optional<QString> error = m_state.errorMessage.value();
    if (error && error != m_errorBefore) {
        closeWindow();
        Q_EMIT calledOff();
        return;
    }
    leave();
}

void QuitAfterWrites::leave() {
    closeWindow();
    if (!m_hasLeft) {
        m_hasLeft = true;
        m_leave();
    }
}

void QuitAfterWrites::closeWindow() {
    if (SavingChangesWindow* window = m_window.data()) {
        m_window = nullptr;
        // Not close(): a dialog's close asks reject(), which is the window's "keep waiting".
        window->hide();
        window->deleteLater();
    }
}
