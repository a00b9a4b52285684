#include "platform/ical_clock_steps.h"

#include "platform/ical_fine_step_walk.h"
#include "platform/ical_walk_clock.h"
#include "platform/ical_zones.h"

#include <unicode/basictz.h>
#include <unicode/gregocal.h>
#include <unicode/tztrans.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

qint64 offsetAt(const icu::BasicTimeZone& zone, qint64 utc) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0;
    int32_t dst = 0;
    zone.getOffset(static_cast<UDate>(utc) * 1000.0, false, raw, dst, status);
    return U_SUCCESS(status) ? (raw + dst) / 1000 : 0;
}

qint64 transitionOffset(const icu::TimeZoneRule* rule) {
    return rule ? (rule->getRawOffset() + rule->getDSTSavings()) / 1000 : 0;
}

qint64 floorDiv(qint64 value, qint64 by) {
    return value / by - (value % by != 0 && (value < 0) != (by < 0) ? 1 : 0);
}

}  // namespace

qint64 icalFineStepUnitSeconds(icalrecurrencetype_frequency frequency) {
    switch (frequency) {
        case ICAL_SECONDLY_RECURRENCE:
            return 1;
        case ICAL_MINUTELY_RECURRENCE:
            return 60;
        case ICAL_HOURLY_RECURRENCE:
            return 3600;
        default:
            return 0;
    }
}

std::optional<IcalClockSteps> IcalClockSteps::make(const icalrecurrencetype& rule, const icaltimetype& start,
                                                   qint64 horizonUtc) {
    const qint64 unit = icalFineStepUnitSeconds(rule.freq);
    if (unit == 0 || start.is_date || rule.interval < 1 || icaltime_is_null_time(start)) {
        return std::nullopt;
    }
    for (const short* part : {rule.by_second, rule.by_minute, rule.by_hour, rule.by_day, rule.by_month_day,
                              rule.by_year_day, rule.by_week_no, rule.by_month, rule.by_set_pos}) {
        if (part[0] != ICAL_RECURRENCE_ARRAY_MAX) {
            return std::nullopt;
        }
    }
    const std::shared_ptr<const icu::BasicTimeZone> zone = icalWalkClockZone(start);
    if (!zone) {
        return std::nullopt;
    }

    IcalClockSteps steps;
    steps.m_zone = zone;
    steps.m_startZone = start.zone;
    steps.m_rule = rule;
    steps.m_step = unit * rule.interval;

    // A wall-clock time as ICU reads it: of two instants the later, a skipped time with the offset before
    // the change.
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(*zone, status);
    const auto clockReading = [&](const icaltimetype& wall) -> std::optional<qint64> {
        calendar.clear();
        calendar.set(wall.year, wall.month - 1, wall.day, wall.hour, wall.minute, wall.second);
        const UDate millis = calendar.getTime(status);
        return U_SUCCESS(status) ? std::optional(static_cast<qint64>(millis / 1000.0)) : std::nullopt;
    };
    std::optional<qint64> clock = clockReading(start);
    if (!clock) {
        return std::nullopt;
    }
    const icaltimetype read = steps.wallClockAt(*clock);
    qint64 index = 0;
    if (read.year != start.year || read.month != start.month || read.day != start.day ||
        read.hour != start.hour || read.minute != start.minute || read.second != start.second) {
        // A start that the clocks skip: libical sets its first time from the clock's reading of it, with
        // the smaller units of that reading, and sets those units again at each step, which may land in
        // the gap once more. Its times are taken from its own set-up until one has the units of the
        // reading, from which every step is the rule's; COUNT and UNTIL end the steps below, as for any
        // start.
        icalrecurrencetype endless = rule;
        endless.count = 0;
        endless.until = icaltime_null_time();
        std::optional<IcalFineStepWalk> setUp = IcalFineStepWalk::make(endless, start);
        const auto settled = [&](const icaltimetype& time) {
            return rule.freq == ICAL_SECONDLY_RECURRENCE ||
                   (time.second == read.second &&
                    (rule.freq == ICAL_MINUTELY_RECURRENCE || time.minute == read.minute));
        };
        constexpr int kMostUnsettledTimes = 4;
        for (;; ++index) {
            const std::optional<IcalFineStepWalk::Step> step = setUp ? setUp->next() : std::nullopt;
            clock = step && step->isStart ? clockReading(step->time) : std::nullopt;
            if (!clock || index == kMostUnsettledTimes) {
                return std::nullopt;
            }
            if (settled(step->time)) {
                break;
            }
            steps.m_anchors.emplace_back(index, *clock);
        }
    }
    steps.m_anchors.emplace_back(index, *clock);

    // Every change of offset up to the horizon: one that sets the clocks back by d repeats the stretch
    // [change - d, change); a step landing there is read at its second pass, d later.
    qint64 at = *clock;
    UDate after = static_cast<UDate>(at) * 1000.0;
    icu::TimeZoneTransition change;
    while (zone->getNextTransition(after, false, change) && change.getTime() / 1000.0 <= double(horizonUtc)) {
        after = change.getTime();
        const qint64 changeUtc = static_cast<qint64>(after / 1000.0);
        const qint64 shift = transitionOffset(change.getTo()) - transitionOffset(change.getFrom());
        if (shift % unit != 0) {
            return std::nullopt;
        }
        if (shift >= 0 || changeUtc + shift <= at) {
            continue;
        }
        const qint64 repeatedFrom = changeUtc + shift;
        const qint64 stepsToIt = (repeatedFrom - at + steps.m_step - 1) / steps.m_step;
        if (at + stepsToIt * steps.m_step < changeUtc) {
            index += stepsToIt;
            at += stepsToIt * steps.m_step - shift;
            steps.m_anchors.emplace_back(index, at);
        }
    }
    return steps;
}

