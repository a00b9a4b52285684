#include "platform/ical_series.h"

#include "platform/ical_clock_steps.h"
#include "platform/ical_date_step_walk.h"
#include "platform/ical_fine_step_walk.h"
#include "platform/ical_walkable_rule.h"

#include <QDate>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <unordered_set>
#include <utility>

namespace {

constexpr int kMaximumSteps = kMaximumRuleSteps;

// How far past a window the changes of a zone are looked at for a rule of seconds, minutes or hours.
constexpr qint64 kClockHorizon = 7 * 86400;

icaltimezone* writtenZone(const IcalSeries& series) {
    return icaltime_is_utc(series.start) ? icaltimezone_get_utc_timezone() : series.zone;
}

// The step of a rule that moves by whole days on the wall clock (DAILY or WEEKLY, no BY parts, no UNTIL),
// in seconds; 0 for any other rule.
qint64 fixedDayStepSeconds(const icalrecurrencetype& rule) {
    if (!icaltime_is_null_time(rule.until)) {
        return 0;
    }
    for (const short* part : {rule.by_second, rule.by_minute, rule.by_hour, rule.by_day, rule.by_month_day,
                              rule.by_year_day, rule.by_week_no, rule.by_month, rule.by_set_pos}) {
        if (part[0] != ICAL_RECURRENCE_ARRAY_MAX) {
            return 0;
        }
    }
    qint64 unit = 0;
    switch (rule.freq) {
        case ICAL_DAILY_RECURRENCE:
            unit = 86400;
            break;
        case ICAL_WEEKLY_RECURRENCE:
            unit = 7 * 86400;
            break;
        default:
            return 0;
    }
    return unit * std::max<qint64>(1, rule.interval);
}

// The length of an RDATE's PERIOD (its end, or its duration) that starts at `start`; -1 for a plain
// date-time or a period that ends before it starts.
qint64 periodLength(icalproperty* rdate, const icaltimetype& start, qint64 startUtc,
                    const IcalTimeContext& context) {
    icalvalue* value = icalproperty_get_value(rdate);
    if (!value || icalvalue_isa(value) != ICAL_PERIOD_VALUE) {
        return -1;
    }
    const icalperiodtype period = icalvalue_get_period(value);
    qint64 length = -1;
    if (!icaltime_is_null_time(period.end)) {
        icaltimetype end = period.end;
        if (!icaltime_is_utc(end)) {
            end.zone = start.zone;  // written in the start's zone
        }
        length = icalToUtcSeconds(end, const_cast<icaltimezone*>(end.zone), context) - startUtc;
    } else if (!icaldurationtype_is_bad_duration(period.duration) && !period.duration.is_neg) {
        length = icaldurationtype_as_int(period.duration);
    }
    return length >= 0 ? length : -1;
}

// libical ends a rule at the first start that compares after UNTIL. A UTC UNTIL is compared with each start
// read by libical's own copy of the start's zone, which for a zone of the system's database reads another
// offset than the database in some past years (Israel 2013-2016): the last occurrence of a series written
// to end there was lost, or one past its end shown. The UNTIL of such a zone is given to libical as the
// wall-clock time of its instant on the database's clock, which compares with the starts as written; one
// in a wall-clock hour that comes twice keeps its UTC form.
icalrecurrencetype withUntilOnTheSystemClock(icalrecurrencetype rule, const IcalSeries& series,
                                             const IcalTimeContext& context) {
    if (icaltime_is_null_time(rule.until) || !icaltime_is_utc(rule.until) || series.isAllDay() ||
        !systemClockOfIcalZone(series.zone)) {
        return rule;
    }
    const qint64 untilUtc = icaltime_as_timet(rule.until);
    icaltimetype wall = utcSecondsToIcal(untilUtc, series.zone, context);
    if (icalToUtcSeconds(wall, series.zone, context) != untilUtc) {
        return rule;
    }
    wall.zone = series.start.zone;
    rule.until = wall;
    return rule;
}

}  // namespace

