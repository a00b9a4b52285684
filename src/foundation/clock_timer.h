#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <optional>

// A single-shot wait measured on the shared Clock: timeout() comes once the clock has reached the
// deadline. A QTimer only wakes it; a wake that comes before the deadline by the clock's time (a coarse
// timer a little early, or a test's settable clock that has not been moved) waits again for what is
// left. So what happens depends on the clock's time alone, never on how fast the machine ran between
// two steps.
class ClockTimer final : public QObject {
    Q_OBJECT

public:
    explicit ClockTimer(int intervalMs, QObject* parent = nullptr);

    // Starts the wait anew from the clock's now.
    void start();
    void stop();
    [[nodiscard]] bool isActive() const { return m_deadline.has_value(); }
    // Milliseconds left by the clock; 0 when due, -1 when not waiting.
    [[nodiscard]] qint64 remainingMs() const;
    // Sends timeout() now when the clock has reached the deadline. The wake-up calls it; a test that
    // moved its clock can too, instead of waiting for the wake-up.
    void fireIfDue();

Q_SIGNALS:
    void timeout();

private:
    void wakeForWhatIsLeft();

    int m_intervalMs;
    QTimer m_wake;
    std::optional<QDateTime> m_deadline;
};
