#pragma once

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
    // Tests; nullptr restores the default. Does not take ownership.
    static void setShared(NotificationScheduler* scheduler);
};

// Through the state's notification manager and travel-time service.
//
// "Time to leave": for each of the five earliest timed events with a place in the next 24 hours (not of
// subscriptions), the travel time from the place of the event that ends last before it (ended less than
// six hours ago), else from the home base; the notification comes five minutes before setting off. A run
// started later supersedes one still waiting for travel times, and a run stops when the setting has gone
// off meanwhile, so the last run alone decides what stays pending.
//
// The daily summary: at the chosen time of today while it lies ahead, else of tomorrow; a time that the
// clocks skip gives the first instant after the gap.
class StateNotificationScheduler final : public NotificationScheduler {
public:
    static constexpr int kLeaveCandidates = 5;
    static constexpr qint64 kLeaveWindowSeconds = 24 * 60 * 60;
    static constexpr qint64 kLeaveMarginSeconds = 300;
    static constexpr qint64 kPreviousEventWindowSeconds = 6 * 60 * 60;

    QCoro::Task<> scheduleLeaveNotifications(AppState& state, QList<CalendarEvent> events) override;
    QCoro::Task<> scheduleDailySummary(AppState& state) override;
};
