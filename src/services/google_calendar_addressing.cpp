#include "services/google_calendar_addressing.h"

namespace {

// toPercentEncoding keeps ASCII letters, digits and - . _ ~ by itself; these are kept besides.
const QByteArray kPathSegmentKept = QByteArrayLiteral("!$&'()*+,:=@");
const QByteArray kHostKept = QByteArrayLiteral("!$&'()*+,:;=[]");
// Query components: "&", "=", "+", "#", ";" and "%" are always encoded, as is everything outside ASCII.
const QByteArray kQueryKept = QByteArrayLiteral("!$'()*,:@/?");

QByteArray encodeQueryComponent(const QString& text) {
    return text.toUtf8().toPercentEncoding(kQueryKept);
}

}  // namespace

QString GoogleCalendarAPI::escapePathSegment(const QString& segment) {
    return QString::fromLatin1(segment.toUtf8().toPercentEncoding(kPathSegmentKept));
}

QString GoogleCalendarAPI::eventsPath(const QString& calendarId) {
    return QStringLiteral("/calendars/") + escapePathSegment(calendarId) + QStringLiteral("/events");
}

QString GoogleCalendarAPI::eventPath(const QString& calendarId, const QString& eventId) {
    return eventsPath(calendarId) + QLatin1Char('/') + escapePathSegment(eventId);
}

GoogleCalendarAPI::QueryItems GoogleCalendarAPI::writeQueryItems(const std::optional<QString>& sendUpdates,
                                                                 bool conferenceDataVersion) {
    QueryItems items;
    if (sendUpdates) {
        items.append({QStringLiteral("sendUpdates"), *sendUpdates});
    }
    if (conferenceDataVersion) {
        items.append({QStringLiteral("conferenceDataVersion"), QStringLiteral("1")});
    }
    return items;
}

namespace GoogleCalendarAddressing {

QString escapeHostSegment(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(kHostKept));
}

QByteArray encodeQuery(const GoogleCalendarAPI::QueryItems& items) {
    QByteArray query;
    for (const auto& [name, value] : items) {
        if (!query.isEmpty()) {
            query.append('&');
        }
        query.append(encodeQueryComponent(name));
        query.append('=');
        query.append(encodeQueryComponent(value));
    }
    return query;
}

QString formatTimestamp(const QDateTime& instant) {
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

}  // namespace GoogleCalendarAddressing
