#include "platform/ical_fine_step_walk.h"

#include "platform/ical_clock_days.h"
#include "platform/ical_walk_clock.h"

#include <unicode/basictz.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/tztrans.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Room kept around a change of the clock's offset, besides the change itself.
constexpr qint64 kChangeSlack = 60;
constexpr qint64 kDaySeconds = 86400;

// How each BY part acts on a rule of seconds, minutes or hours (libical's expand map): it lists values
// the walk steps through, narrows the times stepped to, or makes the rule one libical refuses.
enum class PartRole { expands, narrows, refused };

PartRole roleOf(icalrecurrencetype_frequency frequency, int part) {
    using R = PartRole;
    //                                   s           m           h           D           MD
    //                                   YD          W           M           P
    static constexpr PartRole secondly[] = {R::narrows, R::narrows, R::narrows, R::narrows, R::narrows,
                                            R::narrows, R::refused, R::narrows, R::narrows};
    static constexpr PartRole minutely[] = {R::expands, R::narrows, R::narrows, R::narrows, R::narrows,
                                            R::narrows, R::refused, R::narrows, R::narrows};
    static constexpr PartRole hourly[] = {R::expands, R::expands, R::narrows, R::narrows, R::narrows,
                                          R::narrows, R::refused, R::narrows, R::narrows};
    switch (frequency) {
        case ICAL_SECONDLY_RECURRENCE:
            return secondly[part];
        case ICAL_MINUTELY_RECURRENCE:
            return minutely[part];
        default:
            return hourly[part];
    }
}

qint64 divideDown(qint64 value, qint64 by) {
    return value / by - (value % by != 0 && (value < 0) != (by < 0) ? 1 : 0);
}

qint64 wallSecondsOf(const icaltimetype& time) {
    return icalClockDayNumber(time.year, time.month, time.day) * kDaySeconds + time.hour * 3600 +
           time.minute * 60 + time.second;
}

struct WallFields {
    qint64 dayNumber = 0;
    IcalClockDay date;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

WallFields wallFieldsOf(qint64 wall) {
    const qint64 days = divideDown(wall, kDaySeconds);
    const qint64 inDay = wall - days * kDaySeconds;
    return {days, icalClockDay(days), int(inDay / 3600), int(inDay / 60 % 60), int(inDay % 60)};
}

// The least value of a list above `value`; `end` where there is none.
int nextListed(const short* list, int value, int end) {
    int next = end;
    for (; *list != ICAL_RECURRENCE_ARRAY_MAX; ++list) {
        if (*list > value && *list < next) {
            next = *list;
        }
    }
    return next;
}

// The wall-clock time at which the next value of the coarsest field that `fields` fail could come: the
// next month, the next day, or the next of the hours (minutes) listed.
qint64 nextPossibleWall(const WallFields& fields, bool monthFails, bool dayFails, bool hourFails,
                        const short* hours, const short* minutes) {
    const qint64 dayStart = fields.dayNumber * kDaySeconds;
    if (monthFails) {
        const bool december = fields.date.month == 12;
        return icalClockDayNumber(fields.date.year + (december ? 1 : 0), december ? 1 : fields.date.month + 1,
                                  1) *
               kDaySeconds;
    }
    if (dayFails) {
        return dayStart + kDaySeconds;
    }
    if (hourFails) {
        return dayStart + nextListed(hours, fields.hour, 24) * 3600;
    }
    return dayStart + fields.hour * 3600 + nextListed(minutes, fields.minute, 60) * 60;
}

UCalendarDateFields calendarField(int part) {
    switch (part) {
        case 0:
            return UCAL_SECOND;
        case 1:
            return UCAL_MINUTE;
        default:
            return UCAL_HOUR_OF_DAY;
    }
}

// The field libical steps by one when a listed rule's own unit runs through its values.
UCalendarDateFields largerField(int part) {
    switch (part) {
        case 0:
            return UCAL_MINUTE;
        case 1:
            return UCAL_HOUR_OF_DAY;
        default:
            return UCAL_DAY_OF_MONTH;
    }
}

qint64 listLength(const short* list) {
    qint64 length = 0;
    while (list[length] != ICAL_RECURRENCE_ARRAY_MAX) {
        ++length;
    }
    return length;
}

}  // namespace

