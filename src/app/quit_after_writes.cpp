#include "app/quit_after_writes.h"

#include "state/app_state.h"
#include "state/pending_google_writes.h"
#include "views/saving_changes_window.h"

#include <QCoro/QCoroSignal>
#include <QTimer>

QuitAfterWrites::QuitAfterWrites(AppState& state, std::function<void()> leave, QObject* parent)
    : QObject(parent), m_state(state), m_leave(std::move(leave)) {
    PendingGoogleWrites& writes = PendingGoogleWrites::of(state);
    connect(&writes, &PendingGoogleWrites::changed, this, &QuitAfterWrites::writesChanged);
    connect(&writes, &PendingGoogleWrites::writeFailed, this, [this] {
        if (m_window) {
            m_failedWhileWaiting = true;
        }
    });
}

SavingChangesWindow* QuitAfterWrites::window() const {
    return m_window;
}

void QuitAfterWrites::request(QWidget* over) {
    if (m_hasLeft || m_unattended) {
        return;
    }
    m_quitAsked = true;
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    if (PendingGoogleWrites::of(m_state).isEmpty()) {
        leave();
        return;
    }
    startWaiting(over);
}

void QuitAfterWrites::requestUnattended(std::chrono::milliseconds limit) {
    if (m_hasLeft || m_unattended) {
        return;
    }
    m_unattended = true;
    closeWindow();
    // The other copy does not start: this one is leaving.
    settleHandOver(false);
    if (PendingGoogleWrites::of(m_state).isEmpty()) {
        leave();
        return;
    }
    QTimer::singleShot(limit, this, &QuitAfterWrites::leave);
}

QCoro::Task<bool> QuitAfterWrites::letWritesEnd(QWidget* over) {
    if (m_hasLeft || m_unattended) {
        co_return false;
    }
    if (!m_window && PendingGoogleWrites::of(m_state).isEmpty()) {
        co_return true;
    }
    m_handOverAsked = true;
    if (m_window) {
        m_window->raise();
    } else {
        startWaiting(over);
    }
    const bool goOn = co_await qCoro(this, &QuitAfterWrites::handOverSettled);
    co_return goOn;
}

void QuitAfterWrites::startWaiting(QWidget* over) {
    m_failedWhileWaiting = false;
    m_window = new SavingChangesWindow(PendingGoogleWrites::of(m_state), over);
    connect(m_window, &SavingChangesWindow::quitAnyway, this, &QuitAfterWrites::quitAnyway);
    m_window->show();
}

void QuitAfterWrites::writesChanged() {
    if ((m_window || m_unattended) && PendingGoogleWrites::of(m_state).isEmpty()) {
        // On the next turn: a write that ended then has said what became of it.
        QMetaObject::invokeMethod(this, &QuitAfterWrites::finish, Qt::QueuedConnection);
    }
}

void QuitAfterWrites::finish() {
    if (!PendingGoogleWrites::of(m_state).isEmpty()) {
        return;  // a new write began
    }
    if (m_unattended) {
        leave();
        return;
    }
    if (!m_window) {
        return;  // quit anyway already
    }
    closeWindow();
    if (m_failedWhileWaiting) {
        m_quitAsked = false;
        settleHandOver(false);
        Q_EMIT calledOff();
        return;
    }
    settleHandOver(true);
    if (m_quitAsked) {
        leave();
    }
}

void QuitAfterWrites::quitAnyway() {
    closeWindow();
    settleHandOver(true);
    if (m_quitAsked) {
        leave();
    }
}

void QuitAfterWrites::settleHandOver(bool goOn) {
    if (m_handOverAsked) {
        m_handOverAsked = false;
        Q_EMIT handOverSettled(goOn);
    }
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
