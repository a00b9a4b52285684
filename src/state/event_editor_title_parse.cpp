// A new event's title read as a sentence while it is typed: what the parser finds fills the form at
// once, and the words it consumed leave the title when title editing ends or the event is saved.
// Nothing typed is lost: words naming a part of the schedule that the user set by hand stay.
#include "foundation/blank_trimming.h"
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "services/event_text_parser.h"
#include "state/event_editor_model.h"

#include <algorithm>
#include <utility>

void EventEditorModel::applyTitleParse(const QString& text) {
    if (m_event) {
        return;
    }
    const QDateTime now = Clock::shared().now();
    const AppCalendar calendar = AppCalendar::current();
    // Each change is read afresh over the schedule and rules as they would be without the title, so a
    // word on its way to another ("Wed" of "Wedding") or typed and erased again leaves nothing behind.
    const EditorSchedule underTitle =
        m_scheduleUnderTitle.underTitle({isAllDay.value(), start.value(), end.value(), endEdited.value()});
    const QList<RecurrenceRule> rulesUnderTitle = m_rulesUnderTitle.underTitle(recurrences.value());
    // A title that names no date stays on the day the form holds; only on today does the parser place it
    // by itself (a time that has passed falls on tomorrow).
    const EventTextParser& parser = EventTextParser::shared();
    const ParsedEvent parsed =
        calendar.isSameDay(underTitle.start, now)
            ? parser.parse(text, now, calendar, defaultDurationMinutes())
            : parser.parseForDay(text, now, calendar, defaultDurationMinutes(), underTitle.start);
    ScheduleHandEdits edits;
    edits.any = scheduleEdited.value();
    edits.time = m_timeEditedByHand;
    edits.allDay = m_allDayEditedByHand;
    const TitleSchedule titled = scheduleFromTitle(underTitle, edits, parsed, calendar);
    writeSchedule(titled.schedule);
    m_scheduleUnderTitle.written(titled.schedule);
    recurrences = parsed.recurrence == RecurrenceRule::none ? rulesUnderTitle
                                                            : QList<RecurrenceRule>{parsed.recurrence};
    m_rulesUnderTitle.written(recurrences.value());

    // A place, a guest, an alert or Zoom alone is no reason to touch the rest of the form.
    if (!parsed.detectedDate && !parsed.detectedTime && !parsed.isAllDay &&
        parsed.recurrence == RecurrenceRule::none) {
        return;
    }
    titleParsed = parsed;
    titleParsedFrom = text;
    m_titleWordsUnapplied = titled.leavesWordsUnapplied;
    if (parsed.location && !parsed.location->isEmpty()) {
        location = *parsed.location;
    }
    if (parsed.isZoom && canCreateZoomMeeting()) {
        isZoomMeeting = true;
    }
    if (parsed.alertMinutes) {
        alert = EventAlert::forReminderMinutes(parsed.alertMinutes);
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

void EventEditorModel::writeSchedule(const EditorSchedule& schedule) {
    const bool checks = std::exchange(m_checksConflicts, false);  // one check for the whole change
    const EditorSchedule before{isAllDay.value(), start.value(), end.value(), endEdited.value()};
    isAllDay = schedule.isAllDay;
    start = schedule.start;
    end = schedule.end;
    endEdited = schedule.endEdited;
    m_checksConflicts = checks;
    if (checks && before != schedule) {
        recheckConflicts();
    }
}

void EventEditorModel::commitParsedTitle() {
    if (m_event || !titleParsed.value() || summary.value() != titleParsedFrom.value() ||
        m_titleWordsUnapplied) {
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
