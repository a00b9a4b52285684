#include "services/google_calendar_rest_client.h"

#include "foundation/clock.h"
#include "services/calendar_api_error.h"
#include "services/google_calendar_addressing.h"
#include "services/google_calendar_json.h"
#include "services/network_error.h"
#include "services/oauth_manager.h"
#include "services/reply_timeout.h"
#include "services/service_network.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <memory>

using namespace GoogleCalendarAddressing;

namespace {

const QString kCalendarListPath = QStringLiteral("/users/me/calendarList");

// The whole body as UTF-8 text; a body that is not valid UTF-8 gives the empty text.
QString bodyText(const QByteArray& body) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(body);
    if (decoder.hasError()) {
        return {};
    }
    return text;
}

QByteArray compactRequestBody(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

GoogleCalendarAPI::Request makeRequest(const char* method, QString path,
                                       GoogleCalendarAPI::QueryItems query = {},
                                       std::optional<QByteArray> jsonBody = std::nullopt) {
    return {QByteArray(method), std::move(path), std::move(query), std::move(jsonBody), std::nullopt};
}

CalendarInfo calendarFromListItem(const GoogleCalendarJson::CalendarListItem& item,
                                  const QString& accountEmail) {
    CalendarInfo calendar;
    calendar.id = item.id;
    calendar.accountEmail = accountEmail;
    calendar.summary = item.summaryOverride ? *item.summaryOverride : item.summary ? *item.summary : item.id;
    calendar.backgroundColorHex = item.backgroundColor;
    calendar.primary = item.primary.value_or(false);
    calendar.selected = item.selected.value_or(true);
    calendar.provider = CalendarProvider::google;
    calendar.isMutable = !item.accessRole || *item.accessRole == QLatin1String("owner") ||
                         *item.accessRole == QLatin1String("writer");
    calendar.eventKitSourceKind = std::nullopt;
    calendar.accessRole = item.accessRole;
    return calendar;
}

// The requests and answers of the operations, built outside the coroutines (GCC 12 rejects string
// literals in braced initialisers inside them).

GoogleCalendarAPI::Request calendarListRequest(const std::optional<QString>& pageToken) {
    GoogleCalendarAPI::QueryItems query{{QStringLiteral("minAccessRole"), QStringLiteral("reader")}};
    if (pageToken) {
        query.append({QStringLiteral("pageToken"), *pageToken});
    }
    return makeRequest("GET", kCalendarListPath, query);
}

GoogleCalendarAPI::Request calendarInsertRequest(const QString& name) {
    return makeRequest("POST", QStringLiteral("/calendars"), {},
                       compactRequestBody(QJsonObject{{QStringLiteral("summary"), name}}));
}

// The identifier of the inserted calendar, when the answer is a JSON object with a text "id".
std::optional<QString> insertedCalendarId(const QByteArray& answer) {
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    const QJsonValue id = document.isObject() ? document.object().value(QStringLiteral("id")) : QJsonValue();
    if (!id.isString()) {
        return std::nullopt;
    }
    return id.toString();
}

GoogleCalendarAPI::Request calendarColourRequest(const QString& calendarId, const QString& colorHex) {
    const QByteArray body =
        compactRequestBody(QJsonObject{{QStringLiteral("backgroundColor"), colorHex},
                                       {QStringLiteral("foregroundColor"), QStringLiteral("#FFFFFF")}});
    return makeRequest("PATCH", kCalendarListPath + QLatin1Char('/') + escapeHostSegment(calendarId),
                       {{QStringLiteral("colorRgbFormat"), QStringLiteral("true")}}, body);
}

GoogleCalendarAPI::Request eventsPageRequest(const QString& calendarId, const QDateTime& timeMin,
                                             const QDateTime& timeMax,
                                             const std::optional<QDateTime>& updatedMin, bool showDeleted,
                                             const std::optional<QString>& pageToken) {
    GoogleCalendarAPI::QueryItems query{{QStringLiteral("timeMin"), formatTimestamp(timeMin)},
                                        {QStringLiteral("timeMax"), formatTimestamp(timeMax)},
                                        {QStringLiteral("singleEvents"), QStringLiteral("true")},
                                        {QStringLiteral("orderBy"), QStringLiteral("startTime")},
                                        {QStringLiteral("maxResults"), QStringLiteral("2500")}};
    if (updatedMin) {
        query.append({QStringLiteral("updatedMin"), formatTimestamp(*updatedMin)});
    }
    if (showDeleted) {
        query.append({QStringLiteral("showDeleted"), QStringLiteral("true")});
    }
    if (pageToken) {
        query.append({QStringLiteral("pageToken"), *pageToken});
    }
    return makeRequest("GET", GoogleCalendarAPI::eventsPath(calendarId), query);
}

GoogleCalendarAPI::Request responseStatusRequest(const QString& calendarId, const QString& eventId,
                                                 const QList<Attendee>& attendees,
                                                 const std::optional<QString>& sendUpdates) {
    QJsonArray guests;
    for (const Attendee& attendee : attendees) {
        QJsonObject guest{{QStringLiteral("email"), attendee.email},
                          {QStringLiteral("responseStatus"), toRaw(attendee.responseStatus)}};
        if (attendee.displayName && !attendee.displayName->isEmpty()) {
            guest.insert(QStringLiteral("displayName"), *attendee.displayName);
        }
        if (attendee.optional) {
            guest.insert(QStringLiteral("optional"), true);
        }
        guests.append(guest);
    }
    GoogleCalendarAPI::QueryItems query;
    if (sendUpdates) {
        query.append({QStringLiteral("sendUpdates"), *sendUpdates});
    }
    return makeRequest("PATCH", GoogleCalendarAPI::eventPath(calendarId, eventId), query,
                       compactRequestBody(QJsonObject{{QStringLiteral("attendees"), guests}}));
}

GoogleCalendarAPI::Request moveRequest(const QString& calendarId, const QString& eventId,
                                       const QString& destination,
                                       const std::optional<QString>& sendUpdates) {
    GoogleCalendarAPI::QueryItems query{{QStringLiteral("destination"), destination}};
    if (sendUpdates) {
        query.append({QStringLiteral("sendUpdates"), *sendUpdates});
    }
    return makeRequest("POST", GoogleCalendarAPI::eventPath(calendarId, eventId) + QStringLiteral("/move"),
                       query);
}

GoogleCalendarAPI::Request propertyLookupRequest(const QString& calendarId, const QString& key,
                                                 const QString& value) {
    return makeRequest("GET", GoogleCalendarAPI::eventsPath(calendarId),
                       {{QStringLiteral("privateExtendedProperty"), key + QLatin1Char('=') + value},
                        {QStringLiteral("maxResults"), QStringLiteral("250")}});
}

QList<GoogleCalendarAPI::PropertyMatch> propertyMatches(
    const GoogleCalendarJson::PropertyLookupResponse& lookup, const QString& roleKey) {
    QList<GoogleCalendarAPI::PropertyMatch> matches;
    for (const GoogleCalendarJson::PropertyLookupItem& item :
         lookup.items.value_or(QList<GoogleCalendarJson::PropertyLookupItem>())) {
        if (item.status == QLatin1String("cancelled")) {
            continue;
        }
        std::optional<QString> role;
        if (item.extendedProperties && item.extendedProperties->privateProps) {
            const QMap<QString, QString>& properties = *item.extendedProperties->privateProps;
            if (const auto found = properties.constFind(roleKey); found != properties.constEnd()) {
                role = found.value();
            }
        }
        matches.append({item.id, role});
    }
    return matches;
}

}  // namespace

