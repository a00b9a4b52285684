// The browser sign-in to Zoom against the fake Zoom and relay: the test plays the browser with real HTTP
// requests from Zoom's consent page through the relay's callback page to the application's listener.
#include "foundation/app_error.h"
#include "logic/pkce.h"
#include "services/oauth_error.h"
#include "support/await_task.h"
#include "support/locale_scopes.h"
#include "support/sync_log_messages.h"
#include "support/zoom_rig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace zoom_sign_in_test {

namespace {

// The pattern is anchored and needs at least one character, so an empty value fails too. These
// characters need no percent-encoding in an address, so a state, challenge or verifier made of
// them can be compared just as it is read from the query.
const QRegularExpression kUnreserved(QStringLiteral("^[A-Za-z0-9._~-]+$"));

std::string describe(const std::exception_ptr& error) {
    return errorDescription(error).toStdString();
}

// Public: the cases of a table reach it from their lambdas.
class ZoomSignInTest : public ::testing::Test {
public:
    // Twenty seconds leaves a test time to play the browser before the wait runs out. The limit is
    // a parameter because the rig takes it when it is built, so a fixture that needs a shorter
    // wait must pass it down here.
    explicit ZoomSignInTest(std::chrono::milliseconds waitLimit = std::chrono::seconds(20))
        : rig(waitLimit) {}

    // Starts a sign-in and returns once the browser has been asked to open Zoom's page.
    QCoro::Task<> startSignIn() {
        // The count is taken before connect(), so a page that an earlier sign-in opened cannot
        // satisfy the wait. With one page already open, the wait ends only when the second has
        // been asked for.
        const qsizetype opened = rig.browser.opened().size();
        QCoro::Task<> signIn = rig.service.connect();
        // An ASSERT would return without a value, which a function returning a task cannot do.
        // When the wait fails, the test is marked as failed and the caller still gets the task to
        // await.
        EXPECT_TRUE(waitUntil([&] { return rig.browser.opened().size() > opened; }));
        return signIn;
    }
    // The last page belongs to the newest sign-in. A test that needs an earlier sign-in's values
    // must copy them before it starts another one.
    [[nodiscard]] QUrl consentPage() const { return rig.browser.opened().last(); }
    [[nodiscard]] QString listener(const QString& pathAndQuery) const {
        return QStringLiteral("http://127.0.0.1:%1").arg(rig.port) + pathAndQuery;
    }
    // The failure of a finished task, or null when it succeeded.
    static std::exception_ptr failureOf(QCoro::Task<> task) {
        try {
            // Awaiting rethrows what the task threw. The catch takes every type because sign-ins
            // fail with different ones, and the exception pointer keeps the type and text for the
            // caller. The task is moved in, so it cannot be awaited a second time.
            awaitTask(std::move(task));
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }
    // Nothing of the user connection is stored.
    void expectNothingStored() const {
        EXPECT_EQ(rig.session(), std::nullopt);
        EXPECT_FALSE(rig.service.isConnectionPending());
    }
    // The port is free again: the listener has gone.
    [[nodiscard]] bool portIsFree() const {
        // The probe binds the address and port that the listener uses, so it succeeds only when
        // nobody else holds them. It is destroyed on return, which gives the port back for the
        // next sign-in.
        QTcpServer probe;
        return probe.listen(QHostAddress(QHostAddress::LocalHost), rig.port);
    }

    // Declared before the rig, so the language is set before the rig is built and put back only
    // after the rig has gone. The tests compare whole English texts.
    InterfaceLanguage english{QStringLiteral("en")};
    ZoomRig rig;
};

TEST_F(ZoomSignInTest, SignsInThroughZoomAndTheRelayAndKeepsOnlyTheSession) {
    // A legacy token is put in place first, so that its absence at the end shows that a successful
    // sign-in removed it.
    rig.storeLegacyTokens(QStringLiteral("stale-refresh-token"));
    QCoro::Task<> signIn = startSignIn();
    EXPECT_TRUE(rig.service.isConnectionPending());

    // The address asks for exactly these items, in this order.
    const QUrlQuery query(consentPage());
    // The list keeps the order of the address and repeats duplicates, so the comparison of names
    // below also catches an item that was added, doubled or moved.
    const QList<std::pair<QString, QString>> items = query.queryItems(QUrl::FullyDecoded);
    QStringList names;
    for (const auto& item : items) {
        names.append(item.first);
    }
    EXPECT_EQ(names, (QStringList{"response_type", "client_id", "redirect_uri", "code_challenge",
                                  "code_challenge_method", "state"}));
    EXPECT_EQ(consentPage().path(), QStringLiteral("/oauth/authorize"));
    EXPECT_EQ(query.queryItemValue("client_id"), FakeZoomServer::kClientId);
    // This value is an address itself and may carry percent-encoded characters, so it is decoded
    // fully before the comparison.
    EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), rig.zoom.url("/zoom/callback"));
    const QString state = query.queryItemValue("state");
    EXPECT_EQ(state.size(), 32);
    EXPECT_TRUE(kUnreserved.match(state).hasMatch());

