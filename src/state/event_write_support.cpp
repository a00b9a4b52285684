#include "state/event_write_support.h"

#include <QJsonArray>

namespace EventWrites {

QCoro::Task<QByteArray> postEvent(GoogleCalendarAPI& api, QString account, QString calendarId,
                                  EventDraft draft, GoogleCalendarAPI::QueryItems query) {
    co_return co_await api.sendRequest(
        account, request("POST", GoogleCalendarAPI::eventsPath(calendarId), std::move(query),
                         GoogleCalendarAPI::makeEventBody(draft)));
}

QCoro::Task<> putOverStored(GoogleCalendarAPI& api, QString account, QString calendarId, QString eventId,
                            EventDraft sent, GoogleCalendarAPI::QueryItems query) {
    const QJsonObject stored = co_await api.getEventJson(account, calendarId, eventId);
    const QJsonObject body =
        GoogleCalendarAPI::mergeEventBody(stored, jsonObject(GoogleCalendarAPI::makeEventBody(sent)));
    co_await api.sendRequest(account, request("PUT", GoogleCalendarAPI::eventPath(calendarId, eventId),
                                              std::move(query), compactJson(body)));
}

EventDraft mirrorMemberDraft(const CalendarEvent& event, const QJsonObject& stored) {
    EventDraft draft = draftFromEvent(event);
    const QJsonObject properties = stored.value(QStringLiteral("extendedProperties"))
                                       .toObject()
                                       .value(QStringLiteral("private"))
                                       .toObject();
    QMap<QString, QString> tags;
    for (const QString& key : {GoogleCalendarAPI::kMirrorGroupKey, GoogleCalendarAPI::kMirrorRoleKey}) {
        if (properties.value(key).isString()) {
            tags.insert(key, properties.value(key).toString());
        }
    }
    if (!tags.isEmpty()) {
        draft.privateProps = tags;
    }
    QStringList rules;
    for (const QJsonValue& line : stored.value(QStringLiteral("recurrence")).toArray()) {
        rules.append(line.toString());
    }
    if (!rules.isEmpty()) {
        draft.recurrence = rules;
    }
    const QJsonValue visibility = stored.value(QStringLiteral("visibility"));
    if (visibility.isString()) {
        draft.visibility = visibility.toString();
    }
    return draft;
}

}  // namespace EventWrites
