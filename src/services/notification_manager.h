#pragma once

#include "foundation/replaceable_shared.h"
#include "models/calendar_event.h"

#include <QCoro/QCoroTask>
#include <QList>

// Event notifications, the daily summary and "Time to leave". One shared instance.
class NotificationManager {
public:
    virtual ~NotificationManager() = default;
    // Asks for permission to post alerts with sound; the answer is not needed by the caller.
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    // Replaces every pending event notification with those of `events`, `leadMinutes` before each.
    virtual void rescheduleEventNotifications(const QList<CalendarEvent>& events, int leadMinutes) = 0;

    static NotificationManager& shared();
    static void setShared(NotificationManager* manager);
};

// Until notifications are built: nothing is posted.
class SilentNotificationManager final : public NotificationManager {
public:
    QCoro::Task<bool> requestAuthorization() override { co_return false; }
    void rescheduleEventNotifications(const QList<CalendarEvent>&, int) override {}
};

inline NotificationManager& NotificationManager::shared() {
    return ReplaceableShared<NotificationManager, SilentNotificationManager>::get();
}

inline void NotificationManager::setShared(NotificationManager* manager) {
    ReplaceableShared<NotificationManager, SilentNotificationManager>::set(manager);
}
