// Changing a Google series from one of its occurrences: every occurrence ("All events"), or the
// occurrence and the later ones ("This and following", which splits the series in two). The occurrences
// that Google keeps apart from the rules (deleted ones, and those with values of their own) go with the
// change to their places in the changed series. Nothing here throws: failures end in `errorMessage`.
#include "foundation/app_time_zone.h"
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "logic/series_move.h"
#include "logic/series_rules.h"
#include "services/google_calendar_api.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"
#include "state/carried_occurrences.h"
#include "state/event_write_support.h"
#include "state/google_series_carrying.h"
#include "state/google_series_change.h"
#include "state/google_series_entries.h"
#include "state/google_series_meanwhile.h"
#include "state/google_series_plans.h"
#include "state/google_write_results.h"
#include "state/pending_google_writes.h"

#include <QJsonArray>

#include <tuple>
#include <utility>
#include "state/carried_changes.h"

using namespace EventWrites;
using namespace GoogleSeriesCarrying;
using namespace GoogleSeriesExceptions;
using namespace GoogleSeriesChange;

namespace GoogleSeriesChange {

QCoro::Task<EventWriteOutcome> finishSeriesChange(AppState& state, PendingGoogleWrites::Write& pending,
                                                  const SeriesEdit& edit, GoogleSeriesCarrying::Ends ends,
                                                  std::optional<QDateTime> from,
                                                  std::optional<QString> laterId) {
    if (!ends.any()) {
        pending.done();
    } else {
        state.errorMessage = endsMessage(ends, from ? ChangeMade{ChangeMade::Kind::following, *from}
                                                    : ChangeMade{ChangeMade::Kind::allEvents, {}});
        pending.failed();
    }
    QStringList written{edit.seriesId};
    if (laterId) {
        written.append(*laterId);
    }
    co_await state.showWrittenSeries(edit.account(), edit.calendarId(), written);
    co_await state.refresh(true);
    // The series stand, but an occurrence may show without what it had of its own.
    co_return ends.any() ? EventWriteOutcome::part(laterId) : EventWriteOutcome::all(laterId);
}

}  // namespace GoogleSeriesChange

namespace {

// The change of the series from its occurrence `event`, once what an earlier change left for the next sync
// is finished, or still `waiting` for this change to take over.
QCoro::Task<EventWriteOutcome> changeSeries(AppState& state, CalendarEvent event, EventDraft sent,
                                            RepeatScope scope, GoogleCalendarAPI::QueryItems query,
                                            bool timesOnly, PendingGoogleWrites::Write& pending,
                                            QList<CarriedOccurrence> waiting) {
    std::optional<SeriesEdit> edit;
    std::exception_ptr failure;
    try {
        edit = co_await readSeriesEdit(state.calendarAPI(), std::move(event), std::move(sent),
                                       std::move(query), timesOnly);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_return co_await state.failedWrite(failure);
    }
    if (scope == RepeatScope::allEvents) {
        co_return co_await changeAllEvents(state, pending, *edit, std::move(waiting));
    }
    co_return co_await changeFollowing(state, pending, *edit, std::move(waiting));
}

}  // namespace

QCoro::Task<EventWriteOutcome> AppState::updateGoogleSeries(CalendarEvent event, EventDraft sent,
                                                            RepeatScope scope,
                                                            GoogleCalendarAPI::QueryItems query,
                                                            bool timesOnly,
                                                            PendingGoogleWrites::Write pending) {
    // What an earlier change of the series left for the next sync is finished first; what Google does not
    // let be finished now, this change takes over.
    EventWriteOutcome outcome = EventWriteOutcome::nothing();
    bool ran = false;
    const CalendarEvent occurrence = event;
    co_await CarriedChanges::afterEarlierChanges(
        *this, occurrence, [&](QList<CarriedOccurrence> waiting) -> QCoro::Task<> {
            ran = true;
            outcome = co_await changeSeries(*this, std::move(event), std::move(sent), scope, std::move(query),
                                            timesOnly, pending, std::move(waiting));
        });
    if (!ran) {
        pending.failed();
    }
    co_return outcome;
}
