#pragma once

#include "foundation/date_formatting.h"
#include "models/calendar_event.h"

#include <QDateTime>
#include <QList>
#include <QString>

// A span of time: a free slot or the busy time of an event. The end is never before the start.
struct TimeInterval {
    QDateTime start;
    QDateTime end;

    bool operator==(const TimeInterval&) const = default;
};

// What the free-slot search looks for. The defaults are the slot finder sheet's initial values.
struct SlotFinderConfig {
    int durationMinutes = 30;  // length of every slot
    int days = 7;              // calendar days searched, the day of the earliest start included
    int workStartHour = 9;     // the daily window opens at this hour (minute 0)
    int workEndHour = 18;      // and closes at this one; a slot may end exactly then
    bool weekdaysOnly = true;  // skips Saturdays and Sundays, which still count towards `days`
    int stepMinutes = 30;      // spacing of candidate starts, anchored at the window start; below 5 is 5
    int bufferMinutes = 0;     // margin kept before and after every busy event
    bool ignoreAllDay = true;  // all-day events leave their time free
    int maxSlots = 20;         // the search stops once this many slots are found

    bool operator==(const SlotFinderConfig&) const = default;
};

// How the search tests a candidate against the busy time; both give the same slots. `scan` tests the
// busy list as given, front to back, for every candidate (well under a millisecond for a busy month at
// the sheet's widest settings); `merged` sorts and joins the busy intervals once and looks each candidate
// up by binary search (about three times faster there; the benchmark compares the two).
enum class BusyLookup { scan, merged };

// The free slots of `config.durationMinutes` within the daily window of each searched day, around the
// busy time of `events`, none starting before `earliestStart`; in ascending order, at most
// `config.maxSlots`. Days, weekdays and wall-clock hours are those of `calendar` (a window hour that the
// clocks skip opens at the first instant after the gap; one they pass twice, at its first pass). The
// locale names the language the caller reckons in; the Gregorian days and hours do not depend on it.
// Impossible settings (no length, no days, a window that closes before it opens) give no slots.
[[nodiscard]] QList<TimeInterval> findFreeSlots(const QList<CalendarEvent>& events,
                                                const QDateTime& earliestStart,
                                                const SlotFinderConfig& config, const AppCalendar& calendar,
                                                const QString& localeCode,
                                                BusyLookup lookup = BusyLookup::scan);

// Whether the candidate overlaps at least one busy interval; intervals that only touch do not.
[[nodiscard]] bool slotOverlapsBusy(const TimeInterval& candidate, const QList<TimeInterval>& busy);

// A length of time in the interface language: "45 min", "1 hr", "1 hr 30 min" ("1時間30分").
[[nodiscard]] QString slotDurationText(int minutes);

// The text that proposes the slots to someone else: a first line with the length and the application
// time zone, an empty line, then one line per slot (its day, start and end in the interface language and
// the application time zone); empty for no slots.
[[nodiscard]] QString slotProposalText(const QList<TimeInterval>& slots, int durationMinutes);