QString icalCutReason(IcalCut cut) {
    switch (cut) {
        case IcalCut::none:
            return {};
        case IcalCut::tooManyOccurrences:
            return QStringLiteral("表示期間の") + QString::number(kMaximumOccurrencesPerSeries) +
                   QStringLiteral("件で打ち切りました");
        case IcalCut::tooManySteps:
            return QStringLiteral("繰り返しの規則を") + QString::number(kMaximumRuleSteps) +
                   QStringLiteral("回たどっても表示期間の終わりに届かず、打ち切りました");
    }
    return {};
}

QDate icalDateOf(const icaltimetype& time) {
    return QDate(time.year, time.month, time.day);
}

icaltimetype icalPropertyTime(icalproperty* property, const IcalZoneLookup& zoneOf) {
    icalvalue* value = icalproperty_get_value(property);
    if (!value) {
        return icaltime_null_time();
    }
    icaltimetype time = icalvalue_isa(value) == ICAL_PERIOD_VALUE ? icalvalue_get_period(value).start
                                                                  : icalvalue_get_datetime(value);
    if (!icaltime_is_utc(time) && !time.is_date) {
        icalparameter* tzid = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
        time.zone = tzid ? zoneOf(QByteArray(icalparameter_get_tzid(tzid))) : nullptr;
    }
    return time;
}

IcalSeries makeIcalSeries(icalcomponent* master, const IcalZoneLookup& zoneOf,
                          const IcalTimeContext& context) {
    IcalSeries series;
    icalproperty* dtstart = icalcomponent_get_first_property(master, ICAL_DTSTART_PROPERTY);
    if (!dtstart) {
        return series;
    }
    series.start = icalPropertyTime(dtstart, zoneOf);
    series.zone = series.start.is_date || icaltime_is_utc(series.start)
                      ? nullptr
                      : const_cast<icaltimezone*>(series.start.zone);
    const qint64 startUtc = icalToUtcSeconds(series.start, series.zone, context);

    // DTEND, else DURATION; a length below zero (of a date event: below a day) counts as none.
    std::optional<qint64> lengthSeconds;
    std::optional<int> lengthDays;
    if (icalproperty* dtend = icalcomponent_get_first_property(master, ICAL_DTEND_PROPERTY)) {
        const icaltimetype end = icalPropertyTime(dtend, zoneOf);
        if (icaltime_is_null_time(end)) {
            // unreadable: no end
        } else if (series.isAllDay()) {
            lengthDays = static_cast<int>(icalDateOf(series.start).daysTo(icalDateOf(end)));
        } else {
            lengthSeconds = icalToUtcSeconds(end, const_cast<icaltimezone*>(end.zone), context) - startUtc;
        }
    } else if (icalproperty* duration = icalcomponent_get_first_property(master, ICAL_DURATION_PROPERTY)) {
        const icaldurationtype length = icalproperty_get_duration(duration);
        if (!icaldurationtype_is_bad_duration(length) && !length.is_neg) {
            if (series.isAllDay()) {
                lengthDays = static_cast<int>(length.days + length.weeks * 7);
            } else {
                lengthSeconds = icaldurationtype_as_int(length);
            }
        }
    }
    series.durationDays = lengthDays && *lengthDays > 0 ? *lengthDays : kDefaultDateEventDays;
    series.durationSeconds =
        lengthSeconds && *lengthSeconds >= 0 ? *lengthSeconds : kDefaultTimedEventSeconds;

    for (icalproperty* rule = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY); rule;
         rule = icalcomponent_get_next_property(master, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
        // The calendar scale's name belongs to the component, which goes before the series does; the
        // rule is then walked in the Gregorian calendar.
        recurrence.rscale = nullptr;
        series.rules.push_back(recurrence);
    }
    for (icalproperty* rdate = icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY); rdate;
         rdate = icalcomponent_get_next_property(master, ICAL_RDATE_PROPERTY)) {
        icaltimetype time = icalPropertyTime(rdate, zoneOf);
        if (icaltime_is_null_time(time) || series.isAllDay() != (time.is_date != 0)) {
            continue;  // a date among times (or the reverse) names no occurrence
        }
        qint64 ownLength = -1;
        if (!time.is_date) {
            const qint64 extraStartUtc =
                icalToUtcSeconds(time, const_cast<icaltimezone*>(time.zone), context);
            ownLength = periodLength(rdate, time, extraStartUtc, context);
            time = utcSecondsToIcal(extraStartUtc, writtenZone(series), context);
        }
        series.extraDates.push_back(time);
        series.extraLengthSeconds.push_back(ownLength);
    }
    for (icalproperty* exdate = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY); exdate;
         exdate = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY)) {
        const icaltimetype time = icalPropertyTime(exdate, zoneOf);
        if (!icaltime_is_null_time(time)) {
            series.excludedStarts.push_back(icalToUtcSeconds(
                time, time.is_date ? nullptr : const_cast<icaltimezone*>(time.zone), context));
        }
    }
    std::sort(series.excludedStarts.begin(), series.excludedStarts.end());
    return series;
}

