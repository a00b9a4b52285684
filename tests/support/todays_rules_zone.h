#pragma once

// A zone's VTIMEZONE in the shapes exporters write, made from the system's database: today's rules (the
// zone's changes of one recent year, each as a yearly rule by month and weekday) from 1970, as Google
// Calendar, SabreDAV and Mozilla Calendar write them, or from a recent change on; or the one offset the
// zone has today, from 1970. Lines ended by CRLF.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <cstdlib>

namespace todays_rules_zone {

// The year whose rules stand for today's: a fixed one, so that every run writes the same text.
constexpr int kTodaysYear = 2025;

inline QByteArray offsetText(int seconds) {
    const int magnitude = std::abs(seconds);
    QByteArray text = QByteArray(seconds < 0 ? "-" : "+") +
                      QByteArray::number(magnitude / 3600).rightJustified(2, '0') +
                      QByteArray::number(magnitude / 60 % 60).rightJustified(2, '0');
    if (magnitude % 60 != 0) {
        text += QByteArray::number(magnitude % 60).rightJustified(2, '0');
    }
    return text;
}

// The day of a month that a weekday rule names: the `nth` (-1: the last) `weekday` (1 Monday .. 7 Sunday).
inline QDate nthWeekday(int year, int month, int nth, int weekday) {
    if (nth < 0) {
        const QDate last = QDate(year, month, 1).addMonths(1).addDays(-1);
        return last.addDays(-((last.dayOfWeek() - weekday + 7) % 7));
    }
    const QDate first(year, month, 1);
    return first.addDays((weekday - first.dayOfWeek() + 7) % 7 + 7 * (nth - 1));
}

inline QByteArray observance(const QDateTime& wallClock, bool daylight, int offsetFrom, int offsetTo,
                             const QByteArray& name, const QByteArray& rule) {
    const QByteArray kind = daylight ? "DAYLIGHT" : "STANDARD";
    QByteArray text = "BEGIN:" + kind + "\r\nTZOFFSETFROM:" + offsetText(offsetFrom) +
                      "\r\nTZOFFSETTO:" + offsetText(offsetTo) + "\r\n";
    if (!name.isEmpty()) {
        text += "TZNAME:" + name + "\r\n";
    }
    text += "DTSTART:" + wallClock.toString(u"yyyyMMdd'T'HHmmss").toLatin1() + "\r\n" + rule;
    return text + "END:" + kind + "\r\n";
}

// Today's rules of `zone`, each rule's first change the first on or after `from`; a zone without changes
// today as its one offset from `from` on. `tzid` names it (empty: the zone's identifier).
inline QByteArray definition(const QTimeZone& zone, const QDate& from = QDate(1970, 1, 1),
                             const QByteArray& tzid = {}) {
    static const char* const weekdays[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
    const QDateTime yearStart(QDate(kTodaysYear, 1, 1), QTime(0, 0), Qt::UTC);
    QByteArray text = "BEGIN:VTIMEZONE\r\nTZID:" + (tzid.isEmpty() ? zone.id() : tzid) + "\r\n";
    int offset = zone.offsetFromUtc(yearStart);
    const QList<QTimeZone::OffsetData> changes = zone.transitions(yearStart, yearStart.addYears(1));
    if (changes.isEmpty()) {
        text += observance(QDateTime(from, QTime(0, 0), Qt::UTC), false, offset, offset,
                           zone.abbreviation(yearStart).toLatin1(), {});
    }
    for (const QTimeZone::OffsetData& change : changes) {
        const QDateTime wallClock = change.atUtc.addSecs(offset);  // in UTC: the wall-clock time before it
        const QDate day = wallClock.date();
        const int nth = day.day() + 7 > day.daysInMonth() ? -1 : (day.day() - 1) / 7 + 1;
        QDate first = nthWeekday(from.year(), day.month(), nth, day.dayOfWeek());
        if (first < from) {
            first = nthWeekday(from.year() + 1, day.month(), nth, day.dayOfWeek());
        }
        const QByteArray rule = "RRULE:FREQ=YEARLY;BYMONTH=" + QByteArray::number(day.month()) +
                                ";BYDAY=" + QByteArray::number(nth) + weekdays[day.dayOfWeek() - 1] + "\r\n";
        text += observance(QDateTime(first, wallClock.time(), Qt::UTC), change.daylightTimeOffset != 0,
                           offset, change.offsetFromUtc, change.abbreviation.toLatin1(), rule);
        offset = change.offsetFromUtc;
    }
    return text + "END:VTIMEZONE\r\n";
}

// The one offset `zone` has at the start of today's year, from 1970 on.
inline QByteArray oneOffsetDefinition(const QTimeZone& zone) {
    const QDateTime yearStart(QDate(kTodaysYear, 1, 1), QTime(0, 0), Qt::UTC);
    const int offset = zone.offsetFromUtc(yearStart);
    return "BEGIN:VTIMEZONE\r\nTZID:" + zone.id() + "\r\n" +
           observance(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC), false, offset, offset,
                      zone.abbreviation(yearStart).toLatin1(), {}) +
           "END:VTIMEZONE\r\n";
}

}  // namespace todays_rules_zone
