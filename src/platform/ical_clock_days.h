#pragma once

#include <QtGlobal>

#include <libical/ical.h>

// The days of the calendar libical's walks read their fields on (ICU's Gregorian calendar): Julian up to
// 4 October 1582, Gregorian from 15 October 1582 on. Days are counted from 1 January 1970 (Gregorian).
struct IcalClockDay {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;
    int weekday = 0;  // 1 for Sunday to 7 for Saturday, as the clock counts
    int yearDay = 0;  // 1 for 1 January
};

// The day number of a date as the clock reads its fields; a date in the ten days the change of calendar
// left out is read as a Julian one.
[[nodiscard]] qint64 icalClockDayNumber(int year, int month, int day);
[[nodiscard]] IcalClockDay icalClockDay(qint64 dayNumber);

// The last year libical's walk gives a time in (its MAX_TIME_T_YEAR with a 64-bit time_t).
inline constexpr int kIcalLastYearWalked = 2582;

// Whether a rule's BY part lists `value`, as libical checks a part that narrows a walk.
[[nodiscard]] bool icalListHolds(const short* list, int value);
