#include "logic/series_placement.h"

#include <algorithm>

namespace SeriesRules::Placing {

std::optional<size_t> Walked::indexOf(const WallTime& wall) const {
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
    walked.cut = walk.cut();
    return walked;
}

QStringList withTheirStartsDays(const QStringList& rules, const WallTime& templateStart) {
    QStringList written;
    for (const QString& rule : rules) {
        written.append(Forms::ruleWithItsStartsDays(rule, templateStart));
    }
    return written;
}

Earlier earlierInPeriod(const QStringList& rules, const WallTime& templateStart, const WallTime& wall,
                        Forms::Period period, bool allDay) {
    const int number = Forms::periodNumber(wall.date, period);
    const WallTime first{Forms::periodFirstDay(number, period), allDay ? QTime(0, 0) : wall.time};
    const Walked walked = walkUntil(withTheirStartsDays(rules, templateStart), first, allDay,
                                    [&wall](const WallTime& start, size_t) { return wall <= start; });
    Earlier earlier;
    for (const WallTime& start : walked.starts) {
        if (start < wall) {
            ++earlier.count;
        } else {
            earlier.isStart = start == wall;
        }
    }
    return earlier;
}

int Placement::orderOf(const Walked& walked, size_t index, int earlier) const {
    if (period == Forms::Period::none) {
        return int(index);
    }
    const int number = Forms::periodNumber(walked.starts[index].date, period);
    size_t first = index;
    while (first > 0 && Forms::periodNumber(walked.starts[first - 1].date, period) == number) {
        --first;
    }
    return int(index - first) + (first == 0 ? earlier : 0);
}

Placement::Result Placement::of(size_t index) const {
    const std::vector<WallTime>& starts = after.starts;
    if (byDays) {
        const WallTime wall = byDays->applied(before.starts[index]);
        if (const std::optional<size_t> at = after.indexOf(wall)) {
            return {Found::placed, starts[*at]};
        }
        const bool walkedPast = !starts.empty() && wall < starts.back();
        return {walkedPast || !after.cut ? Found::gone : Found::unknown, {}};
    }
    if (period == Forms::Period::none) {
        if (index < starts.size()) {
            return {Found::placed, starts[index]};
        }
        return {after.cut ? Found::unknown : Found::gone, {}};
    }
    const auto numberOf = [this](const WallTime& wall) { return Forms::periodNumber(wall.date, period); };
    const int number = numberOf(before.starts[index]) + periodShift;
    const int order = orderOf(before, index, beforeEarlier);
    const auto first = std::partition_point(starts.cbegin(), starts.cend(),
                                            [&](const WallTime& wall) { return numberOf(wall) < number; });
    if (first == starts.cend()) {
        return {after.cut ? Found::unknown : Found::gone, {}};
    }
    const int within = order - (first == starts.cbegin() ? afterEarlier : 0);
    const qsizetype at = qsizetype(first - starts.cbegin()) + within;
    if (within >= 0 && at < qsizetype(starts.size()) && numberOf(starts[size_t(at)]) == number) {
        return {Found::placed, starts[size_t(at)]};
    }
    const bool walkedPast = numberOf(starts.back()) > number;
    return {walkedPast || !after.cut ? Found::gone : Found::unknown, {}};
}

}  // namespace SeriesRules::Placing
