#include "foundation/clock_timer.h"

#include "foundation/clock.h"

#include <algorithm>
#include <limits>

ClockTimer::ClockTimer(int intervalMs, QObject* parent) : QObject(parent), m_intervalMs(intervalMs) {
    m_wake.setSingleShot(true);
    connect(&m_wake, &QTimer::timeout, this, &ClockTimer::fireIfDue);
}

void ClockTimer::start() {
    m_deadline = Clock::shared().now().addMSecs(m_intervalMs);
    wakeForWhatIsLeft();
}

void ClockTimer::stop() {
    m_deadline.reset();
    m_wake.stop();
}

qint64 ClockTimer::remainingMs() const {
    if (!m_deadline) {
        return -1;
    }
    return std::max<qint64>(0, Clock::shared().now().msecsTo(*m_deadline));
}

void ClockTimer::fireIfDue() {
    if (!m_deadline) {
        return;
    }
    if (remainingMs() > 0) {
        wakeForWhatIsLeft();
        return;
    }
    stop();
    Q_EMIT timeout();
}

void ClockTimer::wakeForWhatIsLeft() {
    const qint64 left = std::clamp<qint64>(remainingMs(), 1, std::numeric_limits<int>::max());
    m_wake.start(int(left));
}
