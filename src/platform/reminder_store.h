#pragma once

#include "platform/calendar_store.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

// The computer's own to-do lists, as the reminders service sees them.

struct StoreReminderList {
    QString id;
    QString title;
    std::optional<QColor> color;

    bool operator==(const StoreReminderList&) const = default;
};

// A due date as calendar components without a zone of their own: a day, and a time of day when the
// reminder is due at a given time. A due time written with a zone by another tool is given in the
// application time zone.
struct StoreDueDate {
    QDate date;
    std::optional<QTime> time;

    bool operator==(const StoreDueDate&) const = default;
};

struct StoreReminder {
    QString id;
    std::optional<QString> title;
    std::optional<StoreDueDate> due;
    bool completed = false;
    int priority = 0;  // 0 none, 1 to 9 from high to low
    std::optional<QString> notes;
    StoreReminderList list;

    bool operator==(const StoreReminder&) const = default;
};

class ReminderStore {
public:
    virtual ~ReminderStore() = default;

    [[nodiscard]] virtual StoreAccessStatus reminderAccessStatus() const = 0;
    // Grants full access, setting up one default list the first time. False when that fails.
    virtual bool requestReminderAccess() = 0;

    [[nodiscard]] virtual QList<StoreReminderList> reminderLists() const = 0;
    // The list that new reminders go to, absent when there is no list.
    [[nodiscard]] virtual std::optional<StoreReminderList> defaultReminderList() const = 0;
    // Every open reminder of every list.
    [[nodiscard]] virtual QList<StoreReminder> incompleteReminders() const = 0;

    // Throw CalendarStoreError: reminderNotFound (also for an identifier of an event), listNotFound
    // when there is no default list, writeFailed.
    virtual void setReminderCompleted(const QString& reminderId, bool completed) = 0;
    // Adds a reminder to the default list and returns its identifier.
    virtual QString createReminder(const QString& title, const std::optional<StoreDueDate>& due) = 0;
};
