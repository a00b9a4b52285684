#pragma once

#include <QtGlobal>

#include <libical/ical.h>

#include <unicode/uversion.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

U_NAMESPACE_BEGIN
class BasicTimeZone;
U_NAMESPACE_END

// The seconds of the unit a rule of seconds, minutes or hours steps by; 0 for any other frequency.
[[nodiscard]] qint64 icalFineStepUnitSeconds(icalrecurrencetype_frequency frequency);

// The starts of a rule that steps by seconds, minutes or hours (and has no BY parts), by their index, as
// libical's walk from the series' start gives them, without walking there.
//
// libical steps such a rule in elapsed time on the clock of the zone that the start's zone is called
// (ICU's zone of its location or TZID; a name ICU does not know steps on UTC's clock, which is the wall
// clock's own arithmetic), and reads each wall-clock time again before the next step, taking the later of
// the two instants of a time that comes twice. A step that lands in the first pass of the hour repeated
// in autumn is therefore carried to its second pass: that wall hour comes once, at its later instant, and
// an hour of the walk is lost; the hour skipped in spring is stepped over and not counted. A start that the
// clocks skip gives libical's first two times (the first of them off the rule's steps), and the steps
// count from the second.
class IcalClockSteps {
public:
    // Nothing for any other rule, for a start without a time, and where an offset changes by other than
    // whole units of the rule between the start and `horizonUtc` (the half hours of Lord Howe Island, or
    // the seconds of local mean times): libical then takes the start's minutes and seconds again, and the
    // rule is walked.
    [[nodiscard]] static std::optional<IcalClockSteps> make(const icalrecurrencetype& rule,
                                                            const icaltimetype& start, qint64 horizonUtc);

    // The instant on the walk's clock of the start at `index`: it rises with the index, and is the start's
    // own instant where the walk's zone is the start's zone. Exact up to the horizon given to make.
    [[nodiscard]] qint64 clockInstant(qint64 index) const;
    // The first index whose clock instant is not before `clockUtc`.
    [[nodiscard]] qint64 firstIndexFrom(qint64 clockUtc) const;
    // The wall-clock time (in the start's zone, as libical gives it) of the start at `index`, and of an
    // instant on the walk's clock. Wall-clock times rise with the index.
    [[nodiscard]] icaltimetype wallClock(qint64 index) const { return wallClockAt(clockInstant(index)); }
    [[nodiscard]] icaltimetype wallClockAt(qint64 clockUtc) const;
    // The first index whose wall-clock time, counted in seconds as UTC's would be, is not before `wall`.
    [[nodiscard]] qint64 firstIndexAtWall(qint64 wall) const;
    // One past the last index the rule's COUNT or UNTIL allows, looked for no further than `beyond` (an
    // index past the part of the series that is wanted).
    [[nodiscard]] qint64 endIndex(qint64 beyond) const;

private:
    IcalClockSteps() = default;

    [[nodiscard]] qint64 wallSeconds(qint64 index) const;

    std::shared_ptr<const icu::BasicTimeZone> m_zone;  // the walk's clock, held for as long as the steps are
    const void* m_startZone = nullptr;  // the libical zone of the start, given back with each time
    icalrecurrencetype m_rule{};
    qint64 m_step = 0;
    // (index, clock instant) where the walk was carried over a repeated stretch, the start first.
    std::vector<std::pair<qint64, qint64>> m_anchors;
};
