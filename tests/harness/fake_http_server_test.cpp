/*
 * Exercises FakeHttpServer over real loopback connections, from two sides. Most tests script
 * answers with on(), enqueue() or setHandler(), send requests through a QNetworkAccessManager, and
 * compare the collected Answer with the script and with what the server recorded. The tests about
 * message framing and closing write bytes to a QTcpSocket instead, since the access manager hides
 * both. The clients are asynchronous and make progress while an event loop runs, so the helpers
 * start a request, wait, and then read the result.
 */
#include "support/fake_http_server.h"
#include "support/patience.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

namespace fake_http_server_test {

namespace {

// A copy of what a reply held, so that tests can compare it after the QNetworkReply is gone. A
// status of 0 stands for a reply without any HTTP status.
struct Answer {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Accepts any letter case because collect() stores the names in lower case. A missing header
    // gives an empty array.
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QMap<QByteArray, QByteArray> headers;
};

Answer collect(QNetworkReply* reply) {
    Answer answer;
    // Without an HTTP response the attribute is an invalid QVariant, which toInt() turns into 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.error = reply->error();
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        answer.headers.insert(name.toLower(), value);
    }
    // Deletion happens later, from the event loop, but callers must treat the pointer as dead once
    // collect() returns.
    reply->deleteLater();
    return answer;
}

// Runs the event loop until every reply has finished (a generous guard ends a broken run).
void waitFor(const QList<QNetworkReply*>& replies) {
    QEventLoop loop;
    // If the guard fires, waitFor() returns normally with replies unfinished, so the failure shows
    // up in the caller's expectations.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(20000);
    const auto allDone = [&replies] {
        return std::all_of(replies.begin(), replies.end(), [](QNetworkReply* r) { return r->isFinished(); });
    };
    for (QNetworkReply* reply : replies) {
        // The lambda refers to locals of this function. Using the loop as context cuts the
        // connections when it is destroyed, so a reply that finishes after a timeout cannot reach
        // them.
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
            if (allDone()) {
                loop.quit();
            }
        });
    }
    // Replies may have finished before the connections were made. Their signal does not come
    // again, so exec() would then block until the guard fires.
    if (!allDone()) {
        loop.exec();
    }
}

class FakeHttpServerTest : public ::testing::Test {
protected:
    // Keeps a proxy configured on the machine from getting between the client and the loopback
    // server.
    void SetUp() override { m_manager.setProxy(QNetworkProxy::NoProxy); }

    // Returns without waiting, so that a test can have several requests under way. The caller
    // passes the replies to waitFor() and then to collect(), which schedules their deletion.
    QNetworkReply* start(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
                         const QList<std::pair<QByteArray, QByteArray>>& headers = {}) {
        QNetworkRequest request(QUrl(m_server.url(pathAndQuery)));
        for (const auto& [name, value] : headers) {
            request.setRawHeader(name, value);
        }
        return m_manager.sendCustomRequest(request, method, body);
    }
    Answer send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
                const QList<std::pair<QByteArray, QByteArray>>& headers = {}) {
        QNetworkReply* reply = start(method, pathAndQuery, body, headers);
        waitFor({reply});
        return collect(reply);
    }
    // Writes raw bytes on a fresh connection and reads until the server closes it or `responses`
    // complete responses have arrived.
    QByteArray raw(const QByteArray& bytes, int responses) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server.port());
        EXPECT_TRUE(socket.waitForConnected(kTestPatienceMs));
        socket.write(bytes);
        QByteArray received;
        QEventLoop loop;
        QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
            received += socket.readAll();
            // Both conditions matter: the count sees status lines, which arrive ahead of their
            // bodies, and the ending shows that the last body is complete. With two responses the
            // count can reach 2 while "second" is still on its way. An empty m_lastBody matches at
            // once, so tests set it before calling raw().
            if (received.count("HTTP/1.1 ") >= responses && received.endsWith(m_lastBody)) {
                loop.quit();
            }
        });
        QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
        // Running out of time is not reported here; raw() returns the bytes received so far and
        // the caller's checks decide.
        QTimer::singleShot(kTestPatienceMs, &loop, &QEventLoop::quit);
        loop.exec();
        // Taken before the socket leaves scope, because afterwards a close by the server could not
        // be told from a loop that ended with the answers complete.
        m_rawDisconnected = socket.state() == QAbstractSocket::UnconnectedState;
        return received;
    }

    // Declared before the manager and therefore destroyed after it, so the server outlives the
    // client side.
    FakeHttpServer m_server;
    QNetworkAccessManager m_manager;
    QByteArray m_lastBody;
    bool m_rawDisconnected = false;
};

