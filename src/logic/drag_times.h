#pragma once

#include "logic/time_grid_geometry.h"

#include <QDateTime>
#include <QTimeZone>

// The times a finished drag gives an event. The time grid places a block's top at the clock time of its
// start and draws it as long as the event lasts, so a block's top moves by clock time and its length by
// exact seconds; whole days are calendar days. Both stay right on the days the clocks change.
namespace DragTimes {

// The shortest event a resize leaves.
inline constexpr qint64 kShortestEventSeconds = 900;

struct Span {
    QDateTime start;
    QDateTime end;

    bool operator==(const Span&) const = default;
};

// `moment` on the clock `minutes` later in `zone`. A clock time that the zone skips moves forward by the
// length of the gap; of a clock time that occurs twice, the one nearest to `minutes` of exact time.
[[nodiscard]] QDateTime clockShifted(const QDateTime& moment, int minutes, const QTimeZone& zone);

// The block dragged `days` columns and `minutes` down: both ends move by calendar days, then the start by
// clock time, and the end keeps the length the event has after the day move.
[[nodiscard]] Span moved(const Span& span, int minutes, int days, const QTimeZone& zone);
// The bottom edge dragged: the end moves by exact time, to no less than the shortest event.
[[nodiscard]] Span endResized(const Span& span, int minutes);
// The top edge dragged: the start moves by clock time, to no more than the shortest event before the end.
[[nodiscard]] Span startResized(const Span& span, int minutes, const QTimeZone& zone);

// The times a drag of `mode` gives: moved (by `days` too), or one edge resized (days left out). The grid
// shows them on the grabbed block while the drag lasts.
[[nodiscard]] Span dragged(const Span& span, TimeGridDragMode mode, int minutes, int days,
                           const QTimeZone& zone);

// Whole calendar days from the day of `from` to the day of `to` in `zone`.
[[nodiscard]] int dayDifference(const QDateTime& from, const QDateTime& to, const QTimeZone& zone);

}  // namespace DragTimes
