/*
 * Holds back the end of the application until pending writes have finished, with separate paths
 * for a user's quit, an unattended one and a hand-over to another copy. The user's quit and the
 * hand-over first ask the open windows through a coroutine, then share one saving window and one
 * wait. Changes in the set of writes lead through the event loop to finish(), which settles the
 * hand-over, leaves, or calls the quit off after a failure. The paths that leave end in leave(),
 * which runs the callback at most once. Since a pause can outlast the state it started from, the
 * flags are checked again after each one.
 */
#include "app/quit_after_writes.h"

#include "state/app_state.h"
#include "state/pending_google_writes.h"
#include "views/saving_changes_window.h"

#include <QCoro/QCoroSignal>
#include <QEventLoop>
#include <QTimer>

#include <utility>

QuitAfterWrites::QuitAfterWrites(AppState& state, std::function<void()> leave, QObject* parent)
    : QObject(parent), m_state(state), m_leave(std::move(leave)) {
    PendingGoogleWrites& writes = PendingGoogleWrites::of(state);
    connect(&writes, &PendingGoogleWrites::changed, this, &QuitAfterWrites::writesChanged);
    connect(&writes, &PendingGoogleWrites::writeFailed, this, [this] {
        // Only failures during a visible wait count; an earlier one does not call off a later
        // quit.
        if (m_window) {
            m_failedWhileWaiting = true;
        }
    });
}

QuitAfterWrites::~QuitAfterWrites() {
    // Set before anything waiting is resumed, so that letWritesEnd() reports calledOff and not
    // failed.
    m_hasLeft = true;
    // The local copy keeps the answer alive while give() runs, because the resumed
    // askOpenWindows() resets the member.
    if (const std::shared_ptr<OpenWindowsAnswer> answer = m_openWindowsAnswer) {
        answer->give(false);
    }
    settleHandOver(false);
}

void QuitAfterWrites::setAskOpenWindows(AskOpenWindows ask) {
    m_askOpenWindows = std::move(ask);
}

SavingChangesWindow* QuitAfterWrites::window() const {
    return m_window;
}

