// The people of an event in the editor: the guest list, which is sent when the event is saved, and
// the user's own reply to an invitation, which is sent at once.
#include "foundation/blank_trimming.h"
#include "state/event_editor_actions.h"
#include "state/event_editor_model.h"

#include <QPointer>

#include <algorithm>

bool EventEditorModel::canAddAttendee() const {
    return !trimmedOfSpacesAndTabs(newAttendeeEmail.value()).isEmpty();
}

bool EventEditorModel::addAttendee() {
    const QString address = trimmedWhere(newAttendeeEmail.value(), [](QChar c) {
                                return isSpaceOrTab(c) || isLineBreak(c);
                            }).toLower();
    if (!address.contains(u'@') || !address.contains(u'.')) {
        return false;
    }
    const QList<Attendee>& guests = attendees.value();
    if (std::any_of(guests.cbegin(), guests.cend(),
                    [&](const Attendee& guest) { return guest.email.toLower() == address; })) {
        return false;
    }
    Attendee guest;
    guest.email = address;
    attendees = QList<Attendee>(guests) << guest;
    newAttendeeEmail = QString();
    return true;
}

void EventEditorModel::removeAttendee(const Attendee& guest) {
    QList<Attendee> guests = attendees.value();
    guests.removeIf([&](const Attendee& entry) { return entry.email == guest.email; });
    attendees = guests;
}

QCoro::Task<> EventEditorModel::sendReply(AttendeeResponse response) {
    if (!m_event || saving.value() || refuseReadOnly()) {
        co_return;
    }
    QPointer<EventEditorModel> self(this);
    startSaving(m_event->provider == CalendarProvider::eventKit);
    // The event as stored: the form's own edits are not part of a reply.
    const bool sent = co_await m_actions.respondToEvent(*m_event, response);
    if (self) {
        finishWrite(sent);
    }
}
