// Saving an edited event into another calendar: Google's own move within one account, the local
// store's move between local calendars, or a new event in the target and the original deleted.
// Nothing here throws: failures end in `errorMessage`.
#include "foundation/app_error.h"
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "foundation/text_decoding.h"
#include "logic/calendar_choice_groups.h"
#include "platform/calendar_store_error.h"
#include "services/event_kit_service.h"
#include "services/google_calendar_api.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"
#include "state/calendar_access_text.h"
#include "state/event_write_support.h"
#include "state/google_event_deletion.h"
#include "state/google_write_results.h"
#include "state/pending_google_writes.h"

using namespace EventWrites;

namespace {

// A move whose answer never came: whether the event has left its calendar for the target, by one look
// on each side. Unknown (a look fails too) counts as not moved.
QCoro::Task<bool> movedWithoutAnswer(GoogleCalendarAPI& api, CalendarEvent event, CalendarInfo target) {
    try {
        const std::optional<QByteArray> inTarget =
            co_await existingEvent(api, target.accountEmail, target.id, event.id);
        const std::optional<QByteArray> inSource =
            co_await existingEvent(api, event.accountEmail, event.calendarId, event.id);
        co_return inTarget && !inSource;
    } catch (...) {
        co_return false;
    }
}

// The copy is made before the original is deleted: a local original that its file would keep (the store
// never rewrites a file that is not UTF-8) is refused before anything is made, or it would be in both
// calendars.
QCoro::Task<bool> originalCanLeaveItsFile(AppState& state, CalendarEvent event) {
    std::optional<StoreItemFile> file;
    try {
        file = co_await state.eventKit().eventFile(event.id);
    } catch (...) {
        state.errorMessage = errorDescription(std::current_exception());
        co_return false;
    }
    if (file && file->text && !readsAsUtf8(*file->text)) {
        state.errorMessage =
            CalendarStoreError::notUtf8File(file->calendarId + QLatin1Char('/') + file->fileName)
                .description();
        co_return false;
    }
    co_return true;
}

}  // namespace

