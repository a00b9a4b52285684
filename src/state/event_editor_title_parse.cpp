// A new event's title read as a sentence while it is typed: what the parser finds fills the form at
// once, and the words it consumed leave the title when title editing ends or the event is saved.
#include "foundation/blank_trimming.h"
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "services/event_text_parser.h"
#include "state/event_editor_model.h"

#include <algorithm>

void EventEditorModel::applyTitleParse(const QString& text) {
    if (m_event) {
        return;
    }
    const QDateTime now = Clock::shared().now();
    const AppCalendar calendar = AppCalendar::current();
    // A title that names no date stays on the day the user opened the editor on; only on today does the
    // parser place it by itself (a time that has passed falls on tomorrow).
    const bool openedOnToday = !m_openedStart.isValid() || calendar.isSameDay(m_openedStart, now);
    const EventTextParser& parser = EventTextParser::shared();
    const ParsedEvent parsed =
        openedOnToday ? parser.parse(text, now, calendar, defaultDurationMinutes())
                      : parser.parseForDay(text, now, calendar, defaultDurationMinutes(), m_openedStart);
    // A place, a guest, an alert or Zoom alone is no reason to touch the form.
    if (!parsed.detectedDate && !parsed.detectedTime && !parsed.isAllDay &&
        parsed.recurrence == RecurrenceRule::none) {
        return;
    }
    titleParsed = parsed;
    titleParsedFrom = text;
    // A repetition alone on another day repeats the schedule the editor holds.
    const bool keepsSchedule =
        !openedOnToday && !parsed.detectedDate && !parsed.detectedTime && !parsed.isAllDay;
    if (!scheduleEdited.value() && !keepsSchedule) {
        isAllDay = parsed.isAllDay;
        start = parsed.start;
        end = std::max(parsed.start, parsed.end);
        endEdited = true;
    }
    if (parsed.location && !parsed.location->isEmpty()) {
        location = *parsed.location;
    }
    if (parsed.isZoom && canCreateZoomMeeting()) {
        isZoomMeeting = true;
    }
    if (parsed.alertMinutes) {
        alert = EventAlert::forReminderMinutes(parsed.alertMinutes);
    }
    if (parsed.recurrence != RecurrenceRule::none) {
        recurrences = QList<RecurrenceRule>{parsed.recurrence};
    }
    QList<Attendee> guests = attendees.value();
    for (const QString& address : parsed.attendees) {
        const bool listed = std::any_of(guests.cbegin(), guests.cend(), [&address](const Attendee& guest) {
            return guest.email.toLower() == address.toLower();
        });
        if (!listed) {
            Attendee guest;
            guest.email = address;
            guests.append(guest);
        }
    }
    attendees = guests;
}

void EventEditorModel::commitParsedTitle() {
    if (m_event || !titleParsed.value() || summary.value() != titleParsedFrom.value()) {
        return;
    }
    const QString cleaned = trimmedOfSpacesAndTabs(titleParsed.value()->title);
    if (cleaned.isEmpty() || cleaned == summary.value()) {
        return;
    }
    summary = cleaned;
    titleParsed = std::nullopt;
    titleParsedFrom = QString();
}
