// Each request of the Calendar client as the fake Google server receives and answers it.
#include "fixed_token_manager.h"

#include "foundation/app_time_zone.h"
#include "platform/preferences_store.h"
#include "services/calendar_api_error.h"
#include "services/google_calendar_rest_client.h"
#include "support/await_task.h"
#include "support/event_builder.h"
#include "support/fake_google_server.h"
#include "support/settable_clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace google_calendar_rest_client_test {

namespace {

const QString kMe = QStringLiteral("me@example.com");
// Given to both the token manager and the server, so that the token the client sends is the one
// the server knows for this account.
const QString kToken = QStringLiteral("token-me");
const QString kTeam = QStringLiteral("team@group.calendar.google.com");

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
}

// Gives the UTC instant at which a day starts in Tokyo. The first of May becomes
// 2024-04-30T15:00:00Z, nine hours earlier, which is why expected query strings show the day
// before.
QDateTime tokyoMidnight(int y, int mo, int d) {
    return QDate(y, mo, d).startOfDay(QTimeZone("Asia/Tokyo")).toUTC();
}

// Text that does not parse gives an empty object without any warning, so a typo in a literal shows
// up only in a later comparison. Text whose top level is an array gives an empty object as well.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

// Comparing parsed objects makes the order of keys and the spacing in the sent body irrelevant.
QJsonObject bodyJson(const RecordedRequest& request) {
    return QJsonDocument::fromJson(request.body).object();
}

CalendarInfo calendarWithId(const QString& id) {
    CalendarInfo calendar;
    calendar.id = id;
    calendar.accountEmail = kMe;
    calendar.backgroundColorHex = QStringLiteral("#9FE1E7");
    return calendar;
}

// Runs the client against a server that keeps accounts, calendars and events. Tests put events
// directly into the server, call the client, and then check three things: the raw request, the
// value returned, and what the server now stores. Seeding adds nothing to the request log, so the
// log holds only what the client sent.
class GoogleCalendarRestClientTest : public ::testing::Test {
protected:
    // The account brings its primary calendar, whose id is the address itself, and the team
    // calendar is added as a second one. Tests that count calendars start from these two.
    GoogleCalendarRestClientTest() : client(server.apiRoot()) {
        tokens.tokens.insert(kMe, kToken);
        server.addAccount(kMe, kToken, QStringLiteral("Asia/Tokyo"));
        server.addCalendar(kMe, json(R"({"id": "team@group.calendar.google.com", "summary": "Team",
                                         "accessRole": "writer", "backgroundColor": "#9fe1e7"})"));
    }
    // The app's zone decides where an all-day date begins: "2024-05-03" becomes midnight in Tokyo,
    // which is the instant the tests expect.
    void SetUp() override { setAppTimeZone(QStringLiteral("Asia/Tokyo")); }
    // Undoes both the zone in use and the stored choice, because they would otherwise outlive the
    // fixture and reach later tests in the same process.
    void TearDown() override {
        resetAppTimeZoneForTesting();
        PreferencesStore::shared().remove(QStringLiteral("timeZoneIdentifier"));
    }

    // Stores a timed event and returns the id the server gave it. Title, start and end are
    // inserted last, so they replace keys of the same name in extra. Extra is taken by value,
    // which leaves the caller's object untouched.
    QString addTimed(const QString& calendarId, const QString& summary, const QString& start,
                     const QString& end, QJsonObject extra = {}) {
        extra.insert("summary", summary);
        extra.insert("start", QJsonObject{{"dateTime", start}, {"timeZone", "Asia/Tokyo"}});
        extra.insert("end", QJsonObject{{"dateTime", end}, {"timeZone", "Asia/Tokyo"}});
        return server.addEvent(kMe, calendarId, extra);
    }

    // The one request the server received, with its raw target below the API root.
    RecordedRequest onlyRequest() {
        // EXPECT is needed here because the ASSERT macros return without a value and do not
        // compile in a function that returns one. If the log is empty, a blank request is
        // returned, so that the following checks fail instead of reading past an empty list.
        EXPECT_EQ(server.requests().size(), 1);
        return server.requests().isEmpty() ? RecordedRequest() : server.requests().constLast();
    }
    QByteArray targetOf(const RecordedRequest& request) const {
        // Cuts off as many bytes as the root path has, without checking that they match it. The
        // query stays in place and nothing is decoded, so tests see the exact escaping.
        return request.target.mid(QByteArray("/calendar/v3").size());
    }

    // Has to come before the client, which is built from this server's root address.
    FakeGoogleServer server;
    FixedTokenManager tokens;
    GoogleCalendarRestClient client;
};

