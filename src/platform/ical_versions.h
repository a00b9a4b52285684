#pragma once

#include <QtGlobal>

#include <libical/ical.h>

#include <limits>
#include <vector>

// Which of several components that say they are the same event (one UID, and for a changed occurrence
// one RECURRENCE-ID) is the one to show: the highest SEQUENCE, then the latest stamp (the later of
// DTSTAMP and LAST-MODIFIED), then the last one in the file. Feeds and the local store choose alike.
struct IcalVersion {
    int sequence = 0;
    qint64 stampUtc = std::numeric_limits<qint64>::min();  // none written: older than any stamp

    // Whether a component of this version, met after one of `earlier` in the same file, replaces it.
    [[nodiscard]] bool replaces(const IcalVersion& earlier) const {
        return sequence != earlier.sequence ? sequence > earlier.sequence : stampUtc >= earlier.stampUtc;
    }
};

// The version a component of a parsed file states.
[[nodiscard]] IcalVersion icalVersionOf(icalcomponent* component);

// The one shown among components that say they are the same event, given in file order; nullptr for none.
[[nodiscard]] icalcomponent* icalShownVersion(const std::vector<icalcomponent*>& versions);
