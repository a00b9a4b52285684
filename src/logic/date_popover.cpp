#include "logic/date_popover.h"

#include "foundation/app_time_zone.h"
#include "foundation/date_formatting.h"
#include "logic/month_grid.h"

#include <algorithm>

namespace DatePopover {

QList<QDateTime> gridDays(const QDateTime& visibleMonth, bool weekStartsMonday) {
    return monthGridDays(visibleMonth, weekStartsMonday);
}

QDateTime selectDay(const QDateTime& bound, const QDateTime& day, bool isAllDay) {
    const AppCalendar calendar = AppCalendar::current();
    const QTime time = bound.toTimeZone(calendar.zone()).time();
    const int hour = isAllDay ? 0 : time.hour();
    const int minute = isAllDay ? 0 : time.minute();
    const QDateTime chosen = calendar.wallClockTime(calendar.dateOf(day), hour, minute);
    return chosen.isValid() ? chosen : bound;
}

QDateTime setTime(const QDateTime& bound, int hour, int minute) {
    const AppCalendar calendar = AppCalendar::current();
    const QDateTime chosen = calendar.wallClockTime(calendar.dateOf(bound), hour, minute);
    return chosen.isValid() ? chosen : bound;
}

QDateTime shiftMonth(const QDateTime& visibleMonth, int months) {
    const QDateTime shifted = AppCalendar::current().addMonths(visibleMonth, months);
    return shifted.isValid() ? shifted : visibleMonth;
}

std::optional<QDateTime> updateHover(const std::optional<QDateTime>& hoverDay, bool hovering,
                                     const QDateTime& day, bool wasHovered) {
    if (hovering) {
        return day;
    }
    return wasHovered ? std::nullopt : hoverDay;
}

DayMarks dayMarks(const QDateTime& day, const QDateTime& bound, const QDateTime& visibleMonth,
                  const std::optional<QDateTime>& hoverDay, const QDateTime& now) {
    const AppCalendar calendar = AppCalendar::current();
    const QDate date = calendar.dateOf(day);
    const QDate month = calendar.dateOf(visibleMonth);
    DayMarks marks;
    marks.selected = date == calendar.dateOf(bound);
    marks.inMonth = date.year() == month.year() && date.month() == month.month();
    marks.hovered = hoverDay && date == calendar.dateOf(*hoverDay);
    marks.today = date == calendar.dateOf(now);
    return marks;
}

DayCircle dayCircle(const DayMarks& marks) {
    if (marks.selected) {
        return DayCircle::selectedFill;
    }
    if (marks.hovered) {
        return DayCircle::hoverFill;
    }
    return marks.today ? DayCircle::todayRing : DayCircle::none;
}

QList<TimeChoice> timeChoices() {
    QList<TimeChoice> choices;
    choices.reserve(96);
    for (int i = 0; i < 96; ++i) {
        const int hour = i / 4;
        const int minute = (i % 4) * 15;
        choices.append(
            TimeChoice{hour, minute, QStringLiteral("%1:%2").arg(hour).arg(minute, 2, 10, QLatin1Char('0'))});
    }
    return choices;
}

QString fieldLabel(const QDateTime& date, bool isAllDay) {
    const QString day = makeDateFormatter(QStringLiteral("MMMdE")).format(date);
    if (isAllDay) {
        return day;
    }
    return day + QStringLiteral("  ") + makeDateFormatter(QStringLiteral("jmm")).format(date);
}

QString monthTitle(const QDateTime& visibleMonth) {
    return makeDateFormatter(QStringLiteral("yMMMM")).format(visibleMonth);
}

namespace {

// `left` moved just enough for [left, left + width) to lie within `area`; one wider than the area starts at
// its leading edge.
int keptWithin(int left, int width, const QRect& area, bool rightToLeft) {
    if (width > area.width()) {
        return rightToLeft ? area.left() + area.width() - width : area.left();
    }
    return std::clamp(left, area.left(), area.left() + area.width() - width);
}

}  // namespace

int popoverLeft(const QRect& field, int popoverWidth, const QRect& editor, const QRect& screen,
                bool rightToLeft) {
    const int leading = rightToLeft ? field.left() + field.width() - popoverWidth : field.left();
    const int withinEditor = keptWithin(leading, popoverWidth, editor, rightToLeft);
    return screen.isValid() ? keptWithin(withinEditor, popoverWidth, screen, rightToLeft) : withinEditor;
}

}  // namespace DatePopover
