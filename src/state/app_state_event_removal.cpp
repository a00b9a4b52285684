// Deleting an event (with the Zoom meeting made for it and its mirrored copies), duplicating one and
// replying to an invitation. Nothing here throws: failures end in `errorMessage`.
#include "foundation/app_error.h"
#include "foundation/date_formatting.h"
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "models/meeting_link.h"
#include "services/google_calendar_api.h"
#include "services/zoom_service.h"
#include "state/app_state.h"
#include "state/event_write_support.h"
#include "state/google_event_deletion.h"
#include "state/google_write_results.h"
#include "state/pending_google_writes.h"
#include "state/undo_records_in_progress.h"

using namespace EventWrites;

namespace {

std::optional<QString> zoomMeetingIdOf(const CalendarEvent& event) {
    const std::optional<MeetingLink> link =
        MeetingLink::detect(event.description, event.location, event.conferenceUrl);
    return link ? link->zoomMeetingId() : std::nullopt;
}

QString privateProperty(const QJsonObject& stored, const QString& key) {
    return stored.value(QStringLiteral("extendedProperties"))
        .toObject()
        .value(QStringLiteral("private"))
        .toObject()
        .value(key)
        .toString();
}

// Whether a loaded event other than `event` and the members of its mirror group links to the meeting.
bool meetingUsedElsewhere(const QList<CalendarEvent>& loaded, const CalendarEvent& event,
                          const QString& meetingId) {
    for (const CalendarEvent& other : loaded) {
        const bool sameGroup = event.mirrorGroup && other.mirrorGroup == event.mirrorGroup;
        if (other.eventKey() == event.eventKey() || sameGroup) {
            continue;
        }
        if (zoomMeetingIdOf(other) == meetingId) {
            return true;
        }
    }
    return false;
}

}  // namespace

