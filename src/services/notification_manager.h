#pragma once

#include "models/calendar_event.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Event notifications, the daily summary and "Time to leave". One shared instance. Every operation but
// the permission runs at once on the GUI thread, so that two callers never interleave.
//
// Pending requests are told apart by identifier only: "dailySummary" for the summary, "leave#" and the
// event key for "Time to leave", anything else is an event alert (the event key, "#" and the lead).
class NotificationManager {
public:
    virtual ~NotificationManager() = default;
    // Whether notifications can be shown; the caller need not wait for the answer.
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    // Replaces every pending event alert with those of the earliest 64 events of the coming seven days,
    // `leadMinutes` before each event that has no reminders of its own (none when negative). The
    // summary and "Time to leave" stay.
    virtual void rescheduleEventNotifications(const QList<CalendarEvent>& events, int leadMinutes) = 0;
    // Adds "dailySummary" when `fireTime` lies ahead; a pending one is replaced.
    virtual void scheduleDailySummary(const QString& title, const QString& body,
                                      const QDateTime& fireTime) = 0;
    virtual void removeDailySummary() = 0;
    // Removes every pending request whose identifier begins with "leave#".
    virtual void removeLeaveNotifications() = 0;
    // Adds the request when `fireTime` lies ahead; the subtitle only when it is not empty.
    virtual void scheduleLeaveNotification(const QString& identifier, const QString& title,
                                           const QString& body, const std::optional<QString>& subtitle,
                                           const QDateTime& fireTime) = 0;

    static NotificationManager& shared();
    // Tests; nullptr restores the default. Does not take ownership.
    static void setShared(NotificationManager* manager);
};
