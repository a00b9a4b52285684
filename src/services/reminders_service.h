#pragma once

#include "foundation/replaceable_shared.h"
#include "models/reminder_item.h"
#include "platform/reminder_store.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What became of a change of a reminder: saved, or not; when the store refused it for a reason of its
// own that the user can act on (the file that holds the reminder is not UTF-8, and the store keeps it
// as it is), its error, which names the file.
struct ReminderSave {
    bool saved = false;
    std::optional<CalendarStoreError> refusal;
};

// The tasks of the computer's own reminders lists, as the rest of the application sees them. One shared
// instance, used on the main thread; it keeps no cache. No operation throws: refused access gives an
// empty list or false, and so does every failure of the store.
class RemindersService {
public:
    virtual ~RemindersService() = default;

    [[nodiscard]] virtual StoreAccessStatus reminderAuthorizationStatus() const = 0;
    // Asks for full access to the reminders; returns whether it was granted.
    virtual QCoro::Task<bool> requestAccess() = 0;
    // The open reminders of every list, in the store's order (callers sort); empty without full access.
    virtual QCoro::Task<QList<ReminderItem>> fetch() = 0;
    // Saved when the change was saved; not for an unknown identifier, one that is not a reminder, or a
    // failed save.
    virtual QCoro::Task<ReminderSave> setCompleted(const QString& id, bool completed) = 0;
    // Adds a reminder to the default list, due on the day of `due` in the application time zone, at its
    // hour and minute when `hasTime`. False when there is no default list or the save failed.
    virtual QCoro::Task<bool> create(const QString& title, const std::optional<QDateTime>& due,
                                     bool hasTime) = 0;

    // A reminder of the store as the application shows it.
    [[nodiscard]] static ReminderItem reminderItem(const StoreReminder& reminder);
    // The due-date components of an instant: its day in the application time zone, and its hour and
    // minute when `hasTime`.
    [[nodiscard]] static StoreDueDate dueDateComponents(const QDateTime& due, bool hasTime);

    static RemindersService& shared();
    static void setShared(RemindersService* service);
};
