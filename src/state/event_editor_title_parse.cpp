// A new event's title read as a sentence while it is typed: what the parser finds fills the form at
// once, and the words it consumed leave the title when title editing ends or the event is saved.
// Nothing typed is lost: words naming a part of the schedule that the user set by hand stay.
#include "foundation/blank_trimming.h"
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "services/event_text_parser.h"
#include "state/event_editor_model.h"

#include <QSet>

#include <utility>

void EventEditorModel::applyTitleParse(const QString& text) {
    if (m_event) {
        return;
    }
    const QDateTime now = Clock::shared().now();
    const AppCalendar calendar = AppCalendar::current();
    // Each change is read afresh over the form as it would be without the title, so a word on its way to
    // another ("Wed" of "Wedding", "10a" of "10am") or typed and erased again leaves nothing behind.
    ScheduleHandEdits edits;
    edits.any = scheduleEdited.value();
    edits.time = m_timeEditedByHand;
    edits.allDay = m_allDayEditedByHand;
    m_titleSchedule.observe({isAllDay.value(), start.value(), end.value(), endEdited.value()}, edits,
                            calendar);
    m_titleRules.observe(recurrences.value());
    m_titlePlace.observe(location.value());
    m_titleAlert.observe(alert.value());
    m_titleZoom.observe(isZoomMeeting.value());
    const QList<Attendee> ownGuests = guestsUnderTitle();

    const EditorSchedule underTitle = m_titleSchedule.underTitle(calendar);
    // A title that names only a start keeps the form's length.
    const int minutes = int(m_titleSchedule.ownMinutes().value_or(defaultDurationMinutes()));
    // A title that names no date stays on the day the form holds; only on today does the parser place it
    // by itself (a time that has passed falls on tomorrow).
    const EventTextParser& parser = EventTextParser::shared();
    const ParsedEvent parsed = calendar.isSameDay(underTitle.start, now)
                                   ? parser.parse(text, now, calendar, minutes)
                                   : parser.parseForDay(text, now, calendar, minutes, underTitle.start);
    const TitleSchedule titled = scheduleFromTitle(underTitle, edits, parsed, calendar);
    bool unapplied = titled.leavesWordsUnapplied;
    writeSchedule(m_titleSchedule.apply(titled.schedule, parsed, calendar, unapplied));

    // A place, a guest, an alert or Zoom alone is no reason to touch the form: without a date, a time,
    // "all day" or a repetition the title names none of them.
    const bool namesAny = parsed.detectedDate || parsed.detectedTime || parsed.isAllDay ||
                          parsed.recurrence != RecurrenceRule::none;
    const auto named = [&unapplied, namesAny]<typename T>(const TitlePart<T>& part, bool names,
                                                          const T& value) -> std::optional<T> {
        if (!namesAny || !names) {
            return std::nullopt;
        }
        unapplied = unapplied || part.heldByHand();
        return value;
    };
    recurrences = m_titleRules.apply(named(m_titleRules, parsed.recurrence != RecurrenceRule::none,
                                           QList<RecurrenceRule>{parsed.recurrence}));
    location = m_titlePlace.apply(named(m_titlePlace, parsed.location && !parsed.location->isEmpty(),
                                        parsed.location.value_or(QString())));
    alert = m_titleAlert.apply(named(m_titleAlert, parsed.alertMinutes.has_value(),
                                     EventAlert::forReminderMinutes(parsed.alertMinutes)));
    // The title turns Zoom on while it asks for it; it never turns off a meeting the user switched on.
    isZoomMeeting = m_titleZoom.apply(named(m_titleZoom, parsed.isZoom && canCreateZoomMeeting(), true));
    applyTitleGuests(ownGuests, namesAny ? parsed.attendees : QStringList(), unapplied);

    if (!namesAny) {
        return;
    }
    titleParsed = parsed;
    titleParsedFrom = text;
    m_titleWordsUnapplied = unapplied;
}

QList<Attendee> EventEditorModel::guestsUnderTitle() {
    // The guests the title added last time and still listed are the title's; one the user removed since
    // stays removed.
    QList<Attendee> own;
    QSet<QString> listed;
    for (const Attendee& guest : attendees.value()) {
        const QString address = guest.email.toLower();
        listed.insert(address);
        if (!m_titleGuests.contains(address)) {
            own.append(guest);
        }
    }
    for (const QString& address : std::as_const(m_titleGuests)) {
        if (!listed.contains(address)) {
            m_titleGuestsRemovedByHand.insert(address);
        }
    }
    return own;
}

void EventEditorModel::applyTitleGuests(QList<Attendee> guests, const QStringList& addresses,
                                        bool& unapplied) {
    m_titleGuests.clear();
    QSet<QString> listed;
    for (const Attendee& guest : std::as_const(guests)) {
        listed.insert(guest.email.toLower());
    }
    for (const QString& address : addresses) {
        const QString key = address.toLower();
        if (m_titleGuestsRemovedByHand.contains(key)) {
            unapplied = true;
            continue;
        }
        if (listed.contains(key)) {
            continue;  // named twice, or added by hand already
        }
        listed.insert(key);
        m_titleGuests.insert(key);
        Attendee guest;
        guest.email = address;
        guests.append(guest);
    }
    if (guests != attendees.value()) {
        attendees = guests;
    }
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
    // The consumed words leave the title; what they set stays in the form as its own.
    m_titleSchedule.settle();
    m_titleRules.settle();
    m_titlePlace.settle();
    m_titleAlert.settle();
    m_titleZoom.settle();
    m_titleGuests.clear();
    summary = cleaned;
    titleParsed = std::nullopt;
    titleParsedFrom = QString();
}
