#pragma once

#include "logic/series_rule_forms.h"
#include "logic/series_walk.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>
#include <vector>

// Whether a rule written for a moved series makes every meeting of the rule it came from, each as far on
// as the moved one went (or at its place in its month, for a move to a weekday's place), and no other:
// checked start by start against the old rule's meetings, over the whole run of a rule that ends, else over
// a whole turn of the Gregorian calendar (400 years, 146,097 days, 20,871 weeks), after which every rule of
// days, weeks, months and years makes the same days again, or as far as the local store's walk goes. An
// open-ended rule of months or years is walked over the years that hold every kind of year of the turn (a
// rule of months makes the same meetings in every year that begins on the same weekday, is a leap year or
// not, and lies at the same place among its steps of years), and one of days or weeks on weekdays alone
// over a few of its turns, which say the same. A series of months stays one: where the moved meetings
// would put more of them into one month (for a rule of years, one year) than any month held before (see
// `crowding()`), no rule of them is to be written.
namespace SeriesRules::Exactness {

// The starts of a rule line from `start` within its COUNT and UNTIL, one after the other (RRULE's COUNT
// counts the starts an EXDATE removes too).
class BoundedRuleWalk {
public:
    BoundedRuleWalk(const QString& rule, const WallTime& start, bool allDay, const QTimeZone& zone);

    [[nodiscard]] std::optional<WallTime> next();
    // Whether the walk ended at its most steps, with starts left.
    [[nodiscard]] bool cut() const { return m_walk.cut(); }

private:
    RuleWalk m_walk;
    std::optional<int> m_count;
    std::optional<RuleTime> m_until;
    QTimeZone m_zone;
    bool m_allDay = false;
    int m_made = 0;
};

// The starts rule lines make within their COUNT and UNTIL, sorted and each once, up to `last` (to their
// ends where none); `ended` where each rule's walk reached its end, or `last`.
struct StartsWithinEnds {
    std::vector<WallTime> starts;
    bool ended = true;
};

[[nodiscard]] StartsWithinEnds startsWithinEnds(const QStringList& rules, const WallTime& start, bool allDay,
                                                const QTimeZone& zone, const std::optional<WallTime>& last);

// Where the moved meetings of a rule of months or years would put more of them into one month (year) than
// any held before: that month (year), and two of the meetings it would hold, one come from another.
struct Crowding {
    QDate period;  // its first day
    bool ofYears = false;
    WallTime visitorFrom;  // a meeting of another month (year) and where it would go
    WallTime visitorTo;
    WallTime companionFrom;  // another it would hold: its own where it keeps one
    WallTime companionTo;

    bool operator==(const Crowding&) const = default;
};

// How the meetings of an open-ended rule come back: a rule of months or years makes the same ones in each
// year of one kind every so many years (INTERVAL=2 of months every year, of years every second one); a
// rule of days or weeks on weekdays alone (no months, days of the month or of the year, or weeks of the
// year) the same ones every so many days (a week, for every Monday; 14 days, every second Monday).
struct Recurrence {
    bool inYears = false;
    int length = 1;
};

// One rule of a series and its meetings as far as the check goes, with where each goes in the move.
class MovedMeetings {
public:
    // `sampleOnly`: a year of its meetings, enough to say why no rule makes them, which proves nothing.
    MovedMeetings(const QString& rule, const WallTime& start, bool allDay, const QTimeZone& zone,
                  const Forms::Move& move, bool sampleOnly = false);

    // The rule's starts within its ends, as far as the check goes.
    [[nodiscard]] const std::vector<WallTime>& sources() const { return m_sources; }
    // Each of them moved, sorted and each once (two times of one day made all-day are that day).
    [[nodiscard]] const std::vector<WallTime>& targets() const { return m_targets; }
    // How far the targets go: every one up to it is among them.
    [[nodiscard]] const WallTime& targetReach() const { return m_targetReach; }
    // Whether the meetings walked prove a rule exact: the walk reached the rule's end, or, for an
    // open-ended rule of days or longer, went far enough (not its most steps first): over the years of every
    // kind of year of a turn of the calendar for a rule of months or years, a few turns of one of days or
    // weeks on weekdays alone, else a whole turn. An open-ended rule of hours, minutes or seconds is walked
    // for a year only, where a rule that is not exact shows it.
    [[nodiscard]] bool complete() const { return m_complete; }

    // Where the targets would put more meetings into one month (year) than any held, for a rule of months
    // (years); the first such at or after the moved one's, else the first. No rule of such targets keeps a
    // series of months one: ask this before madeBy.
    [[nodiscard]] const std::optional<Crowding>& crowding() const { return m_crowding; }

    enum class Made {
        exactly,    // just the targets
        otherwise,  // a meeting lost, gained or misplaced
        unknown,    // as far as walked, just the targets, but the walk proves nothing more
    };
    // Whether `movedRule`, walked from the moved series' start within its own ends, makes just the targets
    // up to the place of the check's reach.
    [[nodiscard]] Made madeBy(const QString& movedRule, const WallTime& movedStart, bool movedAllDay,
                              const QTimeZone& movedZone) const;

private:
    std::vector<WallTime> m_sources;
    std::vector<WallTime> m_targets;
    WallTime m_targetReach;
    bool m_complete = false;
    // Where the rule was walked short of a turn of the calendar, how it comes back: a moved rule that does
    // not come back with it is not proved by that walk.
    std::optional<Recurrence> m_recurs;
    std::optional<Crowding> m_crowding;
};

}  // namespace SeriesRules::Exactness