void QuitAfterWrites::request(QWidget* over) {
    if (m_hasLeft || m_unattended || m_asking) {
        return;
    }
    if (m_window) {
        // A hand-over's wait, or this quit's own: it leaves once the writes have ended.
        m_quitAsked = true;
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    // The window may be deleted while the question is up. The pointer is then null and the saving
    // window stands on its own.
    QPointer<QWidget> shownOver(over);
    (void)requestAfterAsking(std::move(shownOver));
}

QCoro::Task<> QuitAfterWrites::requestAfterAsking(QPointer<QWidget> over) {
    QPointer<QuitAfterWrites> self(this);
    const bool goOn = co_await askOpenWindows();
    // `self` is tested first: the object may have been destroyed during the wait, and its members
    // must not be read then.
    if (!self || !goOn || m_hasLeft || m_unattended) {
        co_return;  // kept open: the application goes on as before the quit
    }
    m_quitAsked = true;
    waitForWrites(over);
}

void QuitAfterWrites::OpenWindowsAnswer::give(bool value) {
    // The first answer stands. One given before the coroutine waits is only stored, and
    // await_ready() then skips the suspension; a later one resumes the coroutine inside this call.
    if (goOn) {
        return;
    }
    goOn = value;
    if (const std::coroutine_handle<> resumed = std::exchange(waiting, nullptr)) {
        resumed.resume();
    }
}

QCoro::Task<bool> QuitAfterWrites::askOpenWindows() {
    if (!m_askOpenWindows) {
        co_return true;
    }
    auto answer = std::make_shared<OpenWindowsAnswer>();
    m_openWindowsAnswer = answer;
    // Set before the question is put, so that a quit requested while it is open does not start a
    // second one.
    m_asking = true;
    // Named, not temporaries in the coroutine's expressions: g++ 12 destroys those twice.
    std::function<void(bool)> give = [answer](bool goOn) { answer->give(goOn); };
    m_askOpenWindows(std::move(give));
    OpenWindowsAnswerWait wait{answer};
    const bool goOn = co_await wait;
    m_asking = false;
    m_openWindowsAnswer.reset();
    co_return goOn;
}

void QuitAfterWrites::waitForWrites(QWidget* over) {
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

void QuitAfterWrites::requestUnattended(std::chrono::milliseconds limit,
                                        std::chrono::milliseconds halfMadeLimit) {
    if (m_hasLeft || m_unattended) {
        return;
    }
    // Raised before the hand-over is settled, since letWritesEnd() reads it to tell calledOff from
    // failed. It also stops a quit whose question is answered only later.
    m_unattended = true;
    m_unattendedSince.start();
    closeWindow();
    // The other copy does not start: this one is leaving.
    settleHandOver(false);
    if (PendingGoogleWrites::of(m_state).isEmpty()) {
        leave();
        return;
    }
    // The timer is only the upper bound. If the writes end sooner, writesChanged() and finish()
    // leave earlier.
    QTimer::singleShot(limit, this, [this, halfMadeLimit] { unattendedLimitReached(halfMadeLimit); });
}

void QuitAfterWrites::unattendedLimitReached(std::chrono::milliseconds halfMadeLimit) {
    if (m_hasLeft) {
        return;
    }
    if (!PendingGoogleWrites::of(m_state).hasHalfMadeChange()) {
        leave();
        return;
    }
    // The rest of a change already begun is let through; the other writes are not waited for.
    m_unattendedPastLimit = true;
    // What remains is counted from the start of the unattended quit, not from now. With the
    // default limits about 5000 ms have passed, so some 15000 of the 20000 remain; a negative rest
    // becomes zero below.
    const std::chrono::milliseconds left =
        halfMadeLimit - std::chrono::milliseconds(m_unattendedSince.elapsed());
    QTimer::singleShot(std::max(left, std::chrono::milliseconds(0)), this, &QuitAfterWrites::leave);
}

void QuitAfterWrites::letWritesEndBeforeTheSessionEnds(std::chrono::milliseconds limit,
                                                       std::chrono::milliseconds halfMadeLimit) {
    PendingGoogleWrites& writes = PendingGoogleWrites::of(m_state);
    if (m_hasLeft || writes.isEmpty()) {
        return;
    }
    QEventLoop loop;
    bool pastLimit = false;
    // Before the first limit every write has to end. After it, only a half-made change still holds
    // the loop.
    const auto settled = [&] { return writes.isEmpty() || (pastLimit && !writes.hasHalfMadeChange()); };
    // The loop is the context of this connection and of both timers, so none of them can fire
    // after return, when the captured locals are gone.
    connect(&writes, &PendingGoogleWrites::changed, &loop, [&] {
        if (settled()) {
            loop.quit();
        }
    });
    QTimer::singleShot(limit, &loop, [&] {
        pastLimit = true;
        if (settled()) {
            loop.quit();
        }
    });
    // The hard end: the loop stops here whatever is still on its way.
    QTimer::singleShot(halfMadeLimit, &loop, &QEventLoop::quit);
    loop.exec();
}

QCoro::Task<UpdateRelauncher::Writes> QuitAfterWrites::letWritesEnd(QWidget* over) {
    using Writes = UpdateRelauncher::Writes;
    if (m_hasLeft || m_unattended || m_asking) {
        co_return Writes::calledOff;
    }
    QPointer<QuitAfterWrites> self(this);
    QPointer<QWidget> shownOver(over);
    // Clears the choice made in an earlier hand-over, which would otherwise let
    // leaveAfterHandOver() skip the wait.
    m_quitAnywayChosen = false;
    // With the saving window already up, the hand-over joins that wait and the open windows are
    // not asked again.
    if (!m_window) {
        const bool goOn = co_await askOpenWindows();
        if (!self) {
            co_return Writes::calledOff;
        }
        if (!goOn || m_hasLeft || m_unattended) {
            co_return Writes::calledOff;  // before the new copy starts
        }
        if (PendingGoogleWrites::of(m_state).isEmpty()) {
            co_return Writes::ended;
        }
    }
    // Must be set before the wait, because settleHandOver() emits nothing without it.
    m_handOverAsked = true;
    if (m_window) {
        m_window->raise();
    } else {
        startWaiting(shownOver);
    }
    const bool goOn = co_await qCoro(this, &QuitAfterWrites::handOverSettled);
    if (goOn) {
        co_return Writes::ended;
    }
    co_return self && !m_unattended && !m_hasLeft ? Writes::failed : Writes::calledOff;
}

void QuitAfterWrites::leaveAfterHandOver(QWidget* over) {
    if (m_hasLeft || m_unattended) {
        return;
    }
    if (m_quitAnywayChosen) {
        leave();  // nothing waits again
        return;
    }
    m_quitAsked = true;
    waitForWrites(over);
}

void QuitAfterWrites::startWaiting(QWidget* over) {
    // Each wait starts with a clean record, so a failure in a previous one does not call this one
    // off.
    m_failedWhileWaiting = false;
    m_window = new SavingChangesWindow(PendingGoogleWrites::of(m_state), over);
    connect(m_window, &SavingChangesWindow::quitAnyway, this, &QuitAfterWrites::quitAnyway);
    m_window->show();
}

void QuitAfterWrites::writesChanged() {
    const PendingGoogleWrites& writes = PendingGoogleWrites::of(m_state);
    if ((m_window || m_unattended) && writes.isEmpty()) {
        // On the next turn: a write that ended then has said what became of it.
        QMetaObject::invokeMethod(this, &QuitAfterWrites::finish, Qt::QueuedConnection);
    } else if (m_unattendedPastLimit && !writes.hasHalfMadeChange()) {
        // Past the limit, the end of the half-made change is enough to leave, even with other
        // writes pending.
        QMetaObject::invokeMethod(this, &QuitAfterWrites::leave, Qt::QueuedConnection);
    }
}

void QuitAfterWrites::finish() {
    // This call was queued, so the set of writes may have changed since. The end of that new write
    // brings another call.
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
        // The quit is forgotten along with the wait; a later hand-over that ends well would
        // otherwise leave the application by itself.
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
    if (m_handOverAsked) {
        m_quitAnywayChosen = true;  // the hand-over's own quit does not wait again
    }
    // For a hand-over alone this only lets the other copy go ahead. The application leaves here
    // just when a quit was asked for as well.
    settleHandOver(true);
    if (m_quitAsked) {
        leave();
    }
}

void QuitAfterWrites::settleHandOver(bool goOn) {
    if (m_handOverAsked) {
        // Lowered before the signal, so that code resumed by it cannot settle the same hand-over
        // twice.
        m_handOverAsked = false;
        Q_EMIT handOverSettled(goOn);
    }
}

void QuitAfterWrites::leave() {
    closeWindow();
    if (!m_hasLeft) {
        // Set before the callback runs, so that a nested or queued call of leave() does not run it
        // again.
        m_hasLeft = true;
        m_leave();
    }
}

void QuitAfterWrites::closeWindow() {
    if (SavingChangesWindow* window = m_window.data()) {
        // Cleared at once, as the window lives on until deleteLater() takes effect and must not
        // pass for a wait still going on.
        m_window = nullptr;
        // Not close(): a dialog's close asks reject(), which is the window's "keep waiting".
        window->hide();
        window->deleteLater();
    }
}
