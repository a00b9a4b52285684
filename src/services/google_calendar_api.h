#pragma once

#include "models/calendar_event.h"
#include "models/calendar_info.h"
#include "models/event_draft.h"
#include "services/google_calendar_records.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The client of Google's Calendar REST interface (version 3), on behalf of one account per call.
//
// Every request asks OAuthManager::shared().validAccessToken anew, sends the bearer token and succeeds
// only with a status from 200 to 299; nothing is retried. Failures: CalendarAPIError (a status outside
// 200..299 with the body text; -1 "no response" when the answer was not HTTP; an unreadable body),
// NetworkError (no answer: offline, timed out, TLS, ...) and the token manager's OAuthError, unchanged.
// The real client is GoogleCalendarRestClient; tests replace the shared instance.
class GoogleCalendarAPI {
public:
    using GDate = GoogleCalendarRecords::GDate;
    using GOverride = GoogleCalendarRecords::GOverride;
    using GReminders = GoogleCalendarRecords::GReminders;
    using GAttendee = GoogleCalendarRecords::GAttendee;
    using GEntryPoint = GoogleCalendarRecords::GEntryPoint;
    using GConferenceData = GoogleCalendarRecords::GConferenceData;
    using GExtendedProperties = GoogleCalendarRecords::GExtendedProperties;
    using GEvent = GoogleCalendarRecords::GEvent;
    using EventsResponse = GoogleCalendarRecords::EventsResponse;
    using RawEvent = GoogleCalendarRecords::RawEvent;
    using EventDelta = GoogleCalendarRecords::EventDelta;
    using PropertyMatch = GoogleCalendarRecords::PropertyMatch;

    // Query items in the order they are sent: name and value, both unencoded.
    using QueryItems = QList<std::pair<QString, QString>>;

    // One request below the root address, for the event writes that build their own requests.
    struct Request {
        QByteArray method;  // "GET", "POST", "PATCH", "PUT" or "DELETE"
        QString path;       // starts with "/"; identifiers already passed through escapePathSegment
        QueryItems query;
        std::optional<QByteArray> jsonBody;  // sent with "Content-Type: application/json"
        // Sent as "If-Match": Google refuses the change with 412 when the event's etag has moved on.
        std::optional<QString> ifMatch;

        bool operator==(const Request&) const = default;
    };

    // Private extended properties that tie mirrored copies of one event together.
    static inline const QString kMirrorGroupKey = QStringLiteral("daymosaicMirrorGroup");
    static inline const QString kMirrorRoleKey = QStringLiteral("daymosaicMirrorRole");
    // Private extended property naming the Zoom meeting that this application created for the event.
    static inline const QString kZoomMeetingIdKey = QStringLiteral("daymosaicZoomMeetingId");

    virtual ~GoogleCalendarAPI() = default;

    // --- Requests -----------------------------------------------------------------------------------------

    // Sends one request and returns the body of its 2xx answer. The one road of every request of the
    // client; inserts, updates and series splits go through it too.
    virtual QCoro::Task<QByteArray> sendRequest(QString accountEmail, Request request) = 0;

    // The account's calendars (readers and above), in the order Google lists them, every page of the list.
    virtual QCoro::Task<QList<CalendarInfo>> listCalendars(QString accountEmail) = 0;
    // Creates a calendar named `name`, then gives its list entry the colour `colorHex` ("#RRGGBB"; empty:
    // none) on a best-effort basis. Returns the new calendar's id, or the empty text when the answer to
    // the creation did not name one (the calendar may exist all the same).
    virtual QCoro::Task<QString> createCalendar(QString accountEmail, QString name, QString colorHex) = 0;

