// Mirrored copies: one event saved into several Google calendars at once, the members tied together by
// the private properties "daymosaicMirrorGroup" and "daymosaicMirrorRole", and found again by them
// whenever one member changes or goes.
#include "foundation/app_error.h"
#include "foundation/text_chooser.h"
#include "services/google_calendar_api.h"
#include "services/google_calendar_json.h"
#include "state/app_state.h"
#include "state/event_write_support.h"
#include "state/google_event_deletion.h"
#include "state/google_write_results.h"
#include "state/mirror_copy_failures.h"
#include "state/mirror_copy_writes.h"
#include "state/pending_google_writes.h"
#include "state/undo_records_in_progress.h"

#include <QUuid>

using namespace EventWrites;

namespace {

QMap<QString, QString> mirrorTags(const QString& group, MirrorRole role) {
    return {{GoogleCalendarAPI::kMirrorGroupKey, group},
            {GoogleCalendarAPI::kMirrorRoleKey, MirrorPlanner::toRaw(role)}};
}

bool isMember(const AppState::MirrorMember& member, const CalendarEvent& event) {
    return member.calendar.accountEmail == event.accountEmail && member.calendar.id == event.calendarId &&
           member.eventId == event.id;
}

// A copy carries the times, the rules and only the two tags; no guests, conference or Zoom mark. A masked
// copy is private, titled "Busy" and without notes, place or alerts.
EventDraft copyDraft(const EventDraft& meeting, const QString& group, bool masked) {
    EventDraft copy = meeting;
    copy.attendees.clear();
    copy.addGoogleMeet = false;
    copy.id = std::nullopt;  // each copy is a new event of its own calendar
    copy.privateProps = mirrorTags(group, masked ? MirrorRole::masked : MirrorRole::full);
    if (masked) {
        copy.summary = L(QStringLiteral("予定あり"), QStringLiteral("Busy"));
        copy.description = std::nullopt;
        copy.location = std::nullopt;
        copy.reminderMinutes = QList<qint64>();
        copy.visibility = QStringLiteral("private");
    }
    return copy;
}

// A member as undo would create it again; nothing when it cannot be read.
QCoro::Task<std::optional<UndoAction::Recreation>> readForRecreation(GoogleCalendarAPI& api,
                                                                     AppState::MirrorMember member) {
    std::optional<UndoAction::Recreation> recreation;
    try {
        const QJsonObject stored =
            co_await api.getEventJson(member.calendar.accountEmail, member.calendar.id, member.eventId);
        const std::optional<CalendarEvent> event =
            GoogleCalendarAPI::makeCalendarEvent(GoogleCalendarJson::decodeEvent(compactJson(stored)),
                                                 member.calendar.accountEmail, member.calendar);
        if (event) {
            recreation =
                UndoAction::Recreation{member.calendar, mirrorMemberDraft(*event, stored), std::nullopt};
        }
    } catch (...) {
        // Deleted all the same, but undo cannot bring it back.
    }
    co_return recreation;
}

}  // namespace

QCoro::Task<bool> AppState::createEventWithMirrors(CalendarInfo calendar, EventDraft draft,
                                                   QList<MirrorPlanner::Target> targets, bool addZoom,
                                                   bool notifyGuests) {
    if (calendar.provider == CalendarProvider::eventKit) {
        co_return co_await insertEvent(calendar, draft, false, false);
    }
    const QString originKey = calendar.calendarKey();
    targets.removeIf(
        [&originKey](const MirrorPlanner::Target& target) { return target.calendarKey == originKey; });
    if (targets.isEmpty()) {
        co_return co_await insertEvent(calendar, draft, addZoom, notifyGuests);
    }

    PendingGoogleWrites::Write pending = PendingGoogleWrites::of(*this).begin(draft.summary);
    const QString group = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const EventDraft meeting = co_await addZoomMeeting(draft, addZoom);
    EventDraft origin = meeting;
    QMap<QString, QString> properties = meeting.privateProps.value_or(QMap<QString, QString>());
    properties.insert(mirrorTags(group, MirrorRole::origin));
    origin.privateProps = properties;

    pending.sentFirstOfSeveral();  // the event, then a copy for each other calendar
    QByteArray answer;
    try {
        answer = co_await postEvent(calendarAPI(), calendar.accountEmail, calendar.id, origin,
                                    writeQuery(notifyGuests, meeting));
    } catch (...) {
        errorMessage = writeFailureMessage(std::current_exception());
        co_return false;
    }
    // Undo started while the copies are written waits for them, and removes them too.
    std::optional<UndoRecordsInProgress::Change> recorded;
    if (const std::optional<QString> id = jsonResponseId(answer)) {
        recorded.emplace(UndoRecordsInProgress::of(*this).begin(
            lastUndo, UndoAction{UndoAction::Created{calendar.accountEmail, calendar.id, *id, meeting.summary,
                                                     CalendarProvider::google, group}}));
    }
    co_await showWrittenEvent(calendar.accountEmail, calendar.id, answer);

    // The event exists from here on: a copy that fails is named in `errorMessage`, but the result says
    // the event was saved, so that nobody saves it a second time.
    MirrorCopyFailures failures;
    for (const MirrorPlanner::Target& target : targets) {
        const QList<CalendarInfo> known = calendars.value();
        const auto found = std::find_if(known.begin(), known.end(), [&target](const CalendarInfo& candidate) {
            return candidate.calendarKey() == target.calendarKey;
        });
        if (found == known.end()) {
            continue;  // the calendar has left the list since the editor offered it
        }
        const CalendarInfo receiver = *found;
        co_await addMirrorCopy(calendarAPI(), receiver, copyDraft(meeting, group, target.masked), failures);
    }
    recorded.reset();
    failures.report(*this);
    if (failures.isEmpty()) {
        pending.done();
    } else {
        pending.failed();
    }
    co_await refresh(true);
    co_return true;
}

