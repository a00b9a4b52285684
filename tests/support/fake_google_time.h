#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>

#include <optional>

// Time texts as the fake Google server reads and writes them.
namespace fake_google {

// A strict RFC 3339 time stamp: seconds and a zone designator ("Z" or "+hh:mm") are required, a fraction is
// allowed. Google rejects anything looser in its time query parameters.
[[nodiscard]] std::optional<QDateTime> parseRfc3339(const QString& text);

// An event's "dateTime": like parseRfc3339, but the zone designator may be left out when the event names its
// "timeZone", in which the text is then read.
[[nodiscard]] std::optional<QDateTime> parseEventDateTime(const QString& text, const QString& timeZone);

// "2024-05-01T01:00:00Z": the form the fake stores event times in.
[[nodiscard]] QString formatUtc(const QDateTime& instant);
// "2024-05-01T01:00:00.000Z": "created" and "updated" as Google writes them.
[[nodiscard]] QString formatStamp(const QDateTime& instant);
// "2024-05-01T10:00:00+09:00" ("Z" in UTC): event times in a response, in the response's time zone.
[[nodiscard]] QString formatInZone(const QDateTime& instant, const QTimeZone& zone);

// An IANA zone name Qt knows, or nullopt.
[[nodiscard]] std::optional<QTimeZone> zoneNamed(const QString& name);

// The start or end of an event: a day for all-day events, an instant otherwise.
struct EventTime {
    bool allDay = false;
    QDate date;
    QDateTime instant;  // UTC; for all-day times the start of `date` in the zone it was read with
    QString timeZone;   // the object's "timeZone", possibly empty
};

// Reads {"date": ...} or {"dateTime": ..., "timeZone": ...}; `allDayZone` places all-day dates on the time
// line. nullopt when neither key holds a valid value or both are present.
[[nodiscard]] std::optional<EventTime> readEventTime(const QJsonObject& object, const QTimeZone& allDayZone);

// The object stored for a time: {"date"} or {"dateTime" in UTC, "timeZone" when known}.
[[nodiscard]] QJsonObject storedEventTime(const EventTime& time);

}  // namespace fake_google
