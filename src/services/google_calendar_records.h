#pragma once

#include "models/calendar_event.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The JSON documents of the Google Calendar interface (version 3) that the client reads, field by field.
// Keys are spelled as Google spells them; every key not named here is ignored. An optional field is
// absent when its key is missing or null. The client exposes these as GoogleCalendarAPI::GEvent etc.
namespace GoogleCalendarRecords {

// The start or end of an event: "date" for all-day events, "dateTime" (RFC 3339) for timed ones.
struct GDate {
    std::optional<QString> date;      // "yyyy-MM-dd"
    std::optional<QString> dateTime;  // with a zone offset, fractional seconds allowed
    std::optional<QString> timeZone;  // read but never used: the offset inside dateTime decides

    bool operator==(const GDate&) const = default;
};

struct GOverride {
    std::optional<QString> method;
    std::optional<qint64> minutes;

    bool operator==(const GOverride&) const = default;
};

struct GReminders {
    std::optional<bool> useDefault;
    std::optional<QList<GOverride>> overrides;

    bool operator==(const GReminders&) const = default;
};

struct GAttendee {
    std::optional<QString> email;
    std::optional<QString> displayName;
    std::optional<QString> responseStatus;  // any text; the known four map to AttendeeResponse
    std::optional<bool> optional;
    std::optional<bool> organizer;
    std::optional<bool> self;

    bool operator==(const GAttendee&) const = default;
};

struct GEntryPoint {
    std::optional<QString> entryPointType;
    std::optional<QString> uri;

    bool operator==(const GEntryPoint&) const = default;
};

struct GConferenceData {
    std::optional<QList<GEntryPoint>> entryPoints;

    bool operator==(const GConferenceData&) const = default;
};

// Only the private properties (JSON key "private"); the shared ones are ignored.
struct GExtendedProperties {
    std::optional<QMap<QString, QString>> privateProps;

    bool operator==(const GExtendedProperties&) const = default;
};

struct GEvent {
    QString id;
    std::optional<QString> summary;
    std::optional<QString> description;
    std::optional<QString> location;
    std::optional<QString> htmlLink;
    std::optional<QString> status;  // "cancelled" marks a deleted event
    std::optional<GDate> start;
    std::optional<GDate> end;  // all-day: the day after the last day
    std::optional<QString> recurringEventId;
    std::optional<GReminders> reminders;
    std::optional<QList<GAttendee>> attendees;
    std::optional<QString> hangoutLink;
    std::optional<GConferenceData> conferenceData;
    std::optional<GExtendedProperties> extendedProperties;
    std::optional<QString> etag;             // the version a conditional change is meant for
    std::optional<GDate> originalStartTime;  // an occurrence's start by its series' rules

    bool operator==(const GEvent&) const = default;
};

// One page of the events list.
struct EventsResponse {
    std::optional<QList<GEvent>> items;
    std::optional<QString> nextPageToken;  // absent on the last page

    bool operator==(const EventsResponse&) const = default;
};

// An event's series rules and times as stored (not read from JSON as such).
struct RawEvent {
    QStringList recurrence;  // empty when the event does not repeat
    QDateTime start;
    QDateTime end;  // as Google gives it: for all-day events the day after the last day
    bool isAllDay = false;

    bool operator==(const RawEvent&) const = default;
};

// The outcome of one incremental events read.
struct EventDelta {
    QList<CalendarEvent> upserts;
    QStringList deletedKeys;  // event keys "account::calendar::event"

    bool operator==(const EventDelta&) const = default;
};

// One event found by a private extended property, with the value of the role key when it has one.
struct PropertyMatch {
    QString eventId;
    std::optional<QString> role;

    bool operator==(const PropertyMatch&) const = default;
};

}  // namespace GoogleCalendarRecords
