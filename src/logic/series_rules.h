#pragma once

#include "logic/series_rule_move.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

// Rewriting the stored rule lines of a repeating event ("RRULE:...", "EXDATE...", "RDATE...") when a
// series is split in two at one occurrence, and moving a series by the change of one occurrence.
namespace SeriesRules {

// The UNTIL value that ends a series just before `date`: for timed series the second before it in UTC
// ("yyyyMMddTHHmmssZ"); for all-day series the day before its day in `zone` ("yyyyMMdd").
[[nodiscard]] QString untilString(const QDateTime& date, bool allDay, const QTimeZone& zone);

// An "RRULE:" line with its COUNT and UNTIL parts replaced by "UNTIL=" `until` at the end; every other
// line unchanged.
[[nodiscard]] QString endSeriesRuleLine(const QString& line, const QString& until);
[[nodiscard]] QStringList endSeriesRules(const QStringList& lines, const QString& until);

// Where a series is split and how its later half starts.
struct Split {
    QStringList lines;      // the series' stored rule lines
    QDateTime seriesStart;  // the series' first start (all-day: the start of its first day in `zone`)
    bool seriesAllDay = false;
    QTimeZone zone;        // the zone the series' rules run in
    QDateTime splitStart;  // the occurrence the later half begins with, as it was
    QDateTime newStart;    // where the later half begins now
    bool newAllDay = false;
};

// The rule lines of the earlier half of a split: endSeriesRules with the UNTIL of the split occurrence,
// and without the RDATE values at or after it (UNTIL does not bound extra dates; they go to the later
// half).
[[nodiscard]] QStringList earlierSeriesRules(const Split& split);

// The later half of a split as it was, before any move: from the split occurrence on, ending where the
// series ended (a kept UNTIL, or COUNT less the occurrences the rule made before the split, those removed
// by EXDATE too; an UNTIL at its last occurrence for a rule that does not make the split occurrence), with
// the EXDATE and RDATE values at or after the split; lines of other kinds as they are. A rule of months
// or years on its start's day keeps that day written out where the split occurrence lies on another.
[[nodiscard]] Series laterHalf(const Split& split);

// The later half of a split where its first occurrence goes to `newStart` (on that day for
// `newAllDay`): laterHalf re-expressed by movedSeries (with the application's zone where it changes
// kind). It starts there, and its rules say what the user did (BYDAY=MO moved a day later repeats on
// Tuesdays); every later occurrence, excluded ones too, is at its place there. Throws
// SeriesMoveRefusal where no rule says the move.
[[nodiscard]] Series movedLaterHalf(const Split& split);
// Its rule lines.
[[nodiscard]] QStringList newSeriesRules(const Split& split);

// The change from one start to another as whole calendar days in a zone plus the clock time left over,
// so that applying it elsewhere keeps wall-clock times across daylight-saving changes.
struct TimeShift {
    int days = 0;
    qint64 seconds = 0;

    bool operator==(const TimeShift&) const = default;
};

[[nodiscard]] TimeShift timeShift(const QDateTime& from, const QDateTime& to, const QTimeZone& zone);
// The change from the split occurrence to the new start: how the later half's extra dates (RDATE) move.
// Its occurrences of the rules go to their places in the moved later half (startInMovedSeries of laterHalf
// and the moved later half), which for rules by weekday position or by date need not be the same shift.
[[nodiscard]] TimeShift laterHalfShift(const Split& split);
[[nodiscard]] QDateTime shifted(const QDateTime& moment, const TimeShift& shift, const QTimeZone& zone);

}  // namespace SeriesRules