    // A browser asks for the page's icon first; that does not end the wait.
    EXPECT_EQ(browseFollowingRedirects(QUrl(listener("/favicon.ico"))).status, 200);
    // The call follows the redirects from the consent page through the relay's callback to the
    // listener, so the listener has already answered when it returns.
    const BrowsedPage landed = browseFollowingRedirects(consentPage());
    EXPECT_EQ(landed.status, 200);
    EXPECT_EQ(landed.finalUrl.port(), rig.port) << "the relay sent the browser on to the listener";
    // Checked before the task is awaited: the wait ends with the arrival of the code, not with the
    // end of connect().
    EXPECT_FALSE(rig.service.isConnectionPending()) << "the code has come";

    awaitTask(std::move(signIn));

    // The exchange carried the verifier of the challenge (the fake checked it) and nothing else.
    const QList<RecordedRequest> exchanges = rig.zoom.requestsTo("POST", "/api/zoom/exchange");
    ASSERT_EQ(exchanges.size(), 1);
    const QJsonObject exchange = QJsonDocument::fromJson(exchanges.first().body).object();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and says nothing
    // about the order in which they were sent. A further member would fail the comparison.
    EXPECT_EQ(exchange.keys(), (QStringList{"code", "code_verifier"}));
    const QString verifier = exchange.value("code_verifier").toString();
    // PKCE allows a verifier of 43 to 128 characters, so 64 lies within the range.
    EXPECT_EQ(verifier.size(), 64);
    EXPECT_TRUE(kUnreserved.match(verifier).hasMatch());
    // The challenge is computed again from the verifier that was sent. This ties the exchange to
    // the address the browser opened, independently of the fake's own check.
    EXPECT_EQ(Pkce::codeChallengeS256(verifier), query.queryItemValue("code_challenge"));
    EXPECT_TRUE(exchanges.first().header("Authorization").isEmpty());

    const std::optional<QByteArray> session = rig.session();
    ASSERT_TRUE(session);
    EXPECT_TRUE(rig.zoom.isSessionValid(QString::fromUtf8(*session)));
    EXPECT_EQ(rig.zoom.sessionUser(QString::fromUtf8(*session)), QStringLiteral("zoom.user@example.com"));
    EXPECT_EQ(rig.item(NetworkZoomService::kLegacyTokensAccount), std::nullopt);
    EXPECT_TRUE(portIsFree());

    // A second sign-in makes new values.
    QCoro::Task<> again = startSignIn();
    const QUrlQuery second(consentPage());
    EXPECT_NE(second.queryItemValue("state"), state);
    EXPECT_NE(second.queryItemValue("code_challenge"), query.queryItemValue("code_challenge"));
    browseFollowingRedirects(consentPage());
    awaitTask(std::move(again));
}

// Every way the browser's answer can fail the sign-in: the failure's text, and nothing stored.
TEST_F(ZoomSignInTest, AFailedAnswerFailsTheSignInAndStoresNothing) {
    struct Case {
        const char* name;
        // The test is passed in as an argument, so the lambdas capture nothing and each case acts
        // on the sign-in that the loop has just started.
        std::function<void(ZoomSignInTest&)> browse;
        QString failure;
    };
    const QList<Case> cases{
        {"consent refused",
         [](ZoomSignInTest& test) {
             // The refusal comes back through the redirects as an error and ends the sign-in. The
             // same error sent straight to the listener without the right state ends nothing, as a
             // later test shows.
             test.rig.zoom.refuseNextConsent();
             browseFollowingRedirects(test.consentPage());
         },
         QStringLiteral("The server response was not valid: oauth error: access_denied")},
        {"the relay refuses the exchange",
         [](ZoomSignInTest& test) {
             test.rig.zoom.failPath("POST", "/api/zoom/exchange", ScriptedResponse{502, "Bad Gateway"}, 1);
             browseFollowingRedirects(test.consentPage());
         },
         QStringLiteral("Zoom API error (502): Bad Gateway")},
        {"no hand-off in the exchange's answer, which names only the member",
         [](ZoomSignInTest& test) {
             // The status is 200, so only the missing "handoff" member can fail this case. The
             // expected text is compared whole, which shows that the value under the unknown name
             // does not leak into the message.
             test.rig.zoom.failPath("POST", "/api/zoom/exchange",
                                    ScriptedResponse{200, R"({"handoff_token":"secret-of-a-new-shape"})"}, 1);
             browseFollowingRedirects(test.consentPage());
         },
         QStringLiteral("Zoom response could not be read: The response had no handoff")},
    };
    for (const Case& c : cases) {
        // All cases share one service and one port, so each new start also shows that the failure
        // before it left nothing behind that blocks a sign-in.
        QCoro::Task<> signIn = startSignIn();
        c.browse(*this);
        const std::exception_ptr failure = failureOf(std::move(signIn));
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(errorDescription(failure), c.failure) << c.name;
        expectNothingStored();
        EXPECT_TRUE(portIsFree()) << c.name;
    }
}

