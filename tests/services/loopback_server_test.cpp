// The redirect listener, with the test playing the browser over real TCP connections.
#include "services/loopback_server.h"
#include "support/patience.h"

#include "foundation/locale_settings.h"
#include "platform/preferences_store.h"
#include "support/await_task.h"
#include "support/locale_scopes.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace loopback_server_test {

using namespace std::chrono_literals;

namespace {

const QString kState = QStringLiteral("Zp8v3-oQ_1xk7Yc2Lr9nW4sA6tB0eD5f");

struct Answer {
    QByteArray statusLine;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    bool received = false;

    [[nodiscard]] QString page() const { return QString::fromUtf8(body); }
};

Answer parseAnswer(const QByteArray& raw) {
    Answer answer;
    const qsizetype headEnd = raw.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return answer;
    }
    answer.received = true;
    const QList<QByteArray> lines = raw.left(headEnd).split('\n');
    answer.statusLine = lines.first().trimmed();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        answer.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    answer.body = raw.mid(headEnd + 4);
    return answer;
}

// Runs the event loop (so the listener can act) until `done` holds or a generous limit passes.
template <typename Predicate>
bool runUntil(Predicate done, int limitMs = kTestPatienceMs) {
    const QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return done();
}

// One browser connection.
class BrowserConnection {
public:
    explicit BrowserConnection(quint16 port,
                               const QHostAddress& address = QHostAddress(QHostAddress::LocalHost)) {
        m_socket.connectToHost(address, port);
        runUntil([this] {
            return m_socket.state() == QAbstractSocket::ConnectedState ||
                   m_socket.state() == QAbstractSocket::UnconnectedState;
        });
    }
    [[nodiscard]] bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    // Sends one piece and lets the listener see it before anything else is sent.
    void send(const QByteArray& piece) {
        m_socket.write(piece);
        m_socket.flush();
        runUntil([this] { return m_socket.bytesToWrite() == 0; });
        QTest::qWait(30);
    }
    void close() { m_socket.abort(); }

    // Everything the listener sends until it closes the connection.
    Answer answer() {
        runUntil([this] {
            m_received += m_socket.readAll();
            return m_socket.state() == QAbstractSocket::UnconnectedState;
        });
        m_received += m_socket.readAll();
        return parseAnswer(m_received);
    }
    // Whether the listener closed the connection without any answer.
    bool closedWithoutAnswer() {
        const Answer received = answer();
        return m_socket.state() == QAbstractSocket::UnconnectedState && !received.received &&
               m_received.isEmpty();
    }
    [[nodiscard]] bool stillOpenWithoutAnswer() {
        QTest::qWait(50);
        m_received += m_socket.readAll();
        return m_socket.state() == QAbstractSocket::ConnectedState && m_received.isEmpty();
    }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};

QByteArray getRequest(const QByteArray& target) {
    return "GET " + target +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Mozilla/5.0\r\nAccept: text/html\r\n"
           "Accept-Language: ja,en;q=0.8\r\nConnection: keep-alive\r\n\r\n";
}

Answer browse(quint16 port, const QByteArray& target) {
    BrowserConnection connection(port);
    connection.send(getRequest(target));
    return connection.answer();
}

class LoopbackServerTest : public ::testing::Test {
protected:
    void SetUp() override { useLanguage(QStringLiteral("en")); }
    void useLanguage(const QString& code) {
        m_language.reset();
        m_language.emplace(code);
    }
    std::optional<InterfaceLanguage> m_language;

    // A started listener and its wait, begun before the browser arrives, as the sign-in does.
    struct Started {
        std::unique_ptr<LoopbackServer> server;
        quint16 port = 0;
        std::optional<QCoro::Task<QString>> wait;
    };
    static Started startServer(std::optional<QString> expectedState) {
        Started started;
        started.server = std::make_unique<LoopbackServer>(std::move(expectedState));
        started.port = awaitTask(started.server->start());
        started.wait.emplace(started.server->waitForCode());
        return started;
    }
    static bool refusesConnections(quint16 port) { return !BrowserConnection(port).isConnected(); }
};

