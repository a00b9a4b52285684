#pragma once

#include "models/calendar_event.h"

#include <QList>

// Side-by-side placement of the timed events of one day column. Events that overlap, directly or
// through a chain of overlaps, form a cluster that shares one number of sub-columns; each event takes
// the first sub-column of its cluster that is free at its start.
namespace TimeGridLayoutPlanner {

struct Placement {
    CalendarEvent event;
    int column = 0;       // 0-based within the event's cluster
    int columnCount = 1;  // sub-columns of the cluster, at least 1

    bool operator==(const Placement&) const = default;
};

// A span in milliseconds since the epoch; the planner reads nothing else of an event.
struct Span {
    qint64 start = 0;
    qint64 end = 0;
};

// The placement of the span at `index` of the input.
struct SpanPlacement {
    qsizetype index = 0;
    int column = 0;
    int columnCount = 1;

    bool operator==(const SpanPlacement&) const = default;
};

// One placement per span, ordered by start (equal starts keep their input order; the end plays no
// part in the order). An event starting exactly when its cluster ends begins a new cluster, and
// back-to-back events share a sub-column.
[[nodiscard]] QList<SpanPlacement> layoutSpans(const QList<Span>& spans);

// The same over events' start and end, returning a copy of each event with its place.
[[nodiscard]] QList<Placement> layout(const QList<CalendarEvent>& events);

}  // namespace TimeGridLayoutPlanner
