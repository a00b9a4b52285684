/*
 * Turns an anchor date into the days or months a calendar shows, and turns sizes and points into
 * chip counts and cell indexes. Row height and font scale pass through monthChipLimit into
 * chipsWithinRows, which splits the events into chips and a remainder. The functions keep no state
 * of their own; the two date lists read the current AppCalendar on each call.
 */
#include "logic/month_grid.h"

#include "foundation/date_formatting.h"
#include "logic/event_window.h"
#include "logic/rounding.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kGridCellHeaderHeight = 24;  // the day number's row and the stack's spacing
constexpr double kGridCellPadding = 8;
constexpr double kGridChipStride = 19;  // a chip and its spacing

}  // namespace

QList<QDateTime> monthGridDays(const QDateTime& anchor, bool weekStartsMonday) {
    const AppCalendar calendar = AppCalendar::current();
    const QDate first = calendar.dateOf(displayedGridStart(anchor, weekStartsMonday));
    QList<QDateTime> days;
    days.reserve(kMonthGridDays);
    for (int k = 0; k < kMonthGridDays; ++k) {
        // Stepping by date, not by 24 hours, keeps each entry at its day's start when a clock
        // change makes a day 23 or 25 hours long.
        const QDateTime day = calendar.startOfDay(first.addDays(k));
        if (day.isValid()) {
            days.append(day);
        }
    }
    return days;
}

QList<QDateTime> yearMonths(const QDateTime& anchor) {
    const AppCalendar calendar = AppCalendar::current();
    const int year = calendar.dateOf(anchor).year();
    QList<QDateTime> months;
    months.reserve(12);
    for (int month = 1; month <= 12; ++month) {
        const QDateTime first = calendar.startOfDay(QDate(year, month, 1));
        if (first.isValid()) {
            months.append(first);
        }
    }
    return months;
}

int weekdayOfColumn(int column, bool weekStartsMonday) {
    // With Monday first, column 6 gives (6 + 1) % 7 = 0, which becomes Qt's 7.
    const int fromSunday = weekStartsMonday ? (column + 1) % 7 : column % 7;  // 0 = Sunday
    return fromSunday == 0 ? Qt::Sunday : fromSunday;
}

int monthChipLimit(double rowHeight, double fontScale) {
    // The padding does not scale with the font. At scale 1 a row of 100 leaves 68, and 68 / 19
    // truncates to 3.
    const double fits = std::trunc((rowHeight - kGridCellHeaderHeight * fontScale - kGridCellPadding) /
                                   (kGridChipStride * fontScale));
    // A font scale of 0 divides by zero; the infinity or NaN ends here as one chip.
    if (!std::isfinite(fits) || fits < 1) {
        return 1;
    }
    return int(std::min(fits, 1000.0));
}

MonthCellChips monthCellChips(int eventCount, double rowHeight, double fontScale) {
    return chipsWithinRows(eventCount, monthChipLimit(rowHeight, fontScale));
}

MonthCellChips chipsWithinRows(int eventCount, int limit) {
    const int count = std::max(0, eventCount);
    // 5 events with a limit of 3 give 2 chips and 3 more; 2 events with a limit of 1 still keep
    // one chip.
    const int shown = count > limit ? std::max(1, limit - 1) : count;
    return MonthCellChips{shown, count - shown};
}

int gridCellAt(const QPointF& point, const QSizeF& size, int columns, int rows, bool rightToLeft) {
    if (columns <= 0 || rows <= 0 || size.width() <= 0 || size.height() <= 0) {
        return 0;
    }
    const auto index = [](double position, double extent, int count) {
        const double cell = std::trunc(position / (extent / count));
        // Clamped while still a double, since converting one beyond int's range is undefined.
        return std::isfinite(cell) ? int(std::clamp(cell, 0.0, double(count - 1))) : 0;
    };
    const int shownColumn = index(point.x(), size.width(), columns);  // from the left
    return index(point.y(), size.height(), rows) * columns +
           (rightToLeft ? columns - 1 - shownColumn : shownColumn);
}

std::optional<QString> temperatureRangeText(double high, double low) {
    const std::optional<int> roundedHigh = roundedToInt(high);
    const std::optional<int> roundedLow = roundedToInt(low);
    if (!roundedHigh || !roundedLow) {
        return std::nullopt;
    }
    return QStringLiteral("%1°/%2°").arg(*roundedHigh).arg(*roundedLow);
}
