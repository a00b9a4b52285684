// Taking back the last change: a creation is deleted from the store it went to, a Google update is
// written back field by field, a Google deletion is created again with the members of its mirror group
// that went with it. Local updates and deletions leave no record.
#include "foundation/app_error.h"
#include "foundation/text_chooser.h"
#include "logic/mirror_planner.h"
#include "services/event_kit_service.h"
#include "services/google_calendar_api.h"
#include "state/app_state.h"
#include "state/event_write_support.h"

#include <QJsonArray>

using namespace EventWrites;

namespace {

// The PATCH that puts the earlier values back: only the fields in which what was sent differs from
// them (every field when nothing was recorded), a cleared field sent explicitly as cleared.
QJsonObject restoringPatch(const EventDraft& restore, const std::optional<EventDraft>& sent) {
    const QJsonObject full = jsonObject(GoogleCalendarAPI::makeEventBody(restore));
    const auto changed = [&sent](auto field) { return !sent || field(*sent); };
    QJsonObject patch;
    if (changed([&](const EventDraft& s) { return s.summary != restore.summary; })) {
        patch.insert(QStringLiteral("summary"), restore.summary);
    }
    if (changed([&](const EventDraft& s) { return s.description != restore.description; })) {
        patch.insert(QStringLiteral("description"), restore.description.value_or(QString()));
    }
    if (changed([&](const EventDraft& s) { return s.location != restore.location; })) {
        patch.insert(QStringLiteral("location"), restore.location.value_or(QString()));
    }
    if (changed([&](const EventDraft& s) {
            return s.start != restore.start || s.end != restore.end || s.isAllDay != restore.isAllDay;
        })) {
        patch.insert(QStringLiteral("start"), full.value(QStringLiteral("start")));
        patch.insert(QStringLiteral("end"), full.value(QStringLiteral("end")));
    }
    if (changed([&](const EventDraft& s) { return s.attendees != restore.attendees; })) {
        patch.insert(QStringLiteral("attendees"), full.value(QStringLiteral("attendees")).toArray());
    }
    if (changed([&](const EventDraft& s) { return s.reminderMinutes != restore.reminderMinutes; })) {
        patch.insert(QStringLiteral("reminders"), full.value(QStringLiteral("reminders")));
    }
    if (sent && sent->recurrence && !sent->recurrence->isEmpty()) {
        patch.insert(QStringLiteral("recurrence"), QJsonArray());  // it was a single event
    }
    return patch;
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
    bool complete = true;
    for (const UndoAction::Recreation& copy : copies) {
        try {
            co_await postEvent(state.calendarAPI(), copy.calendar.accountEmail, copy.calendar.id, copy.draft);
        } catch (...) {
            complete = false;
            state.errorMessage = Lf(QStringLiteral("「%1$@」への同時登録に失敗: %2$@"),
                                    QStringLiteral("Adding to “%1$@” failed: %2$@"), copy.calendar.summary,
                                    errorDescription(std::current_exception()));
        }
    }
    co_return complete;
}

}  // namespace

QCoro::Task<bool> AppState::undo() {
    const std::optional<UndoAction> action = lastUndo.value();
    if (!action) {
        co_return false;
    }
    lastUndo = std::nullopt;

    try {
        if (const auto* created = std::get_if<UndoAction::Created>(&action->change)) {
            if (created->provider == CalendarProvider::eventKit) {
                // The identifier names the whole series the creation made.
                eventKit().deleteEvent(created->eventId, StoreSpan::allEvents);
            } else {
                co_await calendarAPI().deleteEvent(created->account, created->calendarId, created->eventId);
                if (created->mirrorGroup) {
                    co_await deleteMirrorCopies(*created->mirrorGroup, createdEvent(*created));
                }
            }
        } else if (const auto* updated = std::get_if<UndoAction::Updated>(&action->change)) {
            const CalendarEvent& before = updated->before;
            const EventDraft restore = draftFromEvent(before);
            co_await patchEvent(calendarAPI(), before.accountEmail,
                                GoogleCalendarAPI::eventPath(before.calendarId, before.id), {},
                                restoringPatch(restore, updated->sent));
            if (before.mirrorGroup && !before.recurringEventId) {
                co_await updateMirrorCopies(*before.mirrorGroup, before, restore);
            }
        } else if (const auto* deleted = std::get_if<UndoAction::Deleted>(&action->change)) {
            const CalendarEvent& event = deleted->event;
            const EventDraft restore = deleted->restore.value_or(draftFromEvent(event));
            co_await postEvent(calendarAPI(), event.accountEmail, event.calendarId, restore);
        }
    } catch (...) {
        errorMessage = errorDescription(std::current_exception());
        co_return false;
    }
    bool complete = true;
    if (const auto* deleted = std::get_if<UndoAction::Deleted>(&action->change)) {
        complete = co_await recreateMirrorCopies(*this, deleted->mirrorCopies);
    }
    co_await refresh(true);
    co_return complete;
}
