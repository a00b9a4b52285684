// Single-event requests of the fake Google server: insert, get, update, patch, delete and move.
#include "support/fake_google_records.h"
#include "support/fake_google_server.h"

#include "foundation/clock.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace fake_google;

namespace {

// Answers requests on single events by reading and changing the calendar's list of JSON records,
// calendar.events. Handlers check the role and the query parameters first, then find the event
// with resolveEvent, which also builds occurrences of a series that have no record of their own.
// Writes work on a copy of the record: server-owned keys are put back, then applyConference,
// normalizeEvent and stamp run in that order before the copy is stored. Permission, parameter and
// conflict checks throw before calendar.events is changed, so a request they refuse leaves the
// list as it was. Deleting sets a "cancelled" status and keeps the record, so lookups have to
// allow for cancelled entries.
const QString kEventIdKey = QStringLiteral("id");
const QString kConferenceData = QStringLiteral("conferenceData");
const QString kHangoutLink = QStringLiteral("hangoutLink");

// Keys Google sets itself; a client's values for them are ignored.
const QStringList kServerKeys = {QStringLiteral("kind"),
                                 QStringLiteral("etag"),
                                 QStringLiteral("htmlLink"),
                                 QStringLiteral("created"),
                                 QStringLiteral("updated"),
                                 QStringLiteral("creator"),
                                 QStringLiteral("organizer"),
                                 kHangoutLink,
                                 QStringLiteral("recurringEventId"),
                                 QStringLiteral("originalStartTime")};

// Linear search by exact id, giving -1 when there is none. It ignores the status, so cancelled
// records are found too and callers that care must test isCancelled themselves. An occurrence
// without a record of its own is not found here; resolveEvent handles that case.
qsizetype indexOfEvent(const FakeGoogleServer::Calendar& calendar, const QString& eventId) {
    for (qsizetype i = 0; i < calendar.events.size(); ++i) {
        if (calendar.events[i].value(kEventIdKey).toString() == eventId) {
            return i;
        }
    }
    return -1;
}

QString calendarIdOf(const FakeGoogleServer::Calendar& calendar) {
    return calendar.entry.value(kEventIdKey).toString();
}

// Throws unless the calendar entry's accessRole is exactly "owner" or "writer". A missing role
// reads as an empty string and is refused as well.
void requireWriter(const FakeGoogleServer::Calendar& calendar) {
    const QString role = calendar.entry.value(QStringLiteral("accessRole")).toString();
    if (role != QLatin1String("owner") && role != QLatin1String("writer")) {
        throw fake_google::forbidden(QStringLiteral("requiredAccessLevel"));
    }
}

// Only validates the parameter; an accepted value has no further effect on the write. Leaving it
// out is fine, but an empty or unknown value is an error.
void checkSendUpdates(const std::optional<QString>& value) {
    static const QStringList allowed = {QStringLiteral("all"), QStringLiteral("externalOnly"),
                                        QStringLiteral("none")};
    if (value && !allowed.contains(*value)) {
        throw invalidParameter(QStringLiteral("sendUpdates"));
    }
}

// An absent parameter means 0, so a client that doesn't mention conferences can't change one by
// accident. The comparison is on the text: "1" is accepted, while "2" or "01" throws.
int conferenceVersion(const std::optional<QString>& value) {
    if (!value || *value == QLatin1String("0")) {
        return 0;
    }
    if (*value == QLatin1String("1")) {
        return 1;
    }
    throw invalidParameter(QStringLiteral("conferenceDataVersion"));
}

// On the primary calendar the organizer is the account itself. On any other calendar it is the
// calendar, with the calendar id serving as the email and its summary as the display name. That is
// why moveEvent has to compute it again for the destination.
QJsonObject organizerFor(const FakeGoogleServer::Account& account, const QJsonObject& calendarEntry) {
    if (calendarEntry.value(QStringLiteral("primary")).toBool()) {
        return {{QStringLiteral("email"), account.email}, {QStringLiteral("self"), true}};
    }
    return {{QStringLiteral("email"), calendarEntry.value(kEventIdKey)},
            {QStringLiteral("displayName"), calendarEntry.value(QStringLiteral("summary"))},
            {QStringLiteral("self"), true}};
}

// Missing levels read as empty objects, so conference data without a createRequest gives an empty
// string instead of an error. applyConference relies on this for events that had no conference.
QString requestIdOf(const QJsonObject& conferenceData) {
    return conferenceData.value(QStringLiteral("createRequest"))
        .toObject()
        .value(QStringLiteral("requestId"))
        .toString();
}

// A new Google Meet conference for a "createRequest", as Google answers it once the conference exists.
QJsonObject createConference(const QJsonObject& createRequest, QRandomGenerator& random) {
    // A missing conferenceSolutionKey or type reads as an empty string and is refused like a wrong
    // type.
    const QString type = createRequest.value(QStringLiteral("conferenceSolutionKey"))
                             .toObject()
                             .value(QStringLiteral("type"))
                             .toString();
    if (type != QLatin1String("hangoutsMeet")) {
        throw invalidParameter(QStringLiteral("conferenceData.createRequest.conferenceSolutionKey.type"),
                               QStringLiteral("Invalid conference type value."));
    }
    if (createRequest.value(QStringLiteral("requestId")).toString().isEmpty()) {
        throw invalidParameter(QStringLiteral("conferenceData.createRequest.requestId"));
    }
    // bounded(26) yields 0 to 25, so each character lies between 'a' and 'z'.
    const auto letters = [&random](int count) {
        QString text;
        for (int i = 0; i < count; ++i) {
            text.append(QLatin1Char(char('a' + random.bounded(26))));
        }
        return text;
    };
    // Builds a code in groups of three, four and three letters, such as "abc-defg-hij". The same
    // code ends up in the uri, the label and the conferenceId, so the three agree.
    const QString code = letters(3) + QLatin1Char('-') + letters(4) + QLatin1Char('-') + letters(3);
    // The request is stored with the conference, requestId included. applyConference compares that
    // id on the next write to tell a repeated request from a new one.
    QJsonObject request = createRequest;
    request.insert(QStringLiteral("status"),
                   QJsonObject{{QStringLiteral("statusCode"), QStringLiteral("success")}});
    return {
        {QStringLiteral("createRequest"), request},
        {QStringLiteral("entryPoints"),
         QJsonArray{QJsonObject{{QStringLiteral("entryPointType"), QStringLiteral("video")},
                                {QStringLiteral("uri"), QStringLiteral("https://meet.google.com/") + code},
                                {QStringLiteral("label"), QStringLiteral("meet.google.com/") + code}}}},
        {QStringLiteral("conferenceSolution"),
         QJsonObject{
             {QStringLiteral("key"), QJsonObject{{QStringLiteral("type"), QStringLiteral("hangoutsMeet")}}},
             {QStringLiteral("name"), QStringLiteral("Google Meet")},
             {QStringLiteral("iconUri"),
              QStringLiteral("https://fonts.gstatic.com/s/i/productlogos/meet_2020q4/v6/web-512dp/"
                             "logo_meet_2020q4_color_2x_web_512dp.png")}}},
        {QStringLiteral("conferenceId"), code}};
}

// Returns the uri of the first "video" entry point, or an empty string when there is none.
// Conferences from createConference have exactly one.
QString meetLinkOf(const QJsonObject& conferenceData) {
    for (const QJsonValue& entry : conferenceData.value(QStringLiteral("entryPoints")).toArray()) {
        if (entry.toObject().value(QStringLiteral("entryPointType")).toString() == QLatin1String("video")) {
            return entry.toObject().value(QStringLiteral("uri")).toString();
        }
    }
    return {};
}

// Applies the conference part of a write. With conferenceDataVersion 0 Google ignores "conferenceData" in
// the body and keeps what the event had; with 1 a new "createRequest" makes a new conference.
void applyConference(QJsonObject& record, const QJsonObject& previous, int version,
                     QRandomGenerator& random) {
    // Both keys are restored or removed together, so the link can't come apart from its
    // conference. For a new event previous is empty, which means that conference data in the body
    // is dropped.
    if (version == 0) {
        for (const QString& key : {kConferenceData, kHangoutLink}) {
            if (previous.contains(key)) {
                record.insert(key, previous.value(key));
            } else {
                record.remove(key);
            }
        }
        return;
    }
    // Version 1 takes the record's own conference data as the wish. Without any, the link goes
    // too. A createRequest with another requestId makes a new conference: if the event had "r1",
    // sending "r2" creates one and sending "r1" again does not. Unchanged data keeps the old link,
    // which has to be copied back because writers strip hangoutLink as a server key.
    const QJsonObject wanted = record.value(kConferenceData).toObject();
    const QJsonObject had = previous.value(kConferenceData).toObject();
    if (!record.contains(kConferenceData)) {
        record.remove(kHangoutLink);
    } else if (wanted.contains(QStringLiteral("createRequest")) && requestIdOf(wanted) != requestIdOf(had)) {
        const QJsonObject created =
            createConference(wanted.value(QStringLiteral("createRequest")).toObject(), random);
        record.insert(kConferenceData, created);
        record.insert(kHangoutLink, meetLinkOf(created));
    } else if (previous.contains(kHangoutLink) && wanted == had) {
        record.insert(kHangoutLink, previous.value(kHangoutLink));
    }
}

// The series' occurrence that an exception record stands for, as the series gives it now.
std::optional<QJsonObject> occurrenceNowOf(const FakeGoogleServer::Calendar& calendar,
                                           const QJsonObject& record) {
    // The series is looked up in the same calendar, and a cancelled one still counts. Without a
    // series record there is nothing to compare with, and the result is empty.
    const qsizetype masterIndex =
        indexOfEvent(calendar, record.value(QStringLiteral("recurringEventId")).toString());
    if (masterIndex < 0) {
        return std::nullopt;
    }
    return seriesOccurrenceOf(record, calendar.events[masterIndex], calendarZone(calendar.entry),
                              calendarIdOf(calendar));
}

// An exception being written remembers its occurrence as the series gives it now, so that it keeps only
// what differs from it as its own.
void rememberOccurrence(const FakeGoogleServer::Calendar& calendar, QJsonObject& record) {
    // Plain events and series have no recurringEventId and pass through unchanged, so write paths
    // can call this without checking what kind of record they hold.
    if (!record.contains(QStringLiteral("recurringEventId"))) {
        return;
    }
    if (const std::optional<QJsonObject> occurrence = occurrenceNowOf(calendar, record)) {
        rememberSeriesOccurrence(record, *occurrence);
    }
}

// A conditional change ("If-Match") of a record whose etag has moved on since is refused with 412.
void checkPrecondition(const QByteArray& ifMatch, const QJsonObject& existing) {
    // No header, or "*", makes the change unconditional. Otherwise the header must equal the
    // stored etag character for character, including any quotes that are part of it.
    if (ifMatch.isEmpty() || ifMatch == "*") {
        return;
    }
    if (QString::fromUtf8(ifMatch) != existing.value(QStringLiteral("etag")).toString()) {
        throw standardError(412);
    }
}

}  // namespace

