#pragma once

#include "logic/series_rule_parts.h"

#include <QDate>

// A rule of months by places in the month (the 3rd Saturday "3SA", the last Friday "-1FR", the first Monday
// and Wednesday "1MO,1WE", Outlook's "TU" with "BYSETPOS=2" or "BYSETPOS=2,4", weekdays on whole weeks of
// days of the month in a row, a weekday on a day of the month, or days of the month "BYMONTHDAY=15")
// moved by a number of days: each occurrence goes as many days on, in every month, and the rule says "that
// weekday so many days from its place" or "that day" in RFC 5545's own terms (the Friday before the 3rd
// Saturday is BYDAY=FR with BYMONTHDAY=14,...,20; the day after the first Monday and Wednesday is
// BYDAY=TU,TH with BYMONTHDAY=2,...,8; the day before the 1st is BYMONTHDAY=-1), which every reader
// expands alike.
namespace SeriesRules::Forms {

enum class PlacesMoved {
    notPlaces,  // the rule names no places of a month (weekly, yearly by year, every Monday of the month)
    byDays,     // rewritten: every occurrence as many days on
    // Rewritten so, but a month of the rule may lack a day its places had or have now (the 29th to the
    // 31st, counted from either end): there an occurrence has no day to go to, or the month gains one.
    // Exact only where no month of the series lacks one.
    byDaysWhereMonthsHoldThem,
    // Rewritten to the month's last (first) such weekday, where the drop went a week or more away onto
    // it and the days a month has would not hold every month's occurrence at as many days. Exact only
    // where that is where each occurrence of the series goes.
    toEndPlace,
    // No rule of one line says it: days that cross into months the rule leaves out, days past the 31st
    // (most months would lose their occurrence), a fifth place (months without one would gain one, or
    // lose their occurrence to the next month), or places of several weekdays that do not each lie on the
    // same weeks of days (1MO,3WE a day later).
    unsayable,
};

// Rewrites `parts` (a monthly rule, or a yearly one with BYMONTH) for its occurrences moving `days` days,
// the dragged one onto `to`. A day that not every month of the rule has (the 29th to the 31st, counted
// from either end, where the rule has months shorter than that) is written as it is, and said so
// (byDaysWhereMonthsHoldThem): a month without it has no occurrence there, as its moved day lies in the
// next (previous) month, which no rule of months can also name. Only a whole number of weeks that keeps
// every place within the month is written as places again (3SA a week later is 4SA). With
// `ontoEndPlaces`, a drop onto the month's last (first) such weekday that no days of every month say is
// written as that place (toEndPlace).
[[nodiscard]] PlacesMoved moveMonthPlaces(Parts::RuleParts& parts, int days, const QDate& to,
                                          bool ontoEndPlaces);

}  // namespace SeriesRules::Forms
