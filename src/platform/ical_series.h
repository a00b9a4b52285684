#pragma once

#include "platform/ical_zones.h"

#include <QDate>
#include <QString>

#include <libical/ical.h>

#include <functional>
#include <optional>
#include <vector>

// The recurrence set of one repeating event (RFC 5545: its RRULEs and RDATEs less its EXDATEs), made
// from the event's master component and expanded over a window without walking the series from its
// start where libical can jump (it cannot for rules with COUNT).
struct IcalSeries {
    icaltimetype start = icaltime_null_time();  // DTSTART as written, with its zone
    icaltimezone* zone = nullptr;               // DTSTART's zone; nullptr for floating times and dates
    qint64 durationSeconds = 0;                 // timed series: the exact length of each occurrence
    int durationDays = 0;                       // all-day series: the number of days
    std::vector<icalrecurrencetype> rules;
    std::vector<icaltimetype> extraDates;  // RDATEs, in DTSTART's zone
    // Per RDATE: the length of its own PERIOD, or -1 when it lasts as the series does.
    std::vector<qint64> extraLengthSeconds;
    std::vector<qint64> excludedStarts;  // EXDATEs as instants

    [[nodiscard]] bool isAllDay() const { return start.is_date != 0; }
};

// The length of an event whose end is missing or comes before its start: an hour for a timed event (an
// event of no length could not be seen or clicked), a day for one of dates. Feeds and the store alike.
inline constexpr qint64 kDefaultTimedEventSeconds = 3600;
inline constexpr int kDefaultDateEventDays = 1;

struct IcalOccurrence {
    icaltimetype start;  // in DTSTART's zone and form
    qint64 startUtc = 0;
    qint64 endUtc = 0;
};

// No read places more occurrences of one series than this in its window: a rule that repeats every
// second would otherwise give hundreds of thousands. The first ones are kept and the read says so.
inline constexpr size_t kMaximumOccurrencesPerSeries = 10000;
// No rule is walked further than this many steps for one window (counted from its first start that can
// reach the window, where the walk can land there).
inline constexpr int kMaximumRuleSteps = 200000;

// Why the occurrences of a series in a window stop short of its end.
enum class IcalCut {
    none,
    tooManyOccurrences,  // more than kMaximumOccurrencesPerSeries: the first ones are kept
    tooManySteps,        // a rule was walked kMaximumRuleSteps steps without reaching the window's end
};

// The sync log's words for why a series was cut ("表示期間の10000件で打ち切りました" and the like).
[[nodiscard]] QString icalCutReason(IcalCut cut);

struct IcalExpansion {
    std::vector<IcalOccurrence> occurrences;  // in order of start
    IcalCut cut = IcalCut::none;
};

// Resolves a TZID to a zone (nullptr when unknown: the time is then read as floating).
using IcalZoneLookup = std::function<icaltimezone*(const QByteArray& tzid)>;

// The series of a master component.
[[nodiscard]] IcalSeries makeIcalSeries(icalcomponent* master, const IcalZoneLookup& zoneOf,
                                        const IcalTimeContext& context);

// The calendar date a time names, as written (its zone is not applied).
[[nodiscard]] QDate icalDateOf(const icaltimetype& time);

// A time property's value with the zone of its TZID attached (PERIOD values give their start).
[[nodiscard]] icaltimetype icalPropertyTime(icalproperty* property, const IcalZoneLookup& zoneOf);

// The end of an occurrence that starts at `startUtc`.
[[nodiscard]] qint64 icalOccurrenceEnd(const IcalSeries& series, const icaltimetype& start, qint64 startUtc,
                                       const IcalTimeContext& context);

// Every occurrence whose time overlaps [fromUtc, toUtc), in order of start, up to the cap.
[[nodiscard]] IcalExpansion expandIcalSeries(const IcalSeries& series, qint64 fromUtc, qint64 toUtc,
                                             const IcalTimeContext& context);

// The starts of one series over a range, remembered so that reading the same period again does not walk
// its rules again (libical's rule iterator is slow, and cannot jump at all in rules with COUNT). Valid
// for one version of the series and one application time zone: its owner drops it with them.
struct IcalSeriesStartCache {
    qint64 fromUtc = 0;
    qint64 toUtc = 0;  // nothing remembered while equal to fromUtc
    std::vector<IcalOccurrence> starts;
};

// The same as expandIcalSeries, through the cache.
[[nodiscard]] IcalExpansion expandIcalSeries(const IcalSeries& series, qint64 fromUtc, qint64 toUtc,
                                             const IcalTimeContext& context, IcalSeriesStartCache& cache);

// Every occurrence that starts in [fromUtc, toUtc), ignoring lengths: the recurrence set itself.
[[nodiscard]] std::vector<IcalOccurrence> icalSeriesStarts(const IcalSeries& series, qint64 fromUtc,
                                                           qint64 toUtc, const IcalTimeContext& context);

// An occurrence that a component of its own replaces (RECURRENCE-ID): the original start it stands for
// and its own times.
struct IcalOverrideTimes {
    qint64 originalStartUtc = 0;
    qint64 startUtc = 0;
    qint64 endUtc = 0;
};

struct IcalPlacedOccurrence {
    icaltimetype originalStart;  // in the series' zone and form: what names the occurrence
    qint64 originalStartUtc = 0;
    qint64 startUtc = 0;
    qint64 endUtc = 0;
    int overrideIndex = -1;  // the override that stands in its place; -1: the series' own times
};

struct IcalPlacement {
    std::vector<IcalPlacedOccurrence> occurrences;
    IcalCut cut = IcalCut::none;  // of the series' own occurrences
};

// The occurrences of a series that overlap [fromUtc, toUtc): first those of its recurrence set that no
// override replaces, in order of start, then every override whose own times overlap the window (one
// moved in from outside it too), in the given order.
[[nodiscard]] IcalPlacement placeIcalSeries(const IcalSeries& series,
                                            const std::vector<IcalOverrideTimes>& overrides, qint64 fromUtc,
                                            qint64 toUtc, const IcalTimeContext& context,
                                            IcalSeriesStartCache* cache = nullptr);