qint64 icalOccurrenceEnd(const IcalSeries& series, const icaltimetype& start, qint64 startUtc,
                         const IcalTimeContext& context) {
    if (!series.isAllDay()) {
        return startUtc + series.durationSeconds;
    }
    const QDate endDay = icalDateOf(start).addDays(series.durationDays);
    icaltimetype end = icaltime_null_date();
    end.year = endDay.year();
    end.month = endDay.month();
    end.day = endDay.day();
    return icalToUtcSeconds(end, nullptr, context);
}

namespace {

qint64 longestLength(const IcalSeries& series) {
    // All-day lengths can grow by an hour across a change of daylight saving time.
    qint64 longest =
        series.isAllDay() ? static_cast<qint64>(series.durationDays) * 86400 + 7200 : series.durationSeconds;
    for (const qint64 own : series.extraLengthSeconds) {
        longest = std::max(longest, own);
    }
    return longest;
}

// The kept occurrences in order of start; past `limit` of them, the first `limit` and `cut` set.
template <typename Keep>
IcalExpansion collect(const IcalSeries& series, qint64 fromUtc, qint64 toUtc, const IcalTimeContext& context,
                      size_t limit, Keep keep) {
    IcalExpansion expansion;
    std::vector<IcalOccurrence>& found = expansion.occurrences;
    if (!icalTimeIsReadable(series.start)) {
        return expansion;  // a start no calendar has (a month 97, a year past 9999) has no occurrence
    }
    found.reserve(std::min<size_t>(limit, 64));  // a weekly series over the loaded period, without growing
    const qint64 seriesStartUtc = icalToUtcSeconds(series.start, series.zone, context);
    auto startUtcOf = [&](const icaltimetype& start) {
        return start.is_date || icaltime_is_utc(start) ? icalToUtcSeconds(start, nullptr, context)
                                                       : icalToUtcSeconds(start, series.zone, context);
    };
    // Whether a start is read at its own wall-clock time, not moved past a gap of the clocks.
    const auto readsAtItsWallClock = [&](const icaltimetype& start, qint64 startUtc) {
        if (start.is_date || icaltime_is_utc(start)) {
            return true;
        }
        const icaltimetype read = utcSecondsToIcal(startUtc, series.zone, context);
        return read.year == start.year && read.month == start.month && read.day == start.day &&
               read.hour == start.hour && read.minute == start.minute && read.second == start.second;
    };
    // Whether no wall-clock time from this start's on can be read before `utc`: every time is read with
    // at most the zone's greatest offset. Where the clocks skip every start's hour year after year, no
    // start is read at its own time, and the walk would otherwise go on to libical's last year.
    std::optional<qint64> greatestOffset;
    const auto noLaterStartReadBefore = [&](const icaltimetype& start, qint64 utc) {
        if (!greatestOffset) {
            greatestOffset = icalGreatestReadingOffset(series.zone, context);
        }
        icaltimetype wall = start;
        wall.zone = nullptr;
        return icaltime_as_timet(wall) - *greatestOffset >= utc;
    };
    auto consider = [&](const icaltimetype& start, qint64 startUtc, qint64 ownLength = -1) {
        if (std::binary_search(series.excludedStarts.begin(), series.excludedStarts.end(), startUtc)) {
            return false;
        }
        IcalOccurrence occurrence{
            start, startUtc,
            ownLength >= 0 ? startUtc + ownLength : icalOccurrenceEnd(series, start, startUtc, context)};
        if (!keep(occurrence)) {
            return false;
        }
        found.push_back(occurrence);
        return true;
    };

    // No occurrence that starts before reachUtc overlaps the window. libical's walk jumps to a little
    // before it, as its rules step in wall-clock time.
    const qint64 reachUtc = fromUtc - longestLength(series);
    const qint64 jumpUtc = reachUtc - 2 * 86400;
    icaltimetype jump = utcSecondsToIcal(jumpUtc, writtenZone(series), context);
    jump.is_date = series.start.is_date;
    if (jump.is_date) {
        jump.hour = jump.minute = jump.second = 0;
    }

    if (series.rules.empty()) {
        consider(series.start, startUtcOf(series.start));  // a series of RDATEs alone starts with DTSTART
    }
    bool anyCapped = false;
    for (const icalrecurrencetype& writtenRule : series.rules) {
        const std::optional<icalrecurrencetype> possibleRule = icalWalkableRule(writtenRule, series.start);
        if (!possibleRule) {
            continue;
        }
        const icalrecurrencetype rule = withUntilOnTheSystemClock(*possibleRule, series, context);
        if (!icaltime_is_null_time(rule.until) &&
            icalToUtcSeconds(rule.until, rule.until.is_date ? nullptr : series.zone, context) < jumpUtc) {
            continue;
        }
        // Each rule gives its starts in order of their wall-clock times, and the first `limit` instants of
        // all rules are among the first `limit` of each; so each rule counts its own instants.
        std::unordered_set<qint64> keptStarts;
        bool capped = false;  // more than `limit`: only starts before `stopUtc` can still be among the first
        qint64 stopUtc = toUtc;
        int step = 0;
        bool ended = false;
        qint64 lastStartUtc = 0;
        // Whether a start past the window's end that is read at its own wall-clock time ends the walk,
        // which holds where the walk gives its wall-clock times in order.
        bool endsPastTheWindow = true;
        // `knownUtc`: the start's instant when the walk has it already.
        const auto take = [&](icaltimetype start, std::optional<qint64> knownUtc = std::nullopt) {
            start.zone = series.start.zone;
            if (!icalTimeIsReadable(start)) {
                ended = true;  // past the year 9999 no time is read as an instant, nor any later one
                return;
            }
            const qint64 startUtc = knownUtc ? *knownUtc : startUtcOf(start);
            lastStartUtc = startUtc;
            if (startUtc >= stopUtc) {
                if (!endsPastTheWindow) {
                    return;
                }
                // Wall-clock times are read in their order but for those a change of offset skips, which
                // are read with the offset before it, later than the times just past the gap. A start
                // read at its own wall-clock time ends the walk: every later one is read after it.
                ended =
                    ended || readsAtItsWallClock(start, startUtc) || noLaterStartReadBefore(start, stopUtc);
            } else if (startUtc >= jumpUtc && consider(start, startUtc) &&
                       keptStarts.insert(startUtc).second && keptStarts.size() > limit && !capped) {
                capped = true;
                stopUtc = *std::max_element(keptStarts.begin(), keptStarts.end());
            }
        };
        const std::optional<IcalClockSteps> clock =
            series.isAllDay() ? std::nullopt
                              : IcalClockSteps::make(rule, series.start, toUtc + kClockHorizon);
        if (clock) {
            // libical's walk from the series' start, found by index: its jump into a rule of seconds,
            // minutes or hours keeps to neither the rule's steps nor its count. Where the walk's clock is
            // another zone's than the one its times are read in (floating times, a zone of the file's own
            // under a name the clock does not know, a zone whose data differ), a wall-clock time is read
            // within the offsets of the zone it is read in: the walk starts at the first time that can be
            // read at reachUtc, and ends at the first read at its own time past the window.
            const IcalOffsetRange offsets = icalReadingOffsetsAround(writtenZone(series), reachUtc, context);
            // Two days past the window, every wall-clock time is read past it.
            const qint64 beyond = clock->firstIndexAtWall(toUtc + 2 * 86400) + 1;
            const qint64 end = clock->endIndex(beyond);
            qint64 index = std::min(clock->firstIndexAtWall(reachUtc + offsets.least), end);
            for (; index < end && !ended; ++index) {
                if (++step > kMaximumSteps) {
                    break;
                }
                take(clock->wallClock(index));
            }
            ended = ended || index >= end;
        } else if (std::optional<IcalFineStepWalk> walk =
                       series.isAllDay() ? std::nullopt : IcalFineStepWalk::make(rule, series.start)) {
            // Other rules of seconds, minutes or hours (with BY parts, or on a clock that changes by half
            // hours): libical's walk from the series' start, taken by our own steps, which pass over the
            // stretches before the window and the times its BY parts turn away without stepping there.
            // Its times need not come in order within a cycle (BYMINUTE=30,0): the walk ends where no
            // later time can be read before the window's end.
            endsPastTheWindow = false;
            const IcalOffsetRange offsets = icalReadingOffsetsAround(writtenZone(series), reachUtc, context);
            const qint64 reachWall = reachUtc + offsets.least;
            walk->skipBefore(reachWall);
            qint64 readTo = stopUtc;
            int mostOffset = icalReadingOffsetsAround(writtenZone(series), readTo, context).most;
            std::optional<qint64> stepsAtReach;
            while (!ended) {
                const std::optional<IcalFineStepWalk::Step> next = walk->next();
                if (!next) {
                    ended = true;
                    break;
                }
                if (next->isStart) {
                    take(next->time);
                }
                if (readTo != stopUtc) {
                    readTo = stopUtc;
                    mostOffset = icalReadingOffsetsAround(writtenZone(series), readTo, context).most;
                }
                ended = ended || walk->laterTimesFrom() - mostOffset >= stopUtc;
                // The way to the window and the walk within it are each held to the most steps.
                if (!stepsAtReach && walk->laterTimesFrom() >= reachWall) {
                    stepsAtReach = walk->steps();
                }
                if (walk->steps() - stepsAtReach.value_or(0) > kMaximumSteps) {
                    break;
                }
            }
        } else if (std::optional<IcalDateStepWalk> days = IcalDateStepWalk::make(rule, series.start)) {
            // A rule of seconds, minutes or hours from a date gives dates, each once: libical's iterator
            // would step through every second of the days between them.
            days->skipBefore(jump);
            const icaltimetype lastDate = utcSecondsToIcal(toUtc + 2 * 86400, writtenZone(series), context);
            while (!ended) {
                if (++step > kMaximumSteps) {
                    break;
                }
                const std::optional<icaltimetype> next = days->next(lastDate);
                if (!next) {
                    ended = true;
                    break;
                }
                take(*next);
            }
        } else if (const qint64 fixedStep = fixedDayStepSeconds(rule); fixedStep > 0 && rule.count > 0) {
            // libical cannot start a rule with COUNT anywhere but at its first occurrence; one that
            // moves by whole days lands on its first occurrence that can reach the window instead. The
            // occurrences before it still count toward COUNT: they are the indexes below it.
            const auto startAt = [&](qint64 index) -> std::pair<icaltimetype, qint64> {
                icaltimetype start = series.start;
                icaltime_adjust(&start, static_cast<int>(index * fixedStep / 86400), 0, 0, 0);
                start.zone = series.start.zone;
                return {start, startUtcOf(start)};
            };
            // Wall-clock days and UTC differ by at most a change of offset, well below two days.
            const qint64 slack = 2 * 86400 / fixedStep + 1;
            qint64 low = std::clamp<qint64>((reachUtc - seriesStartUtc) / fixedStep - slack, 0, rule.count);
            qint64 high = std::clamp<qint64>((toUtc - seriesStartUtc) / fixedStep + slack, low, rule.count);
            while (low < high) {  // the first index whose start is not before reachUtc
                const qint64 middle = low + (high - low) / 2;
                if (startAt(middle).second < reachUtc) {
                    low = middle + 1;
                } else {
                    high = middle;
                }
            }
            qint64 index = low;
            for (; index < rule.count && !ended; ++index) {
                if (++step > kMaximumSteps) {
                    break;
                }
                const auto [start, startUtc] = startAt(index);
                take(start, startUtc);
            }
            ended = ended || index >= rule.count;
        } else if (icalrecur_iterator* iterator = icalrecur_iterator_new(rule, series.start)) {
            const bool jumped = rule.count == 0 && jumpUtc > seriesStartUtc;
            if (jumped) {
                icalrecur_iterator_set_start(iterator, jump);
            }
            while (!ended) {
                const icaltimetype next = icalrecur_iterator_next(iterator);
                if (icaltime_is_null_time(next)) {
                    ended = true;
                    break;
                }
                take(next);
                // A walk that jumped meets at most two days of starts before reachUtc; those are not
                // counted. One from the series' start counts every step.
                if ((!jumped || lastStartUtc >= reachUtc) && ++step >= kMaximumSteps) {
                    break;
                }
            }
            icalrecur_iterator_free(iterator);
        } else {
            ended = true;
        }
        // The walk stopped short of the window's end: what lies beyond is not shown, and the read says so.
        if (capped) {
            anyCapped = true;
        } else if (!ended) {
            expansion.cut = IcalCut::tooManySteps;
        }
    }
    for (size_t index = 0; index < series.extraDates.size(); ++index) {
        const icaltimetype& extra = series.extraDates[index];
        consider(extra, startUtcOf(extra),
                 index < series.extraLengthSeconds.size() ? series.extraLengthSeconds[index] : -1);
    }
    std::sort(found.begin(), found.end(),
              [](const IcalOccurrence& a, const IcalOccurrence& b) { return a.startUtc < b.startUtc; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const IcalOccurrence& a, const IcalOccurrence& b) {
                                return a.startUtc == b.startUtc;
                            }),
                found.end());
    // A rule that gave more than `limit` instants was not walked to the window's end: never complete.
    if (found.size() > limit || anyCapped) {
        found.resize(std::min(found.size(), limit));
        if (expansion.cut == IcalCut::none) {
            expansion.cut = IcalCut::tooManyOccurrences;
        }
    }
    return expansion;
}

}  // namespace

