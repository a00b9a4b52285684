#include "logic/day_index.h"

#include "foundation/date_formatting.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace {

// Day starts of one run, looked up once per date: converting an instant into the zone is the
// costly step, and the events of a window share a few hundred dates.
class DayStarts {
public:
    explicit DayStarts(AppCalendar calendar) : m_calendar(std::move(calendar)) {}

    [[nodiscard]] QDate dateOf(const QDateTime& moment) const { return m_calendar.dateOf(moment); }

    const QDateTime& startOf(const QDate& date) {
        auto found = m_starts.find(date);
        if (found == m_starts.end()) {
            found = m_starts.insert(date, m_calendar.startOfDay(date));
        }
        return found.value();
    }

private:
    AppCalendar m_calendar;
    QHash<QDate, QDateTime> m_starts;
};

// Calls `visit(dayStart)` for each day the event takes place on, at most its first 400 days.
template <typename Visit>
void forEachDayOf(const CalendarEvent& event, DayStarts& days, Visit visit) {
    const QDate firstDay = days.dateOf(event.start);
    const QDate lastDay = days.dateOf(event.end);
    if (!firstDay.isValid() || !lastDay.isValid() || firstDay > lastDay) {
        return;
    }
    const bool hasLength = event.end > event.start;
    QDate day = firstDay;
    for (int visited = 0; visited < kMaxIndexedDaysPerEvent && day <= lastDay; ++visited) {
        const QDateTime dayStart = days.startOf(day);
        const QDate nextDay = day.addDays(1);
        const QDateTime& dayEnd = days.startOf(nextDay);
        if (!dayStart.isValid() || !dayEnd.isValid()) {
            return;
        }
        const bool belongs = hasLength ? (event.start < dayEnd && event.end > dayStart)
                                       : (dayStart <= event.start && event.start < dayEnd);
        if (belongs) {
            visit(dayStart);
        }
        day = nextDay;
    }
}

}  // namespace

DayIndex buildDayIndex(const QList<CalendarEvent>& events) {
    DayStarts days(AppCalendar::current());
    // Positions first: sorting and copying each day's events once at the end is far cheaper than
    // keeping copies sorted while they arrive.
    QMap<QDateTime, std::vector<qsizetype>> positions;
    for (qsizetype i = 0; i < events.size(); ++i) {
        forEachDayOf(events[i], days, [&](const QDateTime& dayStart) { positions[dayStart].push_back(i); });
    }
    DayIndex index;
    for (auto it = positions.begin(); it != positions.end(); ++it) {
        std::vector<qsizetype>& list = it.value();
        std::stable_sort(list.begin(), list.end(), [&events](qsizetype a, qsizetype b) {
            const CalendarEvent& left = events[a];
            const CalendarEvent& right = events[b];
            if (left.isAllDay != right.isAllDay) {
                return left.isAllDay;
            }
            return left.start < right.start;
        });
        QList<CalendarEvent> dayEvents;
        dayEvents.reserve(static_cast<qsizetype>(list.size()));
        for (const qsizetype position : list) {
            dayEvents.append(events[position]);
        }
        index.insert(it.key(), std::move(dayEvents));
    }
    return index;
}

QSet<QDateTime> busyDays(const QList<CalendarEvent>& events) {
    DayStarts days(AppCalendar::current());
    QSet<QDateTime> busy;
    for (const CalendarEvent& event : events) {
        forEachDayOf(event, days, [&busy](const QDateTime& dayStart) { busy.insert(dayStart); });
    }
    return busy;
}

std::optional<CalendarEvent> nextEventOf(const QList<CalendarEvent>& events, const QDateTime& now) {
    const CalendarEvent* timed = nullptr;
    const CalendarEvent* allDay = nullptr;
    for (const CalendarEvent& event : events) {
        if (event.accountEmail == QLatin1String("subscription") || !(event.end > now)) {
            continue;
        }
        const CalendarEvent*& best = event.isAllDay ? allDay : timed;
        if (!best || event.start < best->start) {
            best = &event;
        }
    }
    if (timed) {
        return *timed;
    }
    if (allDay) {
        return *allDay;
    }
    return std::nullopt;
}
