#pragma once

#include "platform/reminder_store.h"
#include "services/reminders_service.h"
#include "services/store_thread.h"

#include <memory>

// The reminders service over the to-do lists of the computer's own iCalendar store, which lives on a thread
// of its own: reading the lists never holds up the window.
class LocalRemindersService final : public RemindersService {
public:
    // Over the store in the data folder.
    LocalRemindersService();
    explicit LocalRemindersService(std::unique_ptr<ReminderStore> store);
    ~LocalRemindersService() override;

    [[nodiscard]] StoreAccessStatus reminderAuthorizationStatus() const override;
    QCoro::Task<bool> requestAccess() override;
    QCoro::Task<QList<ReminderItem>> fetch() override;
    QCoro::Task<ReminderSave> setCompleted(const QString& id, bool completed) override;
    QCoro::Task<bool> create(const QString& title, const std::optional<QDateTime>& due,
                             bool hasTime) override;

private:
    std::unique_ptr<ReminderStore> m_store;  // used on m_thread only
    mutable StoreThread m_thread;            // last: it stops before the store goes
};
