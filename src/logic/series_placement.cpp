/*
 * Lists the starts that rules give, then matches a start of one list to another by its shifted
 * time or its rank, telling a place that does not exist from one the walk stopped short of.
 */
#include "logic/series_placement.h"

#include <algorithm>

namespace SeriesRules::Placing {

std::optional<size_t> Walked::indexOf(const WallTime& wall) const {
    // The binary search needs `starts` in ascending order.
    const auto at = std::lower_bound(starts.cbegin(), starts.cend(), wall);
    if (at == starts.cend() || !(*at == wall)) {
        return std::nullopt;
    }
    return size_t(at - starts.cbegin());
}

Walked walkUntil(const QStringList& rules, const WallTime& start, bool allDay,
                 const std::function<bool(const WallTime&, size_t)>& last) {
    Walked walked;
    RuleWalk walk(rules, start, allDay);
    for (std::optional<WallTime> next = walk.next(); next; next = walk.next()) {
        walked.starts.push_back(*next);
        if (last(*next, walked.starts.size())) {
            return walked;
        }
    }
    // Stopping at `last` returns earlier and leaves `cut` false.
    walked.cut = walk.cut();
    return walked;
}

Placement::Result Placement::of(size_t index) const {
    const std::vector<WallTime>& starts = after.starts;
    if (byDays) {
        const WallTime wall = byDays->applied(before.starts[index]);
        if (const std::optional<size_t> at = after.indexOf(wall)) {
            return {Found::placed, starts[*at]};
        }
        // With starts walked to 10 June, a missing 5 June is gone even after a cut, but 12 June is
        // then unknown.
        const bool walkedPast = !starts.empty() && wall < starts.back();
        return {walkedPast || !after.cut ? Found::gone : Found::unknown, {}};
    }
    if (index < starts.size()) {
        return {Found::placed, starts[index]};
    }
    return {after.cut ? Found::unknown : Found::gone, {}};
}

}  // namespace SeriesRules::Placing
