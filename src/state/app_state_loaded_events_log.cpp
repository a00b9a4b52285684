// Two texts the event loader writes to the sync log after a load: what it holds per month, and what the
// month grid around the anchor shows per day. Japanese in every interface language, like every log line.
#include "foundation/date_formatting.h"
#include "state/app_state.h"

#include <QMap>

namespace {

constexpr int kGridDays = 42;

}  // namespace

QList<CalendarEvent> AppState::eventsOnDay(const QDateTime& date) const {
    return dayIndex.eventsOn(AppCalendar::current().startOfDay(date));
}

QString AppState::monthlyEventCountsText() const {
    const AppCalendar calendar = AppCalendar::current();
    QMap<QString, int> counts;  // fixed-width "yyyy-MM" keys: text order is time order
    for (const CalendarEvent& event : events.value()) {
        const QDate date = calendar.dateOf(event.start);
        ++counts[QString::asprintf("%04d-%02d", date.year(), date.month())];
    }
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        parts.append(it.key() + QLatin1Char('=') + QString::number(it.value()));
    }
    return parts.join(QLatin1Char(' '));
}

QString AppState::visibleGridRangeText() const {
    const AppCalendar calendar = AppCalendar::current();
    const QDateTime firstDay =
        calendar.startOfWeek(calendar.startOfMonth(anchorDate.value()), weekStartsMonday.value());
    qsizetype total = 0;
    QStringList parts;
    for (int i = 0; i < kGridDays; ++i) {
        const QDateTime day = calendar.addDays(firstDay, i);
        if (!day.isValid()) {
            break;
        }
        const qsizetype count = dayIndex.countOn(calendar.startOfDay(day));
        total += count;
        if (count > 0) {
            const QDate date = calendar.dateOf(day);
            parts.append(QStringLiteral("%1/%2=%3").arg(date.month()).arg(date.day()).arg(count));
        }
    }
    return QStringLiteral("表示グリッド ") + logTimestamp(firstDay).left(10) +
           QStringLiteral("から42日 合計") + QString::number(total) + QStringLiteral("件 ") +
           parts.join(QLatin1Char(' '));
}
