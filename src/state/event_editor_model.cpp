// The event editor's state: what it was opened on, the values it derives, how it fills itself and how
// it turns into the draft that is saved.
#include "state/event_editor_model.h"

#include "foundation/blank_trimming.h"
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/html_to_text.h"
#include "foundation/text_chooser.h"
#include "logic/calendar_choice_groups.h"
#include "services/google_calendar_api.h"
#include "state/app_state.h"
#include "state/event_editor_actions.h"

#include <algorithm>

namespace {

// Compared with CalendarInfo::calendarKey() in targetCalendar(), so both must be built the same
// way, or an existing event would not find its calendar.
QString keyOf(const CalendarEvent& event) {
    return event.accountEmail + QStringLiteral("::") + event.calendarId;
}

}  // namespace

// Only sets up the model: the fields are filled by loadInitialState(), and until then start and
// end merely hold the present moment. Actions passed in are not owned and must outlive the model;
// without them it makes its own. Since m_actions is bound to *m_ownActions, m_ownActions must be
// declared before it.
EventEditorModel::EventEditorModel(AppState& app, std::optional<CalendarEvent> event, QDateTime initialDate,
                                   NewEventTime initialTime, std::optional<ParsedEvent> prefill,
                                   EventEditorActions* actions, QObject* parent)
    : QObject(parent),
      start(*this, &EventEditorModel::scheduleChanged, Clock::shared().now()),
      end(*this, &EventEditorModel::scheduleChanged, Clock::shared().now()),
      m_app(app),
      m_event(std::move(event)),
      m_initialDate(std::move(initialDate)),
      m_initialTime(initialTime),
      m_prefill(std::move(prefill)),
      m_ownActions(actions ? nullptr : std::make_unique<AppStateEditorActions>(app)),
      m_actions(actions ? *actions : *m_ownActions),
      m_newEventId(GoogleCalendarAPI::newEventId()) {
    // The calendar's tint and name and the meeting switches follow the state.
    connect(&app, &AppState::calendarsChanged, this,
            [this] { announce(&EventEditorModel::calendarChanged); });
    connect(&app, &AppState::zoomChanged, this, [this] { announce(&EventEditorModel::meetingChanged); });
    // The overlap check follows the schedule and every new list of loaded events; the calendar, the
    // title and the guests play no part in it.
    connect(this, &EventEditorModel::scheduleChanged, this, [this] {
        // Off while the form is being filled and while moveToSlot() sets both ends, so that no
        // check runs on a half-written range.
        if (m_checksConflicts) {
            recheckConflicts();
        }
    });
    connect(&app, &AppState::eventsChanged, this, [this] {
        // Part of conflictKey(): without a new number, a changed list of events under the same
        // schedule would look already checked. It is counted even while checks are off, so the
        // next check sees the change.
        ++m_eventsGeneration;
        if (m_checksConflicts) {
            recheckConflicts();
        }
    });
}

EventEditorModel::~EventEditorModel() = default;

// Sends the particular signal first and the general one after it, so listeners of changed() run
// once those of the particular signal have been called.
void EventEditorModel::announce(void (EventEditorModel::*signal)()) {
    Q_EMIT(this->*signal)();
    Q_EMIT changed();
}

int EventEditorModel::defaultDurationMinutes() const {
    // A setting of 0 or less would give an event without length, so five minutes is the least.
    return std::max(m_app.defaultEventDurationMinutes.value(), 5);
}

// ---- derived values

std::optional<MeetingLink> EventEditorModel::existingMeetingLink() const {
    if (!m_event) {
        return std::nullopt;
    }
    return MeetingLink::detect(m_event->description, m_event->location, m_event->conferenceUrl);
}

// The chosen calendar decides. Only when it is not listed does the event's own provider count, and
// a new event without a calendar is not local.
bool EventEditorModel::targetIsLocal() const {
    if (const std::optional<CalendarInfo> calendar = targetCalendar()) {
        return calendar->provider == CalendarProvider::eventKit;
    }
    return m_event && m_event->provider == CalendarProvider::eventKit;
}

// A new event without a calendar (a new user) has no Google calendar to ask for a link; an existing
// event whose calendar is no longer listed is written where it is.
bool EventEditorModel::canAddGoogleMeet() const {
    const bool hasTarget = m_event.has_value() || targetCalendar().has_value();
    return hasTarget && !existingMeetingLink() && !isZoomMeeting.value() && !targetIsLocal();
}

// Zoom and Google Meet exclude each other: each is offered only while the other's switch is off.
// Unlike Meet, Zoom needs no calendar to be chosen yet.
bool EventEditorModel::canCreateZoomMeeting() const {
    return m_app.zoomConfigured.value() && !existingMeetingLink() && !addGoogleMeet.value() &&
           !targetIsLocal();
}

