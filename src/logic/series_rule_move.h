#pragma once

#include "logic/series_move_refusal.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// Where the rules of a repeating event put its occurrences when one of them is moved for the whole
// series (or for the later half of a split): the rules say in their own form what the user did with that
// occurrence, and every other occurrence goes as many days (and as much clock time) on as that one.
namespace SeriesRules {

// A repeating event as its rule lines place it.
struct Series {
    QStringList lines;  // "RRULE:...", "EXDATE...", "RDATE..." and any other lines, as Google keeps them
    QDateTime start;    // its first start; all-day: the start of its first day in `zone`
    bool allDay = false;
    // The zone its rules run in: DTSTART's (UTC for a start in UTC); the application's for all-day
    // series and floating times.
    QTimeZone zone;
    // Set on a series movedSeries made: the start of the occurrence of the series it came from by which
    // it was moved, and where that went (both rule starts). The occurrences of the series it came from
    // go as many days (and clock time) on as that one.
    QDateTime movedFrom{};
    QDateTime movedTo{};
    // Set where that moved every occurrence to this weekday's place in its own month, rather than as
    // many days on.
    std::optional<Forms::WeekdayPlace> movedToPlace{};

    bool operator==(const Series&) const = default;
};

// The series re-expressed so that its occurrence that starts at `from` starts at `to` (on that day, for
// `toAllDay`), and every other occurrence as many calendar days on, and by the clock time between two
// timed ones:
// - a rule by weekday shifts its days by the days moved (MO to TU; MO,WE,FR to TU,TH,SA); a rule of
//   months by places in the month (3SA, -1FR, one day with BYSETPOS, days of the month, a rule on its
//   start's day; yearly with BYMONTH too) says that weekday or day as many days from its place
//   (series_month_places.h: the Friday before the 3rd Saturday is BYDAY=FR with BYMONTHDAY=14,...,20; the
//   day before the 1st is BYMONTHDAY=-1); its clock parts (BYHOUR, BYMINUTE, BYSECOND) take the clock
//   time moved (series_clock_parts.h). A weekly rule of several days that repeats every few weeks gets
//   its week start (WKST) on the first of its moved days where its weeks would otherwise group them
//   otherwise. A drop a week or more away onto a month's last (first) such weekday is written as that
//   place where that is where every occurrence goes.
// - The moved series begins with the place of the old first occurrence and ends where the old one ended:
//   INTERVAL stays; COUNT counts the moved series' occurrences up to the old last one's place, UNTIL is
//   that place. Where the old end lies further than a walk goes (a rule of seconds over years), COUNT
//   stays and UNTIL moves as `to` moved.
// - RDATEs, EXDATEs (and EXDATEs of no occurrence) move as `to` moved from `from`.
// - The start is the moved series' first occurrence, the zone `appZone` where the series changes kind.
// When `from` is no start of the rules (an RDATE), the series moves as though its first occurrence had
// moved that way. Rules that make no start at all are kept, and the start moves as `to`.
// Where the rules' own form cannot say it, a rule of months or years names the dates its meetings went to
// (series_date_forms.h: a birthday on 30 June moved a day later is every 1 July; the 30th moved to the 29th
// is the 29th of the months that have a 30th; the 29th moved to the 28th is BYMONTHDAY=28,29;BYSETPOS=-2).
// Every rule written that its form alone does not vouch for is walked against the old one start by start
// (series_exactness.h): end to end where the series ends, else over a whole turn of the calendar.
// A series of months stays one: where every occurrence as far on would put more of them into one month
// (for a rule of years, one year) than any month held (the last Friday a day later: 30 April 2027 would go
// to 1 May, beside May's own on the 29th), a series of one rule by a weekday's place in its months is
// moved to the place in its month of the day the moved one was dropped on, wherever every month has that
// place: the last Friday dragged to the Saturday after it is the last Saturday; the 4th Thursday dropped on
// the month's fifth is the last one. The dragged one is where it was dropped and every month keeps its one.
// None where no such rule says the move: a month would hold two (a date of the month, or a drop out of
// the moved occurrence's month), a day that some month of the series lacks, meetings that would go into
// another month only in some years, times of day that would fall on other days than their companions' (9:00
// and 15:00, the 15:00 moved to 01:00 the next day), or where the walk of its rules stops at its most steps
// before it is known where each goes. movedOrRefused says which.
[[nodiscard]] std::optional<Series> checkedMovedSeries(const Series& series, const QDateTime& from,
                                                       const QDateTime& to, bool toAllDay,
                                                       const QTimeZone& appZone);
// The same; throws SeriesMoveRefusal saying why where no rule says the move.
[[nodiscard]] Series movedOrRefused(const Series& series, const QDateTime& from, const QDateTime& to,
                                    bool toAllDay, const QTimeZone& appZone);
// The same, with the series as it was where the move cannot be written (callers that can refuse call
// movedOrRefused).
[[nodiscard]] Series movedSeries(const Series& series, const QDateTime& from, const QDateTime& to,
                                 bool toAllDay, const QTimeZone& appZone);

// For each original start of an occurrence of `before`, the start of its place in `after`: for a series
// movedSeries made of `before`, as movedSeries places it (as many days and as much clock time on as the
// moved one); for any other `after`, its occurrence of the same rank (counted over the rules' starts,
// excluded ones included, as COUNT counts them). An RDATE goes by its place among the RDATEs. None where
// `original` is no start of `before`'s rules or RDATEs (a stray RECURRENCE-ID), or `after` has no place for
// it; placesInMovedSeries tells the two apart.
[[nodiscard]] QList<std::optional<QDateTime>> startsInMovedSeries(const Series& before, const Series& after,
                                                                  const QList<QDateTime>& originals);
[[nodiscard]] std::optional<QDateTime> startInMovedSeries(const Series& before, const Series& after,
                                                          const QDateTime& original);

// The place in `after` of an original start of `before`, as startsInMovedSeries finds it.
struct MovedPlace {
    enum class Kind {
        placed,  // at `start`
        gone,    // an occurrence of `before` that `after` has no place for
        stray,   // no occurrence of `before`
    };
    Kind kind = Kind::stray;
    QDateTime start;

    bool operator==(const MovedPlace&) const = default;
};
[[nodiscard]] QList<MovedPlace> placesInMovedSeries(const Series& before, const Series& after,
                                                    const QList<QDateTime>& originals);

// Whether `moment` starts an occurrence of the series: a start of one of its rules within that rule's
// COUNT and UNTIL, or an RDATE, and not excluded by an EXDATE.
[[nodiscard]] bool makesStart(const Series& series, const QDateTime& moment);
// The same for each of several moments, walking the rules once.
[[nodiscard]] QList<bool> makesStarts(const Series& series, const QList<QDateTime>& moments);

}  // namespace SeriesRules
