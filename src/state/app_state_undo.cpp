// Taking back the last change: a creation is deleted from the store it went to, a Google update is
// written back field by field, a Google deletion is created again with the members of its mirror group
// that went with it, a Google series ended early gets its rules back; a local update or deletion puts
// the files it touched back as they were.
#include "foundation/app_error.h"
#include "foundation/text_chooser.h"
#include "logic/mirror_planner.h"
#include "logic/undo_command.h"
#include "services/event_kit_service.h"
#include "services/google_calendar_api.h"
#include "state/app_state.h"
#include "state/event_write_support.h"
#include "state/google_event_deletion.h"
#include "state/google_write_results.h"
#include "state/mirror_copy_failures.h"
#include "state/pending_google_writes.h"

#include <QJsonArray>

using namespace EventWrites;

namespace {

// Keys Google sets itself; it refuses or ignores them in a client's body.
const QStringList kGoogleOwnKeys = {QStringLiteral("kind"),
                                    QStringLiteral("etag"),
                                    QStringLiteral("id"),
                                    QStringLiteral("htmlLink"),
                                    QStringLiteral("created"),
                                    QStringLiteral("updated"),
                                    QStringLiteral("creator"),
                                    QStringLiteral("organizer"),
                                    QStringLiteral("sequence"),
                                    QStringLiteral("hangoutLink"),
                                    QStringLiteral("iCalUID"),
                                    QStringLiteral("recurringEventId"),
                                    QStringLiteral("originalStartTime")};

// A deleted event back as it was stored: Google keeps a deleted event (or occurrence) for a while, and
// setting it "confirmed" again brings it back under its own identifier with everything it had (colour,
// free/busy, private and shared properties, guests' replies). Once Google has let it go, the same
// fields are imported under its iCalUID as a new event.
QCoro::Task<> undelete(GoogleCalendarAPI& api, CalendarEvent event, QJsonObject stored) {
    QJsonObject fields = stored;
    for (const QString& key : kGoogleOwnKeys) {
        fields.remove(key);
    }
    fields.insert(QStringLiteral("status"), QStringLiteral("confirmed"));
    std::exception_ptr failure;
    try {
        co_await api.sendRequest(
            event.accountEmail, request("PATCH", GoogleCalendarAPI::eventPath(event.calendarId, event.id), {},
                                        compactJson(fields)));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // An occurrence shares its series' iCalUID: importing it would overwrite the series.
    if (event.recurringEventId || (!hasStatus(failure, 404) && !hasStatus(failure, 410))) {
        std::rethrow_exception(failure);
    }
    fields.remove(QStringLiteral("status"));
    fields.insert(QStringLiteral("iCalUID"), stored.value(QStringLiteral("iCalUID")));
    co_await api.sendRequest(
        event.accountEmail,
        request("POST", GoogleCalendarAPI::eventsPath(event.calendarId) + QStringLiteral("/import"), {},
                compactJson(fields)));
}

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
            co_await postEvent(state.calendarAPI(), copy.calendar.accountEmail, copy.calendar.id, copy.draft);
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

// The series' rule lines back, on the condition that it is still the version the deletion left, then
// the exception records deleted with its later occurrences.
QCoro::Task<> restoreSeriesEnd(GoogleCalendarAPI& api, UndoAction::SeriesEnded ended) {
    const CalendarEvent& series = ended.series;
    QJsonObject rules;
    rules.insert(QStringLiteral("recurrence"), QJsonArray::fromStringList(ended.rules));
    const QString path = GoogleCalendarAPI::eventPath(series.calendarId, series.id);
    co_await patchEvent(api, series.accountEmail, path, {}, rules, ended.etag);
    for (const QJsonObject& stored : ended.removedExceptions + ended.maybeRemovedExceptions) {
        CalendarEvent exception = series;
        exception.id = stored.value(QStringLiteral("id")).toString();
        exception.recurringEventId = series.id;
        if (ended.maybeRemovedExceptions.contains(stored)) {
            const bool gone =
                co_await googleEventGone(api, exception.accountEmail, exception.calendarId, exception.id);
            if (!gone) {
                continue;  // its deletion was never made
            }
        }
        co_await undelete(api, exception, stored);
    }
}

}  // namespace

QCoro::Task<bool> AppState::undo() {
    const std::optional<UndoAction> action = lastUndo.value();
    if (!action) {
        co_return false;
    }
    lastUndo = std::nullopt;
    const auto* createdHere = std::get_if<UndoAction::Created>(&action->change);
    const bool local = std::holds_alternative<UndoAction::LocalFiles>(action->change) ||
                       (createdHere && createdHere->provider == CalendarProvider::eventKit);
    PendingGoogleWrites::Write pending = PendingGoogleWrites::of(*this).begin(
        undoneEventTitle(*action),
        local ? PendingGoogleWrites::Kind::local : PendingGoogleWrites::Kind::google);

    std::exception_ptr failure;
    bool copiesReached = true;  // every other member of a mirror group, when the change had one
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
            co_await patchEvent(calendarAPI(), before.accountEmail,
                                GoogleCalendarAPI::eventPath(before.calendarId, before.id), {},
                                changedFields(updated->sent, restore), answered ? answered : updated->etag);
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
            if (gone && !deleted->stored.isEmpty()) {
                co_await undelete(calendarAPI(), event, deleted->stored);
            } else if (gone) {
                const EventDraft restore = deleted->restore.value_or(draftFromEvent(event));
                co_await postEvent(calendarAPI(), event.accountEmail, event.calendarId, restore);
            }
        } else if (const auto* local = std::get_if<UndoAction::LocalFiles>(&action->change)) {
            co_await restoreLocalFiles(eventKit(), *local);
        } else if (const auto* ended = std::get_if<UndoAction::SeriesEnded>(&action->change)) {
            if (!ended->removedExceptions.isEmpty() || !ended->maybeRemovedExceptions.isEmpty()) {
                pending.sentFirstOfSeveral();  // the rules, then the occurrences deleted with them
            }
            co_await restoreSeriesEnd(calendarAPI(), *ended);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Computed before the co_await: g++ 12 evaluates both arms of a conditional inside one.
        std::optional<CalendarEvent> before;
        if (const auto* updated = std::get_if<UndoAction::Updated>(&action->change)) {
            before = updated->before;
        }
        co_await failedEventWrite(*this, failure, before);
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
