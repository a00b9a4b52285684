#pragma once

#include "foundation/app_error.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// Where the rules of a repeating event put its occurrences when one of them is moved for the whole
// series (or for the later half of a split): the rules say in their own form what the user did with that
// occurrence, and every other occurrence goes to its place in the moved series: as many days on for rules
// of months by weekday place, its occurrence of the same rank for rules of days and weeks, its
// occurrence in the same month (year) for rules of months (years) by date.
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
    // find their places by them.
    QDateTime movedFrom{};
    QDateTime movedTo{};
    // Set where its rules say that every occurrence went as many days on as that one (a rule of months by
    // weekday places moved by days): each finds its place there, not by its month.
    bool movedByDays = false;

    bool operator==(const Series&) const = default;
};

// The refusal of a move that the rules of a series cannot say in their own form (the start they would
// need is none of theirs); nothing of the change is to be written.
class SeriesMoveRefusal : public AppError {
public:
    SeriesMoveRefusal();
};

// The series re-expressed so that its occurrence that starts at `from` starts at `to` (on that day, for
// `toAllDay`):
// - a rule by weekday shifts its days by the days moved (MO to TU; MO,WE,FR to TU,TH,SA); a rule of
//   months by weekday place (3SA, -1FR, one day with BYSETPOS; yearly with BYMONTH too) says that weekday
//   as many days from its place (series_weekday_places.h: the Friday before the 3rd Saturday is BYDAY=FR
//   with BYMONTHDAY=14,...,20), or, dropped a week or more away on the month's last (first) such weekday
//   where days past the 28th would be lost, that weekday; a rule of years by weekday place in the year
//   takes the place `to` has there; a rule by date takes `to`'s day of the month and month: counted from
//   the same end as written where the occurrence stays in its month, else the dropped date, from the end
//   for a day past the 28th (the 1st dropped six days back is the 24th, the 1st dropped on the 31st before
//   it is the last day). A rule without such parts follows its start. Its other entries move alike. A
//   weekly rule of several days that repeats every few weeks gets its week start (WKST) on the first of
//   its moved days where its weeks would otherwise group them otherwise.
// - Every other occurrence goes to its place: as many days on for a rule of months by weekday place
//   moved by days; for other rules of days and weeks the moved series' occurrence of the same rank;
//   for other rules of months (years) the moved series' occurrence in its own month (year), or in the
//   month (year) as many on where `to` went into another one, of the same order among that month's.
//   Where that month has none, nothing of it is left (an EXDATE there is dropped).
// - The moved series begins with its place of the old first occurrence, or its first occurrence after
//   it, and ends where the old one ended: INTERVAL stays; COUNT stays for rules of days and weeks and
//   counts the moved series' occurrences up to the old last one's place (its month, year) otherwise;
//   UNTIL is the moved series' occurrence of the old last one's place. Where the old end lies further
//   than a walk goes (a rule of seconds over years), COUNT stays and UNTIL moves as `to` moved.
// - RDATEs (and EXDATEs of no occurrence) move as `to` moved from `from`: by as many calendar days, and
//   by the clock time between two timed ones.
// - The start is the moved series' first occurrence, the zone `appZone` where the series changes kind.
// A rule of a form not taken apart here (BYYEARDAY, BYWEEKNO, BYHOUR, BYSETPOS over several days) keeps
// its parts. When `from` is no start of the rules (an RDATE), the series moves as though its first
// occurrence had moved that way. Rules that make no start at all are kept, and the start moves as `to`.
// None where no rule of the series' form says the move (a weekday's place moved into days no month has,
// or across the month's end of a rule that leaves months out), where a month of the series would have no
// day for its occurrence as many days on, or gain one (the Monday after the 4th Friday of a February that
// ends on it lies in March, which has its own; an open-ended series always meets such a month where its
// places move onto days not every month of its rule has), or the rules so re-expressed do not make `to`
// the occurrence of `from`'s place (the moved series could not begin at a start of its rules), or the walk
// of its rules stops at its most steps before it reaches `from`: the move cannot be written.
[[nodiscard]] std::optional<Series> checkedMovedSeries(const Series& series, const QDateTime& from,
                                                       const QDateTime& to, bool toAllDay,
                                                       const QTimeZone& appZone);
// The same, with the series as it was where the move cannot be written (callers that can refuse call
// checkedMovedSeries).
[[nodiscard]] Series movedSeries(const Series& series, const QDateTime& from, const QDateTime& to,
                                 bool toAllDay, const QTimeZone& appZone);

// For each original start of an occurrence of `before`, the start of its place in `after`: for a series
// movedSeries made of `before`, as movedSeries places it (as many days on, the occurrence of the same
// rank, or of the same month or year); for any other `after`, its
// occurrence of the same rank (counted over the rules' starts, excluded ones included, as COUNT counts
// them). An RDATE goes by its place among the RDATEs. None where `original` is no start of `before`'s
// rules or RDATEs (a stray RECURRENCE-ID), or `after` has no place for it; placesInMovedSeries tells the
// two apart.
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