const QString kSignedInPage =
    QStringLiteral("You are signed in.<br>Close this window and go back to Daymosaic.");
const QString kNoCodePage = QStringLiteral("No authorization code was found.");
const QString kNotUnderstoodPage = QStringLiteral("The request could not be understood.");
const QString kTryAgainPage = QStringLiteral("The sign-in could not be verified. Please try again.");

TEST_F(LoopbackServerTest, AnswersTheIconRequestKeepsWaitingThenDeliversTheCodeAndStops) {
    Started started = startServer(std::nullopt);
    ASSERT_NE(started.port, 0);

    const Answer icon = browse(started.port, "/favicon.ico");
    EXPECT_EQ(icon.statusLine, "HTTP/1.1 200 OK");
    EXPECT_TRUE(icon.page().endsWith(kNoCodePage + QStringLiteral("</div></body></html>")));
    EXPECT_TRUE(started.wait->isReady() == false);
    EXPECT_TRUE(started.server->isListening());

    const Answer redirect =
        browse(started.port, "/?code=4%2F0AbCd-e_f&scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fcalendar");
    EXPECT_EQ(redirect.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(redirect.headers.value("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(redirect.headers.value("connection"), "close");
    EXPECT_EQ(redirect.headers.value("content-length").toLongLong(), redirect.body.size());
    EXPECT_TRUE(redirect.page().startsWith(QStringLiteral(
        "<!doctype html><html lang=\"ja\"><head><meta charset=\"utf-8\">\n<title>Daymosaic 認証</title>\n")));
    EXPECT_TRUE(redirect.page().endsWith(QStringLiteral("<body><div class=\"card\">") + kSignedInPage +
                                         QStringLiteral("</div></body></html>")));
    EXPECT_EQ(awaitTask(std::move(*started.wait)), QStringLiteral("4/0AbCd-e_f"));

    EXPECT_FALSE(started.server->isListening());
    EXPECT_TRUE(refusesConnections(started.port)) << "a second redirect must find the listener closed";
    EXPECT_THROW(awaitTask(started.server->waitForCode()), OAuthError);
}

struct RedirectCase {
    const char* name;
    QByteArray target;
    std::optional<QString> expectedState;
    // Outcome: a code, or the text of OAuthError::badResponse.
    std::optional<QString> code;
    std::optional<QString> failure;
    QString page;  // what the page's card says
};

TEST_F(LoopbackServerTest, RedirectOutcomes) {
    const QList<RedirectCase> cases = {
        {"code without a state check",
         "/?state=anything&code=abc",
         std::nullopt,
         QStringLiteral("abc"),
         {},
         kSignedInPage},
        {"right state",
         "/?code=abc&state=" + kState.toUtf8(),
         kState,
         QStringLiteral("abc"),
         {},
         kSignedInPage},
        {"empty code", "/?state=" + kState.toUtf8() + "&code=", kState, QString(), {}, kSignedInPage},
        {"first of two codes",
         "/?code=first&code=second",
         std::nullopt,
         QStringLiteral("first"),
         {},
         kSignedInPage},
        {"plus stays a plus", "/?code=a+b%20c", std::nullopt, QStringLiteral("a+b c"), {}, kSignedInPage},
        {"error wins over a code",
         "/?error=access_denied&code=abc&state=" + kState.toUtf8(),
         kState,
         {},
         QStringLiteral("oauth error: access_denied"),
         QStringLiteral("Sign-in was cancelled (access_denied).")},
        {"error with markup is escaped",
         "/?error=%3Cscript%3Ealert(%22x%22)%3C%2Fscript%3E%26",
         std::nullopt,
         {},
         QStringLiteral("oauth error: <script>alert(\"x\")</script>&"),
         QStringLiteral("Sign-in was cancelled (&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&amp;).")},
    };
    for (const RedirectCase& c : cases) {
        SCOPED_TRACE(c.name);
        Started started = startServer(c.expectedState);
        const Answer answer = browse(started.port, c.target);
        EXPECT_TRUE(answer.page().endsWith(QStringLiteral("<div class=\"card\">") + c.page +
                                           QStringLiteral("</div></body></html>")))
            << answer.page().toStdString();
        try {
            const QString code = awaitTask(std::move(*started.wait));
            EXPECT_EQ(std::optional<QString>(code), c.code);
            EXPECT_FALSE(c.failure.has_value());
        } catch (const OAuthError& error) {
            EXPECT_EQ(error.kind(), OAuthError::Kind::badResponse);
            EXPECT_EQ(std::optional<QString>(error.payload()), c.failure);
            EXPECT_FALSE(c.code.has_value());
        }
        EXPECT_FALSE(started.server->isListening());
    }
}

// Anyone on the machine, or a web page through an image address, can reach the listener: without the
// sign-in's state neither a code nor an error ends it.
TEST_F(LoopbackServerTest, RequestsWithoutTheRightStateAreAnsweredAndTheSignInWaits) {
    Started started = startServer(kState);
    const QString almost = kState.left(kState.size() - 1) + QLatin1Char('x');
    for (const QByteArray& target :
         {QByteArray("/?code=abc&state=forged"), QByteArray("/?code=abc"), QByteArray("/?code=abc&state"),
          "/?code=abc&state=" + almost.toUtf8(), QByteArray("/?error=access_denied"),
          QByteArray("/?error=access_denied&state=forged"), "/?state=" + kState.toUtf8() + "x&code=abc",
          "/?state=&code=abc&state=" + kState.toUtf8()}) {
        SCOPED_TRACE(target.toStdString());
        const Answer answer = browse(started.port, target);
        EXPECT_TRUE(answer.page().endsWith(QStringLiteral("<div class=\"card\">") + kTryAgainPage +
                                           QStringLiteral("</div></body></html>")))
            << answer.page().toStdString();
        EXPECT_FALSE(started.wait->isReady());
        EXPECT_TRUE(started.server->isListening());
    }
    browse(started.port, "/?code=real&state=" + kState.toUtf8());
    EXPECT_EQ(awaitTask(std::move(*started.wait)), QStringLiteral("real"));

    // An error redirect that carries the state still ends the sign-in.
    Started cancelled = startServer(kState);
    browse(cancelled.port, "/?state=" + kState.toUtf8() + "&error=access_denied");
    try {
        awaitTask(std::move(*cancelled.wait));
        ADD_FAILURE() << "the cancelled sign-in delivered a code";
    } catch (const OAuthError& error) {
        EXPECT_EQ(error.payload(), QStringLiteral("oauth error: access_denied"));
    }
}

TEST_F(LoopbackServerTest, NoMoreThanEightConnectionsAreOpenAtOnce) {
    Started started = startServer(kState);
    std::vector<std::unique_ptr<BrowserConnection>> held;
    for (int i = 0; i < LoopbackServer::kMaxConnections; ++i) {
        held.push_back(std::make_unique<BrowserConnection>(started.port));
        held.back()->send("GET /?code=held HTTP/1.1\r\n");  // a head that never ends
    }
    for (const auto& connection : held) {
        EXPECT_TRUE(connection->stillOpenWithoutAnswer());
    }
    BrowserConnection ninth(started.port);
    EXPECT_TRUE(ninth.closedWithoutAnswer()) << "the ninth connection is refused";
    EXPECT_FALSE(started.wait->isReady());

    // Once one of them is gone, the browser gets through again.
    held.front()->close();
    held.erase(held.begin());
    // The server may not have seen the close yet, so the next browser tries until it is let in; runUntil
    // asks its predicate once more at the end, so the answer is kept rather than asked for again.
    bool signedIn = false;
    EXPECT_TRUE(runUntil([&] {
        if (!signedIn) {
            BrowserConnection next(started.port);
            next.send(getRequest("/?code=after&state=" + kState.toUtf8()));
            signedIn = next.answer().page().contains(kSignedInPage);
        }
        return signedIn;
    }));
    EXPECT_EQ(awaitTask(std::move(*started.wait)), QStringLiteral("after"));
}

TEST_F(LoopbackServerTest, RequestsWithoutACodeOrUnreadableOnesLeaveItWaiting) {
    Started started = startServer(kState);
    struct Case {
        QByteArray request;
        QString page;
    };
    const QList<Case> cases = {
        {getRequest("/?state=" + kState.toUtf8() + "&code"), kNoCodePage},  // a bare "code" has no value
        {getRequest("/?error&state=" + kState.toUtf8()), kNoCodePage},      // an error without a value
        {getRequest("/favicon.ico"), kNoCodePage},  // not a redirect: no state is asked of it
        {getRequest("/"), kNoCodePage},
        {"GET\r\n\r\n", kNotUnderstoodPage},
        {getRequest("/%zz"), kNotUnderstoodPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        BrowserConnection connection(started.port);
        connection.send(c.request);
        const Answer answer = connection.answer();
        EXPECT_EQ(answer.statusLine, "HTTP/1.1 200 OK");
        EXPECT_TRUE(answer.page().contains(QStringLiteral("<div class=\"card\">") + c.page +
                                           QStringLiteral("</div>")))
            << answer.page().toStdString();
        EXPECT_FALSE(started.wait->isReady());
    }
    browse(started.port, "/?code=late&state=" + kState.toUtf8());
    EXPECT_EQ(awaitTask(std::move(*started.wait)), QStringLiteral("late"));
}

TEST_F(LoopbackServerTest, CollectsARequestSplitOverSeveralPackets) {
    Started started = startServer(kState);
    const QByteArray request = getRequest("/?code=split-code&state=" + kState.toUtf8());
    BrowserConnection connection(started.port);
    connection.send(request.left(7));  // "GET /?c"
    connection.send(request.mid(7, 30));
    EXPECT_TRUE(connection.stillOpenWithoutAnswer());
    connection.send(request.mid(37, request.size() - 37 - 2));  // all but the final line end
    EXPECT_TRUE(connection.stillOpenWithoutAnswer());
    connection.send(request.right(2));
    EXPECT_TRUE(connection.answer().page().contains(kSignedInPage));
    EXPECT_EQ(awaitTask(std::move(*started.wait)), QStringLiteral("split-code"));
}

TEST_F(LoopbackServerTest, AnOversizedHeadIsRefusedAndTheListenerKeepsWaiting) {
    Started started = startServer(std::nullopt);
    BrowserConnection connection(started.port);
    connection.send("GET /?code=hidden HTTP/1.1\r\nCookie: " +
                    QByteArray(LoopbackServer::kMaxRequestHeadBytes, 'x'));
    const Answer answer = connection.answer();
    EXPECT_TRUE(answer.page().contains(kNotUnderstoodPage)) << answer.page().left(300).toStdString();
    EXPECT_FALSE(started.wait->isReady());

    browse(started.port, "/?code=after");
    EXPECT_EQ(awaitTask(std::move(*started.wait)), QStringLiteral("after"));
}

TEST_F(LoopbackServerTest, FailedIdleAndBrokenConnectionsCloseOnlyThemselves) {
    auto server = std::make_unique<LoopbackServer>(std::nullopt);
    server->setRequestTimeLimit(300ms);
    const quint16 port = awaitTask(server->start());
    auto wait = server->waitForCode();

    // A connection that stops half-way and closes.
    BrowserConnection dropped(port);
    dropped.send("GET /?code=partial HTTP/1.1\r\nHost: 127");
    dropped.close();
    // A preconnected socket that never sends, and one that sends bytes that are not UTF-8.
    BrowserConnection idle(port);
    BrowserConnection garbage(port);
    garbage.send("GET /?code=\xff\xfe HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(garbage.closedWithoutAnswer());
    EXPECT_TRUE(idle.closedWithoutAnswer()) << "the request time limit closes an idle connection";

    EXPECT_FALSE(wait.isReady());
    EXPECT_TRUE(server->isListening());
    // The whole request is no idle one: a loaded machine must not let the short limit cut it off.
    server->setRequestTimeLimit(std::chrono::milliseconds(kTestPatienceMs));
    browse(port, "/?code=whole");
    EXPECT_EQ(awaitTask(std::move(wait)), QStringLiteral("whole"));
}

TEST_F(LoopbackServerTest, TheWaitLimitEndsTheSignInAndClosesTheListener) {
    auto server = std::make_unique<LoopbackServer>(kState);
    server->setWaitLimit(300ms);
    const quint16 port = awaitTask(server->start());
    try {
        awaitTask(server->waitForCode());
        ADD_FAILURE() << "the wait ended with a code";
    } catch (const OAuthError& error) {
        EXPECT_EQ(error.kind(), OAuthError::Kind::noCode);
        EXPECT_EQ(error.english(), QStringLiteral("No authorization code was returned"));
    }
    EXPECT_FALSE(server->isListening());
    EXPECT_TRUE(refusesConnections(port));
}

TEST_F(LoopbackServerTest, DestroyingTheServerEndsTheWaitAndFreesThePort) {
    auto server = std::make_unique<LoopbackServer>(std::nullopt);
    const quint16 port = awaitTask(server->start());
    BrowserConnection pending(port);  // an open connection must not outlive the server's handlers
    auto wait = server->waitForCode();
    server.reset();
    EXPECT_THROW(awaitTask(std::move(wait)), OAuthError);
    EXPECT_TRUE(refusesConnections(port));
}

TEST_F(LoopbackServerTest, ARedirectBeforeTheWaitFinishesTheServerAndTheLaterWaitFails) {
    LoopbackServer server(std::nullopt);
    const quint16 port = awaitTask(server.start());
    browse(port, "/?code=early");
    try {
        awaitTask(server.waitForCode());
        ADD_FAILURE() << "a code delivered before the wait must not be kept";
    } catch (const OAuthError& error) {
        EXPECT_EQ(error.kind(), OAuthError::Kind::noCode);
    }
}

TEST_F(LoopbackServerTest, ListensOnTheLoopbackAddressOnlyAndOnAFixedPortWhenAsked) {
    LoopbackServer first(std::nullopt);
    const quint16 port = awaitTask(first.start());
    EXPECT_TRUE(BrowserConnection(port).isConnected());
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol) {
            EXPECT_FALSE(BrowserConnection(port, address).isConnected()) << address.toString().toStdString();
        }
    }

    // A fixed port is used as given; one that is taken fails the start.
    LoopbackServer second(kState);
    try {
        awaitTask(second.start(port));
        ADD_FAILURE() << "a taken port was bound twice";
    } catch (const LoopbackListenError& error) {
        EXPECT_TRUE(error.english().startsWith(QStringLiteral("The local listener could not be started: ")));
    }
    quint16 freePort = 0;
    {
        LoopbackServer probe(std::nullopt);
        freePort = awaitTask(probe.start());
    }
    LoopbackServer fixed(std::nullopt);
    EXPECT_EQ(awaitTask(fixed.start(freePort)), freePort);
}

TEST_F(LoopbackServerTest, JapanesePagesAreMeasuredInBytes) {
    useLanguage(QStringLiteral("ja"));
    Started started = startServer(std::nullopt);
    const Answer answer = browse(started.port, "/?code=x");
    EXPECT_TRUE(answer.page().contains(
        QStringLiteral("認証が完了しました。<br>このウィンドウを閉じて、カレンダーに戻ってください。")));
    EXPECT_EQ(answer.headers.value("content-length").toLongLong(), answer.body.size());
    EXPECT_GT(answer.body.size(), answer.page().size());
    awaitTask(std::move(*started.wait));
}

}  // namespace

}  // namespace loopback_server_test