// Finds the event as a client would see it and returns a copy, so changing the result doesn't
// change the calendar. Stored records are tried first, which lets an exception win over the
// occurrence the series would compute for the same id. An empty result means the id is unknown, or
// names an unmodified occurrence of a deleted series.
std::optional<QJsonObject> FakeGoogleServer::resolveEvent(const Calendar& calendar,
                                                          const QString& eventId) const {
    const qsizetype index = indexOfEvent(calendar, eventId);
    if (index >= 0) {
        const QJsonObject& stored = calendar.events[index];
        if (stored.contains(QStringLiteral("recurringEventId"))) {
            // The stored exception is combined with the occurrence as the series gives it now, so
            // a later change of the series can show through. Only the copy gets the "cancelled"
            // status below; the stored record keeps its own.
            QJsonObject shown = exceptionAsShown(stored, occurrenceNowOf(calendar, stored));
            // Every occurrence of a deleted series is deleted with it, those changed on their own too.
            const qsizetype masterIndex =
                indexOfEvent(calendar, stored.value(QStringLiteral("recurringEventId")).toString());
            if (masterIndex >= 0 && isCancelled(calendar.events[masterIndex])) {
                shown.insert(QStringLiteral("status"), QStringLiteral("cancelled"));
            }
            return shown;
        }
        return stored;
    }
    // An unmodified occurrence: "<series id>_<original start>".
    const qsizetype underscore = eventId.lastIndexOf(QLatin1Char('_'));
    const qsizetype masterIndex = underscore > 0 ? indexOfEvent(calendar, eventId.left(underscore)) : -1;
    if (masterIndex < 0 || isCancelled(calendar.events[masterIndex])) {
        return std::nullopt;
    }
    const QJsonObject& master = calendar.events[masterIndex];
    const auto series = seriesOf(master, calendarZone(calendar.entry));
    // The text after the underscore must name a start the series really has. A wrong stamp, or a
    // master that isn't a series, gives an empty result instead of an invented occurrence.
    const auto occurrence = series ? series->occurrenceFor(eventId.mid(underscore + 1)) : std::nullopt;
    if (!occurrence) {
        return std::nullopt;
    }
    return makeInstance(master, *series, *occurrence, calendarIdOf(calendar));
}

