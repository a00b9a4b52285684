#include "logic/day_index.h"

#include "foundation/date_formatting.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace {

constexpr qint64 kEpochJulianDay = 2440588;
constexpr qint64 kMsPerDay = 24 * 3600 * 1000;

qint64 floorDays(qint64 ms) {
    return ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
}

// Day starts of one run, each worked out once per date. Converting an instant into the zone is the
// costly step, so the date of an instant is found from the cached day starts around a first guess
// made with the offset of the last lookup; a guess a day off (a change of offset) is corrected by
// comparing with the neighbouring day starts, which holds for any zone whose days follow each other.
class DayStarts {
public:
    explicit DayStarts(AppCalendar calendar) : m_calendar(std::move(calendar)) {}

    [[nodiscard]] QDate dateOf(const QDateTime& moment) {
        if (!moment.isValid()) {
            return {};
        }
        const qint64 at = moment.toMSecsSinceEpoch();
        if (!m_offsetKnown) {
            m_offsetMs = qint64(m_calendar.zone().offsetFromUtc(moment)) * 1000;
            m_offsetKnown = true;
        }
        QDate date = QDate::fromJulianDay(floorDays(at + m_offsetMs) + kEpochJulianDay);
        // A zone's offset moves a guess by at most a day or two; further off, ask the zone.
        for (int step = 0; step < 4 && date.isValid(); ++step) {
            // Copies: looking up the next day may move the stored days.
            const std::optional<qint64> dayStart = startMsOf(date);
            const std::optional<qint64> nextStart = startMsOf(date.addDays(1));
            if (!dayStart || !nextStart) {
                break;
            }
            if (at < *dayStart) {
                date = date.addDays(-1);
            } else if (at >= *nextStart) {
                date = date.addDays(1);
            } else {
                return date;
            }
        }
        const QDate exact = m_calendar.dateOf(moment);
        m_offsetMs = qint64(m_calendar.zone().offsetFromUtc(moment)) * 1000;
        return exact;
    }

    const QDateTime& startOf(const QDate& date) { return dayOf(date).start; }
    // Milliseconds since the epoch; nullopt where the zone holds no such day.
    std::optional<qint64> startMsOf(const QDate& date) {
        const Day& day = dayOf(date);
        return day.start.isValid() ? std::optional<qint64>(day.startMs) : std::nullopt;
    }

private:
    struct Day {
        QDateTime start;
        qint64 startMs = 0;
    };

    const Day& dayOf(const QDate& date) {
        auto found = m_days.find(date);
        if (found == m_days.end()) {
            Day day;
            day.start = m_calendar.startOfDay(date);
            day.startMs = day.start.isValid() ? day.start.toMSecsSinceEpoch() : 0;
            found = m_days.insert(date, day);
        }
        return found.value();
    }

    AppCalendar m_calendar;
    QHash<QDate, Day> m_days;
    qint64 m_offsetMs = 0;
    bool m_offsetKnown = false;
};

// Calls `visit(date)` for each day the event takes place on, at most its first 400 days.
template <typename Visit>
void forEachDayOf(const CalendarEvent& event, DayStarts& days, Visit visit) {
    const QDate firstDay = days.dateOf(event.start);
    const QDate lastDay = days.dateOf(event.end);
    if (!firstDay.isValid() || !lastDay.isValid() || firstDay > lastDay) {
        return;
    }
    const qint64 start = event.start.toMSecsSinceEpoch();
    const qint64 end = event.end.toMSecsSinceEpoch();
    const bool hasLength = end > start;
    QDate day = firstDay;
    std::optional<qint64> dayStart = days.startMsOf(day);
    for (int visited = 0; visited < kMaxIndexedDaysPerEvent && day <= lastDay; ++visited) {
        const QDate nextDay = day.addDays(1);
        const std::optional<qint64> dayEnd = days.startMsOf(nextDay);
        if (!dayStart || !dayEnd) {
            return;
        }
        const bool belongs =
            hasLength ? (start < *dayEnd && end > *dayStart) : (*dayStart <= start && start < *dayEnd);
        if (belongs) {
            visit(day);
        }
        day = nextDay;
        dayStart = dayEnd;
    }
}

}  // namespace

QList<CalendarEvent> DayIndex::eventsOn(const QDateTime& dayStart) const {
    QList<CalendarEvent> found;
    const auto day = m_places.constFind(dayStart);
    if (day == m_places.cend()) {
        return found;
    }
    found.reserve(day->size());
    for (const qsizetype place : *day) {
        found.append(m_events[place]);
    }
    return found;
}

qsizetype DayIndex::countOn(const QDateTime& dayStart) const {
    return m_places.value(dayStart).size();
}

DayIndex buildDayIndex(const QList<CalendarEvent>& events) {
    DayStarts days(AppCalendar::current());
    // Positions by date first: a date compares far faster than an instant.
    std::map<QDate, std::vector<qsizetype>> positions;
    std::vector<qint64> starts(static_cast<size_t>(events.size()));
    for (qsizetype i = 0; i < events.size(); ++i) {
        starts[static_cast<size_t>(i)] = events[i].start.toMSecsSinceEpoch();
        forEachDayOf(events[i], days, [&](const QDate& day) { positions[day].push_back(i); });
    }
    DayIndex index;
    index.m_events = events;
    for (auto it = positions.begin(); it != positions.end(); ++it) {
        std::vector<qsizetype>& list = it->second;
        std::stable_sort(list.begin(), list.end(), [&](qsizetype a, qsizetype b) {
            const bool leftAllDay = events[a].isAllDay;
            if (leftAllDay != events[b].isAllDay) {
                return leftAllDay;
            }
            return starts[static_cast<size_t>(a)] < starts[static_cast<size_t>(b)];
        });
        // Dates and their day starts rise together, so each day goes in at the end.
        index.m_places.insert(index.m_places.cend(), days.startOf(it->first),
                              QList<qsizetype>(list.cbegin(), list.cend()));
    }
    return index;
}

QSet<QDateTime> busyDays(const QList<CalendarEvent>& events) {
    DayStarts days(AppCalendar::current());
    QSet<QDateTime> busy;
    for (const CalendarEvent& event : events) {
        forEachDayOf(event, days, [&](const QDate& day) { busy.insert(days.startOf(day)); });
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
