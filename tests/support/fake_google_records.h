#pragma once

#include "support/fake_google_recurrence.h"
#include "support/fake_google_time.h"
#include "support/fake_http_server.h"

#include <QJsonObject>
#include <QString>
#include <QTimeZone>

#include <optional>

// Event and calendar records of the fake Google server: how they are validated, completed, expanded and
// written into answers. Failures are thrown as fake_google::GoogleError.
namespace fake_google {

// The calendar's "timeZone" (UTC when it names none Qt knows).
[[nodiscard]] QTimeZone calendarZone(const QJsonObject& calendarEntry);

// A stored event as an answer shows it: "dateTime" values written in `zone` with its offset.
[[nodiscard]] QJsonObject renderEvent(const QJsonObject& stored, const QTimeZone& zone);

[[nodiscard]] QJsonObject withoutNulls(QJsonObject object);
// Google's patch: named keys replace, null removes, objects merge key by key (so one private extended
// property can be set or removed), arrays and the "start"/"end" objects are replaced whole.
void mergePatch(QJsonObject& target, const QJsonObject& patch);

// The request body as a JSON object; an empty body is an empty object; anything else is 400 "parseError".
[[nodiscard]] QJsonObject readJsonBody(const QByteArray& body);
[[nodiscard]] ScriptedResponse jsonResponse(const QJsonObject& body);
[[nodiscard]] ScriptedResponse noContent();

[[nodiscard]] bool isCancelled(const QJsonObject& record);
[[nodiscard]] QString htmlLinkFor(const QString& eventId, const QString& calendarId);

// Checks an event record as Google does on every write and brings it into the stored form: times in UTC,
// default status and reminders, attendees with "responseStatus" and the "self"/"organizer" marks.
void normalizeEvent(QJsonObject& record, const QTimeZone& calendarZone, const QString& accountEmail);

// A recurring event's rule and times.
struct Series {
    Recurrence recurrence;
    bool allDay = false;
    QDateTime first;  // start of the first occurrence, UTC
    QTimeZone zone;   // the zone the rule runs in: the event's "timeZone", or the calendar's for all-day
    qint64 durationSeconds = 0;
    qint64 durationDays = 0;

    [[nodiscard]] QList<Occurrence> occurrencesBefore(const QDateTime& before) const {
        return recurrence.occurrences(first, allDay, zone, before);
    }
    // The occurrence an instance id suffix ("20240501T010000Z" or "20240501") names, if the series has it.
    [[nodiscard]] std::optional<Occurrence> occurrenceFor(const QString& stamp) const;
    // The place such a suffix names, whether or not the rules make an occurrence there; nothing when it
    // is not of the series' kind (a time for an all-day series, or the reverse).
    [[nodiscard]] std::optional<Occurrence> placeNamed(const QString& stamp) const;
    [[nodiscard]] QString stampOf(const Occurrence& occurrence) const;
};

// nullopt for an event without "recurrence".
[[nodiscard]] std::optional<Series> seriesOf(const QJsonObject& master, const QTimeZone& calendarZone);

// An unmodified occurrence as Google shows it: the series' fields, id "<series id>_<stamp>",
// "recurringEventId", "originalStartTime", shifted times, no "recurrence".
[[nodiscard]] QJsonObject makeInstance(const QJsonObject& master, const Series& series,
                                       const Occurrence& occurrence, const QString& calendarId);

// An exception (a changed or cancelled occurrence) keeps only what it changed itself: Google merges a
// later change of the series into the exception's other fields. The stored record remembers the
// occurrence as the series gave it when the exception was last written (a key no answer shows); the
// exception as shown is the series' occurrence as it is now with the fields the exception changed.
void rememberSeriesOccurrence(QJsonObject& exception, const QJsonObject& occurrence);
// `occurrenceNow`: the series' occurrence at the exception's original start, as the series gives it now
// (nothing when the series no longer has one: the exception is shown as stored).
[[nodiscard]] QJsonObject exceptionAsShown(const QJsonObject& stored,
                                           const std::optional<QJsonObject>& occurrenceNow);
// The series' occurrence that the exception `stored` stands for, as the series gives it now: at its
// original start, which names it (the id's suffix) even once the rules no longer make an occurrence there.
// Nothing when there is no series, or the place is not of the series' kind.
[[nodiscard]] std::optional<QJsonObject> seriesOccurrenceOf(const QJsonObject& stored,
                                                            const QJsonObject& master,
                                                            const QTimeZone& calendarZone,
                                                            const QString& calendarId);

// Opaque page tokens holding the offset of the next page; a token the fake did not make is 400.
[[nodiscard]] QString pageTokenFor(qsizetype offset);
[[nodiscard]] qsizetype offsetOfPageToken(const std::optional<QString>& token);
// "maxResults": `fallback` when absent, at most `limit`, 400 when not a positive number.
[[nodiscard]] int maxResultsValue(const std::optional<QString>& text, int fallback, int limit);

}  // namespace fake_google