ScriptedResponse response(int status, const QByteArray& body) {
    ScriptedResponse r;
    r.status = status;
    r.body = body;
    return r;
}

TEST_F(FakeHttpServerTest, AnswersPerMethodAndPathAnd404Otherwise) {
    ScriptedResponse list = response(200, R"({"items":[]})");
    // The script's headers name only an ETag, yet the reply is expected to carry a JSON content
    // type, so a script need not set one there.
    list.headers = {{"ETag", "\"v1\""}};
    m_server.on("GET", QStringLiteral("/calendars"), list);
    m_server.on("POST", QStringLiteral("/calendars"), response(201, R"({"id":"new"})"));

    const Answer get = send("GET", QStringLiteral("/calendars?maxResults=5"));
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(get.body, R"({"items":[]})");
    EXPECT_EQ(get.header("etag"), "\"v1\"");
    EXPECT_EQ(get.header("content-type"), "application/json");

    const Answer post = send("POST", QStringLiteral("/calendars"), "{}");
    EXPECT_EQ(post.status, 201);
    EXPECT_EQ(post.body, R"({"id":"new"})");

    EXPECT_EQ(send("DELETE", QStringLiteral("/calendars")).status, 404);
    EXPECT_EQ(send("GET", QStringLiteral("/calendars/x")).status, 404);
    // Requests answered with 404 are recorded too: GET, POST, DELETE and the GET for /calendars/x
    // make 4. The path filter ignores the query, so the request with "?maxResults=5" counts for
    // /calendars.
    EXPECT_EQ(m_server.requests().size(), 4);
    EXPECT_EQ(m_server.requestsTo("GET", QStringLiteral("/calendars")).size(), 1);
}

TEST_F(FakeHttpServerTest, RecordsMethodPathQueryHeadersAndBody) {
    // The two Japanese characters take three bytes each in UTF-8, so a length counted in
    // characters would be 4 short of the Content-Length checked below.
    const QByteArray body = R"({"summary":"会議 \"A\""})";
    // The path must be decoded ("%40" becomes "@") and the repeated "q" must keep both values in
    // order. Nothing is scripted for this path, which does not keep the request from being
    // recorded.
    send("PATCH", QStringLiteral("/calendars/a%40b.com/events?q=a%20b&maxResults=10&q=c"), body,
         {{"Authorization", "Bearer token"}, {"X-Custom", "v"}, {"Content-Type", "application/json"}});
    ASSERT_EQ(m_server.requests().size(), 1);
    const RecordedRequest& request = m_server.requests().first();
    EXPECT_EQ(request.method, "PATCH");
    EXPECT_EQ(request.path, QStringLiteral("/calendars/a@b.com/events"));
    EXPECT_EQ(request.query.allQueryItemValues(QStringLiteral("q")),
              QStringList({QStringLiteral("a b"), QStringLiteral("c")}));
    EXPECT_EQ(request.query.queryItemValue(QStringLiteral("maxResults")), QStringLiteral("10"));
    EXPECT_EQ(request.header("AUTHORIZATION"), "Bearer token");
    EXPECT_EQ(request.header("x-custom"), "v");
    EXPECT_EQ(request.header("content-length"), QByteArray::number(body.size()));
    EXPECT_EQ(request.body, body);
}

