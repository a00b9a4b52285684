#pragma once

#include "logic/series_rule_forms.h"
#include "logic/series_walk.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Where each start of a series' rules goes in the series it was moved to: as many days (and clock time)
// on as the moved one went, or, for a series not moved from one of them, to the start of the same rank.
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

// How the starts of the old rules (`before`, walked from the old series' start) find theirs among the
// new rules' (`after`, walked from the moved series' start): the start where `byDays` takes it, or the
// start of the same rank.
struct Placement {
    std::optional<Forms::Move> byDays;
    Walked before;
    Walked after;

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
};

}  // namespace SeriesRules::Placing
