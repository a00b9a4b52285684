#include "logic/time_grid_layout.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace TimeGridLayoutPlanner {

QList<SpanPlacement> layoutSpans(const QList<Span>& spans) {
    std::vector<qsizetype> order(size_t(spans.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(),
                     [&spans](qsizetype a, qsizetype b) { return spans[a].start < spans[b].start; });

    QList<SpanPlacement> result;
    result.reserve(spans.size());
    for (const qsizetype index : order) {
        result.append(SpanPlacement{index, 0, 1});
    }

    std::vector<qint64> lastEnds;  // per sub-column of the current cluster
    qsizetype first = 0;
    while (first < result.size()) {
        qint64 clusterEnd = spans[result[first].index].end;
        qsizetype next = first + 1;
        while (next < result.size() && spans[result[next].index].start < clusterEnd) {
            clusterEnd = std::max(clusterEnd, spans[result[next].index].end);
            ++next;
        }
        lastEnds.clear();
        for (qsizetype member = first; member < next; ++member) {
            const Span& span = spans[result[member].index];
            const auto freeColumn = std::find_if(lastEnds.begin(), lastEnds.end(),
                                                 [&span](qint64 lastEnd) { return lastEnd <= span.start; });
            if (freeColumn != lastEnds.end()) {
                *freeColumn = span.end;
                result[member].column = int(freeColumn - lastEnds.begin());
            } else {
                result[member].column = int(lastEnds.size());
                lastEnds.push_back(span.end);
            }
        }
        const int columnCount = std::max(1, int(lastEnds.size()));
        for (qsizetype member = first; member < next; ++member) {
            result[member].columnCount = columnCount;
        }
        first = next;
    }
    return result;
}

QList<Placement> layout(const QList<CalendarEvent>& events) {
    QList<Span> spans;
    spans.reserve(events.size());
    for (const CalendarEvent& event : events) {
        spans.append(Span{event.start.toMSecsSinceEpoch(), event.end.toMSecsSinceEpoch()});
    }
    QList<Placement> placements;
    placements.reserve(events.size());
    for (const SpanPlacement& place : layoutSpans(spans)) {
        placements.append(Placement{events[place.index], place.column, place.columnCount});
    }
    return placements;
}

}  // namespace TimeGridLayoutPlanner
