#pragma once

#include "services/notification_manager.h"

class Notifier;

// The notification manager over the platform's notifier. Every request fires at the start of the
// minute of its instant, whatever the zones of the application and the system.
class PlatformNotificationManager final : public NotificationManager {
public:
    // Null: the shared notifier, looked up at each use.
    explicit PlatformNotificationManager(Notifier* notifier = nullptr) : m_notifier(notifier) {}

    static constexpr int kMaxEvents = 64;
    static inline const QString kDailySummaryIdentifier = QStringLiteral("dailySummary");
    static inline const QString kLeavePrefix = QStringLiteral("leave#");

    QCoro::Task<bool> requestAuthorization() override;
    void rescheduleEventNotifications(const QList<CalendarEvent>& events, int leadMinutes) override;
    void scheduleDailySummary(const QString& title, const QString& body, const QDateTime& fireTime) override;
    void removeDailySummary() override;
    void removeLeaveNotifications() override;
    void scheduleLeaveNotification(const QString& identifier, const QString& title, const QString& body,
                                   const std::optional<QString>& subtitle,
                                   const QDateTime& fireTime) override;

private:
    [[nodiscard]] Notifier& notifier() const;
    // Adds the request at the minute of `fireTime` when that instant lies after `now`.
    void addIfAhead(const QString& identifier, const QString& title, const std::optional<QString>& subtitle,
                    const QString& body, const QDateTime& fireTime, const QDateTime& now);

    Notifier* m_notifier;
};
