#pragma once

// Where the occurrences of a moved series are expected, each worked out from an old occurrence's start
// by a rule a person states ("the third Friday of its month"), not by the code under test.

#include <QDateTime>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace SeriesPlaces {

using Place = std::function<QDateTime(const QDateTime& old)>;

// Each occurrence `days` on and `minutes` later, in `zone`'s wall-clock time.
inline Place shifted(const QTimeZone& zone, int days, int minutes = 0) {
    return [=](const QDateTime& old) {
        const QDateTime wall = old.toTimeZone(zone);
        return QDateTime(wall.date().addDays(days), wall.time().addSecs(minutes * 60), zone).toUTC();
    };
}

// The `place`-th `weekday` (Qt's; from the end where negative) of a month.
inline QDate weekdayPlaceIn(int year, int month, int place, int weekday) {
    const QDate first(year, month, 1);
    if (place > 0) {
        return first.addDays((weekday - first.dayOfWeek() + 7) % 7 + 7 * (place - 1));
    }
    const QDate last(year, month, first.daysInMonth());
    return last.addDays(-((last.dayOfWeek() - weekday + 7) % 7) + 7 * (place + 1));
}

// The `place`-th `weekday` (Qt's; from the end where negative) of each occurrence's month in `zone`, at
// `clock` (none: the start of that day).
inline Place nthWeekday(const QTimeZone& zone, int place, int weekday, std::optional<QTime> clock) {
    return [=](const QDateTime& old) {
        const QDate month = old.toTimeZone(zone).date();
        return QDateTime(weekdayPlaceIn(month.year(), month.month(), place, weekday),
                         clock.value_or(QTime(0, 0)), zone)
            .toUTC();
    };
}

// The day `day` (-1 the last) of the month `months` from each occurrence's, at its clock time in `zone`.
inline Place monthDay(const QTimeZone& zone, int day, int months) {
    return [=](const QDateTime& old) {
        const QDateTime wall = old.toTimeZone(zone);
        const QDate month = wall.date().addMonths(months);
        const int dayOfMonth = day > 0 ? day : month.daysInMonth() + day + 1;
        return QDateTime(QDate(month.year(), month.month(), dayOfMonth), wall.time(), zone).toUTC();
    };
}

// The day each occurrence shows in `zone`, `days` on, from its start; or that day at `clock`.
inline Place dayShown(const QTimeZone& zone, std::optional<QTime> clock = std::nullopt, int days = 0) {
    return [=](const QDateTime& old) {
        return QDateTime(old.toTimeZone(zone).date().addDays(days), clock.value_or(QTime(0, 0)), zone)
            .toUTC();
    };
}

}  // namespace SeriesPlaces
