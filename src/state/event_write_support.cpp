#include "state/event_write_support.h"

#include <QJsonArray>

namespace EventWrites {

namespace {

// A patch merges objects key by key: every nested value that must replace the stored one says so. Times
// switching between a date and a date-time clear the other form, and default reminders clear the
// stored overrides (Google refuses both at once).
QJsonObject replacingPatch(QJsonObject body) {
    for (const QString key : {QStringLiteral("start"), QStringLiteral("end")}) {
        if (!body.value(key).isObject()) {
            continue;
        }
        QJsonObject time = body.value(key).toObject();
        if (time.contains(QStringLiteral("date"))) {
            time.insert(QStringLiteral("dateTime"), QJsonValue::Null);
            time.insert(QStringLiteral("timeZone"), QJsonValue::Null);
        } else if (time.contains(QStringLiteral("dateTime"))) {
            time.insert(QStringLiteral("date"), QJsonValue::Null);
        }
        body.insert(key, time);
    }
    QJsonObject reminders = body.value(QStringLiteral("reminders")).toObject();
    if (reminders.value(QStringLiteral("useDefault")).toBool() &&
        !reminders.contains(QStringLiteral("overrides"))) {
        reminders.insert(QStringLiteral("overrides"), QJsonArray());
        body.insert(QStringLiteral("reminders"), reminders);
    }
    return body;
}

}  // namespace

QCoro::Task<> patchEvent(GoogleCalendarAPI& api, QString account, QString path,
                         GoogleCalendarAPI::QueryItems query, QJsonObject body) {
    co_await api.sendRequest(account, request("PATCH", std::move(path), std::move(query),
                                              compactJson(replacingPatch(std::move(body)))));
}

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

EventDraft withStoredProperties(EventDraft draft, const QJsonObject& stored, const QStringList& leftOut) {
    const QJsonObject kept = stored.value(QStringLiteral("extendedProperties"))
                                 .toObject()
                                 .value(QStringLiteral("private"))
                                 .toObject();
    if (!kept.isEmpty()) {
        QMap<QString, QString> properties;
        for (auto it = kept.constBegin(); it != kept.constEnd(); ++it) {
            if (!leftOut.contains(it.key())) {
                properties.insert(it.key(), it.value().toString());
            }
        }
        if (draft.privateProps) {
            properties.insert(*draft.privateProps);
        }
        draft.privateProps = properties;
    }
    const QJsonValue visibility = stored.value(QStringLiteral("visibility"));
    if (!draft.visibility && visibility.isString()) {
        draft.visibility = visibility.toString();
    }
    return draft;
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
