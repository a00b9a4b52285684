// The connected account and the meetings, through the relay when a user connection exists, else directly
// with the server-to-server credentials.
#include "foundation/text_chooser.h"
#include "services/network_zoom_service.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <algorithm>

namespace {

// The "email" of an account answer: nothing when the answer is an object without one; throws `unreadable`
// when it is no object or the member is no string.
std::optional<QString> accountEmailOf(const QByteArray& body, const ZoomError& unreadable) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue email = document.object().value(QStringLiteral("email"));
    if (!document.isObject() || !(email.isUndefined() || email.isString())) {
        throw unreadable;
    }
    return email.isString() ? std::optional<QString>(email.toString()) : std::nullopt;
}

// The start as Zoom reads it: the wall-clock time in the meeting's zone, without an offset.
QString wallClockStart(const QDateTime& start, const QString& timeZone) {
    QTimeZone zone(timeZone.toUtf8());
    if (!zone.isValid()) {
        zone = QTimeZone::systemTimeZone();
    }
    return start.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

QString asciiDigits(const QString& text) {
    QString digits;
    for (const QChar character : text) {
        if (character >= QLatin1Char('0') && character <= QLatin1Char('9')) {
            digits.append(character);
        }
    }
    return digits;
}

}  // namespace

QCoro::Task<QString> NetworkZoomService::fetchAccountEmail() {
    std::optional<QString> email;
    if (const std::optional<QString> session = co_await currentRelaySession()) {
        const QByteArray reply =
            co_await relayRequest(QByteArrayLiteral("GET"), QStringLiteral("me"), *session, std::nullopt);
        email = accountEmailOf(reply, ZoomError::decode(utf8TextOrEmpty(reply)));
    } else {
        const HttpAnswer answer =
            co_await zoomApiRequest(QByteArrayLiteral("GET"), QStringLiteral("/v2/users/me"), std::nullopt);
        if (!answer.isSuccess()) {
            throw ZoomError::http(answer.status, utf8TextOrEmpty(answer.body));
        }
        email = accountEmailOf(answer.body, ZoomError::decode(utf8TextOrEmpty(answer.body)));
    }
    co_return email.value_or(L(QStringLiteral("接続済み"), QStringLiteral("Connected")));
}

QCoro::Task<ZoomMeeting> NetworkZoomService::createMeeting(QString topic, QDateTime start,
                                                           int durationMinutes, QString timeZone) {
    const QString startTime = wallClockStart(start, timeZone);
    if (topic.isEmpty()) {
        topic = L(QStringLiteral("Zoomミーティング"), QStringLiteral("Zoom meeting"));
    }
    const int duration = std::max(15, durationMinutes);
    QJsonObject body{{QStringLiteral("topic"), topic},
                     {QStringLiteral("start_time"), startTime},
                     {QStringLiteral("duration"), duration},
                     {QStringLiteral("timezone"), timeZone}};

    if (const std::optional<QString> session = co_await currentRelaySession()) {
        const QByteArray reply =
            co_await relayRequest(QByteArrayLiteral("POST"), QStringLiteral("meetings"), *session, body);
        co_return parseMeetingResponse(reply);
    }
    body.insert(QStringLiteral("type"), 2);  // a scheduled meeting
    body.insert(QStringLiteral("settings"), QJsonObject{{QStringLiteral("join_before_host"), true},
                                                        {QStringLiteral("waiting_room"), false},
                                                        {QStringLiteral("approval_type"), 2}});
    const HttpAnswer answer =
        co_await zoomApiRequest(QByteArrayLiteral("POST"), QStringLiteral("/v2/users/me/meetings"), body);
    if (!answer.isSuccess()) {
        throw ZoomError::http(answer.status, utf8TextOrEmpty(answer.body));
    }
    co_return parseMeetingResponse(answer.body);
}

QCoro::Task<> NetworkZoomService::deleteMeeting(QString meetingID) {
    // Only the digits go into the address: nothing else can reach the path.
    const QString digits = asciiDigits(meetingID);
    if (digits.isEmpty()) {
        co_return;
    }
    if (const std::optional<QString> session = co_await currentRelaySession()) {
        co_await relayRequest(QByteArrayLiteral("DELETE"), QStringLiteral("meetings/") + digits, *session,
                              std::nullopt);
        co_return;
    }
    const HttpAnswer answer = co_await zoomApiRequest(QByteArrayLiteral("DELETE"),
                                                      QStringLiteral("/v2/meetings/") + digits, std::nullopt);
    // A meeting that no longer exists counts as deleted.
    if (!answer.isSuccess() && answer.status != 404) {
        throw ZoomError::http(answer.status, utf8TextOrEmpty(answer.body));
    }
}
