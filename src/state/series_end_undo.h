#pragma once

#include "models/undo_action.h"
#include "services/google_calendar_api.h"
#include "state/google_write_results.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>

#include <optional>

// Undo of "this and following" deleted from a Google series, in two steps that Undo may repeat: each
// step finds out what an earlier try made before it writes again, so that a try again after a lost
// answer or a step done in part makes nothing twice.

// The series' rule lines back, on the condition that it is still the version the deletion left.
// Without an answer, or refused for a newer version (a try before whose answer was lost made it), the
// series is looked up: holding the rules, they are back. `unknownIfMade` stays set when that look-up
// fails. Throws when the rules are not known to be back.
QCoro::Task<> restoreSeriesRules(GoogleCalendarAPI& api, UndoAction::SeriesEnded ended, bool& unknownIfMade);

struct SeriesOccurrencesRestored {
    // What Undo can still bring back: the series with its rules back and the occurrences still gone or
    // not known to be back.
    std::optional<UndoAction::SeriesEnded> rest;
    // Each occurrence known not to have come back, named, and why.
    QList<NamedFailure> missing;
    // Each occurrence of which it is not known whether it came back (no answer, and no look-up told):
    // as stored before the deletion, named, and why it may not have.
    struct Unknown {
        QJsonObject stored;
        NamedFailure named;
    };
    QList<Unknown> unknown;

    [[nodiscard]] bool complete() const { return missing.isEmpty() && unknown.isEmpty(); }
};

// The occurrences changed on their own that were deleted with the later part of the series, once its
// rules are back; every one is tried. One whose answer was lost is looked up.
QCoro::Task<SeriesOccurrencesRestored> restoreSeriesOccurrences(GoogleCalendarAPI& api,
                                                                UndoAction::SeriesEnded ended);

// The occurrences not known to be back, looked up once more before anything is told: one found there
// is back, one found gone is missing, and only one that still cannot be looked up stays unknown.
QCoro::Task<SeriesOccurrencesRestored> lookUpUnknownOccurrences(GoogleCalendarAPI& api,
                                                                SeriesOccurrencesRestored outcome);
