#pragma once

#include <QtGlobal>

#include <libical/ical.h>

#include <unicode/uversion.h>

#include <array>
#include <limits>
#include <memory>
#include <optional>

U_NAMESPACE_BEGIN
class BasicTimeZone;
class GregorianCalendar;
U_NAMESPACE_END

// libical's walk of a rule that steps by seconds, minutes or hours, taken step by step the way libical 3
// (built with ICU) takes it: the same calendar operations on the same clock, so the same times. Unlike
// libical's iterator it gives every time it steps to, passed by the rule's BY parts or not, so that a
// rule whose BY parts rarely or never let a time through costs steps its caller counts instead of one
// call that runs to the year 2582; and it moves ahead without stepping where the clock does not change
// (libical's own jump restarts such a rule at the point asked for, off the rule's steps).
//
// The walk goes in cycles: the rule's unit (or, where the rule lists values of its own unit, the next
// larger one) is stepped, then each combination of the listed smaller units is set in turn. Away from
// the clock's changes each cycle starts one fixed length after the one before, and its times share the
// cycle start's month, day and, below hours, hour and minute: cycles are skipped by arithmetic, those
// whose times all come before the part of the walk that is wanted and those the BY parts turn away.
class IcalFineStepWalk {
public:
    struct Step {
        icaltimetype time;     // in the start's zone and form, as libical gives its times
        bool isStart = false;  // one of the series' starts (libical's walk gives it); else passed over
    };

    // Nothing for a rule of another frequency or a start that is a date. A rule libical refuses walks no
    // step at all.
    [[nodiscard]] static std::optional<IcalFineStepWalk> make(const icalrecurrencetype& rule,
                                                              const icaltimetype& start);
    ~IcalFineStepWalk();
    IcalFineStepWalk(IcalFineStepWalk&&) noexcept;
    IcalFineStepWalk& operator=(IcalFineStepWalk&&) noexcept;

    // Lets the walk pass over every cycle whose times all come before the wall-clock time `wall` (in
    // seconds as UTC's would be). With COUNT it passes over whole cycles only where it can count them.
    void skipBefore(qint64 wall) { m_skipBeforeWall = wall; }
    // Lets next() pass over cycles by arithmetic only until steps() reaches `steps`: a walk held to a
    // number of steps would otherwise run on, within one call, to where the BY parts let a time through,
    // or to libical's last year. The times given stay the same.
    void passOverUpTo(qint64 steps) { m_passOverLimit = steps; }
    // The next time of the walk; none once it has ended (COUNT, UNTIL, libical's last year).
    [[nodiscard]] std::optional<Step> next();
    // The steps taken so far: times stepped to and cycles passed over by arithmetic.
    [[nodiscard]] qint64 steps() const { return m_steps; }
    // No later time of the walk has a wall-clock time before this (in seconds as UTC's would be).
    [[nodiscard]] qint64 laterTimesFrom() const;

private:
    IcalFineStepWalk();

    enum Part { second, minute, hour, day, monthDay, yearDay, weekNumber, month, setPosition, partCount };

    // libical's next_second, next_minute and next_hour: one step; true when the unit listed below it ran
    // through its values.
    bool stepUnit(Part part);
    void stepRule();
    [[nodiscard]] icaltimetype read() const;
    // libical's check of the BY parts that narrow the walk, with its effect on the clock: it reads the
    // day again from its wall-clock fields, which carries a time in the first pass of a repeated hour to
    // the second.
    [[nodiscard]] bool passesNarrowingParts();
    [[nodiscard]] bool fieldsPass(int secondValue, int minuteValue, int hourValue, int weekday,
                                  int monthDayValue, int monthValue, int yearDayValue) const;
    [[nodiscard]] bool narrows(Part part) const;
    [[nodiscard]] bool hasNarrowingParts() const;
    [[nodiscard]] short* values(Part part);
    [[nodiscard]] const short* values(Part part) const;
    [[nodiscard]] Part unitPart() const;
    [[nodiscard]] bool isCleanCycleStart(const icaltimetype& time) const;
    // At a cycle start whose time is `time`: moves to a later cycle start where cycles can be passed
    // over; false when it stays.
    bool skipCycles(const icaltimetype& time);
    [[nodiscard]] qint64 instant() const;
    [[nodiscard]] qint64 offsetAt(qint64 utc) const;
    // The wall-clock time, in seconds as UTC's would be, before which later times may still come.
    [[nodiscard]] qint64 wallDropAfter(qint64 utc) const;

    std::shared_ptr<const icu::BasicTimeZone> m_zone;
    std::unique_ptr<icu::GregorianCalendar> m_calendar;
    icalrecurrencetype m_rule{};
    std::array<short, partCount> m_indexes{};
    std::array<bool, partCount> m_written{};  // the rule lists it (not a value taken from the start)
    icaltimetype m_start{};                   // DTSTART
    icaltimetype m_last{};                    // the time stepped to last
    qint64 m_starts = 0;                      // libical's occurrence_no
    bool m_atFirst = true;                    // the first time, which libical takes before any step
    bool m_ended = false;
    bool m_atCycleStart = true;
    qint64 m_cycleWall = 0;     // the wall-clock time of the cycle's start
    qint64 m_cycleDrop = 0;     // how far the clock may go back before the next cycle
    qint64 m_cycleSeconds = 0;  // a cycle's length away from the clock's changes
    qint64 m_cycleSpan = 0;     // how far a cycle's times lie from its start
    qint64 m_timesPerCycle = 1;
    qint64 m_steps = 0;
    std::optional<qint64> m_skipBeforeWall;
    qint64 m_passOverLimit = std::numeric_limits<qint64>::max();
    // The instants of the last cycle starts: a walk that comes back to one repeats itself without end.
    std::array<qint64, 4> m_recentCycleStarts{};
    size_t m_cycleStartsSeen = 0;
};
