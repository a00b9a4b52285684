/*
 * Picks one component among rivals by reducing each to a sequence and a stamp, then keeping the
 * winner of a single pass in file order.
 */
#include "platform/ical_versions.h"

#include <algorithm>
#include <optional>

namespace {

std::optional<qint64> stampOf(icalcomponent* component, icalproperty_kind kind) {
    icalproperty* property = icalcomponent_get_first_property(component, kind);
    if (!property) {
        return std::nullopt;
    }
    // Only the first property of the kind counts, and its clock time is read as UTC; a null or
    // invalid time counts as no stamp.
    const icaltimetype time = icalvalue_get_datetime(icalproperty_get_value(property));
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time)) {
        return std::nullopt;
    }
    return static_cast<qint64>(icaltime_as_timet_with_zone(time, icaltimezone_get_utc_timezone()));
}

}  // namespace

IcalVersion icalVersionOf(icalcomponent* component) {
    IcalVersion version;
    if (icalproperty* sequence = icalcomponent_get_first_property(component, ICAL_SEQUENCE_PROPERTY)) {
        version.sequence = icalproperty_get_sequence(sequence);
    }
    for (const icalproperty_kind kind : {ICAL_DTSTAMP_PROPERTY, ICAL_LASTMODIFIED_PROPERTY}) {
        if (const std::optional<qint64> stamp = stampOf(component, kind)) {
            // Stamps of 100 and 250 give 250; with neither, the minimum stays.
            version.stampUtc = std::max(version.stampUtc, *stamp);
        }
    }
    return version;
}

icalcomponent* icalShownVersion(const std::vector<icalcomponent*>& versions) {
    icalcomponent* shown = nullptr;
    IcalVersion shownVersion;
    for (icalcomponent* component : versions) {
        const IcalVersion version = icalVersionOf(component);
        // Equal versions replace, so (1, 500), (2, 100), (2, 100) yields the third. Without
        // `!shown`, a lone component with a negative sequence would lose to the default 0.
        if (!shown || version.replaces(shownVersion)) {
            shown = component;
            shownVersion = version;
        }
    }
    return shown;
}
