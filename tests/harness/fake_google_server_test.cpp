// The fake Google Calendar server, driven over HTTP the way a client would drive Google.
#include "support/fake_google_server.h"
#include "support/patience.h"
#include "support/settable_clock.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <tuple>

namespace fake_google_server_test {

namespace {

// The address serves twice: as the account and as the id of that account's own calendar, hence
// calls such as addEvent(kMe, kMe, ...). Request URLs need it percent-encoded, while the server's
// accessors and the request matchers take it plain.
const QString kMe = QStringLiteral("me@example.com");
// The token that start() and call() send unless a test names another one. Only the token test
// replaces it on the server, and that test then passes its tokens explicitly.
const QString kToken = QStringLiteral("token-me");
// No calendar has this id until a test adds it, so a test that uses it must call addCalendar first
// or derive from FakeGoogleCalendarListTest.
const QString kTeam = QStringLiteral("team@group.calendar.google.com");

// A copy of what a finished QNetworkReply held, so that a test can go on reading it after finish()
// has scheduled the reply itself for deletion.
struct Reply {
    // Stays 0 when no status line reached the client, which is how the tests recognise a request
    // that was given up.
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    // Empty when the body is no JSON object, so a lookup in an HTML or missing body gives empty
    // values instead of failing by itself.
    QJsonObject json;
    // Names are stored in lower case by finish(), so a lookup must be written in lower case too,
    // as in "www-authenticate".
    QMap<QByteArray, QByteArray> headers;

