#include "logic/series_rule_forms.h"

#include "logic/series_clock_parts.h"
#include "logic/series_month_places.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace SeriesRules::Forms {

namespace {

using namespace Parts;

// The most places of a weekday in a month and in a year.
constexpr int kPlacesInMonth = 5;
constexpr int kPlacesInYear = 53;

// The place of a day among the days of its weekday in its month (or year): 1, 2, ... from the start, or
// -1, -2, ... from the end.
int placeOf(const QDate& day, bool fromEnd, bool inYear) {
    const int index = inYear ? day.dayOfYear() : day.day();
    const int length = inYear ? day.daysInYear() : day.daysInMonth();
    return fromEnd ? -((length - index) / 7 + 1) : (index - 1) / 7 + 1;
}

// Whether a place in the period of `to` is counted from its end: from the same end as the place written
// (`fromEnd`) where the occurrence stays in its period, else from the end nearer to `to` (the written one
// where both are as near).
bool countedFromEnd(const QDate& from, const QDate& to, bool fromEnd, bool inYear, int fromStart,
                    int fromTheEnd) {
    const bool samePeriod = from.year() == to.year() && (inYear || from.month() == to.month());
    if (samePeriod || fromStart == fromTheEnd) {
        return fromEnd;
    }
    return fromTheEnd < fromStart;
}

// The place of `to` among its weekday's days, counted as countedFromEnd says.
int weekdayPlaceAt(const QDate& from, const QDate& to, bool fromEnd, bool inYear) {
    const bool end =
        countedFromEnd(from, to, fromEnd, inYear, placeOf(to, false, inYear), -placeOf(to, true, inYear));
    return placeOf(to, end, inYear);
}

// The day of the month of `to` (-1 the last): counted from the same end as written where the occurrence
// stays in its month; where it went into another, the date it was dropped on, or its place from the end
// for a day that not every month has (the 1st dropped six days back is the 24th, the 1st dropped on the
// 31st before it is the last day, the last day dropped on the next 1st is the 1st).
int monthDayAt(const QDate& from, const QDate& to, bool fromEnd) {
    const int fromTheEnd = to.daysInMonth() - to.day() + 1;
    const bool sameMonth = from.year() == to.year() && from.month() == to.month();
    const bool end = sameMonth ? fromEnd : to.day() > kDaysEveryMonthHas;
    return end ? -fromTheEnd : to.day();
}

// A place moved by `shift`, when it stays on its side and within the period; else as it was.
int placeMoved(int place, int shift, bool inYear) {
    const int moved = place + shift;
    const bool sameSide = moved != 0 && (moved > 0) == (place > 0);
    return sameSide && std::abs(moved) <= (inYear ? kPlacesInYear : kPlacesInMonth) ? moved : place;
}

// A day of the month moved by `shift`, when it stays on its side and within a month; else as it was.
int monthDayMoved(int day, int shift) {
    const int moved = day + shift;
    const bool sameSide = moved != 0 && (moved > 0) == (day > 0);
    return sameSide && std::abs(moved) <= 31 ? moved : day;
}

// The day of the month of `day` as `like` counts it: from the start, or from the end (-1 the last).
int monthDayLike(const QDate& day, int like) {
    return like > 0 ? day.day() : day.day() - day.daysInMonth() - 1;
}

// BYDAY (with BYSETPOS) of a rule of weeks, or of a rule of years by places in the year, moved; false for
// a form not taken apart here.
bool moveWeekdays(RuleParts& parts, const Move& move) {
    const std::optional<QList<DayEntry>> read = parts.dayEntries();
    if (!read) {
        return false;
    }
    QList<DayEntry> entries = *read;
    const bool yearly = parts.isFrequency(kYearly);
    const bool byPlace = yearly || parts.isFrequency(kMonthly);
    const bool inYear = yearly && !parts.has(kByMonth);
    const QDate from = move.from.date;
    const QDate to = move.to.date;
    const int days = move.days();
    const auto writeDays = [&parts, &entries] {
        QStringList texts;
        for (const DayEntry& entry : std::as_const(entries)) {
            texts.append(dayEntryText(entry));
        }
        parts.set(kByDay, texts.join(QLatin1Char(',')));
    };

    if (parts.has(kBySetPos)) {
        // One weekday and its place (as Outlook writes "the third Saturday"). In a yearly rule of several
        // months the place counts among the weekdays of all of them: no place in a month.
        const QStringList places = parts.values(kBySetPos);
        bool isNumber = false;
        int place = places.size() == 1 ? places.first().toInt(&isNumber) : 0;
        if (!byPlace || entries.size() != 1 || entries.first().place != 0 || !isNumber || place == 0 ||
            (yearly && parts.values(kByMonth).size() > 1)) {
            return false;
        }
        DayEntry& entry = entries.first();
        if (entry.weekday == from.dayOfWeek() && placeOf(from, place < 0, inYear) == place) {
            entry.weekday = to.dayOfWeek();
            place = weekdayPlaceAt(from, to, place < 0, inYear);
        } else {
            entry.weekday = weekdayAfter(entry.weekday, days);
        }
        writeDays();
        parts.set(kBySetPos, QString::number(place));
        return true;
    }

    const bool placed =
        byPlace && !entries.isEmpty() &&
        std::all_of(entries.cbegin(), entries.cend(), [](const DayEntry& entry) { return entry.place != 0; });
    const auto matched = std::find_if(entries.cbegin(), entries.cend(), [&](const DayEntry& entry) {
        return placed && entry.weekday == from.dayOfWeek() &&
               placeOf(from, entry.place < 0, inYear) == entry.place;
    });
    const QList<DayEntry> before = entries;
    if (matched != entries.cend()) {
        // The entry of the moved occurrence takes the weekday and the place of the day it went to; the
        // others move alike, where they can.
        const qsizetype index = matched - entries.cbegin();
        const int weekdayShift = to.dayOfWeek() - matched->weekday;
        const int place = weekdayPlaceAt(from, to, matched->place < 0, inYear);
        const int placeShift = place - matched->place;
        for (DayEntry& entry : entries) {
            entry.weekday = weekdayAfter(entry.weekday, weekdayShift);
            entry.place = placeMoved(entry.place, placeShift, inYear);
        }
        entries[index].place = place;
    } else {
        for (DayEntry& entry : entries) {
            entry.weekday = weekdayAfter(entry.weekday, days);
        }
    }
    writeDays();

    // Weeks of a rule that repeats every few weeks begin on WKST: days shifted over it would fall into
    // other weeks than their companions'. Where that would happen the week starts on the first of the
    // moved days, so that each week holds the days it held; a week start among the days is also one that
    // libical 3.0 counts the weeks from right (with every day before it, it counts a week late).
    if (parts.isFrequency(kWeekly) && parts.interval() > 1 && before.size() > 1) {
        const int weekStart = parts.has(kWeekStart) ? weekdayOfCode(parts.value(kWeekStart)) : 1;
        if (weekStart == 0) {
            return false;
        }
        const auto inWeek = [weekStart](const DayEntry& entry) {
            return (entry.weekday - weekStart + 7) % 7;
        };
        const int weeksOfFirst = floorDivision(inWeek(before.first()) + days, 7);
        const bool regrouped = std::any_of(before.cbegin(), before.cend(), [&](const DayEntry& entry) {
            return floorDivision(inWeek(entry) + days, 7) != weeksOfFirst;
        });
        if (regrouped) {
            const auto first = std::min_element(
                before.cbegin(), before.cend(),
                [&inWeek](const DayEntry& a, const DayEntry& b) { return inWeek(a) < inWeek(b); });
            parts.set(kWeekStart, codeOfWeekday(weekdayAfter(first->weekday, days)));
        }
    }
    return true;
}

// BYMONTHDAY moved; false for a value that is no day of a month.
bool moveMonthDays(RuleParts& parts, const Move& move) {
    const std::optional<QList<int>> days =
        numbersOf(parts.values(kByMonthDay), [](int day) { return day != 0 && std::abs(day) <= 31; });
    if (!days) {
        return false;
    }
    const QList<int>& monthDays = *days;
    const QDate from = move.from.date;
    const auto matched = std::find_if(monthDays.cbegin(), monthDays.cend(),
                                      [&from](int day) { return day == monthDayLike(from, day); });
    QStringList texts;
    if (matched != monthDays.cend()) {
        // The moved occurrence's day takes the day it went to; the others move as many days.
        const int was = *matched;
        const int now = monthDayAt(from, move.to.date, was < 0);
        for (const int day : std::as_const(monthDays)) {
            texts.append(QString::number(day == was ? now : monthDayMoved(day, move.days())));
        }
    } else {
        for (const int day : std::as_const(monthDays)) {
            texts.append(QString::number(monthDayMoved(day, move.days())));
        }
    }
    parts.set(kByMonthDay, texts.join(QLatin1Char(',')));
    return true;
}

// BYMONTH moved with the month of the moved occurrence.
bool moveMonths(RuleParts& parts, const Move& move) {
    const std::optional<QList<int>> months =
        numbersOf(parts.values(kByMonth), [](int month) { return month >= 1 && month <= 12; });
    if (!months) {
        return false;
    }
    if (!months->contains(move.from.date.month())) {
        return true;
    }
    const int shift = move.to.date.month() - move.from.date.month();
    QStringList texts;
    for (const int month : *months) {
        texts.append(QString::number(((month - 1 + shift) % 12 + 12) % 12 + 1));
    }
    parts.set(kByMonth, texts.join(QLatin1Char(',')));
    return true;
}

// Whether a rule of months or years places its days by a part (else they are its start's).
bool namesItsDays(const RuleParts& parts) {
    return parts.has(kByDay) || parts.has(kByMonthDay) || parts.has(kByYearDay) || parts.has(kByWeekNo);
}

// The days of a rule moved, its clock parts already moved.
MovedRule movedDays(RuleParts& parts, const Move& move, const WallTime& start, bool ontoEndPlaces);

}  // namespace

