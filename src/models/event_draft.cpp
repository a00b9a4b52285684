#include "models/event_draft.h"

#include "foundation/date_formatting.h"
#include "models/recurrence_rule.h"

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

EventDraft draftFromParsed(const ParsedEvent& parsed, const QString& untitledSummary) {
    EventDraft draft;
    draft.summary = parsed.title.isEmpty() ? untitledSummary : parsed.title;
    draft.location = parsed.location;
    draft.start = parsed.start;
    draft.end = parsed.end > parsed.start ? parsed.end : parsed.start;
    draft.isAllDay = parsed.isAllDay;
    if (const std::optional<QString> line = rrule(parsed.recurrence, parsed.start)) {
        draft.recurrence = QStringList{*line};
    }
    draft.reminderMinutes = parsed.alertMinutes;
    return draft;
}
