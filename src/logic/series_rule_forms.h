#pragma once

#include "logic/series_walk.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The parts of a series' rules as a move of one occurrence re-expresses them.
namespace SeriesRules::Forms {

// Every month has its 1st to 28th days, and so each weekday's 1st to 4th place and its last four.
constexpr int kDaysEveryMonthHas = 28;
constexpr int kPlacesEveryMonthHas = kDaysEveryMonthHas / 7;

// A weekday's place in a month: the 4th Monday {4, 1}, the last Saturday {-1, 6} (Qt's days of the week).
struct WeekdayPlace {
    int place = 0;  // 1 to 5 from the month's start, -1 to -5 from its end
    int weekday = 0;

    bool operator==(const WeekdayPlace&) const = default;
    // Its day in the month of `day`; none where that month has no such place (a fifth one).
    [[nodiscard]] std::optional<QDate> inMonthOf(const QDate& day) const;
    // The place of `day` among its weekday's days in its month, counted from the end where `fromEnd`.
    [[nodiscard]] static WeekdayPlace of(const QDate& day, bool fromEnd);
};

// How one occurrence moved: from its wall-clock time in the series' zone to its new one in the moved
// series' zone.
struct Move {
    WallTime from;
    WallTime to;
    bool fromAllDay = false;
    bool toAllDay = false;
    // Set where every occurrence goes to this place in its own month (the last Saturday), as the moved one
    // went, rather than as many days on; its clock time moves all the same.
    std::optional<WeekdayPlace> toPlace{};

    [[nodiscard]] int days() const { return int(from.date.daysTo(to.date)); }
    // Where another wall-clock time of the series goes when it moves as this one did: as many calendar
    // days on, and by the clock time between two timed ones (onto the new clock time where all-day ones
    // become timed); to `toPlace` in its month where that is set.
    [[nodiscard]] WallTime applied(const WallTime& wall) const;
};

// How far a moved rule says that each of its occurrences went as many days (and clock time) on as the
// moved one.
enum class Placed {
    byDays,  // its form says so for every occurrence, however long the series runs
    // Its form says so where every month (year) of the series holds the days its occurrences go to, or
    // the rule was kept as written: exact only for a series whose occurrences are each found so.
    byDaysWhereWalkedSo,
    unsayable,  // no rule of its form says the move: nothing of it is to be written
};

struct MovedRule {
    QString line;
    Placed placed = Placed::byDays;
    bool ontoEndPlace = false;  // written as the month's last (first) such weekday it was dropped on
};

// The parts of an "RRULE:" line re-expressed for the move (its UNTIL still the old one), so that each
// occurrence goes as many days and as much clock time on as the moved one: weekdays shifted; a rule of
// months by places in the month (3SA, -1FR, one day with BYSETPOS, days of the month, a rule on its
// start's day) as that weekday or day as many days from its place (series_month_places.h), months moved
// with it; the clock parts by the clock time (series_clock_parts.h). `start`: the series' start, whose
// day a rule of months or years without days of its own takes and whose clock time gives the clock
// fields not written. With `ontoEndPlaces`, a drop a week or more away onto a month's last (first) such
// weekday may be written as that place (to be walked). A part not taken apart here (BYYEARDAY, BYWEEKNO,
// BYSETPOS over several weekdays) keeps the days written (to be walked), and so do clock parts that cannot
// say the times moved (a series that ends may have too few meetings for that to matter).
[[nodiscard]] MovedRule movedRule(const QString& line, const Move& move, const WallTime& start,
                                  bool ontoEndPlaces);

// The line with only its clock parts moved (series_clock_parts.h); none where they cannot say the move.
[[nodiscard]] std::optional<QString> clockMovedRule(const QString& line, const Move& move,
                                                    const WallTime& start);

// Whether a rule of months or years names no days of its own: it repeats on its start's day (and month).
[[nodiscard]] bool onItsStartsDay(const QString& line);

// A rule of months or years with the day or month it takes from its start written out ("FREQ=MONTHLY"
// from the 31st is "FREQ=MONTHLY;BYMONTHDAY=31"), so that it can be walked from any day with the
// starts it makes from `start`; other rules as they are.
[[nodiscard]] QString ruleWithItsStartsDays(const QString& line, const WallTime& start);

// The UNTIL and COUNT of a rule line, and the line with them replaced.
[[nodiscard]] QString untilOf(const QString& line);
[[nodiscard]] std::optional<int> countOf(const QString& line);
[[nodiscard]] QString withPart(const QString& line, QLatin1StringView name, const QString& value);

}  // namespace SeriesRules::Forms