// None when no calendar is chosen and also when the chosen one is no longer listed, so callers
// need an answer for both.
std::optional<CalendarInfo> EventEditorModel::targetCalendar() const {
    for (const CalendarInfo& calendar : m_app.calendars.value()) {
        if (calendar.calendarKey() == targetCalendarKey.value()) {
            return calendar;
        }
    }
    return std::nullopt;
}

std::optional<QString> EventEditorModel::calendarColorHex() const {
    if (const std::optional<CalendarInfo> calendar = targetCalendar()) {
        return calendar->backgroundColorHex.value_or(kDefaultEventColorHex);
    }
    if (!m_event) {
        return std::nullopt;
    }
    return m_event->colorHex.value_or(kDefaultEventColorHex);
}

QString EventEditorModel::calendarName() const {
    if (const std::optional<CalendarInfo> calendar = targetCalendar()) {
        return calendar->summary;
    }
    if (!m_event) {
        return L(QStringLiteral("カレンダーを選択"), QStringLiteral("Choose a calendar"));
    }
    return L(QStringLiteral("カレンダー"), QStringLiteral("Calendar"));
}

// ---- filling the state

void EventEditorModel::loadInitialState() {
    // The order matters: the loaded values are recorded once the form is filled, and the checks
    // are switched on after that, so that filling start and end costs one overlap check instead of
    // several.
    fillInitialState();
    m_loadedValues = formValues();
    m_checksConflicts = true;
    recheckConflicts();
}

void EventEditorModel::fillInitialState() {
    const AppCalendar calendar = AppCalendar::current();
    if (m_event) {
        const CalendarEvent& event = *m_event;
        summary = event.summary;
        location = event.location.value_or(QString());
        notes = htmlToPlainText(event.description.value_or(QString()));
        isAllDay = event.isAllDay;
        start = event.start;
        QDateTime shownEnd = event.end;
        if (event.isAllDay) {
            // Stored: the day after the last day; shown: the last day itself.
            const QDateTime lastDay = calendar.addDays(event.end, -1);
            // An event stored as ending on 12 May shows 11 May. If the day cannot be worked out,
            // the stored end is shown.
            if (lastDay.isValid()) {
                shownEnd = lastDay;
            }
        }
        end = shownEnd;
        targetCalendarKey = keyOf(event);
        alert = EventAlert::forReminderMinutes(event.reminderMinutes);
        attendees = event.attendees;
        // Taken from the fields after filling, in the form they show, so that buildDraft() can
        // tell an untouched field from an edited one. The repeat rules are not filled for an
        // existing event, so its draft carries none unless one is added.
        m_loadedNotes = notes.value();
        m_loadedAlert = alert.value();
        return;
    }
    if (m_prefill) {
        const ParsedEvent& parsed = *m_prefill;
        summary = parsed.title;
        location = parsed.location.value_or(QString());
        isAllDay = parsed.isAllDay;
        start = parsed.start;
        end = std::max(parsed.end, parsed.start);
        // Makes startChanged() keep the length the prefill gave instead of going back to the
        // default one.
        endEdited = true;
        recurrences = parsed.recurrence == RecurrenceRule::none ? QList<RecurrenceRule>()
                                                                : QList<RecurrenceRule>{parsed.recurrence};
        isZoomMeeting = parsed.isZoom;
        alert = EventAlert::forReminderMinutes(parsed.alertMinutes);
        QList<Attendee> guests;
        for (const QString& address : parsed.attendees) {
            Attendee guest;
            guest.email = address;
            guests.append(guest);
        }
        attendees = guests;
        targetCalendarKey = defaultTargetCalendar();
        return;
    }
    start = m_initialTime == NewEventTime::initialDate ? m_initialDate : startAtEditorsHour();
    end = start.value().addSecs(qint64(defaultDurationMinutes()) * 60);
    targetCalendarKey = defaultTargetCalendar();
}

// 10:00 on the initial date's day; today the next full hour, but not before 9:00.
QDateTime EventEditorModel::startAtEditorsHour() const {
    const AppCalendar calendar = AppCalendar::current();
    const QDateTime now = Clock::shared().now();
    QDate day = calendar.dateOf(m_initialDate);
    int hour = 10;
    if (calendar.isSameDay(m_initialDate, now)) {
        // At 14:20 this gives 15, at 6:10 it gives 9, and at 23:30 it gives 24, which is no hour
        // of the day and is turned into 0:00 of the next day below. The hour is read in the
        // calendar's zone, the one the start is built in.
        hour = std::max(now.toTimeZone(calendar.zone()).time().hour() + 1, 9);
        if (hour == 24) {
            // The next full hour after 23:00 is midnight of the next day.
            day = day.addDays(1);
            hour = 0;
        }
    }
    const QDateTime first = calendar.wallClockTime(day, hour, 0);
    return first.isValid() ? first : m_initialDate;
}

