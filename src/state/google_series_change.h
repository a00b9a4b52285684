#pragma once

// The steps of a change of a Google series made from one of its occurrences, each in its own file: for all
// events (app_state_series_all_events.cpp), for this and the following (app_state_series_split.cpp), and
// the end they share.

#include "state/google_series_edit.h"
#include "state/google_write_results.h"
#include "state/pending_google_writes.h"

#include <QCoro/QCoroTask>

class AppState;

namespace GoogleSeriesChange {

// The end of a series change whose series writes stand: what became of the occurrences carried is
// reported (for the later half from `from`, after a split), and the series written are shown.
QCoro::Task<EventWriteOutcome> finishSeriesChange(AppState& state, PendingGoogleWrites::Write& pending,
                                                  const SeriesEdit& edit, GoogleSeriesCarrying::Ends ends,
                                                  std::optional<QDateTime> from,
                                                  std::optional<QString> laterId);

// Every occurrence changed ("All events"): the series takes the change, its rules re-expressed where the
// occurrence moved; every occurrence with values of its own, and every deleted one, goes to the changed
// series' occurrence at its place.
QCoro::Task<EventWriteOutcome> changeAllEvents(AppState& state, PendingGoogleWrites::Write& pending,
                                               const SeriesEdit& edit, QList<CarriedOccurrence> waiting);

// This and the following occurrences: the series ends before the occurrence's original start, and a new
// series begins there with the series' own values and the user's change, moved as far as the occurrence
// was; the occurrence, when it has values of its own, keeps them as the later half's first.
QCoro::Task<EventWriteOutcome> changeFollowing(AppState& state, PendingGoogleWrites::Write& pending,
                                               const SeriesEdit& edit, QList<CarriedOccurrence> waiting);

}  // namespace GoogleSeriesChange
