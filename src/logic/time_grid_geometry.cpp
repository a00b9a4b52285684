#include "logic/time_grid_geometry.h"
#include "logic/time_grid_layout.h"

#include <algorithm>
#include <cmath>

namespace TimeGridGeometry {

namespace {

constexpr int kHoursPerDay = 24;
constexpr double kMinimumBlockWidth = 20;
constexpr double kSubColumnGap = 2;

}  // namespace

std::optional<int> Columns::indexAt(double x) const {
    // Counted from the gutter's inner edge towards the later days. Right to left, a column and the
    // separator on its left cover (edge - (i + 1) × stride, edge - i × stride]: the same half-open
    // spans as left to right, seen from the other side.
    const double fromGutter = rightToLeft ? boundsWidth - gutterWidth - x : x - gutterWidth;
    if (rightToLeft ? fromGutter <= 0 : fromGutter < 0) {
        return std::nullopt;
    }
    const double steps = fromGutter / stride();
    const auto index = qint64(rightToLeft ? std::ceil(steps) - 1 : std::trunc(steps));
    if (index >= count) {
        return std::nullopt;
    }
    return int(index);
}

Columns columns(double boundsWidth, double gutterWidth, int count, bool rightToLeft) {
    const int n = std::max(1, count);
    return Columns{gutterWidth, std::max(0, count), std::max(1.0, (boundsWidth - gutterWidth - n) / n),
                   boundsWidth, rightToLeft};
}

double effectiveHourHeight(double hourHeightSetting, double fontScale) {
    return fontScale * std::clamp(hourHeightSetting, kMinimumHourHeight, kMaximumHourHeight);
}

double contentHeight(double hourHeight, double topPadding) {
    return kHoursPerDay * hourHeight + 2 * topPadding;
}

double hourLineY(int hour, double hourHeight, double topPadding) {
    return std::round(hour * hourHeight + topPadding) + 0.5;
}

std::pair<int, int> hoursToDraw(double top, double bottom, double hourHeight, double topPadding) {
    const int first = std::max(0, int(std::trunc((top - topPadding) / hourHeight)) - 1);
    const int last = std::min(kHoursPerDay - 1, int(std::trunc((bottom - topPadding) / hourHeight)) + 1);
    return {first, last};
}

int hourAt(double y, double hourHeight, double topPadding) {
    const double hour = std::trunc((y - topPadding) / hourHeight);
    return int(std::clamp(hour, 0.0, double(kHoursPerDay - 1)));
}

double minimumBlockHeight(double fontScale) {
    return 14 * fontScale + 4;
}

int snappedMinutes(double deltaY, double hourHeight) {
    return int(std::round(deltaY / (hourHeight * 0.25))) * kMinuteStep;
}

int dayShift(double deltaX, double dayStep, int pressedColumn, int columnCount) {
    const double shift = std::round(deltaX / dayStep);
    const int lowest = -pressedColumn;
    const int highest = std::max(lowest, columnCount - 1 - pressedColumn);
    return int(std::clamp(shift, double(lowest), double(highest)));
}

DayBounds DayBounds::of(const QDateTime& dayStart, const QTimeZone& zone) {
    const QDate date = dayStart.toTimeZone(zone).date();
    return DayBounds{dayStart, date.addDays(1).startOfDay(zone).toUTC(), zone};
}

VerticalSpan verticalSpan(const QDateTime& start, const QDateTime& end, const DayBounds& day,
                          double hourHeight) {
    VerticalSpan span;
    span.startsBeforeDay = start < day.start;
    span.endsAfterDay = end > day.end;
    const QDateTime partStart = span.startsBeforeDay ? day.start : start;
    const QTime wall = partStart.toTimeZone(day.zone).time();
    span.y = (wall.hour() * 60 + wall.minute()) / 60.0 * hourHeight;
    if (span.endsAfterDay) {
        span.height = std::max(0.0, kHoursPerDay * hourHeight - span.y);
    } else {
        span.height = double(partStart.msecsTo(end)) / 3'600'000.0 * hourHeight;
    }
    return span;
}

QList<TimeGridBlock> dayBlocks(const QList<CalendarEvent>& timedEvents, const DayBounds& day,
                               double hourHeight) {
    const qint64 dayStart = day.start.toMSecsSinceEpoch();
    const qint64 dayEnd = day.end.toMSecsSinceEpoch();
    QList<qsizetype> onDay;
    QList<TimeGridLayoutPlanner::Span> spans;
    onDay.reserve(timedEvents.size());
    spans.reserve(timedEvents.size());
    for (qsizetype i = 0; i < timedEvents.size(); ++i) {
        const qint64 start = timedEvents[i].start.toMSecsSinceEpoch();
        const qint64 end = timedEvents[i].end.toMSecsSinceEpoch();
        // An event of no length at 00:00 belongs to the day; one that only ends there does not.
        if (start >= dayEnd || (start < dayStart && end <= dayStart)) {
            continue;
        }
        onDay.append(i);
        spans.append({std::max(start, dayStart), std::min(end, dayEnd)});
    }
    QList<TimeGridBlock> blocks;
    blocks.reserve(onDay.size());
    for (const TimeGridLayoutPlanner::SpanPlacement& place : TimeGridLayoutPlanner::layoutSpans(spans)) {
        const CalendarEvent& event = timedEvents[onDay[place.index]];
        const VerticalSpan span = verticalSpan(event.start, event.end, day, hourHeight);
        blocks.append(TimeGridBlock{event, place.column, place.columnCount, span.y, span.height,
                                    span.startsBeforeDay, span.endsAfterDay});
    }
    return blocks;
}

QRectF blockFrame(const Columns& columns, int dayColumn, const TimeGridBlock& block, double topPadding,
                  double fontScale) {
    // Sub-columns follow the reading direction too: the first one lies at the day's leading edge.
    const double subColumnWidth = columns.width / std::max(1, block.columnCount);
    return columns.mirror().rect(QRectF(columns.leadingOffset(dayColumn) + block.column * subColumnWidth,
                                        block.y + topPadding,
                                        std::max(kMinimumBlockWidth, subColumnWidth - kSubColumnGap),
                                        std::max(block.height, minimumBlockHeight(fontScale))));
}

QRectF displayedFrame(const QRectF& frame, TimeGridDragMode mode, double deltaY, int deltaDays,
                      double dayStep, double minimumHeight) {
    QRectF shown = frame;
    switch (mode) {
        case TimeGridDragMode::move:
            shown.translate(deltaDays * dayStep, deltaY);
            break;
        case TimeGridDragMode::resizeTop: {
            const double shift = std::min(frame.height() - minimumHeight, deltaY);
            shown.setTop(frame.top() + shift);
            break;
        }
        case TimeGridDragMode::resizeBottom:
            shown.setHeight(std::max(minimumHeight, frame.height() + deltaY));
            break;
    }
    return shown;
}

TimeGridDragMode dragModeAt(const QRectF& frame, double y, const TimeGridBlock& block) {
    if (!block.startsBeforeDay && y <= frame.top() + kEdgeZone) {
        return TimeGridDragMode::resizeTop;
    }
    if (!block.endsAfterDay && y >= frame.bottom() - kEdgeZone) {
        return TimeGridDragMode::resizeBottom;
    }
    return TimeGridDragMode::move;
}

std::optional<QDateTime> startOfHour(const QDateTime& dayStart, int hour, const QTimeZone& zone) {
    const QDate date = dayStart.toTimeZone(zone).date();
    // The wall-clock time read as if it were UTC; the zone's offsets around it give the instants.
    const QDateTime wall(date, QTime(hour, 0), QTimeZone::utc());
    if (!wall.isValid()) {
        return std::nullopt;
    }
    std::optional<QDateTime> first;
    for (const qint64 around : {-86400LL, 0LL, 86400LL}) {
        const int offset = zone.offsetFromUtc(wall.addSecs(around));
        const QDateTime instant = wall.addSecs(-offset);
        if (zone.offsetFromUtc(instant) == offset && (!first || instant < *first)) {
            first = instant;
        }
    }
    if (first) {
        return first;
    }
    // No instant shows that time: the clocks jumped over it at the transition just before the
    // instant that the offset in force before the jump gives.
    const int offsetBefore = zone.offsetFromUtc(wall.addSecs(-86400));
    const QTimeZone::OffsetData jump = zone.previousTransition(wall.addSecs(1 - offsetBefore));
    if (!jump.atUtc.isValid()) {
        return std::nullopt;
    }
    return jump.atUtc.toUTC();
}

int initialScrollHour(const QList<QDateTime>& days, const QDateTime& now, const QTimeZone& zone) {
    const QDateTime localNow = now.toTimeZone(zone);
    const bool showsToday = std::any_of(days.cbegin(), days.cend(), [&](const QDateTime& day) {
        return day.toTimeZone(zone).date() == localNow.date();
    });
    return showsToday ? std::max(localNow.time().hour() - 1, 0) : 8;
}

}  // namespace TimeGridGeometry