// Builds a complete record, appends it and returns a copy. With seeding the caller may also supply
// exceptions of a series and fixed values for some server keys; client requests pass false, and
// such keys are dropped.
QJsonObject FakeGoogleServer::createEvent(const Account& account, Calendar& calendar, QJsonObject body,
                                          int conferenceDataVersion, bool seeding) {
    const QTimeZone zone = calendarZone(calendar.entry);
    const QString calendarId = calendarIdOf(calendar);
    // The input is kept unchanged in given while record loses the server keys. The seeding steps
    // below still need to read recurringEventId, originalStartTime, created and others from it.
    const QJsonObject given = withoutNulls(std::move(body));
    QJsonObject record = given;
    for (const QString& key : kServerKeys) {
        record.remove(key);
    }

    QString id;
    if (seeding && given.contains(QStringLiteral("recurringEventId"))) {
        // A modified or cancelled occurrence: whatever the test leaves out comes from the series.
        const QString masterId = given.value(QStringLiteral("recurringEventId")).toString();
        const qsizetype masterIndex = indexOfEvent(calendar, masterId);
        const auto series = masterIndex >= 0 ? seriesOf(calendar.events[masterIndex], zone) : std::nullopt;
        // The original start is turned into the series' own stamp and looked up by it, the same
        // key resolveEvent takes from an occurrence id. This refuses a start that the series
        // doesn't have.
        const auto original =
            readEventTime(given.value(QStringLiteral("originalStartTime")).toObject(), zone);
        const auto occurrence =
            series && original ? series->occurrenceFor(series->stampOf({original->date, original->instant}))
                               : std::nullopt;
        if (!occurrence) {
            throw GoogleError{400, QStringLiteral("invalid"),
                              QStringLiteral("fake server: an occurrence needs its series and an "
                                             "originalStartTime the series has")};
        }
        // The computed occurrence is the base and the test's values are merged over it. The id is
        // read after the merge, so it is the occurrence's own unless the test gave another.
        QJsonObject instance = makeInstance(calendar.events[masterIndex], *series, *occurrence, calendarId);
        mergePatch(instance, record);
        record = instance;
        id = record.value(kEventIdKey).toString();
    } else if (given.contains(kEventIdKey)) {
        id = given.value(kEventIdKey).toString();
        // Ids chosen by a client must have 5 to 1024 characters out of a to v and 0 to 9. "abcd"
        // is too short, and "abcdw" fails because of the w.
        static const QRegularExpression allowed(QStringLiteral("^[a-v0-9]{5,1024}$"));
        if (!allowed.match(id).hasMatch()) {
            throw invalidParameter(kEventIdKey, QStringLiteral("Invalid resource id value."));
        }
    } else {
        id = newEventId();
    }
    // Cancelled records count as well, so the id of a deleted event can't be used again for a new
    // one.
    if (indexOfEvent(calendar, id) >= 0) {
        throw standardError(409);
    }

    // These values are set after the client's fields and overwrite them. The three below, iCalUID,
    // sequence and eventType, are only defaults and leave a given value alone.
    record.insert(kEventIdKey, id);
    record.insert(QStringLiteral("kind"), QStringLiteral("calendar#event"));
    record.insert(QStringLiteral("htmlLink"), htmlLinkFor(id, calendarId));
    record.insert(QStringLiteral("created"), formatStamp(Clock::shared().now()));
    record.insert(QStringLiteral("creator"),
                  QJsonObject{{QStringLiteral("email"), account.email}, {QStringLiteral("self"), true}});
    record.insert(QStringLiteral("organizer"), organizerFor(account, calendar.entry));
    if (!record.contains(QStringLiteral("iCalUID"))) {
        record.insert(QStringLiteral("iCalUID"), id + QStringLiteral("@google.com"));
    }
    if (!record.contains(QStringLiteral("sequence"))) {
        record.insert(QStringLiteral("sequence"), 0);
    }
    if (!record.contains(QStringLiteral("eventType"))) {
        record.insert(QStringLiteral("eventType"), QStringLiteral("default"));
    }
    // The empty previous record marks the event as new: there is no conference to keep, and none
    // whose requestId could match.
    applyConference(record, {}, conferenceDataVersion, m_random);
    normalizeEvent(record, zone, account.email);
    stamp(record);
    rememberOccurrence(calendar, record);
    if (seeding) {
        // This must come last: created was set from the clock above, stamp has run, and
        // applyConference may have removed the link. Copying the given values earlier would let
        // those steps replace them.
        for (const QString key : {QStringLiteral("created"), QStringLiteral("updated"), kHangoutLink}) {
            if (given.contains(key)) {
                record.insert(key, given.value(key));
            }
        }
    }
    calendar.events.append(record);
    return record;
}

