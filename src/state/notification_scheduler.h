#pragma once

#include "foundation/replaceable_shared.h"
#include "models/calendar_event.h"

#include <QCoro/QCoroTask>
#include <QList>

class AppState;

// The notifications that follow the state's settings: "Time to leave" for upcoming events with a place,
// and the daily summary. Each operation first removes what it scheduled before, then schedules anew
// only while its setting is on.
class NotificationScheduler {
public:
    virtual ~NotificationScheduler() = default;
    virtual QCoro::Task<> scheduleLeaveNotifications(AppState& state, QList<CalendarEvent> events) = 0;
    virtual QCoro::Task<> scheduleDailySummary(AppState& state) = 0;

    static NotificationScheduler& shared();
    static void setShared(NotificationScheduler* scheduler);
};

// Until these notifications are built: nothing is scheduled.
class IdleNotificationScheduler final : public NotificationScheduler {
public:
    QCoro::Task<> scheduleLeaveNotifications(AppState&, QList<CalendarEvent>) override { co_return; }
    QCoro::Task<> scheduleDailySummary(AppState&) override { co_return; }
};

inline NotificationScheduler& NotificationScheduler::shared() {
    return ReplaceableShared<NotificationScheduler, IdleNotificationScheduler>::get();
}

inline void NotificationScheduler::setShared(NotificationScheduler* scheduler) {
    ReplaceableShared<NotificationScheduler, IdleNotificationScheduler>::set(scheduler);
}
