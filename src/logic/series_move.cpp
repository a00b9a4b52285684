#include "logic/series_move.h"

#include "foundation/date_formatting.h"
#include "logic/series_rules.h"

#include <algorithm>

namespace SeriesMove {

Span spanOf(const Times& times, const QTimeZone& zone) {
    if (!times.isAllDay) {
        return {false, times.start.secsTo(times.end)};
    }
    const AppCalendar calendar(zone);
    return {true, std::max<qint64>(1, calendar.dateOf(times.start).daysTo(calendar.dateOf(times.end)))};
}

std::optional<Span> seriesSpan(const Times& before, const Times& after, const Span& series,
                               const QTimeZone& zone) {
    const Span was = spanOf(before, zone);
    const Span now = spanOf(after, zone);
    if (now.isAllDay != was.isAllDay) {
        return now;
    }
    const AppCalendar calendar(zone);
    const bool sameStart = before.isAllDay ? calendar.dateOf(before.start) == calendar.dateOf(after.start)
                                           : before.start == after.start;
    if (sameStart && now.length == was.length) {
        return std::nullopt;
    }
    if (now.length == was.length || series.isAllDay != was.isAllDay) {
        return series;
    }
    return now;
}

Times occurrenceAt(const QDateTime& slot, const Span& span, const QTimeZone& zone) {
    if (span.isAllDay) {
        const AppCalendar calendar(zone);
        const QDateTime start = calendar.startOfDay(slot);
        return {start, calendar.addDays(start, int(span.length)), true};
    }
    return {slot, slot.addSecs(span.length), false};
}

std::optional<Times> movedOccurrence(const QDateTime& slot, const Span& series, const Times& before,
                                     const Times& after, const QTimeZone& zone) {
    const std::optional<Span> span = seriesSpan(before, after, series, zone);
    if (!span) {
        return std::nullopt;
    }
    const AppCalendar calendar(zone);
    const int days = int(calendar.dateOf(before.start).daysTo(calendar.dateOf(after.start)));
    QDateTime start;
    if (before.isAllDay && !after.isAllDay) {
        // An all-day occurrence became timed: the series takes its clock time.
        const QTime clock = calendar.timeOf(after.start);
        start = calendar.formDateTime(calendar.dateOf(slot).addDays(days), clock.hour(), clock.minute());
    } else if (span->isAllDay || before.isAllDay || after.isAllDay) {
        start = SeriesRules::shifted(slot, SeriesRules::TimeShift{days, 0}, zone);
    } else {
        start = SeriesRules::shifted(slot, SeriesRules::timeShift(before.start, after.start, zone), zone);
    }
    return occurrenceAt(start, *span, zone);
}

Times movedOwnTimes(const Times& own, const QDateTime& from, const QDateTime& to, bool seriesChangesKind,
                    const QTimeZone& zone, const QTimeZone& appZone) {
    SeriesRules::TimeShift shift = SeriesRules::timeShift(from, to, zone);
    if (seriesChangesKind) {
        shift.seconds = 0;
    }
    if (own.isAllDay) {
        const AppCalendar calendar(appZone);
        return {calendar.addDays(own.start, shift.days), calendar.addDays(own.end, shift.days), true};
    }
    const QDateTime start = SeriesRules::shifted(own.start, shift, zone);
    return {start, start.addSecs(own.start.secsTo(own.end)), false};
}

}  // namespace SeriesMove
