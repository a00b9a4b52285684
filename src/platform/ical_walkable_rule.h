#pragma once

#include <libical/ical.h>

#include <optional>

// A recurrence rule made ready for libical's rule walk, which every expansion of a series goes through.
//
// libical looks for a rule's next start up to its last year (2582): for a rule that makes none, one walk
// takes a second or more (BYDAY=WE;BYSETPOS=-6, the 30th of February). And libical 3.0 counts the weeks
// of a weekly rule of several days every few weeks a week late where every day of it comes before WKST
// in a week from Sunday and the series starts on another than the first of them.

// The rule as libical walks it right from `start`, or nothing when it makes no start at all:
// - without its BYDAY entries whose place is never met (a weekday comes at most five times in a month,
//   53 in a year, as "6FR" of a month asks);
// - nothing where no day in a whole turn of the calendar (400 years, the periods its INTERVAL keeps)
//   passes its parts of days: BYSETPOS past the days it picks among, BYMONTHDAY=30 with BYMONTH=2,
//   BYYEARDAY=366 with BYMONTH=1, a 1st Monday on the 15th;
// - nothing for a rule of seconds, minutes or hours where no day passes its parts of days as libical's walk
//   of such a rule reads them (the day's own fields among those listed: BYMONTHDAY=-1 and a weekday's
//   place never pass), whatever its times and INTERVAL: BYMONTHDAY=30 with BYMONTH=2 under FREQ=HOURLY;
// - a daily rule of days counted from the month's end as the monthly rule of the same parts, which libical
//   walks right;
// - a weekly rule of several days every few weeks that starts on one of its days with its week start on
//   the first of them in its weeks: the same weeks, counted right.
[[nodiscard]] std::optional<icalrecurrencetype> icalWalkableRule(icalrecurrencetype rule,
                                                                 const icaltimetype& start);
