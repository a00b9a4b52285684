// Taking back the last change: a creation is deleted from the store it went to, a Google update is
// written back field by field, a Google deletion is created again with the members of its mirror group
// that went with it, a Google series ended early gets its rules back; a local update or deletion puts
// the files it touched back as they were. An undo that did not do its work, or did it in part, keeps
// what is left of its record so that it can be tried again, unless a newer change has taken its place.
#include "foundation/app_error.h"
#include "foundation/text_chooser.h"
#include "logic/mirror_planner.h"
#include "logic/undo_command.h"
#include "services/event_kit_service.h"
#include "services/google_calendar_api.h"
#include "state/app_state.h"
#include "state/event_write_support.h"
#include "state/google_event_deletion.h"
#include "state/google_undelete.h"
#include "state/google_write_results.h"
#include "state/mirror_copy_failures.h"
#include "state/mirror_copy_writes.h"
#include "state/pending_google_writes.h"
#include "state/series_end_undo.h"
#include "state/undo_messages.h"
#include "state/undo_records_in_progress.h"

using namespace EventWrites;

namespace {

CalendarEvent createdEvent(const UndoAction::Created& created) {
    CalendarEvent event;
    event.id = created.eventId;
    event.calendarId = created.calendarId;
    event.accountEmail = created.account;
    event.summary = created.title;
    event.mirrorGroup = created.mirrorGroup;
    event.provider = created.provider;
    return event;
}

// The members of a mirror group deleted with an event, created again one by one; a failure is named
// and the others are still tried.
QCoro::Task<bool> recreateMirrorCopies(AppState& state, QList<UndoAction::Recreation> copies) {
    MirrorCopyFailures failures;
    for (const UndoAction::Recreation& copy : copies) {
        try {
            if (copy.uncertainEventId) {
                const bool gone = co_await googleEventGone(state.calendarAPI(), copy.calendar.accountEmail,
                                                           copy.calendar.id, *copy.uncertainEventId);
                if (!gone) {
                    continue;  // its deletion was never made
                }
            }
            co_await addMirrorCopy(state.calendarAPI(), copy.calendar, copy.draft, failures);
        } catch (...) {
            failures.notAdded(copy.calendar.summary, std::current_exception());
        }
    }
    failures.report(state);
    co_return failures.isEmpty();
}

// The local files as they were before the change, unless any of them no longer holds what the change
// left: another program wrote it since, and its change is not overwritten.
QCoro::Task<> restoreLocalFiles(EventKitService& store, UndoAction::LocalFiles change) {
    for (const StoreItemFile& left : change.after) {
        const StoreItemFile now = co_await store.calendarFile(left.calendarId, left.fileName);
        if (now.text != left.text) {
            throw AppError(
                QStringLiteral(
                    "「%@」は変更のあとでほかのプログラムが書き換えたため、元に戻しませんでした。"),
                QStringLiteral("“%@” was changed by another program since, so it was not undone."),
                {change.title});
        }
    }
    for (const StoreItemFile& file : change.before) {
        co_await store.replaceCalendarFile(file);
    }
}

}  // namespace

