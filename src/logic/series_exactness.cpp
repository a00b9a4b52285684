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
// year for a sample; to `last` where every meeting after it repeats one walked, which a sample too need
// not pass), or to where the walk of the local store ends, its moved place still within it.
WallTime reachOf(const WallTime& start, int days, bool sample, const std::optional<QDate>& last) {
    const QDate walkEnd = QDate(kIcalLastYearWalked, 1, 1).addDays(-(std::abs(days) + 2));
    const int years = sample ? kSampleYears : kCalendarTurnYears;
    QDate reach = std::min(start.date.addYears(years), walkEnd);
    if (last) {
        reach = std::min(reach, *last);
    }
    return {reach, QTime(23, 59, 59)};
}

// How the meetings of an open-ended rule come back (see Recurrence); none for other rules.
std::optional<Recurrence> recurrenceOf(const Parts::RuleParts& parts) {
    const int interval = std::max(1, parts.interval());
    if (parts.has(Parts::kByWeekNo)) {
        return std::nullopt;
    }
    if (parts.isFrequency(Parts::kYearly)) {
        return Recurrence{true, interval};
    }
    if (parts.isFrequency(Parts::kMonthly)) {
        return Recurrence{true, interval / std::gcd(interval, 12)};
    }
    const bool weekly = parts.isFrequency(Parts::kWeekly);
    if ((!weekly && !parts.isFrequency(QLatin1StringView("DAILY"))) || parts.has(Parts::kByMonth) ||
        parts.has(Parts::kByMonthDay) || parts.has(Parts::kByYearDay)) {
        return std::nullopt;
    }
    constexpr int kWeekLength = 7;
    if (weekly) {
        return Recurrence{false, kWeekLength * interval};
    }
    return Recurrence{false, parts.has(Parts::kByDay) ? std::lcm(kWeekLength, interval) : interval};
}

// The last day to walk an open-ended rule from `start`, moved `days` days, that comes back as `recurs`
// says, so that every meeting after it repeats one walked, and so does every moved one: for a rule of
// months or years, where every kind of year a turn of the calendar holds has been walked, with the years
// beside it (a meeting moved a few days lands in a year beside its own) and its place among the rule's
// steps of years; for a rule of days or weeks, two of its turns past the start and the move.
QDate lastDayOfEveryKind(const Recurrence& recurs, const WallTime& start, int days) {
    const int beside = std::abs(days) / 365 + 1;
    if (!recurs.inYears) {
        return start.date.addDays(2 * (qint64(recurs.length) + std::abs(days)) + 7);
    }
    const int firstYear = start.date.year();
    const int steps = recurs.length;
    // A year's kind: the weekday it begins on, which of it and the years beside it are leap years, and
    // its place among the rule's steps of years.
    const auto kindOf = [&](int year) {
        quint64 leaps = 0;
        for (int other = year - beside; other <= year + beside; ++other) {
            leaps = leaps << 1 | (QDate::isLeapYear(other) ? 1 : 0);
        }
        return std::tuple{QDate(year, 1, 1).dayOfWeek(), leaps, ((year - firstYear) % steps + steps) % steps};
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
    return QDate(year - 1 + beside, 12, 31);
}

// Where the moved meetings of a rule of months (years) would put more into one period than any held.
std::optional<Crowding> crowdingOf(const std::vector<WallTime>& sources, const Forms::Move& move,
                                   bool ofYears) {
    // A period by its first day.
    const auto periodOf = [ofYears](const QDate& day) {
        return QDate(day.year(), ofYears ? 1 : day.month(), 1);
    };
    std::map<QDate, int> held;
    // Each period's moved meetings, each once (two meetings of a day made all-day are one), with the
    // meeting each came from.
    std::map<QDate, std::map<WallTime, WallTime>> moved;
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
    const QDate draggedPeriod = periodOf(move.from.date);
    const QDate droppedPeriod = periodOf(move.applied(move.from).date);
    std::optional<QDate> crowded;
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
    return Crowding{*crowded, ofYears, visitor->second, visitor->first, companion->second, companion->first};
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
    const Parts::RuleParts parts = Parts::RuleParts::ofLine(rule);
    const bool ends = Forms::countOf(rule) || !Forms::untilOf(rule).isEmpty();
    const bool sample = sampleOnly || (!ends && parts.ofFineSteps());
    const std::optional<Recurrence> recurs = ends ? std::nullopt : recurrenceOf(parts);
    std::optional<QDate> last;
    if (recurs) {
        last = lastDayOfEveryKind(*recurs, start, move.days());
    }
    m_recurs = recurs;
    WallTime reach = reachOf(start, move.days(), sample, last);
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
    // A walk short of a turn of the calendar proves only a rule that comes back with the old one.
    bool proven = m_complete;
    if (m_recurs) {
        const std::optional<Recurrence> recurs = recurrenceOf(Parts::RuleParts::ofLine(movedRule));
        proven = proven && recurs && recurs->inYears == m_recurs->inYears &&
                 m_recurs->length % recurs->length == 0;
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
