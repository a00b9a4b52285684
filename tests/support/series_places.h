#pragma once

// Where the occurrences of a moved series are expected, each worked out from an old occurrence's start
// by a rule a person states ("the third Friday of its month"), not by the code under test.

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>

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

// The `place`-th `weekday` of each occurrence's month in `zone`, at the clock time in `clockZone` of where
// `moved` takes it (a drag that puts every meeting at a place in its own month moves its time too).
inline Place nthWeekdayAtMovedClock(const QTimeZone& zone, int place, int weekday, const Place& moved,
                                    const QTimeZone& clockZone) {
    return [=](const QDateTime& old) {
        const QDate month = old.toTimeZone(zone).date();
        return QDateTime(weekdayPlaceIn(month.year(), month.month(), place, weekday),
                         moved(old).toTimeZone(clockZone).time(), clockZone)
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

// How many of the starts (UTC seconds) each month holds, as `zone`'s days count them (each year, for a
// rule of years).
inline std::map<qint64, int> meetingsPerPeriod(const std::set<qint64>& starts, const QTimeZone& zone,
                                               bool ofYears) {
    std::map<qint64, int> counts;
    for (const qint64 start : starts) {
        const QDate day = QDateTime::fromSecsSinceEpoch(start, zone).date();
        ++counts[ofYears ? day.year() : qint64(day.year()) * 12 + day.month() - 1];
    }
    return counts;
}

// The most meetings a month (year) of `starts` holds.
inline int mostInAPeriod(const std::set<qint64>& starts, const QTimeZone& zone, bool ofYears) {
    int most = 0;
    for (const auto& [period, count] : meetingsPerPeriod(starts, zone, ofYears)) {
        most = std::max(most, count);
    }
    return most;
}

// The place a drop on `day` names for a rule by a weekday's place counted from its end (`fromEnd`) or
// its start: that day's place counted the same way, or from the other end where not every month has it
// (the 5th Thursday is the last).
inline int placeOfDrop(const QDate& day, bool fromEnd) {
    const int fromStart = (day.day() - 1) / 7 + 1;
    const int fromTheEnd = -((day.daysInMonth() - day.day()) / 7 + 1);
    const int place = fromEnd ? fromTheEnd : fromStart;
    return std::abs(place) <= 4 ? place : (fromEnd ? fromStart : fromTheEnd);
}

}  // namespace SeriesPlaces