QCoro::Task<EventWriteOutcome> AppState::moveEventToCalendar(CalendarEvent event, CalendarInfo target,
                                                             EventDraft draft, bool addZoom,
                                                             bool notifyGuests) {
    if (event.recurringEventId || event.mirrorGroup) {
        errorMessage = L(QStringLiteral("この予定はカレンダーを変更できません。"),
                         QStringLiteral("This event cannot be moved to another calendar."));
        co_return EventWriteOutcome::nothing();
    }
    if (refuseReadOnly(event)) {
        co_return EventWriteOutcome::nothing();
    }
    if (!target.isMutable) {
        errorMessage = readOnlyCalendarText(target.summary);
        co_return EventWriteOutcome::nothing();
    }
    const CalendarMoveKind kind = calendarMoveKind(event, target);
    if (kind == CalendarMoveKind::sameCalendar) {
        co_return co_await updateEvent(event, draft, addZoom, RepeatScope::thisEvent, notifyGuests);
    }
    if (kind == CalendarMoveKind::copyAndDelete && event.provider == CalendarProvider::eventKit &&
        !co_await originalCanLeaveItsFile(*this, event)) {
        co_return EventWriteOutcome::nothing();
    }
    lastUndo = std::nullopt;

    if (kind == CalendarMoveKind::eventKitMove) {
        PendingGoogleWrites::Write pending =
            PendingGoogleWrites::of(*this).begin(draft.summary, PendingGoogleWrites::Kind::local);
        try {
            co_await eventKit().updateEvent(event.id, draft, StoreSpan::thisEvent, draftFromEvent(event));
        } catch (...) {
            errorMessage = errorDescription(std::current_exception());
            co_return EventWriteOutcome::nothing();
        }
        bool moved = true;
        try {
            co_await eventKit().moveEvent(event.id, target.id);
        } catch (...) {
            // The new values are saved in the old calendar: show what is stored.
            errorMessage = errorDescription(std::current_exception());
            moved = false;
        }
        if (moved) {
            pending.done();
        } else {
            pending.failed();
        }
        co_await refresh(true);
        co_return moved ? EventWriteOutcome::all() : EventWriteOutcome::part();
    }

    PendingGoogleWrites::Write pending = PendingGoogleWrites::of(*this).begin(draft.summary);
    EventDraft sent = co_await addZoomMeeting(draft, addZoom);
    if (kind == CalendarMoveKind::googleMove) {
        // After the writes to the event still on their way.
        const EventWriteQueue::Place place = EventWriteQueue::of(*this).join(event);
        std::optional<AsyncMutex::Lock> turn;
        {
            AsyncMutex::Lock lock = co_await place.turn();
            turn.emplace(std::move(lock));
        }
        std::exception_ptr failure;
        pending.sentFirstOfSeveral();  // the move, then the edits
        try {
            co_await calendarAPI().moveEvent(event.accountEmail, event.calendarId, event.id, target.id,
                                             notifyValue(notifyGuests, sent));
        } catch (...) {
            failure = std::current_exception();
        }
        if (OAuthManager::isNetworkError(failure)) {
            const bool moved = co_await movedWithoutAnswer(calendarAPI(), event, target);
            if (moved) {
                failure = nullptr;  // Google moved it; only its answer was lost
            }
        }
        if (failure) {
            turn.reset();
            if (OAuthManager::isNetworkError(failure)) {
                SyncLog::log(QStringLiteral("移動の失敗: ") + errorDescription(failure));
                errorMessage =
                    Lf(QStringLiteral("Google から応答がなく、予定を「%@」に移動できませんでした。"),
                       QStringLiteral("Google did not answer, and the event was not moved to “%@”."),
                       target.summary);
                pending.failed();
                co_await refresh(true);  // wherever Google keeps it now
            } else {
                co_await failedEventWrite(*this, failure, event);
            }
            co_return EventWriteOutcome::nothing();
        }
        bool updated = true;
        try {
            // Only what the user changed: what the event gained elsewhere stays.
            co_await patchEvent(calendarAPI(), target.accountEmail,
                                GoogleCalendarAPI::eventPath(target.id, event.id),
                                writeQuery(notifyGuests, sent), changedFields(draftFromEvent(event), sent));
        } catch (...) {
            // The event is in the target calendar with its old values: show it there.
            SyncLog::log(QStringLiteral("移動後の変更の失敗: ") + errorDescription(std::current_exception()));
            errorMessage = Lf(QStringLiteral("「%@」に移動しましたが、その後の編集は保存できませんでした。"),
                              QStringLiteral("The event was moved to “%@”, but the edits after it failed."),
                              target.summary);
            updated = false;
        }
        turn.reset();
        if (updated) {
            pending.done();
        } else {
            pending.failed();
        }
        co_await refresh(true);
        co_return updated ? EventWriteOutcome::all() : EventWriteOutcome::part();
    }

    // A new event in the target, then the original deleted. The new one is the same event to its
    // guests and the people who share the calendar: a private event stays private, and the private
    // properties (the mark of its Zoom meeting among them) go with it.
    try {
        if (event.provider == CalendarProvider::google) {
            const QJsonObject stored =
                co_await calendarAPI().getEventJson(event.accountEmail, event.calendarId, event.id);
            sent = withStoredProperties(sent, stored);
        }
        pending.sentFirstOfSeveral();  // the copy, then the original's deletion
        if (target.provider == CalendarProvider::eventKit) {
            const QString created = co_await eventKit().createEvent(sent, target.id);
            if (created.isEmpty()) {
                errorMessage = Lf(QStringLiteral("「%@」に予定を作成できませんでした。"),
                                  QStringLiteral("The event could not be created in “%@”."), target.summary);
                co_return EventWriteOutcome::nothing();
            }
        } else {
            co_await postEvent(calendarAPI(), target.accountEmail, target.id, sent,
                               writeQuery(notifyGuests, sent));
        }
    } catch (...) {
        errorMessage = writeFailureMessage(std::current_exception());
        co_return EventWriteOutcome::nothing();
    }
    std::exception_ptr notDeleted;
    bool deletionUnknown = false;
    if (event.provider == CalendarProvider::eventKit) {
        try {
            co_await eventKit().deleteEvent(event.id, StoreSpan::thisEvent);
        } catch (...) {
            notDeleted = std::current_exception();
        }
    } else {
        const GoogleEventDeletion deletion =
            co_await deleteGoogleEvent(calendarAPI(), event.accountEmail, event.calendarId, event.id);
        notDeleted = deletion.failure;
        deletionUnknown = deletion.unknown();
    }
    const bool deleted = !notDeleted;
    if (deletionUnknown) {
        errorMessage = unknownDeletionMessage(titledDayText(event.summary, event.start));
    } else if (notDeleted) {
        // A DELETE without an answer was looked up: the original is still there, beside the copy.
        const QString reason =
            wentUnanswered(notDeleted) ? writeRefusalReason(notDeleted) : writeFailureMessage(notDeleted);
        errorMessage =
            Lf(QStringLiteral("「%1$@」に移しましたが、元の予定を削除できませんでした: %2$@"),
               QStringLiteral("The event was added to “%1$@”, but the original could not be deleted: %2$@"),
               target.summary, reason);
    }
    if (deleted) {
        pending.done();
    } else {
        pending.failed();
    }
    co_await refresh(true);
    co_return deleted ? EventWriteOutcome::all() : EventWriteOutcome::part();
}
