/*
 * Follows the entries of one series change through the CarriedOccurrences store, from before the
 * series write until its outcome is known. Leftovers of an earlier change are first separated from
 * the real exceptions and turned into carried items. keepWhileWriting then splits the entries, and
 * seriesStands or seriesNotWritten settles them. The taking-over entries are paired with their
 * leftovers by position, so the order leftoversAmong gives must be kept through to seriesStands.
 */
#include "state/google_series_entries.h"

#include "foundation/app_time_zone.h"
#include "foundation/clock.h"
#include "logic/mirror_planner.h"
#include "logic/stored_event_changes.h"
#include "services/calendar_api_error.h"
#include "services/google_calendar_json.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"
#include "state/event_write_support.h"

#include <QJsonArray>

#include <algorithm>

using namespace EventWrites;
using namespace GoogleSeriesCarrying;
using namespace GoogleSeriesExceptions;

namespace GoogleSeriesChange {

QList<Leftover> leftoversAmong(QList<Exception>& exceptions, const QList<CarriedOccurrence>& waiting) {
    QList<Leftover> leftovers;
    for (const CarriedOccurrence& entry : waiting) {
        const auto found = std::find_if(exceptions.begin(), exceptions.end(), [&entry](const Exception& one) {
            // An entry with an empty oldId names no record, so it must not match anything.
            return !entry.oldId.isEmpty() && one.id == entry.oldId;
        });
        if (found != exceptions.end()) {
            // The record is copied out first, because erasing it invalidates `found`.
            leftovers.append({entry, *found});
            exceptions.erase(found);
        }
    }
    return leftovers;
}

QList<Carrying> takenOver(const QList<Leftover>& leftovers, const QList<Carrying>& carrying) {
    QList<Carrying> taken;
    for (const Leftover& leftover : leftovers) {
        Wanted wanted = OccurrenceCarrying::wantedOf(leftover.entry);
        for (const Carrying& one : carrying) {
            // The earlier change put the occurrence at entry.place, so a record of this change
            // whose original start is that place belongs to the same occurrence. If an earlier
            // change meant to put it at 10:00, the item with original 10:00 supplies `wanted`;
            // without one, the earlier entry's own wish stays.
            if (one.old && one.old->original == leftover.entry.place) {
                wanted = one.wanted;
            }
        }
        const Exception& record = leftover.record;
        taken.append({wanted, false,
                      OldRecord{record.id, record.etag, record.original, record.shown, record.reminders}});
    }
    return taken;
}

QList<CarriedOccurrence> keepFoundAfterWriting(AppState& state, const QList<Carrying>& carrying,
                                               const Target& target) {
    QList<CarriedOccurrence> entries = entriesOf(carrying, target);
    for (CarriedOccurrence& entry : entries) {
        // Marked before being added, so the store receives them already in that state.
        entry.seriesStood();
    }
    CarriedOccurrences::of(state).addHeld(entries);
    return entries;
}

ChangeEntries keepWhileWriting(AppState& state, const QList<Carrying>& carrying, const Target& target,
                               qsizetype takenOverCount) {
    // Splits by count alone, so the caller must have put the items from takenOver at the end of
    // `carrying`: with 5 entries and a takenOverCount of 2, the first 3 are carried and the last 2
    // take over.
    QList<CarriedOccurrence> entries = entriesOf(carrying, target);
    ChangeEntries kept{entries.mid(0, entries.size() - takenOverCount),
                       entries.mid(entries.size() - takenOverCount)};
    CarriedOccurrences::of(state).addHeld(kept.carried);
    return kept;
}

QList<CarriedOccurrence> seriesStands(AppState& state, ChangeEntries kept, const QList<Leftover>& leftovers) {
    CarriedOccurrences& store = CarriedOccurrences::of(state);
    QStringList earlier;
    for (qsizetype i = 0; i < leftovers.size(); ++i) {
        earlier.append(leftovers[i].entry.id);
        // Needs one taking-over entry for each leftover, in the same order.
        kept.takingOver[i].takesOverFrom(leftovers[i].entry);
    }
    if (!earlier.isEmpty()) {
        store.handOver(earlier, kept.takingOver);
    }
    for (CarriedOccurrence& entry : kept.carried) {
        entry.seriesStood();
        store.update(entry);
    }
    return kept.carried + kept.takingOver;
}

void seriesNotWritten(AppState& state, const QList<CarriedOccurrence>& entries,
                      const std::exception_ptr& failure) {
    CarriedOccurrences& store = CarriedOccurrences::of(state);
    // A refusal whose reread did not show the wanted series is not a network error, so its entries
    // are removed rather than released.
    const bool mayStand = OAuthManager::isNetworkError(failure);
    for (const CarriedOccurrence& entry : entries) {
        if (mayStand) {
            store.release(entry.id);
        } else {
            store.remove(entry.id);
        }
    }
}

}  // namespace GoogleSeriesChange
