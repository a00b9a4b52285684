#include "logic/stored_event_changes.h"

#include <QSet>

namespace {

// An absent text and an empty one say the same: nothing written.
bool sameText(const std::optional<QString>& a, const std::optional<QString>& b) {
    return a.value_or(QString()) == b.value_or(QString());
}

bool sameTimes(const EventDraft& a, const EventDraft& b) {
    return a.isAllDay == b.isAllDay && a.start == b.start && a.end == b.end;
}

QSet<QString> guestAddresses(const QList<Attendee>& attendees) {
    QSet<QString> addresses;
    for (const Attendee& attendee : attendees) {
        addresses.insert(attendee.email.toLower());
    }
    return addresses;
}

// The alerts the store holds, less those the user took away and with those the user added; alerts of
// another program's that the user never saw stay.
QList<qint64> alertsOverStored(const QList<qint64>& readAs, const QList<qint64>& edited,
                               const QList<qint64>& stored) {
    QList<qint64> merged;
    for (const qint64 minutes : stored) {
        if (!readAs.contains(minutes) || edited.contains(minutes)) {
            merged.append(minutes);
        }
    }
    for (const qint64 minutes : edited) {
        if (!readAs.contains(minutes) && !stored.contains(minutes)) {
            merged.append(minutes);
        }
    }
    return merged;
}

}  // namespace

EventDraft draftOverStoredEvent(const EventDraft& readAs, const EventDraft& edited,
                                const EventDraft& stored) {
    EventDraft merged = edited;
    if (edited.summary == readAs.summary) {
        merged.summary = stored.summary;
    }
    if (sameText(edited.description, readAs.description)) {
        merged.description = stored.description;
    }
    if (sameText(edited.location, readAs.location)) {
        merged.location = stored.location;
    }
    if (sameTimes(edited, readAs)) {
        merged.start = stored.start;
        merged.end = stored.end;
        merged.isAllDay = stored.isAllDay;
    }
    if (edited.reminderMinutes == readAs.reminderMinutes) {
        merged.reminderMinutes = std::nullopt;
    } else if (edited.reminderMinutes) {
        merged.reminderMinutes =
            alertsOverStored(readAs.reminderMinutes.value_or(QList<qint64>()), *edited.reminderMinutes,
                             stored.reminderMinutes.value_or(QList<qint64>()));
    }
    if (guestAddresses(edited.attendees) == guestAddresses(readAs.attendees)) {
        merged.attendees = stored.attendees;
    }
    return merged;
}
