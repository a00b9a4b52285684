#pragma once

#include "models/calendar_event.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>

#include <optional>

// The events of each calendar day, each day named by its 00:00 in the application time zone. It keeps
// the list it was made from (sharing its data, not a copy) and each day's places in it: tens of
// thousands of loaded events are held once, not once more per day.
class DayIndex {
public:
    // The events of the day that starts at `dayStart`; empty when the day has none.
    [[nodiscard]] QList<CalendarEvent> eventsOn(const QDateTime& dayStart) const;
    [[nodiscard]] qsizetype countOn(const QDateTime& dayStart) const;
    // The days that have events, in time order.
    [[nodiscard]] QList<QDateTime> days() const { return m_places.keys(); }
    [[nodiscard]] qsizetype dayCount() const { return m_places.size(); }

private:
    friend DayIndex buildDayIndex(const QList<CalendarEvent>& events);

    QList<CalendarEvent> m_events;
    QMap<QDateTime, QList<qsizetype>> m_places;  // positions in m_events
};

// At most this many days, from its first, are examined per event.
inline constexpr int kMaxIndexedDaysPerEvent = 400;

// Each event on every day it overlaps (an event ending at 00:00 is not on the day it ends on; one of
// no length is on the day of its start), at most its first 400 days. Each day lists all-day events
// first, then by start; equal starts keep their order in `events`.
[[nodiscard]] DayIndex buildDayIndex(const QList<CalendarEvent>& events);

// 00:00 of every day on which one of the events takes place, by the same rule as the day index.
[[nodiscard]] QSet<QDateTime> busyDays(const QList<CalendarEvent>& events);

// The event the menu-bar label announces: of the events not of a subscription that have not ended by
// `now` (one in progress counts), the earliest-starting timed one, else the earliest all-day one.
[[nodiscard]] std::optional<CalendarEvent> nextEventOf(const QList<CalendarEvent>& events,
                                                       const QDateTime& now);
