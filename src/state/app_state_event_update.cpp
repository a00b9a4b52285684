// Changing an existing event with the repeat scope the user chose: one event, a whole series moved by
// one occurrence's change, or a series split in two. Nothing here throws: failures end in
// `errorMessage`.
#include "foundation/app_error.h"
#include "foundation/app_time_zone.h"
#include "foundation/clock.h"
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "logic/mirror_planner.h"
#include "logic/series_move.h"
#include "logic/series_rules.h"
#include "logic/stored_event_changes.h"
#include "services/calendar_api_error.h"
#include "services/google_calendar_api.h"
#include "services/google_calendar_json.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"
#include "state/event_write_support.h"
#include "state/google_event_deletion.h"
#include "state/google_write_results.h"
#include "state/pending_google_writes.h"
#include "state/undo_records_in_progress.h"

#include <QJsonArray>

using namespace EventWrites;

namespace {

const QString kRecurrence = QStringLiteral("recurrence");
// How far before a split the series' occurrences are read for exceptions moved there from after it.
constexpr int kExceptionReach = 366;

// What a drag changes: the event as it was, with the new times.
EventDraft timesChanged(const CalendarEvent& event, const EventDraft& draft) {
    EventDraft sent = draftFromEvent(event);
    sent.start = draft.start;
    sent.end = draft.end;
    sent.isAllDay = draft.isAllDay;
    return sent;
}

QJsonObject timesOnlyBody(const EventDraft& draft) {
    return MirrorPlanner::googleEventTimes(draft);
}

// The draft of the later half of a split: it keeps the series' private properties (mirror tags
// among them) but for its Zoom mark, which stays with the earlier half the meeting was made for.
EventDraft withSeriesProperties(EventDraft draft, const QJsonObject& series) {
    return withStoredProperties(std::move(draft), series, {GoogleCalendarAPI::kZoomMeetingIdKey});
}

// The body of the later half with the series' colour, free/busy and guest permissions, which a draft
// does not hold: the two halves look and behave alike.
QJsonObject withSeriesLook(QJsonObject body, const QJsonObject& series) {
    for (const QString& key :
         {QStringLiteral("colorId"), QStringLiteral("transparency"), QStringLiteral("guestsCanModify"),
          QStringLiteral("guestsCanInviteOthers"), QStringLiteral("guestsCanSeeOtherGuests")}) {
        if (!body.contains(key) && series.contains(key)) {
            body.insert(key, series.value(key));
        }
    }
    return body;
}

// The exceptions of a series from a point on, by their original starts.
struct SeriesExceptions {
    QList<QDateTime> cancelled;
    QList<QJsonObject> moved;  // as Google answered them, with their original start
};

// The occurrence at `from` is left out: it is the later half's first, which the split itself makes.
SeriesExceptions exceptionsFrom(const QList<GoogleCalendarAPI::GEvent>& instances, const QDateTime& from) {
    SeriesExceptions exceptions;
    for (const GoogleCalendarAPI::GEvent& instance : instances) {
        const QDateTime original = originalStartOf(instance);
        if (!original.isValid() || original <= from) {
            continue;
        }
        if (instance.status == QLatin1String("cancelled")) {
            exceptions.cancelled.append(original);
            continue;
        }
        const auto start =
            instance.start ? GoogleCalendarAPI::parseGDate(*instance.start).instant : std::nullopt;
        if (start && *start != original) {
            exceptions.moved.append(GoogleCalendarJson::toJson(instance));
        }
    }
    return exceptions;
}

// EXDATE lines of the series' own form for these original starts.
QStringList exclusionLines(const QList<QDateTime>& originals, bool allDay, const QTimeZone& zone) {
    QStringList lines;
    for (const QDateTime& original : originals) {
        lines.append(allDay
                         ? QStringLiteral("EXDATE;VALUE=DATE:") +
                               original.toTimeZone(zone).toString(QStringLiteral("yyyyMMdd"))
                         : QStringLiteral("EXDATE;TZID=") + QString::fromUtf8(zone.id()) + QLatin1Char(':') +
                               original.toTimeZone(zone).toString(QStringLiteral("yyyyMMdd'T'HHmmss")));
    }
    return lines;
}

// An exception's start or end moved the way the split moved the later half.
QJsonObject shiftedTime(const QJsonObject& time, const SeriesRules::TimeShift& shift, const QTimeZone& zone) {
    QJsonObject moved = time;
    if (time.contains(QStringLiteral("date"))) {
        const QDate day = QDate::fromString(time.value(QStringLiteral("date")).toString(), Qt::ISODate);
        moved.insert(QStringLiteral("date"), day.addDays(shift.days).toString(Qt::ISODate));
        return moved;
    }
    const QDateTime instant =
        QDateTime::fromString(time.value(QStringLiteral("dateTime")).toString(), Qt::ISODate);
    moved.insert(
        QStringLiteral("dateTime"),
        SeriesRules::shifted(instant, shift, zone).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")));
    return moved;
}

// Deletes an exception record of the old series, so that it does not show beside the later half;
// one already gone is fine.
QCoro::Task<> deleteOldException(GoogleCalendarAPI& api, QString account, QString calendarId, QString id) {
    const GoogleEventDeletion deletion = co_await deleteGoogleEvent(api, account, calendarId, id);
    if (deletion.failure) {
        std::rethrow_exception(deletion.failure);
    }
}

// Each moved exception of the old series made again on the later half's occurrence of its original
// start (moved with the split), then its old record deleted.
QCoro::Task<> moveExceptions(GoogleCalendarAPI& api, QString account, QString calendarId, QString laterId,
                             SeriesRules::Split split, QList<QJsonObject> moved) {
    const SeriesRules::TimeShift shift = SeriesRules::laterHalfShift(split);
    const QList<GoogleCalendarAPI::GEvent> laterInstances =
        co_await api.listInstances(account, calendarId, laterId, split.newStart.addDays(-1), false);
    for (const QJsonObject& exception : moved) {
        const GoogleCalendarAPI::GEvent old = GoogleCalendarJson::decodeEvent(compactJson(exception));
        const QDateTime target = SeriesRules::shifted(originalStartOf(old), shift, split.zone);
        QJsonObject times{
            {QStringLiteral("start"),
             shiftedTime(exception.value(QStringLiteral("start")).toObject(), shift, split.zone)},
            {QStringLiteral("end"),
             shiftedTime(exception.value(QStringLiteral("end")).toObject(), shift, split.zone)}};
        const auto match = std::find_if(laterInstances.begin(), laterInstances.end(),
                                        [&target](const GoogleCalendarAPI::GEvent& instance) {
                                            return originalStartOf(instance) == target;
                                        });
        if (match != laterInstances.end()) {
            co_await patchEvent(api, account, GoogleCalendarAPI::eventPath(calendarId, match->id), {}, times);
        } else {
            // No occurrence there any more: the exception as an event of its own.
            QJsonObject single = exception;
            for (const QString& key :
                 {QStringLiteral("id"), QStringLiteral("etag"), QStringLiteral("recurringEventId"),
                  QStringLiteral("originalStartTime"), QStringLiteral("htmlLink"),
                  QStringLiteral("hangoutLink")}) {
                single.remove(key);
            }
            single.insert(QStringLiteral("start"), times.value(QStringLiteral("start")));
            single.insert(QStringLiteral("end"), times.value(QStringLiteral("end")));
            co_await postEventBody(api, account, calendarId, single);
        }
        co_await deleteOldException(api, account, calendarId, old.id);
    }
}

// A split that stopped after the series may have been cut and before its later half was made: the
// series gets its rules back, or the later occurrences would be gone. `cutStands`: Google answered the
// cut (the later half was refused); otherwise the cut got no answer. The message says what Google holds
// as far as its answers tell: nothing of the split (the rules are back after a cut that stood), a series
// that ends before `splitDay` without its later half (the rules were refused back), or, where an answer
// is missing, that it is not known whether the series was cut.
QCoro::Task<EventWriteOutcome> unfinishedSplit(AppState& state, PendingGoogleWrites::Write& pending,
                                               QString account, QString seriesPath, QStringList rules,
                                               std::exception_ptr failure, bool cutStands, QString splitDay) {
    std::exception_ptr restoreFailure;
    try {
        const QJsonObject body{{kRecurrence, QJsonArray::fromStringList(rules)}};
        co_await patchEvent(state.calendarAPI(), account, seriesPath, {}, body);
    } catch (...) {
        restoreFailure = std::current_exception();
    }
    const bool restored = !restoreFailure;
    if (cutStands && restored) {
        state.errorMessage = writeFailureMessage(failure);
    } else if (cutStands && !OAuthManager::isNetworkError(restoreFailure)) {
        SyncLog::log(QStringLiteral("繰り返しを戻せませんでした: ") + errorDescription(restoreFailure));
        state.errorMessage =
            Lf(QStringLiteral("繰り返しは %1$@ の前で終わりましたが、以降の予定は作成されませんでした。%2$@"),
               QStringLiteral("The series now ends before %1$@, but the following events were not created. "
                              "%2$@"),
               splitDay, writeRefusalReason(failure));
    } else {
        if (restoreFailure) {
            SyncLog::log(QStringLiteral("繰り返しを戻せませんでした: ") + errorDescription(restoreFailure));
        }
        state.errorMessage = Lf(
            QStringLiteral("Google から応答がなかったため、繰り返しが %@ の前で終わったかどうかわかりません。"
                           "Google にある内容を読み込み直しました。"),
            QStringLiteral("Google did not answer, so it is not known whether the series now ends before "
                           "%@. The calendar has been reloaded with what Google holds."),
            splitDay);
    }
    pending.failed();
    co_await state.refresh(true);
    co_return (restored && cutStands) ? EventWriteOutcome::nothing() : EventWriteOutcome::part();
}

// The fields a user edits, as a stored event gives them: what tells another device's change from this
// client's own.
EventDraft userFields(EventDraft draft) {
    draft.recurrence = std::nullopt;
    draft.addGoogleMeet = false;
    draft.visibility = std::nullopt;
    draft.privateProps = std::nullopt;
    draft.id = std::nullopt;
    return draft;
}

SeriesMove::Times timesOf(const EventDraft& draft) {
    return {draft.start, draft.isAllDay ? AppCalendar::current().addDays(draft.end, 1) : draft.end,
            draft.isAllDay};
}

EventDraft withTimes(EventDraft draft, const SeriesMove::Times& times) {
    draft.start = times.start;
    draft.end = times.isAllDay ? AppCalendar::current().addDays(times.end, -1) : times.end;
    draft.isAllDay = times.isAllDay;
    return draft;
}

// The series as an event of its own (its title, notes, place, alerts and guests, its first times);
// nothing when it does not read as one.
std::optional<EventDraft> ownDraftOf(const QJsonObject& series, const CalendarEvent& occurrence) {
    CalendarInfo calendar;
    calendar.id = occurrence.calendarId;
    const std::optional<CalendarEvent> event = GoogleCalendarAPI::makeCalendarEvent(
        GoogleCalendarJson::decodeEvent(compactJson(series)), occurrence.accountEmail, calendar);
    return event ? std::optional<EventDraft>(draftFromEvent(*event)) : std::nullopt;
}

// What a change of the whole series, or of its later half, made from one occurrence writes: the
// series' own values, with what the user changed in this editor or drag over them (an alert in place of
// the one the editor showed), at the series' own times. The rest (the repeat choice, the meeting and
// properties asked for) is the sent draft's. What the occurrence has of its own stays with it.
EventDraft seriesWithUsersChanges(const EventDraft& loaded, const EventDraft& sent, const EventDraft& own) {
    EventDraft changed = draftOverStoredEvent(loaded, sent, own);
    if (sent.reminderMinutes == loaded.reminderMinutes) {
        changed.reminderMinutes = own.reminderMinutes;  // the merge leaves alerts the user kept unsaid
    }
    return withTimes(changed, timesOf(own));
}

// What a patch of an occurrence whose record reads as `stored` sends to make it `wanted`.
QJsonObject occurrenceChange(const EventDraft& stored, const EventDraft& wanted) {
    return changedFields(userFields(stored), userFields(wanted));
}

// The occurrence of the series `seriesId` that its rules place at `slot`, patched with `fields` (it
// becomes one of the series' exceptions); nothing when the series has no occurrence there.
QCoro::Task<> changeOccurrenceAt(GoogleCalendarAPI& api, QString account, QString calendarId,
                                 QString seriesId, QDateTime slot, QJsonObject fields) {
    const QList<GoogleCalendarAPI::GEvent> instances =
        co_await api.listInstances(account, calendarId, seriesId, slot.addDays(-1), false, slot.addDays(1));
    for (const GoogleCalendarAPI::GEvent& instance : instances) {
        if (originalStartOf(instance) == slot) {
            co_await patchEvent(api, account, GoogleCalendarAPI::eventPath(calendarId, instance.id), {},
                                fields);
            co_return;
        }
    }
}

// How often a write refused for a version that only this client changed is sent again.
constexpr int kOwnVersionRetries = 3;
// How often a step of a split is sent while no answer comes.
constexpr int kAnswerAttempts = 3;

}  // namespace

QCoro::Task<std::optional<QString>> etagOfOwnVersion(AppState& state, QList<EventDraft> known,
                                                     CalendarEvent event) {
    const QJsonObject fresh =
        co_await state.calendarAPI().getEventJson(event.accountEmail, event.calendarId, event.id);
    if (fresh.value(QStringLiteral("status")).toString() == QLatin1String("cancelled")) {
        throw CalendarAPIError::http(410, QString::fromUtf8(compactJson(fresh)));
    }
    const std::optional<CalendarEvent> stored =
        writtenEvent(state, event.accountEmail, event.calendarId, compactJson(fresh));
    if (!stored) {
        co_return std::nullopt;
    }
    const EventDraft now = userFields(draftFromEvent(*stored));
    for (const EventDraft& version : known) {
        if (userFields(version) == now) {
            co_return stored->etag;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<QByteArray> patchInTurn(AppState& state, EventWriteQueue::Place& place, CalendarEvent event,
                                    GoogleCalendarAPI::QueryItems query, QJsonObject body, EventDraft sent) {
    const QString path = GoogleCalendarAPI::eventPath(event.calendarId, event.id);
    std::optional<QString> etag = place.base().etag;
    for (int attempt = 0;; ++attempt) {
        std::exception_ptr failure;
        try {
            QByteArray answer =
                co_await patchEvent(state.calendarAPI(), event.accountEmail, path, query, body, etag);
            if (const std::optional<CalendarEvent> stored =
                    writtenEvent(state, event.accountEmail, event.calendarId, answer)) {
                place.answered(*stored);
            }
            co_return answer;
        } catch (...) {
            failure = std::current_exception();
        }
        if (OAuthManager::isNetworkError(failure)) {
            place.unanswered(sent);  // Google may have stored it all the same
        }
        if (!hasStatus(failure, 412) || attempt == kOwnVersionRetries) {
            std::rethrow_exception(failure);
        }
        // The network layer sends a request again by itself when its connection closed before any
        // answer: a 412 then may be this very change, made by the first of the two.
        QList<EventDraft> known = place.knownVersions();
        known.append(sent);
        std::optional<QString> fresh;
        try {
            fresh = co_await etagOfOwnVersion(state, known, event);
        } catch (...) {
            if (hasStatus(std::current_exception(), 410)) {
                throw;
            }
        }
        if (!fresh) {
            std::rethrow_exception(failure);  // changed elsewhere
        }
        SyncLog::log(QStringLiteral("412: この端末の変更だけなので最新の版に送り直します ") + event.id);
        etag = fresh;
    }
}

QCoro::Task<EventWriteOutcome> AppState::updateEvent(CalendarEvent event, EventDraft draft, bool addZoom,
                                                     RepeatScope scope, bool notifyGuests, bool timesOnly) {
    if (refuseReadOnly(event)) {
        co_return EventWriteOutcome::nothing();
    }
    if (event.provider == CalendarProvider::eventKit) {
        co_return co_await updateEventKitEvent(event, draft, static_cast<int>(scope));
    }
    // Quitting waits until the change has reached Google and its answer has come (not for the reload).
    PendingGoogleWrites::Write pending = PendingGoogleWrites::of(*this).begin(draft.summary);
    // One event at its own identifier: its place in the queue of writes to it is taken before anything
    // waits, so that the writes go in the order they were asked for.
    const bool ownIdentifier = scope == RepeatScope::thisEvent || !event.recurringEventId;
    std::optional<EventWriteQueue::Place> place;
    if (ownIdentifier) {
        place.emplace(EventWriteQueue::of(*this).join(event));
        if (timesOnly) {
            place->changesTimes(draft.start,
                                draft.isAllDay ? AppCalendar::current().addDays(draft.end, 1) : draft.end);
        }
    }
    // (No co_await inside a conditional expression: GCC 12 destroys its temporaries twice.)
    EventDraft sent = timesChanged(event, draft);
    if (!timesOnly) {
        sent = co_await addZoomMeeting(draft, addZoom);
    }
    const bool plainSingle = scope == RepeatScope::thisEvent && !event.recurringEventId;
    // What the user changed: the draft against the event as loaded.
    const EventDraft loadedDraft = draftFromEvent(event);

    GoogleCalendarAPI& api = calendarAPI();
    const QString& account = event.accountEmail;
    const GoogleCalendarAPI::QueryItems query =
        timesOnly ? GoogleCalendarAPI::writeQueryItems(notifyValue(notifyGuests, sent), false)
                  : writeQuery(notifyGuests, sent);
    std::exception_ptr failure;

    // One event at its own identifier: an occurrence alone, a single event, or a series addressed by
    // its own identifier.
    if (ownIdentifier) {
        std::optional<AsyncMutex::Lock> turn;
        {
            AsyncMutex::Lock lock = co_await place->turn();
            turn.emplace(std::move(lock));
        }
        if (timesOnly && place->timesSuperseded()) {
            pending.done();
            co_return EventWriteOutcome::all();  // a later drag of the event carries the times
        }
        QJsonObject body = timesOnly ? timesOnlyBody(sent) : changedFields(loadedDraft, sent);
        if (event.recurringEventId) {
            body.remove(kRecurrence);  // an occurrence has no rules of its own
        }
        if (plainSingle && event.mirrorGroup) {
            pending.sentFirstOfSeveral();  // the event, then its copies in the other calendars
        }
        QByteArray answer;
        try {
            answer = co_await patchInTurn(*this, *place, event, query, body, sent);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && timesOnly && place->timesSuperseded()) {
            // A later drag of the event is queued: it carries the times, meant for whatever this one left.
            pending.done();
            co_return EventWriteOutcome::nothing();
        }
        if (failure) {
            if (timesOnly) {
                place->timesNotWritten();
                applyLocalEventTimes(event, place->base().start, place->base().end);
            }
            turn.reset();
            co_return co_await failedEventWrite(*this, failure, event);
        }
        // Undo started while the copies are changed waits for them, and changes them back too.
        std::optional<UndoRecordsInProgress::Change> recorded;
        if (plainSingle) {
            // After several writes in a row, undo goes back to before the first of them.
            const UndoAction record{UndoAction::Updated{place->before(), sent, etagOf(answer)}};
            if (event.mirrorGroup) {
                recorded.emplace(UndoRecordsInProgress::of(*this).begin(lastUndo, record));
            } else {
                lastUndo = record;
            }
        } else {
            lastUndo = std::nullopt;
        }
        const bool last = place->isLast();
        turn.reset();
        co_await showWrittenEvent(account, event.calendarId, answer);
        bool copiesChanged = true;
        if (plainSingle && event.mirrorGroup) {
            copiesChanged = co_await updateMirrorCopies(*event.mirrorGroup, event, sent, timesOnly);
        }
        recorded.reset();
        if (copiesChanged) {
            pending.done();
        } else {
            pending.failed();
        }
        if (last) {
            co_await refresh(true);
        }
        co_return EventWriteOutcome::all();
    }

    const QString seriesId = *event.recurringEventId;
    const QString seriesPath = GoogleCalendarAPI::eventPath(event.calendarId, seriesId);
    QJsonObject series;
    GoogleCalendarAPI::RawEvent raw;
    std::optional<EventDraft> seriesOwn;
    try {
        series = co_await api.getEventJson(account, event.calendarId, seriesId);
        raw = GoogleCalendarAPI::readRawEvent(compactJson(series), Clock::shared().now());
        seriesOwn = ownDraftOf(series, event);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_return co_await failedWrite(failure);
    }
    // Every series write is meant for the series as just read.
    const std::optional<QString> seriesEtag = etagOf(compactJson(series));
    const QTimeZone zone = seriesRulesZone(series, raw.isAllDay);
    // The series takes what the user changed over its own values, and moves as far as the occurrence
    // moved, in its own length and kind unless the user changed the occurrence's (SeriesMove): an
    // occurrence changed on its own before keeps the rest of what it has.
    const EventDraft own = seriesOwn.value_or(loadedDraft);
    const EventDraft changed = seriesWithUsersChanges(loadedDraft, sent, own);
    const SeriesMove::Span seriesSpan = SeriesMove::spanOf({raw.start, raw.end, raw.isAllDay}, zone);
    const SeriesMove::Times before = timesOf(loadedDraft);
    const SeriesMove::Times after = timesOf(sent);
    // Where the series' rules place the occurrence.
    const QDateTime slot = event.originalStartTime.value_or(event.start);

    if (scope == RepeatScope::allEvents) {
        const std::optional<SeriesMove::Times> moved =
            SeriesMove::movedOccurrence(raw.start, seriesSpan, before, after, zone);
        const EventDraft forSeries = moved ? withTimes(changed, *moved) : changed;
        QJsonObject body = timesOnly ? QJsonObject() : changedFields(own, forSeries);
        body.remove(kRecurrence);  // the series keeps its rules
        if (moved) {
            const QJsonObject times = MirrorPlanner::googleEventTimes(forSeries, zone);
            body.insert(QStringLiteral("start"), times.value(QStringLiteral("start")));
            body.insert(QStringLiteral("end"), times.value(QStringLiteral("end")));
        }
        // The occurrence itself: moved with the series, it is a fresh occurrence at its new place, which
        // takes what it has of its own; left in its place, its record takes the user's change when it has
        // values of its own (a plain occurrence follows the series).
        const std::optional<SeriesMove::Times> movedSlot =
            SeriesMove::movedOccurrence(slot, seriesSpan, before, after, zone);
        const bool slotMoves = movedSlot && movedSlot->start != slot;
        QJsonObject occurrenceFields;
        if (slotMoves) {
            occurrenceFields = occurrenceChange(withTimes(changed, *movedSlot), sent);
        } else if (!occurrenceChange(withTimes(own, SeriesMove::occurrenceAt(slot, seriesSpan, zone)),
                                     loadedDraft)
                        .isEmpty()) {
            occurrenceFields = occurrenceChange(loadedDraft, sent);
        }
        if (!occurrenceFields.isEmpty()) {
            pending.sentFirstOfSeveral();  // the series, then the occurrence
        }
        try {
            co_await patchEvent(api, account, seriesPath, query, body, seriesEtag);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            co_return co_await failedWrite(failure);
        }
        lastUndo = std::nullopt;
        bool occurrenceKept = true;
        if (!occurrenceFields.isEmpty()) {
            try {
                if (slotMoves) {
                    co_await changeOccurrenceAt(api, account, event.calendarId, seriesId, movedSlot->start,
                                                occurrenceFields);
                } else {
                    co_await patchEvent(api, account,
                                        GoogleCalendarAPI::eventPath(event.calendarId, event.id), {},
                                        occurrenceFields);
                }
            } catch (...) {
                occurrenceKept = false;
                errorMessage = errorDescription(std::current_exception());
            }
        }
        if (occurrenceKept) {
            pending.done();
        } else {
            pending.failed();
        }
        const QStringList written{seriesId};
        co_await showWrittenSeries(account, event.calendarId, written);
        co_await refresh(true);
        // The series stands, but the occurrence may show without what it had of its own.
        co_return occurrenceKept ? EventWriteOutcome::all() : EventWriteOutcome::part();
    }

    // This and the following occurrences: the series ends before the occurrence's original start, and
    // a new series begins there with the series' own values and the user's change, moved as far as the
    // occurrence was; the occurrence, when it has values of its own, keeps them as the later half's first.
    const SeriesMove::Times laterTimes = SeriesMove::movedOccurrence(slot, seriesSpan, before, after, zone)
                                             .value_or(SeriesMove::occurrenceAt(slot, seriesSpan, zone));
    SeriesRules::Split split;
    split.lines = raw.recurrence;
    split.seriesStart = raw.start;
    split.seriesAllDay = raw.isAllDay;
    split.zone = zone;
    split.splitStart = slot;
    split.newStart = laterTimes.start;
    split.newAllDay = laterTimes.isAllDay;
    const QString splitDay = seriesDayText(split.splitStart);
    // The series' exceptions from the split on, read before it is cut: Google keeps them as records of
    // their own, not as rule lines, so they would not pass to the later half by themselves.
    QList<GoogleCalendarAPI::GEvent> instances;
    try {
        // From a year before: an exception may have been moved to before the split.
        instances = co_await api.listInstances(account, event.calendarId, seriesId,
                                               split.splitStart.addDays(-kExceptionReach), true);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_return co_await failedWrite(failure);
    }
    const SeriesExceptions exceptions = exceptionsFrom(instances, split.splitStart);
    SeriesRules::Split laterSplit = split;
    laterSplit.lines.append(exclusionLines(exceptions.cancelled, raw.isAllDay, zone));
    const QStringList laterLines = SeriesRules::newSeriesRules(laterSplit);
    const EventDraft laterDraft = withTimes(changed, laterTimes);
    const EventDraft later = withSeriesProperties(laterDraft, series);
    QJsonObject laterBody =
        withSeriesLook(jsonObject(GoogleCalendarAPI::makeEventBody(later, laterLines)), series);
    if (!later.isAllDay) {
        const QJsonObject times = MirrorPlanner::googleEventTimes(later, zone);
        laterBody.insert(QStringLiteral("start"), times.value(QStringLiteral("start")));
        laterBody.insert(QStringLiteral("end"), times.value(QStringLiteral("end")));
    }
    const QJsonObject firstFields = occurrenceChange(laterDraft, sent);
    // The later half's identifier is chosen here, so that a series Google made although its answer was
    // lost is found again (a second one would double every later occurrence).
    laterBody.insert(QStringLiteral("id"), GoogleCalendarAPI::newEventId());
    // The series is cut first. A try without an answer is sent again: one that reached Google late then
    // finds the series changed and is refused, and a repeat refused so finds the cut already made.
    const QJsonArray cutLines = QJsonArray::fromStringList(SeriesRules::earlierSeriesRules(split));
    QJsonObject cutBody;
    cutBody.insert(kRecurrence, cutLines);
    bool cut = false;
    bool unanswered = false;
    // From the cut on, the later half must follow: a quit lets the split end first.
    pending.sentFirstOfSeveral();
    for (int attempt = 0; attempt < kAnswerAttempts; ++attempt) {
        failure = nullptr;
        try {
            co_await patchEvent(api, account, seriesPath, {}, cutBody, seriesEtag);
            cut = true;
        } catch (...) {
            failure = std::current_exception();
        }
        if (cut || !OAuthManager::isNetworkError(failure)) {
            break;
        }
        unanswered = true;
    }
    if (!cut && unanswered && hasStatus(failure, 412)) {
        // The try without an answer may be what changed the series.
        try {
            const QJsonObject now = co_await api.getEventJson(account, event.calendarId, seriesId);
            cut = now.value(kRecurrence).toArray() == cutLines;
        } catch (...) {
        }
    }
    if (!cut) {
        if (OAuthManager::isNetworkError(failure)) {
            // Still no answer: the series may have been cut all the same.
            co_return co_await unfinishedSplit(*this, pending, account, seriesPath, raw.recurrence, failure,
                                               false, splitDay);
        }
        co_return co_await failedWrite(failure);  // refused: nothing of the split was written
    }
    lastUndo = std::nullopt;
    // The cut stands (a refusal of a repeat that found it made is no failure of the split).
    failure = nullptr;
    // Then the later half, under the identifier chosen for it, until an answer tells whether it was made.
    QByteArray answer;
    try {
        answer = co_await postEventBody(api, account, event.calendarId, laterBody, query, kAnswerAttempts);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && OAuthManager::isNetworkError(failure)) {
        // The later half may still reach Google: giving the series its rules back could double every
        // later day. The series stays cut; the reload shows what Google holds.
        errorMessage = L(QStringLiteral("繰り返しをこの予定の前で終えましたが、以降の予定が作られたかどうか "
                                        "Google から応答がありませんでした。"),
                         QStringLiteral("The series was ended before this event, but Google did not answer "
                                        "whether the following events were created."));
        pending.failed();
        co_await refresh(true);
        co_return EventWriteOutcome::part();
    }
    if (failure) {
        co_return co_await unfinishedSplit(*this, pending, account, seriesPath, raw.recurrence, failure, true,
                                           splitDay);
    }
    const std::optional<QString> laterId = jsonResponseId(answer);
    bool exceptionsCarried = true;
    try {
        if (laterId && !firstFields.isEmpty()) {
            co_await changeOccurrenceAt(api, account, event.calendarId, *laterId, split.newStart,
                                        firstFields);
        }
        if (event.originalStartTime && *event.originalStartTime != event.start) {
            // The edited occurrence was itself moved: its record would show beside the later half.
            co_await deleteOldException(api, account, event.calendarId, event.id);
        }
        if (laterId && !exceptions.moved.isEmpty()) {
            co_await moveExceptions(api, account, event.calendarId, *laterId, split, exceptions.moved);
        }
    } catch (...) {
        exceptionsCarried = false;
        errorMessage = errorDescription(std::current_exception());
    }
    if (exceptionsCarried) {
        pending.done();
    } else {
        pending.failed();
    }
    QStringList written{seriesId};
    if (laterId) {
        written.append(*laterId);
    }
    co_await showWrittenSeries(account, event.calendarId, written);
    co_await refresh(true);
    // Both halves stand, but a moved or stray occurrence may show twice or at its old time.
    co_return exceptionsCarried ? EventWriteOutcome::all(laterId) : EventWriteOutcome::part(laterId);
}
