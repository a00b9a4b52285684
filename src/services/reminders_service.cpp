#include "services/reminders_service.h"

#include "foundation/app_time_zone.h"
#include "foundation/text_chooser.h"
#include "services/event_kit_service.h"
#include "services/local_reminders_service.h"

using SharedRemindersService = ReplaceableShared<RemindersService, LocalRemindersService>;

RemindersService& RemindersService::shared() {
    return SharedRemindersService::get();
}

void RemindersService::setShared(RemindersService* service) {
    SharedRemindersService::set(service);
}

ReminderItem RemindersService::reminderItem(const StoreReminder& reminder) {
    ReminderItem item;
    item.id = reminder.id;
    item.title =
        reminder.title ? *reminder.title : L(QStringLiteral("（無題）"), QStringLiteral("(No title)"));
    if (reminder.due && reminder.due->date.isValid()) {
        // A day without a time is due at its midnight.
        const QDateTime due(reminder.due->date, reminder.due->time.value_or(QTime(0, 0)), appTimeZone());
        if (due.isValid()) {
            item.due = due.toUTC();
        }
    }
    item.hasTime = reminder.due && reminder.due->time.has_value();
    item.completed = reminder.completed;
    item.priority = reminder.priority;
    const bool hasList = !reminder.list.id.isEmpty();
    item.listName = hasList ? reminder.list.title : QStringLiteral("リマインダー");  // never translated
    item.listColorHex = hasList ? calendarColorHex(reminder.list.color) : std::nullopt;
    item.notes = reminder.notes;
    return item;
}

StoreDueDate RemindersService::dueDateComponents(const QDateTime& due, bool hasTime) {
    const QDateTime local = due.toTimeZone(appTimeZone());
    StoreDueDate components{local.date(), std::nullopt};
    if (hasTime) {
        components.time = QTime(local.time().hour(), local.time().minute());
    }
    return components;
}
