// The next sync's part of a change of a Google series left half made: the occurrences it was carrying
// are brought to their places, and the records left under their old starts removed. The same is done
// before this device changes such a series again.
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "logic/series_rule_move.h"
#include "services/calendar_api_error.h"
#include "services/network_error.h"
#include "state/app_state.h"
#include "state/carried_changes.h"
#include "state/carried_occurrences.h"
#include "state/event_write_support.h"
#include "state/google_occurrence_carrying.h"
#include "state/google_series_carrying.h"
#include "state/google_write_results.h"
#include "state/pending_google_writes.h"

#include <QHash>
#include <QPointer>

using namespace EventWrites;

namespace {

// A series as Google holds it now. Only Google's answer about it tells: any other failure of the read
// leaves it unknown, to be asked again.
struct StoredSeries {
    enum class Kind { present, neverMade, deleted, unknown };
    Kind kind = Kind::unknown;
    QJsonObject json;
    std::exception_ptr failure;  // why it is unknown
};

QCoro::Task<StoredSeries> storedSeries(GoogleCalendarAPI& api, QString account, QString calendarId,
                                       QString seriesId) {
    using Kind = StoredSeries::Kind;
    QJsonObject stored;
    try {
        stored = co_await api.getEventJson(account, calendarId, seriesId);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (hasStatus(failure, 404)) {
            co_return StoredSeries{Kind::neverMade, {}, nullptr};
        }
        if (hasStatus(failure, 410)) {
            co_return StoredSeries{Kind::deleted, {}, nullptr};
        }
        co_return StoredSeries{Kind::unknown, {}, failure};
    }
    if (stored.value(QStringLiteral("status")).toString() == QLatin1String("cancelled")) {
        co_return StoredSeries{Kind::deleted, {}, nullptr};
    }
    co_return StoredSeries{Kind::present, stored, nullptr};
}

enum class SeriesNow { asWritten, neverChanged, otherwise };

// Whether the series an entry's place belongs to is still as the change wrote it: only then is the place
// where the change put the occurrence. Still as read before the change, or never made, it never took it.
SeriesNow seriesNow(const CarriedOccurrence& entry, const StoredSeries& stored) {
    switch (stored.kind) {
        case StoredSeries::Kind::neverMade:
            return entry.seriesRulesBefore.isEmpty() ? SeriesNow::neverChanged : SeriesNow::otherwise;
        case StoredSeries::Kind::deleted:
        case StoredSeries::Kind::unknown:
            return SeriesNow::otherwise;
        case StoredSeries::Kind::present:
            break;
    }
    try {
        const GoogleCalendarAPI::RawEvent raw =
            GoogleCalendarAPI::readRawEvent(compactJson(stored.json), QDateTime());
        if (raw.recurrence == entry.seriesRules && raw.start == entry.seriesStart) {
            return SeriesNow::asWritten;
        }
        const bool asBefore = !entry.seriesRulesBefore.isEmpty() &&
                              raw.recurrence == entry.seriesRulesBefore &&
                              raw.start == entry.seriesStartBefore;
        return asBefore ? SeriesNow::neverChanged : SeriesNow::otherwise;
    } catch (...) {
        return SeriesNow::otherwise;
    }
}

// Whether the series makes an occurrence at the entry's original start: its old record stands for it.
bool makesOccurrenceAt(const StoredSeries& stored, const CarriedOccurrence& entry) {
    if (stored.kind != StoredSeries::Kind::present) {
        return false;
    }
    try {
        const GoogleCalendarAPI::RawEvent raw =
            GoogleCalendarAPI::readRawEvent(compactJson(stored.json), QDateTime());
        const SeriesRules::Series series{raw.recurrence, raw.start, raw.isAllDay,
                                         seriesRulesZone(stored.json, raw.isAllDay)};
        return GoogleSeriesCarrying::makesRecordStarts(series, {entry.original},
                                                       entry.originalAllDay.value_or(raw.isAllDay))
            .value(0);
    } catch (...) {
        return false;
    }
}

// An entry whose occurrence is at its place and whose old record is only to be removed: that holds while
// the record's series makes no occurrence under the record's start, whatever changed the series since
// (this device again, or another). An entry kept before the record's series was recorded goes on only
// while the series holding the place is as written.
bool onlyRemovalLeft(const CarriedOccurrence& entry) {
    return entry.isPlaced() && !entry.seriesUnanswered() && !entry.oldId.isEmpty() &&
           !entry.oldSeriesId.isEmpty() && entry.oldFate == CarriedOccurrence::OldFate::removed;
}

QString seriesKey(const CarriedOccurrence& entry, const QString& seriesId) {
    return entry.account + QStringLiteral("::") + entry.calendarId + QStringLiteral("::") + seriesId;
}

struct Finished {
    GoogleSeriesCarrying::Ends ends;
    bool changed = false;              // what the loaded events hide may have changed
    QList<CarriedOccurrence> waiting;  // still waiting for a later sync
    std::exception_ptr waitingForPlace;
};

// Carries the entries (held by the caller) as far as Google lets them. Those still waiting are released,
// or kept held for the caller with `holdLeft`. Nothing when the state went meanwhile.
QCoro::Task<std::optional<Finished>> finishEntries(QPointer<AppState> self, QList<CarriedOccurrence> entries,
                                                   bool holdLeft) {
    using Kind = OccurrenceCarrying::CarryEnd::Kind;
    CarriedOccurrences& store = CarriedOccurrences::of(*self);
    GoogleCalendarAPI& api = self->calendarAPI();
    Finished finished;
    const auto wait = [&](const CarriedOccurrence& entry, const std::exception_ptr& failure) {
        if (!holdLeft) {
            store.release(entry.id);
        }
        store.triedLater(entry.id);
        finished.waiting.append(entry);
        if (!entry.isPlaced() && failure) {
            finished.waitingForPlace = failure;
        }
    };
    QHash<QString, StoredSeries> read;
    for (CarriedOccurrence& entry : entries) {
        const bool removalOnly = onlyRemovalLeft(entry);
        const QString key = seriesKey(entry, removalOnly ? entry.oldSeries() : entry.seriesId);
        if (!read.contains(key)) {
            const QString seriesId = removalOnly ? entry.oldSeries() : entry.seriesId;
            read.insert(key, co_await storedSeries(api, entry.account, entry.calendarId, seriesId));
            if (!self) {
                co_return std::nullopt;
            }
        }
        const StoredSeries& stored = read[key];
        if (stored.kind == StoredSeries::Kind::unknown) {
            wait(entry, stored.failure);  // unreachable, busy or not let in: asked again later
            continue;
        }
        finished.changed = true;
        if (removalOnly && makesOccurrenceAt(stored, entry)) {
            // The series makes its start again (changed since): the record stands for that occurrence.
            SyncLog::log(QStringLiteral("元の記録は繰り返しの回に戻っていたため、削除しません: ") +
                         entry.calendarId + QLatin1Char('/') + entry.oldId);
            store.remove(entry.id);
            continue;
        }
        if (!removalOnly && stored.kind == StoredSeries::Kind::deleted) {
            // The series was deleted (on another device, say), its occurrences with it: nothing is written,
            // and an old record left of another series goes all the same.
            SyncLog::log(QStringLiteral("繰り返しが削除されていたため、移動先には書き込みません: ") +
                         entry.calendarId + QLatin1Char('/') + entry.seriesId);
            entry.seriesStood();
            if (!entry.isPlaced()) {
                entry.placeFoundDeleted();
            }
            store.update(entry);
        } else if (!removalOnly) {
            const SeriesNow series = seriesNow(entry, stored);
            if (series == SeriesNow::neverChanged) {
                // The series never took the change: the records it carried show as Google holds them.
                SyncLog::log(QStringLiteral("繰り返しの変更は Google に届いていませんでした: ") +
                             entry.calendarId + QLatin1Char('/') + entry.seriesId);
                store.remove(entry.id);
                continue;
            }
            if (series == SeriesNow::otherwise) {
                SyncLog::log(QStringLiteral("繰り返しが変更されていたため、変更の続きを取りやめました: ") +
                             entry.calendarId + QLatin1Char('/') + entry.seriesId);
                if (!entry.oldId.isEmpty() && entry.oldFate == CarriedOccurrence::OldFate::removed) {
                    finished.ends.notKept.append(
                        {GoogleSeriesCarrying::oldRecordNamed(entry), nullptr,
                         L(QStringLiteral("繰り返しが別の端末で変更されていました。"),
                           QStringLiteral("The series was changed on another device."))});
                }
                store.remove(entry.id);
                continue;
            }
            if (entry.seriesUnanswered()) {
                entry.seriesStood();  // its old record no longer stands for the occurrence
                store.update(entry);
            }
            // What was written over another occurrence's old record before the change stopped is not
            // known: it is not read as that occurrence's.
            if (entry.oldFate == CarriedOccurrence::OldFate::keptForAnother) {
                entry.oldId.clear();
            }
        }
        const OccurrenceCarrying::CarryEnd end =
            co_await OccurrenceCarrying::carryOccurrence(api, store, entry);
        if (!self) {
            co_return std::nullopt;
        }
        const CarriedOccurrence now = store.current(entry);
        if (end.kind == Kind::leftBehind || (end.kind != Kind::done && worthTryingLater(end.failure))) {
            SyncLog::log(QStringLiteral("繰り返しの変更の続きは次の同期で行います: ") + entry.calendarId +
                         QLatin1Char('/') + (now.oldId.isEmpty() ? now.seriesId : now.oldId));
            wait(now, end.failure);
            continue;
        }
        if (end.kind == Kind::notPlaced) {
            // The change stays unfinished: the old record shows on its old day again.
            store.remove(entry.id);
            finished.ends.notKept.append(
                {GoogleSeriesCarrying::oldRecordNamed(now), end.failure, end.reason});
            continue;
        }
        GoogleSeriesCarrying::takeEnd(finished.ends, store, now, end, false);
    }
    co_return finished;
}

QString earlierChangeMessage(const GoogleSeriesCarrying::Ends& ends) {
    return GoogleSeriesCarrying::endsMessage(ends, {GoogleSeriesCarrying::ChangeMade::Kind::earlier, {}});
}

}  // namespace

