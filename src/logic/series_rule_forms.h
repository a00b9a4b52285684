#pragma once

#include "logic/series_walk.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The parts of a series' rules as a move of one occurrence re-expresses them, and the periods (months or
// years) by which the occurrences of a rule of months or years are placed.
namespace SeriesRules::Forms {

// How one occurrence moved: from its wall-clock time in the series' zone to its new one in the moved
// series' zone.
struct Move {
    WallTime from;
    WallTime to;
    bool fromAllDay = false;
    bool toAllDay = false;

    [[nodiscard]] int days() const { return int(from.date.daysTo(to.date)); }
    // Where another wall-clock time of the series goes when it moves as this one did: as many calendar
    // days on, and by the clock time between two timed ones (onto the new clock time where all-day ones
    // become timed).
    [[nodiscard]] WallTime applied(const WallTime& wall) const;
};

// How the occurrences of a moved rule find their places in the moved series.
enum class Placed {
    asItsRules,  // by rank for rules of days and weeks, by month (year) for rules of months (years)
    byDays,      // each as many days on as the moved one went: a rule of months by weekday places
    // The same, where some month of the rule may lack the day an occurrence goes to, or gain one: exact
    // only for a series none of whose months does.
    byDaysWhereMonthsHoldThem,
    unsayable,  // no rule of its form says the move: nothing of it is to be written
};

struct MovedRule {
    QString line;
    Placed placed = Placed::asItsRules;
};

// The parts of an "RRULE:" line re-expressed for the move (its UNTIL still the old one): weekdays
// shifted; a rule of months by weekday places (3SA, -1FR, one day with BYSETPOS) as that weekday as many
// days from its place (series_weekday_places.h); a weekday's place in the year or a day of the month
// taken from the day it went to, months moved with it. A place in the year is counted from the same end
// as written where the occurrence stays in its year; a date as dropped where it went into another
// month, from the end past the 28th.
// None for a rule with a part not taken apart here (BYYEARDAY, BYWEEKNO, BYHOUR, BYMINUTE, BYSECOND,
// BYSETPOS over several weekdays).
[[nodiscard]] std::optional<MovedRule> movedRule(const QString& line, const Move& move);

// By what the occurrences of rules are placed when their series moves: each by its rank among the
// rules' starts (rules of days and weeks, whose number of starts in a stretch of time does not change
// with their days), or by the month or the year it lies in.
enum class Period { none, month, year };
[[nodiscard]] Period periodOf(const QStringList& rules);

// The number of a day's month or year, counted on so that the next period is the number after.
[[nodiscard]] int periodNumber(const QDate& day, Period period);
// The first day of a period by number.
[[nodiscard]] QDate periodFirstDay(int number, Period period);

// A rule of months or years with the day or month it takes from its start written out ("FREQ=MONTHLY"
// from the 31st is "FREQ=MONTHLY;BYMONTHDAY=31"), so that it can be walked from any day with the
// starts it makes from `start`; other rules as they are.
[[nodiscard]] QString ruleWithItsStartsDays(const QString& line, const WallTime& start);

// The UNTIL and COUNT of a rule line, and the line with them replaced.
[[nodiscard]] QString untilOf(const QString& line);
[[nodiscard]] std::optional<int> countOf(const QString& line);
[[nodiscard]] QString withPart(const QString& line, QLatin1StringView name, const QString& value);

}  // namespace SeriesRules::Forms
