#pragma once

#include "models/calendar_event.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>

#include <optional>

// The events of each calendar day, keyed by 00:00 of the day in the application time zone. A day
// without events has no entry.
using DayIndex = QMap<QDateTime, QList<CalendarEvent>>;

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