QCoro::Task<bool> AppState::finishCarriedChanges() {
    QPointer<AppState> self(this);
    CarriedOccurrences& store = CarriedOccurrences::of(*this);
    QList<CarriedOccurrence> entries = store.due();
    if (entries.isEmpty()) {
        co_return false;
    }
    for (const CarriedOccurrence& entry : std::as_const(entries)) {
        store.hold(entry.id);
    }
    PendingGoogleWrites::Write pending =
        PendingGoogleWrites::of(*this).begin(OccurrenceCarrying::placeNamed(entries.first()));
    const std::optional<Finished> finished = co_await finishEntries(self, entries, false);
    if (!finished) {
        co_return false;
    }
    const QString message = earlierChangeMessage(finished->ends);
    if (message.isEmpty()) {
        pending.done();
    } else {
        errorMessage = message;
        pending.failed();
    }
    co_return finished->changed;
}

namespace CarriedChanges {

QCoro::Task<Unfinished> finishOfSeries(AppState& state, QString account, QString calendarId,
                                       QString seriesId) {
    QPointer<AppState> self(&state);
    CarriedOccurrences& store = CarriedOccurrences::of(state);
    QList<CarriedOccurrence> entries = store.unheld();
    entries.removeIf([&](const CarriedOccurrence& entry) {
        return entry.account != account || entry.calendarId != calendarId ||
               (entry.seriesId != seriesId && entry.oldSeries() != seriesId);
    });
    Unfinished unfinished;
    if (entries.isEmpty()) {
        co_return unfinished;
    }
    for (const CarriedOccurrence& entry : std::as_const(entries)) {
        store.hold(entry.id);
    }
    const std::optional<Finished> finished = co_await finishEntries(self, entries, true);
    if (!finished) {
        co_return unfinished;
    }
    unfinished.waiting = finished->waiting;
    unfinished.message = earlierChangeMessage(finished->ends);
    unfinished.waitingForPlace = finished->waitingForPlace;
    co_return unfinished;
}

void endChange(AppState& state, const Unfinished& earlier) {
    CarriedOccurrences& store = CarriedOccurrences::of(state);
    for (const CarriedOccurrence& entry : earlier.waiting) {
        store.release(entry.id);
    }
    if (!earlier.message.isEmpty()) {
        state.errorMessage = state.errorMessage->has_value()
                                 ? joinedSentences({earlier.message, state.errorMessage->value()})
                                 : earlier.message;
    }
}

QCoro::Task<bool> afterEarlierChanges(AppState& state, const CalendarEvent& occurrence,
                                      std::function<QCoro::Task<>(QList<CarriedOccurrence> waiting)> change) {
    QPointer<AppState> self(&state);
    const Unfinished earlier = co_await finishOfSeries(state, occurrence.accountEmail, occurrence.calendarId,
                                                       occurrence.recurringEventId.value_or(QString()));
    if (!self) {
        co_return false;
    }
    if (earlier.waitingForPlace) {
        // An occurrence still on its way to its place would lose it to this change: nothing is written.
        state.errorMessage = notSentMessage(earlier.waitingForPlace);
        endChange(state, earlier);
        co_return false;
    }
    co_await change(earlier.waiting);
    if (!self) {
        co_return false;
    }
    endChange(state, earlier);
    co_return true;
}

}  // namespace CarriedChanges
