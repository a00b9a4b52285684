// Finished drags on the time grid and drops on the month view: the new times are shown at once and then
// written as a time-only change; a repeating event waits for the user's choice of scope.
#include "foundation/app_time_zone.h"
#include "foundation/date_formatting.h"
#include "logic/drag_times.h"
#include "state/app_state.h"

namespace {

// The times the loaded event shows while a drag to `draft` is on its way.
DragTimes::Span shownSpan(const EventDraft& draft) {
    if (draft.isAllDay) {
        return {draft.start, AppCalendar::current().addDays(draft.end, 1)};
    }
    return {draft.start, draft.end};
}

// The event with new times as a draft; an all-day event's draft ends on its last day.
EventDraft dragDraft(const CalendarEvent& event, const DragTimes::Span& span) {
    EventDraft draft = draftFromEvent(event);
    draft.start = span.start;
    draft.end = event.isAllDay ? AppCalendar::current().addDays(span.end, -1) : span.end;
    return draft;
}

bool sameEvent(const CalendarEvent& a, const CalendarEvent& b) {
    return a.id == b.id && a.calendarId == b.calendarId && a.accountEmail == b.accountEmail;
}

}  // namespace

QCoro::Task<bool> AppState::moveEventBy(CalendarEvent event, int minutes, int days) {
    if ((minutes == 0 && days == 0) || event.isAllDay) {
        co_return false;
    }
    const DragTimes::Span span = DragTimes::moved({event.start, event.end}, minutes, days, appTimeZone());
    co_return co_await handOverDragMove(event, dragDraft(event, span));
}

QCoro::Task<bool> AppState::resizeEventEnd(CalendarEvent event, int minutes) {
    if (minutes == 0 || event.isAllDay) {
        co_return false;
    }
    const DragTimes::Span span = DragTimes::endResized({event.start, event.end}, minutes);
    co_return co_await handOverDragMove(event, dragDraft(event, span));
}

QCoro::Task<bool> AppState::resizeEventStart(CalendarEvent event, int minutes) {
    if (minutes == 0 || event.isAllDay) {
        co_return false;
    }
    const DragTimes::Span span = DragTimes::startResized({event.start, event.end}, minutes, appTimeZone());
    co_return co_await handOverDragMove(event, dragDraft(event, span));
}

QCoro::Task<bool> AppState::moveEventToDay(CalendarEvent event, QDateTime day) {
    const AppCalendar calendar = AppCalendar::current();
    const int days = DragTimes::dayDifference(event.start, day, calendar.zone());
    if (days == 0) {
        co_return false;
    }
    const DragTimes::Span span{calendar.addDays(event.start, days), calendar.addDays(event.end, days)};
    co_return co_await handOverDragMove(event, dragDraft(event, span));
}

std::optional<CalendarEvent> AppState::eventForKey(const QString& key) const {
    for (const CalendarEvent& event : events.value()) {
        if (event.eventKey() == key) {
            return event;
        }
    }
    return std::nullopt;
}

QCoro::Task<bool> AppState::commitPendingDragMove(RepeatScope scope) {
    const std::optional<PendingDragMove> parked = pendingDragMove.value();
    if (!parked) {
        co_return false;
    }
    pendingDragMove = std::nullopt;
    co_return co_await writeDragMove(parked->event, parked->draft, scope);
}

QCoro::Task<> AppState::cancelPendingDragMove() {
    if (const std::optional<PendingDragMove> parked = pendingDragMove.value()) {
        pendingDragMove = std::nullopt;
        putBackDragMove(parked->event, parked->draft);
    }
    // Also when the main window has cleared the slot itself: the reload puts the block back.
    co_await refresh(true);
}

void AppState::applyLocalEventTimes(const CalendarEvent& event, const QDateTime& start,
                                    const QDateTime& end) {
    QList<CalendarEvent> list = events.value();
    const auto found = std::find_if(
        list.begin(), list.end(), [&event](const CalendarEvent& loaded) { return sameEvent(loaded, event); });
    if (found == list.end()) {
        return;
    }
    found->start = start;
    found->end = end;
    events = std::move(list);
    rebuildDayIndex();
}

QCoro::Task<bool> AppState::handOverDragMove(CalendarEvent event, EventDraft draft) {
    if (refuseReadOnly(event)) {
        co_return false;
    }
    const DragTimes::Span shown = shownSpan(draft);
    applyLocalEventTimes(event, shown.start, shown.end);
    if (event.recurringEventId) {
        CalendarEvent before = event;
        if (const std::optional<PendingDragMove> replaced = pendingDragMove.value()) {
            if (sameEvent(replaced->event, event)) {
                // Dragged again while waiting: the change counts from where the occurrence is stored.
                before = replaced->event;
            } else {
                putBackDragMove(replaced->event, replaced->draft);  // it will never be written
            }
        }
        pendingDragMove = PendingDragMove{QUuid::createUuid(), before, draft};
        co_return true;
    }
    co_return co_await writeDragMove(event, draft, RepeatScope::thisEvent);
}

QCoro::Task<bool> AppState::writeDragMove(CalendarEvent event, EventDraft draft, RepeatScope scope) {
    const EventWriteOutcome outcome = co_await updateEvent(event, draft, false, scope, false, true);
    const bool written = outcome.wroteAll();
    if (!written) {
        putBackDragMove(event, draft);
    }
    co_return written;
}

void AppState::putBackDragMove(const CalendarEvent& event, const EventDraft& draft) {
    const DragTimes::Span shown = shownSpan(draft);
    for (const CalendarEvent& loaded : events.value()) {
        if (sameEvent(loaded, event)) {
            if (loaded.start == shown.start && loaded.end == shown.end) {
                applyLocalEventTimes(event, event.start, event.end);
            }
            return;
        }
    }
}