IcalFineStepWalk::IcalFineStepWalk() = default;
IcalFineStepWalk::~IcalFineStepWalk() = default;
IcalFineStepWalk::IcalFineStepWalk(IcalFineStepWalk&&) noexcept = default;
IcalFineStepWalk& IcalFineStepWalk::operator=(IcalFineStepWalk&&) noexcept = default;

short* IcalFineStepWalk::values(Part part) {
    return const_cast<short*>(std::as_const(*this).values(part));
}

const short* IcalFineStepWalk::values(Part part) const {
    switch (part) {
        case second:
            return m_rule.by_second;
        case minute:
            return m_rule.by_minute;
        case hour:
            return m_rule.by_hour;
        case day:
            return m_rule.by_day;
        case monthDay:
            return m_rule.by_month_day;
        case yearDay:
            return m_rule.by_year_day;
        case weekNumber:
            return m_rule.by_week_no;
        case month:
            return m_rule.by_month;
        default:
            return m_rule.by_set_pos;
    }
}

IcalFineStepWalk::Part IcalFineStepWalk::unitPart() const {
    switch (m_rule.freq) {
        case ICAL_SECONDLY_RECURRENCE:
            return second;
        case ICAL_MINUTELY_RECURRENCE:
            return minute;
        default:
            return hour;
    }
}

std::optional<IcalFineStepWalk> IcalFineStepWalk::make(const icalrecurrencetype& rule,
                                                       const icaltimetype& start) {
    if ((rule.freq != ICAL_SECONDLY_RECURRENCE && rule.freq != ICAL_MINUTELY_RECURRENCE &&
         rule.freq != ICAL_HOURLY_RECURRENCE) ||
        start.is_date) {
        return std::nullopt;
    }
    IcalFineStepWalk walk;
    walk.m_rule = rule;
    walk.m_start = start;
    // What libical refuses (a part the frequency does not take, values out of range, a start it cannot
    // walk from) has no time at all.
    icalrecur_iterator* libicalWalk = icalrecur_iterator_new(rule, start);
    if (!libicalWalk) {
        walk.m_ended = true;
        return walk;
    }
    icalrecur_iterator_free(libicalWalk);
    walk.m_zone = icalWalkClockZone(start);
    UErrorCode status = U_ZERO_ERROR;
    if (walk.m_zone) {
        walk.m_calendar = std::make_unique<icu::GregorianCalendar>(
            *walk.m_zone, icu::Locale("@calendar=gregorian"), status);
    }
    if (!walk.m_calendar || U_FAILURE(status)) {
        walk.m_ended = true;
        return walk;
    }
    icu::GregorianCalendar& calendar = *walk.m_calendar;
    // libical's clock keeps the milliseconds of the moment it was made, which never reach a field it
    // reads: none here.
    calendar.setTime(0.0, status);
    for (int part = 0; part < partCount; ++part) {
        walk.m_written[part] = walk.values(Part(part))[0] != ICAL_RECURRENCE_ARRAY_MAX;
    }
    calendar.set(start.year, start.month - 1, start.day, start.hour, start.minute, start.second);
    calendar.setMinimalDaysInFirstWeek(4);
    calendar.setFirstDayOfWeek(UCalendarDaysOfWeek(rule.week_start));
    const icaltimetype clockStart = walk.read();

    // Values the walk steps through that the rule leaves out are the start's (as the clock reads it).
    const int startFields[] = {clockStart.second, clockStart.minute, clockStart.hour};
    for (const Part part : {second, minute, hour}) {
        if (roleOf(rule.freq, part) == PartRole::expands && !walk.m_written[part]) {
            walk.values(part)[0] = short(startFields[part]);
        }
    }

    // The first time: the start, its smaller units set to their first listed values.
    const Part unit = walk.unitPart();
    const auto firstValue = [&](Part part, int own, int fromClock) {
        if (part == unit) {
            return own;
        }
        return walk.m_written[part] ? int(walk.values(part)[0]) : fromClock;
    };
    calendar.set(start.year, start.month - 1, start.day, firstValue(hour, start.hour, clockStart.hour),
                 firstValue(minute, start.minute, clockStart.minute),
                 firstValue(second, start.second, clockStart.second));
    const int startUnit[] = {start.second, start.minute, start.hour};
    const int clockUnit[] = {clockStart.second, clockStart.minute, clockStart.hour};
    if (rule.interval > 1) {
        // A start that the clock reads otherwise (in a gap) is moved onto the rule's steps from it.
        if (const int off = std::abs(startUnit[unit] - clockUnit[unit]) % rule.interval) {
            calendar.add(calendarField(unit), rule.interval - off, status);
        }
    }
    walk.m_last = walk.read();
    if (walk.m_last.year > kIcalLastYearWalked) {
        walk.m_ended = true;
        return walk;
    }

    const bool ownList = walk.m_written[unit];
    constexpr qint64 kUnitSeconds[] = {1, 60, 3600};
    constexpr qint64 kLargerSeconds[] = {60, 3600, kDaySeconds};
    walk.m_cycleSeconds =
        ownList ? kLargerSeconds[unit] : kUnitSeconds[unit] * std::max<qint64>(1, rule.interval);
    walk.m_cycleSpan = ownList ? kLargerSeconds[unit] : unit == second ? 0 : kUnitSeconds[unit];
    for (int part = second; part <= unit; ++part) {
        if (part < unit || ownList) {
            walk.m_timesPerCycle *= std::max<qint64>(1, listLength(walk.values(Part(part))));
        }
    }
    return walk;
}

