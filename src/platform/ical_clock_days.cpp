/*
 * Turns a date into a count of days from 1 January 1970 and back by way of Julian day numbers,
 * with Julian leap years before 15 October 1582 and Gregorian ones from then on. Both directions
 * must change over at the same day, or a number would not survive the round trip.
 */
#include "platform/ical_clock_days.h"

namespace {

constexpr qint64 kUnixEpochJulianDay = 2440588;
// The Julian day of 15 October 1582, the first Gregorian day.
constexpr qint64 kFirstGregorianJulianDay = 2299161;

qint64 floorDivide(qint64 value, qint64 by) {
    return value / by - (value % by != 0 && value < 0 ? 1 : 0);
}

// Years run from March, so a leap day comes last and `153 * m + 2` over 5 gives the days before
// month m: 0, 31, 61. For 1 January 1970, y is 6769 and m is 10, which gives 2440588.
qint64 julianDayOf(qint64 year, int month, int day, bool gregorian) {
    const qint64 march = month < 3 ? 1 : 0;
    const qint64 y = year + 4800 - march;
    const qint64 m = month + 12 * march - 3;
    const qint64 common = day + floorDivide(153 * m + 2, 5) + 365 * y + floorDivide(y, 4);
    return gregorian ? common - floorDivide(y, 100) + floorDivide(y, 400) - 32045 : common - 32083;
}

}  // namespace

qint64 icalClockDayNumber(int year, int month, int day) {
    const bool gregorian = year > 1582 || (year == 1582 && (month > 10 || (month == 10 && day >= 15)));
    return julianDayOf(year, month, day, gregorian) - kUnixEpochJulianDay;
}

IcalClockDay icalClockDay(qint64 dayNumber) {
    const qint64 julianDay = dayNumber + kUnixEpochJulianDay;
    IcalClockDay fields;
    qint64 c = 0;
    qint64 centuries = 0;
    if (julianDay >= kFirstGregorianJulianDay) {
        const qint64 a = julianDay + 32044;
        centuries = floorDivide(4 * a + 3, 146097);
        c = a - floorDivide(146097 * centuries, 4);
    } else {
        c = julianDay + 32082;
    }
    const qint64 d = floorDivide(4 * c + 3, 1461);
    const qint64 e = c - floorDivide(1461 * d, 4);
    const qint64 m = floorDivide(5 * e + 2, 153);
    fields.day = int(e - floorDivide(153 * m + 2, 5) + 1);
    fields.month = int(m + 3 - 12 * floorDivide(m, 10));
    fields.year = int(100 * centuries + d - 4800 + floorDivide(m, 10));
    fields.weekday = int((julianDay + 1) % 7 + 1);
    // Taken from day numbers, so the dropped dates leave no gap: 4 October 1582 is day 277, 15
    // October day 278.
    fields.yearDay = int(dayNumber - icalClockDayNumber(fields.year, 1, 1) + 1);
    return fields;
}

// The list must end with ICAL_RECURRENCE_ARRAY_MAX; an empty one holds nothing.
bool icalListHolds(const short* list, int value) {
    for (int index = 0; list[index] != ICAL_RECURRENCE_ARRAY_MAX; ++index) {
        if (list[index] == value) {
            return true;
        }
    }
    return false;
}