    // Reads error.errors[0].reason. A body without that path gives an empty string, so a table of
    // cases can expect "" beside a status of 200.
    [[nodiscard]] QString errorReason() const {
        const QJsonArray errors = json.value("error").toObject().value("errors").toArray();
        return errors.isEmpty() ? QString() : errors.first().toObject().value("reason").toString();
    }
    // Keeps the order of the answer, so comparing the result with a list checks the sorting as
    // well as the content. A body without "items" gives an empty list.
    [[nodiscard]] QStringList itemIds() const {
        QStringList ids;
        for (const QJsonValue& item : json.value("items").toArray()) {
            ids.append(item.toObject().value("id").toString());
        }
        return ids;
    }
};

// Malformed JSON gives an empty object and no error here, so a slip in a literal shows only
// through the expectations that come later.
QJsonObject object(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

QString encoded(const QString& id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// The times are passed on unchecked, which lets a test build an event that ends before it starts.
// Both ends name a time zone, so a recurrence can be added to the result without being refused for
// want of one.
QJsonObject timedEvent(const QString& summary, const QString& start, const QString& end) {
    return {{"summary", summary},
            {"start", QJsonObject{{"dateTime", start}, {"timeZone", "UTC"}}},
            {"end", QJsonObject{{"dateTime", end}, {"timeZone", "UTC"}}}};
}

// A missing level gives an empty object, so an event without any extended properties and one whose
// private map was emptied compare equal.
QJsonObject privateProperties(const QJsonObject& event) {
    return event.value("extendedProperties").toObject().value("private").toObject();
}

// Each test runs against a new server with one account and a clock that stands still until it is
// advanced. A request goes through start(), which sends it without waiting, and finish(), which
// waits and copies the answer; call() and callIfMatch() join the two. Tests that abort, hold or
// overlap requests use the two halves themselves. What the server stored is then read directly
// through its accessors, apart from what it answered.
class FakeGoogleServerTest : public ::testing::Test {
protected:
    // The account comes with a primary calendar whose id is the address and which the account
    // owns, so tests can store events under kMe without adding a calendar.
    FakeGoogleServerTest() { server.addAccount(kMe, kToken); }

    // Returns while the request is still under way. The caller must hand the reply to finish()
    // once, which also disposes of it. An empty token sends no Authorization header at all, which
    // differs from sending an unknown one.
    QNetworkReply* start(const QByteArray& method, const QString& path, const QByteArray& body = {},
                         const QString& token = kToken, const QString& ifMatch = {}) {
        // The path is taken as already encoded, so "%2F" and "%2B" reach the server as written,
        // and so does a bare "+" in a query. Callers must therefore encode ids and page tokens
        // themselves.
        QNetworkRequest request(QUrl::fromEncoded((server.apiRoot() + path).toUtf8()));
        if (!token.isEmpty()) {
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        }
        // An empty etag sends an unconditional request. A test of version checks must make sure
        // that it really holds an etag, or it would test an ordinary change.
        if (!ifMatch.isEmpty()) {
            request.setRawHeader("If-Match", ifMatch.toUtf8());
        }
        // Requests without a body, such as GET and DELETE, go out without a content type.
        if (!body.isEmpty()) {
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        }
        // One call covers every method the tests use, including PATCH, for which
        // QNetworkAccessManager has no function of its own.
        return m_network.sendCustomRequest(request, method, body);
    }

    // Waits for the reply for at most kTestPatienceMs, then copies out what has arrived. Running
    // out of time is not reported as such: the test sees it through the status and body it gets.
    // Static and free of fixture state, so it also takes replies of another network manager.
    static Reply finish(QNetworkReply* reply) {
        // The finished signal comes once. Waiting for it on a reply that is already done, for
        // instance one that was aborted, would use up the whole patience.
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            // The loop is the timer's context object, so a timer still pending when the reply
            // arrives goes away with the loop.
            QTimer::singleShot(kTestPatienceMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        Reply result;
        // Without a status line the attribute is an invalid QVariant, which toInt() turns into 0.
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.error = reply->error();
        // An aborted reply is closed, and reading from a closed device only yields a warning, so
        // its body counts as empty.
        result.body = reply->isOpen() ? reply->readAll() : QByteArray();
        result.json = QJsonDocument::fromJson(result.body).object();
        for (const auto& [name, value] : reply->rawHeaderPairs()) {
            // Header names do not depend on case, so they are brought to one form for lookups. A
            // name that came twice would keep its last value.
            result.headers.insert(name.toLower(), value);
        }
        // Deletion waits until control returns to an event loop, so signal handlers still running
        // on the reply are not cut off. The pointer must not be used after this call.
        reply->deleteLater();
        return result;
    }

    // Sends a request and blocks until its answer is there, running an event loop meanwhile.
    Reply call(const QByteArray& method, const QString& path, const QJsonObject& body = {},
               const QString& token = kToken) {
        // An empty object is sent as no body, not as "{}". A test that needs other bytes, such as
        // broken JSON, has to go through start().
        const QByteArray bytes =
            body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        return finish(start(method, path, bytes, token));
    }

    // A change meant for the version `etag`.
    Reply callIfMatch(const QByteArray& method, const QString& path, const QString& etag,
                      const QJsonObject& body = {}) {
        // Leaving out the body gives no bytes, which is the form DELETE uses. The token is fixed
        // to kToken here, since version checks are tested with the one account.
        const QByteArray bytes =
            body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        return finish(start(method, path, bytes, kToken, etag));
    }

    // The encoded form, for request URLs only. A GoogleRequestMatch takes the path with the plain
    // address, which is why the fault tests spell it as "/calendars/" + kMe + "/events".
    QString primaryEvents() const { return "/calendars/" + encoded(kMe) + "/events"; }

    // The server's "updated" stamps follow this clock, although it is not passed to the server: an
    // event stored at the start gets 2024-05-01T00:00:00.000Z, and one changed after advance(3600)
    // gets 01:00. Declared before the server, so it exists before the server does and outlives it.
    SettableClock clock{QDateTime(QDate(2024, 5, 1), QTime(0, 0), QTimeZone::utc())};
    FakeGoogleServer server;

private:
    // Declared after the server and therefore destroyed before it.
    QNetworkAccessManager m_network;
};

// --- Bearer token and accounts ----------------------------------------------------------------------------

TEST_F(FakeGoogleServerTest, AnswersOnlyKnownBearerTokensAndKeepsAccountsApart) {
    server.addAccount("other@example.com", "token-other");
    // This replaces the token and does not add a second one, so kToken, which the fixture had
    // registered, must be refused from here on.
    server.setAccessToken(kMe, "token-me-2");
    // The empty token stands for a request with no Authorization header, because start() leaves
    // the header out. It must be refused in the same way as a token nobody was given.
    struct Case {
        QString token;
        int status;
        QString reason;
    } const cases[] = {{"", 401, "authError"},
                       {"unknown", 401, "authError"},
                       {kToken, 401, "authError"},  // replaced by setAccessToken
                       {"token-me-2", 200, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token.toStdString());
        const Reply reply = call("GET", "/users/me/calendarList", {}, c.token);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.errorReason(), c.reason);
        // A refusal carries its code in the JSON body as well as in the status line, and names the
        // Bearer scheme in a header.
        if (c.status == 401) {
            EXPECT_EQ(reply.json.value("error").toObject().value("code").toInt(), 401);
            EXPECT_TRUE(reply.headers.value("www-authenticate").startsWith("Bearer"));
        }
    }
    // Each token lists just its own account's primary calendar, so the two accounts on one server
    // do not see each other.
    EXPECT_EQ(call("GET", "/users/me/calendarList", {}, "token-me-2").itemIds(), QStringList{kMe});
    EXPECT_EQ(call("GET", "/users/me/calendarList", {}, "token-other").itemIds(),
              QStringList{"other@example.com"});
    // Another account's calendar is not found with this token.
    EXPECT_EQ(call("GET", "/calendars/other%40example.com/events", {}, "token-me-2").status, 404);
}

// --- Calendar list and calendar creation ------------------------------------------------------------------

class FakeGoogleCalendarListTest : public FakeGoogleServerTest {
protected:
    // Adds four calendars to the primary one: one entry each for writer, reader and
    // freeBusyReader, and a hidden reader. The page contents and counts in the tests below follow
    // from this set and its order, so an added calendar changes them.
    FakeGoogleCalendarListTest() {
        server.addCalendar(kMe, {{"id", kTeam}, {"summary", "Team"}, {"accessRole", "writer"}});
        server.addCalendar(kMe, {{"id", "holidays@group.v.calendar.google.com"}, {"accessRole", "reader"}});
        server.addCalendar(kMe, {{"id", "busy@example.com"}, {"accessRole", "freeBusyReader"}});
        server.addCalendar(kMe, {{"id", "hidden@example.com"}, {"accessRole", "reader"}, {"hidden", true}});
    }
};

// Four of the five entries are visible. With maxResults=2 they fill two pages exactly, and the
// second page, although full, must carry no token for a third.
TEST_F(FakeGoogleCalendarListTest, PagesThroughTheListWithoutHiddenEntries) {
    const Reply first = call("GET", "/users/me/calendarList?maxResults=2");
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.json.value("kind").toString(), "calendar#calendarList");
    EXPECT_EQ(first.itemIds(), (QStringList{kMe, kTeam}));
    const QString token = first.json.value("nextPageToken").toString();
    ASSERT_FALSE(token.isEmpty());
    // The token is treated as opaque and encoded before it goes into the query. The page size is
    // repeated together with it.
    const Reply second = call("GET", "/users/me/calendarList?maxResults=2&pageToken=" + encoded(token));
    EXPECT_EQ(second.itemIds(), (QStringList{"holidays@group.v.calendar.google.com", "busy@example.com"}));
    EXPECT_FALSE(second.json.contains("nextPageToken"));
    // With hidden entries included, the primary calendar and the four added ones make five.
    EXPECT_EQ(call("GET", "/users/me/calendarList?showHidden=true").itemIds().size(), 5);

    // The primary calendar comes first in the list and has the owner role without a test having
    // set it.
    const QJsonObject primary = first.json.value("items").toArray().first().toObject();
    EXPECT_TRUE(primary.value("primary").toBool());
    EXPECT_EQ(primary.value("accessRole").toString(), "owner");
    EXPECT_EQ(primary.value("kind").toString(), "calendar#calendarListEntry");
}

// The roles are ranked and the counts add up: owner finds the primary calendar, writer adds the
// team for 2, reader adds the holidays for 3, and freeBusyReader adds the busy one for 4. The
// hidden reader calendar does not count in any of them.
TEST_F(FakeGoogleCalendarListTest, FiltersByMinimumAccessRole) {
    const std::pair<QString, int> cases[] = {
        {"freeBusyReader", 4}, {"reader", 3}, {"writer", 2}, {"owner", 1}};
    for (const auto& [role, count] : cases) {
        SCOPED_TRACE(role.toStdString());
        EXPECT_EQ(call("GET", "/users/me/calendarList?minAccessRole=" + role).itemIds().size(), count);
    }
    // An unknown role is an error and not a filter that matches nothing.
    EXPECT_EQ(call("GET", "/users/me/calendarList?minAccessRole=admin").status, 400);
}

// Without colorRgbFormat=true the request still succeeds, but the colours in it have no effect.
// Checking the status alone would miss that, so the stored entry is read as well.
TEST_F(FakeGoogleCalendarListTest, PatchSetsRgbColoursOnlyWithColorRgbFormat) {
    const QString path = "/users/me/calendarList/" + encoded(kTeam);
    const QJsonObject colours{{"backgroundColor", "#FF0000"}, {"foregroundColor", "#FFFFFF"}};
    EXPECT_EQ(call("PATCH", path, colours).status, 200);
    // Still the colour the entry had before the patch.
    EXPECT_EQ(server.calendarListEntry(kMe, kTeam)->value("backgroundColor").toString(), "#9fe1e7");

    // The same body with the flag takes effect, and the colours come back in lower case: "#FF0000"
    // is stored and answered as "#ff0000".
    const Reply patched = call("PATCH", path + "?colorRgbFormat=true", colours);
    EXPECT_EQ(patched.status, 200);
    EXPECT_EQ(patched.json.value("backgroundColor").toString(), "#ff0000");
    EXPECT_EQ(server.calendarListEntry(kMe, kTeam)->value("foregroundColor").toString(), "#ffffff");
    // A colour name is not in the #rrggbb form and is refused. A calendar that is not in the
    // caller's list is answered with 404.
    EXPECT_EQ(call("PATCH", path + "?colorRgbFormat=true", {{"backgroundColor", "red"}}).status, 400);
    EXPECT_EQ(call("PATCH", "/users/me/calendarList/nobody%40example.com", colours).status, 404);
}

// The server chooses the id, so the test takes it from the answer and uses it to find the new
// entry, both in the stored list and over HTTP. A calendar without a summary is refused.
TEST_F(FakeGoogleServerTest, CreatesCalendarsOwnedByTheCaller) {
    const Reply created = call("POST", "/calendars", {{"summary", "Trips"}});
    ASSERT_EQ(created.status, 200);
    EXPECT_EQ(created.json.value("kind").toString(), "calendar#calendar");
    const QString id = created.json.value("id").toString();
    EXPECT_TRUE(id.endsWith("@group.calendar.google.com"));
    const auto entry = server.calendarListEntry(kMe, id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value("summary").toString(), "Trips");
    EXPECT_EQ(entry->value("accessRole").toString(), "owner");
    EXPECT_TRUE(call("GET", "/users/me/calendarList").itemIds().contains(id));
    EXPECT_EQ(call("POST", "/calendars", {{"description", "no title"}}).status, 400);
}

// --- Inserting and reading events -------------------------------------------------------------------------

TEST_F(FakeGoogleServerTest, InsertAnswersInTheCalendarsZoneAndCreatesMeetOnlyWithConferenceVersionOne) {
    // This calendar's zone differs from UTC, which makes the conversion in the answer visible.
    server.addAccount("tokyo@example.com", "token-tokyo", "Asia/Tokyo");
    // The same body is posted twice below, and its createRequest asks for a conference both times.
    // What decides whether one is made is the conferenceDataVersion=1 in the first query.
    QJsonObject body = object(R"({"summary": "Plan",
        "start": {"dateTime": "2024-05-01T01:00:00Z", "timeZone": "Asia/Tokyo"},
        "end": {"dateTime": "2024-05-01T02:00:00Z", "timeZone": "Asia/Tokyo"},
        "conferenceData": {"createRequest": {"requestId": "0F8FAD5B-D9CB-469F-A165-70867728950E",
                                             "conferenceSolutionKey": {"type": "hangoutsMeet"}}}})");
    const QString events = "/calendars/tokyo%40example.com/events";
    const Reply withMeet =
        call("POST", events + "?sendUpdates=none&conferenceDataVersion=1", body, "token-tokyo");
    ASSERT_EQ(withMeet.status, 200);
    const QJsonObject event = withMeet.json;
    EXPECT_EQ(event.value("kind").toString(), "calendar#event");
    EXPECT_EQ(event.value("status").toString(), "confirmed");
    // 01:00 UTC is 10:00 in Tokyo, nine hours ahead. The answer gives the same instant with the
    // calendar's offset, not the text that was sent.
    EXPECT_EQ(event.value("start").toObject().value("dateTime").toString(), "2024-05-01T10:00:00+09:00");
    EXPECT_EQ(event.value("start").toObject().value("timeZone").toString(), "Asia/Tokyo");
    // The stamp comes from the test clock and stays in UTC, whatever the calendar's zone is.
    EXPECT_EQ(event.value("updated").toString(), "2024-05-01T00:00:00.000Z");
    // The body said nothing about reminders; the server fills in the calendar's defaults.
    EXPECT_EQ(event.value("reminders").toObject(), object(R"({"useDefault": true})"));
    EXPECT_EQ(event.value("organizer").toObject().value("email").toString(), "tokyo@example.com");
    EXPECT_TRUE(event.value("hangoutLink").toString().startsWith("https://meet.google.com/"));
    const QJsonObject entryPoint =
        event.value("conferenceData").toObject().value("entryPoints").toArray()[0].toObject();
    EXPECT_EQ(entryPoint.value("entryPointType").toString(), "video");
    // The link is given in two places, and both must name the same meeting.
    EXPECT_EQ(entryPoint.value("uri").toString(), event.value("hangoutLink").toString());
    // "primary" is accepted here in place of the calendar's id. The stored event must equal the
    // answered one in full, so nothing is added to the answer alone.
    EXPECT_EQ(server.event("tokyo@example.com", "primary", event.value("id").toString()), event);

    const Reply withoutMeet = call("POST", events, body, "token-tokyo");
    ASSERT_EQ(withoutMeet.status, 200);
    EXPECT_FALSE(withoutMeet.json.contains("conferenceData"));
    EXPECT_FALSE(withoutMeet.json.contains("hangoutLink"));
}

// Each refused body or path differs from an acceptable event in one respect, so the status and
// reason in its row belong to that one rule.
TEST_F(FakeGoogleServerTest, RefusesEventsGoogleWouldRefuse) {
    server.addCalendar(kMe, {{"id", "holidays@example.com"}, {"accessRole", "reader"}});
    const QJsonObject fine = timedEvent("x", "2024-05-01T09:00:00Z", "2024-05-01T10:00:00Z");
    QJsonObject backwards = timedEvent("x", "2024-05-01T10:00:00Z", "2024-05-01T09:00:00Z");
    // The times carry a "Z", but an offset is not enough for a series: without a named zone the
    // later occurrences have no defined wall clock time.
    QJsonObject seriesWithoutZone = object(R"({"start": {"dateTime": "2024-05-01T09:00:00Z"},
        "end": {"dateTime": "2024-05-01T10:00:00Z"}, "recurrence": ["RRULE:FREQ=DAILY"]})");
    QJsonObject mixed =
        object(R"({"start": {"date": "2024-05-01"}, "end": {"dateTime": "2024-05-01T10:00:00Z"}})");
    // Using the calendar's default reminders and listing overrides exclude each other.
    QJsonObject bothReminderKinds = fine;
    bothReminderKinds.insert(
        "reminders", object(R"({"useDefault": true, "overrides": [{"method": "popup", "minutes": 5}]})"));
    struct Case {
        const char* name;
        QString path;
        QJsonObject body;
        int status;
        QString reason;
    } const cases[] = {
        {"end before start", primaryEvents(), backwards, 400, "timeRangeEmpty"},
        {"series without time zone", primaryEvents(), seriesWithoutZone, 400, "required"},
        {"date and dateTime mixed", primaryEvents(), mixed, 400, "invalid"},
        {"default reminders and overrides", primaryEvents(), bothReminderKinds, 400,
         "cannotUseDefaultRemindersAndSpecifyOverride"},
        {"no start", primaryEvents(), {{"summary", "x"}}, 400, "required"},
        {"read-only calendar", "/calendars/holidays%40example.com/events", fine, 403, "requiredAccessLevel"},
        {"unknown calendar", "/calendars/nobody%40example.com/events", fine, 404, "notFound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Reply reply = call("POST", c.path, c.body);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.errorReason(), c.reason);
    }
    // Broken JSON cannot be expressed as a QJsonObject, so these bytes go through start()
    // directly.
    EXPECT_EQ(finish(start("POST", primaryEvents(), "{not json")).errorReason(), "parseError");
    // None of the refused requests may have left an event in the primary calendar.
    EXPECT_TRUE(server.storedEvents(kMe, kMe).isEmpty());
}

// A client may name a new event (base32hex letters a-v and digits, 5 to 1024 of them); a second insert
// under a name already taken, by a live or a deleted event, is refused as a duplicate.
TEST_F(FakeGoogleServerTest, TakesTheClientsIdentifierOnceAndRefusesItAgain) {
    // The name has letters within a to v and digits only, twelve characters in all, so it is
    // acceptable.
    QJsonObject named = timedEvent("Plan", "2024-05-01T09:00:00Z", "2024-05-01T10:00:00Z");
    named.insert("id", "plan20240501");
    const Reply first = call("POST", primaryEvents(), named);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.json.value("id").toString(), "plan20240501");

