/*
 * Moves termination signals from the signal handler to the Qt event loop through a non-blocking
 * pipe. The handler writes one byte, the notifier wakes readPipe, and readPipe emits received. The
 * pipe and the flag are globals because a C handler gets only the signal's number.
 */
#include "app/termination_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_received = 0;

// Only what is safe in a signal handler: a write to the pipe, or the signal's own ending.
extern "C" void onTerminationSignal(int number) {
    if (g_received != 0) {
        // readPipe never clears g_received, so a SIGINT after a SIGTERM also counts as the second
        // signal. The raised signal is blocked while its handler runs and takes effect on return.
        struct sigaction ending = {};
        ending.sa_handler = SIG_DFL;
        ::sigaction(number, &ending, nullptr);
        ::raise(number);
        return;
    }
    g_received = number;
    // write may change errno, which the interrupted code could be about to read.
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

void setHandler(void (*handler)(int)) {
    for (const int number : kSignals) {
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        // Lets many interrupted system calls resume instead of failing with EINTR.
        action.sa_flags = SA_RESTART;
        ::sigaction(number, &action, nullptr);
    }
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // Non-blocking keeps the handler from hanging on a full pipe and lets the loop in readPipe end
    // on an empty one.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;  // the signals keep ending the process at once
    }
    g_received = 0;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    // Installed last, when the pipe and the flag are ready for it.
    setHandler(onTerminationSignal);
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier) {
        return;
    }
    // The handlers go before the pipe closes, so none writes to a closed descriptor.
    setHandler(SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_received = 0;
}

void TerminationSignals::readPipe() {
    char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1) {
        Q_EMIT received(static_cast<unsigned char>(byte));
    }
}