TEST_F(GoogleCalendarRestClientTest, ListEventsSendsTheWindowAndReadsGooglesEvents) {
    const QString meeting =
        addTimed(kMe, QStringLiteral("Design review"), QStringLiteral("2024-05-01T10:00:00+09:00"),
                 QStringLiteral("2024-05-01T11:00:00+09:00"),
                 json(R"({"attendees": [{"email": "me@example.com", "responseStatus": "accepted"},
                                                            {"email": "ana@example.org", "optional": true}],
                                              "reminders": {"useDefault": false, "overrides": [{"method": "popup", "minutes": 15}]},
                                              "extendedProperties": {"private": {"daymosaicMirrorGroup": "g1"}}})"));
    server.addEvent(
        kMe, kMe,
        json(R"({"summary": "Holiday", "start": {"date": "2024-05-03"}, "end": {"date": "2024-05-04"}})"));
    // Lies after the end of the window on the first of June, so the answer must hold two events
    // and not three.
    addTimed(kMe, QStringLiteral("Next month"), QStringLiteral("2024-06-10T10:00:00+09:00"),
             QStringLiteral("2024-06-10T11:00:00+09:00"));

    const QList<GoogleCalendarAPI::GEvent> events = awaitTask(client.listEvents(
        kMe, calendarWithId(kMe), tokyoMidnight(2024, 5, 1), tokyoMidnight(2024, 6, 1), std::nullopt, false));

    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "GET");
    // The limits are sent in UTC with whole seconds and a Z. The comparison covers the raw text,
    // so the order of the parameters and the unescaped colons are fixed as well.
    EXPECT_EQ(targetOf(request),
              "/calendars/me@example.com/events?timeMin=2024-04-30T15:00:00Z&timeMax=2024-05-31T15:00:00Z"
              "&singleEvents=true&orderBy=startTime&maxResults=2500");
    EXPECT_EQ(request.header("authorization"), "Bearer token-me");
    // A request without a body must not claim a content type.
    EXPECT_EQ(request.header("content-type"), QByteArray());
    EXPECT_TRUE(request.body.isEmpty());
    EXPECT_EQ(tokens.tokenRequests, QStringList{kMe});

    ASSERT_EQ(events.size(), 2);
    const std::optional<CalendarEvent> first =
        GoogleCalendarAPI::makeCalendarEvent(events[0], kMe, calendarWithId(kMe));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, meeting);
    // 10:00 at +09:00 is 01:00 UTC, and the end at 11:00 is 02:00.
    EXPECT_EQ(first->start, utc(2024, 5, 1, 1));
    EXPECT_EQ(first->end, utc(2024, 5, 1, 2));
    EXPECT_EQ(first->reminderMinutes, QList<qint64>{15});
    EXPECT_EQ(first->mirrorGroup, QStringLiteral("g1"));
    ASSERT_EQ(first->attendees.size(), 2);
    EXPECT_EQ(first->attendees[0].responseStatus, AttendeeResponse::accepted);
    EXPECT_TRUE(first->attendees[1].optional);
    const std::optional<CalendarEvent> holiday =
        GoogleCalendarAPI::makeCalendarEvent(events[1], kMe, calendarWithId(kMe));
    ASSERT_TRUE(holiday);
    EXPECT_TRUE(holiday->isAllDay);
    EXPECT_EQ(holiday->start, tokyoMidnight(2024, 5, 3));
    // The end date of an all-day event is exclusive: the holiday covers the third of May only and
    // ends as the fourth begins.
    EXPECT_EQ(holiday->end, tokyoMidnight(2024, 5, 4));
}

