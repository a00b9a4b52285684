// The Calendar client's request core: statuses, bodies, paging limits, transport failures and time-outs,
// against a scripted HTTP server.
#include "fixed_token_manager.h"

#include "foundation/locale_settings.h"
#include "platform/preferences_store.h"
#include "services/calendar_api_error.h"
#include "services/google_calendar_rest_client.h"
#include "services/network_error.h"
#include "services/oauth_manager.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/locale_scopes.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace google_calendar_request_test {

namespace {

// This address is both the account and the id of its primary calendar. It appears in the two paths
// below with a plain '@', because the server matches the path as the client writes it.
const QString kMe = QStringLiteral("me@example.com");
const QString kEventsPath = QStringLiteral("/calendar/v3/calendars/me@example.com/events");
const QString kEventPath = QStringLiteral("/calendar/v3/calendars/me@example.com/events/e1");

// The tests compare error text with this whole body, so it must reach the caller unchanged, line
// breaks included.
const QByteArray kUnauthorized = R"({
  "error": {
    "code": 401,
    "message": "Request had invalid authentication credentials.",
    "errors": [{"message": "Invalid Credentials", "domain": "global", "reason": "authError",
                "location": "Authorization", "locationType": "header"}],
    "status": "UNAUTHENTICATED"
  }
})";

QDateTime utc(int y, int mo, int d) {
    return QDateTime(QDate(y, mo, d), QTime(0, 0), QTimeZone::utc());
}

CalendarInfo primaryCalendar() {
    CalendarInfo calendar;
    calendar.id = kMe;
    return calendar;
}

ScriptedResponse answer(int status, QByteArray body = {}) {
    ScriptedResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

// Builds a page holding one event with nothing but an id. For "e1" and "p1" the result is {"kind":
// "calendar#events", "items": [{"id": "e1"}], "nextPageToken": "p1"}. Both values go in unescaped,
// so they must not contain quotes or backslashes.
QByteArray eventsPage(const QString& id, const std::optional<QString>& nextPageToken) {
    QByteArray page = R"({"kind": "calendar#events", "items": [{"id": ")" + id.toUtf8() + R"("}])";
    // Without a token the key is left out altogether, which is how a last page tells the client to
    // stop.
    if (nextPageToken) {
        page += R"(, "nextPageToken": ")" + nextPageToken->toUtf8() + '"';
    }
    return page + '}';
}

// Awaits the task and hands back a copy of the expected exception, so that a test can examine it
// after the catch block has ended. Error has to be named by the caller, while T is deduced from
// the task. A different exception, or none, is recorded as a test failure and then leaves by
// throwing.
template <typename Error, typename T>
Error failureOf(QCoro::Task<T> task) {
    try {
        awaitTask(std::move(task));
    } catch (const Error& error) {
        return error;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "another error: " << other.what();
        throw;
    }
    ADD_FAILURE() << "no error";
    // ADD_FAILURE only records and lets the function go on, and there is no Error to return here.
    // The throw ends the test, and since it stands outside the try block the handlers above do not
    // see it.
    throw std::runtime_error("no error");
}

// Points one client at a scripted server under the same root path as the real service. Tests
// script an answer per method and path, run a client call, then read the server's request log and
// the token manager's list of accounts asked for. Both logs grow for the length of a test.
class GoogleCalendarRequestTest : public ::testing::Test {
protected:
    GoogleCalendarRequestTest() : client(server.url(QStringLiteral("/calendar/v3"))) {}
    // Ends the scope of the previous language before the next one starts, so the two never
    // overlap. A test may call this several times to read one error in several languages.
    void useLanguage(const QString& code) {
        m_language.reset();
        m_language.emplace(code);
    }
    // Stays empty until a test picks a language. Tests that compare translated text must call
    // useLanguage first.
    std::optional<InterfaceLanguage> m_language;
    // Lists May 2024 with no lower limit on the update time and without deleted events. It uses
    // the fixture's client, so a test with a client of its own has to spell the call out.
    QCoro::Task<QList<GoogleCalendarAPI::GEvent>> listMay() {
        return client.listEvents(kMe, primaryCalendar(), utc(2024, 5, 1), utc(2024, 6, 1), std::nullopt,
                                 false);
    }

    // Must be declared before the client, whose constructor argument is built from this server's
    // address.
    FakeHttpServer server;
    FixedTokenManager tokens;
    GoogleCalendarRestClient client;
};