// Answers with the stored record rendered in the calendar's time zone. Seeding is off, so
// recurringEventId and the other server keys in the body have no effect.
ScriptedResponse FakeGoogleServer::insertEvent(const ApiRequest& request, Calendar& calendar) {
    requireWriter(calendar);
    checkSendUpdates(request.queryValue(QStringLiteral("sendUpdates")));
    const int version = conferenceVersion(request.queryValue(QStringLiteral("conferenceDataVersion")));
    const QJsonObject created =
        createEvent(*request.account, calendar, readJsonBody(request.body), version, false);
    return jsonResponse(renderEvent(created, calendarZone(calendar.entry)));
}

// Creates or replaces an event according to its iCalUID, which is therefore required; a missing
// one gets the reason "required" in place of the default one. Unlike an insert, importing a known
// event again is no conflict.
ScriptedResponse FakeGoogleServer::importEvent(const ApiRequest& request, Calendar& calendar) {
    requireWriter(calendar);
    const int version = conferenceVersion(request.queryValue(QStringLiteral("conferenceDataVersion")));
    QJsonObject body = readJsonBody(request.body);
    const QString uid = body.value(QStringLiteral("iCalUID")).toString();
    if (uid.isEmpty()) {
        GoogleError error = invalidParameter(QStringLiteral("iCalUID"), QStringLiteral("Missing iCalUID."));
        error.reason = QStringLiteral("required");
        throw error;
    }
    // Without an id in the body, createEvent always generates one. Dropping the status too means
    // that the rebuilt record doesn't take over "cancelled", either from the client or from the
    // stored record.
    body.remove(kEventIdKey);  // an import never takes the client's id
    body.remove(QStringLiteral("status"));
    // The same iCalUID again updates the record that has it (a deleted one comes back); else a new one.
    for (qsizetype i = 0; i < calendar.events.size(); ++i) {
        QJsonObject& stored = calendar.events[i];
        // Exceptions are skipped so that a match updates the single event or the series, not one
        // changed occurrence of it. The first match ends the search.
        if (stored.value(QStringLiteral("iCalUID")).toString() != uid ||
            stored.contains(QStringLiteral("recurringEventId"))) {
            continue;
        }
        // The record is rebuilt from the body, not merged into the old one: a stored description
        // that the body leaves out is lost. Only the identity keys listed below survive, and for
        // them the stored value beats the client's.
        QJsonObject record = withoutNulls(body);
        for (const QString& key : kServerKeys) {
            record.remove(key);
        }
        for (const QString key :
             {QStringLiteral("kind"), kEventIdKey, QStringLiteral("htmlLink"), QStringLiteral("created"),
              QStringLiteral("creator"), QStringLiteral("organizer"), QStringLiteral("iCalUID"),
              QStringLiteral("eventType"), QStringLiteral("sequence")}) {
            if (stored.contains(key)) {
                record.insert(key, stored.value(key));
            }
        }
        // Passing the stored record as previous keeps its conference when the request has version
        // 0.
        applyConference(record, stored, version, m_random);
        normalizeEvent(record, calendarZone(calendar.entry), request.account->email);
        stamp(record);
        // stored refers to the list entry, so this assignment replaces the event in place and
        // keeps its position.
        stored = record;
        return jsonResponse(renderEvent(record, calendarZone(calendar.entry)));
    }
    const QJsonObject created = createEvent(*request.account, calendar, body, version, false);
    return jsonResponse(renderEvent(created, calendarZone(calendar.entry)));
}