    const Reply again = call("POST", primaryEvents(), named);
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.errorReason(), "duplicate");
    ASSERT_EQ(call("DELETE", primaryEvents() + "/plan20240501").status, 204);
    EXPECT_EQ(call("POST", primaryEvents(), named).status, 409) << "a deleted event keeps its name";

    // One name for each way to fail: "plan" has four characters, one too few; "planwxyz" uses
    // letters beyond v; "Plan20240501" has a capital letter.
    for (const char* refused : {"plan", "planwxyz", "Plan20240501"}) {
        named.insert("id", refused);
        const Reply reply = call("POST", primaryEvents(), named);
        EXPECT_EQ(reply.status, 400) << refused;
        EXPECT_EQ(reply.errorReason(), "invalid") << refused;
    }
    // The deleted event still counts as the one stored record, which is what keeps its name taken.
    // The five refused inserts added nothing.
    EXPECT_EQ(server.storedEvents(kMe, kMe).size(), 1);
}

// The id contains a slash and a hash sign. The server must split the path at its slashes before it
// decodes the segments, or "%2F" would divide the id in two and no route would fit.
TEST_F(FakeGoogleServerTest, DecodesPathSegmentsOneByOneAndReadsPlusInTheQueryAsSpace) {
    const QString odd = "a/b#c@group.calendar.google.com";
    server.addCalendar(kMe, {{"id", odd}, {"summary", "Odd"}});
    const Reply reply = call("GET", "/calendars/a%2Fb%23c%40group.calendar.google.com/events");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json.value("summary").toString(), "Odd");

    // A bare "+" is read as a space, so the server sees "09:00:00 09:00", which is no valid time.
    // Written as "%2B" the same time is accepted.
    const Reply plus = call("GET", primaryEvents() + "?timeMin=2024-05-01T09:00:00+09:00");
    EXPECT_EQ(plus.status, 400);
    EXPECT_EQ(plus.errorReason(), "invalid");
    EXPECT_EQ(call("GET", primaryEvents() + "?timeMin=2024-05-01T09:00:00%2B09:00").status, 200);
    // Without seconds and an offset the time does not name an instant and is refused.
    EXPECT_EQ(call("GET", primaryEvents() + "?timeMin=2024-05-01T09:00").status, 400);
}

// --- Listing ----------------------------------------------------------------------------------------------

TEST_F(FakeGoogleServerTest, ListsTheWindowInStartOrderPageByPage) {
    // Stored out of order; the window bounds are exclusive at both ends.
    const QString late =
        server.addEvent(kMe, kMe, timedEvent("late", "2024-05-03T09:00:00Z", "2024-05-03T10:00:00Z"));
    // Four events lie within the window and are stored as late, early, all-day and middle, so a
    // listing in stored order would fail the test.
    const QString early =
        server.addEvent(kMe, kMe, timedEvent("early", "2024-05-01T09:00:00Z", "2024-05-01T10:00:00Z"));
    // An all-day event counts from midnight in the calendar's zone, here UTC. It therefore sorts
    // before the 09:00 event of the same day.
    const QString allDay = server.addEvent(
        kMe, kMe, object(R"({"start": {"date": "2024-05-02"}, "end": {"date": "2024-05-03"}})"));
    const QString middle =
        server.addEvent(kMe, kMe, timedEvent("middle", "2024-05-02T09:00:00Z", "2024-05-02T10:00:00Z"));
    // This one ends exactly at timeMin, and the next one starts exactly at timeMax. Both touch the
    // window without lying in it, and neither may be listed.
    server.addEvent(kMe, kMe, timedEvent("ends at timeMin", "2024-04-30T08:00:00Z", "2024-04-30T09:00:00Z"));
    server.addEvent(kMe, kMe,
                    timedEvent("starts at timeMax", "2024-05-04T00:00:00Z", "2024-05-04T01:00:00Z"));

    // Four matches at three to a page give a full first page and one event on the second.
    const QString query = primaryEvents() +
                          "?timeMin=2024-04-30T09:00:00Z&timeMax=2024-05-04T00:00:00Z&singleEvents=true"
                          "&orderBy=startTime&maxResults=3";
    const Reply first = call("GET", query);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.json.value("kind").toString(), "calendar#events");
    EXPECT_EQ(first.json.value("timeZone").toString(), "UTC");
    EXPECT_EQ(first.itemIds(), (QStringList{early, allDay, middle}));
    const QString token = first.json.value("nextPageToken").toString();
    ASSERT_FALSE(token.isEmpty());
    // The page token goes with the same query as before, so window, order and page size hold for
    // the second page too.
    const Reply second = call("GET", query + "&pageToken=" + encoded(token));
    EXPECT_EQ(second.itemIds(), QStringList{late});
    EXPECT_FALSE(second.json.contains("nextPageToken"));
    EXPECT_TRUE(second.json.value("items").isArray());

    EXPECT_EQ(call("GET", primaryEvents() + "?orderBy=startTime").status, 400);  // needs singleEvents
    EXPECT_EQ(call("GET", primaryEvents() + "?pageToken=forged").status, 400);
    // A window whose end lies before its start is refused with a reason of its own, not answered
    // with an empty list.
    EXPECT_EQ(call("GET", primaryEvents() + "?timeMin=2024-05-02T00:00:00Z&timeMax=2024-05-01T00:00:00Z")
                  .errorReason(),
              "timeRangeEmpty");
}

