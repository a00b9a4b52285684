#pragma once

#include "foundation/clock.h"

// A clock whose time the test sets. Installs itself as the shared clock for its lifetime.
class SettableClock final : public Clock {
public:
    explicit SettableClock(QDateTime now) : m_now(std::move(now)) { Clock::setShared(this); }
    ~SettableClock() override { Clock::setShared(nullptr); }
    SettableClock(const SettableClock&) = delete;
    SettableClock& operator=(const SettableClock&) = delete;

    [[nodiscard]] QDateTime now() const override { return m_now; }
    void set(QDateTime now) { m_now = std::move(now); }
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};
