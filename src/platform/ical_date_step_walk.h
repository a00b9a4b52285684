#pragma once

#include <QtGlobal>

#include <libical/ical.h>

#include <optional>

// A rule of seconds, minutes or hours from a start that is a date, read with its BYSECOND, BYMINUTE and
// BYHOUR left out (a date has no time for them to pick). libical's walk of such a rule keeps stepping by
// the rule's unit on UTC's clock from the start's midnight and gives each step's date where the rule's
// other BY parts let it through, counting every step for COUNT; so a date is one of the series' starts when
// a step falls on it. This walk gives those dates once each, by arithmetic over days, where libical's
// iterator steps through every second of the days that its BY parts turn away.
class IcalDateStepWalk {
public:
    // Nothing for a rule of another frequency or a start that is not a date. A rule libical refuses gives
    // no date at all.
    [[nodiscard]] static std::optional<IcalDateStepWalk> make(const icalrecurrencetype& rule,
                                                              const icaltimetype& start);

    // Passes over the days before the one `date` names in the proleptic Gregorian calendar (as a date is
    // read as an instant), less a few days: the clock's days before 1582 are Julian.
    void skipBefore(const icaltimetype& date);
    // The next date of the series, no later than the one `lastDate` names; none once the series has
    // ended (COUNT, UNTIL, libical's last year) or has no date up to `lastDate`.
    [[nodiscard]] std::optional<icaltimetype> next(const icaltimetype& lastDate);
    // The steps of libical's walk that fell on the date next() gave last: it gives the date once for each.
    [[nodiscard]] qint64 stepsOnLastDate() const { return m_lastDateSteps; }

private:
    IcalDateStepWalk() = default;

    // The steps of the walk that fall on the day `offset` days after the start.
    [[nodiscard]] qint64 stepsOnDay(qint64 offset) const;
    [[nodiscard]] bool dayPasses(qint64 dayNumber) const;
    [[nodiscard]] bool hasNarrowingParts() const;

    icalrecurrencetype m_rule{};
    icaltimetype m_start{};
    qint64 m_startDay = 0;  // the start's day number on the clock
    qint64 m_stepSeconds = 1;
    qint64 m_offset = 0;   // the day to look at next, in days after the start
    qint64 m_counted = 0;  // steps let through on the days before it, for COUNT
    qint64 m_lastDateSteps = 0;
    bool m_ended = false;
};