QCoro::Task<QList<AppState::MirrorMember>> AppState::findMirrorCopies(QString group,
                                                                      MirrorCopyFailures* unsearched) {
    QList<MirrorMember> members;
    const QList<CalendarInfo> known = calendars.value();
    for (const CalendarInfo& calendar : known) {
        if (calendar.provider != CalendarProvider::google) {
            continue;  // copies live in Google calendars only
        }
        try {
            const QList<GoogleCalendarAPI::PropertyMatch> matches =
                co_await calendarAPI().eventIdsWithPrivateProperty(calendar.accountEmail, calendar.id,
                                                                   GoogleCalendarAPI::kMirrorGroupKey, group,
                                                                   GoogleCalendarAPI::kMirrorRoleKey);
            for (const GoogleCalendarAPI::PropertyMatch& match : matches) {
                members.append({calendar, match.eventId, match.role});
            }
        } catch (...) {
            // Only a calendar the account may write to can hold a copy that was left as it was.
            if (unsearched && calendar.isMutable) {
                unsearched->notSearched(calendar.summary, std::current_exception());
            }
        }
    }
    co_return members;
}

QCoro::Task<bool> AppState::updateMirrorCopies(QString group, CalendarEvent event, EventDraft draft,
                                               bool timesOnly) {
    const QJsonObject times = MirrorPlanner::googleEventTimes(draft);
    MirrorCopyFailures failures;
    const QList<MirrorMember> members = co_await findMirrorCopies(group, &failures);
    // A masked copy knows only "Busy": its text must not reach the others.
    bool textFromEditedMember = !timesOnly;
    for (const MirrorMember& member : members) {
        if (isMember(member, event) && MirrorPlanner::decodeRole(member.role) == MirrorRole::masked) {
            textFromEditedMember = false;
        }
    }
    for (const MirrorMember& member : members) {
        if (isMember(member, event)) {
            continue;
        }
        const MirrorRole role =
            textFromEditedMember ? MirrorPlanner::decodeRole(member.role) : MirrorRole::masked;
        const QJsonObject body = MirrorPlanner::applyMirrorText(draft, role, times);
        co_await changeMirrorCopy(calendarAPI(), member.calendar, member.eventId, body, failures);
    }
    failures.report(*this);
    co_return failures.isEmpty();
}

QCoro::Task<AppState::MirrorCopiesDeleted> AppState::deleteMirrorCopies(QString group, CalendarEvent event,
                                                                        bool keepForUndo) {
    MirrorCopiesDeleted result;
    MirrorCopyFailures failures;
    const QList<MirrorMember> members = co_await findMirrorCopies(group, &failures);
    for (const MirrorMember& member : members) {
        if (isMember(member, event)) {
            continue;
        }
        std::optional<UndoAction::Recreation> recreation;
        if (keepForUndo) {
            recreation = co_await readForRecreation(calendarAPI(), member);
        }
        const GoogleEventDeletion deletion = co_await deleteGoogleEvent(
            calendarAPI(), member.calendar.accountEmail, member.calendar.id, member.eventId);
        if (deletion.unknown()) {
            failures.notKnownIfDeleted(member.calendar.summary);
            if (recreation) {
                recreation->uncertainEventId = member.eventId;
            }
        } else if (!deletion.deleted()) {
            failures.notDeleted(member.calendar.summary, deletion.failure);
            continue;
        }
        if (recreation) {
            result.recreations.append(*recreation);
        }
    }
    failures.report(*this);
    result.complete = failures.isEmpty();
    co_return result;
}
