#include "logic/series_exactness.h"

#include "logic/series_rule_parts.h"
#include "platform/ical_clock_days.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <numeric>
#include <set>
#include <tuple>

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
// year for a sample; to the end of `lastYear` where every kind of year is walked by then), or to where
// the walk of the local store ends, its moved place still within it.
WallTime reachOf(const WallTime& start, int days, bool sample, const std::optional<int>& lastYear) {
    const QDate walkEnd = QDate(kIcalLastYearWalked, 1, 1).addDays(-(std::abs(days) + 2));
    const int years = sample ? kSampleYears : kCalendarTurnYears;
    QDate reach = std::min(start.date.addYears(years), walkEnd);
    if (lastYear && !sample) {
        reach = std::min(reach, QDate(*lastYear, 12, 31));
    }
    return {reach, QTime(23, 59, 59)};
}

// In how many years a rule of months or years comes back to the same months: INTERVAL=2 of months every
// year, of years every second one. None for rules of weeks, days or shorter.
std::optional<int> yearsOfSteps(const Parts::RuleParts& parts) {
    const int interval = std::max(1, parts.interval());
    if (parts.isFrequency(Parts::kYearly)) {
        return interval;
    }
    if (parts.isFrequency(Parts::kMonthly)) {
        return interval / std::gcd(interval, 12);
    }
    return std::nullopt;
}

// Where the moved meetings of a rule of months (years) would put more into one period than any held.
std::optional<Crowding> crowdingOf(const std::vector<WallTime>& sources, const Forms::Move& move,
                                   bool ofYears) {
    const auto periodOf = [ofYears](const QDate& day) {
        return ofYears ? qint64(day.year()) : qint64(day.year()) * 12 + day.month() - 1;
    };
    std::map<qint64, int> held;
    // Each period's moved meetings, each once (two meetings of a day made all-day are one), with the
    // meeting each came from.
    std::map<qint64, std::map<WallTime, WallTime>> moved;
    for (const WallTime& source : sources) {
        ++held[periodOf(source.date)];
        const WallTime target = move.applied(source);
        moved[periodOf(target.date)].try_emplace(target, source);
    }
    int most = 0;
    for (const auto& [period, count] : held) {
        most = std::max(most, count);
    }
    // The one the moved meeting would go to, else the first at or after its own, else the first.
    const qint64 draggedPeriod = periodOf(move.from.date);
    const qint64 droppedPeriod = periodOf(move.applied(move.from).date);
    std::optional<qint64> crowded;
    for (const auto& [period, meetings] : moved) {
        if (int(meetings.size()) <= most) {
            continue;
        }
        if (period == droppedPeriod) {
            crowded = period;
            break;
        }
        if (!crowded || (*crowded < draggedPeriod && period >= draggedPeriod)) {
            crowded = period;
        }
    }
    if (!crowded) {
        return std::nullopt;
    }
    const std::map<WallTime, WallTime>& meetings = moved.at(*crowded);
    // The moved meeting where it is one of them, from another month (year).
    const auto fromElsewhere = [&](const auto& meeting) { return periodOf(meeting.second.date) != *crowded; };
    auto visitor = std::find_if(meetings.cbegin(), meetings.cend(), [&](const auto& meeting) {
        return meeting.second == move.from && fromElsewhere(meeting);
    });
    if (visitor == meetings.cend()) {
        visitor = std::find_if(meetings.cbegin(), meetings.cend(), fromElsewhere);
    }
    const auto own = std::find_if(meetings.cbegin(), meetings.cend(), [&](const auto& meeting) {
        return periodOf(meeting.second.date) == *crowded;
    });
    const auto companion = own != meetings.cend()
                               ? own
                               : std::find_if(meetings.cbegin(), meetings.cend(), [&](const auto& meeting) {
                                     return meeting.first != visitor->first;
                                 });
    const QDate first =
        ofYears ? QDate(int(*crowded), 1, 1) : QDate(int(*crowded / 12), int(*crowded % 12) + 1, 1);
    return Crowding{first, ofYears, visitor->second, visitor->first, companion->second, companion->first};
}

}  // namespace

