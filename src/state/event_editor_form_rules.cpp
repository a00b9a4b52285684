// The rules of the event editor's form that are not its widgets: when "Create" / "Save" is enabled,
// which slots show, how the calendar row reads and how the repeat row edits its list.
#include "foundation/blank_trimming.h"
#include "logic/calendar_choice_groups.h"
#include "logic/editor_choices.h"
#include "state/app_state.h"
#include "state/event_editor_model.h"

#include <algorithm>

// An empty title counts as blank too, since all_of is true over an empty range.
bool EventEditorModel::isTitleBlank() const {
    return std::all_of(summary->cbegin(), summary->cend(), isSpaceOrTab);
}

// Stays false while a save is running, so the same form is not submitted twice.
bool EventEditorModel::canSave() const {
    return !isTitleBlank() && !saving.value();
}

void EventEditorModel::submitFromTitle() {
    commitParsedTitle();
    // Asked only after the commit, so that the title is judged as the commit leaves it, not as it
    // was typed.
    if (canSave()) {
        requestSave();
    }
}

QString EventEditorModel::trimmedLocation() const {
    return trimmedOfSpacesAndTabs(location.value());
}

EditorSlotConditions EventEditorModel::slotConditions() const {
    EditorSlotConditions c;
    c.isNew = !m_event;
    c.hasMeetingLink = existingMeetingLink().has_value();
    c.isAllDay = isAllDay.value();
    c.isOccurrence = m_event && m_event->recurringEventId.has_value();
    c.canCreateZoomMeeting = canCreateZoomMeeting();
    c.canAddGoogleMeet = canAddGoogleMeet();
    c.hasLocation = !trimmedLocation().isEmpty();
    c.hasConflicts = !conflict->conflicts.isEmpty();
    // Copies are offered only while an event is being made: for an existing one the calendars are
    // not even searched.
    c.hasMirrorCandidates = !m_event && !mirrorCandidates().isEmpty();
    if (m_event) {
        const std::optional<Attendee> self = m_event->selfAttendee();
        // Without an attendee entry of the user's own this is false, so an event that has no
        // guests is not taken for an invitation.
        c.isGuestNotOrganizer = self && !self->organizer;
        c.hasMirrorGroup = m_event->mirrorGroup.has_value();
    }
    return c;
}

// An occurrence stays with its series and a copied event with its group, so neither can change its
// calendar; nor can an event whose changes are refused. A new event can always choose.
bool EventEditorModel::calendarIsFixed() const {
    return m_event && (m_event->recurringEventId.has_value() || m_event->mirrorGroup.has_value() ||
                       readOnlyRefusal().has_value());
}

// Speaks only for an event from a read-only file. Another refusal still fixes the calendar (see
// calendarIsFixed) but shows no note here.
std::optional<QString> EventEditorModel::readOnlyFileNote() const {
    if (!m_event || !m_event->readOnlyFile) {
        return std::nullopt;
    }
    return readOnlyRefusal();
}

// The account's address is given only where the calendar's name alone does not tell it from
// another writable one.
std::optional<QString> EventEditorModel::calendarAddressNote() const {
    const std::optional<CalendarInfo> target = targetCalendar();
    if (!target || !isCalendarNameAmbiguous(*target, writableCalendars(m_app.calendars.value()))) {
        return std::nullopt;
    }
    return target->accountEmail;
}

bool EventEditorModel::showsRecreationWarning() const {
    const std::optional<CalendarInfo> target = targetCalendar();
    return m_event && target && needsCopyAndDelete(*m_event, *target);
}

// Starts from an empty list, so whatever rules were there before are dropped; addRepeatRule keeps
// them.
void EventEditorModel::setOnlyRepeatRule(RecurrenceRule rule) {
    recurrences = EditorChoices::withRuleAdded({}, rule);
}

void EventEditorModel::addRepeatRule(RecurrenceRule rule) {
    recurrences = EditorChoices::withRuleAdded(recurrences.value(), rule);
}

void EventEditorModel::replaceRepeatRule(qsizetype index, RecurrenceRule rule) {
    recurrences = EditorChoices::withRuleReplaced(recurrences.value(), index, rule);
}

void EventEditorModel::removeRepeatRule(qsizetype index) {
    recurrences = EditorChoices::withRuleRemoved(recurrences.value(), index);
}
