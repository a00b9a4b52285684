// Transport failures: the kind for each Qt reply error, our own time-out against our own abort, texts.
#include "services/network_error.h"
#include "foundation/locale_settings.h"
#include "platform/preferences_store.h"
#include "services/reply_timeout.h"
#include "support/fake_http_server.h"
#include "support/locale_scopes.h"
#include "support/patience.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QTimer>

#include <gtest/gtest.h>

namespace network_error_test {

namespace {

using Kind = NetworkError::Kind;

// The manager is declared after the server and so is destroyed first, which ends replies still
// open while the server exists. GoogleTest builds a new fixture for each test, so neither requests
// nor languages carry over.
class NetworkErrorTest : public ::testing::Test {
protected:
    void useLanguage(const QString& code) {
        // The earlier language scope ends before the next one begins, so two scopes never overlap
        // within one test.
        m_language.reset();
        m_language.emplace(code);
    }
    std::optional<InterfaceLanguage> m_language;

    // A request to a server that never answers.
    QNetworkReply* startHanging() {
        ScriptedResponse hanging;
        hanging.hang = true;
        server.on("GET", QStringLiteral("/slow"), hanging);
        return network.get(QNetworkRequest(QUrl(server.url(QStringLiteral("/slow")))));
    }
    // Returns when the reply has finished or when patience runs out, whichever is first. It
    // reports neither, so a caller that depends on the end must check isFinished() itself.
    static void waitForFinished(QNetworkReply* reply) {
        // A reply that has already finished will not emit the signal again, and the loop would
        // then run until the timer ends it.
        if (reply->isFinished()) {
            return;
        }
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The loop is the timer's context object, so a shot that falls due after the loop is gone
        // does nothing.
        QTimer::singleShot(kTestPatienceMs, &loop, &QEventLoop::quit);
        loop.exec();
    }

    FakeHttpServer server;
    QNetworkAccessManager network;
};

TEST_F(NetworkErrorTest, KindOfEachReplyError) {
    // Qt reports a cancelled operation both for a time-out of our own and for a deliberate abort.
    // The flag tells them apart: with true the same code gives timedOut, with false it gives
    // other. Qt's own TimeoutError needs no flag.
    const struct {
        QNetworkReply::NetworkError error;
        bool ownTimeout;
        Kind kind;
    } cases[] = {
        {QNetworkReply::TimeoutError, false, Kind::timedOut},
        {QNetworkReply::OperationCanceledError, true, Kind::timedOut},
        {QNetworkReply::OperationCanceledError, false, Kind::other},
        {QNetworkReply::HostNotFoundError, false, Kind::hostNotFound},
        {QNetworkReply::ConnectionRefusedError, false, Kind::connectionRefused},
        {QNetworkReply::RemoteHostClosedError, false, Kind::connectionLost},
        {QNetworkReply::TemporaryNetworkFailureError, false, Kind::connectionLost},
        {QNetworkReply::NetworkSessionFailedError, false, Kind::connectionLost},
        {QNetworkReply::SslHandshakeFailedError, false, Kind::tls},
        {QNetworkReply::ProxyConnectionRefusedError, false, Kind::other},
        {QNetworkReply::ProtocolUnknownError, false, Kind::other},
    };
    for (const auto& c : cases) {
        // The rows share one assertion, so the trace adds the number of the Qt error to show which
        // one failed.
        SCOPED_TRACE(static_cast<int>(c.error));
        EXPECT_EQ(NetworkError::kindOf(c.error, c.ownTimeout), c.kind);
    }
}

TEST_F(NetworkErrorTest, OwnTimeoutIsTimedOut) {
    QNetworkReply* reply = startHanging();
    // The server never answers, so 200 ms is enough to let the time-out end the request, well
    // within the patience of the wait.
    ReplyTimeout::arm(reply, std::chrono::milliseconds(200));
    waitForFinished(reply);
    ASSERT_TRUE(reply->isFinished());
    EXPECT_TRUE(ReplyTimeout::expired(*reply));
    const std::optional<NetworkError> error = NetworkError::fromReply(*reply);
    // The optional is read on the next line, so the test must stop here if it is empty.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Kind::timedOut);
    delete reply;
}

TEST_F(NetworkErrorTest, OwnAbortIsNoTimeout) {
    QNetworkReply* reply = startHanging();
    // Thirty seconds is far longer than the test needs, so the time-out is armed but cannot be
    // what ends the reply.
    ReplyTimeout::arm(reply, std::chrono::seconds(30));
    // The abort must hit a request under way, so the test first waits until the server has
    // received it.
    ASSERT_TRUE(server.waitForRequests(1));
    reply->abort();
    waitForFinished(reply);
    EXPECT_FALSE(ReplyTimeout::expired(*reply));
    const std::optional<NetworkError> error = NetworkError::fromReply(*reply);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), Kind::other);
    delete reply;
}

TEST_F(NetworkErrorTest, Descriptions) {
    const struct {
        Kind kind;
        const char* english;
    } cases[] = {
        {Kind::timedOut, "The request timed out."},
        {Kind::hostNotFound, "The server could not be found."},
        {Kind::connectionRefused, "Could not connect to the server."},
        {Kind::connectionLost, "The network connection was lost."},
        {Kind::tls, "A secure connection to the server could not be made."},
        {Kind::other, "A network error occurred: Protocol \"gopher\" is unknown"},
    };
    useLanguage(QStringLiteral("en"));
    for (const auto& c : cases) {
        // Each kind is given the same detail text, but only the row for other expects to find it
        // in the description. The remaining kinds have a fixed sentence and leave it out.
        const NetworkError error(c.kind, QStringLiteral("Protocol \"gopher\" is unknown"));
        EXPECT_EQ(error.description(), QString::fromUtf8(c.english));
        EXPECT_EQ(error.kind(), c.kind);
    }
    useLanguage(QStringLiteral("ja"));
    EXPECT_EQ(NetworkError(Kind::connectionLost).description(),
              QStringLiteral("ネットワーク接続が切れました。"));
    // In Japanese the detail follows a full-width colon, without the space that the English text
    // has.
    EXPECT_EQ(NetworkError(Kind::other, QStringLiteral("x")).description(),
              QStringLiteral("ネットワークエラーが起きました：x"));
}

}  // namespace

}  // namespace network_error_test