// Reading needs no writer role. A deleted event that still has a record is returned with its
// "cancelled" status; 404 is for ids that resolveEvent can't resolve.
ScriptedResponse FakeGoogleServer::getEvent(const ApiRequest& request, Calendar& calendar,
                                            const QString& eventId) {
    const auto found = resolveEvent(calendar, eventId);
    if (!found) {
        throw standardError(404);
    }
    // The parameter only changes the zone used for rendering this answer. An unknown zone name is
    // an error and doesn't fall back to the calendar's zone.
    const auto zoneName = request.queryValue(QStringLiteral("timeZone"));
    const auto zone = zoneName ? zoneNamed(*zoneName) : calendarZone(calendar.entry);
    if (!zone) {
        throw invalidParameter(QStringLiteral("timeZone"));
    }
    return jsonResponse(renderEvent(*found, *zone));
}

// Serves both PATCH and full updates, which differ only in how the new record starts out. The
// checks run from general to specific: an unknown event gives 404, a deleted one 410, and only
// then is the etag compared for 412.
ScriptedResponse FakeGoogleServer::writeEvent(const ApiRequest& request, Calendar& calendar,
                                              const QString& eventId) {
    requireWriter(calendar);
    checkSendUpdates(request.queryValue(QStringLiteral("sendUpdates")));
    const int version = conferenceVersion(request.queryValue(QStringLiteral("conferenceDataVersion")));
    const QJsonObject body = readJsonBody(request.body);
    const auto existing = resolveEvent(calendar, eventId);
    if (!existing) {
        throw standardError(404);
    }
    // A deleted event is gone for every change but the one that brings it back.
    if (isCancelled(*existing) &&
        body.value(QStringLiteral("status")).toString() != QLatin1String("confirmed")) {
        throw standardError(410);
    }
    checkPrecondition(request.ifMatch, *existing);

    QJsonObject record;
    if (request.method == "PATCH") {
        // The merge starts from the resolved event. For an occurrence that was never changed, this
        // is the one computed from the series, so fields the patch doesn't mention keep the
        // series' values.
        record = *existing;
        mergePatch(record, body);
    } else {
        // A full update: whatever the body leaves out is gone afterwards, private properties included.
        record = withoutNulls(body);
    }
    // Removing and then restoring makes the client's values for these keys harmless, whether they
    // came by patch or full update. etag and updated are not restored, so the record reaches stamp
    // without the old ones. recurringEventId and originalStartTime are, since without them an
    // exception would lose its tie to the series.
    for (const QString& key : kServerKeys) {
        record.remove(key);
    }
    for (const QString key :
         {QStringLiteral("kind"), kEventIdKey, QStringLiteral("htmlLink"), QStringLiteral("created"),
          QStringLiteral("creator"), QStringLiteral("organizer"), QStringLiteral("iCalUID"),
          QStringLiteral("recurringEventId"), QStringLiteral("originalStartTime"),
          QStringLiteral("eventType"), QStringLiteral("sequence")}) {
        if (existing->contains(key)) {
            record.insert(key, existing->value(key));
        }
    }
    // The loop above has just removed the link. A patch that alters only part of the conference
    // data matches no case in applyConference that sets it, so it has to be back in the record
    // before that call.
    if (request.method == "PATCH" && existing->contains(kHangoutLink)) {
        record.insert(kHangoutLink, existing->value(kHangoutLink));
    }
    applyConference(record, *existing, version, m_random);
    normalizeEvent(record, calendarZone(calendar.entry), request.account->email);
    stamp(record);
    rememberOccurrence(calendar, record);

    // The lookup uses the stored list, not the resolved event: an occurrence built from its series
    // gives -1 here although existing has a value.
    const qsizetype index = indexOfEvent(calendar, eventId);
    if (index >= 0) {
        calendar.events[index] = record;
    } else {
        calendar.events.append(record);  // the first change of an occurrence makes it an exception
    }
    return jsonResponse(renderEvent(record, calendarZone(calendar.entry)));
}