std::optional<int> yearsOfEveryKind(const QString& rule, int firstYear, int days) {
    const Parts::RuleParts parts = Parts::RuleParts::ofLine(rule);
    const std::optional<int> steps = parts.has(Parts::kByWeekNo) ? std::nullopt : yearsOfSteps(parts);
    if (!steps) {
        return std::nullopt;
    }
    // The years either side of its own a moved meeting may land in.
    const int beside = std::abs(days) / 365 + 1;
    // A year's kind: the weekday it begins on, which of it and the years beside it are leap years, and
    // its place among the rule's steps of years.
    const auto kindOf = [&](int year) {
        quint64 leaps = 0;
        for (int other = year - beside; other <= year + beside; ++other) {
            leaps = leaps << 1 | (QDate::isLeapYear(other) ? 1 : 0);
        }
        return std::tuple{QDate(year, 1, 1).dayOfWeek(), leaps,
                          ((year - firstYear) % *steps + *steps) % *steps};
    };
    // The years before are walked from the series' start (and the moved series' start beside it).
    const int steady = firstYear + beside + 1;
    std::set<std::tuple<int, quint64, int>> kinds;
    for (int year = steady; year < steady + kCalendarTurnYears; ++year) {
        kinds.insert(kindOf(year));
    }
    std::set<std::tuple<int, quint64, int>> walked;
    int year = steady;
    while (walked.size() < kinds.size()) {
        walked.insert(kindOf(year++));
    }
    return year - 1 + beside;
}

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
    const Parts::RuleParts parts = Parts::RuleParts::ofLine(rule);
    const bool ends = Forms::countOf(rule) || !Forms::untilOf(rule).isEmpty();
    const bool sample = sampleOnly || (!ends && parts.ofFineSteps());
    const std::optional<int> lastYear =
        ends ? std::nullopt : yearsOfEveryKind(rule, start.date.year(), move.days());
    if (lastYear) {
        m_kindsOf = yearsOfSteps(parts);
    }
    WallTime reach = reachOf(start, move.days(), sample, lastYear);
    if (move.toPlace) {
        // Each goes to a day of its own month: the whole of the last one.
        reach.date = QDate(reach.date.year(), reach.date.month(), reach.date.daysInMonth());
    }
    const StartsWithinEnds walked = startsWithinEnds({rule}, start, allDay, zone, reach);
    m_sources = walked.starts;
    m_complete = walked.ended && !m_sources.empty() && !sample;
    for (const WallTime& source : m_sources) {
        m_targets.push_back(move.applied(source));
    }
    m_targets.erase(std::unique(m_targets.begin(), m_targets.end()), m_targets.end());
    // Meetings moved to a place in their months stay in them: the reach's month holds the last.
    m_targetReach = move.toPlace ? reach : move.applied(reach);
    if (parts.isFrequency(Parts::kMonthly) || parts.isFrequency(Parts::kYearly)) {
        m_crowding = crowdingOf(m_sources, move, parts.isFrequency(Parts::kYearly));
    }
}

MovedMeetings::Made MovedMeetings::madeBy(const QString& movedRule, const WallTime& movedStart,
                                          bool movedAllDay, const QTimeZone& movedZone) const {
    if (m_crowding) {
        return Made::otherwise;
    }
    // A walk over the years of every kind proves only a rule whose steps of years come back with the
    // old one's.
    bool proven = m_complete;
    if (m_kindsOf) {
        const Parts::RuleParts parts = Parts::RuleParts::ofLine(movedRule);
        const std::optional<int> steps = parts.has(Parts::kByWeekNo) ? std::nullopt : yearsOfSteps(parts);
        proven = proven && steps && *m_kindsOf % *steps == 0;
    }
    BoundedRuleWalk walk(movedRule, movedStart, movedAllDay, movedZone);
    size_t made = 0;
    for (std::optional<WallTime> next = walk.next(); next && *next <= m_targetReach; next = walk.next()) {
        if (made == m_targets.size()) {
            return proven ? Made::otherwise : Made::unknown;  // the sample may end short of it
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
    return proven ? Made::exactly : Made::unknown;
}

}  // namespace SeriesRules::Exactness
