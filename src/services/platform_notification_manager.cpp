#include "services/platform_notification_manager.h"

#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/replaceable_shared.h"
#include "foundation/text_chooser.h"
#include "models/event_alert.h"
#include "platform/notifier.h"

#include <algorithm>

namespace {

using SharedManager = ReplaceableShared<NotificationManager, PlatformNotificationManager>;

constexpr qint64 kNotificationMinuteMs = 60 * 1000;

// The start of the minute that holds `moment`: components without seconds name that minute.
QDateTime startOfMinute(const QDateTime& moment) {
    const qint64 ms = moment.toMSecsSinceEpoch();
    const qint64 intoMinute = ((ms % kNotificationMinuteMs) + kNotificationMinuteMs) % kNotificationMinuteMs;
    return QDateTime::fromMSecsSinceEpoch(ms - intoMinute, Qt::UTC);
}

bool isEventAlert(const QString& identifier) {
    return identifier != PlatformNotificationManager::kDailySummaryIdentifier &&
           !identifier.startsWith(PlatformNotificationManager::kLeavePrefix);
}

QString alertBody(const CalendarEvent& event, qint64 lead) {
    if (event.isAllDay) {
        return Lf(QStringLiteral("%@・終日"), QStringLiteral("%@ · all day"),
                  cachedDateFormatter(QStringLiteral("MMMd")).format(event.start));
    }
    const QString startText = cachedDateFormatter(QStringLiteral("jmm")).format(event.start);
    if (lead == 0) {
        return Lf(QStringLiteral("まもなく開始（%@）"), QStringLiteral("Starting soon (%@)"), startText);
    }
    return Lf(QStringLiteral("%1$@・%2$@ 開始"), QStringLiteral("%1$@ · starts %2$@"),
              reminderOffsetLabel(lead), startText);
}

}  // namespace

NotificationManager& NotificationManager::shared() {
    return SharedManager::get();
}

void NotificationManager::setShared(NotificationManager* manager) {
    SharedManager::set(manager);
}

Notifier& PlatformNotificationManager::notifier() const {
    return m_notifier ? *m_notifier : Notifier::shared();
}

QCoro::Task<bool> PlatformNotificationManager::requestAuthorization() {
    return notifier().requestAuthorization();
}

void PlatformNotificationManager::rescheduleEventNotifications(const QList<CalendarEvent>& events,
                                                               int leadMinutes) {
    QStringList alerts;
    for (const NotificationRequest& request : notifier().pending()) {
        if (isEventAlert(request.identifier)) {
            alerts.append(request.identifier);
        }
    }
    if (!alerts.isEmpty()) {
        notifier().remove(alerts);
    }

    const QDateTime now = Clock::shared().now();
    const QDateTime horizon = AppCalendar::current().addDays(now, 7);
    if (!horizon.isValid()) {
        return;
    }
    QList<CalendarEvent> coming;
    for (const CalendarEvent& event : events) {
        const bool ownAllDayReminders = event.reminderMinutes && !event.reminderMinutes->isEmpty();
        if (event.start > now && event.start < horizon && (!event.isAllDay || ownAllDayReminders)) {
            coming.append(event);
        }
    }
    std::stable_sort(coming.begin(), coming.end(),
                     [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
    coming.resize(std::min<qsizetype>(coming.size(), kMaxEvents));

    for (const CalendarEvent& event : coming) {
        QList<qint64> leads;
        if (event.reminderMinutes) {
            leads = *event.reminderMinutes;
        } else if (leadMinutes >= 0) {
            leads = {leadMinutes};
        }
        const std::optional<QString> subtitle =
            event.location && !event.location->isEmpty() ? event.location : std::nullopt;
        for (const qint64 lead : leads) {
            addIfAhead(event.eventKey() + QLatin1Char('#') + QString::number(lead), event.summary, subtitle,
                       alertBody(event, lead), event.start.addSecs(-lead * 60), now);
        }
    }
}

void PlatformNotificationManager::scheduleDailySummary(const QString& title, const QString& body,
                                                       const QDateTime& fireTime) {
    addIfAhead(kDailySummaryIdentifier, title, std::nullopt, body, fireTime, Clock::shared().now());
}

void PlatformNotificationManager::removeDailySummary() {
    notifier().remove({kDailySummaryIdentifier});
}

void PlatformNotificationManager::removeLeaveNotifications() {
    QStringList leaving;
    for (const NotificationRequest& request : notifier().pending()) {
        if (request.identifier.startsWith(kLeavePrefix)) {
            leaving.append(request.identifier);
        }
    }
    if (!leaving.isEmpty()) {
        notifier().remove(leaving);
    }
}

void PlatformNotificationManager::scheduleLeaveNotification(const QString& identifier, const QString& title,
                                                            const QString& body,
                                                            const std::optional<QString>& subtitle,
                                                            const QDateTime& fireTime) {
    addIfAhead(identifier, title, subtitle && !subtitle->isEmpty() ? subtitle : std::nullopt, body, fireTime,
               Clock::shared().now());
}

void PlatformNotificationManager::addIfAhead(const QString& identifier, const QString& title,
                                             const std::optional<QString>& subtitle, const QString& body,
                                             const QDateTime& fireTime, const QDateTime& now) {
    if (!fireTime.isValid() || fireTime <= now) {
        return;
    }
    notifier().add(NotificationRequest{identifier, title, subtitle, body, startOfMinute(fireTime)});
}