TEST_F(GoogleCalendarRequestTest, OnlyStatusesFrom200To299Succeed) {
    // 200 and 299 are the two ends of the accepted range, and 204 is a success that carries no
    // body.
    for (const int status : {200, 201, 204, 299}) {
        SCOPED_TRACE(status);
        server.on("DELETE", kEventPath, answer(status));
        EXPECT_NO_THROW(awaitTask(client.deleteEvent(kMe, kMe, QStringLiteral("e1"))));
    }
    // Starts at 300, the first status above the accepted range. The bodies mix JSON, plain text,
    // HTML and nothing, because the error has to carry each one as received, whatever its format.
    const struct {
        int status;
        QByteArray body;
    } failures[] = {
        {300, "multiple choices"},
        {304, ""},
        {400, R"({"error": {"code": 400}})"},
        {401, kUnauthorized},
        {403, "rate limit"},
        {404, "Not Found"},
        {410, "Gone"},
        {412, "precondition"},
        {429, "slow down"},
        {500, "backend error"},
        {503, "<html>unavailable</html>"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.status);
        server.on("DELETE", kEventPath, answer(failure.status, failure.body));
        // The log keeps the requests of earlier rounds, so only the difference counts: a 500 adds
        // one request and a 401 adds two.
        const int before = server.requests().size();
        const auto error = failureOf<CalendarAPIError>(client.deleteEvent(kMe, kMe, QStringLiteral("e1")));
        EXPECT_EQ(error.kind(), CalendarAPIError::Kind::http);
        EXPECT_EQ(error.status(), failure.status);
        EXPECT_EQ(error.text(), QString::fromUtf8(failure.body));
        // Never repeated, but a refused token: once, with a renewed one.
        EXPECT_EQ(server.requests().size(), before + (failure.status == 401 ? 2 : 1));
    }
}

TEST_F(GoogleCalendarRequestTest, UnauthorizedAfterOneRenewalFailsWithGooglesBody) {
    // The same refusal answers every request to this path, so the retry with a renewed token is
    // refused as well.
    server.on("GET", kEventsPath, answer(401, kUnauthorized));
    const auto error = failureOf<CalendarAPIError>(listMay());
    EXPECT_EQ(error.status(), 401);
    EXPECT_EQ(error.text(), QString::fromUtf8(kUnauthorized));
    // One request and one token for the first try, one of each for the retry. A third would mean
    // that the client keeps renewing.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(tokens.tokenRequests.size(), 2);
    // A 401 that outlasts the renewal counts as an invalid grant, although it arrives as a
    // CalendarAPIError and not as an OAuthError.
    EXPECT_TRUE(OAuthManager::isInvalidGrant(std::make_exception_ptr(error)));

    // The description follows the interface language of the moment it is read.
    useLanguage(QStringLiteral("en"));
    EXPECT_EQ(error.description(), QStringLiteral("API error (401): ") + QString::fromUtf8(kUnauthorized));
    useLanguage(QStringLiteral("ja"));
    EXPECT_EQ(error.description(), QStringLiteral("APIエラー(401): ") + QString::fromUtf8(kUnauthorized));
}

TEST_F(GoogleCalendarRequestTest, BodyThatIsNotUtf8GivesEmptyText) {
    // The length is given explicitly and covers all eight bytes. 0xff and 0xfe never occur in
    // UTF-8, and 0xc3 opens a two-byte sequence that has no second byte.
    server.on("DELETE", kEventPath, answer(500, QByteArray("\xff\xfe bad \xc3", 8)));
    const auto error = failureOf<CalendarAPIError>(client.deleteEvent(kMe, kMe, QStringLiteral("e1")));
    EXPECT_EQ(error.status(), 500);
    // The whole text is dropped: neither the readable "bad" nor replacement characters remain. The
    // status still tells what happened.
    EXPECT_EQ(error.text(), QString());
    useLanguage(QStringLiteral("en"));
    EXPECT_EQ(error.description(), QStringLiteral("API error (500): "));
}

