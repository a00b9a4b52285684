// Changing an existing event with the repeat scope the user chose: one event at its own identifier here,
// a series changed from one of its occurrences in app_state_series_update.cpp. Nothing here throws:
// failures end in `errorMessage`.
#include "foundation/app_error.h"
#include "foundation/sync_log.h"
#include "logic/mirror_planner.h"
#include "services/calendar_api_error.h"
#include "services/google_calendar_api.h"
#include "services/google_calendar_json.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"
#include "state/event_write_support.h"
#include "state/google_write_results.h"
#include "state/pending_google_writes.h"
#include "state/undo_records_in_progress.h"

#include <QJsonArray>

using namespace EventWrites;

namespace {

const QString kRecurrence = QStringLiteral("recurrence");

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

// Whether a change sends a list of alerts.
bool hasAlertList(const QJsonObject& body) {
    return !body.value(QStringLiteral("reminders"))
                .toObject()
                .value(QStringLiteral("overrides"))
                .toArray()
                .isEmpty();
}

// How often a write refused for a version that only this client changed is sent again.
constexpr int kOwnVersionRetries = 3;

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
        if (hasAlertList(body)) {
            // The alerts it keeps keep their method (an e-mail stays an e-mail), which the loaded event
            // does not hold; they pop up when it cannot be read.
            try {
                const QJsonObject stored =
                    co_await calendarAPI().getEventJson(account, event.calendarId, event.id);
                body = withStoredReminderMethods(
                    body, GoogleCalendarJson::decodeEvent(compactJson(stored)).reminders);
            } catch (...) {
            }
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

    co_return co_await updateGoogleSeries(std::move(event), std::move(sent), scope, query, timesOnly,
                                          std::move(pending));
}