// Each row stores one series on a server of its own and lists it expanded. Occurrence ids are the
// series id, "_" and the original start, so the expected stamps check which occurrences exist and
// in what order they come.
TEST_F(FakeGoogleServerTest, ExpandsSeriesIntoOccurrences) {
    // Some rows show an order of steps. EXDATE works after COUNT: COUNT=4 gives 1 to 4 May, and
    // taking out 2 May leaves three, with no fifth day to make up for it. UNTIL is inclusive: an
    // occurrence at 09:00 on 15 May stays when UNTIL names that very instant.
    struct Case {
        const char* name;
        // The zone decides how wall clock time is kept: 09:00 in New York is 14:00 UTC on 9 March
        // 2024 and 13:00 UTC on 10 March, after the change to summer time. The stamps therefore
        // differ while the local hour stays.
        const char* event;  // JSON
        // Empty means the whole of 2024. A window given here must end with "&", because the rest
        // of the query is appended to it directly.
        QString window;     // timeMin/timeMax query part
        // In UTC for timed events and plain dates for all-day ones. The week's first day matters
        // for every other week from Sunday 5 May: with WKST=SU, Monday 6 May is in the same week
        // and is taken. By default the week ends on that Sunday, so the next active week is 13 to
        // 19 May.
        QStringList stamps;
    } const cases[] = {
        {"daily count",
         R"({"start": {"dateTime": "2024-05-01T09:00:00Z", "timeZone": "UTC"},
                            "end": {"dateTime": "2024-05-01T09:30:00Z", "timeZone": "UTC"},
                            "recurrence": ["RRULE:FREQ=DAILY;COUNT=3"]})",
         "",
         {"20240501T090000Z", "20240502T090000Z", "20240503T090000Z"}},
        {"weekly days until, inclusive",
         R"({"start": {"dateTime": "2024-05-01T09:00:00Z", "timeZone": "UTC"},
                            "end": {"dateTime": "2024-05-01T10:00:00Z", "timeZone": "UTC"},
                            "recurrence": ["RRULE:FREQ=WEEKLY;BYDAY=MO,WE;UNTIL=20240515T090000Z"]})",
         "",
         {"20240501T090000Z", "20240506T090000Z", "20240508T090000Z", "20240513T090000Z",
          "20240515T090000Z"}},
        {"exdate after count",
         R"({"start": {"dateTime": "2024-05-01T09:00:00Z", "timeZone": "UTC"},
                            "end": {"dateTime": "2024-05-01T10:00:00Z", "timeZone": "UTC"},
                            "recurrence": ["RRULE:FREQ=DAILY;COUNT=4", "EXDATE:20240502T090000Z"]})",
         "",
         {"20240501T090000Z", "20240503T090000Z", "20240504T090000Z"}},
        {"exdate with zone",
         R"({"start": {"dateTime": "2024-05-01T18:00:00+09:00", "timeZone": "Asia/Tokyo"},
                            "end": {"dateTime": "2024-05-01T19:00:00+09:00", "timeZone": "Asia/Tokyo"},
                            "recurrence": ["RRULE:FREQ=DAILY;COUNT=3", "EXDATE;TZID=Asia/Tokyo:20240502T180000"]})",
         "",
         {"20240501T090000Z", "20240503T090000Z"}},
        {"all-day until date",
         R"({"start": {"date": "2024-05-01"}, "end": {"date": "2024-05-02"},
                            "recurrence": ["RRULE:FREQ=DAILY;UNTIL=20240503"]})",
         "",
         {"20240501", "20240502", "20240503"}},
        {"wall clock across a change to summer time",
         R"({
                            "start": {"dateTime": "2024-03-09T09:00:00-05:00", "timeZone": "America/New_York"},
                            "end": {"dateTime": "2024-03-09T10:00:00-05:00", "timeZone": "America/New_York"},
                            "recurrence": ["RRULE:FREQ=DAILY;COUNT=2"]})",
         "",
         {"20240309T140000Z", "20240310T130000Z"}},
        {"every other week",
         R"({"start": {"dateTime": "2024-05-01T09:00:00Z", "timeZone": "UTC"},
                            "end": {"dateTime": "2024-05-01T10:00:00Z", "timeZone": "UTC"},
                            "recurrence": ["RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=WE;COUNT=3"]})",
         "",
         {"20240501T090000Z", "20240515T090000Z", "20240529T090000Z"}},
        {"last Friday of the month",
         R"({"start": {"dateTime": "2024-05-31T09:00:00Z", "timeZone": "UTC"},
                            "end": {"dateTime": "2024-05-31T10:00:00Z", "timeZone": "UTC"},
                            "recurrence": ["RRULE:FREQ=MONTHLY;BYDAY=-1FR;COUNT=3"]})",
         "",
         {"20240531T090000Z", "20240628T090000Z", "20240726T090000Z"}},
        {"third Saturday of the month",
         R"({"start": {"dateTime": "2024-05-18T09:00:00Z", "timeZone": "UTC"},
                            "end": {"dateTime": "2024-05-18T10:00:00Z", "timeZone": "UTC"},
                            "recurrence": ["RRULE:FREQ=MONTHLY;BYDAY=3SA;COUNT=3"]})",
         "",
         {"20240518T090000Z", "20240615T090000Z", "20240720T090000Z"}},
        {"last Saturday of the month",
         R"({"start": {"dateTime": "2024-05-25T09:00:00Z", "timeZone": "UTC"},
                            "end": {"dateTime": "2024-05-25T10:00:00Z", "timeZone": "UTC"},
                            "recurrence": ["RRULE:FREQ=MONTHLY;BYDAY=-1SA;COUNT=3"]})",
         "",
         {"20240525T090000Z", "20240629T090000Z", "20240727T090000Z"}},
        {"second Monday, all day",
         R"({"start": {"date": "2024-05-13"}, "end": {"date": "2024-05-14"},
                            "recurrence": ["RRULE:FREQ=MONTHLY;BYDAY=2MO;COUNT=3"]})",
         "",
         {"20240513", "20240610", "20240708"}},
        {"the 31st skips shorter months",
         R"({"start": {"dateTime": "2024-05-31T09:00:00Z", "timeZone": "UTC"},
                            "end": {"dateTime": "2024-05-31T10:00:00Z", "timeZone": "UTC"},
                            "recurrence": ["RRULE:FREQ=MONTHLY;BYMONTHDAY=31;COUNT=3"]})",
         "",
         {"20240531T090000Z", "20240731T090000Z", "20240831T090000Z"}},
        {"the last day of the month",
         R"({"start": {"dateTime": "2024-05-31T09:00:00Z", "timeZone": "UTC"},
                            "end": {"dateTime": "2024-05-31T10:00:00Z", "timeZone": "UTC"},
                            "recurrence": ["RRULE:FREQ=MONTHLY;BYMONTHDAY=-1;COUNT=3"]})",
         "",
         {"20240531T090000Z", "20240630T090000Z", "20240731T090000Z"}},
        {"the last weekday of the month by set position",
         R"({"start": {"dateTime": "2024-05-31T09:00:00Z", "timeZone": "UTC"},
                            "end": {"dateTime": "2024-05-31T10:00:00Z", "timeZone": "UTC"},
                            "recurrence": ["RRULE:FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;COUNT=3"]})",
         "",
         {"20240531T090000Z", "20240628T090000Z", "20240731T090000Z"}},
        {"yearly on the fourth Thursday of November",
         R"({"start": {"dateTime": "2024-11-28T09:00:00Z", "timeZone": "UTC"},
                            "end": {"dateTime": "2024-11-28T10:00:00Z", "timeZone": "UTC"},
                            "recurrence": ["RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=4TH;COUNT=3"]})",
         "timeMin=2024-01-01T00:00:00Z&timeMax=2027-01-01T00:00:00Z&",
         {"20241128T090000Z", "20251127T090000Z", "20261126T090000Z"}},
        {"yearly on its date",
         R"({"start": {"date": "2024-03-15"}, "end": {"date": "2024-03-16"},
                            "recurrence": ["RRULE:FREQ=YEARLY;COUNT=3"]})",
         "timeMin=2024-01-01T00:00:00Z&timeMax=2027-01-01T00:00:00Z&",
         {"20240315", "20250315", "20260315"}},
        // Google writes every other week with weeks that start on Sunday: the Monday after the first
        // Sunday is in its week.
        {"every other week from Sunday",
         R"({"start": {"dateTime": "2024-05-05T09:00:00Z", "timeZone": "UTC"},
                            "end": {"dateTime": "2024-05-05T10:00:00Z", "timeZone": "UTC"},
                            "recurrence": ["RRULE:FREQ=WEEKLY;WKST=SU;INTERVAL=2;BYDAY=SU,MO;COUNT=4"]})",
         "",
         {"20240505T090000Z", "20240506T090000Z", "20240519T090000Z", "20240520T090000Z"}},
        {"every other week from Monday",
         R"({"start": {"dateTime": "2024-05-05T09:00:00Z", "timeZone": "UTC"},
                            "end": {"dateTime": "2024-05-05T10:00:00Z", "timeZone": "UTC"},
                            "recurrence": ["RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,MO;COUNT=4"]})",
         "",
         {"20240505T090000Z", "20240513T090000Z", "20240519T090000Z", "20240527T090000Z"}},
        {"open series cut by the window",
         R"({"start": {"dateTime": "2024-05-01T09:00:00Z", "timeZone": "UTC"},
                            "end": {"dateTime": "2024-05-01T10:00:00Z", "timeZone": "UTC"},
                            "recurrence": ["RRULE:FREQ=DAILY"]})",
         "timeMin=2024-05-10T09:30:00Z&timeMax=2024-05-12T00:00:00Z&",
         {"20240510T090000Z", "20240511T090000Z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each row, because series stored by earlier rows would otherwise appear
        // in the same listing.
        FakeGoogleServer fresh;
        fresh.addAccount(kMe, kToken);
        const QString id = fresh.addEvent(kMe, kMe, object(c.event));
        ASSERT_FALSE(id.isEmpty());
        const QString window =
            c.window.isEmpty() ? "timeMin=2024-01-01T00:00:00Z&timeMax=2025-01-01T00:00:00Z&" : c.window;
        QNetworkAccessManager network;
        // Built by hand because start() addresses the fixture's server, not this one. finish()
        // works for it all the same.
        QNetworkRequest request(
            QUrl(fresh.apiRoot() + primaryEvents() + "?" + window + "singleEvents=true&orderBy=startTime"));
        request.setRawHeader("Authorization", "Bearer " + kToken.toUtf8());
        const Reply reply = finish(network.get(request));
        QStringList expected;
        for (const QString& stamp : c.stamps) {
            // The series id is assigned by the server, so the full occurrence ids can be put
            // together only now.
            expected.append(id + "_" + stamp);
        }
        EXPECT_EQ(reply.itemIds(), expected);
        for (const QJsonValue& item : reply.json.value("items").toArray()) {
            // An occurrence points back to its series and does not carry the rules itself.
            EXPECT_EQ(item.toObject().value("recurringEventId").toString(), id);
            EXPECT_FALSE(item.toObject().contains("recurrence"));
        }
    }
}

