#pragma once

#include "models/event_draft.h"
#include "services/google_calendar_api.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>

#include <optional>

// Small pieces shared by the event writes of the state object.
namespace EventWrites {

// "all" only when guests are to be told and the sent draft has any; "none" otherwise.
[[nodiscard]] inline QString notifyValue(bool notifyGuests, const EventDraft& sent) {
    return notifyGuests && !sent.attendees.isEmpty() ? QStringLiteral("all") : QStringLiteral("none");
}

// The query of an insert or full update of the sent draft.
[[nodiscard]] inline GoogleCalendarAPI::QueryItems writeQuery(bool notifyGuests, const EventDraft& sent) {
    return GoogleCalendarAPI::writeQueryItems(notifyValue(notifyGuests, sent), sent.addGoogleMeet);
}

[[nodiscard]] inline QByteArray compactJson(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

[[nodiscard]] inline QJsonObject jsonObject(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

// Where an occurrence was before it was changed on its own; invalid for one that was not.
[[nodiscard]] inline QDateTime originalStartOf(const GoogleCalendarAPI::GEvent& instance) {
    return instance.originalStartTime
               ? GoogleCalendarAPI::parseGDate(*instance.originalStartTime).instant.value_or(QDateTime())
               : QDateTime();
}

// Whether the occurrence's original start is `start`, in the form `allDay` says when it says (a day, else
// a time): Google names an occurrence by its start in its series' form, so a day and a time of the same
// moment name two occurrences.
[[nodiscard]] inline bool hasOriginalStart(const GoogleCalendarAPI::GEvent& instance, const QDateTime& start,
                                           std::optional<bool> allDay) {
    return instance.originalStartTime && originalStartOf(instance) == start &&
           (!allDay || instance.originalStartTime->date.has_value() == *allDay);
}

[[nodiscard]] inline GoogleCalendarAPI::Request request(const char* method, QString path,
                                                        GoogleCalendarAPI::QueryItems query = {},
                                                        std::optional<QByteArray> body = std::nullopt) {
    return {QByteArray(method), std::move(path), std::move(query), std::move(body), std::nullopt};
}

// How often a write is sent while no answer comes (a timeout, or a connection lost after sending).
inline constexpr int kAnswerAttempts = 3;

// Sends the request until an answer comes, `attempts` tries at most: sent again only while no answer
// came, so a write that may have been made already goes again (the caller's request must bear that, as
// a PATCH of the same fields does, or one Google refuses as already made). Returns the answer's body;
// throws the last failure.
QCoro::Task<QByteArray> sendUntilAnswered(GoogleCalendarAPI& api, QString account,
                                          GoogleCalendarAPI::Request request, int attempts = kAnswerAttempts);

// A PATCH of the event at `path` with the fields of `body`. A patch merges nested objects, so the body
// is sent saying what it replaces: a date clears the stored date-time (and the reverse), default
// reminders clear the stored overrides. With `etag`, Google refuses it (412) when the event changed
// since. Returns the answer's body (the event as stored now); throws what the request throws.
QCoro::Task<QByteArray> patchEvent(GoogleCalendarAPI& api, QString account, QString path,
                                   GoogleCalendarAPI::QueryItems query, QJsonObject body,
                                   std::optional<QString> etag = std::nullopt);
// The same PATCH, sent until an answer comes (sendUntilAnswered). Sent again with `etag`, a try that
// reached Google makes the next one refused (412): the caller looks the event up.
QCoro::Task<QByteArray> patchUntilAnswered(GoogleCalendarAPI& api, QString account, QString path,
                                           GoogleCalendarAPI::QueryItems query, QJsonObject body,
                                           std::optional<QString> etag = std::nullopt);

// The fields of an update that turn `from` into `to`: only those that differ (every one without
// `from`), a cleared field sent as cleared; then the Meet request and the private properties that `to`
// names (Google merges those key by key). Absent and empty notes, places and rules are alike.
[[nodiscard]] QJsonObject changedFields(const std::optional<EventDraft>& from, const EventDraft& to);

// The fields a user edits, as a stored event gives them: what tells another device's change from this
// client's own, and an occurrence's own values from its series'.
[[nodiscard]] inline EventDraft userFields(EventDraft draft) {
    draft.recurrence = std::nullopt;
    draft.addGoogleMeet = false;
    draft.visibility = std::nullopt;
    draft.privateProps = std::nullopt;
    draft.id = std::nullopt;
    return draft;
}

// `body` with each alert of its "reminders" sent by the method of an alert of the same minutes in
// `stored` (an e-mail stays an e-mail); other alerts pop up.
[[nodiscard]] QJsonObject withStoredReminderMethods(
    QJsonObject body, const std::optional<GoogleCalendarAPI::GReminders>& stored);

// Whether the failure is Google's answer with this HTTP status.
[[nodiscard]] bool hasStatus(const std::exception_ptr& failure, int status);

// The zone a stored series' rules run in: for a timed series its start's own zone, else the
// application's.
[[nodiscard]] QTimeZone seriesRulesZone(const QJsonObject& series, bool allDay);

// The etag of an event answer, when it has one.
[[nodiscard]] std::optional<QString> etagOf(const QByteArray& answer);

// The stored event at `eventId`, when it exists and is not deleted; throws what the read throws but 404.
QCoro::Task<std::optional<QByteArray>> existingEvent(GoogleCalendarAPI& api, QString account,
                                                     QString calendarId, QString eventId);

// A new event from a whole body, under the body's "id" or a new one chosen here; a try without an
// answer is sent again, up to `attempts` tries in all. Taken already (409: a try whose answer was lost
// or came late made it) or tried before without an answer, the event stored under that identifier is
// the answer. Returns the answer's body; throws the last failure.
QCoro::Task<QByteArray> postEventBody(GoogleCalendarAPI& api, QString account, QString calendarId,
                                      QJsonObject body, GoogleCalendarAPI::QueryItems query = {},
                                      int attempts = 1);

// A new event in a Google calendar: a POST of the draft's body with `query`, under the draft's
// identifier or a new one chosen here. Taken already (409) or tried before without an answer, the event
// stored under that identifier is the answer. Returns the answer's body; throws what the request throws.
QCoro::Task<QByteArray> postEvent(GoogleCalendarAPI& api, QString account, QString calendarId,
                                  EventDraft draft, GoogleCalendarAPI::QueryItems query = {});

// The draft with the stored event's private properties (but those of `leftOut`; the draft's own win)
// and, unless the draft names one, its visibility: what a new event made from a stored one keeps.
[[nodiscard]] EventDraft withStoredProperties(EventDraft draft, const QJsonObject& stored,
                                              const QStringList& leftOut = {});

// The draft that creates a deleted member of a mirror group again: the event as loaded, with the mirror
// tags, rules and visibility it was stored with (a masked copy stays private).
[[nodiscard]] EventDraft mirrorMemberDraft(const CalendarEvent& event, const QJsonObject& stored);

}  // namespace EventWrites
