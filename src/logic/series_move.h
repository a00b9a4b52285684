#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <optional>

// How a repeating event follows a change of one occurrence's times, made for the whole series or for
// the occurrence and the later ones: the series moves as far as the occurrence moved, and keeps its own
// length and kind (all-day or timed) unless the user changed the occurrence's.
namespace SeriesMove {

// An event's times; all-day ones from the start of their first day to the start of the day after their
// last.
struct Times {
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;

    bool operator==(const Times&) const = default;
};

// How long each occurrence lasts: whole days for all-day ones, seconds for timed ones.
struct Span {
    bool isAllDay = false;
    qint64 length = 0;

    bool operator==(const Span&) const = default;
};

// The span of `times`, its days counted in `zone` (at least one).
[[nodiscard]] Span spanOf(const Times& times, const QTimeZone& zone);

// The span a series of `series` span takes when one of its occurrences goes from `before` to `after`:
// the occurrence's new span where the user made it all-day or timed, or changed its length while it is
// of the series' kind; the series' own otherwise (a length changed in the other kind of time says
// nothing of the series'). None when the occurrence keeps its times.
[[nodiscard]] std::optional<Span> seriesSpan(const Times& before, const Times& after, const Span& series,
                                             const QTimeZone& zone);

// The occurrence of `span` that starts at `slot`.
[[nodiscard]] Times occurrenceAt(const QDateTime& slot, const Span& span, const QTimeZone& zone);

// Where the series' occurrence that starts at `slot` goes when one occurrence goes from `before` to
// `after`: as many calendar days on, and by the clock time between two timed ones (onto the new clock
// time where an all-day occurrence became timed), in `zone`; in the span seriesSpan gives. None when the
// occurrence keeps its times.
[[nodiscard]] std::optional<Times> movedOccurrence(const QDateTime& slot, const Span& series,
                                                   const Times& before, const Times& after,
                                                   const QTimeZone& zone);

// Where an occurrence with times of its own goes when its place in the series moves from the slot
// `from` to the slot `to`: as many calendar days on, and by the clock time between the two slots, counted
// in `zone` (the days alone where the series changes kind: its clock time says nothing of the
// occurrence's own), in its own length and kind. All-day times move by days of `appZone`, where their
// days are counted.
[[nodiscard]] Times movedOwnTimes(const Times& own, const QDateTime& from, const QDateTime& to,
                                  bool seriesChangesKind, const QTimeZone& zone, const QTimeZone& appZone);

}  // namespace SeriesMove
