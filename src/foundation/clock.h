#pragma once

#include <QDateTime>

// The one source of "now". Components read the time through Clock::shared() (or a Clock they were
// given), so tests can fix it.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual QDateTime now() const = 0;

    static Clock& shared();
    // Replaces the shared clock; nullptr restores the system clock. The caller keeps ownership.
    static void setShared(Clock* clock);
};

class SystemClock final : public Clock {
public:
    [[nodiscard]] QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};