// Google takes the rule lines "as specified in RFC 5545": rule parts out of its ranges, or in forms it
// forbids, are refused with 400 "invalid"; its extremes are taken.
TEST_F(FakeGoogleServerTest, RulesAreTakenWithinTheRangesOfTheStandard) {
    // The rows sit in pairs around the limits: BYSETPOS is taken at 366 and -366 and refused at
    // 367 and 0, COUNT is taken at 1 and refused at 0. Other rows combine parts that exclude each
    // other, such as COUNT with UNTIL, or a numbered weekday in a weekly rule.
    const struct {
        const char* rule;
        // Whether the insert is accepted. The occurrences that the rule would give are not looked
        // at here.
        bool taken;
    } rows[] = {
        {"RRULE:FREQ=MONTHLY;BYDAY=SA;BYSETPOS=366;COUNT=2", true},
        {"RRULE:FREQ=MONTHLY;BYDAY=SA;BYSETPOS=-366;COUNT=2", true},
        {"RRULE:FREQ=MONTHLY;BYDAY=SA;BYSETPOS=367;COUNT=2", false},
        {"RRULE:FREQ=MONTHLY;BYDAY=SA;BYSETPOS=0;COUNT=2", false},
        {"RRULE:FREQ=MONTHLY;BYSETPOS=1;COUNT=2", false},  // only beside another BYxxx part
        {"RRULE:FREQ=MONTHLY;BYMONTHDAY=-31;COUNT=2", true},
        {"RRULE:FREQ=MONTHLY;BYMONTHDAY=32;COUNT=2", false},
        {"RRULE:FREQ=MONTHLY;BYMONTHDAY=0;COUNT=2", false},
        {"RRULE:FREQ=WEEKLY;BYMONTHDAY=1;COUNT=2", false},
        {"RRULE:FREQ=MONTHLY;BYDAY=6SA;COUNT=2", false},  // no sixth Saturday in a month
        {"RRULE:FREQ=WEEKLY;BYDAY=1SA;COUNT=2", false},
        {"RRULE:FREQ=DAILY;INTERVAL=1000;COUNT=2", true},
        {"RRULE:FREQ=DAILY;INTERVAL=0;COUNT=2", false},
        {"RRULE:FREQ=DAILY;INTERVAL=-1;COUNT=2", false},
        {"RRULE:FREQ=DAILY;COUNT=1", true},
        {"RRULE:FREQ=DAILY;COUNT=0", false},
        {"RRULE:FREQ=DAILY;COUNT=2;UNTIL=20240510T000000Z", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        // 4 May 2024 is a Saturday, which suits the rules with BYDAY=SA. Apart from the rule line,
        // the event is acceptable, so a refusal can only come from the rule.
        QJsonObject event = timedEvent("Rule", "2024-05-04T09:00:00Z", "2024-05-04T10:00:00Z");
        event.insert("recurrence", QJsonArray{row.rule});
        const Reply reply = call("POST", primaryEvents(), event);
        EXPECT_EQ(reply.status, row.taken ? 200 : 400);
        if (!row.taken) {
            EXPECT_EQ(reply.errorReason(), "invalid");
        }
    }
}

// Takes one daily series of 1 to 5 May through its occurrences: the 2nd is moved, the 5th
// replaced, the 4th deleted, and the 1st and 3rd stay as the rule makes them. The steps build on
// each other, so the expected lists depend on their order.
TEST_F(FakeGoogleServerTest, OccurrencesCanBeReadChangedReplacedAndDeletedByTheirIds) {
    const QString series = server.addEvent(kMe, kMe, object(R"({"summary": "Standup",
        "start": {"dateTime": "2024-05-01T09:00:00Z", "timeZone": "UTC"},
        "end": {"dateTime": "2024-05-01T09:30:00Z", "timeZone": "UTC"},
        "recurrence": ["RRULE:FREQ=DAILY;COUNT=5"]})"));
    // The stamp is the original start in UTC. It names the occurrence even after that occurrence
    // has been moved to another time.
    const auto occurrence = [&](const char* stamp) { return primaryEvents() + "/" + series + "_" + stamp; };

    // No record is stored for this occurrence; the server derives it from the series and adds the
    // start it stands for.
    const Reply unmodified = call("GET", occurrence("20240503T090000Z"));
    ASSERT_EQ(unmodified.status, 200);
    EXPECT_EQ(unmodified.json.value("summary").toString(), "Standup");
    EXPECT_EQ(unmodified.json.value("originalStartTime").toObject().value("dateTime").toString(),
              "2024-05-03T09:00:00Z");
    EXPECT_EQ(call("GET", occurrence("20240502T100000Z")).status, 404);  // not an occurrence
    EXPECT_EQ(call("GET", occurrence("20240506T090000Z")).status, 404);  // past COUNT

    // Moves the occurrence from 09:00 to 11:00. Its id and originalStartTime must stay at 09:00,
    // or a client could no longer tell which occurrence was changed.
    const Reply moved = call("PATCH", occurrence("20240502T090000Z"), object(R"({"summary": "Moved standup",
        "start": {"dateTime": "2024-05-02T11:00:00Z"}, "end": {"dateTime": "2024-05-02T11:30:00Z"}})"));
    ASSERT_EQ(moved.status, 200);
    EXPECT_EQ(moved.json.value("id").toString(), series + "_20240502T090000Z");
    EXPECT_EQ(moved.json.value("recurringEventId").toString(), series);
    EXPECT_EQ(moved.json.value("originalStartTime").toObject().value("dateTime").toString(),
              "2024-05-02T09:00:00Z");
    EXPECT_EQ(call("PUT", occurrence("20240505T090000Z"),
                   timedEvent("Last one", "2024-05-05T09:00:00Z", "2024-05-05T10:00:00Z"))
                  .status,
              200);
    // The first deletion succeeds and a second finds the occurrence gone. It can still be read by
    // its id, as a cancelled record.
    EXPECT_EQ(call("DELETE", occurrence("20240504T090000Z")).status, 204);
    EXPECT_EQ(call("DELETE", occurrence("20240504T090000Z")).status, 410);
    EXPECT_EQ(call("GET", occurrence("20240504T090000Z")).json.value("status").toString(), "cancelled");

    const QString expanded = primaryEvents() + "?singleEvents=true&orderBy=startTime";
    const Reply listing = call("GET", expanded);
    // The deleted 4 May is missing, so the item at index 3 below is the one of 5 May.
    EXPECT_EQ(listing.itemIds(), (QStringList{series + "_20240501T090000Z", series + "_20240502T090000Z",
                                              series + "_20240503T090000Z", series + "_20240505T090000Z"}));
    const QJsonArray items = listing.json.value("items").toArray();
    EXPECT_EQ(items[1].toObject().value("summary").toString(), "Moved standup");
    EXPECT_EQ(items[1].toObject().value("start").toObject().value("dateTime").toString(),
              "2024-05-02T11:00:00Z");
    EXPECT_EQ(items[3].toObject().value("summary").toString(), "Last one");
    // With deleted ones shown, all five occurrences of the rule appear again.
    EXPECT_EQ(call("GET", expanded + "&showDeleted=true").itemIds().size(), 5);
    // Unexpanded: the series, then its changed and cancelled occurrences (the latter shown even without
    // showDeleted, as Google does).
    EXPECT_EQ(call("GET", primaryEvents()).itemIds(),
              (QStringList{series, series + "_20240502T090000Z", series + "_20240505T090000Z",
                           series + "_20240504T090000Z"}));
    // The instances listing leaves out the deleted occurrence as well. The series itself keeps its
    // rule unchanged: changes and deletions are kept as records beside it, not as EXDATE lines.
    EXPECT_EQ(call("GET", primaryEvents() + "/" + series + "/instances").itemIds().size(), 4);
    EXPECT_EQ(call("GET", primaryEvents() + "/" + series).json.value("recurrence").toArray(),
              QJsonArray{"RRULE:FREQ=DAILY;COUNT=5"});

    // Cutting the series short removes its later occurrences. The changed ones stay listed under their
    // original starts, unless such records are hidden.
    EXPECT_EQ(call("PATCH", primaryEvents() + "/" + series,
                   object(R"({"recurrence": ["RRULE:FREQ=DAILY;UNTIL=20240502T085959Z"]})"))
                  .status,
              200);
    // The new UNTIL is one second before the start on 2 May, so the rule makes only 1 May. The
    // changed records of the 2nd and 5th remain listed; the 3rd, which was never changed, is gone.
    EXPECT_EQ(call("GET", expanded).itemIds(),
              (QStringList{series + "_20240501T090000Z", series + "_20240502T090000Z",
                           series + "_20240505T090000Z"}));
    // Up to here the server listed such leftover records. Hiding them leaves just what the rule
    // still makes.
    server.setOrphanedExceptions(FakeGoogleServer::OrphanedExceptions::hidden);
    EXPECT_EQ(call("GET", expanded).itemIds(), QStringList{series + "_20240501T090000Z"});
}

// Google keeps what an occurrence changed on its own, and takes later changes of the series into the rest
// of it. The occurrence stays changed or cancelled under its original start: once the series' start or
// rules no longer make an occurrence there, the record stands for none and hides none.
TEST_F(FakeGoogleServerTest, ExceptionsKeepTheirOwnFieldsUnderTheirOriginalStart) {
    // The series covers 1 to 4 May. The 2nd gets fields of its own, the 3rd a time of its own, and
    // the 4th is deleted; the 1st stays untouched for comparison.
    const QString series = server.addEvent(kMe, kMe, object(R"({"summary": "Standup", "location": "Hall",
        "start": {"dateTime": "2024-05-01T09:00:00Z", "timeZone": "UTC"},
        "end": {"dateTime": "2024-05-01T09:30:00Z", "timeZone": "UTC"},
        "recurrence": ["RRULE:FREQ=DAILY;COUNT=4"]})"));
    const auto occurrence = [&](const char* stamp) { return primaryEvents() + "/" + series + "_" + stamp; };
    ASSERT_EQ(call("PATCH", occurrence("20240502T090000Z"),
                   object(R"({"location": "Room 7", "description": "bring laptops"})"))
                  .status,
              200);
    ASSERT_EQ(call("PATCH", occurrence("20240503T090000Z"),
                   object(R"({"start": {"dateTime": "2024-05-03T11:00:00Z"},
                              "end": {"dateTime": "2024-05-03T12:00:00Z"}})"))
                  .status,
              200);
    ASSERT_EQ(call("DELETE", occurrence("20240504T090000Z")).status, 204);

    // Changes a field that none of the occurrences has changed for itself, so the new value must
    // reach all of them.
    ASSERT_EQ(call("PATCH", primaryEvents() + "/" + series, object(R"({"summary": "Daily sync"})")).status,
              200);
    // Deleted occurrences are included, since the test also follows what becomes of the cancelled
    // one.
    const QString expanded = primaryEvents() + "?singleEvents=true&orderBy=startTime&showDeleted=true";
    // Fetches the listing anew at each call and gives one line for each item: start, summary,
    // location, description and status. A field that is not there leaves an empty place, so one
    // comparison covers order, content and missing fields.
    const auto shown = [&] {
        QStringList lines;
        for (const QJsonValue& item : call("GET", expanded).json.value("items").toArray()) {
            const QJsonObject event = item.toObject();
            lines.append(QStringList{event.value("start").toObject().value("dateTime").toString(),
                                     event.value("summary").toString(), event.value("location").toString(),
                                     event.value("description").toString(), event.value("status").toString()}
                             .join(" | "));
        }
        return lines;
    };
    // The new summary shows everywhere, even on the cancelled occurrence, while Room 7, the
    // description and the 11:00 start remain as they were changed.
    EXPECT_EQ(shown(), (QStringList{"2024-05-01T09:00:00Z | Daily sync | Hall |  | confirmed",
                                    "2024-05-02T09:00:00Z | Daily sync | Room 7 | bring laptops | confirmed",
                                    "2024-05-03T11:00:00Z | Daily sync | Hall |  | confirmed",
                                    "2024-05-04T09:00:00Z | Daily sync | Hall |  | cancelled"}));
    EXPECT_EQ(call("GET", occurrence("20240502T090000Z")).json.value("summary").toString(), "Daily sync");
    // An occurrence changed back to the series' values has none of its own left.
    ASSERT_EQ(call("PATCH", occurrence("20240502T090000Z"), object(R"({"location": "Hall"})")).status, 200);
    // The location of 2 May equals the series' own again, so it now follows the series to "Annex".
    // Its description is still its own, which the later listings show.
    ASSERT_EQ(call("PATCH", primaryEvents() + "/" + series, object(R"({"location": "Annex"})")).status, 200);
    EXPECT_EQ(call("GET", occurrence("20240502T090000Z")).json.value("location").toString(), "Annex");

    // An hour later: no occurrence starts where the changed ones did any more. What becomes of their
    // records Google does not say: hidden, they stand for nothing; listed, they stay under their original
    // start with what they changed themselves, and hide nothing.
    ASSERT_EQ(call("PATCH", primaryEvents() + "/" + series, object(R"({
        "start": {"dateTime": "2024-05-01T10:00:00Z", "timeZone": "UTC"},
        "end": {"dateTime": "2024-05-01T10:30:00Z", "timeZone": "UTC"}})"))
                  .status,
              200);
    server.setOrphanedExceptions(FakeGoogleServer::OrphanedExceptions::hidden);
    // The occurrences now start at 10:00 and no record has an original start there. All four
    // appear as the rule makes them, including 4 May, which the cancelled record for 09:00 no
    // longer hides.
    EXPECT_EQ(shown(), (QStringList{"2024-05-01T10:00:00Z | Daily sync | Annex |  | confirmed",
                                    "2024-05-02T10:00:00Z | Daily sync | Annex |  | confirmed",
                                    "2024-05-03T10:00:00Z | Daily sync | Annex |  | confirmed",
                                    "2024-05-04T10:00:00Z | Daily sync | Annex |  | confirmed"}));
    server.setOrphanedExceptions(FakeGoogleServer::OrphanedExceptions::listed);
    // Seven lines: the four occurrences at 10:00 and the three records beside them. Sorting goes
    // by actual start, so the record of 2 May comes before that day's occurrence and the one moved
    // to 11:00 comes after.
    EXPECT_EQ(shown(), (QStringList{"2024-05-01T10:00:00Z | Daily sync | Annex |  | confirmed",
                                    "2024-05-02T09:00:00Z | Daily sync | Annex | bring laptops | confirmed",
                                    "2024-05-02T10:00:00Z | Daily sync | Annex |  | confirmed",
                                    "2024-05-03T10:00:00Z | Daily sync | Annex |  | confirmed",
                                    "2024-05-03T11:00:00Z | Daily sync | Annex |  | confirmed",
                                    "2024-05-04T09:00:00Z | Daily sync | Annex |  | cancelled",
                                    "2024-05-04T10:00:00Z | Daily sync | Annex |  | confirmed"}));
    // The request does not ask for deleted ones, so of the seven entries above the cancelled one
    // is left out.
    const Reply instances = call("GET", primaryEvents() + "/" + series + "/instances");
    EXPECT_EQ(instances.itemIds().filter("20240503T090000Z").size(), 1)
        << "the moved one, by its original start";
    EXPECT_EQ(instances.itemIds().size(), 6) << "the deleted one only with showDeleted";
    // Back at nine, the records stand for their occurrences again.
    ASSERT_EQ(call("PATCH", primaryEvents() + "/" + series, object(R"({
        "start": {"dateTime": "2024-05-01T09:00:00Z", "timeZone": "UTC"},
        "end": {"dateTime": "2024-05-01T09:30:00Z", "timeZone": "UTC"}})"))
                  .status,
              200);
    // With the start back at 09:00, the record fits an occurrence again, and 4 May is cancelled
    // once more. The records were kept all along, not dropped when the series moved.
    EXPECT_EQ(shown().last(), "2024-05-04T09:00:00Z | Daily sync | Annex |  | cancelled");
}

TEST_F(FakeGoogleServerTest, ChangesSinceATimeIncludeDeletionsAsCancelled) {
    const QString removed =
        server.addEvent(kMe, kMe, timedEvent("removed", "2024-05-02T09:00:00Z", "2024-05-02T10:00:00Z"));
    const QString changed =
        server.addEvent(kMe, kMe, timedEvent("changed", "2024-05-03T09:00:00Z", "2024-05-03T10:00:00Z"));
    const QString untouched =
        server.addEvent(kMe, kMe, timedEvent("untouched", "2024-05-04T09:00:00Z", "2024-05-04T10:00:00Z"));
    // The three events are stamped 00:00 and the changes below 01:00. An updatedMin of 00:30 falls
    // between them and separates changed events from the untouched one.
    clock.advance(3600);
    ASSERT_EQ(call("DELETE", primaryEvents() + "/" + removed + "?sendUpdates=none").status, 204);
    ASSERT_EQ(call("PATCH", primaryEvents() + "/" + changed, {{"summary", "changed again"}}).status, 200);

    const QString window =
        primaryEvents() +
        "?timeMin=2024-05-01T00:00:00Z&timeMax=2024-06-01T00:00:00Z&singleEvents=true&orderBy=startTime";
    const Reply changes = call("GET", window + "&updatedMin=2024-05-01T00:30:00Z&showDeleted=true");
    // Sorted by start, not by the time of the change, so the removed event of 2 May comes first.
    EXPECT_EQ(changes.itemIds(), (QStringList{removed, changed}));
    const QJsonArray items = changes.json.value("items").toArray();
    EXPECT_EQ(items[0].toObject().value("status").toString(), "cancelled");
    EXPECT_EQ(items[1].toObject().value("updated").toString(), "2024-05-01T01:00:00.000Z");
    // Deletions are reported even without showDeleted once updatedMin is given, so a client that
    // asks for changes learns what to drop.
    EXPECT_EQ(call("GET", window + "&updatedMin=2024-05-01T00:30:00Z").itemIds(),
              (QStringList{removed, changed}));
    // Without updatedMin the same window leaves the deleted event out, unless showDeleted asks for
    // it.
    EXPECT_EQ(call("GET", window).itemIds(), (QStringList{changed, untouched}));
    EXPECT_EQ(call("GET", window + "&showDeleted=true").itemIds(),
              (QStringList{removed, changed, untouched}));
}

// A record that stands for no occurrence any more and is hidden from listings is still named by a listing
// of changes since before it was changed, as removed: a client that loaded it drops it. events.get still
// answers it as stored.
TEST_F(FakeGoogleServerTest, AHiddenRecordChangedSinceIsReportedRemovedByAListingOfChanges) {
    // Set before the series moves, so the record that loses its occurrence is hidden from the
    // start.
    server.setOrphanedExceptions(FakeGoogleServer::OrphanedExceptions::hidden);
    const QString series = server.addEvent(kMe, kMe, object(R"({"summary": "Standup",
        "start": {"dateTime": "2024-05-01T09:00:00Z", "timeZone": "UTC"},
        "end": {"dateTime": "2024-05-01T09:30:00Z", "timeZone": "UTC"},
        "recurrence": ["RRULE:FREQ=DAILY;COUNT=4"]})"));
    // The three steps get separate stamps: the series is stored at 00:00, its occurrence changed
    // at 01:00 and the series moved at 02:00. The listings below choose times between them.
    clock.advance(3600);
    const QString changed = series + "_20240502T090000Z";
    ASSERT_EQ(call("PATCH", primaryEvents() + "/" + changed, object(R"({"location": "Room 7"})")).status,
              200);
    clock.advance(3600);
    // With the series at 10:00, the record for 09:00 on 2 May stands for no occurrence any more.
    ASSERT_EQ(call("PATCH", primaryEvents() + "/" + series, object(R"({
        "start": {"dateTime": "2024-05-01T10:00:00Z", "timeZone": "UTC"},
        "end": {"dateTime": "2024-05-01T10:30:00Z", "timeZone": "UTC"}})"))
                  .status,
              200);
    const QString window =
        primaryEvents() +
        "?timeMin=2024-05-01T00:00:00Z&timeMax=2024-06-01T00:00:00Z&singleEvents=true&orderBy=startTime";
    // showDeleted does not bring it back: the record is hidden, not cancelled.
    EXPECT_FALSE(call("GET", window + "&showDeleted=true").itemIds().contains(changed));
    const Reply changes = call("GET", window + "&updatedMin=2024-05-01T00:30:00Z");
    // Stays empty if the listing does not name the record, and the status check below then fails.
    QJsonObject reported;
    for (const QJsonValue& item : changes.json.value("items").toArray()) {
        if (item.toObject().value("id").toString() == changed) {
            reported = item.toObject();
        }
    }
    EXPECT_EQ(reported.value("status").toString(), "cancelled");
    // The record's own last change was at 01:00, before 01:30. Moving the series at 02:00 does not
    // count as a change of the record.
    EXPECT_FALSE(call("GET", window + "&updatedMin=2024-05-01T01:30:00Z").itemIds().contains(changed))
        << "not changed since then";
    // The cancelled status exists in the listing alone; the stored record keeps its status and its
    // location.
    const Reply stored = call("GET", primaryEvents() + "/" + changed);
    EXPECT_EQ(stored.json.value("location").toString(), "Room 7");
    EXPECT_EQ(stored.json.value("status").toString(), "confirmed");
}

// --- Patch, update, move, lookups
// ---------------------------------------------------------------------------

TEST_F(FakeGoogleServerTest, PatchMergesWhileUpdateReplacesPrivateProperties) {
    // Start and end are included because PUT sends the whole event, while the PATCH bodies below
    // carry just the part to change.
    const QJsonObject replacement = timedEvent("New", "2024-05-01T09:00:00Z", "2024-05-01T10:00:00Z");
    QJsonObject replacementWithB = replacement;
    replacementWithB.insert("extendedProperties", object(R"({"private": {"b": "2"}})"));
    // Every row starts from an event with the description "notes" and the private property a=1.
    // PATCH merges into it key by key, and a null removes a key, so {"a": null} leaves an empty
    // map. PUT keeps nothing that its body does not name.
    struct Case {
        const char* name;
        QByteArray method;
        QJsonObject body;
        QJsonObject expectedPrivate;
        // Tells merging from replacing for a field that none of the request bodies mentions.
        bool descriptionKept;
    } const cases[] = {
        {"patch adds a key", "PATCH", object(R"({"extendedProperties": {"private": {"b": "2"}}})"),
         object(R"({"a": "1", "b": "2"})"), true},
        {"patch removes a key with null", "PATCH",
         object(R"({"extendedProperties": {"private": {"a": null}}})"), QJsonObject(), true},
        {"patch of other fields", "PATCH", object(R"({"summary": "Renamed"})"), object(R"({"a": "1"})"),
         true},
        {"update without properties drops them", "PUT", replacement, QJsonObject(), false},
        {"update replaces the whole map", "PUT", replacementWithB, object(R"({"b": "2"})"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new event for each row, so that the outcome of one case does not carry over into the
        // next.
        QJsonObject seeded = timedEvent("Original", "2024-05-01T09:00:00Z", "2024-05-01T10:00:00Z");
        seeded.insert("description", "notes");
        seeded.insert("extendedProperties", object(R"({"private": {"a": "1"}})"));
        const QString id = server.addEvent(kMe, kMe, seeded);
        EXPECT_EQ(call(c.method, primaryEvents() + "/" + id, c.body).status, 200);
        // Reads the stored event, not the answer, so the test covers what later requests will
        // find.
        const auto stored = server.event(kMe, kMe, id);
        ASSERT_TRUE(stored);
        EXPECT_EQ(privateProperties(*stored), c.expectedPrivate);
        EXPECT_EQ(stored->contains("description"), c.descriptionKept);
        // The bodies carry no id, and even a full replacement must leave it as it was.
        EXPECT_EQ(stored->value("id").toString(), id);
    }
}

TEST_F(FakeGoogleServerTest, MovesEventsBetweenCalendarsLeavingACancelledRecordBehind) {
    // No access role is given here, yet the move below needs to write to this calendar. The other
    // one is read-only on purpose.
    server.addCalendar(kMe, {{"id", kTeam}, {"summary", "Team"}});
    server.addCalendar(kMe, {{"id", "shared@example.com"}, {"accessRole", "reader"}});
    const QString id =
        server.addEvent(kMe, kMe, timedEvent("Review", "2024-05-02T09:00:00Z", "2024-05-02T10:00:00Z"));
    // Starts on a Wednesday and repeats weekly, so 8 May is a real occurrence. The refusal below
    // is thus about moving an occurrence, not about an id that does not exist.
    const QString series = server.addEvent(kMe, kMe, object(R"({"start": {"date": "2024-05-01"},
        "end": {"date": "2024-05-02"}, "recurrence": ["RRULE:FREQ=WEEKLY"]})"));

    const Reply moved =
        call("POST", primaryEvents() + "/" + id + "/move?destination=" + encoded(kTeam) + "&sendUpdates=all");
    ASSERT_EQ(moved.status, 200);
    // The event keeps its id, while its organizer becomes the calendar it was moved to.
    EXPECT_EQ(moved.json.value("id").toString(), id);
    EXPECT_EQ(moved.json.value("organizer").toObject().value("email").toString(), kTeam);
    // The same id now exists in both calendars: live in the target, and cancelled in the source,
    // where clients can learn that it has gone.
    EXPECT_EQ(server.event(kMe, kTeam, id)->value("status").toString(), "confirmed");
    EXPECT_EQ(server.event(kMe, kMe, id)->value("status").toString(), "cancelled");
    EXPECT_EQ(call("GET", "/calendars/" + encoded(kTeam) + "/events").itemIds(), QStringList{id});
    EXPECT_FALSE(call("GET", primaryEvents()).itemIds().contains(id));

    // These cases run after the successful move. The last row depends on it: the source holds just
    // the cancelled record, which cannot be moved again.
    struct Case {
        const char* name;
        QString path;
        int status;
    } const cases[] = {
        {"an occurrence", primaryEvents() + "/" + series + "_20240508/move?destination=" + encoded(kTeam),
         400},
        {"unknown destination", primaryEvents() + "/" + series + "/move?destination=nobody%40example.com",
         404},
        {"read-only destination", primaryEvents() + "/" + series + "/move?destination=shared%40example.com",
         403},
        {"no destination", primaryEvents() + "/" + series + "/move", 400},
        {"already moved away", primaryEvents() + "/" + id + "/move?destination=" + encoded(kTeam), 404},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call("POST", c.path).status, c.status);
    }
}

TEST_F(FakeGoogleServerTest, FindsEventsByPrivateExtendedProperty) {
    // Stores an event with the two private properties and returns its id. The events share one
    // time, so they differ in their properties alone.
    const auto seeded = [&](const char* group, const char* role) {
        QJsonObject event = timedEvent("copy", "2024-05-02T09:00:00Z", "2024-05-02T10:00:00Z");
        event.insert("extendedProperties",
                     QJsonObject{{"private", QJsonObject{{"daymosaicMirrorGroup", group},
                                                         {"daymosaicMirrorRole", role}}}});
        return server.addEvent(kMe, kMe, event);
    };
    const QString origin = seeded("g=1", "origin");
    const QString copy = seeded("g=1", "copy");
    // The other group. Its id is not kept, because it must not turn up in any of the lists below,
    // which are compared in full.
    seeded("g=2", "copy");
    const QString deleted = seeded("g=1", "copy");
    ASSERT_EQ(call("DELETE", primaryEvents() + "/" + deleted).status, 204);

    // The value "g=1" contains an equals sign itself, so the server must split the parameter at
    // the first one: key daymosaicMirrorGroup, value g=1.
    const QString lookup = primaryEvents() +
                           "?privateExtendedProperty=" + encoded("daymosaicMirrorGroup=g=1") +
                           "&maxResults=250";
    EXPECT_EQ(call("GET", lookup).itemIds(), (QStringList{origin, copy}));
    EXPECT_EQ(call("GET", lookup + "&showDeleted=true").itemIds(), (QStringList{origin, copy, deleted}));
    // A repeated parameter narrows the result: both properties must match, which leaves out the
    // origin.
    EXPECT_EQ(call("GET", lookup + "&privateExtendedProperty=daymosaicMirrorRole%3Dcopy").itemIds(),
              QStringList{copy});
    // Without an equals sign there is no key and value to compare, and the request is refused.
    EXPECT_EQ(call("GET", primaryEvents() + "?privateExtendedProperty=novalue").status, 400);
}

// --- Faults -----------------------------------------------------------------------------------------------

TEST_F(FakeGoogleServerTest, InjectedStatusesAnswerInGooglesShapeWithoutTouchingState) {
    // Written with the plain address, since the matcher compares against the decoded path, while
    // the request itself goes to the encoded one.
    const QString insertPath = "/calendars/" + kMe + "/events";
    const QJsonObject event = timedEvent("x", "2024-05-01T09:00:00Z", "2024-05-01T10:00:00Z");
    // Each status comes with the reason the server puts into its error body. 500 and 503 share
    // one.
    const std::pair<int, QString> cases[] = {
        {401, "authError"},       {403, "forbidden"},         {404, "notFound"},     {410, "deleted"},
        {412, "conditionNotMet"}, {429, "rateLimitExceeded"}, {500, "backendError"}, {503, "backendError"}};
    for (const auto& [status, reason] : cases) {
        SCOPED_TRACE(status);
        // Used without a count, the fault applies to one matching request. The GET that follows
        // must not use it up.
        server.failNext(GoogleRequestMatch::to("POST", insertPath), status);
        EXPECT_EQ(call("GET", primaryEvents()).status, 200);  // another request is not affected
        const Reply failed = call("POST", primaryEvents(), event);
        EXPECT_EQ(failed.status, status);
        EXPECT_EQ(failed.json.value("error").toObject().value("code").toInt(), status);
        EXPECT_EQ(failed.errorReason(), reason);
        EXPECT_FALSE(failed.json.value("error").toObject().value("message").toString().isEmpty());
    }
    // Eight inserts failed, and none was carried out behind its error. The fault is spent by now,
    // so the next insert succeeds.
    EXPECT_TRUE(server.storedEvents(kMe, kMe).isEmpty());
    EXPECT_EQ(call("POST", primaryEvents(), event).status, 200);

    // A count of 2 is used up by any two requests of the account, whatever they ask for; the third
    // is answered normally.
    server.failNext(GoogleRequestMatch::ofAccount(kMe), 500, 2);
    EXPECT_EQ(call("GET", "/users/me/calendarList").status, 500);
    EXPECT_EQ(call("GET", primaryEvents()).status, 500);
    EXPECT_EQ(call("GET", primaryEvents()).status, 200);

    // A count of -1 keeps the fault until clearFaults(). It is bound to the calendar, so the
    // calendar list still answers.
    server.failNext(GoogleRequestMatch::calendar(kMe), 429, -1);
    EXPECT_EQ(call("GET", primaryEvents()).status, 429);
    EXPECT_EQ(call("GET", primaryEvents()).status, 429);
    EXPECT_EQ(call("GET", "/users/me/calendarList").status, 200);
    server.clearFaults();
    EXPECT_EQ(call("GET", primaryEvents()).status, 200);
}

// Google's 403 answers name why: a rate limit (to be tried again later) or a want of access.
TEST_F(FakeGoogleServerTest, ForbiddenAnswersNameGooglesReason) {
    // The test names just the reason; domain and message must follow from it. The two rate limits
    // and the missing access share the status 403, so a client can tell them apart by the reason
    // alone.
    const std::tuple<QString, QString, QString> cases[] = {
        {"rateLimitExceeded", "usageLimits", "Rate Limit Exceeded"},
        {"userRateLimitExceeded", "usageLimits", "User Rate Limit Exceeded"},
        {"requiredAccessLevel", "calendar", "You need to have writer access to this calendar."},
    };
    for (const auto& [reason, domain, message] : cases) {
        SCOPED_TRACE(reason.toStdString());
        server.failNext(GoogleRequestMatch::to("GET", "/calendars/" + kMe + "/events"),
                        fake_google::forbidden(reason));
        const Reply refused = call("GET", primaryEvents());
        EXPECT_EQ(refused.status, 403);
        const QJsonObject error = refused.json.value("error").toObject();
        EXPECT_EQ(error.value("code").toInt(), 403);
        EXPECT_EQ(error.value("message").toString(), message);
        // Compares the whole array, so there must be exactly one entry with exactly these three
        // fields.
        EXPECT_EQ(error.value("errors").toArray(),
                  (QJsonArray{QJsonObject{{"domain", domain}, {"reason", reason}, {"message", message}}}));
    }
}

TEST_F(FakeGoogleServerTest, ScriptedRawAnswersAndLostAnswers) {
    // No status is set, and the answer arrives with 200. The body is therefore not JSON although
    // the status reports success.
    ScriptedResponse html;
    html.body = "<html>oops</html>";
    html.contentType = "text/html";
    server.answerNext(GoogleRequestMatch::any(), html);
    const Reply raw = call("GET", primaryEvents());
    EXPECT_EQ(raw.status, 200);
    EXPECT_EQ(raw.body, "<html>oops</html>");

    // An answer broken off inside its body: the status arrives, and so does an error.
    ScriptedResponse broken;
    // The body has 200 bytes and the connection ends after 150. The headers have arrived by then,
    // so the client sees status 200 together with an error, and looking at the status alone is not
    // enough.
    broken.body = QByteArray(200, ' ');
    broken.cutOffAfterBytes = 150;
    server.answerNext(GoogleRequestMatch::any(), broken);
    const Reply cut = call("GET", primaryEvents());
    EXPECT_EQ(cut.status, 200);
    EXPECT_EQ(cut.error, QNetworkReply::RemoteHostClosedError);

    // The insert happens, but the client never hears of it.
    server.loseAnswerOfNext(GoogleRequestMatch::to("POST", "/calendars/" + kMe + "/events"));
    // The requests made earlier in this test are recorded too, so the wait below counts on from
    // them.
    const int before = int(server.requests().size());
    // Sent with start(), because call() would wait for an answer that never comes until its
    // patience ran out.
    QNetworkReply* pending =
        start("POST", primaryEvents(),
              QJsonDocument(timedEvent("x", "2024-05-01T09:00:00Z", "2024-05-01T10:00:00Z"))
                  .toJson(QJsonDocument::Compact));
    // The client gives up once the server has the request, however long that took.
    ASSERT_TRUE(server.http().waitForRequests(before + 1));
    pending->abort();
    // The aborted reply has already finished, so this returns at once. The status is 0, as no
    // answer arrived.
    const Reply lost = finish(pending);
    EXPECT_EQ(lost.status, 0);
    EXPECT_EQ(lost.error, QNetworkReply::OperationCanceledError);
    // The insert took effect although the client saw a failure. A client that simply tries again
    // would create a second event.
    EXPECT_EQ(server.storedEvents(kMe, kMe).size(), 1);

    // The record of requests is searched by the decoded path, and the header by its name in lower
    // case.
    ASSERT_EQ(server.requestsTo("POST", "/calendars/" + kMe + "/events").size(), 1);
    EXPECT_EQ(server.requestsTo("POST", "/calendars/" + kMe + "/events").first().header("authorization"),
              "Bearer " + kToken.toUtf8());
}

// A late request is carried out only once the client has given up; a held answer comes when the test
// lets it go, the change made already.
TEST_F(FakeGoogleServerTest, LateRequestsAndHeldAnswers) {
    const QString id =
        server.addEvent(kMe, kMe, timedEvent("Plan", "2024-05-01T09:00:00Z", "2024-05-01T10:00:00Z"));
    // The plain form for the matchers. The requests themselves use the encoded path.
    const QString path = "/calendars/" + kMe + "/events/" + id;
    server.answerLateNext(GoogleRequestMatch::to("PATCH", path));
    QNetworkReply* late = start("PATCH", primaryEvents() + "/" + id, R"({"summary":"Late"})");
    // addEvent() stores directly and sends no request, so the PATCH is the first one recorded.
    ASSERT_TRUE(server.http().waitForRequests(1));
    // Gives pending events a turn, so that a change carried out too early would show in the next
    // check.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.event(kMe, kMe, id)->value("summary").toString(), QStringLiteral("Plan"))
        << "not before the client gives up";
    late->abort();
    EXPECT_EQ(finish(late).status, 0);
    // The server learns of the abort through the closed connection, which takes a moment, so the
    // test waits for the change instead of checking once.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return server.event(kMe, kMe, id)->value("summary").toString() == QLatin1String("Late"); },
        kTestPatienceMs));

    // Carried out at once, answered only after the client has given up.
    server.answerLateAfterDoingNext(GoogleRequestMatch::to("PATCH", path), 60000);
    QNetworkReply* lost = start("PATCH", primaryEvents() + "/" + id, R"({"summary":"Lost"})");
    ASSERT_TRUE(server.http().waitForRequests(int(server.requests().size()) + 1));
    // Here the change is already stored while the client is still waiting, the opposite order to
    // the case above.
    EXPECT_EQ(server.event(kMe, kMe, id)->value("summary").toString(), QStringLiteral("Lost"));
    EXPECT_FALSE(lost->isFinished());
    lost->abort();
    EXPECT_EQ(finish(lost).status, 0);

    // Holding leaves the time of the answer to the test, so the state between the change and its
    // answer can be checked without relying on delays.
    server.holdAnswersOf(GoogleRequestMatch::to("PATCH", path));
    QNetworkReply* slow = start("PATCH", primaryEvents() + "/" + id, R"({"summary":"Slow"})");
    // Once an answer is held, the change behind it has been made. The client's reply must still be
    // unfinished.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.heldAnswerCount() == 1; }, kTestPatienceMs));
    EXPECT_EQ(server.event(kMe, kMe, id)->value("summary").toString(), QStringLiteral("Slow"));
    EXPECT_FALSE(slow->isFinished());
    server.releaseHeldAnswers();
    const Reply answered = finish(slow);
    EXPECT_EQ(answered.status, 200);
    EXPECT_EQ(answered.json.value("summary").toString(), QStringLiteral("Slow"));
}