GoogleCalendarRestClient::GoogleCalendarRestClient(std::optional<QString> base,
                                                   std::chrono::milliseconds timeout)
    : m_base(base ? *base : Endpoints::root(kGoogleCalendarEndpoint).toString(QUrl::FullyEncoded)),
      m_timeout(timeout) {
    while (m_base.endsWith(QLatin1Char('/'))) {
        m_base.chop(1);
    }
}

GoogleCalendarRestClient::~GoogleCalendarRestClient() {
    delete m_network.data();
}

QNetworkAccessManager& GoogleCalendarRestClient::network() {
    if (!m_network) {
        serviceNetworkManager(m_network);
        // Google does not redirect these requests; following a redirect would carry the bearer token
        // elsewhere, so a 3xx fails like any other status outside 200..299.
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *m_network;
}

QNetworkReply* GoogleCalendarRestClient::start(const Request& request, const QString& accessToken) {
    QByteArray address = m_base.toUtf8() + request.path.toUtf8();
    const QByteArray query = encodeQuery(request.query);
    if (!query.isEmpty()) {
        address += '?' + query;
    }
    QNetworkRequest networkRequest(QUrl::fromEncoded(address));
    networkRequest.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    if (request.jsonBody) {
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    }
    if (request.ifMatch) {
        networkRequest.setRawHeader("If-Match", request.ifMatch->toUtf8());
    }
    const QByteArray body = request.jsonBody.value_or(QByteArray());
    QNetworkReply* reply = nullptr;
    if (request.method == "GET") {
        reply = network().get(networkRequest);
    } else if (request.method == "DELETE" && !request.jsonBody) {
        reply = network().deleteResource(networkRequest);
    } else if (request.method == "POST") {
        // Qt gives a POST a form Content-Type of its own when none is set (the body-less move).
        reply = network().post(networkRequest, body);
    } else if (request.method == "PUT") {
        reply = network().put(networkRequest, body);
    } else {
        reply = network().sendCustomRequest(networkRequest, request.method, body);
    }
    ReplyTimeout::arm(reply, m_timeout);
    return reply;
}

QCoro::Task<QByteArray> GoogleCalendarRestClient::sendRequest(QString accountEmail, Request request) {
    QString accessToken = co_await OAuthManager::shared().validAccessToken(accountEmail);
    OwnedReply reply(start(request, accessToken));
    co_await reply.get();
    // Google drops access tokens before their stated expiry (a password change, too many tokens): one
    // renewal and one more try before the account is taken as signed out.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 401) {
        accessToken = co_await OAuthManager::shared().renewAccessToken(accountEmail, accessToken);
        reply.reset(start(request, accessToken));
        co_await reply.get();
    }

    const QByteArray body = reply->readAll();
    // Qt gives local files a status of 200 too: only an answer over HTTP counts as one.
    const QString scheme = reply->url().scheme();
    const bool overHttp = scheme == QLatin1String("https") || scheme == QLatin1String("http");
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (overHttp && status.isValid()) {
        const int code = status.toInt();
        if (code < 200 || code > 299) {
            throw CalendarAPIError::http(code, bodyText(body));
        }
        co_return body;
    }
    if (std::optional<NetworkError> failure = NetworkError::fromReply(*reply)) {
        throw *failure;
    }
    throw CalendarAPIError::noResponse();
}

