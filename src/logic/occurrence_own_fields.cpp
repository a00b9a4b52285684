/*
 * Compares event drafts field by field and copies the fields that differ. ownFields is the single
 * comparison: fieldsFromSeriesChange runs it twice against the series as it was, and withOwnFields
 * applies a set of flags like the one it returns.
 */
#include "logic/occurrence_own_fields.h"

namespace OccurrenceOwnFields {

namespace {

// An absent text and an empty one say the same: nothing written.
bool sameOptionalText(const std::optional<QString>& a, const std::optional<QString>& b) {
    return a.value_or(QString()) == b.value_or(QString());
}

}  // namespace

OwnFields ownFields(const EventDraft& occurrence, const EventDraft& plain) {
    OwnFields own;
    own.title = occurrence.summary != plain.summary;
    own.notes = !sameOptionalText(occurrence.description, plain.description);
    own.place = !sameOptionalText(occurrence.location, plain.location);
    own.alerts = occurrence.reminderMinutes != plain.reminderMinutes;
    // Compared through guestAddresses, so a changed reply alone does not make the guests the
    // occurrence's own.
    own.guests = guestAddresses(occurrence.attendees) != guestAddresses(plain.attendees);
    own.times = hasOwnTimes({occurrence.start, occurrence.end, occurrence.isAllDay},
                            {plain.start, plain.end, plain.isAllDay});
    return own;
}

bool hasOwnTimes(const SeriesMove::Times& occurrence, const SeriesMove::Times& plain) {
    return occurrence != plain;
}

// If the series is renamed and moved, an occurrence with its own title but the series' times gets
// only `times` set.
OwnFields fieldsFromSeriesChange(const EventDraft& occurrence, const EventDraft& before,
                                 const EventDraft& after) {
    const OwnFields own = ownFields(occurrence, before);
    const OwnFields changed = ownFields(after, before);
    return {changed.title && !own.title,   changed.notes && !own.notes,   changed.place && !own.place,
            changed.alerts && !own.alerts, changed.guests && !own.guests, changed.times && !own.times};
}

// Works on its own copy of `plain`. `own.times` is not read, so start, end and kind stay the
// series'.
EventDraft withOwnFields(EventDraft plain, const EventDraft& occurrence, const OwnFields& own) {
    if (own.title) {
        plain.summary = occurrence.summary;
    }
    if (own.notes) {
        plain.description = occurrence.description;
    }
    if (own.place) {
        plain.location = occurrence.location;
    }
    if (own.alerts) {
        plain.reminderMinutes = occurrence.reminderMinutes;
    }
    if (own.guests) {
        plain.attendees = occurrence.attendees;
    }
    return plain;
}

}  // namespace OccurrenceOwnFields