// Another device's change moves the etag on; a change of a deleted event is gone (410) unless it brings
// the event back.
TEST_F(FakeGoogleServerTest, AnotherDevicesChangesAndWritesToDeletedEvents) {
    const QString id =
        server.addEvent(kMe, kMe, timedEvent("Plan", "2024-05-01T09:00:00Z", "2024-05-01T10:00:00Z"));
    const QString path = primaryEvents() + "/" + id;
    // The etag as a client would have loaded it, kept to compare with the one after the foreign
    // change.
    const QString loaded = server.event(kMe, kMe, id)->value("etag").toString();
    server.changeAsAnotherDevice(kMe, kMe, id, {{"location", "Room 4"}});
    const QJsonObject changed = server.event(kMe, kMe, id).value();
    EXPECT_EQ(changed.value("location").toString(), QStringLiteral("Room 4"));
    EXPECT_NE(changed.value("etag").toString(), loaded);

    server.deleteAsAnotherDevice(kMe, kMe, id);
    // The body is valid and changes ordinary fields, but does not set a status. That is not enough
    // to bring the event back, so both methods find it gone.
    for (const QByteArray method : {QByteArray("PATCH"), QByteArray("PUT")}) {
        const Reply gone =
            call(method, path, timedEvent("Plan B", "2024-05-01T09:00:00Z", "2024-05-01T10:00:00Z"));
        EXPECT_EQ(gone.status, 410) << method.constData();
        EXPECT_EQ(gone.errorReason(), QStringLiteral("deleted"));
    }
    EXPECT_EQ(call("DELETE", path).status, 410);
    // Setting the status to confirmed is what revives the event; the same PATCH route then
    // succeeds.
    const Reply back = call("PATCH", path, {{"status", "confirmed"}});
    EXPECT_EQ(back.status, 200);
    EXPECT_EQ(server.event(kMe, kMe, id)->value("status").toString(), QStringLiteral("confirmed"));
}