std::optional<QDate> WeekdayPlace::inMonthOf(const QDate& day) const {
    const QDate first(day.year(), day.month(), 1);
    const QDate last(day.year(), day.month(), day.daysInMonth());
    const QDate found = place > 0 ? first.addDays((weekday - first.dayOfWeek() + 7) % 7 + 7 * (place - 1))
                                  : last.addDays(-((last.dayOfWeek() - weekday + 7) % 7) + 7 * (place + 1));
    if (place == 0 || found.month() != day.month() || found.year() != day.year()) {
        return std::nullopt;
    }
    return found;
}

WeekdayPlace WeekdayPlace::of(const QDate& day, bool fromEnd) {
    return {placeOf(day, fromEnd, false), day.dayOfWeek()};
}

WallTime Move::applied(const WallTime& wall) const {
    WallTime moved;
    if (toAllDay) {
        moved = {wall.date.addDays(days()), QTime(0, 0)};
    } else if (fromAllDay) {
        moved = {wall.date.addDays(days()), to.time};
    } else {
        const qint64 seconds = QDateTime(from.date, from.time, QTimeZone::utc())
                                   .secsTo(QDateTime(to.date, to.time, QTimeZone::utc()));
        const QDateTime clock = QDateTime(wall.date, wall.time, QTimeZone::utc()).addSecs(seconds);
        moved = {clock.date(), clock.time()};
    }
    if (toPlace) {
        moved.date = toPlace->inMonthOf(wall.date).value_or(moved.date);
    }
    return moved;
}