QCoro::Task<bool> AppState::undo() {
    if (!lastUndo.value()) {
        co_return false;
    }
    std::optional<UndoAction> action = lastUndo.value();
    const quint64 taken = lastUndo.revision();
    // Cleared while it runs, so that a second undo started meanwhile finds nothing to do; given back
    // when this one did not do its work, unless a newer change has set or cleared the record meanwhile.
    lastUndo = std::nullopt;
    const quint64 cleared = lastUndo.revision();
    const auto* createdHere = std::get_if<UndoAction::Created>(&action->change);
    const bool local = std::holds_alternative<UndoAction::LocalFiles>(action->change) ||
                       (createdHere && createdHere->provider == CalendarProvider::eventKit);
    PendingGoogleWrites::Write pending = PendingGoogleWrites::of(*this).begin(
        undoneEventTitle(*action),
        local ? PendingGoogleWrites::Kind::local : PendingGoogleWrites::Kind::google);
    // A change still writing its copies is taken back once they are written, as it completed its record.
    action = co_await UndoRecordsInProgress::of(*this).completed(taken, *action);

    // What this undo repeats when tried again: identifiers chosen here for what it creates anew are
    // kept in it, so that a try again finds what an earlier one made.
    if (auto* deleted = std::get_if<UndoAction::Deleted>(&action->change)) {
        if (!deleted->recreationId) {
            const std::optional<QString> own = deleted->restore ? deleted->restore->id : std::nullopt;
            deleted->recreationId = own.value_or(GoogleCalendarAPI::newEventId());
        }
        for (UndoAction::Recreation& copy : deleted->mirrorCopies) {
            if (!copy.draft.id) {
                copy.draft.id = GoogleCalendarAPI::newEventId();
            }
        }
    }

    std::exception_ptr failure;
    // A Google write whose answer never came, and no look-up told whether it was made.
    bool unknownIfMade = false;
    bool copiesReached = true;              // every other member of a mirror group, when the change had one
    SeriesOccurrencesRestored occurrences;  // a series' later part: what did not come back
    try {
        if (const auto* created = std::get_if<UndoAction::Created>(&action->change)) {
            if (created->provider == CalendarProvider::eventKit) {
                // The identifier names the whole series the creation made.
                co_await eventKit().deleteEvent(created->eventId, StoreSpan::allEvents);
            } else {
                if (created->mirrorGroup) {
                    pending.sentFirstOfSeveral();  // the event, then its copies
                }
                const GoogleEventDeletion deletion = co_await deleteGoogleEvent(
                    calendarAPI(), created->account, created->calendarId, created->eventId);
                if (!deletion.deleted()) {
                    unknownIfMade = deletion.unknown();
                    std::rethrow_exception(deletion.failure);
                }
                if (created->mirrorGroup) {
                    const MirrorCopiesDeleted copies =
                        co_await deleteMirrorCopies(*created->mirrorGroup, createdEvent(*created));
                    copiesReached = copies.complete;
                }
            }
        } else if (const auto* updated = std::get_if<UndoAction::Updated>(&action->change)) {
            const CalendarEvent& before = updated->before;
            const EventDraft restore = draftFromEvent(before);
            // After the writes to the event still on their way; then meant for what the last of them left.
            const EventWriteQueue::Place place = EventWriteQueue::of(*this).join(before);
            const AsyncMutex::Lock turn = co_await place.turn();
            const std::optional<QString> answered = place.answeredEtag();
            const bool withCopies = before.mirrorGroup && !before.recurringEventId;
            if (withCopies) {
                pending.sentFirstOfSeveral();  // the event, then its copies
            }
            // The fields the update changed, on the condition that nothing changed them again since.
            // Without an answer, or refused for a newer version (a request the network layer sent
            // again after a dropped connection), the event is looked up: holding the old fields, it
            // was this undo that wrote them.
            std::exception_ptr written;
            try {
                co_await patchEvent(calendarAPI(), before.accountEmail,
                                    GoogleCalendarAPI::eventPath(before.calendarId, before.id), {},
                                    changedFields(updated->sent, restore),
                                    answered ? answered : updated->etag);
            } catch (...) {
                written = std::current_exception();
            }
            if (written && (wentUnanswered(written) || hasStatus(written, 412))) {
                unknownIfMade = wentUnanswered(written);
                const QList<EventDraft> restored{restore};
                const std::optional<QString> made = co_await etagOfOwnVersion(*this, restored, before);
                unknownIfMade = false;
                if (made) {
                    written = nullptr;
                }
            }
            if (written) {
                std::rethrow_exception(written);
            }
            if (withCopies) {
                copiesReached = co_await updateMirrorCopies(*before.mirrorGroup, before, restore);
            }
        } else if (const auto* deleted = std::get_if<UndoAction::Deleted>(&action->change)) {
            const CalendarEvent& event = deleted->event;
            if (!deleted->mirrorCopies.isEmpty()) {
                pending.sentFirstOfSeveral();  // the event, then the copies deleted with it
            }
            // A deletion whose outcome was not known may never have been made: then nothing comes back.
            bool gone = true;
            if (deleted->outcomeUnknown) {
                gone =
                    co_await googleEventGone(calendarAPI(), event.accountEmail, event.calendarId, event.id);
            }
            // Back under its own identifier, or anew under the one this undo chose: without an answer,
            // found there, it was this undo that made it.
            std::exception_ptr written;
            QString madeAt = event.id;
            if (gone && !deleted->stored.isEmpty()) {
                try {
                    co_await undeleteGoogleEvent(calendarAPI(), event, deleted->stored);
                } catch (...) {
                    written = std::current_exception();
                }
            } else if (gone) {
                EventDraft restore = deleted->restore.value_or(draftFromEvent(event));
                restore.id = deleted->recreationId;
                madeAt = *restore.id;
                try {
                    co_await postEvent(calendarAPI(), event.accountEmail, event.calendarId, restore);
                } catch (...) {
                    written = std::current_exception();
                }
            }
            if (written && wentUnanswered(written)) {
                unknownIfMade = true;
                const bool stillGone =
                    co_await googleEventGone(calendarAPI(), event.accountEmail, event.calendarId, madeAt);
                unknownIfMade = false;
                if (!stillGone) {
                    written = nullptr;
                }
            }
            if (written) {
                std::rethrow_exception(written);
            }
        } else if (const auto* local = std::get_if<UndoAction::LocalFiles>(&action->change)) {
            co_await restoreLocalFiles(eventKit(), *local);
        } else if (const auto* ended = std::get_if<UndoAction::SeriesEnded>(&action->change)) {
            if (!ended->removedExceptions.isEmpty() || !ended->maybeRemovedExceptions.isEmpty()) {
                pending.sentFirstOfSeveral();  // the rules, then the occurrences deleted with them
            }
            if (!ended->rulesRestored) {
                co_await restoreSeriesRules(calendarAPI(), *ended, unknownIfMade);
            }
            occurrences = co_await restoreSeriesOccurrences(calendarAPI(), *ended);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // A newer change has set or cleared the record meanwhile: this one does not come back over it.
    const bool overtaken = lastUndo.revision() != cleared;
    if (failure) {
        // Computed before the co_await: g++ 12 evaluates both arms of a conditional inside one.
        std::optional<CalendarEvent> before;
        if (const auto* updated = std::get_if<UndoAction::Updated>(&action->change)) {
            before = updated->before;
        }
        // Refused because the event is gone or another change came between: trying again would meet
        // the same refusal.
        const bool settledElsewhere =
            hasStatus(failure, 404) || hasStatus(failure, 410) || hasStatus(failure, 412);
        if (local || settledElsewhere) {
            co_await failedEventWrite(*this, failure, before);
        } else {
            errorMessage = undoNotMadeMessage(*action, failure, unknownIfMade, overtaken);
            if (!overtaken) {
                lastUndo = action;
            }
        }
        co_return false;
    }
    if (!occurrences.complete()) {
        // The rules are back, some occurrences are not (or not known to be): the record keeps those, to
        // be tried again.
        const bool recordKept = occurrences.rest && !overtaken;
        if (recordKept) {
            lastUndo = UndoAction{*occurrences.rest};
        }
        const quint64 kept = lastUndo.revision();
        co_await refresh(true);
        // Looked up once more before anything is told: only what is known missing is named so.
        occurrences = co_await lookUpUnknownOccurrences(calendarAPI(), std::move(occurrences));
        const bool stillKept = recordKept && lastUndo.revision() == kept;
        if (stillKept && occurrences.rest) {
            lastUndo = UndoAction{*occurrences.rest};
        } else if (stillKept) {
            lastUndo = std::nullopt;  // everything is back after all
        }
        const bool triedAgain = stillKept && occurrences.rest;
        if (occurrences.complete()) {
            pending.done();
            co_return true;
        }
        pending.failed();
        QStringList unknown;
        for (const SeriesOccurrencesRestored::Unknown& occurrence : std::as_const(occurrences.unknown)) {
            unknown.append(occurrence.named.named);
        }
        errorMessage =
            seriesUndoneInPartMessage(undoneEventTitle(*action), occurrences.missing, unknown, triedAgain);
        co_return false;
    }
    bool complete = copiesReached;
    if (const auto* deleted = std::get_if<UndoAction::Deleted>(&action->change)) {
        complete = co_await recreateMirrorCopies(*this, deleted->mirrorCopies);
    }
    if (complete) {
        pending.done();
    } else {
        pending.failed();
    }
    co_await refresh(true);
    co_return complete;
}
