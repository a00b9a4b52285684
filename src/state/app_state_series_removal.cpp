// Deleting a repeating Google event beyond one occurrence: the whole series at its own identifier, or
// this and the following occurrences by ending the series just before the occurrence. Both can be
// undone. Nothing here throws: failures end in `errorMessage`.
#include "foundation/clock.h"
#include "foundation/text_chooser.h"
#include "logic/series_rules.h"
#include "services/google_calendar_api.h"
#include "state/app_state.h"
#include "state/carried_changes.h"
#include "state/carried_occurrences.h"
#include "state/event_write_support.h"
#include "state/google_event_deletion.h"
#include "state/google_write_results.h"
#include "state/pending_google_writes.h"

#include <QJsonArray>

#include <algorithm>

using namespace EventWrites;

namespace {

// The records of occurrences from `from` on that were changed on their own (Google keeps them apart from
// the rules, so ending the rules leaves them showing).
QList<GoogleCalendarAPI::GEvent> changedOccurrencesFrom(const QList<GoogleCalendarAPI::GEvent>& instances,
                                                        const QDateTime& from) {
    QList<GoogleCalendarAPI::GEvent> changed;
    for (const GoogleCalendarAPI::GEvent& instance : instances) {
        const QDateTime original = originalStartOf(instance);
        if (!original.isValid() || original < from || instance.status == QLatin1String("cancelled")) {
            continue;
        }
        const auto start =
            instance.start ? GoogleCalendarAPI::parseGDate(*instance.start).instant : std::nullopt;
        if (start && *start != original) {
            changed.append(instance);
        }
    }
    return changed;
}

// Whether `id` names the record of one of the leftovers: what an earlier change left under an old start,
// whose removal is still to come, is no occurrence to delete (nor to bring back with undo).
bool isLeftover(const QList<CarriedOccurrence>& leftovers, const QString& id) {
    return std::any_of(leftovers.cbegin(), leftovers.cend(),
                       [&id](const CarriedOccurrence& entry) { return entry.oldId == id; });
}

// The deletion itself; `leftovers` are the clean-ups an earlier change of the series left, held.
QCoro::Task<bool> deleteSeries(AppState& state, CalendarEvent occurrence, RepeatScope scope,
                               QList<CarriedOccurrence> leftovers) {
    GoogleCalendarAPI& api = state.calendarAPI();
    const QString& account = occurrence.accountEmail;
    CalendarEvent series = occurrence;
    series.id = *occurrence.recurringEventId;
    series.recurringEventId = std::nullopt;
    series.originalStartTime = std::nullopt;
    const QString seriesPath = GoogleCalendarAPI::eventPath(series.calendarId, series.id);
    std::exception_ptr failure;
    PendingGoogleWrites::Write pending = PendingGoogleWrites::of(state).begin(occurrence.summary);

    QJsonObject stored;
    GoogleCalendarAPI::RawEvent raw;
    try {
        stored = co_await api.getEventJson(account, series.calendarId, series.id);
        raw = GoogleCalendarAPI::readRawEvent(compactJson(stored), Clock::shared().now());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await state.failedWrite(failure);
        co_return false;
    }
    // Every write is meant for the series as just read.
    const std::optional<QString> seriesEtag = etagOf(compactJson(stored));
    series.etag = seriesEtag;
    const QDateTime splitStart = occurrence.originalStartTime.value_or(occurrence.start);

    // The whole series: asked for, or its first occurrence and all after it.
    if (scope == RepeatScope::allEvents || splitStart <= raw.start) {
        const GoogleEventDeletion deletion =
            co_await deleteGoogleEvent(api, account, series.calendarId, series.id, seriesEtag);
        UndoAction::Deleted record{series, std::nullopt, {}, stored};
        const QString named = titledDayText(occurrence.summary, raw.start);
        if (deletion.unknown()) {
            record.outcomeUnknown = true;
            state.lastUndo = UndoAction{record};
            state.errorMessage = unknownDeletionMessage(named);
            co_await state.refresh(true);
            co_return false;
        }
        if (!deletion.deleted()) {
            if (wentUnanswered(deletion.failure)) {
                state.errorMessage = notDeletedMessage(named, deletion.failure);  // looked up: still there
            } else {
                co_await state.failedWrite(deletion.failure);
            }
            co_return false;
        }
        state.lastUndo = UndoAction{record};
        // Its records went with it, the leftovers among them: by this client, should they be found gone.
        CarriedOccurrences& store = CarriedOccurrences::of(state);
        for (CarriedOccurrence entry : std::as_const(leftovers)) {
            if (entry.oldSeries() == series.id) {
                entry.removalWentOut();
                store.update(entry);
            }
        }
        pending.done();
        co_await state.refresh(true);
        co_return true;
    }

    SeriesRules::Split split;
    split.lines = raw.recurrence;
    split.seriesStart = raw.start;
    split.seriesAllDay = raw.isAllDay;
    split.zone = seriesRulesZone(stored, raw.isAllDay);
    split.splitStart = splitStart;
    QList<GoogleCalendarAPI::GEvent> changedAfter;
    QByteArray answer;
    try {
        const QList<GoogleCalendarAPI::GEvent> instances =
            co_await api.listInstances(account, series.calendarId, series.id, splitStart, false);
        changedAfter = changedOccurrencesFrom(instances, splitStart);
        changedAfter.removeIf([&leftovers](const auto& one) { return isLeftover(leftovers, one.id); });
        if (!changedAfter.isEmpty()) {
            // Once the series is ended, its changed occurrences must go too: a quit lets them follow.
            pending.sentFirstOfSeveral();
        }
        QJsonObject ended;
        ended.insert(QStringLiteral("recurrence"),
                     QJsonArray::fromStringList(SeriesRules::earlierSeriesRules(split)));
        answer = co_await patchEvent(api, account, seriesPath, {}, ended, seriesEtag);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await state.failedWrite(failure);
        co_return false;
    }
    // Whatever is still listed from the end on stands for no occurrence of the ended rules: a record of
    // an occurrence changed on its own, which Google keeps listing under its original start although its
    // values may be the series' (one brought back after a deletion, say). It goes too.
    try {
        const QList<GoogleCalendarAPI::GEvent> left =
            co_await api.listInstances(account, series.calendarId, series.id, splitStart, false);
        for (const GoogleCalendarAPI::GEvent& instance : left) {
            const QDateTime original = originalStartOf(instance);
            const bool known = std::any_of(changedAfter.cbegin(), changedAfter.cend(),
                                           [&instance](const auto& one) { return one.id == instance.id; });
            if (original.isValid() && original >= splitStart &&
                instance.status != QLatin1String("cancelled") && instance.start && !known &&
                !isLeftover(leftovers, instance.id)) {
                changedAfter.append(instance);
            }
        }
    } catch (...) {
        // Those read before the end still go.
    }
    UndoAction::SeriesEnded record{series, raw.recurrence, etagOf(answer), {}, {}};
    // Occurrences changed on their own after the end go too, each kept for undo; every one is tried.
    QList<NamedFailure> left;
    QStringList unknown;
    for (const GoogleCalendarAPI::GEvent& changed : std::as_const(changedAfter)) {
        const QString named =
            titledDayText(changed.summary, GoogleCalendarAPI::parseGDate(*changed.start).instant.value());
        QJsonObject exception;
        try {
            exception = co_await api.getEventJson(account, series.calendarId, changed.id);
        } catch (...) {
            left.append({named, std::current_exception()});
            continue;
        }
        const GoogleEventDeletion deletion =
            co_await deleteGoogleEvent(api, account, series.calendarId, changed.id);
        if (deletion.deleted()) {
            record.removedExceptions.append(exception);
        } else if (deletion.unknown()) {
            record.maybeRemovedExceptions.append(exception);
            unknown.append(named);
        } else {
            left.append({named, deletion.failure});
        }
    }
    if (!record.removedExceptions.isEmpty() || !record.maybeRemovedExceptions.isEmpty()) {
        // The version undo is meant for: the series as these deletions left it.
        try {
            const QJsonObject now = co_await api.getEventJson(account, series.calendarId, series.id);
            record.etag = etagOf(compactJson(now));
        } catch (...) {
        }
    }
    state.lastUndo = UndoAction{record};
    QStringList messages;
    if (!left.isEmpty()) {
        const NamedFailures named = namedWithReasons(left);
        messages.append(
            Lf(QStringLiteral("繰り返しは %1$@ の前で終わりましたが、個別に変更した以下の予定は削除"
                              "できませんでした: %2$@。%3$@"),
               QStringLiteral("The series now ends before %1$@, but these events, changed on their "
                              "own, could not be deleted: %2$@. %3$@"),
               seriesDayText(splitStart), named.items, named.sharedReason)
                .trimmed());
    }
    if (!unknown.isEmpty()) {
        messages.append(unknownDeletionMessage(unknown.join(L(QStringLiteral("、"), QStringLiteral(", ")))));
    }
    if (messages.isEmpty()) {
        pending.done();
    } else {
        pending.failed();
        state.errorMessage = messages.join(u'\n');
    }
    co_await state.refresh(true);
    co_return true;
}

}  // namespace

QCoro::Task<bool> AppState::deleteGoogleSeries(CalendarEvent occurrence, RepeatScope scope) {
    // What an earlier change of the series left for the next sync is finished first; a record it left
    // whose removal Google does not let through now stays for that sync, which removes it once the series
    // makes no occurrence under its start.
    bool deleted = false;
    const CalendarEvent seriesOccurrence = occurrence;
    co_await CarriedChanges::afterEarlierChanges(
        *this, seriesOccurrence, [&](QList<CarriedOccurrence> waiting) -> QCoro::Task<> {
            deleted = co_await deleteSeries(*this, std::move(occurrence), scope, std::move(waiting));
        });
    co_return deleted;
}