TEST_F(GoogleCalendarRestClientTest, IncrementalListingAsksForChangesAndDeletions) {
    // The clock is set before any event is stored, so that both events count as last changed on 20
    // April.
    SettableClock clock(utc(2024, 4, 20));
    const QString kept = addTimed(kMe, QStringLiteral("Old"), QStringLiteral("2024-05-01T10:00:00+09:00"),
                                  QStringLiteral("2024-05-01T11:00:00+09:00"));
    const QString gone = addTimed(kMe, QStringLiteral("Gone"), QStringLiteral("2024-05-02T10:00:00+09:00"),
                                  QStringLiteral("2024-05-02T11:00:00+09:00"));
    (void)kept;
    // The deletion falls on 25 April, after the limit of 24 April 23:57 used below, while the
    // creation of both events lies before it. Only the deleted event has therefore changed within
    // the range asked for.
    clock.set(utc(2024, 4, 25));
    awaitTask(client.deleteEvent(kMe, kMe, gone));

    const QList<GoogleCalendarAPI::GEvent> events =
        awaitTask(client.listEvents(kMe, calendarWithId(kMe), tokyoMidnight(2024, 5, 1),
                                    tokyoMidnight(2024, 6, 1), utc(2024, 4, 24, 23, 57), true));
    // The last two parameters come from the last two arguments. With no time and false, as in the
    // plain listing, neither of them is sent.
    EXPECT_EQ(targetOf(server.requests().constLast()),
              "/calendars/me@example.com/events?timeMin=2024-04-30T15:00:00Z&timeMax=2024-05-31T15:00:00Z"
              "&singleEvents=true&orderBy=startTime&maxResults=2500&updatedMin=2024-04-24T23:57:00Z&"
              "showDeleted=true");
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].id, gone);
    EXPECT_EQ(events[0].status, QStringLiteral("cancelled"));
    // A cancelled entry does not convert to a calendar event. Whoever processes an incremental
    // listing has to look at the status and id of the raw entry to learn about a deletion.
    EXPECT_EQ(GoogleCalendarAPI::makeCalendarEvent(events[0], kMe, calendarWithId(kMe)), std::nullopt);
}

TEST_F(GoogleCalendarRestClientTest, CalendarIdsAreEscapedInThePath) {
    // Both special characters would change the meaning of the URL: a bare '#' would start the
    // fragment and cut off the rest, and a bare '/' would add a path segment. They become %23 and
    // %2F, while '@' stays.
    const QString odd = QStringLiteral("ja.japanese#holiday/x@group.v.calendar.google.com");
    server.addCalendar(kMe, QJsonObject{{"id", odd}, {"accessRole", "reader"}});
    awaitTask(client.listEvents(kMe, calendarWithId(odd), tokyoMidnight(2024, 5, 1),
                                tokyoMidnight(2024, 5, 2), std::nullopt, false));
    EXPECT_TRUE(targetOf(onlyRequest())
                    .startsWith("/calendars/ja.japanese%23holiday%2Fx@group.v.calendar.google.com/events?"));
}

