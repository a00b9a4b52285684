#pragma once

#include "services/notification_manager.h"
#include "state/notification_scheduler.h"

#include <QStringList>

#include <utility>

// The notification manager and the scheduler of the state's notification settings in one, showing
// nothing. What the state hands over lands in `steps`, one line a call in call order
// ("requestAuthorization", "alerts 2 lead 10", "leave 1", "summary"); a test that keeps one log of
// several fakes hands its own list to the constructor. Each reschedule of the event alerts is also kept
// whole in `reschedules`.
class RecordingNotifications final : public NotificationManager, public NotificationScheduler {
    QStringList m_ownSteps;  // before `steps`, which may refer to it

public:
    struct Reschedule {
        QList<CalendarEvent> events;
        int lead = 0;
    };

    RecordingNotifications() : steps(m_ownSteps) {}
    explicit RecordingNotifications(QStringList& sharedSteps) : steps(sharedSteps) {}

    // What requestAuthorization() answers.
    bool authorized = true;
    QStringList& steps;
    QList<Reschedule> reschedules;

    // The number of events and the lead of each reschedule, in order.
    [[nodiscard]] QList<std::pair<qsizetype, int>> rescheduledCounts() const {
        QList<std::pair<qsizetype, int>> counts;
        for (const Reschedule& reschedule : reschedules) {
            counts.append({reschedule.events.size(), reschedule.lead});
        }
        return counts;
    }

    QCoro::Task<bool> requestAuthorization() override {
        steps.append(QStringLiteral("requestAuthorization"));
        co_return authorized;
    }
    void rescheduleEventNotifications(const QList<CalendarEvent>& events, int leadMinutes) override {
        reschedules.append({events, leadMinutes});
        steps.append(QStringLiteral("alerts %1 lead %2").arg(events.size()).arg(leadMinutes));
    }
    void scheduleDailySummary(const QString&, const QString&, const QDateTime&) override {}
    void removeDailySummary() override {}
    void removeLeaveNotifications() override {}
    void scheduleLeaveNotification(const QString&, const QString&, const QString&,
                                   const std::optional<QString>&, const QDateTime&) override {}

    QCoro::Task<> scheduleLeaveNotifications(AppState&, QList<CalendarEvent> events) override {
        steps.append(QStringLiteral("leave %1").arg(events.size()));
        co_return;
    }
    QCoro::Task<> scheduleDailySummary(AppState&) override {
        steps.append(QStringLiteral("summary"));
        co_return;
    }
};
