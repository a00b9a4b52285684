#include "logic/drag_times.h"

#include "foundation/date_formatting.h"

namespace DragTimes {

QDateTime clockShifted(const QDateTime& moment, int minutes, const QTimeZone& zone) {
    const QDateTime exact = moment.addSecs(qint64(minutes) * 60).toUTC();
    const QDateTime local = moment.toTimeZone(zone);
    // The clock reading wanted, worked out on a clock without changes.
    const QDateTime wanted = QDateTime(local.date(), local.time(), Qt::UTC).addSecs(qint64(minutes) * 60);
    const QDateTime exactLocal = exact.toTimeZone(zone);
    if (exactLocal.date() == wanted.date() && exactLocal.time() == wanted.time()) {
        return exact;  // no change of the clocks in between (or the right one of a repeated hour)
    }
    const QDateTime onClock(wanted.date(), wanted.time(), zone);
    if (onClock.isValid()) {
        return onClock.toUTC();
    }
    // Skipped by the clocks: count the time from the day's first instant, which moves it past the gap.
    return AppCalendar(zone).startOfDay(wanted.date()).addMSecs(wanted.time().msecsSinceStartOfDay());
}

Span moved(const Span& span, int minutes, int days, const QTimeZone& zone) {
    const AppCalendar calendar(zone);
    const QDateTime start = calendar.addDays(span.start, days);
    const QDateTime end = calendar.addDays(span.end, days);
    const QDateTime newStart = clockShifted(start, minutes, zone);
    return {newStart, newStart.addSecs(start.secsTo(end))};
}

Span endResized(const Span& span, int minutes) {
    const QDateTime shortest = span.start.addSecs(kShortestEventSeconds);
    const QDateTime end = span.end.addSecs(qint64(minutes) * 60);
    return {span.start, end < shortest ? shortest : end};
}

Span startResized(const Span& span, int minutes, const QTimeZone& zone) {
    const QDateTime latest = span.end.addSecs(-kShortestEventSeconds);
    const QDateTime start = clockShifted(span.start, minutes, zone);
    return {start > latest ? latest : start, span.end};
}

Span dragged(const Span& span, TimeGridDragMode mode, int minutes, int days, const QTimeZone& zone) {
    switch (mode) {
        case TimeGridDragMode::move:
            return moved(span, minutes, days, zone);
        case TimeGridDragMode::resizeTop:
            return startResized(span, minutes, zone);
        case TimeGridDragMode::resizeBottom:
            return endResized(span, minutes);
    }
    return span;
}

int dayDifference(const QDateTime& from, const QDateTime& to, const QTimeZone& zone) {
    const AppCalendar calendar(zone);
    return int(calendar.dateOf(from).daysTo(calendar.dateOf(to)));
}

}  // namespace DragTimes
