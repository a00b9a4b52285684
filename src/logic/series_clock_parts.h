#pragma once

#include "logic/series_rule_forms.h"
#include "logic/series_rule_parts.h"

// The clock parts of a rule (BYHOUR, BYMINUTE, BYSECOND) when its occurrences move: they take the clock
// time the moved one went by, each time of day staying on the day it belonged to, so that the rest of the
// rule says the days as it would without them.
namespace SeriesRules::Forms {

enum class ClockMoved {
    kept,   // no clock part, or the move keeps every time of day
    moved,  // rewritten: every time of day as far on as the moved one's
    // Kept, but the times of a rule of hours, minutes or seconds that does not make the same times every
    // day, moved by a clock time, may fall on other days than their companions': exact only where walked so.
    whereWalkedSo,
    unsayable,  // the times moved would fall on other days than their companions', or no parts say them
};

// Rewrites the clock parts of `parts` for the move; the series' start (`start`) gives the clock fields not
// written and the times of the steps of a rule of hours, minutes or seconds. A series made all-day has
// one meeting on each day it met: its clock parts go, and a rule of hours, minutes or seconds that meets
// every day its days allow becomes one of days (FREQ=HOURLY;BYDAY=MO is FREQ=DAILY;BYDAY=MO).
[[nodiscard]] ClockMoved moveClockParts(Parts::RuleParts& parts, const Move& move, const WallTime& start);

}  // namespace SeriesRules::Forms
