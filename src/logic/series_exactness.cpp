#include "logic/series_exactness.h"

#include "logic/series_rule_parts.h"
#include "platform/ical_clock_days.h"

#include <algorithm>
#include <cstdlib>

namespace SeriesRules::Exactness {

namespace {

// A whole turn of the Gregorian calendar: its days, weeks, months and weekdays come back in this many years.
constexpr int kCalendarTurnYears = 400;

QDateTime instantOfStart(const WallTime& wall, const QTimeZone& zone, bool allDay) {
    return allDay ? wall.date.startOfDay(zone) : instantOf(wall, zone);
}

// How far the meetings of a sample (of an open-ended rule of hours, minutes or seconds) are walked.
constexpr int kSampleYears = 1;

// How far the check walks a rule that starts at `start` and moves `days` days: a turn of the calendar (a
// year for a sample), or to where the walk of the local store ends, its
// moved place still within it.
WallTime reachOf(const WallTime& start, int days, bool sample) {
    const QDate walkEnd = QDate(kIcalLastYearWalked, 1, 1).addDays(-(std::abs(days) + 2));
    const int years = sample ? kSampleYears : kCalendarTurnYears;
    return {std::min(start.date.addYears(years), walkEnd), QTime(23, 59, 59)};
}

}  // namespace

BoundedRuleWalk::BoundedRuleWalk(const QString& rule, const WallTime& start, bool allDay,
                                 const QTimeZone& zone)
    : m_walk({rule}, start, allDay),
      m_count(Forms::countOf(rule)),
      m_until(readRuleTime(Forms::untilOf(rule), zone)),
      m_zone(zone),
      m_allDay(allDay) {}

std::optional<WallTime> BoundedRuleWalk::next() {
    if (m_count && m_made >= *m_count) {
        return std::nullopt;
    }
    const std::optional<WallTime> next = m_walk.next();
    if (!next) {
        return std::nullopt;
    }
    if (m_until && (m_until->form == RuleTime::Form::date
                        ? m_until->date < next->date
                        : m_until->instant < instantOfStart(*next, m_zone, m_allDay))) {
        return std::nullopt;
    }
    ++m_made;
    return next;
}

StartsWithinEnds startsWithinEnds(const QStringList& rules, const WallTime& start, bool allDay,
                                  const QTimeZone& zone, const std::optional<WallTime>& last) {
    StartsWithinEnds within;
    for (const QString& line : rules) {
        if (!last && !Forms::countOf(line) && Forms::untilOf(line).isEmpty()) {
            within.ended = false;  // no end to walk to
            continue;
        }
        BoundedRuleWalk walk(line, start, allDay, zone);
        for (std::optional<WallTime> next = walk.next(); next && (!last || *next <= *last);
             next = walk.next()) {
            within.starts.push_back(*next);
        }
        within.ended = within.ended && !walk.cut();
    }
    std::sort(within.starts.begin(), within.starts.end());
    within.starts.erase(std::unique(within.starts.begin(), within.starts.end()), within.starts.end());
    return within;
}

MovedMeetings::MovedMeetings(const QString& rule, const WallTime& start, bool allDay, const QTimeZone& zone,
                             const Forms::Move& move, bool sampleOnly) {
    const bool ends = Forms::countOf(rule) || !Forms::untilOf(rule).isEmpty();
    const bool sample = sampleOnly || (!ends && Parts::RuleParts::ofLine(rule).ofFineSteps());
    const WallTime reach = reachOf(start, move.days(), sample);
    const StartsWithinEnds walked = startsWithinEnds({rule}, start, allDay, zone, reach);
    m_sources = walked.starts;
    m_complete = walked.ended && !m_sources.empty() && !sample;
    for (const WallTime& source : m_sources) {
        m_targets.push_back(move.applied(source));
    }
    m_targets.erase(std::unique(m_targets.begin(), m_targets.end()), m_targets.end());
    m_targetReach = move.applied(reach);
}

MovedMeetings::Made MovedMeetings::madeBy(const QString& movedRule, const WallTime& movedStart,
                                          bool movedAllDay, const QTimeZone& movedZone) const {
    BoundedRuleWalk walk(movedRule, movedStart, movedAllDay, movedZone);
    size_t made = 0;
    for (std::optional<WallTime> next = walk.next(); next && *next <= m_targetReach; next = walk.next()) {
        if (made == m_targets.size()) {
            return m_complete ? Made::otherwise : Made::unknown;  // the sample may end short of it
        }
        if (!(m_targets[made] == *next)) {
            return Made::otherwise;
        }
        ++made;
    }
    if (walk.cut()) {
        return Made::unknown;
    }
    if (made != m_targets.size()) {
        return Made::otherwise;
    }
    return m_complete ? Made::exactly : Made::unknown;
}

}  // namespace SeriesRules::Exactness
