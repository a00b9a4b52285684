#pragma once

#include "logic/series_rule_forms.h"
#include "logic/series_walk.h"

#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>
#include <vector>

// Whether a rule written for a moved series makes every meeting of the rule it came from, each as far on
// as the moved one went, and no other: checked start by start against the old rule's meetings, over the
// whole run of a rule that ends, else over a whole turn of the Gregorian calendar (400 years, 146,097 days,
// 20,871 weeks), after which every rule of days, weeks, months and years makes the same days again, or as
// far as the local store's walk goes.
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
    // Whether the meetings walked prove a rule exact: the walk reached the rule's end, or a turn of the
    // calendar of a rule of days or longer (not its most steps first). An open-ended rule of hours, minutes
    // or seconds is walked for a year only, where a rule that is not exact shows it.
    [[nodiscard]] bool complete() const { return m_complete; }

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
};

}  // namespace SeriesRules::Exactness