icaltimetype IcalFineStepWalk::read() const {
    UErrorCode status = U_ZERO_ERROR;
    icaltimetype time = m_start;
    time.year = m_calendar->get(UCAL_YEAR, status);
    time.day = m_calendar->get(UCAL_DATE, status);
    time.month = 1 + m_calendar->get(UCAL_MONTH, status);
    time.hour = m_calendar->get(UCAL_HOUR_OF_DAY, status);
    time.minute = m_calendar->get(UCAL_MINUTE, status);
    time.second = m_calendar->get(UCAL_SECOND, status);
    return time;
}

qint64 IcalFineStepWalk::instant() const {
    UErrorCode status = U_ZERO_ERROR;
    return qint64(std::floor(m_calendar->getTime(status) / 1000.0));
}

qint64 IcalFineStepWalk::offsetAt(qint64 utc) const {
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0;
    int32_t dst = 0;
    m_zone->getOffset(double(utc) * 1000.0, false, raw, dst, status);
    return U_SUCCESS(status) ? (raw + dst) / 1000 : 0;
}

bool IcalFineStepWalk::stepUnit(Part part) {
    if (part != second && !stepUnit(Part(part - 1))) {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    short* list = values(part);
    const bool listed = list[0] != ICAL_RECURRENCE_ARRAY_MAX;
    const bool isUnit = part == unitPart();
    bool ranThrough = false;
    if (listed) {
        ++m_indexes[part];
        if (list[m_indexes[part]] == ICAL_RECURRENCE_ARRAY_MAX) {
            m_indexes[part] = 0;
            ranThrough = true;
        }
        m_calendar->set(calendarField(part), list[m_indexes[part]]);
    } else if (isUnit) {
        m_calendar->add(calendarField(part), m_rule.interval, status);
        m_atCycleStart = true;
    }
    if (listed && ranThrough && isUnit) {
        m_calendar->add(largerField(part), 1, status);
        m_atCycleStart = true;
    }
    return ranThrough;
}

void IcalFineStepWalk::stepRule() {
    m_atCycleStart = false;
    stepUnit(unitPart());
}

bool IcalFineStepWalk::narrows(Part part) const {
    return values(part)[0] != ICAL_RECURRENCE_ARRAY_MAX && roleOf(m_rule.freq, part) == PartRole::narrows;
}

bool IcalFineStepWalk::hasNarrowingParts() const {
    for (int part = 0; part < partCount; ++part) {
        if (part != unitPart() && part != setPosition && narrows(Part(part))) {
            return true;
        }
    }
    return false;
}

bool IcalFineStepWalk::fieldsPass(int secondValue, int minuteValue, int hourValue, int weekday,
                                  int monthDayValue, int monthValue, int yearDayValue) const {
    const std::pair<Part, int> checked[] = {
        {second, secondValue},     {minute, minuteValue}, {hour, hourValue},      {day, weekday},
        {monthDay, monthDayValue}, {month, monthValue},   {yearDay, yearDayValue}};
    return std::all_of(std::begin(checked), std::end(checked), [&](const std::pair<Part, int>& check) {
        return !narrows(check.first) || icalListHolds(values(check.first), check.second);
    });
}

bool IcalFineStepWalk::passesNarrowingParts() {
    const icaltimetype time = read();
    UErrorCode status = U_ZERO_ERROR;
    // libical reads the week number on the same clock and sets the clock back to its instant...
    const UDate saved = m_calendar->getTime(status);
    m_calendar->set(time.year, time.month - 1, time.day);
    const int weekNo = m_calendar->get(UCAL_WEEK_OF_YEAR, status);
    m_calendar->setTime(saved, status);
    // ...then sets the day's fields again to read its weekday and day of the year, which reads the
    // instant again from the wall-clock fields.
    m_calendar->set(UCAL_YEAR, time.year);
    m_calendar->set(UCAL_MONTH, time.month - 1);
    m_calendar->set(UCAL_DAY_OF_MONTH, time.day);
    const int weekday = m_calendar->get(UCAL_DAY_OF_WEEK, status);
    const int yearDayValue = m_calendar->get(UCAL_DAY_OF_YEAR, status);
    return fieldsPass(time.second, time.minute, time.hour, weekday, time.day, time.month, yearDayValue) &&
           (!narrows(weekNumber) || icalListHolds(values(weekNumber), weekNo));
}

bool IcalFineStepWalk::isCleanCycleStart(const icaltimetype& time) const {
    const int fields[] = {time.second, time.minute, time.hour};
    const Part unit = unitPart();
    for (int part = second; part <= unit; ++part) {
        const bool set = part < unit || m_written[unit];
        if (set && fields[part] != values(Part(part))[0]) {
            return false;
        }
    }
    return true;
}

qint64 IcalFineStepWalk::wallDropAfter(qint64 utc) const {
    // The clock may be set back once within the next cycle and a day.
    icu::TimeZoneTransition change;
    qint64 drop = 0;
    UDate after = double(utc) * 1000.0;
    while (m_zone->getNextTransition(after, false, change) &&
           change.getTime() / 1000.0 <= double(utc + m_cycleSeconds + kDaySeconds)) {
        after = change.getTime();
        const qint64 from = (change.getFrom()->getRawOffset() + change.getFrom()->getDSTSavings()) / 1000;
        const qint64 to = (change.getTo()->getRawOffset() + change.getTo()->getDSTSavings()) / 1000;
        drop = std::max(drop, from - to);
    }
    return drop;
}

qint64 IcalFineStepWalk::laterTimesFrom() const {
    return m_cycleWall - m_cycleSpan - m_cycleDrop;
}

bool IcalFineStepWalk::skipCycles(const icaltimetype& time) {
    if (!isCleanCycleStart(time)) {
        return false;
    }
    const bool narrowed = hasNarrowingParts();
    const bool counts = m_rule.count > 0;
    const qint64 at = instant();
    // Cycles can be passed over up to the first change of the clock's offset that one of them, or the
    // times set within it, comes near; here the wall clock is the instant plus one offset.
    qint64 bound = std::numeric_limits<qint64>::max();
    icu::TimeZoneTransition change;
    UDate after = double(at - m_cycleSpan - 2 * kDaySeconds) * 1000.0;
    while (m_zone->getNextTransition(after, false, change)) {
        after = change.getTime();
        const qint64 changeAt = qint64(std::floor(after / 1000.0));
        const qint64 from = (change.getFrom()->getRawOffset() + change.getFrom()->getDSTSavings()) / 1000;
        const qint64 to = (change.getTo()->getRawOffset() + change.getTo()->getDSTSavings()) / 1000;
        const qint64 reach = std::abs(to - from) + kChangeSlack;
        if (changeAt + reach >= at - m_cycleSpan) {
            bound = changeAt - reach;
            break;
        }
    }
    const qint64 offset = offsetAt(at);
    // libical ends the walk at UNTIL and in its last year: no cycle is passed over near either.
    const auto wallToInstant = [&](qint64 wall) { return wall - offset; };
    qint64 lastWall = icalClockDayNumber(kIcalLastYearWalked, 1, 1) * kDaySeconds;
    if (!icaltime_is_null_time(m_rule.until)) {
        icaltimetype until = m_rule.until;
        if (until.is_date) {
            until.hour = until.minute = until.second = 0;
        }
        lastWall = std::min(lastWall, wallSecondsOf(until));
    }
    bound = std::min(bound, wallToInstant(lastWall - kDaySeconds));
    // The furthest cycle start that can be landed on: every cycle before it lies clear of the bound.
    const qint64 mostCycles = divideDown(bound - m_cycleSpan - at - 1, m_cycleSeconds);
    if (mostCycles < 1) {
        return false;
    }

    qint64 cycles = 0;
    // Cycles whose times all come before the part of the walk that is wanted. With COUNT they are
    // counted: only where every time of a cycle is a start (no part narrows the walk, and the series'
    // start lies well behind).
    const qint64 startWall = wallSecondsOf(m_start);
    if (m_skipBeforeWall && (!counts || (!narrowed && at + offset - m_cycleSpan > startWall + kDaySeconds))) {
        const qint64 before =
            divideDown(*m_skipBeforeWall - m_cycleSpan - offset - at - 1, m_cycleSeconds) + 1;
        cycles = std::clamp<qint64>(before, 0, mostCycles);
        if (counts) {
            m_starts += cycles * m_timesPerCycle;
        }
    }
    // Then the cycles that the narrowing parts turn away whole.
    if (narrowed) {
        while (cycles < mostCycles && m_steps < m_passOverLimit) {
            ++m_steps;
            const qint64 wall = at + cycles * m_cycleSeconds + offset;
            const WallFields fields = wallFieldsOf(wall);
            const bool monthFails = narrows(month) && !icalListHolds(values(month), fields.date.month);
            const bool dayFails = (narrows(day) && !icalListHolds(values(day), fields.date.weekday)) ||
                                  (narrows(monthDay) && !icalListHolds(values(monthDay), fields.date.day)) ||
                                  (narrows(yearDay) && !icalListHolds(values(yearDay), fields.date.yearDay));
            const bool hourFails =
                narrows(hour) && unitPart() != hour && !icalListHolds(values(hour), fields.hour);
            const bool minuteFails =
                narrows(minute) && unitPart() != minute && !icalListHolds(values(minute), fields.minute);
            if (!monthFails && !dayFails && !hourFails && !minuteFails) {
                break;
            }
            const qint64 nextWall =
                nextPossibleWall(fields, monthFails, dayFails, hourFails, values(hour), values(minute));
            cycles = std::min(
                mostCycles, std::max(cycles + 1, divideDown(nextWall - offset - at - 1, m_cycleSeconds) + 1));
        }
    }
    if (cycles < 1) {
        return false;
    }
    ++m_steps;
    UErrorCode status = U_ZERO_ERROR;
    m_calendar->setTime(double(at + cycles * m_cycleSeconds) * 1000.0, status);
    return true;
}

std::optional<IcalFineStepWalk::Step> IcalFineStepWalk::next() {
    if (m_ended) {
        return std::nullopt;
    }
    ++m_steps;
    const bool hasUntil = !icaltime_is_null_time(m_rule.until);
    if (m_atFirst) {
        m_atFirst = false;
    } else {
        if (m_rule.count > 0 && m_starts >= m_rule.count) {
            m_ended = true;
            return std::nullopt;
        }
        stepRule();
        m_last = read();
        if (m_atCycleStart) {
            while (skipCycles(m_last)) {
                m_last = read();
            }
            if (m_rule.count > 0 && m_starts >= m_rule.count) {
                m_ended = true;  // the cycles passed over held the last of the counted starts
                return std::nullopt;
            }
        }
        if (m_last.year > kIcalLastYearWalked) {
            m_ended = true;
            return std::nullopt;
        }
    }
    if (hasUntil && icaltime_compare(m_last, m_rule.until) > 0) {
        m_ended = true;
        return std::nullopt;
    }
    if (m_atCycleStart) {
        const qint64 at = instant();
        // Where a change of half an hour meets an hourly step, libical's walk can come back to where it
        // was (01:01 plus an hour reads 01:31 in the hour repeated, whose minute set back to 01 is the
        // first pass again): it gives that time again and again, and no later one.
        const auto seen =
            m_recentCycleStarts.begin() + qint64(std::min(m_cycleStartsSeen, m_recentCycleStarts.size()));
        if (std::find(m_recentCycleStarts.begin(), seen, at) != seen) {
            m_ended = true;
            return std::nullopt;
        }
        m_recentCycleStarts[m_cycleStartsSeen++ % m_recentCycleStarts.size()] = at;
        m_cycleWall = wallSecondsOf(m_last);
        m_cycleDrop = wallDropAfter(at);
    }
    const bool isStart = icaltime_compare(m_last, m_start) >= 0 && passesNarrowingParts();
    if (isStart) {
        ++m_starts;
    }
    return Step{m_last, isStart};
}