TEST_F(GoogleCalendarRestClientTest, RawEventOfASeriesAndOfAnAllDayEvent) {
    const QString series =
        addTimed(kMe, QStringLiteral("Standup"), QStringLiteral("2024-05-01T10:00:00+09:00"),
                 QStringLiteral("2024-05-01T10:15:00+09:00"),
                 json(R"({"recurrence": ["RRULE:FREQ=WEEKLY;COUNT=4"]})"));
    // Asks for the series itself, so the recurrence rule comes back as stored, together with the
    // first start and end: 10:00 and 10:15 in Tokyo are 01:00 and 01:15 UTC.
    const GoogleCalendarAPI::RawEvent raw = awaitTask(client.getRawEvent(kMe, kMe, series));
    EXPECT_EQ(raw, (GoogleCalendarAPI::RawEvent{QStringList{QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=4")},
                                                utc(2024, 5, 1, 1), utc(2024, 5, 1, 1, 15), false}));
    EXPECT_EQ(server.requests().constLast().method, "GET");
    EXPECT_EQ(targetOf(server.requests().constLast()), "/calendars/me@example.com/events/" + series.toUtf8());

    const QString allDay = server.addEvent(
        kMe, kTeam,
        json(R"({"summary": "Trip", "start": {"date": "2024-05-24"}, "end": {"date": "2024-05-25"}})"));
    // Dates without a time set the last field, the all-day flag, and are read as midnight in the
    // app's zone. An event without recurrence gives an empty list.
    EXPECT_EQ(
        awaitTask(client.getRawEvent(kMe, kTeam, allDay)),
        (GoogleCalendarAPI::RawEvent{{}, tokyoMidnight(2024, 5, 24), tokyoMidnight(2024, 5, 25), true}));
}

TEST_F(GoogleCalendarRestClientTest, EventJsonIsTheWholeStoredEventThroughTheRequestCore) {
    const QString id = addTimed(kTeam, QStringLiteral("Plan"), QStringLiteral("2024-05-01T10:00:00+09:00"),
                                QStringLiteral("2024-05-01T11:00:00+09:00"),
                                json(R"({"colorId": "5", "visibility": "private",
                                         "extendedProperties": {"private": {"daymosaicMirrorGroup": "G"}}})"));
    const QJsonObject event = awaitTask(client.getEventJson(kMe, kTeam, id));
    // The object must equal the stored one in full. Fields such as colorId, which are not part of
    // the raw event above, must not get lost on the way.
    EXPECT_EQ(event, *server.event(kMe, kTeam, id));
    EXPECT_EQ(event.value("colorId").toString(), QStringLiteral("5"));
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(targetOf(request), "/calendars/team@group.calendar.google.com/events/" + id.toUtf8());
    EXPECT_EQ(request.header("authorization"), "Bearer " + kToken.toUtf8());

    // The first body is valid JSON but not an object, the second is no JSON at all. Both must
    // throw, so that a caller never mistakes an unreadable answer for an event without fields.
    for (const QByteArray& body : {QByteArray("[1, 2]"), QByteArray("not json")}) {
        ScriptedResponse answer;
        answer.body = body;
        server.answerNext(GoogleRequestMatch::any(), answer);
        EXPECT_THROW(awaitTask(client.getEventJson(kMe, kTeam, id)), CalendarAPIError) << body.constData();
    }
    server.failNext(GoogleRequestMatch::any(), 404);
    try {
        awaitTask(client.getEventJson(kMe, kTeam, QStringLiteral("gone")));
        // Reached only if the call does not throw. It records the failure without throwing, so the
        // handler below does not hide it.
        ADD_FAILURE() << "a missing event is an error";
    } catch (const CalendarAPIError& error) {
        EXPECT_EQ(error.status(), 404);
    }
}

TEST_F(GoogleCalendarRestClientTest, RawEventWithoutTimesTakesNow) {
    // Stops the time, so that the "now" taken for the missing start can be compared exactly.
    SettableClock clock(utc(2024, 5, 5, 5, 5));
    ScriptedResponse answer;
    // The start is absent, the end is a date and the recurrence is null. The start becomes the
    // current time, the end becomes midnight in Tokyo, and the null gives an empty list. The
    // all-day flag stays false although the end has no time, so the end does not decide it.
    answer.body = R"({"id": "x", "recurrence": null, "end": {"date": "2024-05-25"}})";
    server.answerNext(GoogleRequestMatch::any(), answer);
    EXPECT_EQ(awaitTask(client.getRawEvent(kMe, kMe, QStringLiteral("x"))),
              (GoogleCalendarAPI::RawEvent{{}, utc(2024, 5, 5, 5, 5), tokyoMidnight(2024, 5, 25), false}));
}

TEST_F(GoogleCalendarRestClientTest, ResponseStatusSendsTheGuestList) {
    const QString event =
        addTimed(kMe, QStringLiteral("Invite"), QStringLiteral("2024-05-01T10:00:00+09:00"),
                 QStringLiteral("2024-05-01T11:00:00+09:00"),
                 json(R"({"attendees": [{"email": "me@example.com"}, {"email": "boss@example.org"}]})"));
    // The two guests differ in every field, which shows what is sent. An empty display name and a
    // false "optional" are left out of the body, and the last two flags of a guest are not sent
    // for either of them.
    const QList<Attendee> guests{{kMe, QString(), AttendeeResponse::accepted, false, true, false},
                                 {QStringLiteral("boss@example.org"), QStringLiteral("Boss"),
                                  AttendeeResponse::needsAction, true, false, true}};
    awaitTask(client.setResponseStatus(kMe, kMe, event, guests, QStringLiteral("all")));

    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "PATCH");
    EXPECT_EQ(targetOf(request), "/calendars/me@example.com/events/" + event.toUtf8() + "?sendUpdates=all");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(bodyJson(request), json(R"({"attendees": [
        {"email": "me@example.com", "responseStatus": "accepted"},
        {"email": "boss@example.org", "responseStatus": "needsAction", "displayName": "Boss", "optional": true}]})"));
    const QJsonArray stored = server.event(kMe, kMe, event)->value("attendees").toArray();
    EXPECT_EQ(stored.at(0).toObject().value("responseStatus").toString(), QStringLiteral("accepted"));

    // Without a choice about notifications the query disappears entirely. An empty guest list is
    // still sent as an empty array, which differs from leaving the key out: a PATCH keeps keys it
    // does not mention.
    awaitTask(client.setResponseStatus(kMe, kMe, event, {}, std::nullopt));
    EXPECT_EQ(targetOf(server.requests().constLast()), "/calendars/me@example.com/events/" + event.toUtf8());
    EXPECT_EQ(server.requests().constLast().body, R"({"attendees":[]})");
}