TEST_F(GoogleCalendarRequestTest, RedirectsAreNotFollowed) {
    ScriptedResponse redirect = answer(302);
    // The target lies on the same server, so following the redirect would show up as a second
    // request in the log.
    redirect.headers.append({"Location", server.url(QStringLiteral("/elsewhere")).toUtf8()});
    server.on("GET", kEventsPath, redirect);
    EXPECT_EQ(failureOf<CalendarAPIError>(listMay()).status(), 302);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(GoogleCalendarRequestTest, BodiesThatCannotBeRead) {
    // The status passes as a success, so the failure arises only when the body is parsed, and its
    // kind is decode instead of http.
    server.on("GET", kEventsPath, answer(200, "<html>Service temporarily unavailable</html>"));
    CalendarAPIError error = failureOf<CalendarAPIError>(listMay());
    EXPECT_EQ(error.kind(), CalendarAPIError::Kind::decode);
    useLanguage(QStringLiteral("en"));
    EXPECT_TRUE(error.description().startsWith(
        QStringLiteral("The response could not be read: the data is not valid JSON")))
        << error.description().toStdString();

    // An empty success is fine where no body is read, and unreadable where one is.
    server.on("GET", kEventsPath, answer(204));
    EXPECT_EQ(failureOf<CalendarAPIError>(listMay()).kind(), CalendarAPIError::Kind::decode);
    server.on("GET", kEventPath, answer(204));
    EXPECT_EQ(failureOf<CalendarAPIError>(client.getRawEvent(kMe, kMe, QStringLiteral("e1"))).kind(),
              CalendarAPIError::Kind::decode);
    // The entry has a title but lacks its id. The message names the exact place, items[0].id, and
    // only the words in front of it are translated.
    server.on("GET", QStringLiteral("/calendar/v3/users/me/calendarList"),
              answer(200, R"({"items": [{"summary": "x"}]})"));
    useLanguage(QStringLiteral("ja"));
    EXPECT_EQ(failureOf<CalendarAPIError>(client.listCalendars(kMe)).description(),
              QStringLiteral("レスポンス解析エラー: items[0].id: the key is missing"));
}

TEST_F(GoogleCalendarRequestTest, PagesAreFollowedWithAFreshTokenEach) {
    // This page has no "items" key at all. It counts as a page without events, and its token is
    // followed all the same.
    ScriptedResponse first = answer(200, R"({"kind": "calendar#events", "nextPageToken": "a+b/="})");
    server.enqueue("GET", kEventsPath, first);
    server.enqueue("GET", kEventsPath, answer(200, eventsPage(QStringLiteral("e2"), std::nullopt)));
    const QList<GoogleCalendarAPI::GEvent> events = awaitTask(listMay());
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].id, QStringLiteral("e2"));
    ASSERT_EQ(server.requests().size(), 2);
    // In the token "a+b/=" the plus becomes %2B and the equals sign %3D, while the slash stays. A
    // bare plus could be read as a space in a query, and the server would then get a different
    // token.
    EXPECT_TRUE(server.requests()[1].target.endsWith("&maxResults=2500&pageToken=a%2Bb/%3D"))
        << server.requests()[1].target.toStdString();
    EXPECT_EQ(tokens.tokenRequests, (QStringList{kMe, kMe}));
}

TEST_F(GoogleCalendarRequestTest, AtMostTwentyPagesAreRead) {
    int page = 0;
    // Every page names a successor, so the listing would never end by itself. Request n is
    // answered with event "en" and token "pn".
    server.setHandler([&page](const RecordedRequest&) -> std::optional<ScriptedResponse> {
        ++page;
        return answer(200, eventsPage(QStringLiteral("e%1").arg(page), QStringLiteral("p%1").arg(page)));
    });
    const QList<GoogleCalendarAPI::GEvent> events = awaitTask(listMay(), 30000);
    EXPECT_EQ(server.requests().size(), 20);
    ASSERT_EQ(events.size(), 20);
    // Reaching the limit is not an error: the events read so far are returned. The twentieth
    // request carries p19, the token of the page before, and p20 is never used.
    EXPECT_EQ(events.constLast().id, QStringLiteral("e20"));
    EXPECT_TRUE(server.requests().constLast().target.endsWith("&pageToken=p19"));
}

