#pragma once

#include "models/calendar_event.h"
#include "models/reminder_item.h"

#include <QDateTime>
#include <QList>

// One day of the agenda: the events that start on it and the reminders due on it.
struct AgendaSection {
    QDateTime day;  // 00:00 of the day in the application time zone
    // Positions in the list of events the sections were made from (thousands of events are listed:
    // they are not copied): all-day first, then by start; ties keep the order of that list.
    QList<qsizetype> events;
    QList<ReminderItem> reminders;  // by due time, then priority; empty when reminders are not shown

    bool operator==(const AgendaSection&) const = default;
};

// The agenda from the anchor's day on. Every event that has not ended before that day's start (an end
// exactly at it counts, so yesterday's all-day events are listed) is listed once, under the day it
// starts on, which may lie before the anchor. With `showReminders`, a day from the anchor's on that has
// only reminders due gets a section of its own, and every section lists the reminders due on its day.
// Sections ascend by day.
[[nodiscard]] QList<AgendaSection> agendaSections(const QList<CalendarEvent>& events,
                                                  const QList<ReminderItem>& reminders, bool showReminders,
                                                  const QDateTime& anchor);