TEST_F(GoogleCalendarRestClientTest, DeleteSucceedsOnceAndThenFailsWithGooglesStatus) {
    const QString event = addTimed(kMe, QStringLiteral("Drop"), QStringLiteral("2024-05-01T10:00:00+09:00"),
                                   QStringLiteral("2024-05-01T11:00:00+09:00"));
    awaitTask(client.deleteEvent(kMe, kMe, event));
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "DELETE");
    EXPECT_EQ(targetOf(request), "/calendars/me@example.com/events/" + event.toUtf8());
    EXPECT_EQ(request.header("content-type"), QByteArray());
    // The server keeps a deleted event and marks it as cancelled. That is why the second attempt
    // below is answered with 410 and not with 404.
    EXPECT_EQ(server.event(kMe, kMe, event)->value("status").toString(), QStringLiteral("cancelled"));

    try {
        awaitTask(client.deleteEvent(kMe, kMe, event));
        ADD_FAILURE() << "deleted twice";
    } catch (const CalendarAPIError& error) {
        EXPECT_EQ(error.kind(), CalendarAPIError::Kind::http);
        EXPECT_EQ(error.status(), 410);
        // Checks that the error carries the server's own body and not a text made up by the
        // client.
        EXPECT_TRUE(error.text().contains(QStringLiteral("\"error\""))) << error.text().toStdString();
    }
    EXPECT_EQ(server.requests().size(), 2);  // not repeated
}

TEST_F(GoogleCalendarRestClientTest, MoveToAnotherCalendar) {
    const QString event =
        addTimed(kMe, QStringLiteral("Move me"), QStringLiteral("2024-05-01T10:00:00+09:00"),
                 QStringLiteral("2024-05-01T11:00:00+09:00"));
    // The target calendar travels in the query, and the request has no body. The event keeps its
    // id, which the lookup in the team calendar below relies on.
    awaitTask(client.moveEvent(kMe, kMe, event, kTeam, QStringLiteral("none")));
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(targetOf(request), "/calendars/me@example.com/events/" + event.toUtf8() +
                                     "/move?destination=team@group.calendar.google.com&sendUpdates=none");
    // Qt labels even an empty POST with a form Content-Type of its own; the body stays empty.
    EXPECT_TRUE(request.body.isEmpty());
    EXPECT_TRUE(server.event(kMe, kTeam, event));

    // Moves the event back, so the source is now the team calendar. With no choice about
    // notifications, sendUpdates is missing and destination is the only parameter.
    awaitTask(client.moveEvent(kMe, kTeam, event, kMe, std::nullopt));
    EXPECT_EQ(targetOf(server.requests().constLast()), "/calendars/team@group.calendar.google.com/events/" +
                                                           event.toUtf8() +
                                                           "/move?destination=me@example.com");
}

TEST_F(GoogleCalendarRestClientTest, MirrorLookupByPrivateProperty) {
    const QString source = addTimed(
        kMe, QStringLiteral("Source"), QStringLiteral("2024-05-01T10:00:00+09:00"),
        QStringLiteral("2024-05-01T11:00:00+09:00"),
        json(
            R"({"extendedProperties": {"private": {"daymosaicMirrorGroup": "g+1", "daymosaicMirrorRole": "source"}}})"));
    const QString roleless =
        addTimed(kMe, QStringLiteral("Copy"), QStringLiteral("2024-05-02T10:00:00+09:00"),
                 QStringLiteral("2024-05-02T11:00:00+09:00"),
                 json(R"({"extendedProperties": {"private": {"daymosaicMirrorGroup": "g+1"}}})"));
    // "g 1" is what "g+1" turns into when an unescaped plus is decoded as a space. If the client
    // forgot to escape the value, this event would match instead of the two above.
    addTimed(kMe, QStringLiteral("Other group"), QStringLiteral("2024-05-03T10:00:00+09:00"),
             QStringLiteral("2024-05-03T11:00:00+09:00"),
             json(R"({"extendedProperties": {"private": {"daymosaicMirrorGroup": "g 1"}}})"));

    const QList<GoogleCalendarAPI::PropertyMatch> matches = awaitTask(
        client.eventIdsWithPrivateProperty(kMe, kMe, GoogleCalendarAPI::kMirrorGroupKey,
                                           QStringLiteral("g+1"), GoogleCalendarAPI::kMirrorRoleKey));
    // Name and value form one parameter value, "daymosaicMirrorGroup=g+1". Its own equals sign
    // must be sent as %3D and the plus as %2B, or the server would split or misread it.
    EXPECT_EQ(targetOf(onlyRequest()),
              "/calendars/me@example.com/"
              "events?privateExtendedProperty=daymosaicMirrorGroup%3Dg%2B1&maxResults=250");
    // An event of the group that has no role is still a match. Its role is nullopt, which lets the
    // caller tell it from a known role.
    EXPECT_EQ(matches, (QList<GoogleCalendarAPI::PropertyMatch>{{source, QStringLiteral("source")},
                                                                {roleless, std::nullopt}}));
}