// A change meant for a version (If-Match) is refused with 412 once the event has moved on, as Google
// refuses it: a single event, an exception of a series, and an occurrence the series' change moved on,
// each for PATCH, PUT and DELETE; the current version is taken. Another device's change can come in
// right after a request is carried out.
TEST_F(FakeGoogleServerTest, ChangesMeantForAVersionAreRefusedOnceItMovedOn) {
    const QString single =
        server.addEvent(kMe, kMe, timedEvent("Plan", "2024-05-01T09:00:00Z", "2024-05-01T10:00:00Z"));
    const QString series = server.addEvent(kMe, kMe, object(R"({"summary": "Standup",
        "start": {"dateTime": "2024-05-01T09:00:00Z", "timeZone": "UTC"},
        "end": {"dateTime": "2024-05-01T09:30:00Z", "timeZone": "UTC"},
        "recurrence": ["RRULE:FREQ=DAILY;COUNT=5"]})"));
    // Stored directly as an exception: recurringEventId and originalStartTime tie it to the
    // occurrence of 2 May, while its other fields come from the series.
    QJsonObject changed{{"recurringEventId", series},
                        {"location", "Room 7"},
                        {"originalStartTime", QJsonObject{{"dateTime", "2024-05-02T09:00:00Z"}}}};
    const QString room7 = server.addEvent(kMe, kMe, changed);
    // No record is stored for 3 May. Its etag has to move when the series changes, which the third
    // pair below relies on.
    const QString occurrence = series + "_20240503T090000Z";
    const auto path = [this](const QString& id) { return primaryEvents() + "/" + id; };
    const auto etagOf = [this](const QString& id) {
        return server.event(kMe, kMe, id)->value("etag").toString();
    };

    // The three etags must be read before any of the foreign changes, so that they name versions
    // that are out of date afterwards.
    const QString singleRead = etagOf(single);
    const QString room7Read = etagOf(room7);
    const QString occurrenceRead = etagOf(occurrence);
    server.changeAsAnotherDevice(kMe, kMe, single, {{"location", "Cafe"}});
    server.changeAsAnotherDevice(kMe, kMe, room7, {{"location", "Room 9"}});
    // Changes the series, not the occurrence itself; the etag read for 3 May must become outdated
    // through it.
    server.changeAsAnotherDevice(kMe, kMe, series, {{"summary", "Daily"}});
    for (const auto& [id, read] : {std::pair{single, singleRead}, std::pair{room7, room7Read},
                                   std::pair{occurrence, occurrenceRead}}) {
        SCOPED_TRACE(id.toStdString());
        const QJsonObject before = server.event(kMe, kMe, id).value();
        // PUT needs start and end, so both writing methods send a full event. The body would be
        // acceptable, which leaves the outdated etag as the cause of the refusal.
        for (const QByteArray method : {QByteArray("PATCH"), QByteArray("PUT"), QByteArray("DELETE")}) {
            const Reply refused = callIfMatch(
                method, path(id), read,
                method == "DELETE" ? QJsonObject()
                                   : timedEvent("Mine", "2024-05-03T09:00:00Z", "2024-05-03T09:30:00Z"));
            EXPECT_EQ(refused.status, 412) << method.constData();
            EXPECT_EQ(refused.errorReason(), QStringLiteral("conditionNotMet"));
        }
        // Comparing the whole event shows that none of the three refused requests changed even its
        // etag.
        EXPECT_EQ(server.event(kMe, kMe, id).value(), before) << "nothing changed";
        // The current etag is read anew for each request, because the PATCH itself moves it on and
        // the DELETE needs the one after it.
        EXPECT_EQ(callIfMatch("PATCH", path(id), etagOf(id), {{"description", "mine"}}).status, 200);
        EXPECT_EQ(callIfMatch("DELETE", path(id), etagOf(id)).status, 204);
    }

    const QString other =
        server.addEvent(kMe, kMe, timedEvent("Other", "2024-05-04T09:00:00Z", "2024-05-04T10:00:00Z"));
    const QString otherRead = etagOf(other);
    // The callback runs within the call() below, after the GET has been carried out and while the
    // local variables it refers to still exist.
    server.afterDoingNext(GoogleRequestMatch::to("GET", "/calendars/" + kMe + "/events/" + other), [&] {
        server.changeAsAnotherDevice(kMe, kMe, other, {{"summary", "Theirs"}});
    });
    // The answer shows the event as it was before the foreign change, so the client now holds an
    // etag that is already outdated. The conditional DELETE that follows is refused, and the other
    // device's summary survives.
    const Reply read = call("GET", path(other));
    EXPECT_EQ(read.json.value("summary").toString(), QStringLiteral("Other")) << "carried out before it";
    EXPECT_EQ(read.json.value("etag").toString(), otherRead);
    EXPECT_EQ(callIfMatch("DELETE", path(other), otherRead).status, 412);
    EXPECT_EQ(server.event(kMe, kMe, other)->value("summary").toString(), QStringLiteral("Theirs"));
}

