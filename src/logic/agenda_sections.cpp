/*
 * Groups event positions and due reminders by calendar day, then turns each day of the event map
 * into one section. That map alone decides which days appear: reminders can add a day to it, with
 * no events. Its keys are dates, so walking it gives the ascending order without a further sort.
 */
#include "logic/agenda_sections.h"

#include "foundation/date_formatting.h"
#include "logic/reminder_order.h"

#include <QMap>

#include <algorithm>

QList<AgendaSection> agendaSections(const QList<CalendarEvent>& events, const QList<ReminderItem>& reminders,
                                    bool showReminders, const QDateTime& anchor) {
    const AppCalendar calendar = AppCalendar::current();
    const QDate firstDay = calendar.dateOf(anchor);
    const QDateTime start = calendar.startOfDay(firstDay);

    QMap<QDate, QList<qsizetype>> byDay;
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (events[i].end >= start) {
            byDay[calendar.dateOf(events[i].start)].append(i);
        }
    }
    QMap<QDate, QList<ReminderItem>> dueByDay;
    if (showReminders) {
        for (const ReminderItem& reminder : reminders) {
            if (!reminder.due) {
                continue;
            }
            const QDate day = calendar.dateOf(*reminder.due);
            dueByDay[day].append(reminder);
            // An earlier reminder adds no day but stays in dueByDay, so a section brought by an
            // event that began that day and runs on still lists it.
            if (day >= firstDay && !byDay.contains(day)) {
                byDay.insert(day, {});
            }
        }
    }

    QList<AgendaSection> sections;
    sections.reserve(byDay.size());
    for (auto day = byDay.begin(); day != byDay.end(); ++day) {
        // Moves the positions out of the map; after this only the key of the entry may be relied
        // on.
        AgendaSection section{calendar.startOfDay(day.key()), std::move(day.value()), {}};
        std::stable_sort(section.events.begin(), section.events.end(),
                         [&events](qsizetype left, qsizetype right) {
                             const CalendarEvent& a = events[left];
                             const CalendarEvent& b = events[right];
                             // The all-day flag is compared before the start, so an all-day event
                             // precedes a timed one whatever their start times.
                             if (a.isAllDay != b.isAllDay) {
                                 return a.isAllDay;
                             }
                             return a.start < b.start;
                         });
        if (const auto due = dueByDay.constFind(day.key()); due != dueByDay.cend()) {
            section.reminders = *due;
            std::stable_sort(section.reminders.begin(), section.reminders.end(), reminderPrecedes);
        }
        sections.append(std::move(section));
    }
    return sections;
}
