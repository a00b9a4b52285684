#pragma once

#include "models/calendar_info.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The span of time a full load of events covers, and the key that names what such a load holds.
struct EventWindow {
    QDateTime start;
    QDateTime end;

    bool operator==(const EventWindow&) const = default;
};

// The first day of the month grid shown for `anchor`: the first day of the week (Monday or Sunday,
// as the grid is drawn) on or before the first of the anchor's month, at 00:00 of the application
// time zone.
[[nodiscard]] QDateTime displayedGridStart(const QDateTime& anchor, bool weekStartsMonday);

// The six weeks of the anchor's month grid, today, and the 400 days after today: from the grid start
// (or today, when today is earlier) to the later of the grid's end and today plus 400 days.
[[nodiscard]] EventWindow visibleEventWindow(const QDateTime& anchor, bool weekStartsMonday,
                                             const QDateTime& now);

// "accountEmail::id" of each calendar, sorted by code point after canonical composition, joined by ",".
[[nodiscard]] QString sortedCalendarKeys(const QList<CalendarInfo>& calendars);

// The seconds since 1970 of the grid start, "|", and the sorted calendar keys. It changes with the
// anchor's month, the first weekday of the grid and the set of calendars, and with nothing else.
[[nodiscard]] QString visibleEventWindowKey(const QDateTime& anchor, bool weekStartsMonday,
                                            const QList<CalendarInfo>& visibleCalendars);
