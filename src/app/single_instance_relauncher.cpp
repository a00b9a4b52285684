/*
 * Carries out the steps of replacing this process by a newly started executable, or of going back
 * when that fails. stopListening frees the socket path, startDetached records the new process, and
 * waitForAnswer polls the path until something accepts a connection. After that either quit ends
 * this process, or listenAgain stops the recorded process and takes the path back.
 */
#include "app/single_instance_relauncher.h"

#include "app/single_instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>

#include <QCoro/QCoroLocalSocket>
#include <QCoro/QCoroTimer>

#include <csignal>

void SingleInstanceRelauncher::setInstance(SingleInstance* instance, const QString& socketPath) {
    m_instance = instance;
    m_socketPath = socketPath;
}

void SingleInstanceRelauncher::setWayOut(std::function<QCoro::Task<UpdateRelauncher::Writes>()> letWritesEnd,
                                         std::function<void()> quit) {
    m_letWritesEnd = std::move(letWritesEnd);
    m_quit = std::move(quit);
}

QCoro::Task<UpdateRelauncher::Writes> SingleInstanceRelauncher::letWritesEnd() {
    // Without a callback there is nothing to wait for, so the writes count as ended.
    if (!m_letWritesEnd) {
        co_return Writes::ended;
    }
    co_return co_await m_letWritesEnd();
}

void SingleInstanceRelauncher::stopListening() {
    // The QPointer turns null when the instance is destroyed, so this may run after it has gone.
    if (m_instance) {
        m_instance->close();
    }
}

bool SingleInstanceRelauncher::startDetached(const QString& executable) {
    // Cleared first so that listenAgain cannot signal a process from an earlier start.
    m_startedPid = 0;
    return QProcess::startDetached(executable, {}, QString(), &m_startedPid);
}

QCoro::Task<bool> SingleInstanceRelauncher::waitForAnswer(std::chrono::milliseconds limit) {
    if (m_socketPath.isEmpty()) {
        co_return false;
    }
    // Checked only between attempts: one begun just before the limit can run about 750 ms past it
    // (500 connecting, 250 pausing).
    const QDeadlineTimer deadline(limit);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (co_await qCoro(socket).waitForConnected(std::chrono::milliseconds(500))) {
            // Said nothing: the new copy drops the connection.
            socket.disconnectFromServer();
            co_return true;
        }
        // Connecting to a path without a listener fails at once, so without this pause the loop
        // would spin.
        co_await QCoro::sleepFor(std::chrono::milliseconds(250));
    }
    co_return false;
}

void SingleInstanceRelauncher::listenAgain() {
    // A copy that started but never answered must not keep running beside the old one.
    if (m_startedPid > 0) {
        ::kill(pid_t(m_startedPid), SIGTERM);
        m_startedPid = 0;
    }
    if (m_instance && !m_socketPath.isEmpty()) {
        m_instance->listen(m_socketPath);
    }
}

void SingleInstanceRelauncher::quit() {
    if (m_quit) {
        m_quit();  // writes begun since the hand-over are waited for, unless the user chose to quit anyway
    } else {
        QCoreApplication::quit();
    }
}
