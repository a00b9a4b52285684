#pragma once

#include "logic/layout_mirror.h"
#include "models/calendar_event.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QTimeZone>

#include <cmath>
#include <optional>
#include <utility>

// What a press on a block of the time grid grabs.
enum class TimeGridDragMode {
    move,
    resizeTop,
    resizeBottom,
};

// One timed event as drawn in one day column. The block always carries the whole event, also when it
// shows only the part that falls on its day (an event crossing midnight appears in each day it
// touches); only its geometry is cut to the day.
struct TimeGridBlock {
    CalendarEvent event;
    int column = 0;                // sub-column within the overlap cluster
    int columnCount = 1;           // sub-columns of the cluster
    double y = 0;                  // from 00:00 of the day to the block's top, without the top padding
    double height = 0;             // the shown length in points (the canvas applies a minimum when drawing)
    bool startsBeforeDay = false;  // the top edge is the day's start, not the event's
    bool endsAfterDay = false;     // the bottom edge is the day's end, not the event's

    bool operator==(const TimeGridBlock&) const = default;
};

// The arithmetic of the hour grid, shared by the canvas, the header and the views that host them.
// Lengths are in points (device-independent pixels); rounding takes halves away from zero.
namespace TimeGridGeometry {

inline constexpr double kGutterWidth = 56;
inline constexpr double kTopPadding = 14;  // empty band above 00:00 and below 24:00
inline constexpr double kEdgeZone = 8;     // grab zone of a block's top and bottom edges
inline constexpr double kDragThreshold = 3;
inline constexpr int kMinuteStep = 15;
inline constexpr double kMinimumHourHeight = 40;
inline constexpr double kMaximumHourHeight = 160;
inline constexpr double kHourHeightStep = 8;  // one press of the settings' and the palette's buttons

// Day columns across a view: a gutter, then `count` columns each followed by a 1-point separator. Left to
// right the gutter is at the left edge and the days follow it rightwards; right to left the whole row is
// mirrored, as Qt lays out its own calendar: the gutter at the right edge, the first day next to it and
// each separator to the left of its column. Painting and hit-testing both go through these positions.
struct Columns {
    double gutterWidth = kGutterWidth;
    int count = 0;     // the columns shown; widths are computed as for one column when there are none
    double width = 1;  // at least 1
    double boundsWidth = 0;
    bool rightToLeft = false;

    [[nodiscard]] double stride() const { return width + 1; }
    // The shown left edge of a column.
    [[nodiscard]] double left(int index) const { return mirror().x(leadingOffset(index), width); }
    // The shown x of the 1-point separator that follows a column, on whole points so that the header's
    // and the grid's lines meet.
    [[nodiscard]] double separatorLeft(int index) const {
        return mirror().x(std::floor(leadingOffset(index) + width), 1);
    }
    // The column under the shown x; a point on a separator belongs to the column it follows.
    [[nodiscard]] std::optional<int> indexAt(double x) const;
    // How far from the gutter's outer edge a column starts, as a left-to-right grid places it.
    [[nodiscard]] double leadingOffset(int index) const { return gutterWidth + index * stride(); }
    // Shows a part of the left-to-right layout (gutter from x 0) where this grid puts it.
    [[nodiscard]] LayoutMirror mirror() const { return {0, boundsWidth, rightToLeft}; }
    // The shown horizontal step from one day to the next: negative right to left.
    [[nodiscard]] double dayStep() const { return rightToLeft ? -stride() : stride(); }
};

[[nodiscard]] Columns columns(double boundsWidth, double gutterWidth, int count, bool rightToLeft = false);

// Points per hour: the setting limited to 40 ... 160, times the text scale.
[[nodiscard]] double effectiveHourHeight(double hourHeightSetting, double fontScale);
// The 24 hours and the padding above and below them.
[[nodiscard]] double contentHeight(double hourHeight, double topPadding = kTopPadding);
// The y of the centre of the 1-point line of an hour: round(hour × hourHeight + topPadding) + 0.5.
[[nodiscard]] double hourLineY(int hour, double hourHeight, double topPadding = kTopPadding);
// The first and last hour whose line and label a redraw of the band [top, bottom] touches (one hour
// of margin each way); first > last when there is none.
[[nodiscard]] std::pair<int, int> hoursToDraw(double top, double bottom, double hourHeight,
                                              double topPadding = kTopPadding);
// The hour row under y, limited to 0 ... 23.
[[nodiscard]] int hourAt(double y, double hourHeight, double topPadding = kTopPadding);
// No block is drawn lower than this: one title line and its margins.
[[nodiscard]] double minimumBlockHeight(double fontScale);
// A vertical drag in whole 15-minute steps: round(deltaY / (hourHeight / 4)) × 15.
[[nodiscard]] int snappedMinutes(double deltaY, double hourHeight);
// Day columns moved by a horizontal drag, kept within the shown columns for the column pressed. `dayStep`
// is the shown distance from one day to the next (Columns::dayStep), so a drag towards the later days
// counts up in either direction.
[[nodiscard]] int dayShift(double deltaX, double dayStep, int pressedColumn, int columnCount);

// One shown day: its first instant and the first instant of the next day, in `zone`.
struct DayBounds {
    QDateTime start;
    QDateTime end;
    QTimeZone zone;

    [[nodiscard]] static DayBounds of(const QDateTime& dayStart, const QTimeZone& zone);
};

struct VerticalSpan {
    double y = 0;
    double height = 0;
    bool startsBeforeDay = false;
    bool endsAfterDay = false;
};

// Where the part of [start, end) that falls on the day is drawn. The top comes from the wall-clock
// hour and minute of the part's start (seconds ignored); the length from its duration, seconds
// included. A part cut at the day's end reaches down to 24:00.
[[nodiscard]] VerticalSpan verticalSpan(const QDateTime& start, const QDateTime& end, const DayBounds& day,
                                        double hourHeight);

// The blocks of one day column: each timed event that lies on the day, cut to the day for the overlap
// layout and the geometry, in the planner's order. Events that do not touch the day are left out.
[[nodiscard]] QList<TimeGridBlock> dayBlocks(const QList<CalendarEvent>& timedEvents, const DayBounds& day,
                                             double hourHeight);

// The rectangle of a block in day column `dayColumn`, before any drag.
[[nodiscard]] QRectF blockFrame(const Columns& columns, int dayColumn, const TimeGridBlock& block,
                                double topPadding, double fontScale);

// A frame as shown while a gesture is in progress: moved by the drag (`dayStep` per day, as
// Columns::dayStep), or with the grabbed edge following the pointer (the top edge stops when the block
// reaches the minimum height).
[[nodiscard]] QRectF displayedFrame(const QRectF& frame, TimeGridDragMode mode, double deltaY, int deltaDays,
                                    double dayStep, double minimumHeight);

// What a press at y on a block grabs: its top or bottom edge (within 8 points, the top tested first),
// else the whole block. An edge where the block was cut at midnight is not the event's, so a press
// there moves the block.
[[nodiscard]] TimeGridDragMode dragModeAt(const QRectF& frame, double y, const TimeGridBlock& block);

// The first instant of `hour`:00 on the day starting at `dayStart`: for an hour the clocks skip, the
// instant they jump; for an hour they repeat, its first pass.
[[nodiscard]] std::optional<QDateTime> startOfHour(const QDateTime& dayStart, int hour,
                                                   const QTimeZone& zone);

// The hour a grid first scrolls to: one hour before now when today is among the days, else 8.
[[nodiscard]] int initialScrollHour(const QList<QDateTime>& days, const QDateTime& now,
                                    const QTimeZone& zone);

}  // namespace TimeGridGeometry
