#include "services/local_reminders_service.h"

#include "platform/calendar_store_error.h"
#include "platform/vdir_calendar_store.h"

LocalRemindersService::LocalRemindersService()
    : LocalRemindersService(std::make_unique<VdirCalendarStore>()) {}

LocalRemindersService::LocalRemindersService(std::unique_ptr<ReminderStore> store)
    : m_store(std::move(store)) {}

LocalRemindersService::~LocalRemindersService() = default;

StoreAccessStatus LocalRemindersService::reminderAuthorizationStatus() const {
    return m_store->reminderAccessStatus();
}

QCoro::Task<bool> LocalRemindersService::requestAccess() {
    co_return m_store->requestReminderAccess() &&
        m_store->reminderAccessStatus() == StoreAccessStatus::fullAccess;
}

QCoro::Task<QList<ReminderItem>> LocalRemindersService::fetch() {
    QList<ReminderItem> items;
    if (m_store->reminderAccessStatus() != StoreAccessStatus::fullAccess) {
        co_return items;
    }
    for (const StoreReminder& reminder : m_store->incompleteReminders()) {
        items.append(reminderItem(reminder));
    }
    co_return items;
}

QCoro::Task<bool> LocalRemindersService::setCompleted(const QString& id, bool completed) {
    try {
        m_store->setReminderCompleted(id, completed);
    } catch (const CalendarStoreError&) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> LocalRemindersService::create(const QString& title, const std::optional<QDateTime>& due,
                                                bool hasTime) {
    std::optional<StoreDueDate> components;
    if (due && due->isValid()) {
        components = dueDateComponents(*due, hasTime);
    }
    try {
        (void)m_store->createReminder(title, components);
    } catch (const CalendarStoreError&) {
        co_return false;
    }
    co_return true;
}
