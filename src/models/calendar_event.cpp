#include "models/calendar_event.h"

#include "foundation/text_chooser.h"
#include "models/strict_json.h"
#include "models/value_hash.h"

QString toRaw(AttendeeResponse response) {
    switch (response) {
        case AttendeeResponse::needsAction:
            return QStringLiteral("needsAction");
        case AttendeeResponse::accepted:
            return QStringLiteral("accepted");
        case AttendeeResponse::declined:
            return QStringLiteral("declined");
        case AttendeeResponse::tentative:
            return QStringLiteral("tentative");
    }
    return {};
}

template <>
std::optional<AttendeeResponse> fromRaw<AttendeeResponse>(const QString& raw) {
    for (const AttendeeResponse response : {AttendeeResponse::needsAction, AttendeeResponse::accepted,
                                            AttendeeResponse::declined, AttendeeResponse::tentative}) {
        if (toRaw(response) == raw) {
            return response;
        }
    }
    return std::nullopt;
}

size_t qHash(AttendeeResponse response, size_t seed) {
    return qHash(toRaw(response), seed);
}

QString label(AttendeeResponse response) {
    switch (response) {
        case AttendeeResponse::needsAction:
            return L(QStringLiteral("未回答"), QStringLiteral("No reply"));
        case AttendeeResponse::accepted:
            return L(QStringLiteral("承諾"), QStringLiteral("Going"));
        case AttendeeResponse::declined:
            return L(QStringLiteral("辞退"), QStringLiteral("Not going"));
        case AttendeeResponse::tentative:
            return L(QStringLiteral("仮承諾"), QStringLiteral("Maybe"));
    }
    return {};
}

QString Attendee::displayLabel() const {
    if (displayName && !displayName->isEmpty()) {
        return *displayName;
    }
    const QStringList pieces = email.split(u'@', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? email : pieces.first();
}

size_t qHash(const Attendee& attendee, size_t seed) {
    return ValueHasher(seed)
        .add(attendee.email)
        .add(attendee.displayName)
        .add(attendee.responseStatus)
        .add(attendee.optional)
        .add(attendee.isSelf)
        .add(attendee.organizer)
        .result();
}

QSet<QString> guestAddresses(const QList<Attendee>& attendees) {
    QSet<QString> addresses;
    for (const Attendee& attendee : attendees) {
        addresses.insert(attendee.email.toLower());
    }
    return addresses;
}

QJsonObject toJson(const Attendee& attendee) {
    QJsonObject object{{QStringLiteral("email"), attendee.email}};
    StrictJsonWriter::putOptional(object, QStringLiteral("displayName"), attendee.displayName);
    object.insert(QStringLiteral("responseStatus"), toRaw(attendee.responseStatus));
    object.insert(QStringLiteral("optional"), attendee.optional);
    object.insert(QStringLiteral("isSelf"), attendee.isSelf);
    object.insert(QStringLiteral("organizer"), attendee.organizer);
    return object;
}

template <>
std::optional<Attendee> fromJson<Attendee>(const QJsonObject& object) {
    StrictJsonReader reader(object);
    Attendee attendee{
        reader.text(QStringLiteral("email")),
        reader.optionalText(QStringLiteral("displayName")),
        reader.rawValue<AttendeeResponse>(QStringLiteral("responseStatus")),
        reader.flag(QStringLiteral("optional")),
        reader.flag(QStringLiteral("isSelf")),
        reader.flag(QStringLiteral("organizer")),
    };
    if (!reader.ok()) {
        return std::nullopt;
    }
    return attendee;
}

QString CalendarEvent::eventKey() const {
    return accountEmail + QStringLiteral("::") + calendarId + QStringLiteral("::") + id;
}

std::optional<Attendee> CalendarEvent::selfAttendee() const {
    for (const Attendee& attendee : attendees) {
        if (attendee.isSelf) {
            return attendee;
        }
    }
    return std::nullopt;
}

std::optional<ResponseStatusMark> CalendarEvent::responseStatusMark() const {
    if (const std::optional<Attendee> self = selfAttendee()) {
        switch (self->responseStatus) {
            case AttendeeResponse::needsAction:
                return ResponseStatusMark{QStringLiteral("exclamationmark.circle.fill"),
                                          colorFromHex(QStringLiteral("#FF9500"))};
            case AttendeeResponse::accepted:
                return ResponseStatusMark{QStringLiteral("checkmark.circle.fill"),
                                          colorFromHex(QStringLiteral("#34C759"))};
            case AttendeeResponse::declined:
                return ResponseStatusMark{QStringLiteral("xmark.circle.fill"),
                                          colorFromHex(QStringLiteral("#FF3B30"))};
            case AttendeeResponse::tentative:
                return ResponseStatusMark{QStringLiteral("questionmark.circle.fill"),
                                          colorFromHex(QStringLiteral("#FF9500"))};
        }
    }
    if (!attendees.isEmpty()) {
        return ResponseStatusMark{QStringLiteral("person.2.fill"), std::nullopt};
    }
    return std::nullopt;
}

size_t qHash(const CalendarEvent& event, size_t seed) {
    return ValueHasher(seed)
        .add(event.id)
        .add(event.calendarId)
        .add(event.accountEmail)
        .add(event.summary)
        .add(event.description)
        .add(event.location)
        .add(event.start)
        .add(event.end)
        .add(event.isAllDay)
        .add(event.htmlLink)
        .add(event.colorHex)
        .add(event.recurringEventId)
        .add(event.reminderMinutes)
        .add(event.attendees)
        .add(event.conferenceUrl)
        .add(event.mirrorGroup)
        .add(event.provider)
        .add(event.etag)
        .add(event.originalStartTime)
        .add(event.readOnlyFile)
        .result();
}

QJsonObject toJson(const EventTemplate& eventTemplate) {
    QJsonObject object{{QStringLiteral("id"), eventTemplate.id},
                       {QStringLiteral("name"), eventTemplate.name},
                       {QStringLiteral("title"), eventTemplate.title},
                       {QStringLiteral("durationMinutes"), eventTemplate.durationMinutes}};
    StrictJsonWriter::putOptional(object, QStringLiteral("location"), eventTemplate.location);
    object.insert(QStringLiteral("isAllDay"), eventTemplate.isAllDay);
    object.insert(QStringLiteral("isZoom"), eventTemplate.isZoom);
    return object;
}

template <>
std::optional<EventTemplate> fromJson<EventTemplate>(const QJsonObject& object) {
    StrictJsonReader reader(object);
    EventTemplate eventTemplate{
        reader.text(QStringLiteral("id")),
        reader.text(QStringLiteral("name")),
        reader.text(QStringLiteral("title")),
        reader.integer(QStringLiteral("durationMinutes")),
        reader.optionalText(QStringLiteral("location")),
        reader.flag(QStringLiteral("isAllDay")),
        reader.flag(QStringLiteral("isZoom")),
    };
    if (!reader.ok()) {
        return std::nullopt;
    }
    return eventTemplate;
}
