#pragma once

#include "services/google_calendar_records.h"

#include <QByteArray>
#include <QJsonObject>

// Reading the Google Calendar documents from response bodies, and writing the records back as JSON.
//
// Decoding yields the whole root record or fails as a whole: malformed JSON, a missing required "id"
// anywhere, or a present value of the wrong JSON type throws CalendarAPIError::decode, whose text says
// what was wrong and where ("items[2].reminders.overrides[0].minutes: expected a whole number").
namespace GoogleCalendarJson {

using namespace GoogleCalendarRecords;
// Named here so that it wins over glib's GDate where both headers are seen.
using GDate = GoogleCalendarRecords::GDate;

// The single event as read for its series data.
struct FullEvent {
    std::optional<QStringList> recurrence;
    std::optional<GDate> start;
    std::optional<GDate> end;

    bool operator==(const FullEvent&) const = default;
};

// The lookup of events by a private extended property.
struct PropertyLookupItem {
    QString id;
    std::optional<QString> status;
    std::optional<GExtendedProperties> extendedProperties;

    bool operator==(const PropertyLookupItem&) const = default;
};

struct PropertyLookupResponse {
    std::optional<QList<PropertyLookupItem>> items;

    bool operator==(const PropertyLookupResponse&) const = default;
};

// One page of the user's calendar list.
struct CalendarListItem {
    QString id;
    std::optional<QString> summary;
    std::optional<QString> summaryOverride;
    std::optional<QString> backgroundColor;
    std::optional<bool> primary;
    std::optional<bool> selected;
    std::optional<QString> accessRole;

    bool operator==(const CalendarListItem&) const = default;
};

struct CalendarListResponse {
    std::optional<QList<CalendarListItem>> items;
    std::optional<QString> nextPageToken;

    bool operator==(const CalendarListResponse&) const = default;
};

[[nodiscard]] EventsResponse decodeEventsResponse(const QByteArray& body);
[[nodiscard]] GEvent decodeEvent(const QByteArray& body);
[[nodiscard]] FullEvent decodeFullEvent(const QByteArray& body);
[[nodiscard]] PropertyLookupResponse decodePropertyLookup(const QByteArray& body);
[[nodiscard]] CalendarListResponse decodeCalendarList(const QByteArray& body);

// The same keys again; absent optionals are left out, never written as null.
[[nodiscard]] QJsonObject toJson(const GDate& date);
[[nodiscard]] QJsonObject toJson(const GOverride& override);
[[nodiscard]] QJsonObject toJson(const GReminders& reminders);
[[nodiscard]] QJsonObject toJson(const GAttendee& attendee);
[[nodiscard]] QJsonObject toJson(const GEntryPoint& entryPoint);
[[nodiscard]] QJsonObject toJson(const GConferenceData& conference);
[[nodiscard]] QJsonObject toJson(const GExtendedProperties& properties);
[[nodiscard]] QJsonObject toJson(const GEvent& event);
[[nodiscard]] QJsonObject toJson(const EventsResponse& page);

}  // namespace GoogleCalendarJson