namespace {

bool overlapsWindow(const IcalOccurrence& occurrence, qint64 fromUtc, qint64 toUtc) {
    if (occurrence.startUtc >= toUtc) {
        return false;
    }
    return occurrence.endUtc > fromUtc ||
           (occurrence.endUtc == occurrence.startUtc && occurrence.startUtc >= fromUtc);
}

// No occurrence that starts before this can reach into a window from `fromUtc` on.
qint64 earliestReachingStart(const IcalSeries& series, qint64 fromUtc) {
    return fromUtc - longestLength(series) - 2 * 86400;
}

// A cache never holds more starts than this (a daily series over decades), so that one wide read does
// not keep megabytes for every series.
constexpr size_t kMaximumCachedStarts = 8192;

// The starts in [fromUtc, toUtc) for a cache: `cut` when there are more than it keeps.
IcalExpansion cachedStarts(const IcalSeries& series, qint64 fromUtc, qint64 toUtc,
                           const IcalTimeContext& context) {
    return collect(series, fromUtc, toUtc, context, kMaximumCachedStarts,
                   [&](const IcalOccurrence& occurrence) {
                       return occurrence.startUtc >= fromUtc && occurrence.startUtc < toUtc;
                   });
}

}  // namespace

IcalExpansion expandIcalSeries(const IcalSeries& series, qint64 fromUtc, qint64 toUtc,
                               const IcalTimeContext& context) {
    return collect(
        series, fromUtc, toUtc, context, kMaximumOccurrencesPerSeries,
        [&](const IcalOccurrence& occurrence) { return overlapsWindow(occurrence, fromUtc, toUtc); });
}

