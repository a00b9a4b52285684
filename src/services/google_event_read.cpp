// Reading one stored event: its whole JSON, and its series rules and times.
#include "services/calendar_api_error.h"
#include "services/google_calendar_addressing.h"
#include "services/google_calendar_api.h"
#include "services/google_calendar_json.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

constexpr int kInstancePages = 20;

GoogleCalendarAPI::Request eventReadRequest(const QString& calendarId, const QString& eventId) {
    return {QByteArrayLiteral("GET"),
            GoogleCalendarAPI::eventPath(calendarId, eventId),
            {},
            std::nullopt,
            std::nullopt};
}

QJsonObject eventObject(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        throw CalendarAPIError::decode(error.errorString());
    }
    if (!document.isObject()) {
        throw CalendarAPIError::decode(QStringLiteral("expected an object"));
    }
    return document.object();
}

}  // namespace

QCoro::Task<QJsonObject> GoogleCalendarAPI::getEventJson(QString accountEmail, QString calendarId,
                                                         QString eventId) {
    const QByteArray body = co_await sendRequest(accountEmail, eventReadRequest(calendarId, eventId));
    co_return eventObject(body);
}

QCoro::Task<QList<GoogleCalendarAPI::GEvent>> GoogleCalendarAPI::listInstances(
    QString accountEmail, QString calendarId, QString seriesId, QDateTime timeMin, bool showDeleted,
    std::optional<QDateTime> timeMax) {
    QList<GEvent> instances;
    std::optional<QString> pageToken;
    for (int page = 1; page <= kInstancePages; ++page) {
        QueryItems query{{QStringLiteral("timeMin"), GoogleCalendarAddressing::formatTimestamp(timeMin)},
                         {QStringLiteral("maxResults"), QStringLiteral("2500")}};
        if (timeMax) {
            query.append({QStringLiteral("timeMax"), GoogleCalendarAddressing::formatTimestamp(*timeMax)});
        }
        if (showDeleted) {
            query.append({QStringLiteral("showDeleted"), QStringLiteral("true")});
        }
        if (pageToken) {
            query.append({QStringLiteral("pageToken"), *pageToken});
        }
        const Request request{QByteArrayLiteral("GET"),
                              eventPath(calendarId, seriesId) + QStringLiteral("/instances"), query,
                              std::nullopt, std::nullopt};
        const QByteArray body = co_await sendRequest(accountEmail, request);
        const EventsResponse response = GoogleCalendarJson::decodeEventsResponse(body);
        if (response.items) {
            instances.append(*response.items);
        }
        if (!response.nextPageToken) {
            break;
        }
        pageToken = response.nextPageToken;
    }
    co_return instances;
}

GoogleCalendarAPI::RawEvent GoogleCalendarAPI::readRawEvent(const QByteArray& body, const QDateTime& now) {
    const GoogleCalendarJson::FullEvent full = GoogleCalendarJson::decodeFullEvent(body);
    const ParsedDate start = parseGDate(full.start.value_or(GDate()));
    const ParsedDate end = parseGDate(full.end.value_or(GDate()));
    return {full.recurrence.value_or(QStringList()), start.instant.value_or(now), end.instant.value_or(now),
            start.isAllDay};
}
