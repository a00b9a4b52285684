// The next sync's part of a change of a Google series left half made: the occurrences it was carrying
// are brought to their places, and the records left under their old starts removed.
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "services/calendar_api_error.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"
#include "state/carried_occurrences.h"
#include "state/event_write_support.h"
#include "state/google_occurrence_carrying.h"
#include "state/google_series_carrying.h"
#include "state/google_write_results.h"
#include "state/pending_google_writes.h"

#include <QPointer>

using namespace EventWrites;

namespace {

enum class SeriesNow { asWritten, neverChanged, otherwise, unknown };

// Google's answer that it cannot take the request now (too many, or busy).
bool passingRefusal(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const CalendarAPIError& error) {
        return error.kind() == CalendarAPIError::Kind::http &&
               (error.status() == 429 || error.status() >= 500);
    } catch (...) {
        return false;
    }
}

// Whether the series an entry's place belongs to is still as the change wrote it: only then is the place
// where the change put the occurrence. Still as read before the change, or never made, it never took it.
QCoro::Task<SeriesNow> seriesNow(GoogleCalendarAPI& api, CarriedOccurrence entry) {
    QJsonObject stored;
    try {
        stored = co_await api.getEventJson(entry.account, entry.calendarId, entry.seriesId);
    } catch (...) {
        // Unreachable or busy: asked again at the next sync. Refused otherwise (gone, no longer readable):
        // the change is not gone on with.
        const std::exception_ptr failure = std::current_exception();
        const bool later = OAuthManager::isNetworkError(failure) || passingRefusal(failure);
        if (later) {
            co_return SeriesNow::unknown;
        }
        co_return entry.seriesRulesBefore.isEmpty() && hasStatus(failure, 404) ? SeriesNow::neverChanged
                                                                               : SeriesNow::otherwise;
    }
    if (stored.value(QStringLiteral("status")).toString() == QLatin1String("cancelled")) {
        co_return SeriesNow::otherwise;
    }
    try {
        const GoogleCalendarAPI::RawEvent raw =
            GoogleCalendarAPI::readRawEvent(compactJson(stored), QDateTime());
        if (raw.recurrence == entry.seriesRules && raw.start == entry.seriesStart) {
            co_return SeriesNow::asWritten;
        }
        const bool asBefore = !entry.seriesRulesBefore.isEmpty() &&
                              raw.recurrence == entry.seriesRulesBefore &&
                              raw.start == entry.seriesStartBefore;
        co_return asBefore ? SeriesNow::neverChanged : SeriesNow::otherwise;
    } catch (...) {
        co_return SeriesNow::otherwise;
    }
}

}  // namespace

QCoro::Task<bool> AppState::finishCarriedChanges() {
    QPointer<AppState> self(this);
    CarriedOccurrences& store = CarriedOccurrences::of(*this);
    QList<CarriedOccurrence> entries = store.unheld();
    if (entries.isEmpty()) {
        co_return false;
    }
    for (const CarriedOccurrence& entry : std::as_const(entries)) {
        store.hold(entry.id);
    }
    PendingGoogleWrites::Write pending =
        PendingGoogleWrites::of(*this).begin(GoogleSeriesCarrying::placeNamed(entries.first()));
    GoogleCalendarAPI& api = calendarAPI();
    bool removedAny = false;
    GoogleSeriesCarrying::Ends ends;
    QHash<QString, SeriesNow> checked;  // by series
    for (CarriedOccurrence& entry : entries) {
        const QString seriesKey =
            entry.account + QStringLiteral("::") + entry.calendarId + QStringLiteral("::") + entry.seriesId;
        if (!checked.contains(seriesKey)) {
            checked.insert(seriesKey, co_await seriesNow(api, entry));
            if (!self) {
                co_return false;
            }
        }
        const SeriesNow series = checked.value(seriesKey);
        if (series == SeriesNow::unknown) {
            store.release(entry.id);
            continue;
        }
        removedAny = true;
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
                ends.notKept.append({GoogleSeriesCarrying::oldRecordNamed(entry), nullptr,
                                     L(QStringLiteral("繰り返しが別の端末で変更されていました。"),
                                       QStringLiteral("The series was changed on another device."))});
            }
            store.remove(entry.id);
            continue;
        }
        // What was written over another occurrence's old record before the change stopped is not known:
        // it is not read as that occurrence's.
        if (entry.oldFate == CarriedOccurrence::OldFate::keptForAnother) {
            entry.oldId.clear();
        }
        const OccurrenceCarrying::CarryEnd end =
            co_await OccurrenceCarrying::carryOccurrence(api, store, entry);
        if (!self) {
            co_return false;
        }
        const CarriedOccurrence now = store.current(entry);
        using Kind = OccurrenceCarrying::CarryEnd::Kind;
        if (end.kind == Kind::notPlaced) {
            if (OAuthManager::isNetworkError(end.failure)) {
                store.release(entry.id);  // tried again at the next sync
                continue;
            }
            // The change stays unfinished: the old record shows on its old day again.
            store.remove(entry.id);
            ends.notKept.append({GoogleSeriesCarrying::oldRecordNamed(now), end.failure, end.reason});
            continue;
        }
        GoogleSeriesCarrying::takeEnd(ends, store, now, end, false);
    }
    const QString message =
        GoogleSeriesCarrying::endsMessage(ends, {GoogleSeriesCarrying::ChangeMade::Kind::earlier, {}});
    if (message.isEmpty()) {
        pending.done();
    } else {
        errorMessage = message;
        pending.failed();
    }
    co_return removedAny;
}
