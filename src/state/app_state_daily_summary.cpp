// The summary of a day: what the daily notification and the tray's small window say about it.
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"
#include "logic/reminder_order.h"
#include "services/notification_manager.h"
#include "state/app_state.h"
#include "state/notification_scheduler.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Whole degrees, halves away from zero; nothing for a value no integer can hold.
std::optional<int> wholeDegrees(double degrees) {
    // The range test comes before the rounding because a result outside int would make the cast
    // meaningless, and NaN or infinity has no whole value. Both limits are refused too, so what
    // passes still fits once rounded: 21.5 gives 22 and -0.5 gives -1.
    if (!std::isfinite(degrees) || degrees >= double(INT_MAX) || degrees <= double(INT_MIN)) {
        return std::nullopt;
    }
    return static_cast<int>(std::lround(degrees));
}

}  // namespace

// The event count and the first timed event both go through this filter, so a subscription's event
// can neither be counted nor named as the first of the day.
QList<CalendarEvent> AppState::summaryEvents(const QDateTime& date) const {
    QList<CalendarEvent> own = eventsOnDay(date);
    own.removeIf([](const CalendarEvent& event) { return event.accountEmail == kSubscriptionAccountName; });
    return own;
}

// Gives only the earliest event that has a time, or nothing when the day holds all-day events
// alone. The comparison is strict, so of two events with the same start the one listed first by
// eventsOnDay stays.
std::optional<CalendarEvent> AppState::summaryTimedEvents(const QDateTime& date) const {
    std::optional<CalendarEvent> first;
    for (const CalendarEvent& event : summaryEvents(date)) {
        if (!event.isAllDay && (!first || event.start < first->start)) {
            first = event;
        }
    }
    return first;
}

qsizetype AppState::summaryTaskCount(const QDateTime& day) const {
    if (!remindersAuthorized.value() || !showReminders.value()) {
        return 0;
    }
    const QList<ReminderItem> due = remindersDueOnDay(day);
    // Overdue tasks count towards today alone: with 3 due and 2 overdue, today gives 5, while
    // another day with 3 due gives 3.
    if (!AppCalendar::current().isSameDay(day, Clock::shared().now())) {
        return due.size();
    }
    // Today's tasks and the overdue ones are apart: each task is in one of the two.
    return due.size() + overdueReminders().size();
}

// Joins up to four parts in a fixed order: events, tasks, first timed event, weather. Only the
// event part is always there; each of the others brings its own leading separator, so leaving one
// out leaves no stray mark.
QString AppState::summaryBody(const QDateTime& day) const {
    const qsizetype eventCount = summaryEvents(day).size();
    const qsizetype taskCount = summaryTaskCount(day);
    QString body = eventCount == 0
                       ? L(QStringLiteral("予定なし"), QStringLiteral("No events"))
                       : formatPrintf(Lplural(QStringLiteral("予定%d件"), QStringLiteral("%d event"),
                                              QStringLiteral("%d events"), eventCount),
                                      {eventCount});
    if (taskCount > 0) {
        // The joint is the same character in every language.
        body += QStringLiteral("・") +
                formatPrintf(Lplural(QStringLiteral("タスク%d件"), QStringLiteral("%d task"),
                                     QStringLiteral("%d tasks"), taskCount),
                             {taskCount});
    }
    // The count above includes all-day events but this part does not, so a day with one all-day
    // event reads "1 event" with no first event after it.
    if (const std::optional<CalendarEvent> first = summaryTimedEvents(day)) {
        const QString place = first->location && !first->location->isEmpty()
                                  ? QStringLiteral("（") + *first->location + QStringLiteral("）")
                                  : QString();
        body += Lf(QStringLiteral("／最初 %1$@ %2$@%3$@"), QStringLiteral(" · first %1$@ %2$@%3$@"),
                   makeDateFormatter(QStringLiteral("jmm")).format(first->start), first->summary, place);
    }
    if (const std::optional<DailyWeather> forecast = dailyWeather(day)) {
        const std::optional<int> high = wholeDegrees(forecast->tempMax);
        const std::optional<int> low = wholeDegrees(forecast->tempMin);
        // A high or low that has no whole value drops the whole weather part, so half a range is
        // never shown.
        if (high && low) {
            body += Lf(QStringLiteral("／天気 %1$d°/%2$d°"), QStringLiteral(" · weather %1$d°/%2$d°"), *high,
                       *low);
        }
    }
    return body;
}

QCoro::Task<> StateNotificationScheduler::scheduleDailySummary(AppState& state) {
    NotificationManager& notifications = state.notifications();
    // Removal precedes the early returns, so a run that finds the summary disabled schedules
    // nothing in its place.
    notifications.removeDailySummary();
    if (!state.dailySummaryEnabled.value()) {
        co_return;
    }
    const QDateTime now = Clock::shared().now();
    const AppCalendar calendar = AppCalendar::current();
    const QDate today = calendar.dateOf(now);
    const int hour = state.dailySummaryHour.value();
    const int minute = state.dailySummaryMinute.value();
    const QDateTime candidate = calendar.wallClockTime(today, hour, minute);
    if (!candidate.isValid()) {
        co_return;
    }
    QDateTime fireTime = candidate;
    // A time equal to now counts as passed: with 8:00 set, a run at exactly 8:00 aims at tomorrow.
    if (candidate <= now) {
        // Tomorrow's own wall-clock time: today's may have been moved past a gap.
        const QDateTime tomorrow = calendar.wallClockTime(today.addDays(1), hour, minute);
        if (tomorrow.isValid()) {
            fireTime = tomorrow;
        }
    }
    const QDateTime day = calendar.startOfDay(fireTime);
    const QString title = calendar.isSameDay(day, now)
                              ? L(QStringLiteral("今日のサマリー"), QStringLiteral("Today’s summary"))
                              : L(QStringLiteral("明日のサマリー"), QStringLiteral("Tomorrow’s summary"));
    // The body is composed now, not when the notification fires, so later changes to events, tasks
    // or weather reach it only through another run of this method.
    notifications.scheduleDailySummary(title, state.summaryBody(day), fireTime);
}
