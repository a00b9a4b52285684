#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// Where the rules of a repeating event put its occurrences when one of them is moved for the whole
// series (or for the later half of a split): the rules say in their own form what the user did with that
// occurrence, and every other occurrence goes to the moved series' occurrence of the same rank.
namespace SeriesRules {

// A repeating event as its rule lines place it.
struct Series {
    QStringList lines;  // "RRULE:...", "EXDATE...", "RDATE..." and any other lines, as Google keeps them
    QDateTime start;    // its first start; all-day: the start of its first day in `zone`
    bool allDay = false;
    // The zone its rules run in: DTSTART's (UTC for a start in UTC); the application's for all-day
    // series and floating times.
    QTimeZone zone;

    bool operator==(const Series&) const = default;
};

// The series re-expressed so that its occurrence that starts at `from` starts at `to` (on that day, for
// `toAllDay`):
// - a rule by weekday shifts its days by the days moved (MO to TU; MO,WE,FR to TU,TH,SA); a rule by
//   weekday position (3SA, -1SA, or one day with BYSETPOS) takes the weekday and the place that `to` has
//   in its month (its year, for a yearly rule without months), counted from the same end; a rule by date
//   takes `to`'s day of the month and month; a rule without such parts follows its start. Its other
//   entries move alike. A weekly rule of several days that repeats every few weeks gets the week start
//   (WKST) moved with its days where its weeks would otherwise group them otherwise.
// - INTERVAL and COUNT stay; UNTIL ends the series after as many occurrences as before (excluded ones
//   count, as for COUNT).
// - Every EXDATE moves to the occurrence of its rank; RDATEs (and EXDATEs of them) move as `to` moved
//   from `from`: by as many calendar days, and by the clock time between two timed ones.
// - The start is the moved series' first occurrence, the zone `appZone` where the series changes kind.
// A rule of a form not taken apart here (BYYEARDAY, BYWEEKNO, BYHOUR, BYSETPOS over several days) keeps
// its parts and its start moves as `to` moved; its occurrences keep their rank, wherever that rule puts
// them. When `from` is no start of the rules (an RDATE), the series moves as though its first occurrence
// had moved that way.
[[nodiscard]] Series movedSeries(const Series& series, const QDateTime& from, const QDateTime& to,
                                 bool toAllDay, const QTimeZone& appZone);

// For each original start of an occurrence of `before`, the start of the occurrence of `after` of the
// same rank (counted over the rules' starts, excluded ones included, as COUNT counts them; an RDATE by
// its place among the RDATEs). None where `original` is no start of `before`'s rules or RDATEs (a stray
// RECURRENCE-ID), or `after` has no occurrence of that rank; the caller keeps or moves such an
// occurrence by its own rule.
[[nodiscard]] QList<std::optional<QDateTime>> sameRankStarts(const Series& before, const Series& after,
                                                             const QList<QDateTime>& originals);
[[nodiscard]] std::optional<QDateTime> sameRankStart(const Series& before, const Series& after,
                                                     const QDateTime& original);

// Whether `moment` starts an occurrence of the series: a start of one of its rules within that rule's
// COUNT and UNTIL, or an RDATE, and not excluded by an EXDATE.
[[nodiscard]] bool makesStart(const Series& series, const QDateTime& moment);
// The same for each of several moments, walking the rules once.
[[nodiscard]] QList<bool> makesStarts(const Series& series, const QList<QDateTime>& moments);

}  // namespace SeriesRules
