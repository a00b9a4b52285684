#pragma once

#include "models/calendar_event.h"

#include <QList>
#include <QStringList>

// The titles of the events, in list order: what a test compares a list of events by.
[[nodiscard]] inline QStringList summariesOf(const QList<CalendarEvent>& events) {
    QStringList summaries;
    summaries.reserve(events.size());
    for (const CalendarEvent& event : events) {
        summaries.append(event.summary);
    }
    return summaries;
}
