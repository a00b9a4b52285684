#pragma once

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// The arithmetic of the editor's date field, its month popover and its time menu. Every day and time is
// worked out in the application time zone; the grid's weeks begin on the day the user's setting says.
namespace DatePopover {

// The 42 days of the grid of the month holding `visibleMonth`, each at 00:00, from the Sunday (or the
// Monday) on or before the 1st.
[[nodiscard]] QList<QDateTime> gridDays(const QDateTime& visibleMonth, bool weekStartsMonday);

// The bound date moved to the chosen day: its time of day without seconds, 00:00 for an all-day event;
// a time the clocks skip that day becomes the first moment after the gap. Unchanged when no date can
// be formed.
[[nodiscard]] QDateTime selectDay(const QDateTime& bound, const QDateTime& day, bool isAllDay);

// The bound date's day at the chosen hour and minute (seconds 0); unchanged when no date can be formed.
[[nodiscard]] QDateTime setTime(const QDateTime& bound, int hour, int minute);

// The month shown after the arrows; unchanged when no date can be formed.
[[nodiscard]] QDateTime shiftMonth(const QDateTime& visibleMonth, int months);

// The hovered day after a cell reports the pointer entering or leaving it. A late exit of a cell that
// is no longer the hovered one keeps the mark of the cell just entered.
[[nodiscard]] std::optional<QDateTime> updateHover(const std::optional<QDateTime>& hoverDay, bool hovering,
                                                   const QDateTime& day, bool wasHovered);

struct DayMarks {
    bool selected = false;
    bool inMonth = false;
    bool hovered = false;
    bool today = false;

    bool operator==(const DayMarks&) const = default;
};

[[nodiscard]] DayMarks dayMarks(const QDateTime& day, const QDateTime& bound, const QDateTime& visibleMonth,
                                const std::optional<QDateTime>& hoverDay, const QDateTime& now);

// The one circle behind a day's number: the first mark that holds wins.
enum class DayCircle {
    none,
    selectedFill,
    hoverFill,
    todayRing,
};
[[nodiscard]] DayCircle dayCircle(const DayMarks& marks);

// The 96 quarter hours of the time menu, 0:00 to 23:45, always written "%d:%02d".
struct TimeChoice {
    int hour = 0;
    int minute = 0;
    QString label;
};
[[nodiscard]] QList<TimeChoice> timeChoices();

// The field's text: "MMMdE", and for a timed event two spaces and "jmm", in the interface language.
[[nodiscard]] QString fieldLabel(const QDateTime& date, bool isAllDay);
// The popover's title: the visible month as "yMMMM".
[[nodiscard]] QString monthTitle(const QDateTime& visibleMonth);

// The popover's left edge, in screen coordinates: from the field's leading edge (right to left its right
// edge meets the field's), then kept within the editor and, before all, within the screen. A popover wider
// than the editor starts at the editor's leading edge.
[[nodiscard]] int popoverLeft(const QRect& field, int popoverWidth, const QRect& editor, const QRect& screen,
                              bool rightToLeft);

}  // namespace DatePopover
