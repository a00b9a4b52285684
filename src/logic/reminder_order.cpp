#include "logic/reminder_order.h"

#include <QSet>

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
    if (a.due.has_value() == b.due.has_value()) {
        return reminderPriorityClass(a.priority) < reminderPriorityClass(b.priority);
    }
    return a.due.has_value();
}

qsizetype uniqueReminderCount(const QList<ReminderItem>& first, const QList<ReminderItem>& second) {
    QSet<QString> ids;
    for (const QList<ReminderItem>* list : {&first, &second}) {
        for (const ReminderItem& item : *list) {
            ids.insert(item.id);
        }
    }
    return ids.size();
}