QCoro::Task<bool> AppState::deleteEvent(CalendarEvent event, RepeatScope scope) {
    if (refuseReadOnly(event)) {
        co_return false;
    }
    if (event.provider == CalendarProvider::eventKit) {
        co_return co_await deleteEventKitEvent(event, static_cast<int>(scope));
    }
    if (event.recurringEventId && scope != RepeatScope::thisEvent) {
        co_return co_await deleteGoogleSeries(event, scope);
    }
    PendingGoogleWrites::Write pending = PendingGoogleWrites::of(*this).begin(event.summary);
    // After the writes to the event still on their way; meant for the version the last of them left (or
    // the version loaded): an event changed elsewhere since is not deleted unseen.
    const EventWriteQueue::Place place = EventWriteQueue::of(*this).join(event);
    std::optional<AsyncMutex::Lock> turn;
    {
        AsyncMutex::Lock lock = co_await place.turn();
        turn.emplace(std::move(lock));
    }
    const bool single = !event.recurringEventId;
    // The event as stored, every key: what undo brings back, the mark of a Zoom meeting made for this
    // event and a group member's tags. Unreadable: the deletion goes ahead without it.
    QJsonObject stored;
    try {
        stored = co_await calendarAPI().getEventJson(event.accountEmail, event.calendarId, event.id);
    } catch (...) {
    }
    if (single && event.mirrorGroup) {
        pending.sentFirstOfSeveral();  // the event, then its copies in the other calendars
    }
    // Computed before the co_await: g++ 12 evaluates both arms of a conditional inside one.
    const std::optional<QString> etag = place.answeredEtag() ? place.answeredEtag() : event.etag;
    const GoogleEventDeletion deletion =
        co_await deleteGoogleEvent(calendarAPI(), event.accountEmail, event.calendarId, event.id, etag);
    turn.reset();
    UndoAction::Deleted record{event, std::nullopt, {}, stored};
    if (event.mirrorGroup && !stored.isEmpty()) {
        record.restore = mirrorMemberDraft(event, stored);
    }
    const QString named = titledDayText(event.summary, event.start);
    if (deletion.unknown()) {
        // It may be gone: undo brings it back only if it is by then, and nothing that goes with it (its
        // Zoom meeting, its copies) is deleted while it may still be there.
        record.outcomeUnknown = true;
        lastUndo = UndoAction{record};
        errorMessage = unknownDeletionMessage(named);
        co_await refresh(true);
        co_return false;
    }
    if (!deletion.deleted()) {
        if (wentUnanswered(deletion.failure)) {
            // Looked up: still there, perhaps as another device changed it since.
            co_await showWrittenEvent(event.accountEmail, event.calendarId, deletion.remaining);
            errorMessage = notDeletedMessage(named, deletion.failure);
        } else {
            co_await failedEventWrite(*this, deletion.failure, event);
        }
        co_return false;
    }
    // Undo started while the Zoom meeting and the copies go waits for them, and brings the copies back.
    UndoRecordsInProgress::Change recorded =
        UndoRecordsInProgress::of(*this).begin(lastUndo, UndoAction{record});
    showRemovedEvent(event);

    const std::optional<QString> meetingId = zoomMeetingIdOf(event);
    if (single && zoomConfigured.value() && meetingId &&
        privateProperty(stored, GoogleCalendarAPI::kZoomMeetingIdKey) == *meetingId &&
        !meetingUsedElsewhere(events.value(), event, *meetingId)) {
        try {
            co_await zoom().deleteMeeting(*meetingId);
        } catch (...) {
            SyncLog::log(QStringLiteral("zoom: 会議 ") + *meetingId +
                         QStringLiteral(" を消せませんでした: ") +
                         errorDescription(std::current_exception()));
        }
    }

    bool copiesDeleted = true;
    if (single && event.mirrorGroup) {
        const MirrorCopiesDeleted copies = co_await deleteMirrorCopies(*event.mirrorGroup, event, true);
        copiesDeleted = copies.complete;
        if (!copies.recreations.isEmpty()) {
            record.mirrorCopies = copies.recreations;
            recorded.complete(UndoAction{record});
        }
    }
    recorded.end();
    if (copiesDeleted) {
        pending.done();
    } else {
        pending.failed();
    }
    co_await refresh(true);
    co_return true;
}

QCoro::Task<bool> AppState::duplicateEvent(CalendarEvent event, int days) {
    const std::optional<CalendarInfo> calendar = copyTargetCalendar(event);
    if (!calendar) {
        errorMessage = L(QStringLiteral("複製先のカレンダーが見つかりません。"),
                         QStringLiteral("The calendar to copy into was not found."));
        co_return false;
    }
    const AppCalendar appCalendar = AppCalendar::current();
    CalendarEvent shifted = event;
    shifted.start = appCalendar.addDays(event.start, days);
    shifted.end = appCalendar.addDays(event.end, days);
    // The draft of an event ends an all-day event on its last day, not on the stored day after it.
    const EventDraft draft = draftFromEvent(shifted);
    co_return co_await insertEvent(*calendar, draft, false, false);
}

QCoro::Task<bool> AppState::respondToEvent(CalendarEvent event, AttendeeResponse response) {
    if (refuseReadOnly(event)) {
        co_return false;
    }
    QList<Attendee> attendees = event.attendees;
    const auto self = std::find_if(attendees.begin(), attendees.end(),
                                   [](const Attendee& attendee) { return attendee.isSelf; });
    if (self == attendees.end()) {
        co_return false;
    }
    self->responseStatus = response;
    PendingGoogleWrites::Write pending = PendingGoogleWrites::of(*this).begin(event.summary);
    try {
        co_await calendarAPI().setResponseStatus(event.accountEmail, event.calendarId, event.id, attendees,
                                                 QStringLiteral("all"));
    } catch (...) {
        errorMessage = errorDescription(std::current_exception());
        co_return false;
    }
    pending.done();
    co_await refresh(true);
    co_return true;
}
