#include "platform/ical_walkable_rule.h"

#include "platform/ical_clock_days.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace {

// A whole turn of the Gregorian calendar: after it, days, weeks, months and years repeat.
constexpr int kTurnDays = 146097;
constexpr int kTurnWeeks = kTurnDays / 7;
constexpr int kTurnMonths = 400 * 12;
constexpr int kTurnYears = 400;

// Qt's day of the week (Monday 1) of libical's (Sunday 1).
int qtWeekday(int icalWeekday) {
    return (icalWeekday + 5) % 7 + 1;
}

template <size_t size>
QList<int> valuesOf(const short (&array)[size]) {
    QList<int> values;
    for (size_t i = 0; i < size && array[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        values.append(array[i]);
    }
    return values;
}

icalrecurrencetype withoutPlacesNeverMet(icalrecurrencetype rule) {
    if (rule.freq != ICAL_MONTHLY_RECURRENCE && rule.freq != ICAL_YEARLY_RECURRENCE) {
        return rule;
    }
    const bool withinMonths =
        rule.freq == ICAL_MONTHLY_RECURRENCE || rule.by_month[0] != ICAL_RECURRENCE_ARRAY_MAX;
    const int mostTimes = withinMonths ? 5 : 53;
    int kept = 0;
    for (int written = 0; written < ICAL_BY_DAY_SIZE && rule.by_day[written] != ICAL_RECURRENCE_ARRAY_MAX;
         ++written) {
        if (std::abs(icalrecurrencetype_day_position(rule.by_day[written])) <= mostTimes) {
            rule.by_day[kept++] = rule.by_day[written];
        }
    }
    if (kept < ICAL_BY_DAY_SIZE) {
        rule.by_day[kept] = ICAL_RECURRENCE_ARRAY_MAX;
    }
    return rule;
}

// libical's daily walk passes over days of the month counted from its end (BYMONTHDAY=-1 makes no start,
// BYMONTHDAY=15,-1 only the 15th). Every day of a daily rule is a day of the month too: with no interval to
// keep and no parts that count within the day's set, the monthly rule of the same parts has the same starts.
icalrecurrencetype withDaysFromTheMonthsEndWalkedByMonth(icalrecurrencetype rule) {
    const QList<int> monthDays = valuesOf(rule.by_month_day);
    const bool fromTheEnd =
        std::any_of(monthDays.cbegin(), monthDays.cend(), [](int day) { return day < 0; });
    const bool placesWritten = std::any_of(std::cbegin(rule.by_day), std::cend(rule.by_day), [](short day) {
        return day != ICAL_RECURRENCE_ARRAY_MAX && icalrecurrencetype_day_position(day) != 0;
    });
    if (rule.freq != ICAL_DAILY_RECURRENCE || !fromTheEnd || rule.interval > 1 || placesWritten ||
        rule.by_set_pos[0] != ICAL_RECURRENCE_ARRAY_MAX || rule.by_year_day[0] != ICAL_RECURRENCE_ARRAY_MAX ||
        rule.by_week_no[0] != ICAL_RECURRENCE_ARRAY_MAX) {
        return rule;
    }
    rule.freq = ICAL_MONTHLY_RECURRENCE;
    return rule;
}

// The first day of the weeks, in libical's numbering.
int icalWeekStart(const icalrecurrencetype& rule) {
    return rule.week_start == ICAL_NO_WEEKDAY ? int(ICAL_MONDAY_WEEKDAY) : int(rule.week_start);
}

// The parts of a rule that choose its days, judged by the calendar alone, as libical reads them: BYMONTH,
// BYMONTHDAY and BYYEARDAY (from either end), BYDAY (a place counted in the month, or in the year of a
// yearly rule without BYMONTH), BYSETPOS among a month's or a year's days, and the day of the start where
// the rule names none.
class DayParts {
public:
    // None for a rule not judged here (other frequencies, BYWEEKNO, parts libical passes over or reads
    // otherwise).
    static std::optional<DayParts> of(const icalrecurrencetype& rule, const QDate& start) {
        DayParts parts;
        parts.m_frequency = rule.freq;
        parts.m_interval = std::max<int>(1, rule.interval);
        parts.m_weekStart = qtWeekday(icalWeekStart(rule));
        parts.m_start = start;
        parts.m_months = valuesOf(rule.by_month);
        parts.m_monthDays = valuesOf(rule.by_month_day);
        parts.m_yearDays = valuesOf(rule.by_year_day);
        parts.m_setPositions = valuesOf(rule.by_set_pos);
        for (const int day : valuesOf(rule.by_day)) {
            parts.m_weekdays.append({icalrecurrencetype_day_position(short(day)),
                                     qtWeekday(icalrecurrencetype_day_day_of_week(short(day)))});
        }
        const bool places = std::any_of(parts.m_weekdays.cbegin(), parts.m_weekdays.cend(),
                                        [](const auto& entry) { return entry.first != 0; });
        const bool months = rule.freq == ICAL_MONTHLY_RECURRENCE || rule.freq == ICAL_YEARLY_RECURRENCE;
        const bool judged =
            (months || rule.freq == ICAL_WEEKLY_RECURRENCE || rule.freq == ICAL_DAILY_RECURRENCE) &&
            rule.rscale == nullptr && valuesOf(rule.by_week_no).isEmpty() &&
            std::all_of(parts.m_months.cbegin(), parts.m_months.cend(),
                        [](int month) { return month >= 1 && month <= 12; }) &&
            // BYSETPOS picks among the days of a month or year, whatever clock times each has: libical
            // counts days (BYDAY=WE;BYSETPOS=2;BYHOUR=9,10 is the 2nd Wednesday at 9 and at 10).
            (months || (!places && parts.m_setPositions.isEmpty())) &&
            (rule.freq != ICAL_WEEKLY_RECURRENCE ||
             (parts.m_monthDays.isEmpty() && parts.m_yearDays.isEmpty())) &&
            (rule.freq != ICAL_MONTHLY_RECURRENCE || parts.m_yearDays.isEmpty()) &&
            // A place of a weekday beside days of the year or month: RFC 5545 does not say where a yearly
            // rule counts it.
            (rule.freq != ICAL_YEARLY_RECURRENCE || !places ||
             (parts.m_monthDays.isEmpty() && parts.m_yearDays.isEmpty()));
        if (!judged || !start.isValid()) {
            return std::nullopt;
        }
        return parts;
    }

    // Whether a day of the periods its INTERVAL keeps, from the start's period on, passes its parts:
    // walked for one turn of the calendar and the first period once more (the periods kept repeat after
    // it), or up to the last year libical's walk reaches, where that comes first (a rule of thousands of
    // months a step reaches it in a few). None where that goes past the dates there are.
    [[nodiscard]] std::optional<bool> anyDay() const {
        const int turn = m_frequency == ICAL_YEARLY_RECURRENCE    ? kTurnYears
                         : m_frequency == ICAL_MONTHLY_RECURRENCE ? kTurnMonths
                         : m_frequency == ICAL_WEEKLY_RECURRENCE  ? kTurnWeeks
                                                                  : kTurnDays;
        const qint64 periods = std::min<qint64>(turn / std::gcd(turn, m_interval) + 1, periodsWalked());
        const qint64 startDay = m_start.toJulianDay();
        QList<qint64> chosen;
        for (qint64 index = 0; index < periods; ++index) {
            const std::optional<std::pair<QDate, QDate>> period = periodAt(index * m_interval);
            if (!period) {
                return std::nullopt;
            }
            chosen.clear();
            Day day(period->first);
            for (; day.julian <= period->second.toJulianDay(); day.next()) {
                if (passes(day)) {
                    chosen.append(day.julian);
                }
            }
            if (!m_setPositions.isEmpty()) {
                chosen = picked(chosen);
            }
            if (std::any_of(chosen.cbegin(), chosen.cend(),
                            [startDay](qint64 julian) { return startDay <= julian; })) {
                return true;
            }
        }
        return false;
    }

    [[nodiscard]] qint64 startDay() const { return m_start.toJulianDay(); }

private:
    // The periods its INTERVAL keeps that begin by the end of the last year libical's walk reaches.
    [[nodiscard]] qint64 periodsWalked() const {
        const QDate lastDay(kIcalLastYearWalked, 12, 31);
        if (lastDay < m_start) {
            return 0;
        }
        // The periods after the start's up to the one of the last day.
        qint64 after = 0;
        switch (m_frequency) {
            case ICAL_YEARLY_RECURRENCE:
                after = kIcalLastYearWalked - m_start.year();
                break;
            case ICAL_MONTHLY_RECURRENCE:
                after = qint64(kIcalLastYearWalked - m_start.year()) * 12 + 12 - m_start.month();
                break;
            case ICAL_WEEKLY_RECURRENCE:
                after = periodAt(0)->first.daysTo(lastDay) / 7;
                break;
            default:
                after = m_start.daysTo(lastDay);
                break;
        }
        return after / m_interval + 1;
    }

    // The first and last day of the period `steps` periods from the start's.
    [[nodiscard]] std::optional<std::pair<QDate, QDate>> periodAt(qint64 steps) const {
        QDate first;
        QDate last;
        switch (m_frequency) {
            case ICAL_YEARLY_RECURRENCE:
                if (m_start.year() + steps > 1000000) {
                    return std::nullopt;
                }
                first = QDate(int(m_start.year() + steps), 1, 1);
                last = QDate(first.year(), 12, 31);
                break;
            case ICAL_MONTHLY_RECURRENCE:
                if (steps > 12000000) {
                    return std::nullopt;
                }
                first = QDate(m_start.year(), m_start.month(), 1).addMonths(int(steps));
                last = first.addMonths(1).addDays(-1);
                break;
            case ICAL_WEEKLY_RECURRENCE:
                first = m_start.addDays(-((m_start.dayOfWeek() - m_weekStart + 7) % 7)).addDays(steps * 7);
                last = first.addDays(6);
                break;
            default:
                first = m_start.addDays(steps);
                last = first;
                break;
        }
        if (!first.isValid() || !last.isValid()) {
            return std::nullopt;
        }
        return std::pair{first, last};
    }

    // What the parts look at of one day, stepped on from day to day without a date's reckoning.
    struct Day {
        explicit Day(const QDate& date)
            : julian(date.toJulianDay()),
              month(date.month()),
              day(date.day()),
              monthLength(date.daysInMonth()),
              yearDay(date.dayOfYear()),
              yearLength(date.daysInYear()),
              weekday(date.dayOfWeek()),
              year(date.year()) {}

        void next() {
            ++julian;
            ++yearDay;
            weekday = weekday % 7 + 1;
            if (++day <= monthLength) {
                return;
            }
            day = 1;
            if (++month > 12) {
                month = 1;
                yearDay = 1;
                ++year;
                yearLength = QDate::isLeapYear(year) ? 366 : 365;
            }
            monthLength = QDate(year, month, 1).daysInMonth();
        }

        qint64 julian;
        int month;
        int day;
        int monthLength;
        int yearDay;
        int yearLength;
        int weekday;  // Qt's
        int year;
    };

    [[nodiscard]] bool passes(const Day& day) const {
        const auto listed = [](const QList<int>& values, int index, int length) {
            return std::any_of(values.cbegin(), values.cend(), [&](int value) {
                return value > 0 ? value == index : length + value + 1 == index;
            });
        };
        if (!m_months.isEmpty() && !m_months.contains(day.month)) {
            return false;
        }
        if (!m_monthDays.isEmpty() && !listed(m_monthDays, day.day, day.monthLength)) {
            return false;
        }
        if (!m_yearDays.isEmpty() && !listed(m_yearDays, day.yearDay, day.yearLength)) {
            return false;
        }
        if (!m_weekdays.isEmpty()) {
            // A place counts in the month, or in the year of a yearly rule without months.
            const bool inYear = m_frequency == ICAL_YEARLY_RECURRENCE && m_months.isEmpty();
            const int index = inYear ? day.yearDay : day.day;
            const int length = inYear ? day.yearLength : day.monthLength;
            return std::any_of(m_weekdays.cbegin(), m_weekdays.cend(), [&](const auto& entry) {
                const auto [place, weekday] = entry;
                return weekday == day.weekday &&
                       (place == 0 || place == (index - 1) / 7 + 1 || place == -((length - index) / 7 + 1));
            });
        }
        if (!m_monthDays.isEmpty() || !m_yearDays.isEmpty()) {
            return true;
        }
        // No day named: the start's weekday, day of the month, or day of its month in the year.
        switch (m_frequency) {
            case ICAL_WEEKLY_RECURRENCE:
                return day.weekday == m_start.dayOfWeek();
            case ICAL_MONTHLY_RECURRENCE:
                return day.day == m_start.day();
            case ICAL_YEARLY_RECURRENCE:
                return day.day == m_start.day() && (!m_months.isEmpty() || day.month == m_start.month());
            default:
                return true;
        }
    }

    // The days BYSETPOS picks among a period's.
    [[nodiscard]] QList<qint64> picked(const QList<qint64>& days) const {
        QList<qint64> chosen;
        for (const int position : m_setPositions) {
            const qsizetype index = position > 0 ? position - 1 : days.size() + position;
            if (index >= 0 && index < days.size()) {
                chosen.append(days[index]);
            }
        }
        return chosen;
    }

    icalrecurrencetype_frequency m_frequency = ICAL_NO_RECURRENCE;
    int m_interval = 1;
    int m_weekStart = 1;  // Qt's day of the week
    QDate m_start;
    QList<int> m_months;
    QList<int> m_monthDays;
    QList<int> m_yearDays;
    QList<int> m_setPositions;
    QList<std::pair<int, int>> m_weekdays;  // (place or 0, Qt's weekday)
};

// A weekly rule of several days every few weeks, started on one of them, with its week start on the first
// of them: each week holds the days it held.
icalrecurrencetype withWeekStartOnItsFirstDay(icalrecurrencetype rule, const QDate& start) {
    const QList<int> days = valuesOf(rule.by_day);
    if (rule.freq != ICAL_WEEKLY_RECURRENCE || rule.interval <= 1 || days.size() < 2 || !start.isValid()) {
        return rule;
    }
    const int weekStart = icalWeekStart(rule);
    int first = 0;
    int firstInWeek = 7;
    bool startsOnOne = false;
    for (const int day : days) {
        if (icalrecurrencetype_day_position(short(day)) != 0) {
            return rule;
        }
        const int weekday = icalrecurrencetype_day_day_of_week(short(day));
        const int inWeek = (weekday - weekStart + 7) % 7;
        if (inWeek < firstInWeek) {
            firstInWeek = inWeek;
            first = weekday;
        }
        startsOnOne = startsOnOne || qtWeekday(weekday) == start.dayOfWeek();
    }
    if (startsOnOne) {
        rule.week_start = icalrecurrencetype_weekday(first);
    }
    return rule;
}

bool stepsWithinDays(icalrecurrencetype_frequency frequency) {
    return frequency == ICAL_SECONDLY_RECURRENCE || frequency == ICAL_MINUTELY_RECURRENCE ||
           frequency == ICAL_HOURLY_RECURRENCE;
}

// Keeps the values of a list for which `kept` holds; false where it had values and none is kept.
template <size_t size, typename Kept>
bool keepValues(short (&list)[size], Kept kept) {
    const bool listed = list[0] != ICAL_RECURRENCE_ARRAY_MAX;
    size_t count = 0;
    for (size_t i = 0; i < size && list[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        if (kept(list[i])) {
            list[count++] = list[i];
        }
    }
    if (count < size) {
        list[count] = ICAL_RECURRENCE_ARRAY_MAX;
    }
    return !listed || count > 0;
}

// The days on which a rule of seconds, minutes or hours can make a start, as the daily rule of the same
// parts of days: libical's walk of such a rule lets a time through where the day's own month, day of the
// month, day of the year and weekday are among those listed, so days counted from the end and weekday
// places never let one through, and BYSETPOS is passed over. None where no day can pass at all.
std::optional<icalrecurrencetype> daysOfStepsWithinDays(icalrecurrencetype rule) {
    rule.freq = ICAL_DAILY_RECURRENCE;
    rule.interval = 1;
    rule.by_second[0] = ICAL_RECURRENCE_ARRAY_MAX;
    rule.by_minute[0] = ICAL_RECURRENCE_ARRAY_MAX;
    rule.by_hour[0] = ICAL_RECURRENCE_ARRAY_MAX;
    rule.by_set_pos[0] = ICAL_RECURRENCE_ARRAY_MAX;
    const bool someDay =
        keepValues(rule.by_month_day, [](short day) { return day > 0; }) &&
        keepValues(rule.by_year_day, [](short day) { return day > 0; }) &&
        keepValues(rule.by_day, [](short day) { return icalrecurrencetype_day_position(day) == 0; });
    if (!someDay) {
        return std::nullopt;
    }
    return rule;
}

// Whether some day passes the parts of a rule, remembered for the rules last asked about: a move walks
// the same rules from the same start many times, and a rule that makes no start is judged over a whole
// turn of the calendar.
bool makesADay(const icalrecurrencetype& rule, const DayParts& parts) {
    constexpr qsizetype kRemembered = 64;
    thread_local QHash<QByteArray, bool> judged;
    char* text = icalrecurrencetype_as_string_r(const_cast<icalrecurrencetype*>(&rule));
    const QByteArray key = QByteArray(text ? text : "") + '@' + QByteArray::number(parts.startDay());
    icalmemory_free_buffer(text);
    if (const auto found = judged.constFind(key); found != judged.cend()) {
        return *found;
    }
    const bool some = parts.anyDay().value_or(true);
    if (judged.size() >= kRemembered) {
        judged.clear();
    }
    judged.insert(key, some);
    return some;
}

}  // namespace

std::optional<icalrecurrencetype> icalWalkableRule(icalrecurrencetype rule, const icaltimetype& start) {
    const bool placesWritten = rule.by_day[0] != ICAL_RECURRENCE_ARRAY_MAX;
    rule = withDaysFromTheMonthsEndWalkedByMonth(withoutPlacesNeverMet(rule));
    if (placesWritten && rule.by_day[0] == ICAL_RECURRENCE_ARRAY_MAX) {
        return std::nullopt;
    }
    const QDate startDay(start.year, start.month, start.day);
    if (stepsWithinDays(rule.freq)) {
        const std::optional<icalrecurrencetype> days = daysOfStepsWithinDays(rule);
        if (!days) {
            return std::nullopt;
        }
        // The days of the walk's clock are Julian before 1583; from then on they are those judged here.
        if (const std::optional<DayParts> parts = DayParts::of(*days, startDay);
            start.year >= 1583 && parts && !makesADay(*days, *parts)) {
            return std::nullopt;
        }
        return rule;
    }
    if (const std::optional<DayParts> parts = DayParts::of(rule, startDay);
        parts && !makesADay(rule, *parts)) {
        return std::nullopt;
    }
    return withWeekStartOnItsFirstDay(rule, startDay);
}
