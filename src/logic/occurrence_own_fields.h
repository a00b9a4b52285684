#pragma once

#include "logic/series_move.h"
#include "models/event_draft.h"

// What an occurrence of a repeating event holds apart from its series, decided one way for every store
// (the local calendar files and Google): an occurrence has a field of its own where its value differs from
// the series' occurrence at its place, and a change of the series gives it the series' new value in every
// field it does not have of its own. The fields are compared as the application reads them: absent and
// empty notes and places alike, alerts by their minutes (the calendar's default apart from none), guests
// as one set of lower-cased addresses, times by start, end and kind.
namespace OccurrenceOwnFields {

struct OwnFields {
    bool title = false;
    bool notes = false;
    bool place = false;
    bool alerts = false;
    bool guests = false;
    bool times = false;  // its start, its end or its kind

    [[nodiscard]] bool any() const { return title || notes || place || alerts || guests || times; }
    bool operator==(const OwnFields&) const = default;
};

// What `occurrence` has of its own beside `plain`, the series' occurrence at its place. Read the other
// way round, between two versions of one event, it tells which fields changed.
[[nodiscard]] OwnFields ownFields(const EventDraft& occurrence, const EventDraft& plain);

// Whether an occurrence at `occurrence` has times of its own beside `plain`, the series' occurrence at
// its place (ownFields' times, for a store that reads times apart from the other fields).
[[nodiscard]] bool hasOwnTimes(const SeriesMove::Times& occurrence, const SeriesMove::Times& plain);

// The fields a change of the series from `before` to `after` (each the series' occurrence at the
// occurrence's place) gives `occurrence`: those it shares with the series as it was and that the change
// gave other values.
[[nodiscard]] OwnFields fieldsFromSeriesChange(const EventDraft& occurrence, const EventDraft& before,
                                               const EventDraft& after);

// `plain`, the series' occurrence at a place, with the fields `own` names, but for the times, taken from
// `occurrence`: what the occurrence is at that place. Where its own times go is SeriesMove's.
[[nodiscard]] EventDraft withOwnFields(EventDraft plain, const EventDraft& occurrence, const OwnFields& own);

}  // namespace OccurrenceOwnFields
