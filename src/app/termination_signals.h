#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT, which end the process at once, heard on the event loop instead, so that quitting
// can let the last changes be saved: the handler only writes the signal's number to a pipe that a
// notifier reads. A second signal ends the process at once, as it would have without this. One object at
// a time; while it lives the handlers are in place, and afterwards the signals end the process again.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
