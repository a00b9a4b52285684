#include "logic/event_window.h"

#include "foundation/date_formatting.h"

#include <QStringList>

#include <algorithm>

namespace {

constexpr int kWindowGridDays = 42;
constexpr int kHorizonDays = 400;

}  // namespace

QDateTime displayedGridStart(const QDateTime& anchor, bool weekStartsMonday) {
    const AppCalendar calendar = AppCalendar::current();
    QDateTime monthStart = calendar.startOfMonth(anchor);
    if (!monthStart.isValid()) {
        monthStart = calendar.startOfDay(anchor);
    }
    const QDateTime gridStart = calendar.startOfWeek(monthStart, weekStartsMonday);
    return gridStart.isValid() ? gridStart : calendar.startOfDay(monthStart);
}

EventWindow visibleEventWindow(const QDateTime& anchor, bool weekStartsMonday, const QDateTime& now) {
    const AppCalendar calendar = AppCalendar::current();
    const QDateTime gridStart = displayedGridStart(anchor, weekStartsMonday);
    const QDateTime today = calendar.startOfDay(now);
    QDateTime gridEnd = calendar.addDays(gridStart, kWindowGridDays);
    if (!gridEnd.isValid()) {
        gridEnd = anchor;
    }
    QDateTime horizon = calendar.addDays(today, kHorizonDays);
    if (!horizon.isValid()) {
        horizon = gridEnd;
    }
    return EventWindow{today < gridStart ? today : gridStart, horizon < gridEnd ? gridEnd : horizon};
}

QString sortedCalendarKeys(const QList<CalendarInfo>& calendars) {
    QStringList keys;
    keys.reserve(calendars.size());
    for (const CalendarInfo& calendar : calendars) {
        keys.append(calendar.calendarKey().normalized(QString::NormalizationForm_C));
    }
    // By code point: UTF-16 order would put characters above U+FFFF before U+E000..U+FFFF.
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
        const QList<uint> left = a.toUcs4();
        const QList<uint> right = b.toUcs4();
        return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
    });
    return keys.join(QLatin1Char(','));
}

QString visibleEventWindowKey(const QDateTime& anchor, bool weekStartsMonday,
                              const QList<CalendarInfo>& visibleCalendars) {
    const QDateTime gridStart =
        AppCalendar::current().startOfDay(displayedGridStart(anchor, weekStartsMonday));
    return QString::number(gridStart.toSecsSinceEpoch()) + QLatin1Char('|') +
           sortedCalendarKeys(visibleCalendars);
}
