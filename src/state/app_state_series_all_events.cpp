// Changing every occurrence of a Google series from one of them ("All events").
#include "foundation/app_time_zone.h"
#include "foundation/clock.h"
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
#include "state/removed_old_records.h"

#include <QJsonArray>

#include <tuple>
#include <utility>

using namespace EventWrites;
using namespace GoogleSeriesCarrying;
using namespace GoogleSeriesExceptions;

namespace GoogleSeriesChange {

// Reads what Google keeps apart from the rules, plans the change, keeps the entries to carry,
// writes the series and only then carries its occurrences to their places. Without a moved slot
// nothing is read beforehand, so exceptions, instances and records stay empty and the later check
// for changes is skipped too.
QCoro::Task<EventWriteOutcome> changeAllEvents(AppState& state, PendingGoogleWrites::Write& pending,
                                               const SeriesEdit& edit, QList<CarriedOccurrence> waiting) {
    GoogleCalendarAPI& api = state.calendarAPI();
    const std::optional<SeriesMove::Times> movedSlot = edit.movedSlot();
    // The occurrences Google keeps apart from the rules are read before the series moves: under their
    // original starts, they no longer stand for any occurrence once it has.
    QList<Exception> exceptions;
    QList<GoogleCalendarAPI::GEvent> instances;
    QSet<QString> records;
    // Failures are held here because a catch block cannot contain co_await; each is handled right
    // after its block.
    std::exception_ptr failure;
    // Taken before the read begins, so that a change arriving while it runs is not older than this
    // moment.
    const QDateTime readAt = Clock::shared().now();
    if (movedSlot) {
        try {
            std::tie(exceptions, instances) = co_await readExceptions(api, edit, edit.raw.start);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            co_return co_await state.failedWrite(failure);
        }
        // Collected before the list is thinned out below, so the record of the edited occurrence
        // still counts as one already read.
        records = recordsAmong(exceptions);
        exceptions.removeIf([&edit](const Exception& exception) {
            return exception.original == edit.slot && exception.originalAllDay == edit.raw.isAllDay;
        });
    }
    // Must come before the planning: records this application removed itself would otherwise pass
    // for deletions to keep.
    const QHash<QString, std::optional<QString>> removedOnce = takeRemovedRecords(
        exceptions, RemovedOldRecords::of(state).ofSeries(edit.account(), edit.calendarId(), edit.seriesId));
    const QList<Leftover> leftovers = leftoversAmong(exceptions, waiting);
    AllEventsPlan plan;
    try {
        plan = planAllEvents(edit, movedSlot, exceptions, instances);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_return co_await state.failedWrite(failure);  // nothing written: the rules cannot say the move
    }
    // Appended only after planning, since what is taken over from an earlier change depends on
    // what the plan already carries.
    plan.carrying.append(takenOver(leftovers, plan.carrying));
    if (movedSlot) {
        plan.restorable.insert(removedOnce);
    }
    // A record deleted under a place before the change hid no occurrence of the changed series: the
    // occurrence carried there brings it back, also at a later sync.
    for (Carrying& one : plan.carrying) {
        // Say a daily series moves one day later: a changed occurrence of the 4th is wanted on the
        // 5th, and a cancelled record whose original start is the 5th gets its id and etag noted
        // in that entry.
        for (const GoogleCalendarAPI::GEvent& instance : std::as_const(instances)) {
            if (one.toPlace && instance.status == QLatin1String("cancelled") &&
                hasOriginalStart(instance, one.wanted.place, plan.rulesAfter.allDay)) {
                one.wanted.deletionsKnown.insert(instance.id, instance.etag);
            }
        }
    }
    Target target = targetOf(edit, plan.after);
    target.seriesId = edit.seriesId;
    target.rules = plan.rulesAfter;
    target.rulesBefore = edit.raw.recurrence;
    target.startBefore = edit.raw.start;
    // The series keeps its identifier, so the rules its old records are measured by are the new
    // ones; a split puts the cut series here.
    target.rulesOfOld = plan.rulesAfter;
    target.oldAfter = plan.after;
    if (!plan.carrying.isEmpty() || !plan.restorable.isEmpty()) {
        pending.sentFirstOfSeveral();  // the series, then its occurrences
    }
    // Kept before the write goes out, and settled by its result: seriesNotWritten after a failure,
    // seriesStands after success.
    ChangeEntries kept = keepWhileWriting(state, plan.carrying, target, leftovers.size());
    const EventDraft& forSeries = plan.forSeries;
    const QStringList& rules = plan.rulesAfter.lines;
    // Lets a repeated try recognise that an earlier one, whose answer was lost, has already
    // changed the series.
    const auto holds = [&](const QJsonObject& now) {
        return seriesHolds(now, edit.event, forSeries, rules, edit.timesOnly);
    };
    const SeriesWritten written = co_await writeSeries(api, edit, edit.query, plan.body, holds);
    failure = written.failure;
    if (failure) {
        // The failure is passed on because a missing answer, unlike a refusal, leaves open whether
        // the series was changed.
        seriesNotWritten(state, kept.carried, failure);
        co_return co_await state.failedWrite(failure);
    }
    state.lastUndo = std::nullopt;
    QList<CarriedOccurrence> entries = seriesStands(state, std::move(kept), leftovers);
    QStringList keptElsewhere;
    if (movedSlot) {
        const ReadBefore read{edit.seriesId,   edit.raw.start, records,    plan.rulesAfter, plan.rulesBefore,
                              plan.rulesAfter, edit.before,    plan.after, readAt};
        // Looks for occurrences changed between the first read and the write; those found join the
        // entries, so one pass carries them all.
        const ChangedMeanwhile meanwhile = co_await changedMeanwhile(api, edit, read, plan.carrying);
        entries.append(keepFoundAfterWriting(state, meanwhile.carrying, target));
        keptElsewhere = meanwhile.keptElsewhere;
    }
    Ends ends = co_await carryToPlaces(api, CarriedOccurrences::of(state), entries, target, plan.restorable);
    ends.notKept = plan.notKept + ends.notKept;
    ends.keptElsewhere = keptElsewhere + ends.keptElsewhere;
    // No split day and no later series to hand over: both exist only when the series is cut.
    co_return co_await finishSeriesChange(state, pending, edit, ends, std::nullopt, std::nullopt);
}

}  // namespace GoogleSeriesChange