IcalExpansion expandIcalSeries(const IcalSeries& series, qint64 fromUtc, qint64 toUtc,
                               const IcalTimeContext& context, IcalSeriesStartCache& cache) {
    if (toUtc <= fromUtc) {
        return expandIcalSeries(series, fromUtc, toUtc, context);
    }
    // Every occurrence that overlaps the window starts in [needFrom, toUtc).
    const qint64 needFrom = earliestReachingStart(series, fromUtc);
    const bool covered = cache.fromUtc < cache.toUtc && cache.fromUtc <= needFrom && toUtc <= cache.toUtc;
    if (!covered) {
        // Widen what is remembered to take in this window as well, when that stays small.
        const bool widen = cache.fromUtc < cache.toUtc;
        const qint64 wantFrom = widen ? std::min(cache.fromUtc, needFrom) : needFrom;
        const qint64 wantTo = widen ? std::max(cache.toUtc, toUtc) : toUtc;
        IcalExpansion starts = cachedStarts(series, wantFrom, wantTo, context);
        if (starts.cut == IcalCut::none) {
            cache = IcalSeriesStartCache{wantFrom, wantTo, std::move(starts.occurrences)};
        } else if (widen) {
            starts = cachedStarts(series, needFrom, toUtc, context);
            if (starts.cut != IcalCut::none) {
                return expandIcalSeries(series, fromUtc, toUtc, context);
            }
            cache = IcalSeriesStartCache{needFrom, toUtc, std::move(starts.occurrences)};
        } else {
            return expandIcalSeries(series, fromUtc, toUtc, context);
        }
    }
    IcalExpansion expansion;
    auto first = std::lower_bound(
        cache.starts.cbegin(), cache.starts.cend(), needFrom,
        [](const IcalOccurrence& occurrence, qint64 start) { return occurrence.startUtc < start; });
    for (auto occurrence = first; occurrence != cache.starts.cend() && occurrence->startUtc < toUtc;
         ++occurrence) {
        if (overlapsWindow(*occurrence, fromUtc, toUtc)) {
            expansion.occurrences.push_back(*occurrence);
        }
    }
    return expansion;
}

