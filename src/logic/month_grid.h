#pragma once

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// The arithmetic of month grids: the month view, the year's small months, the editor's date popover and
// the tray's month all show six weeks of seven days from the week that holds the 1st.

inline constexpr int kMonthGridDays = 42;
inline constexpr int kWeekColumns = 7;
inline constexpr int kGridWeeks = 6;

// The 42 days of the grid of the anchor's month, each at 00:00 of the application time zone, from
// displayedGridStart on: trailing days of the month before, the month, leading days of the month after.
[[nodiscard]] QList<QDateTime> monthGridDays(const QDateTime& anchor, bool weekStartsMonday);

// The first instants of January to December of the anchor's year in the application time zone.
[[nodiscard]] QList<QDateTime> yearMonths(const QDateTime& anchor);

// The day of the week (Qt::Monday 1 ... Qt::Sunday 7) shown in a column (0 to 6) of a grid.
[[nodiscard]] int weekdayOfColumn(int column, bool weekStartsMonday);

// How many event chips fit in a month cell of `rowHeight` points: at least one, however low the row.
[[nodiscard]] int monthChipLimit(double rowHeight, double fontScale);

// What a cell shows of `eventCount` events: the first `shown` as chips and, when some are left out, a
// "more" line with their number. When they do not all fit, the last chip's place goes to that line.
struct MonthCellChips {
    int shown = 0;
    int more = 0;

    bool operator==(const MonthCellChips&) const = default;
};
[[nodiscard]] MonthCellChips monthCellChips(int eventCount, double rowHeight, double fontScale);
// The same for a place of `limit` rows (at least one chip is shown).
[[nodiscard]] MonthCellChips chipsWithinRows(int eventCount, int limit);

// The index (row × columns + column) of the cell under a point of a grid of `columns` × `rows` equal
// cells filling `size`; points on or beyond an edge belong to the nearest cell. 0 for an empty grid.
// Right to left, column 0 is the rightmost.
[[nodiscard]] int gridCellAt(const QPointF& point, const QSizeF& size, int columns, int rows,
                             bool rightToLeft = false);

// Equal cells filling a rectangle, numbered row by row in reading order: left to right the first column
// is the leftmost, right to left the rightmost (as Qt's own calendar lays out its days). Painting and
// hit-testing both place the cells through it.
struct CellGrid {
    QRectF area;
    int columns = kWeekColumns;
    int rows = kGridWeeks;
    bool rightToLeft = false;

    [[nodiscard]] double cellWidth() const { return columns > 0 ? area.width() / columns : 0; }
    [[nodiscard]] double cellHeight() const { return rows > 0 ? area.height() / rows : 0; }
    // The shown left edge of a column counted in reading order.
    [[nodiscard]] double columnLeft(int column) const {
        return area.left() + (rightToLeft ? columns - 1 - column : column) * cellWidth();
    }
    [[nodiscard]] QRectF cell(int index) const {
        return QRectF(columnLeft(index % columns), area.top() + (index / columns) * cellHeight(), cellWidth(),
                      cellHeight());
    }
    // The cell under a point; points on or beyond an edge belong to the nearest cell.
    [[nodiscard]] int cellAt(const QPointF& point) const {
        return gridCellAt(point - area.topLeft(), area.size(), columns, rows, rightToLeft);
    }
};

// A day's high and low rounded to whole degrees (halves away from zero): "13°/-1°". None when either
// is not a finite number.
[[nodiscard]] std::optional<QString> temperatureRangeText(double high, double low);