// Nobody answers in this fixture's test, so it has to sit out the whole limit. At 300 milliseconds
// that is short, while the other tests keep the long limit and do not run into it.
class ZoomSignInWaitTest : public ZoomSignInTest {
protected:
    ZoomSignInWaitTest() : ZoomSignInTest(std::chrono::milliseconds(300)) {}
};

TEST_F(ZoomSignInWaitTest, ASignInThatNobodyAnswersEndsAfterTheWaitLimit) {
    QCoro::Task<> signIn = startSignIn();
    // No browser is played here. Awaiting the task keeps the event loop running until the limit
    // ends the sign-in.
    const std::exception_ptr failure = failureOf(std::move(signIn));
    ASSERT_TRUE(failure);
    EXPECT_EQ(errorDescription(failure), QStringLiteral("No authorization code was returned"));
    expectNothingStored();
    EXPECT_TRUE(portIsFree());
}

TEST_F(ZoomSignInTest, ANewSignInEndsTheOneStillWaitingOnTheFixedPort) {
    QCoro::Task<> first = startSignIn();
    // Both sign-ins need the same port, so the first must give it up before the second can listen.
    // The helper counts one page as already open and returns once the second is opened.
    QCoro::Task<> second = startSignIn();
    const std::exception_ptr firstFailure = failureOf(std::move(first));
    ASSERT_TRUE(firstFailure);
    EXPECT_EQ(errorDescription(firstFailure), QStringLiteral("No authorization code was returned"));
    // The first task has ended by now. Its clean-up must not clear the state of the sign-in that
    // replaced it.
    EXPECT_TRUE(rig.service.isConnectionPending()) << "the second one waits";

    browseFollowingRedirects(consentPage());
    awaitTask(std::move(second));
    EXPECT_TRUE(rig.session());
}

// Anyone on the machine, or a web page through an image address, can reach the listener: what does not
// carry the sign-in's state is answered and ends nothing.
TEST_F(ZoomSignInTest, RequestsWithoutTheSignInsStateLeaveItWaiting) {
    QCoro::Task<> signIn = startSignIn();
    // The four requests pair a code and an error with a missing and a wrong state. An error has to
    // be held to the same check as a code, or any page could cancel the user's sign-in.
    for (const char* forged : {"/?code=abc&state=forged", "/?code=abc", "/?error=access_denied",
                               "/?error=access_denied&state=forged"}) {
        const BrowsedPage page = browseFollowingRedirects(QUrl(listener(QString::fromLatin1(forged))));
        EXPECT_TRUE(page.page.contains(QStringLiteral("The sign-in could not be verified."))) << forged;
        EXPECT_TRUE(rig.service.isConnectionPending()) << forged;
    }
    // The real answer comes after all four forged ones and still succeeds, so none of them used up
    // the listener or the waiting state.
    browseFollowingRedirects(consentPage());
    awaitTask(std::move(signIn));
    EXPECT_TRUE(rig.session());
}

