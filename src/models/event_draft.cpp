#include "models/event_draft.h"

#include "foundation/date_formatting.h"

EventDraft draftFromEvent(const CalendarEvent& event) {
    EventDraft draft;
    draft.summary = event.summary;
    draft.description = event.description;
    draft.location = event.location;
    draft.start = event.start;
    draft.end = event.end;
    if (event.isAllDay) {
        const QDateTime lastDay = AppCalendar::current().addDays(event.end, -1);
        if (lastDay.isValid()) {
            draft.end = lastDay;
        }
    }
    draft.isAllDay = event.isAllDay;
    draft.reminderMinutes = event.reminderMinutes;
    draft.attendees = event.attendees;
    return draft;
}
