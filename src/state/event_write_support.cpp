#include "state/event_write_support.h"

#include "foundation/app_time_zone.h"
#include "services/calendar_api_error.h"
#include "services/oauth_manager.h"

#include <QJsonArray>
#include <QSet>

namespace EventWrites {

QTimeZone seriesRulesZone(const QJsonObject& series, bool allDay) {
    const QString name =
        series.value(QStringLiteral("start")).toObject().value(QStringLiteral("timeZone")).toString();
    const QTimeZone zone(name.toUtf8());
    return !allDay && !name.isEmpty() && zone.isValid() ? zone : appTimeZone();
}

namespace {

// A patch merges objects key by key: every nested value that must replace the stored one says so. Times
// switching between a date and a date-time clear the other form, and default reminders clear the
// stored overrides (Google refuses both at once).
QJsonObject replacingPatch(QJsonObject body) {
    for (const QString& key : {QStringLiteral("start"), QStringLiteral("end")}) {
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

GoogleCalendarAPI::Request patchRequest(QString path, GoogleCalendarAPI::QueryItems query, QJsonObject body,
                                        std::optional<QString> etag) {
    GoogleCalendarAPI::Request patch =
        request("PATCH", std::move(path), std::move(query), compactJson(replacingPatch(std::move(body))));
    patch.ifMatch = std::move(etag);
    return patch;
}

}  // namespace

QCoro::Task<QByteArray> sendUntilAnswered(GoogleCalendarAPI& api, QString account,
                                          GoogleCalendarAPI::Request request, int attempts) {
    std::exception_ptr failure;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        failure = nullptr;
        try {
            co_return co_await api.sendRequest(account, request);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!OAuthManager::isNetworkError(failure)) {
            break;
        }
    }
    std::rethrow_exception(failure);
}

QCoro::Task<QByteArray> patchEvent(GoogleCalendarAPI& api, QString account, QString path,
                                   GoogleCalendarAPI::QueryItems query, QJsonObject body,
                                   std::optional<QString> etag) {
    co_return co_await api.sendRequest(
        account, patchRequest(std::move(path), std::move(query), std::move(body), std::move(etag)));
}

QCoro::Task<QByteArray> patchUntilAnswered(GoogleCalendarAPI& api, QString account, QString path,
                                           GoogleCalendarAPI::QueryItems query, QJsonObject body,
                                           std::optional<QString> etag) {
    co_return co_await sendUntilAnswered(
        api, account, patchRequest(std::move(path), std::move(query), std::move(body), std::move(etag)));
}

QJsonObject changedFields(const std::optional<EventDraft>& from, const EventDraft& to) {
    const QJsonObject target = jsonObject(GoogleCalendarAPI::makeEventBody(to));
    const QJsonObject source = from ? jsonObject(GoogleCalendarAPI::makeEventBody(*from)) : QJsonObject();
    const auto differs = [&](const QString& key) { return !from || source.value(key) != target.value(key); };
    QJsonObject patch;
    const QString summary = QStringLiteral("summary");
    if (differs(summary)) {
        patch.insert(summary, target.value(summary));
    }
    // Absent in a body: cleared.
    const std::pair<const char*, QJsonValue> clearable[] = {
        {"description", QString()}, {"location", QString()}, {"attendees", QJsonArray()}};
    for (const auto& [name, cleared] : clearable) {
        const QString key = QString::fromLatin1(name);
        if (differs(key)) {
            patch.insert(key, target.contains(key) ? target.value(key) : cleared);
        }
    }
    const QString start = QStringLiteral("start");
    const QString end = QStringLiteral("end");
    if (differs(start) || differs(end)) {
        patch.insert(start, target.value(start));
        patch.insert(end, target.value(end));
    }
    const QString reminders = QStringLiteral("reminders");
    if (differs(reminders)) {
        patch.insert(reminders, target.value(reminders));
    }
    const QString recurrence = QStringLiteral("recurrence");
    if (from && differs(recurrence)) {
        patch.insert(recurrence, target.contains(recurrence) ? target.value(recurrence) : QJsonArray());
    }
    for (const QString& key : {QStringLiteral("visibility"), QStringLiteral("conferenceData"),
                               QStringLiteral("extendedProperties")}) {
        if (target.contains(key) && (key != QLatin1String("visibility") || differs(key))) {
            patch.insert(key, target.value(key));
        }
    }
    return patch;
}

QJsonObject withStoredReminderMethods(QJsonObject body,
                                      const std::optional<GoogleCalendarAPI::GReminders>& stored) {
    QJsonObject reminders = body.value(QStringLiteral("reminders")).toObject();
    if (!stored || !stored->overrides || !reminders.value(QStringLiteral("overrides")).isArray()) {
        return body;
    }
    QList<GoogleCalendarAPI::GOverride> unused = *stored->overrides;
    QJsonArray overrides;
    for (const QJsonValue& value : reminders.value(QStringLiteral("overrides")).toArray()) {
        QJsonObject alert = value.toObject();
        const qint64 minutes = alert.value(QStringLiteral("minutes")).toInteger();
        const auto same = std::find_if(unused.begin(), unused.end(), [minutes](const auto& kept) {
            return kept.minutes == minutes && kept.method && !kept.method->isEmpty();
        });
        if (same != unused.end()) {
            alert.insert(QStringLiteral("method"), *same->method);
            unused.erase(same);
        }
        overrides.append(alert);
    }
    reminders.insert(QStringLiteral("overrides"), overrides);
    body.insert(QStringLiteral("reminders"), reminders);
    return body;
}

bool hasStatus(const std::exception_ptr& failure, int status) {
    if (!failure) {
        return false;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const CalendarAPIError& error) {
        return error.kind() == CalendarAPIError::Kind::http && error.status() == status;
    } catch (...) {
        return false;
    }
}

std::optional<QString> etagOf(const QByteArray& answer) {
    const QJsonValue etag = jsonObject(answer).value(QStringLiteral("etag"));
    return etag.isString() ? std::optional<QString>(etag.toString()) : std::nullopt;
}

namespace {

// New events whose insert got no answer: the event may exist all the same. Keys "account::calendar::id".
QSet<QString>& unansweredInserts() {
    static QSet<QString> keys;
    return keys;
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> existingEvent(GoogleCalendarAPI& api, QString account,
                                                     QString calendarId, QString eventId) {
    QJsonObject stored;
    try {
        stored = co_await api.getEventJson(account, calendarId, eventId);
    } catch (...) {
        if (!hasStatus(std::current_exception(), 404)) {
            throw;
        }
        co_return std::nullopt;
    }
    if (stored.value(QStringLiteral("status")).toString() == QLatin1String("cancelled")) {
        co_return std::nullopt;
    }
    co_return compactJson(stored);
}

QCoro::Task<QByteArray> postEventBody(GoogleCalendarAPI& api, QString account, QString calendarId,
                                      QJsonObject body, GoogleCalendarAPI::QueryItems query, int attempts) {
    if (!body.value(QStringLiteral("id")).isString()) {
        body.insert(QStringLiteral("id"), GoogleCalendarAPI::newEventId());
    }
    const QString id = body.value(QStringLiteral("id")).toString();
    const QString key = account + QStringLiteral("::") + calendarId + QStringLiteral("::") + id;
    // Google does not promise to refuse an identifier it has already taken: look first.
    if (unansweredInserts().contains(key)) {
        if (std::optional<QByteArray> stored = co_await existingEvent(api, account, calendarId, id)) {
            unansweredInserts().remove(key);
            co_return *stored;
        }
    }
    std::exception_ptr failure;
    try {
        QByteArray answer = co_await sendUntilAnswered(
            api, account,
            request("POST", GoogleCalendarAPI::eventsPath(calendarId), query, compactJson(body)), attempts);
        unansweredInserts().remove(key);
        co_return answer;
    } catch (...) {
        failure = std::current_exception();
    }
    if (hasStatus(failure, 409)) {
        // Taken: by a try whose answer was lost or came late. That try made the event.
        if (std::optional<QByteArray> stored = co_await existingEvent(api, account, calendarId, id)) {
            unansweredInserts().remove(key);
            co_return *stored;
        }
    }
    if (OAuthManager::isNetworkError(failure)) {
        unansweredInserts().insert(key);
    }
    std::rethrow_exception(failure);
}

QCoro::Task<QByteArray> postEvent(GoogleCalendarAPI& api, QString account, QString calendarId,
                                  EventDraft draft, GoogleCalendarAPI::QueryItems query) {
    co_return co_await postEventBody(api, std::move(account), std::move(calendarId),
                                     jsonObject(GoogleCalendarAPI::makeEventBody(draft)), std::move(query));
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