TEST_F(GoogleCalendarRestClientTest, MirrorLookupDropsCancelledCopiesAndReadsOnePage) {
    ScriptedResponse answer;
    // Each entry tests one rule. c1 has the role but is cancelled, so it is dropped. c2 holds the
    // key only among the shared properties, which do not count, so its role is empty. c3 is
    // complete. The page token at the end must be ignored.
    answer.body =
        R"({"items": [{"id": "c1", "status": "cancelled", "extendedProperties": {"private": {"r": "copy"}}},
                                {"id": "c2", "extendedProperties": {"shared": {"r": "x"}}},
                                {"id": "c3", "status": "confirmed", "extendedProperties": {"private": {"r": "copy"}}}],
                      "nextPageToken": "more"})";
    server.answerNext(GoogleRequestMatch::any(), answer);
    EXPECT_EQ(awaitTask(client.eventIdsWithPrivateProperty(kMe, kMe, QStringLiteral("k"), QStringLiteral("v"),
                                                           QStringLiteral("r"))),
              (QList<GoogleCalendarAPI::PropertyMatch>{{QStringLiteral("c2"), std::nullopt},
                                                       {QStringLiteral("c3"), QStringLiteral("copy")}}));
    // Unlike the event listing, this lookup does not follow nextPageToken, so matches beyond the
    // first page are not reported.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(GoogleCalendarRestClientTest, CalendarListMapsEveryEntry) {
    // An empty title override and a null "selected" look alike but are handled differently: the
    // empty text replaces the title, while null counts as if the key were absent.
    server.addCalendar(kMe, json(R"({"id": "shared@example.org", "summary": "Shared", "summaryOverride": "",
                                     "accessRole": "reader", "selected": null, "backgroundColor": "#ff0000"})"));
    server.addCalendar(
        kMe, json(R"({"id": "free@example.org", "summary": "Free", "accessRole": "freeBusyReader"})"));
    const QList<CalendarInfo> calendars = awaitTask(client.listCalendars(kMe));

    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(targetOf(request), "/users/me/calendarList?minAccessRole=reader");
    ASSERT_EQ(calendars.size(), 3);  // the free/busy-only calendar is below "reader"

    EXPECT_EQ(calendars[0].id, kMe);
    EXPECT_TRUE(calendars[0].primary);
    // Whether a calendar can be changed follows from the role: owner and writer give true, and
    // reader gives false further down.
    EXPECT_TRUE(calendars[0].isMutable);
    EXPECT_EQ(calendars[0].accessRole, QStringLiteral("owner"));
    EXPECT_EQ(calendars[0].accountEmail, kMe);
    EXPECT_EQ(calendars[0].provider, CalendarProvider::google);

    EXPECT_EQ(calendars[1].id, kTeam);
    EXPECT_EQ(calendars[1].summary, QStringLiteral("Team"));
    EXPECT_EQ(calendars[1].backgroundColorHex, QStringLiteral("#9fe1e7"));  // as Google writes it
    EXPECT_FALSE(calendars[1].primary);
    EXPECT_TRUE(calendars[1].isMutable);

    EXPECT_EQ(calendars[2].summary, QString());  // an override wins, even empty
    EXPECT_FALSE(calendars[2].isMutable);
    EXPECT_TRUE(calendars[2].selected);  // absent means selected
    EXPECT_EQ(calendars[2].eventKitSourceKind, std::nullopt);
}

TEST_F(GoogleCalendarRestClientTest, CalendarListEntriesWithoutTitleOrRole) {
    ScriptedResponse answer;
    // The first entry has nothing but an id, so each default shows: the id serves as the title,
    // and color and role stay empty. A missing role makes the calendar changeable, in contrast to
    // the role "reader".
    answer.body =
        R"({"items": [{"id": "bare@example.org"}, {"id": "t@example.org", "summary": "T", "selected": false}]})";
    server.answerNext(GoogleRequestMatch::any(), answer);
    const QList<CalendarInfo> calendars = awaitTask(client.listCalendars(kMe));
    ASSERT_EQ(calendars.size(), 2);
    EXPECT_EQ(calendars[0].summary, QStringLiteral("bare@example.org"));
    EXPECT_TRUE(calendars[0].isMutable);
    EXPECT_EQ(calendars[0].backgroundColorHex, std::nullopt);
    EXPECT_EQ(calendars[0].accessRole, std::nullopt);
    EXPECT_EQ(calendars[1].summary, QStringLiteral("T"));
    // An explicit false is kept, and only a missing or null value becomes true.
    EXPECT_FALSE(calendars[1].selected);

    // Reuses the scripted response with a body that has no "items", which reads as an empty list.
    answer.body = R"({"kind": "calendar#calendarList"})";
    server.answerNext(GoogleRequestMatch::any(), answer);
    EXPECT_TRUE(awaitTask(client.listCalendars(kMe)).isEmpty());
}