TEST_F(ZoomSignInTest, AHandoffThroughTheApplicationsAddressCountsOnlyWithTheWaitingSignInsState) {
    QCoro::Task<> signIn = startSignIn();
    const QUrlQuery consent(consentPage());
    const QString state = consent.queryItemValue("state");
    // The hand-off is bound to this sign-in's challenge, so redeeming it takes the verifier that
    // the waiting sign-in holds.
    const QString handoff = rig.zoom.issueHandoff(QStringLiteral("handed.over@example.com"),
                                                  consent.queryItemValue("code_challenge"));

    // A hand-off that someone else's sign-in brought, without or with another state, is refused unsent.
    // One character changed, always to another one.
    const QString oneOff =
        state.left(state.size() - 1) + QLatin1Char(state.endsWith(QLatin1Char('~')) ? 'A' : '~');
    // The last value has the right length and differs only at its end: a state ending in "a" is
    // tried with "~", one ending in "~" with "A". A comparison of the beginning or the length
    // alone would let it through.
    for (const QString& wrong : {QString(), QStringLiteral("forged"), oneOff}) {
        EXPECT_THROW(awaitTask(rig.service.redeemHandoff(handoff, wrong)), OAuthError) << wrong.toStdString();
        EXPECT_TRUE(rig.service.isConnectionPending()) << "the user's sign-in still waits";
    }
    // The state is checked before anything goes over the network, so a refused call does not send
    // the hand-off or the verifier to the relay.
    EXPECT_TRUE(rig.zoom.requestsTo("POST", "/api/zoom/redeem").isEmpty());

    // The hand-off does the work of the browser's answer. After it the task of connect() ends
    // successfully as well, although no code ever reached the listener.
    awaitTask(rig.service.redeemHandoff(handoff, state));
    awaitTask(std::move(signIn));
    const std::optional<QByteArray> session = rig.session();
    ASSERT_TRUE(session);
    EXPECT_EQ(rig.zoom.sessionUser(QString::fromUtf8(*session)), QStringLiteral("handed.over@example.com"));
    EXPECT_TRUE(portIsFree()) << "the listener stopped for the hand-off";
    EXPECT_TRUE(rig.zoom.requestsTo("POST", "/api/zoom/exchange").isEmpty());
    // The redeem carried the verifier of the sign-in's challenge (the fake checked it too).
    const QList<RecordedRequest> redeems = rig.zoom.requestsTo("POST", "/api/zoom/redeem");
    ASSERT_EQ(redeems.size(), 1);
    const QJsonObject redeem = QJsonDocument::fromJson(redeems.first().body).object();
    EXPECT_EQ(redeem.keys(), (QStringList{"code_verifier", "handoff"}));
    EXPECT_EQ(Pkce::codeChallengeS256(redeem.value("code_verifier").toString()),
              consent.queryItemValue("code_challenge"));

    // No sign-in waits any more: the same values again are refused.
    EXPECT_THROW(awaitTask(rig.service.redeemHandoff(handoff, state)), OAuthError);
    // Still the one request from above: the repeated call was refused locally, since the state it
    // names no longer belongs to a waiting sign-in.
    EXPECT_EQ(rig.zoom.requestsTo("POST", "/api/zoom/redeem").size(), 1);
}

// The service can go (the application quitting) while a sign-in waits or while its answer's resumption is
// queued: the sign-in then ends from the event loop without touching the service.
TEST_F(ZoomSignInTest, ASignInOutlivingItsServiceEndsWithoutTouchingIt) {
    // The test destroys the service itself, so it builds its own instead of using the rig's.
    // Keyring and port are the rig's, which keeps session() and portIsFree() meaningful for it.
    const NetworkZoomService::Options options{&rig.keyring, rig.port, std::chrono::seconds(20)};
    {
        SCOPED_TRACE("the service goes while the sign-in waits for the browser");
        auto service = std::make_unique<NetworkZoomService>(options);
        const qsizetype opened = rig.browser.opened().size();
        QCoro::Task<> signIn = service->connect();
        ASSERT_TRUE(waitUntil([&] { return rig.browser.opened().size() > opened; }));
        service.reset();
        // The probe runs before the event loop gets another turn, so the port must be released by
        // the destruction itself and not by a later event.
        EXPECT_TRUE(portIsFree()) << "the listener closed with the service";
        const std::exception_ptr failure = failureOf(std::move(signIn));
        ASSERT_TRUE(failure);
        EXPECT_EQ(errorDescription(failure), QStringLiteral("No authorization code was returned"));
    }
    {
        SCOPED_TRACE("the service goes right after a hand-off settled the sign-in");
        auto service = std::make_unique<NetworkZoomService>(options);
        const qsizetype opened = rig.browser.opened().size();
        QCoro::Task<> signIn = service->connect();
        ASSERT_TRUE(waitUntil([&] { return rig.browser.opened().size() > opened; }));
        const QUrlQuery consent(consentPage());
        const QString handoff = rig.zoom.issueHandoff(QStringLiteral("handed.over@example.com"),
                                                      consent.queryItemValue("code_challenge"));
        // Only the redemption is awaited here. The task of connect() is left alone until the
        // service has gone, which is the order this block is about.
        awaitTask(service->redeemHandoff(handoff, consent.queryItemValue("state")));
        service.reset();  // the sign-in's resumption may still be queued
        EXPECT_EQ(failureOf(std::move(signIn)), nullptr) << "the hand-off connected it";
        EXPECT_TRUE(rig.session());
    }
}