MovedRule movedRule(const QString& line, const Move& move, const WallTime& start, bool ontoEndPlaces) {
    RuleParts parts(ruleParts(line));
    const ClockMoved clock = moveClockParts(parts, move, start);
    MovedRule moved = movedDays(parts, move, start, ontoEndPlaces);
    if (moved.placed == Placed::unsayable) {
        moved.line = line;
    } else if (clock == ClockMoved::whereWalkedSo || clock == ClockMoved::unsayable) {
        // Times the clock parts cannot say for every day may still be each meeting's where the series
        // has few (one meeting moved with "This and following").
        moved.placed = Placed::byDaysWhereWalkedSo;
    }
    return moved;
}

std::optional<QString> clockMovedRule(const QString& line, const Move& move, const WallTime& start) {
    RuleParts parts(ruleParts(line));
    if (moveClockParts(parts, move, start) == ClockMoved::unsayable) {
        return std::nullopt;
    }
    return parts.line();
}

bool onItsStartsDay(const QString& line) {
    const RuleParts parts(ruleParts(line));
    return (parts.isFrequency(kMonthly) || parts.isFrequency(kYearly)) && !namesItsDays(parts);
}

namespace {

MovedRule movedDays(RuleParts& parts, const Move& move, const WallTime& start, bool ontoEndPlaces) {
    if (move.days() == 0) {
        return {parts.line(), Placed::byDays};  // on the same days
    }
    const QString clockMoved = parts.line();
    const bool monthly = parts.isFrequency(kMonthly);
    const bool yearly = parts.isFrequency(kYearly);
    if (parts.has(kByYearDay) || parts.has(kByWeekNo)) {
        return {clockMoved, Placed::byDaysWhereWalkedSo};
    }

    // A rule of months (years) on its start's day (and month) is that day of the month.
    const bool onStartsDay = (monthly || yearly) && !namesItsDays(parts);
    const bool monthWritten = parts.has(kByMonth);
    if (onStartsDay) {
        parts = RuleParts(ruleParts(ruleWithItsStartsDays(clockMoved, start)));
    }
    const PlacesMoved places = moveMonthPlaces(parts, move.days(), move.to.date, ontoEndPlaces);
    if (places == PlacesMoved::unsayable ||
        (places != PlacesMoved::notPlaces && parts.has(kByMonth) && !moveMonths(parts, move))) {
        return {parts.line(), Placed::unsayable};
    }
    if (places != PlacesMoved::notPlaces) {
        // Written again on its start's day where the moved start has the day it says.
        const WallTime movedStart = move.applied(start);
        const bool monthAdded = onStartsDay && yearly && !monthWritten;
        if (onStartsDay && parts.values(kByMonthDay) == QStringList{QString::number(movedStart.date.day())} &&
            (!monthAdded ||
             parts.values(kByMonth) == QStringList{QString::number(movedStart.date.month())})) {
            parts.remove(kByMonthDay);
            if (monthAdded) {
                parts.remove(kByMonth);
            }
        }
        return {parts.line(), places == PlacesMoved::byDays ? Placed::byDays : Placed::byDaysWhereWalkedSo,
                places == PlacesMoved::toEndPlace};
    }

    // Weekdays: each of them of every week, day, month or year is as many days on that weekday. Months,
    // days of the month and places beside them are moved as the moved occurrence's, to be walked.
    const std::optional<QList<DayEntry>> entries = parts.dayEntries();
    const bool weekdaysAlone = entries && !parts.has(kByMonth) && !parts.has(kByMonthDay) &&
                               !parts.has(kBySetPos) &&
                               std::all_of(entries->cbegin(), entries->cend(),
                                           [](const DayEntry& entry) { return entry.place == 0; });
    if ((parts.has(kByDay) && !moveWeekdays(parts, move)) || (!parts.has(kByDay) && parts.has(kBySetPos)) ||
        (parts.has(kByMonthDay) && !moveMonthDays(parts, move)) ||
        (parts.has(kByMonth) && !moveMonths(parts, move))) {
        return {clockMoved, Placed::byDaysWhereWalkedSo};
    }
    const bool everyPeriod = !(monthly || yearly) || parts.interval() == 1;
    return {parts.line(), weekdaysAlone && everyPeriod ? Placed::byDays : Placed::byDaysWhereWalkedSo};
}

}  // namespace