TEST_F(GoogleCalendarRequestTest, AFailingPageLosesThePagesBefore) {
    int page = 0;
    server.setHandler([&page](const RecordedRequest&) -> std::optional<ScriptedResponse> {
        ++page;
        // Pages one and two succeed and hold e1 and e2, yet the caller gets only the exception.
        // The count of three below shows that the failing page is not asked for again.
        if (page == 3) {
            return answer(500, "backend error");
        }
        return answer(200, eventsPage(QStringLiteral("e%1").arg(page), QStringLiteral("p%1").arg(page)));
    });
    EXPECT_EQ(failureOf<CalendarAPIError>(listMay()).status(), 500);
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(GoogleCalendarRequestTest, TokenFailuresPassUnchangedAndNothingIsSent) {
    // The failure strikes before a request exists. It must arrive as the same OAuthError, not
    // wrapped in a calendar or network error, so that callers can still read its kind.
    tokens.failure = std::make_exception_ptr(OAuthError::noRefreshToken());
    const auto error = failureOf<OAuthError>(listMay());
    EXPECT_EQ(error.kind(), OAuthError::Kind::noRefreshToken);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(GoogleCalendarRequestTest, AClosedConnectionIsANetworkError) {
    ScriptedResponse dropped;
    dropped.dropConnection = true;
    // A standing answer, not a queued one, so a repeat of the request would be dropped too.
    server.on("GET", kEventsPath, dropped);
    const auto error = failureOf<NetworkError>(listMay());
    EXPECT_EQ(error.kind(), NetworkError::Kind::connectionLost);
    useLanguage(QStringLiteral("en"));
    EXPECT_EQ(error.description(), QStringLiteral("The network connection was lost."));
}

TEST_F(GoogleCalendarRequestTest, AStatusIsJudgedEvenWhenTheBodyIsCutOff) {
    // The status line arrives whole and the connection ends within the 400-byte body. The status
    // already received decides, so the result is a CalendarAPIError and not a NetworkError.
    ScriptedResponse cut = answer(503, QByteArray(400, 'x'));
    cut.cutOffAfterBytes = 200;  // past the headers, inside the body
    server.on("DELETE", kEventPath, cut);
    const auto error = failureOf<CalendarAPIError>(client.deleteEvent(kMe, kMe, QStringLiteral("e1")));
    EXPECT_EQ(error.status(), 503);
}

TEST_F(GoogleCalendarRequestTest, ARefusedConnectionIsANetworkError) {
    // Listening lets the system pick a free port, and closing leaves that port without a listener,
    // so a connection to it is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    GoogleCalendarRestClient nowhere(QStringLiteral("http://127.0.0.1:%1/calendar/v3").arg(port));
    EXPECT_EQ(failureOf<NetworkError>(nowhere.listCalendars(kMe)).kind(),
              NetworkError::Kind::connectionRefused);
}

TEST_F(GoogleCalendarRequestTest, TheClientsOwnTimeoutReadsAsTimedOut) {
    ScriptedResponse hanging;
    hanging.hang = true;
    server.on("GET", kEventsPath, hanging);
    // Waits 300 milliseconds instead of the default, which keeps the test short. The default
    // itself is only compared as a constant at the end.
    GoogleCalendarRestClient impatient(server.url(QStringLiteral("/calendar/v3")),
                                       std::chrono::milliseconds(300));
    const auto error = failureOf<NetworkError>(
        impatient.listEvents(kMe, primaryCalendar(), utc(2024, 5, 1), utc(2024, 6, 1), std::nullopt, false));
    EXPECT_EQ(error.kind(), NetworkError::Kind::timedOut);
    useLanguage(QStringLiteral("ja"));
    EXPECT_EQ(error.description(), QStringLiteral("リクエストがタイムアウトしました。"));
    EXPECT_EQ(GoogleCalendarRestClient::kDefaultTimeout, std::chrono::seconds(60));
}

// Gives the client a file URL as its root. The reply then has content but no HTTP status, which is
// reported as kind http with status -1 and a fixed text.
TEST_F(GoogleCalendarRequestTest, AnAnswerThatIsNotHttpIsNoResponse) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("calendars/me@example.com/events")));
    QFile file(root.filePath(QStringLiteral("calendars/me@example.com/events/e1")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is a readable event, so the error can come only from the missing status and not
    // from a missing file or a failed parse.
    file.write(R"({"start": {"date": "2024-05-01"}})");
    file.close();
    GoogleCalendarRestClient local(QUrl::fromLocalFile(root.path()).toString());
    const auto error = failureOf<CalendarAPIError>(local.getRawEvent(kMe, kMe, QStringLiteral("e1")));
    EXPECT_EQ(error.kind(), CalendarAPIError::Kind::http);
    EXPECT_EQ(error.status(), -1);
    EXPECT_EQ(error.text(), QStringLiteral("no response"));
    useLanguage(QStringLiteral("ja"));
    EXPECT_EQ(error.description(), QStringLiteral("APIエラー(-1): no response"));
}

TEST_F(GoogleCalendarRequestTest, TheRootComesFromTheEndpointTable) {
    // The variable is set with a trailing slash, and base() returns the root without it. Otherwise
    // joining it with a path that starts with a slash would double the slash.
    qputenv("DAYMOSAIC_GOOGLE_CALENDAR_URL", server.url(QStringLiteral("/calendar/v3/")).toUtf8());
    GoogleCalendarRestClient configured;
    // The root is read once, in the constructor, so the existing client keeps it. The variable has
    // to go before the next client is made, which is expected to get the default root.
    qunsetenv("DAYMOSAIC_GOOGLE_CALENDAR_URL");
    EXPECT_EQ(configured.base(), server.url(QStringLiteral("/calendar/v3")));
    EXPECT_EQ(GoogleCalendarRestClient().base(), QStringLiteral("https://www.googleapis.com/calendar/v3"));

    // An object without "items" is read as an empty list, not as an error.
    server.on("GET", QStringLiteral("/calendar/v3/users/me/calendarList"), answer(200, "{}"));
    EXPECT_TRUE(awaitTask(configured.listCalendars(kMe)).isEmpty());
    EXPECT_EQ(server.requests().constLast().target,
              "/calendar/v3/users/me/calendarList?minAccessRole=reader");
}

}  // namespace

}  // namespace google_calendar_request_test
