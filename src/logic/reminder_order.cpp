/*
 * Sorts reminders and tells overdue ones, comparing priorities by class, so that 1 and 4 tie.
 */
#include "logic/reminder_order.h"

#include "foundation/date_formatting.h"

int reminderPriorityClass(int priority) {
    if (priority >= 1 && priority <= 4) {
        return 0;
    }
    if (priority == 5) {
        return 1;
    }
    if (priority >= 6 && priority <= 9) {
        return 2;
    }
    return 3;
}

bool reminderPrecedes(const ReminderItem& a, const ReminderItem& b) {
    if (a.due && b.due && *a.due != *b.due) {
        return *a.due < *b.due;
    }
    // Reached with equal due instants, or with at least one missing; when both are missing,
    // priority decides too.
    if (a.due.has_value() == b.due.has_value()) {
        return reminderPriorityClass(a.priority) < reminderPriorityClass(b.priority);
    }
    return a.due.has_value();
}

bool isReminderOverdue(const ReminderItem& reminder, const QDateTime& now) {
    if (!reminder.due || reminder.completed) {
        return false;
    }
    if (reminder.hasTime) {
        // Strictly before: a task due exactly at `now` is not overdue yet.
        return *reminder.due < now;
    }
    const AppCalendar calendar = AppCalendar::current();
    // Due on 7 January, it turns overdue as 8 January begins.
    return calendar.dateOf(*reminder.due) < calendar.dateOf(now);
}