// Works for occurrences too: deleting one that has no record appends a cancelled exception, which
// then hides the occurrence the series would give. Deleting a series changes only its own record;
// resolveEvent reports its exceptions as cancelled from then on. A second delete gets 410.
ScriptedResponse FakeGoogleServer::deleteEvent(const ApiRequest& request, Calendar& calendar,
                                               const QString& eventId) {
    requireWriter(calendar);
    checkSendUpdates(request.queryValue(QStringLiteral("sendUpdates")));
    const auto existing = resolveEvent(calendar, eventId);
    if (!existing) {
        throw standardError(404);
    }
    if (isCancelled(*existing)) {
        throw standardError(410);
    }
    checkPrecondition(request.ifMatch, *existing);
    // Deleted events stay as "cancelled" records, so that incremental listings can report them.
    QJsonObject record = *existing;
    record.insert(QStringLiteral("status"), QStringLiteral("cancelled"));
    stamp(record);
    rememberOccurrence(calendar, record);
    const qsizetype index = indexOfEvent(calendar, eventId);
    if (index >= 0) {
        calendar.events[index] = record;
    } else {
        calendar.events.append(record);
    }
    return noContent();
}

// Moves an event or a whole series to another calendar of the same account. The writer role is
// needed on both calendars, since the source is changed as well.
ScriptedResponse FakeGoogleServer::moveEvent(const ApiRequest& request, Calendar& calendar,
                                             const QString& eventId) {
    requireWriter(calendar);
    checkSendUpdates(request.queryValue(QStringLiteral("sendUpdates")));
    const auto destinationId = request.queryValue(QStringLiteral("destination"));
    if (!destinationId || destinationId->isEmpty()) {
        GoogleError error = invalidParameter(QStringLiteral("destination"),
                                             QStringLiteral("Required parameter: destination"));
        error.reason = QStringLiteral("required");
        throw error;
    }
    Calendar& destination = calendarFor(*request.account, *destinationId);
    requireWriter(destination);
    const qsizetype index = indexOfEvent(calendar, eventId);
    const auto existing = resolveEvent(calendar, eventId);
    if (!existing || isCancelled(*existing)) {
        throw standardError(404);
    }
    // A single occurrence can't leave its series. This also stops occurrences without a record of
    // their own, for which index is -1, before index is used below.
    if (existing->contains(QStringLiteral("recurringEventId"))) {
        throw GoogleError{400, QStringLiteral("cannotChangeOrganizerOfInstance"),
                          QStringLiteral("Cannot change the organizer of an instance."),
                          QStringLiteral("calendar")};
    }
    // The same calendar has to be handled before the conflict check, where the event would find
    // its own id taken and end in 409. Nothing is stamped or changed.
    if (&destination == &calendar) {
        return jsonResponse(renderEvent(*existing, calendarZone(calendar.entry)));
    }

    // The series moves with its exceptions; the source keeps "cancelled" records of all of them.
    QList<qsizetype> moving{index};
    for (qsizetype i = 0; i < calendar.events.size(); ++i) {
        if (calendar.events[i].value(QStringLiteral("recurringEventId")).toString() == eventId) {
            moving.append(i);
        }
    }
    // All ids are checked before the first record is written, so a conflict on the last exception
    // can't leave half a series moved. A cancelled record in the destination doesn't count as a
    // conflict.
    for (const qsizetype i : moving) {
        const QString id = calendar.events[i].value(kEventIdKey).toString();
        const qsizetype taken = indexOfEvent(destination, id);
        if (taken >= 0 && !isCancelled(destination.events[taken])) {
            throw standardError(409);
        }
    }
    QJsonObject moved;
    for (const qsizetype i : moving) {
        // The raw stored record is copied, not the resolved one, so an exception takes along what
        // it remembers of its series. Ids stay the same, which keeps the exceptions'
        // recurringEventId valid in the destination.
        QJsonObject record = calendar.events[i];
        const QString id = record.value(kEventIdKey).toString();
        record.insert(QStringLiteral("organizer"), organizerFor(*request.account, destination.entry));
        record.insert(QStringLiteral("htmlLink"), htmlLinkFor(id, calendarIdOf(destination)));
        stamp(record);
        // A cancelled record with this id is overwritten so that ids stay unique. This happens
        // when an event returns: moving it from A to B leaves a cancelled record in A, and moving
        // it back replaces that one.
        const qsizetype taken = indexOfEvent(destination, id);
        if (taken >= 0) {
            destination.events[taken] = record;
        } else {
            destination.events.append(record);
        }
        // The answer shows the event that was asked for, not one of its exceptions.
        if (i == index) {
            moved = record;
        }
        // The source entry is changed in place and nothing is added to or removed from that list,
        // so the indexes in moving stay valid throughout the loop. The copy for the destination
        // was taken before, and so keeps its own status.
        QJsonObject& left = calendar.events[i];
        left.insert(QStringLiteral("status"), QStringLiteral("cancelled"));
        stamp(left);
    }
    return jsonResponse(renderEvent(moved, calendarZone(destination.entry)));
}
