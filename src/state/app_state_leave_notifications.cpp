// "Time to leave": when to set off for the next events with a place, from where the user will be.
#include "foundation/blank_trimming.h"
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"
#include "models/travel_mode.h"
#include "services/notification_manager.h"
#include "services/travel_time_service.h"
#include "state/app_state.h"
#include "state/notification_scheduler.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

bool hasPlace(const CalendarEvent& event) {
    return event.location && !event.location->isEmpty();
}

// The candidates: timed events of the window with a place, not of subscriptions, earliest first (equal
// starts in list order), at most `limit`.
QList<CalendarEvent> leaveCandidates(const QList<CalendarEvent>& events, const QDateTime& now,
                                     const QDateTime& limit, int count) {
    QList<CalendarEvent> candidates;
    for (const CalendarEvent& event : events) {
        if (!event.isAllDay && event.start > now && event.start < limit && hasPlace(event) &&
            event.accountEmail != kSubscriptionAccountName) {
            candidates.append(event);
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
    candidates.resize(std::min<qsizetype>(candidates.size(), count));
    return candidates;
}

// Where the user comes from: the event with a place that ends last at or before the candidate's start
// and after `since` (of any kind and account; the later in the list among equal ends).
std::optional<CalendarEvent> previousEvent(const QList<CalendarEvent>& events, const CalendarEvent& candidate,
                                           const QDateTime& since) {
    const QString key = candidate.eventKey();
    std::optional<CalendarEvent> previous;
    for (const CalendarEvent& event : events) {
        if (hasPlace(event) && event.end <= candidate.start && event.end > since && event.eventKey() != key &&
            (!previous || event.end >= previous->end)) {
            previous = event;
        }
    }
    return previous;
}

}  // namespace

QCoro::Task<> StateNotificationScheduler::scheduleLeaveNotifications(AppState& stateObject,
                                                                     QList<CalendarEvent> events) {
    QPointer<AppState> state(&stateObject);
    const quint64 generation = ++state->leaveNotificationGeneration;
    state->notifications().removeLeaveNotifications();
    if (!state->leaveNotificationsEnabled.value()) {
        co_return;
    }
    const QDateTime now = Clock::shared().now();
    const QDateTime limit = now.addSecs(kLeaveWindowSeconds);
    const QString homeBase = trimmedOfSpacesAndTabs(state->travelHomeBase.value());
    const QDateTime since = now.addSecs(-kPreviousEventWindowSeconds);

    for (const CalendarEvent& candidate : leaveCandidates(events, now, limit, kLeaveCandidates)) {
        const std::optional<CalendarEvent> previous = previousEvent(events, candidate, since);
        const QString origin = previous ? *previous->location : homeBase;
        if (origin.isEmpty()) {
            continue;
        }
        const TravelMode mode = travelModeOrDefault(state->travelModeRaw.value());
        const std::optional<double> seconds =
            co_await state->travelTime().travelTime(origin, *candidate.location, mode);
        // A later run owns the pending requests now, and a setting turned off meanwhile wants none.
        if (!state || state->leaveNotificationGeneration != generation ||
            !state->leaveNotificationsEnabled.value()) {
            co_return;
        }
        if (!seconds) {
            continue;
        }
        const QDateTime fireTime = candidate.start.addMSecs(
            -kLeaveMarginSeconds * 1000 - static_cast<qint64>(std::llround(*seconds * 1000)));
        if (fireTime <= now) {
            continue;
        }
        const QString body =
            Lf(QStringLiteral("%1$@まで%2$@・%3$@ 開始"), QStringLiteral("%2$@ to %1$@ · starts %3$@"),
               *candidate.location, durationText(*seconds),
               makeDateFormatter(QStringLiteral("jmm")).format(candidate.start));
        state->notifications().scheduleLeaveNotification(
            QStringLiteral("leave#") + candidate.eventKey(),
            L(QStringLiteral("そろそろ出発"), QStringLiteral("Time to leave")), body, candidate.summary,
            fireTime);
    }
}