qint64 IcalClockSteps::clockInstant(qint64 index) const {
    const auto anchor = std::prev(std::upper_bound(
        m_anchors.begin(), m_anchors.end(), index,
        [](qint64 wanted, const std::pair<qint64, qint64>& at) { return wanted < at.first; }));
    return anchor->second + (index - anchor->first) * m_step;
}

qint64 IcalClockSteps::firstIndexFrom(qint64 clockUtc) const {
    // The last anchor not after the instant; the walk from it reaches the instant unless the next anchor
    // (which lies after it) comes first.
    auto next = std::upper_bound(
        m_anchors.begin(), m_anchors.end(), clockUtc,
        [](qint64 wanted, const std::pair<qint64, qint64>& at) { return wanted < at.second; });
    if (next == m_anchors.begin()) {
        return 0;
    }
    const auto& [index, clock] = *std::prev(next);
    const qint64 reached = index - floorDiv(clock - clockUtc, m_step);
    return next == m_anchors.end() ? reached : std::min(reached, next->first);
}

icaltimetype IcalClockSteps::wallClockAt(qint64 clockUtc) const {
    icaltimetype wall = icaltime_from_timet_with_zone(
        static_cast<time_t>(clockUtc + offsetAt(*m_zone, clockUtc)), 0, nullptr);
    wall.zone = static_cast<const icaltimezone*>(m_startZone);
    return wall;
}

qint64 IcalClockSteps::wallSeconds(qint64 index) const {
    const qint64 clock = clockInstant(index);
    return clock + offsetAt(*m_zone, clock);
}

qint64 IcalClockSteps::firstIndexAtWall(qint64 wall) const {
    // The walk's clock is a zone's, whose wall-clock times lie within a day of its instants.
    qint64 low = firstIndexFrom(wall - 2 * 86400);
    qint64 high = std::max(low, firstIndexFrom(wall + 2 * 86400));
    while (low < high) {
        const qint64 middle = low + (high - low) / 2;
        if (wallSeconds(middle) < wall) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

qint64 IcalClockSteps::endIndex(qint64 beyond) const {
    const qint64 end = m_rule.count > 0 ? m_rule.count : std::numeric_limits<qint64>::max();
    if (icaltime_is_null_time(m_rule.until)) {
        return end;
    }
    const qint64 wanted = std::min(end, beyond);
    // libical ends the walk at the first start that compares after UNTIL. A floating UNTIL or a date is
    // compared with the start's wall-clock time as written, which rises with the index. A UTC one is
    // compared with the start read in the start's zone, which reads the times a change of offset skips
    // out of order (an hour early, before those just ahead of the gap): only past the zone's offsets
    // around UNTIL do all starts compare after it, and up to there each start is compared.
    auto* zone = const_cast<icaltimezone*>(static_cast<const icaltimezone*>(m_startZone));
    if (icaltime_is_utc(m_rule.until) && zone && zone != icaltimezone_get_utc_timezone()) {
        const qint64 until = icaltime_as_timet(m_rule.until);
        const IcalOffsetRange offsets = icalOffsetsAround(zone, until);
        const qint64 allAfter = firstIndexAtWall(until + offsets.most + 1);
        for (qint64 index = firstIndexAtWall(until + offsets.least + 1); index < std::min(allAfter, wanted);
             ++index) {
            if (icaltime_compare(wallClock(index), m_rule.until) > 0) {
                return index;
            }
        }
        return allAfter < wanted ? allAfter : end;
    }
    qint64 low = 0;
    qint64 high = wanted;
    while (low < high) {
        const qint64 middle = low + (high - low) / 2;
        if (icaltime_compare(wallClock(middle), m_rule.until) > 0) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low < wanted ? low : end;
}
