#pragma once

#include <QTimeZone>

#include <vector>

// A zone of the system's time-zone database read as QTimeZone reads it (the data the views show times
// with), quickly: its changes of offset are listed once, and each reading searches the list. Times far
// from today (before 1800, from 2200 on) are asked of QTimeZone itself. Unchanged once made: any thread.
class SystemZoneClock {
public:
    explicit SystemZoneClock(const QTimeZone& zone);

    [[nodiscard]] const QTimeZone& zone() const { return m_zone; }

    // The offset from UTC, in seconds, at an instant.
    [[nodiscard]] int offsetAt(qint64 utc) const;
    // The instant of a wall-clock time, given as the seconds UTC's clock would count for it. A time that a
    // change of offset skips is read with the offset before the change (it moves forward by the gap); one
    // that comes twice as QTimeZone reads it (the instant of standard time, where the two differ in that).
    [[nodiscard]] qint64 instantOfWallClock(qint64 wall) const;

private:
    [[nodiscard]] size_t spanAt(qint64 utc) const;
    [[nodiscard]] qint64 instantOfWallClockFromQt(qint64 wall) const;

    QTimeZone m_zone;
    qint64 m_listedFrom = 0;
    qint64 m_listedTo = 0;
    std::vector<qint64> m_changes;  // instants at which the offset changes, in [m_listedFrom, m_listedTo)
    std::vector<int> m_offsets;     // the offset before each change, and after the last one
};

// The clock of a valid zone, made once per process and kept for it (by the zone's identifier); nullptr past
// as many zones as the system's database holds, for identifiers that name none.
[[nodiscard]] const SystemZoneClock* systemZoneClock(const QTimeZone& zone);