    // Every event of the calendar in [timeMin, timeMax), occurrences of series one by one, page after page
    // (at most 20 pages), raw and in the order received. With `updatedMin`, only events changed since;
    // with `showDeleted`, deleted events too (status "cancelled").
    virtual QCoro::Task<QList<GEvent>> listEvents(QString accountEmail, CalendarInfo calendar,
                                                  QDateTime timeMin, QDateTime timeMax,
                                                  std::optional<QDateTime> updatedMin, bool showDeleted) = 0;
    // The event's series rules and times (the end uncorrected); a time that cannot be read is "now".
    virtual QCoro::Task<RawEvent> getRawEvent(QString accountEmail, QString calendarId, QString eventId) = 0;
    // The stored event as Google answers it, every key included (a full update lays its body over it so
    // that nothing the body leaves out is lost). An answer that is no JSON object fails as `decode`.
    QCoro::Task<QJsonObject> getEventJson(QString accountEmail, QString calendarId, QString eventId);
    // The occurrences of a series from `timeMin` on (and before `timeMax`), its changed and (with
    // `showDeleted`) its cancelled ones included, as events.instances lists them, page after page (at
    // most 20 pages).
    QCoro::Task<QList<GEvent>> listInstances(QString accountEmail, QString calendarId, QString seriesId,
                                             QDateTime timeMin, bool showDeleted,
                                             std::optional<QDateTime> timeMax = std::nullopt);
    // Sends the whole guest list, with the user's reply already set in it.
    virtual QCoro::Task<> setResponseStatus(QString accountEmail, QString calendarId, QString eventId,
                                            QList<Attendee> attendees,
                                            std::optional<QString> sendUpdates) = 0;
    // Deleting an event that is already gone fails like any other status (404, 410).
    virtual QCoro::Task<> deleteEvent(QString accountEmail, QString calendarId, QString eventId) = 0;
    // Moves the event to another calendar of the same account.
    virtual QCoro::Task<> moveEvent(QString accountEmail, QString calendarId, QString eventId,
                                    QString destination, std::optional<QString> sendUpdates) = 0;
    // The events (not cancelled) whose private property `key` is `value`, first page only (250), each with
    // its private property `roleKey` when it has one.
    virtual QCoro::Task<QList<PropertyMatch>> eventIdsWithPrivateProperty(QString accountEmail,
                                                                          QString calendarId, QString key,
                                                                          QString value, QString roleKey) = 0;

    static GoogleCalendarAPI& shared();
    static void setShared(GoogleCalendarAPI* api);

    // --- Conversion (no state, never fail) ----------------------------------------------------------------

    // The event as the application shows it, or nothing for a deleted event or one without usable times.
    [[nodiscard]] static std::optional<CalendarEvent> makeCalendarEvent(const GEvent& event,
                                                                        const QString& accountEmail,
                                                                        const CalendarInfo& calendar);

    struct ParsedDate {
        std::optional<QDateTime> instant;  // UTC
        bool isAllDay = false;

        bool operator==(const ParsedDate&) const = default;
    };
    // "dateTime" alone decides when present (strict RFC 3339 with seconds and a zone); else "date" is the
    // start of that day in the application time zone, flagged all-day even when it cannot be read.
    [[nodiscard]] static ParsedDate parseGDate(const GDate& date);
    // Absent: the calendar's default alerts. Otherwise the overrides' minutes, ascending, without repeats.
    [[nodiscard]] static std::optional<QList<qint64>> minutesFromReminders(
        const std::optional<GReminders>& reminders);
    [[nodiscard]] static QList<Attendee> makeAttendees(const std::optional<QList<GAttendee>>& attendees);
    [[nodiscard]] static std::optional<QString> conferenceLink(const GEvent& event);

    // The JSON body of an event insert or full update. `recurrence`, when given, replaces the draft's own
    // rule lines (an empty list removes them). A Meet request gets a new request id every time.
    // The series rules and times of an event answer, as getRawEvent reads them; `now` for a time that
    // cannot be read. Throws CalendarAPIError::decode for an answer that does not read.
    [[nodiscard]] static RawEvent readRawEvent(const QByteArray& body, const QDateTime& now);

    // A new event identifier chosen by the client: a random UUID's 32 hexadecimal digits, lower case
    // (valid base32hex, as Google asks of the identifiers it is given).
    [[nodiscard]] static QString newEventId();

    [[nodiscard]] static QByteArray makeEventBody(
        const EventDraft& draft, const std::optional<QStringList>& recurrence = std::nullopt);

    // --- Addresses ----------------------------------------------------------------------------------------

    // Percent-encodes one path segment: ASCII letters, digits and ! $ & ' ( ) * + , - . : = @ _ ~ stay.
    [[nodiscard]] static QString escapePathSegment(const QString& segment);
    // "/calendars/{calendarId}/events" and ".../events/{eventId}", identifiers escaped.
    [[nodiscard]] static QString eventsPath(const QString& calendarId);
    [[nodiscard]] static QString eventPath(const QString& calendarId, const QString& eventId);
    // "sendUpdates" (when given) then "conferenceDataVersion" = "1" (when asked): the query of event writes.
    [[nodiscard]] static QueryItems writeQueryItems(const std::optional<QString>& sendUpdates,
                                                    bool conferenceDataVersion);
};