TEST_F(ZoomSignInTest, AHandoffTheRelayRefusesEndsTheWaitingSignInWithTheRefusal) {
    QCoro::Task<> refused = startSignIn();
    const QUrlQuery consent(consentPage());
    // Issued for another sign-in's challenge: the relay refuses this sign-in's verifier.
    const QString foreign =
        rig.zoom.issueHandoff(QStringLiteral("x@example.com"), Pkce::codeChallengeS256(QStringLiteral("v")));
    // The state is right, so the request does go out and the relay answers with a refusal. That
    // gives a ZoomError, where a wrong state gives an OAuthError. It also ends the waiting
    // sign-in, which a wrong state leaves alone.
    EXPECT_THROW(awaitTask(rig.service.redeemHandoff(foreign, consent.queryItemValue("state"))), ZoomError);
    const std::exception_ptr failure = failureOf(std::move(refused));
    ASSERT_TRUE(failure);
    EXPECT_EQ(errorDescription(failure),
              QStringLiteral("Zoom API error (400): {\"error\":\"invalid_grant\"}"));
    expectNothingStored();
}

TEST_F(ZoomSignInTest, ARefusedKeyringWriteFailsWithItsTextAndKeepsWhatWasStored) {
    rig.storeLegacyTokens(rig.zoom.grantLegacyRefreshToken(QStringLiteral("old@example.com")));
    const std::optional<QByteArray> legacy = rig.item(NetworkZoomService::kLegacyTokensAccount);
    // Saves are refused only from here on, after the legacy item has been stored and a copy taken
    // for the comparison.
    rig.keyring.setRefusesSaves(true);

    QCoro::Task<> signIn = startSignIn();
    browseFollowingRedirects(consentPage());
    const std::exception_ptr failure = failureOf(std::move(signIn));
    ASSERT_TRUE(failure);
    EXPECT_EQ(errorDescription(failure), QStringLiteral("The keyring operation failed."));
    EXPECT_EQ(rig.session(), std::nullopt);
    EXPECT_EQ(rig.item(NetworkZoomService::kLegacyTokensAccount), legacy) << "not deleted before the write";

    // The same refusal on the other path: here the write fails inside redeemHandoff(), and both
    // that call and the waiting sign-in must report a failure.
    QCoro::Task<> handedOver = startSignIn();
    const QUrlQuery consent(consentPage());
    EXPECT_THROW(
        awaitTask(rig.service.redeemHandoff(
            rig.zoom.issueHandoff(QStringLiteral("a@example.com"), consent.queryItemValue("code_challenge")),
            consent.queryItemValue("state"))),
        SecretStoreError);
    EXPECT_TRUE(failureOf(std::move(handedOver)));
    EXPECT_EQ(rig.session(), std::nullopt);
    EXPECT_EQ(rig.item(NetworkZoomService::kLegacyTokensAccount), legacy);
}

TEST_F(ZoomSignInTest, WithoutARelayOrAnAppTheSignInFailsAtOnce) {
    const QString noRelay =
        QStringLiteral("This build has no Zoom sign-in service. Register credentials by hand instead.");
    {
        ScopedEnvironmentVariable withoutRelay{"DAYMOSAIC_ZOOM_RELAY_URL", QString()};
        // connect() is called directly because startSignIn() would wait for a page that is never
        // opened.
        const std::exception_ptr failure = failureOf(rig.service.connect());
        ASSERT_TRUE(failure);
        EXPECT_EQ(errorDescription(failure), noRelay);
        EXPECT_THROW(awaitTask(rig.service.redeemHandoff(QStringLiteral("h"), QStringLiteral("s"))),
                     OAuthError);
    }
    // The relay's address is back once the block above has ended, so this case lacks only the
    // client ID. Both cases give the same text.
    PreferencesStore::shared().setValue(ZoomOAuthClient::kClientIdKey, QString());
    const std::exception_ptr failure = failureOf(rig.service.connect());
    ASSERT_TRUE(failure);
    EXPECT_EQ(errorDescription(failure), noRelay);

    EXPECT_TRUE(rig.browser.opened().isEmpty()) << "no browser";
    EXPECT_TRUE(portIsFree()) << "no listener";
    EXPECT_TRUE(rig.zoom.http().requests().isEmpty());
}