QString ruleWithItsStartsDays(const QString& line, const WallTime& start) {
    RuleParts parts(ruleParts(line));
    const bool yearly = parts.isFrequency(kYearly);
    if (!yearly && !parts.isFrequency(kMonthly)) {
        return line;
    }
    if (!namesItsDays(parts)) {
        parts.set(kByMonthDay, QString::number(start.date.day()));
        if (yearly && !parts.has(kByMonth)) {
            parts.set(kByMonth, QString::number(start.date.month()));
        }
    } else if (yearly && !parts.has(kByMonth) && !parts.has(kByDay) && !parts.has(kByYearDay) &&
               !parts.has(kByWeekNo)) {
        parts.set(kByMonth, QString::number(start.date.month()));  // its days of its start's month
    }
    return parts.line();
}

QString untilOf(const QString& line) {
    return RuleParts(ruleParts(line)).value(QLatin1StringView("UNTIL="));
}

std::optional<int> countOf(const QString& line) {
    const RuleParts parts(ruleParts(line));
    bool isNumber = false;
    const int count = parts.value(QLatin1StringView("COUNT=")).toInt(&isNumber);
    return parts.has(QLatin1StringView("COUNT=")) && isNumber ? std::optional<int>(count) : std::nullopt;
}

QString withPart(const QString& line, QLatin1StringView name, const QString& value) {
    RuleParts parts(ruleParts(line));
    parts.set(name, value);
    return parts.line();
}

}  // namespace SeriesRules::Forms
