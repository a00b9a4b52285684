// The JSON body of a Google event insert or full update.
#include "logic/mirror_planner.h"
#include "services/google_calendar_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {

QJsonObject guestValue(const Attendee& attendee) {
    QJsonObject guest{{QStringLiteral("email"), attendee.email}};
    if (attendee.displayName && !attendee.displayName->isEmpty()) {
        guest.insert(QStringLiteral("displayName"), *attendee.displayName);
    }
    if (attendee.optional) {
        guest.insert(QStringLiteral("optional"), true);
    }
    return guest;
}

// A fresh conference request id in the standard upper-case UUID form.
QString newRequestId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace

QString GoogleCalendarAPI::newEventId() {
    return QUuid::createUuid().toString(QUuid::Id128);
}

QByteArray GoogleCalendarAPI::makeEventBody(const EventDraft& draft,
                                            const std::optional<QStringList>& recurrence) {
    QJsonObject body;
    if (draft.id) {
        body.insert(QStringLiteral("id"), *draft.id);
    }
    body.insert(QStringLiteral("summary"), draft.summary);
    if (draft.description && !draft.description->isEmpty()) {
        body.insert(QStringLiteral("description"), *draft.description);
    }
    if (draft.location && !draft.location->isEmpty()) {
        body.insert(QStringLiteral("location"), *draft.location);
    }

    // The same objects the mirrored copies are moved with.
    const QJsonObject times = MirrorPlanner::googleEventTimes(draft);
    body.insert(QStringLiteral("start"), times.value(QStringLiteral("start")));
    body.insert(QStringLiteral("end"), times.value(QStringLiteral("end")));

    const QStringList lines = recurrence ? *recurrence : draft.recurrence.value_or(QStringList());
    if (!lines.isEmpty()) {
        body.insert(QStringLiteral("recurrence"), QJsonArray::fromStringList(lines));
    }

    if (!draft.attendees.isEmpty()) {
        QJsonArray guests;
        for (const Attendee& attendee : draft.attendees) {
            guests.append(guestValue(attendee));
        }
        body.insert(QStringLiteral("attendees"), guests);
    }

    if (draft.addGoogleMeet) {
        body.insert(
            QStringLiteral("conferenceData"),
            QJsonObject{
                {QStringLiteral("createRequest"),
                 QJsonObject{{QStringLiteral("requestId"), newRequestId()},
                             {QStringLiteral("conferenceSolutionKey"),
                              QJsonObject{{QStringLiteral("type"), QStringLiteral("hangoutsMeet")}}}}}});
    }

    if (draft.visibility) {
        body.insert(QStringLiteral("visibility"), *draft.visibility);
    }

    if (draft.privateProps && !draft.privateProps->isEmpty()) {
        QJsonObject properties;
        for (auto it = draft.privateProps->constBegin(); it != draft.privateProps->constEnd(); ++it) {
            properties.insert(it.key(), it.value());
        }
        body.insert(QStringLiteral("extendedProperties"),
                    QJsonObject{{QStringLiteral("private"), properties}});
    }

    if (draft.reminderMinutes) {
        QJsonArray overrides;
        for (const qint64 minutes : *draft.reminderMinutes) {
            overrides.append(QJsonObject{{QStringLiteral("method"), QStringLiteral("popup")},
                                         {QStringLiteral("minutes"), minutes}});
        }
        body.insert(QStringLiteral("reminders"), QJsonObject{{QStringLiteral("useDefault"), false},
                                                             {QStringLiteral("overrides"), overrides}});
    } else {
        body.insert(QStringLiteral("reminders"), QJsonObject{{QStringLiteral("useDefault"), true}});
    }

    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}
