#include "services/local_reminders_service.h"

#include "platform/calendar_store_error.h"
#include "platform/vdir_calendar_store.h"

LocalRemindersService::LocalRemindersService()
    : LocalRemindersService(std::make_unique<VdirCalendarStore>()) {}

LocalRemindersService::LocalRemindersService(std::unique_ptr<ReminderStore> store)
    : m_store(std::move(store)) {}

LocalRemindersService::~LocalRemindersService() {
    // The store goes on its own thread, after every call given to it.
    m_thread.runAndWait([this] { m_store.reset(); });
}

StoreAccessStatus LocalRemindersService::reminderAuthorizationStatus() const {
    return m_thread.runAndWait([store = m_store.get()] { return store->reminderAccessStatus(); });
}

QCoro::Task<bool> LocalRemindersService::requestAccess() {
    return m_thread.runAsTask([store = m_store.get()] {
        return store->requestReminderAccess() &&
               store->reminderAccessStatus() == StoreAccessStatus::fullAccess;
    });
}

QCoro::Task<QList<ReminderItem>> LocalRemindersService::fetch() {
    return m_thread.runAsTask([store = m_store.get()] {
        QList<ReminderItem> items;
        if (store->reminderAccessStatus() != StoreAccessStatus::fullAccess) {
            return items;
        }
        for (const StoreReminder& reminder : store->incompleteReminders()) {
            items.append(reminderItem(reminder));
        }
        return items;
    });
}

// The arguments are copied into the store's call before the caller's task goes on: nothing refers to the
// caller's values once the call runs.
QCoro::Task<ReminderSave> LocalRemindersService::setCompleted(const QString& id, bool completed) {
    return m_thread.runAsTask([store = m_store.get(), id = QString(id), completed] {
        ReminderSave save;
        try {
            store->setReminderCompleted(id, completed);
            save.saved = true;
        } catch (const CalendarStoreError& error) {
            if (error.kind() == CalendarStoreError::Kind::notUtf8) {
                save.refusal = error;
            }
        }
        return save;
    });
}

QCoro::Task<bool> LocalRemindersService::create(const QString& title, const std::optional<QDateTime>& due,
                                                bool hasTime) {
    std::optional<StoreDueDate> components;
    if (due && due->isValid()) {
        components = dueDateComponents(*due, hasTime);
    }
    return m_thread.runAsTask([store = m_store.get(), title = QString(title), components] {
        try {
            (void)store->createReminder(title, components);
        } catch (const CalendarStoreError&) {
            return false;
        }
        return true;
    });
}