// Google lists at most 100 entries per page unless asked for more: the later pages are read too.
TEST_F(GoogleCalendarRestClientTest, CalendarListFollowsEveryPage) {
    // Adds c000 to c119, padded to three digits so that the order of the text is also the order of
    // the numbers. With the two calendars of the fixture this makes 122, which needs two pages:
    // 100 and 22.
    for (int i = 0; i < 120; ++i) {
        server.addCalendar(
            kMe, QJsonObject{{"id", QStringLiteral("c%1@example.org").arg(i, 3, 10, QLatin1Char('0'))},
                             {"accessRole", "reader"}});
    }
    const QList<CalendarInfo> calendars = awaitTask(client.listCalendars(kMe));
    EXPECT_EQ(calendars.size(), 122);
    EXPECT_EQ(calendars.constLast().id, QStringLiteral("c119@example.org"));
    ASSERT_EQ(server.requests().size(), 2);
    // The role filter has to be repeated next to the page token, since each page is a request of
    // its own.
    EXPECT_TRUE(
        targetOf(server.requests()[1]).startsWith("/users/me/calendarList?minAccessRole=reader&pageToken="));
    EXPECT_EQ(tokens.tokenRequests.size(), 2);  // a token for each page
}

TEST_F(GoogleCalendarRestClientTest, CreateCalendarThenColourItsEntry) {
    // The quotes and the ampersand in the name show that the body is built as JSON and not pasted
    // together from text.
    const QString id = awaitTask(
        client.createCalendar(kMe, QStringLiteral("Family \"& friends\""), QStringLiteral("#FF8800")));
    ASSERT_TRUE(id.endsWith(QStringLiteral("@group.calendar.google.com"))) << id.toStdString();
    ASSERT_EQ(server.requests().size(), 2);

    const RecordedRequest insert = server.requests()[0];
    EXPECT_EQ(insert.method, "POST");
    EXPECT_EQ(targetOf(insert), "/calendars");
    EXPECT_EQ(insert.header("content-type"), "application/json");
    // The insert carries the title alone. The color belongs to the account's list entry, not to
    // the calendar, so it needs the second request.
    EXPECT_EQ(bodyJson(insert), (QJsonObject{{"summary", "Family \"& friends\""}}));

    const RecordedRequest colour = server.requests()[1];
    EXPECT_EQ(colour.method, "PATCH");
    // In this path the '@' is sent as %40, whereas the event paths leave it plain. The raw target
    // is compared, so the expected id has to be escaped the same way. The replacement works in
    // place and therefore needs a copy of the constant id.
    QString escapedId = id;
    escapedId.replace(QLatin1Char('@'), QStringLiteral("%40"));
    EXPECT_EQ(targetOf(colour), "/users/me/calendarList/" + escapedId.toUtf8() + "?colorRgbFormat=true");
    EXPECT_EQ(colour.header("content-type"), "application/json");
    // The caller gives only the background, and white is sent along as the foreground.
    EXPECT_EQ(bodyJson(colour), json(R"({"backgroundColor": "#FF8800", "foregroundColor": "#FFFFFF"})"));
    EXPECT_EQ(tokens.tokenRequests.size(), 2);

    const std::optional<QJsonObject> entry = server.calendarListEntry(kMe, id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value("summary").toString(), QStringLiteral("Family \"& friends\""));
    // Compared in upper case, so the server may store the color in either case.
    EXPECT_EQ(entry->value("backgroundColor").toString().toUpper(), QStringLiteral("#FF8800"));
}

TEST_F(GoogleCalendarRestClientTest, CreateCalendarWithoutColourMakesOneRequest) {
    // An empty color means that none was chosen: the second request is skipped and the calendar
    // keeps whatever color the server gives it.
    const QString id = awaitTask(client.createCalendar(kMe, QStringLiteral("Plain"), QString()));
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.calendarListEntry(kMe, id));
}

TEST_F(GoogleCalendarRestClientTest, FailedColourStillGivesTheCalendar) {
    // The id is part of the path and does not exist before the call, so the rule names only the
    // part of the path in front of it.
    server.failNext(GoogleRequestMatch{"PATCH", QStringLiteral("/users/me/calendarList/"), true, {}}, 400);
    const QString id =
        awaitTask(client.createCalendar(kMe, QStringLiteral("Work"), QStringLiteral("#112233")));
    // By the time the color fails, the calendar already exists. Throwing would keep its id from
    // the caller, and a second attempt would create another calendar, so the failure is swallowed
    // and the id returned.
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(server.requests().size(), 2);

    // A colour step that gets no answer at all is dropped the same way.
    ScriptedResponse dropped;
    dropped.dropConnection = true;
    server.answerNext(GoogleRequestMatch{"PATCH", QStringLiteral("/users/me/calendarList/"), true, {}},
                      dropped, 3);
    EXPECT_FALSE(
        awaitTask(client.createCalendar(kMe, QStringLiteral("Work 2"), QStringLiteral("#112233"))).isEmpty());
}

TEST_F(GoogleCalendarRestClientTest, CreateAnswerWithoutIdGivesNothing) {
    // No JSON, no object, no id, and an id that is a number instead of text. In each case the call
    // returns an empty string without throwing, so callers have to check for it even after a
    // success.
    for (const QByteArray& body : {QByteArray("not json"), QByteArray("[]"),
                                   QByteArray(R"({"summary": "x"})"), QByteArray(R"({"id": 5})")}) {
        SCOPED_TRACE(body.toStdString());
        ScriptedResponse answer;
        answer.body = body;
        server.answerNext(GoogleRequestMatch::to("POST", QStringLiteral("/calendars")), answer);
        const int before = server.requests().size();
        EXPECT_EQ(awaitTask(client.createCalendar(kMe, QStringLiteral("X"), QStringLiteral("#112233"))),
                  QString());
        EXPECT_EQ(server.requests().size(), before + 1);  // no colour step without an id
    }
}

TEST_F(GoogleCalendarRestClientTest, CreateFailureIsThrown) {
    // Here the creation itself is refused, so there is no id worth saving, and the error reaches
    // the caller, unlike a failure in the color step.
    server.failNext(GoogleRequestMatch::to("POST", QStringLiteral("/calendars")), 403);
    try {
        awaitTask(client.createCalendar(kMe, QStringLiteral("X"), QStringLiteral("#112233")));
        ADD_FAILURE() << "created";
    } catch (const CalendarAPIError& error) {
        EXPECT_EQ(error.status(), 403);
    }
    // The refused insert is neither repeated nor followed by a color request.
    EXPECT_EQ(server.requests().size(), 1);
}

// Puts a write together from the shared builders and passes it to sendRequest, which adds the
// root, the token and the content type. A request consists of the method, the path below the root,
// the query and the body.
TEST_F(GoogleCalendarRestClientTest, EventWritesThroughTheRequestCore) {
    EventDraft draft = timedDraft(QStringLiteral("Planning"), utc(2024, 5, 1, 1), utc(2024, 5, 1, 2));
    // Asks for a meeting link in the body. The true passed to writeQueryItems below belongs to it
    // and yields conferenceDataVersion=1; Google ignores conference data in a write without that
    // parameter.
    draft.addGoogleMeet = true;
    GoogleCalendarAPI::Request insert{"POST",
                                      QStringLiteral("/calendars/") +
                                          GoogleCalendarAPI::escapePathSegment(kTeam) +
                                          QStringLiteral("/events"),
                                      GoogleCalendarAPI::writeQueryItems(QStringLiteral("none"), true),
                                      GoogleCalendarAPI::makeEventBody(draft)};
    // Returns the bytes of the answer unparsed, so reading the new event's id is left to the
    // caller.
    const QByteArray answer = awaitTask(client.sendRequest(kMe, insert));
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(targetOf(request),
              "/calendars/team@group.calendar.google.com/events?sendUpdates=none&conferenceDataVersion=1");
    EXPECT_EQ(request.header("content-type"), "application/json");
    // An answer that does not parse, or that has no id, gives an empty string here, and the check
    // below stops the test before it looks up the event.
    const QString id = QJsonDocument::fromJson(answer).object().value("id").toString();
    ASSERT_FALSE(id.isEmpty());
    const std::optional<QJsonObject> stored = server.event(kMe, kTeam, id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("summary").toString(), QStringLiteral("Planning"));
    // Either key proves that the request for a meeting took effect.
    EXPECT_TRUE(stored->contains("hangoutLink") || stored->contains("conferenceData"));
}

}  // namespace

}  // namespace google_calendar_rest_client_test