// Prefers the primary calendar of the default account, then the first writable calendar; the key
// is empty when there is none.
QString EventEditorModel::defaultTargetCalendar() const {
    // Only calendars that take writes: a read-only first calendar would refuse the new event.
    if (const std::optional<QString>& account = m_app.defaultAccount.value()) {
        for (const CalendarInfo& calendar : writableCalendars(m_app.calendars.value())) {
            if (calendar.accountEmail == *account && calendar.primary) {
                return calendar.calendarKey();
            }
        }
    }
    const std::optional<CalendarInfo> first = m_app.firstWritableCalendar();
    return first ? first->calendarKey() : QString();
}

void EventEditorModel::startChanged(const QDateTime& newStart) {
    // Read before start is overwritten, since the length to keep is measured from it.
    const QDateTime oldStart = start.value();
    start = newStart;
    if (isAllDay.value()) {
        if (end.value() < newStart) {
            end = newStart;
        }
        return;
    }
    if (isEditing() || endEdited.value()) {
        // Keeps the length: 10:00 to 11:30 moved to 13:00 ends at 14:30. An end that lay before
        // the old start counts as length 0, so the new end falls on the new start.
        end = newStart.addSecs(std::max<qint64>(oldStart.secsTo(end.value()), 0));
        return;
    }
    end = newStart.addSecs(qint64(defaultDurationMinutes()) * 60);
}

void EventEditorModel::editStart(const QDateTime& newStart) {
    const AppCalendar calendar = AppCalendar::current();
    // Compared before startChanged() replaces the start. Picking another day at the same time does
    // not count as setting the time by hand.
    if (!isAllDay.value() && calendar.timeOf(newStart) != calendar.timeOf(start.value())) {
        m_timeEditedByHand = true;
    }
    startChanged(newStart);
    scheduleEdited = true;
}

// The end is taken as given, even before the start: the overlap check then finds nothing, and
// buildDraft() raises the end to the start.
void EventEditorModel::editEnd(const QDateTime& newEnd) {
    end = newEnd;
    endEdited = true;
    m_timeEditedByHand = true;
    scheduleEdited = true;
}

void EventEditorModel::editAllDay(bool allDay) {
    isAllDay = allDay;
    m_allDayEditedByHand = true;
    scheduleEdited = true;
}

EventDraft EventEditorModel::buildDraft() const {
    EventDraft draft;
    draft.summary = trimmedOfSpacesAndTabs(summary.value());
    // The field holds plain text, so writing it back untouched would lose the stored markup.
    // Edited notes are saved as the plain text typed, and emptied ones leave the description
    // unset.
    if (m_event && notes.value() == m_loadedNotes) {
        draft.description = m_event->description;  // as stored, markup and all
    } else if (!notes->isEmpty()) {
        draft.description = notes.value();
    }
    if (!location->isEmpty()) {
        draft.location = location.value();
    }
    draft.start = start.value();
    // For an all-day event this is the last day itself, as shown in the form, not the day after
    // it.
    draft.end = std::max(end.value(), start.value());
    draft.isAllDay = isAllDay.value();
    if (!recurrences->isEmpty()) {
        QStringList lines;
        for (const RecurrenceRule rule : recurrences.value()) {
            // A rule that gives no line for this start is left out.
            if (const std::optional<QString> line = rrule(rule, start.value())) {
                lines.append(*line);
            }
        }
        draft.recurrence = lines;
    }
    if (m_event && alert.value() == m_loadedAlert) {
        draft.reminderMinutes = m_event->reminderMinutes;  // every alert the event has, not the one shown
    } else if (m_event) {
        // The alert shown is the one changed; the event's other alerts, never shown, stay.
        draft.reminderMinutes = alert->reminderMinutesReplacingShown(m_event->reminderMinutes);
    } else {
        draft.reminderMinutes = alert->reminderMinutes();
    }
    draft.attendees = attendees.value();
    // Asked again here because the switch may still be on from before the target became a calendar
    // that cannot have a Meet link.
    draft.addGoogleMeet = addGoogleMeet.value() && canAddGoogleMeet();
    if (!m_event) {
        // Made once with the model, so every draft of this editor names the same new event, also
        // when saving is tried again.
        draft.id = m_newEventId;
    }
    return draft;
}