TEST_F(ZoomSignInTest, SigningOutTellsTheRelayWhenItCanAndForgetsTheConnectionEitherWay) {
    const QString session = rig.zoom.grantSession(QStringLiteral("u@example.com"));
    rig.storeSession(session);
    rig.storeLegacyTokens(QStringLiteral("left-over"));
    rig.addStoredApp();
    awaitTask(rig.service.disconnect());
    const QList<RecordedRequest> told = rig.zoom.requestsTo("POST", "/api/zoom/disconnect");
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().header("Authorization"), "Bearer " + session.toUtf8());
    EXPECT_TRUE(told.first().body.isEmpty());
    EXPECT_FALSE(rig.zoom.isSessionValid(session));
    EXPECT_EQ(rig.session(), std::nullopt);
    EXPECT_EQ(rig.item(NetworkZoomService::kLegacyTokensAccount), std::nullopt);
    EXPECT_TRUE(rig.item(NetworkZoomService::kCredentialsAccount)) << "the credentials stay";

    // The relay cannot be reached: forgotten all the same.
    rig.storeSession(rig.zoom.grantSession(QStringLiteral("u@example.com")));
    ScriptedResponse dropped;
    dropped.dropConnection = true;
    // The connection breaks without any HTTP answer. The await below would rethrow a failure, so
    // the test also requires that disconnect() swallows this one.
    rig.zoom.failPath("POST", "/api/zoom/disconnect", dropped);
    awaitTask(rig.service.disconnect());
    EXPECT_EQ(rig.session(), std::nullopt);

    // Without a session nothing is sent; legacy tokens still go.
    rig.storeLegacyTokens(QStringLiteral("left-over"));
    const qsizetype before = rig.zoom.http().requests().size();
    awaitTask(rig.service.disconnect());
    EXPECT_EQ(rig.zoom.http().requests().size(), before);
    EXPECT_EQ(rig.item(NetworkZoomService::kLegacyTokensAccount), std::nullopt);
}

TEST_F(ZoomSignInTest, TheSyncLogHoldsNoSecretOfASignInAMeetingOrACredentialsTest) {
    QCoro::Task<> signIn = startSignIn();
    browseFollowingRedirects(consentPage());
    awaitTask(std::move(signIn));
    awaitTask(rig.service.createMeeting(QStringLiteral("Review"), QDateTime::currentDateTimeUtc(), 30,
                                        QStringLiteral("Asia/Tokyo")));
    awaitTask(rig.service.disconnect());
    rig.addStoredApp();
    awaitTask(rig.service.fetchAccountEmail());
    // A refused token and a refused relay session are logged too.
    rig.storeCredentials(
        {QStringLiteral("acct-Xy12"), QStringLiteral("s2sClientId"), QStringLiteral("wrong-secret")});
    // A token kept from the successful call above could be used again, and then the wrong secret
    // would never be tried.
    rig.service.setCachedToken(std::nullopt);
    EXPECT_THROW(awaitTask(rig.service.fetchAccountEmail()), ZoomError);
    rig.storeSession(QStringLiteral("revoked-session-value"));
    EXPECT_THROW(awaitTask(rig.service.fetchAccountEmail()), ZoomError);

    const QStringList log = syncLogMessages();
    // With an empty log the loops below would check nothing and the test would pass without
    // meaning.
    ASSERT_FALSE(log.isEmpty());
    QStringList secrets = rig.zoom.secretsSeen();
    secrets << QStringLiteral("wrong-secret") << QStringLiteral("revoked-session-value")
            << QUrlQuery(consentPage()).queryItemValue("state")
            << QUrlQuery(consentPage()).queryItemValue("code_challenge");
    // Four values were added just above, so at least two more must have come from the fake. This
    // guards against a list that silently lost them.
    ASSERT_GE(secrets.size(), 6);
    for (const QString& line : log) {
        for (const QString& secret : secrets) {
            // Every line is searched for every value as a substring, so a secret inside a longer
            // address or body is found too. An empty entry would match every line and fail the
            // test.
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
        }
    }
}

}  // namespace

}  // namespace zoom_sign_in_test