std::vector<IcalOccurrence> icalSeriesStarts(const IcalSeries& series, qint64 fromUtc, qint64 toUtc,
                                             const IcalTimeContext& context) {
    return collect(series, fromUtc, toUtc, context, std::numeric_limits<size_t>::max(),
                   [&](const IcalOccurrence& occurrence) {
                       return occurrence.startUtc >= fromUtc && occurrence.startUtc < toUtc;
                   })
        .occurrences;
}

IcalPlacement placeIcalSeries(const IcalSeries& series, const std::vector<IcalOverrideTimes>& overrides,
                              qint64 fromUtc, qint64 toUtc, const IcalTimeContext& context,
                              IcalSeriesStartCache* cache) {
    IcalPlacement placement;
    IcalExpansion own = cache ? expandIcalSeries(series, fromUtc, toUtc, context, *cache)
                              : expandIcalSeries(series, fromUtc, toUtc, context);
    placement.cut = own.cut;
    // The original starts that an override stands for, sorted for lookup.
    std::vector<qint64> replaced;
    replaced.reserve(overrides.size());
    for (const IcalOverrideTimes& detached : overrides) {
        replaced.push_back(detached.originalStartUtc);
    }
    std::sort(replaced.begin(), replaced.end());
    placement.occurrences.reserve(own.occurrences.size() + overrides.size());
    for (const IcalOccurrence& occurrence : own.occurrences) {
        if (std::binary_search(replaced.begin(), replaced.end(), occurrence.startUtc)) {
            continue;
        }
        placement.occurrences.push_back(IcalPlacedOccurrence{occurrence.start, occurrence.startUtc,
                                                             occurrence.startUtc, occurrence.endUtc});
    }
    for (size_t index = 0; index < overrides.size(); ++index) {
        const IcalOverrideTimes& detached = overrides[index];
        if (!overlapsWindow(IcalOccurrence{icaltime_null_time(), detached.startUtc, detached.endUtc}, fromUtc,
                            toUtc)) {
            continue;
        }
        placement.occurrences.push_back(IcalPlacedOccurrence{
            utcSecondsToIcal(detached.originalStartUtc, series.zone, context), detached.originalStartUtc,
            detached.startUtc, detached.endUtc, static_cast<int>(index)});
    }
    return placement;
}
