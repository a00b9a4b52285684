/*
 * Gives the dates of a rule that steps by seconds, minutes or hours from a start without a time,
 * working on whole days instead of single steps. Steps are elapsed time from the start day's
 * midnight; arithmetic tells how many land on a day, and the BY parts let the day through or not.
 * Skipping ahead and asking for the next date move the same day offset and step count forward, so
 * a skip has to keep the count COUNT is checked against.
 */
#include "platform/ical_date_step_walk.h"

#include "platform/ical_clock_days.h"
#include "platform/ical_clock_steps.h"

#include <QDate>

#include <algorithm>

namespace {

constexpr qint64 kSecondsInDay = 86400;
// The days by which a proleptic Gregorian date and the clock's reading of the same fields can differ
// (ten before 1582, fewer the earlier), with room.
constexpr qint64 kCalendarSlackDays = 14;

qint64 ceilDivide(qint64 value, qint64 by) {
    return value / by + (value % by != 0 && value > 0 ? 1 : 0);
}

bool listed(const short* list) {
    return list[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

qint64 prolepticDayNumber(const icaltimetype& date) {
    return QDate(date.year, date.month, date.day).toJulianDay() - QDate(1970, 1, 1).toJulianDay();
}

}  // namespace

std::optional<IcalDateStepWalk> IcalDateStepWalk::make(const icalrecurrencetype& rule,
                                                       const icaltimetype& start) {
    const qint64 unit = icalFineStepUnitSeconds(rule.freq);
    if (unit == 0 || !start.is_date) {
        return std::nullopt;
    }
    IcalDateStepWalk walk;
    walk.m_rule = rule;
    walk.m_rule.by_second[0] = ICAL_RECURRENCE_ARRAY_MAX;
    walk.m_rule.by_minute[0] = ICAL_RECURRENCE_ARRAY_MAX;
    walk.m_rule.by_hour[0] = ICAL_RECURRENCE_ARRAY_MAX;
    walk.m_start = start;
    walk.m_start.hour = walk.m_start.minute = walk.m_start.second = 0;
    // An interval below 1 steps as 1, which also keeps the step from being a zero divisor.
    walk.m_stepSeconds = unit * std::max<qint64>(1, rule.interval);
    walk.m_startDay = icalClockDayNumber(start.year, start.month, start.day);
    // Made only to learn whether libical accepts the rule with this start; if it does not, the
    // walk has ended before its first date.
    icalrecur_iterator* libicalWalk = icalrecur_iterator_new(walk.m_rule, walk.m_start);
    walk.m_ended = !libicalWalk || start.year > kIcalLastYearWalked;
    if (libicalWalk) {
        icalrecur_iterator_free(libicalWalk);
    }
    return walk;
}

// Steps before the next midnight less those before this one. Every 36 hours, the days from offset
// 0 hold 1, 1, 0 and 1 steps: at 0, 36 and 72 hours, the last falling on offset 3.
qint64 IcalDateStepWalk::stepsOnDay(qint64 offset) const {
    return ceilDivide((offset + 1) * kSecondsInDay, m_stepSeconds) -
           ceilDivide(offset * kSecondsInDay, m_stepSeconds);
}

bool IcalDateStepWalk::hasNarrowingParts() const {
    return listed(m_rule.by_month) || listed(m_rule.by_day) || listed(m_rule.by_month_day) ||
           listed(m_rule.by_year_day);
}

bool IcalDateStepWalk::dayPasses(qint64 dayNumber) const {
    if (!hasNarrowingParts()) {
        return true;
    }
    const IcalClockDay day = icalClockDay(dayNumber);
    return (!listed(m_rule.by_month) || icalListHolds(m_rule.by_month, day.month)) &&
           (!listed(m_rule.by_day) || icalListHolds(m_rule.by_day, day.weekday)) &&
           (!listed(m_rule.by_month_day) || icalListHolds(m_rule.by_month_day, day.day)) &&
           (!listed(m_rule.by_year_day) || icalListHolds(m_rule.by_year_day, day.yearDay));
}

void IcalDateStepWalk::skipBefore(const icaltimetype& date) {
    // The slack makes this stop short, so `next` can still give dates before `date`.
    const qint64 target = prolepticDayNumber(date) - kCalendarSlackDays - m_startDay;
    if (m_ended || target <= m_offset) {
        return;
    }
    // Without COUNT nothing depends on the steps passed over; UNTIL is compared in `next`.
    if (m_rule.count <= 0) {
        m_offset = target;
    } else if (!hasNarrowingParts()) {
        // Every step before the target's midnight was let through.
        m_counted = ceilDivide(target * kSecondsInDay, m_stepSeconds);
        m_offset = target;
    } else {
        // Only steps on days that pass use up COUNT, so the days have to be looked at one by one.
        const qint64 lastOffset =
            icalClockDayNumber(kIcalLastYearWalked + 1, 1, 1) - m_startDay;  // libical's walk ends here
        for (; m_offset < target && m_counted < m_rule.count && m_offset < lastOffset; ++m_offset) {
            const qint64 steps = stepsOnDay(m_offset);
            if (steps > 0 && dayPasses(m_startDay + m_offset)) {
                m_counted += steps;
            }
        }
    }
    m_ended = m_ended || (m_rule.count > 0 && m_counted >= m_rule.count);
}

std::optional<icaltimetype> IcalDateStepWalk::next(const icaltimetype& lastDate) {
    const qint64 lastOffset = prolepticDayNumber(lastDate) + kCalendarSlackDays - m_startDay;
    const bool hasUntil = !icaltime_is_null_time(m_rule.until);
    while (!m_ended && m_offset <= lastOffset) {
        if (m_rule.count > 0 && m_counted >= m_rule.count) {
            m_ended = true;
            break;
        }
        // Moved on before any exit, so the next call starts at the following day. Running out of
        // days at `lastOffset` does not end the walk: a later `lastDate` resumes it.
        const qint64 offset = m_offset++;
        const qint64 steps = stepsOnDay(offset);
        if (steps == 0) {
            continue;
        }
        const IcalClockDay day = icalClockDay(m_startDay + offset);
        icaltimetype date = m_start;
        date.year = day.year;
        date.month = day.month;
        date.day = day.day;
        if (day.year > kIcalLastYearWalked || (hasUntil && icaltime_compare(date, m_rule.until) > 0)) {
            m_ended = true;
            break;
        }
        if (dayPasses(m_startDay + offset)) {
            // A day's steps are counted together and give one date, so the count can go past
            // COUNT: hourly with COUNT=30 counts 24, then 48, and ends after two dates.
            m_counted += steps;
            m_lastDateSteps = steps;
            return date;
        }
    }
    return std::nullopt;
}