QCoro::Task<QList<CalendarInfo>> GoogleCalendarRestClient::listCalendars(QString accountEmail) {
    QList<CalendarInfo> calendars;
    std::optional<QString> pageToken;
    for (int page = 1;; ++page) {
        const QByteArray body = co_await sendRequest(accountEmail, calendarListRequest(pageToken));
        const GoogleCalendarJson::CalendarListResponse list = GoogleCalendarJson::decodeCalendarList(body);
        for (const GoogleCalendarJson::CalendarListItem& item :
             list.items.value_or(QList<GoogleCalendarJson::CalendarListItem>())) {
            calendars.append(calendarFromListItem(item, accountEmail));
        }
        if (!list.nextPageToken || page >= kMaxPages) {
            co_return calendars;
        }
        pageToken = list.nextPageToken;
    }
}

QCoro::Task<QString> GoogleCalendarRestClient::createCalendar(QString accountEmail, QString name,
                                                              QString colorHex) {
    const QByteArray answer = co_await sendRequest(accountEmail, calendarInsertRequest(name));
    // The calendar exists once the insert succeeded; an answer without a readable id only loses the id.
    const std::optional<QString> calendarId = insertedCalendarId(answer);
    if (!calendarId) {
        co_return QString();
    }
    if (colorHex.isEmpty()) {
        co_return *calendarId;
    }
    const Request colour = calendarColourRequest(*calendarId, colorHex);
    try {
        co_await sendRequest(accountEmail, colour);
    } catch (...) {
        // The colour is a nicety: the calendar is there with Google's own colour.
    }
    co_return *calendarId;
}

QCoro::Task<QList<GoogleCalendarAPI::GEvent>> GoogleCalendarRestClient::listEvents(
    QString accountEmail, CalendarInfo calendar, QDateTime timeMin, QDateTime timeMax,
    std::optional<QDateTime> updatedMin, bool showDeleted) {
    QList<GEvent> events;
    std::optional<QString> pageToken;
    for (int page = 1;; ++page) {
        const QByteArray body = co_await sendRequest(
            accountEmail,
            eventsPageRequest(calendar.id, timeMin, timeMax, updatedMin, showDeleted, pageToken));
        const EventsResponse response = GoogleCalendarJson::decodeEventsResponse(body);
        if (response.items) {
            events.append(*response.items);
        }
        if (!response.nextPageToken || page >= kMaxPages) {
            co_return events;
        }
        pageToken = response.nextPageToken;
    }
}

QCoro::Task<GoogleCalendarAPI::RawEvent> GoogleCalendarRestClient::getRawEvent(QString accountEmail,
                                                                               QString calendarId,
                                                                               QString eventId) {
    const QByteArray body = co_await sendRequest(
        accountEmail, makeRequest("GET", GoogleCalendarAPI::eventPath(calendarId, eventId)));
    co_return readRawEvent(body, Clock::shared().now());
}

QCoro::Task<> GoogleCalendarRestClient::setResponseStatus(QString accountEmail, QString calendarId,
                                                          QString eventId, QList<Attendee> attendees,
                                                          std::optional<QString> sendUpdates) {
    co_await sendRequest(accountEmail, responseStatusRequest(calendarId, eventId, attendees, sendUpdates));
}

QCoro::Task<> GoogleCalendarRestClient::deleteEvent(QString accountEmail, QString calendarId,
                                                    QString eventId) {
    co_await sendRequest(accountEmail,
                         makeRequest("DELETE", GoogleCalendarAPI::eventPath(calendarId, eventId)));
}

QCoro::Task<> GoogleCalendarRestClient::moveEvent(QString accountEmail, QString calendarId, QString eventId,
                                                  QString destination, std::optional<QString> sendUpdates) {
    co_await sendRequest(accountEmail, moveRequest(calendarId, eventId, destination, sendUpdates));
}

QCoro::Task<QList<GoogleCalendarAPI::PropertyMatch>> GoogleCalendarRestClient::eventIdsWithPrivateProperty(
    QString accountEmail, QString calendarId, QString key, QString value, QString roleKey) {
    const QByteArray body = co_await sendRequest(accountEmail, propertyLookupRequest(calendarId, key, value));
    co_return propertyMatches(GoogleCalendarJson::decodePropertyLookup(body), roleKey);
}