TEST_F(FakeGoogleServerTest, DelayedCalendarAnswersArriveAfterOthers) {
    server.addCalendar(kMe, {{"id", kTeam}});
    // The delay is bound to the team's calendar, so a request to the primary one is not held up by
    // it.
    server.setDelay(GoogleRequestMatch::calendar(kTeam), 300);
    // The slow request goes out first, so the order of the answers cannot come from the order of
    // sending.
    QNetworkReply* slow = start("GET", "/calendars/" + encoded(kTeam) + "/events");
    QNetworkReply* quick = start("GET", primaryEvents());
    QStringList finished;
    // Connected before an event loop runs in this test, so neither signal can be missed. The order
    // is noted as the signals arrive, not as finish() is called.
    QObject::connect(slow, &QNetworkReply::finished, [&finished] { finished.append("slow"); });
    QObject::connect(quick, &QNetworkReply::finished, [&finished] { finished.append("quick"); });
    // While this waits for the slow answer, its event loop also lets the quick one arrive. The
    // next call then finds a reply that has already finished.
    EXPECT_EQ(finish(slow).status, 200);
    EXPECT_EQ(finish(quick).status, 200);
    EXPECT_EQ(finished, (QStringList{"quick", "slow"}));
}

}  // namespace

}  // namespace fake_google_server_test
