#pragma once

#include "logic/series_rule_forms.h"
#include "logic/series_walk.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Where each start of a series' rules goes in the series it was moved to: by rank for rules of days and
// weeks, by its month (year) and its order among that month's starts for rules of months and years, or as
// many days on as the moved one went for rules of months that say so.
namespace SeriesRules::Placing {

// The starts of rules walked from a start, as far as asked.
struct Walked {
    std::vector<WallTime> starts;
    bool cut = false;  // the walk stopped at its most steps, short of where it was to go

    [[nodiscard]] std::optional<size_t> indexOf(const WallTime& wall) const;
};

// The starts of `rules` from `start` up to and with the first for which `last` holds (given the start
// and how many have been walked), or to their end.
[[nodiscard]] Walked walkUntil(const QStringList& rules, const WallTime& start, bool allDay,
                               const std::function<bool(const WallTime&, size_t)>& last);

// The starts of `rules` (as ruleWithItsStartsDays writes them out from `template`) in the month (year) of
// `wall` before it, walked from that period's first day; and whether `wall` is one of their starts.
struct Earlier {
    int count = 0;
    bool isStart = false;
};
[[nodiscard]] Earlier earlierInPeriod(const QStringList& rules, const WallTime& templateStart,
                                      const WallTime& wall, Forms::Period period, bool allDay);

// The rule lines written out from `templateStart` (ruleWithItsStartsDays for each).
[[nodiscard]] QStringList withTheirStartsDays(const QStringList& rules, const WallTime& templateStart);

// How the starts of the old rules (`before`, walked from the old series' start) find theirs among the
// new rules' (`after`, walked from the moved series' start): the start of the same rank, the start of
// the same order in the month (year) as many on, or the start where `byDays` takes it.
struct Placement {
    Forms::Period period = Forms::Period::none;
    std::optional<Forms::Move> byDays;
    Walked before;
    Walked after;
    int beforeEarlier = 0;  // starts of the old rules in the period of their first, before it
    int afterEarlier = 0;   // the same of the new rules
    int periodShift = 0;    // months (years) from an old start's period to its place's

    enum class Found {
        placed,
        gone,     // the moved series has no such place
        unknown,  // the walk of the new rules stopped before it
    };
    struct Result {
        Found found = Found::unknown;
        WallTime wall;
    };
    // The place of the old start of index `index` in `before`.
    [[nodiscard]] Result of(size_t index) const;
    // The order of a start among those of its period in `walked` (its rank for rules of days and weeks).
    [[nodiscard]] int orderOf(const Walked& walked, size_t index, int earlier) const;
};

}  // namespace SeriesRules::Placing