// Each send() waits for its reply before the next begins, so the access manager has an idle
// connection to reuse. A server that closed after an answer, or left body bytes unread, would
// upset the count of 1.
TEST_F(FakeHttpServerTest, SequentialRequestsShareOneKeptAliveConnection) {
    m_server.on("GET", QStringLiteral("/a"), response(200, "a"));
    m_server.on("POST", QStringLiteral("/b"), response(200, "b"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(send("GET", QStringLiteral("/a")).body, "a");
        EXPECT_EQ(send("POST", QStringLiteral("/b"), "x").body, "b");
    }
    EXPECT_EQ(m_server.requests().size(), 6);
    EXPECT_EQ(m_server.connectionCount(), 1);
}

TEST_F(FakeHttpServerTest, RequestsWrittenTogetherAreAnsweredInOrder) {
    m_server.on("GET", QStringLiteral("/one"), response(200, "first"));
    m_server.on("POST", QStringLiteral("/two"), response(202, "second"));
    m_lastBody = "second";
    // Both requests go out in a single write, so the server has to split them itself: the blank
    // line ends the GET, and Content-Length marks the five bytes of "hello" as the POST body.
    const QByteArray received =
        raw("GET /one HTTP/1.1\r\nHost: x\r\n\r\n"
            "POST /two HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello",
            2);
    const qsizetype first = received.indexOf("HTTP/1.1 200 OK");
    const qsizetype second = received.indexOf("HTTP/1.1 202 ");
    ASSERT_GE(first, 0);
    // A missing second response gives -1, which fails here as well, so the slice below has valid
    // bounds.
    ASSERT_GT(second, first);
    EXPECT_TRUE(received.mid(first, second - first).endsWith("first"));
    EXPECT_TRUE(received.endsWith("second"));
    EXPECT_FALSE(m_rawDisconnected);
    ASSERT_EQ(m_server.requests().size(), 2);
    EXPECT_EQ(m_server.requests().at(1).body, "hello");
}

// The answer does not end with m_lastBody, so raw() stops on the disconnect or at its time limit.
// The flag checked last tells these two apart.
TEST_F(FakeHttpServerTest, ConnectionCloseIsHonoured) {
    m_server.on("GET", QStringLiteral("/bye"), response(200, "bye"));
    m_lastBody = "never";  // read until the server closes
    const QByteArray received = raw("GET /bye HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 1);
    EXPECT_TRUE(received.startsWith("HTTP/1.1 200 OK"));
    EXPECT_TRUE(received.contains("Connection: close"));
    EXPECT_TRUE(received.endsWith("bye"));
    EXPECT_TRUE(m_rawDisconnected);
}

// The standing answer is set before the queue is filled, which shows that enqueue() does not
// replace it. Four requests use up 500 and 503, then get 200 twice.
TEST_F(FakeHttpServerTest, QueuedAnswersComeFirstThenTheStandingOne) {
    m_server.on("GET", QStringLiteral("/x"), response(200, "standing"));
    m_server.enqueue("GET", QStringLiteral("/x"), response(500, "first"));
    m_server.enqueue("GET", QStringLiteral("/x"), response(503, "second"));
    QList<int> statuses;
    for (int i = 0; i < 4; ++i) {
        statuses << send("GET", QStringLiteral("/x")).status;
    }
    EXPECT_EQ(statuses, QList<int>({500, 503, 200, 200}));
}

TEST_F(FakeHttpServerTest, HandlerIsAskedFirst) {
    m_server.on("GET", QStringLiteral("/x"), response(200, "script"));
    // Returning std::nullopt passes the request on to the scripted answers, so a handler can pick
    // out single requests by their query.
    m_server.setHandler([](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
        if (request.query.hasQueryItem(QStringLiteral("special"))) {
            return response(418, "handler");
        }
        return std::nullopt;
    });
    EXPECT_EQ(send("GET", QStringLiteral("/x?special=1")).status, 418);
    EXPECT_EQ(send("GET", QStringLiteral("/x")).body, "script");
}

TEST_F(FakeHttpServerTest, DelayedAnswerArrivesAfterAnImmediateOne) {
    ScriptedResponse slow = response(200, "slow");
    slow.delayMs = 1500;
    m_server.on("GET", QStringLiteral("/slow"), slow);
    m_server.on("GET", QStringLiteral("/fast"), response(200, "fast"));
    QStringList finished;
    QNetworkReply* slowReply = start("GET", QStringLiteral("/slow"));
    // Makes sure the slow request has reached the server before the fast one starts. Otherwise the
    // finishing order could come from the sending order and would say nothing about the delay.
    ASSERT_TRUE(m_server.waitForRequests(1));
    QNetworkReply* fastReply = start("GET", QStringLiteral("/fast"));
    for (QNetworkReply* reply : {slowReply, fastReply}) {
        // The reply is captured by value because the loop variable is gone when the signal fires;
        // the list is captured by reference and outlives the wait.
        QObject::connect(reply, &QNetworkReply::finished,
                         [&finished, reply] { finished << reply->url().path(); });
    }
    waitFor({slowReply, fastReply});
    EXPECT_EQ(finished, QStringList({QStringLiteral("/fast"), QStringLiteral("/slow")}));
    EXPECT_EQ(collect(slowReply).body, "slow");
    EXPECT_EQ(collect(fastReply).body, "fast");
}

TEST_F(FakeHttpServerTest, DroppedConnectionGivesATransportError) {
    ScriptedResponse drop;
    drop.dropConnection = true;
    m_server.on("GET", QStringLiteral("/drop"), drop);
    const Answer answer = send("GET", QStringLiteral("/drop"));
    EXPECT_NE(answer.error, QNetworkReply::NoError);
    // No status line came before the connection went away, so the error code is the sole sign of
    // what happened.
    EXPECT_EQ(answer.status, 0);
}

}  // namespace

}  // namespace fake_http_server_test
