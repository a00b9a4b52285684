// Access tokens: the stored one while it lasts, renewal at the fake token endpoint, and the classifiers of
// failed Google calls.
#include "foundation/sync_log.h"
#include "services/calendar_api_error.h"
#include "services/google_calendar_rest_client.h"
#include "services/google_oauth_fixture.h"
#include "services/network_error.h"
#include "services/oauth_error.h"
#include "support/await_task.h"

#include <QFile>
#include <QTcpServer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <vector>

namespace google_oauth_refresh_test {

namespace {

using RefreshTest = GoogleOAuthTest;

// Counts every request the fake has recorded, whatever its path, so a result of 0 means that
// neither a renewal nor another call reached it.
int tokenRequests(const FakeGoogleServer& server) {
    return static_cast<int>(server.requests().size());
}

// The limit is inclusive: with exactly 60000 ms left the stored token is still handed out, while
// 59999 ms, the first case of the next test, leads to a renewal. Such exact limits can be tested
// because the fixture's clock stands still between building the record and asking for the token.
TEST_F(RefreshTest, HandsOutTheStoredTokenWhileMoreThanAMinuteIsLeft) {
    for (const qint64 msLeft : {3600000LL, 60001LL, 60000LL}) {
        const OAuthToken stored = grantedToken(user, msLeft);
        storeToken(user, stored);
        EXPECT_EQ(awaitTask(manager.validAccessToken(user)), stored.access_token) << msLeft;
        // The whole record is compared, so handing a token out must not rewrite a single field.
        EXPECT_EQ(storedToken(user), stored);
    }
    EXPECT_EQ(tokenRequests(google), 0);
}

// A token is due when less than 60000 ms are left, when it has expired, or when its record has no
// expiry at all. The new record is a merge: access token, scope and expiry come from the answer,
// while the refresh token and the token type stay as stored.
TEST_F(RefreshTest, RenewsATokenThatIsDueAndKeepsWhatTheAnswerLeavesOut) {
    struct Case {
        const char* what;
        std::optional<qint64> msLeft;
    };
    const Case cases[] = {{"59999 ms left", 59999}, {"expired", -5000}, {"no expiry", std::nullopt}};
    for (const Case& c : cases) {
        // Each pass starts with a refresh token of its own. That is why the refresh count further
        // down is 1 in all three passes and does not add up to 3.
        OAuthToken stored = grantedToken(user, 0);
        // Scope and type get values the fake does not send, so the checks below can tell a field
        // taken from the answer from one that was kept.
        stored.scope = QStringLiteral("old-scope");
        stored.token_type = QStringLiteral("OldType");
        // A missing expiry is written as nullopt and not as 0, since the record keeps "no expiry"
        // apart from "expired long ago". The first case becomes now + 59999, the second now -
        // 5000.
        stored.expiry_date = c.msLeft ? std::optional<double>(nowMs() + *c.msLeft) : std::nullopt;
        storeToken(user, stored);

        const QString accessToken = awaitTask(manager.validAccessToken(user));
        EXPECT_NE(accessToken, stored.access_token) << c.what;
        const OAuthToken renewed = *storedToken(user);
        EXPECT_EQ(renewed.access_token, accessToken) << c.what;
        EXPECT_EQ(renewed.refresh_token, stored.refresh_token) << c.what;
        // The blank at the end of the expected prefix matters: it shows that further scopes
        // follow, so the list comes from the answer and not from the single scope of a granted
        // record.
        EXPECT_TRUE(renewed.scope->startsWith(QStringLiteral("https://www.googleapis.com/auth/calendar ")))
            << c.what;
        EXPECT_EQ(renewed.token_type, QStringLiteral("OldType")) << "the answer's type is not used";
        // The lifetime arrives in seconds and is stored as a point in time in milliseconds,
        // counted from the settable clock and not from the system's.
        EXPECT_EQ(renewed.expiry_date,
                  static_cast<double>(nowMs() + FakeGoogleOAuth::kExpiresInSeconds * 1000));
        EXPECT_EQ(google.oauth().refreshCount(*stored.refresh_token), 1) << c.what;
    }
    const RecordedRequest& request = google.requests().last();
    EXPECT_EQ(request.path, QStringLiteral("/token"));
    EXPECT_EQ(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // Everything but letters and digits is escaped, "-", "." and "_" included.
    EXPECT_TRUE(
        request.body.startsWith("client_id=1234567890123%2Dfakeclientfakeclientfakeclient12%2Eapps%2E"))
        << request.body.toStdString();
    const QUrlQuery form(QString::fromUtf8(request.body));
    QStringList names;
    for (const auto& [name, value] : form.queryItems()) {
        names.append(name);
    }
    // Compared as a list, so an extra field, a missing one or another order fails the test.
    EXPECT_EQ(names, (QStringList{"client_id", "client_secret", "refresh_token", "grant_type"}));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("client_secret"), QUrl::FullyDecoded),
              FakeGoogleOAuth::kClientSecret);
    EXPECT_EQ(form.queryItemValue(QStringLiteral("grant_type"), QUrl::FullyDecoded),
              QStringLiteral("refresh_token"));
}

// The canned answer tests three fields at once. The missing scope leaves "kept-scope" in place, a
// null refresh token counts as left out, and the type "Other" is ignored in favour of the stored
// "Bearer". The lifetime of 120 seconds becomes now + 120000 ms.
TEST_F(RefreshTest, AnAnswerWithoutScopeKeepsTheStoredScope) {
    OAuthToken stored = grantedToken(user, -1);
    stored.scope = QStringLiteral("kept-scope");
    storeToken(user, stored);
    google.oauth().answerNextRefresh(
        *stored.refresh_token,
        {200, R"({"access_token":"ya29.new","expires_in":120,"token_type":"Other","refresh_token":null})"});
    EXPECT_EQ(awaitTask(manager.validAccessToken(user)), QStringLiteral("ya29.new"));
    EXPECT_EQ(storedToken(user),
              (OAuthToken{QStringLiteral("ya29.new"), stored.refresh_token, QStringLiteral("kept-scope"),
                          QStringLiteral("Bearer"), static_cast<double>(nowMs() + 120000)}));
}

// A refusal by the token endpoint reaches the caller as tokenRefreshFailed with the answer's body
// as payload. The classifier finds invalid_grant in that payload, so the body has to be passed on
// unshortened.
TEST_F(RefreshTest, ARejectedRefreshTokenNeedsANewSignInAndChangesNothing) {
    const OAuthToken stored = grantedToken(user, -1);
    storeToken(user, stored);
    google.oauth().revoke(*stored.refresh_token);
    try {
        awaitTask(manager.validAccessToken(user));
        FAIL() << "a revoked refresh token was accepted";
    } catch (const OAuthError& error) {
        EXPECT_EQ(error.kind(), OAuthError::Kind::tokenRefreshFailed);
        EXPECT_EQ(
            error.payload(),
            QStringLiteral(
                R"({"error":"invalid_grant","error_description":"Token has been expired or revoked."})"));
        // The classifiers take an exception pointer, and std::current_exception() returns the
        // error only while its handler is running, so they are called inside the catch block.
        EXPECT_TRUE(OAuthManager::isInvalidGrant(std::current_exception()));
        EXPECT_FALSE(OAuthManager::isNetworkError(std::current_exception()));
    }
    // Even the refused refresh token stays in the record: a failed renewal deletes nothing, and
    // removing the account is a separate call.
    EXPECT_EQ(storedToken(user), stored);
}

TEST_F(RefreshTest, OtherFailedRenewalsKeepTheStoredRecord) {
    const OAuthToken stored = grantedToken(user, -1);
    storeToken(user, stored);

    // The length is given because the body is raw bytes: 2 that cannot occur in UTF-8 and 9 of
    // plain text make 11. A body that does not decode as text is reported as "unknown".
    google.oauth().answerNextRefresh(*stored.refresh_token, {500, QByteArray("\xff\xfe not text", 11)});
    try {
        awaitTask(manager.validAccessToken(user));
        // ADD_FAILURE lets the test go on to the second kind of failure, where FAIL would leave
        // the function here.
        ADD_FAILURE() << "a 500 answer was taken";
    } catch (const OAuthError& error) {
        EXPECT_EQ(error.kind(), OAuthError::Kind::tokenRefreshFailed);
        EXPECT_EQ(error.payload(), QStringLiteral("unknown"));
        EXPECT_FALSE(OAuthManager::isInvalidGrant(std::current_exception()));
    }
    // Status 200 is not enough. Without a lifetime no expiry can be worked out, so the answer is
    // refused as a whole and its access token is not stored either.
    google.oauth().answerNextRefresh(*stored.refresh_token, {200, R"({"access_token":"ya29.new"})"});
    EXPECT_THROW(awaitTask(manager.validAccessToken(user)), CalendarAPIError) << "no expires_in";
    EXPECT_EQ(storedToken(user), stored);
}

TEST_F(RefreshTest, WithoutARefreshTokenOrAnyTokenTheAccountMustSignInAgain) {
    // Used for an unknown account and for a record without a refresh token. Both end in the same
    // error kind, which the classifier treats like a refused refresh token, so callers need only
    // one check for "sign in again".
    const auto expectNoRefreshToken = [this](const QString& account) {
        try {
            awaitTask(manager.validAccessToken(account));
            ADD_FAILURE() << "a token came back for " << account.toStdString();
        } catch (const OAuthError& error) {
            EXPECT_EQ(error.kind(), OAuthError::Kind::noRefreshToken);
            EXPECT_TRUE(OAuthManager::isInvalidGrant(std::current_exception()));
        }
    };
    expectNoRefreshToken(QStringLiteral("nobody@example.com"));

    // A missing refresh token does no harm while the access token lasts: at 60000 ms it is still
    // handed out. One millisecond later 59999 ms are left, a renewal is due and there is nothing
    // to renew with.
    OAuthToken stored = grantedToken(user, 60000);
    stored.refresh_token.reset();
    storeToken(user, stored);
    EXPECT_EQ(awaitTask(manager.validAccessToken(user)), stored.access_token);
    clock.set(clock.now().addMSecs(1));
    expectNoRefreshToken(user);
    // The lack of a refresh token is noticed before a request is sent, for both accounts.
    EXPECT_EQ(tokenRequests(google), 0);
}

// Sharing matters most when the refresh token is rotated: if each caller sent its own renewal, the
// later ones would go out with a refresh token that has already been replaced.
TEST_F(RefreshTest, ConcurrentCallersShareOneRenewalAndKeepARotatedRefreshToken) {
    const OAuthToken stored = grantedToken(user, -1);
    storeToken(user, stored);
    google.oauth().rotateOnNextRefresh(*stored.refresh_token);
    // The delayed answer keeps the first renewal under way while the other two callers arrive.
    // Without it the test would depend on timing.
    google.oauth().setTokenDelay(150);

    std::vector<QCoro::Task<QString>> callers;
    // A QCoro task starts running when it is created, so all three calls are under way before the
    // first is awaited.
    for (int i = 0; i < 3; ++i) {
        callers.push_back(manager.validAccessToken(user));
    }
    QStringList tokens;
    for (QCoro::Task<QString>& caller : callers) {
        tokens.append(awaitTask(std::move(caller)));
    }
    EXPECT_EQ(google.oauth().refreshCount(*stored.refresh_token), 1);
    // Counted over all refresh tokens as well, so a second renewal with the rotated token would
    // also show.
    EXPECT_EQ(google.oauth().tokenRequestCount(QStringLiteral("refresh_token")), 1);
    EXPECT_EQ(tokens.size(), 3);
    EXPECT_EQ(tokens.count(tokens.first()), 3) << tokens.join(u',').toStdString();

    const QString rotated = google.oauth().currentRefreshToken(user);
    // Makes sure that the fake really rotated. With an unchanged token the checks after this line
    // would prove nothing.
    ASSERT_NE(rotated, *stored.refresh_token);
    EXPECT_EQ(storedToken(user)->refresh_token, rotated);

    // The next renewal goes with the new refresh token, which Google still accepts.
    clock.advance(3600);
    EXPECT_NO_THROW(awaitTask(manager.validAccessToken(user)));
    // The clock was moved on to make the new access token due. A count of 1 shows that a renewal
    // took place and that it used the rotated token and not the one from the start of the test.
    EXPECT_EQ(google.oauth().refreshCount(rotated), 1);
}

// The second caller joins the renewal that is already under way and gets its error. It does not
// try again on its own, so the endpoint sees one request although two tasks fail.
TEST_F(RefreshTest, AFailedRenewalFailsEveryCallerThatWaitedForIt) {
    const OAuthToken stored = grantedToken(user, -1);
    storeToken(user, stored);
    google.oauth().revoke(*stored.refresh_token);
    google.oauth().setTokenDelay(100);

    QCoro::Task<QString> first = manager.validAccessToken(user);
    QCoro::Task<QString> second = manager.validAccessToken(user);
    EXPECT_THROW(awaitTask(std::move(first)), OAuthError);
    EXPECT_THROW(awaitTask(std::move(second)), OAuthError);
    EXPECT_EQ(google.oauth().refreshCount(*stored.refresh_token), 1);
}

TEST_F(RefreshTest, NoConnectionIsANetworkError) {
    // Listening without a port number lets the system choose a free one. Once the server is closed
    // again nobody answers there, so the connection is refused at once and no timeout has to pass.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    // Replaces the fixture's address for the length of this test. The manager was built earlier,
    // so it has to read the address when it sends the request.
    ScopedEnvironmentVariable nowhere{"DAYMOSAIC_GOOGLE_OAUTH2_URL",
                                      QStringLiteral("http://127.0.0.1:%1").arg(port)};

    const OAuthToken stored = grantedToken(user, -1);
    storeToken(user, stored);
    try {
        awaitTask(manager.validAccessToken(user));
        FAIL() << "a token came back without a connection";
    } catch (const NetworkError& error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::connectionRefused);
        EXPECT_TRUE(OAuthManager::isNetworkError(std::current_exception()));
        EXPECT_FALSE(OAuthManager::isInvalidGrant(std::current_exception()));
    }
    // Being offline must not cost the user the sign-in: the record, refresh token included, is
    // still there for the next attempt.
    EXPECT_EQ(storedToken(user), stored);
}

// Storing is the last step of a renewal, and its failure does not fail the call: the caller gets a
// working token and the log a message without secrets.
TEST_F(RefreshTest, ARenewedTokenThatCannotBeStoredIsStillHandedOutAndNotLogged) {
    // Without a keyring the only readable token is an older file's.
    const OAuthToken stored = grantedToken(user, -1);
    const QString file = GoogleTokenStore::legacyFilePath(user).value();
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile legacy(file);
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    legacy.write(encodeTokenRecord(stored));
    // Closing writes out buffered data, so the manager reads a complete record.
    legacy.close();
    // With the keyring off, reading falls back to the older file, and the renewed record has
    // nowhere to go.
    keyring.setAvailable(false);

    const QString accessToken = awaitTask(manager.validAccessToken(user));
    EXPECT_EQ(google.oauth().refreshCount(*stored.refresh_token), 1);
    EXPECT_TRUE(QFile::exists(file)) << "the older file stays the only copy";

    // The log has to be idle before it is read, or the message may not be in the file yet.
    SyncLog::waitForIdle();
    QFile log(SyncLog::filePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    // This check comes first because the three after it look for absent text and would also pass
    // on an empty log.
    EXPECT_TRUE(logged.contains("キーチェーンに保存できませんでした")) << logged.toStdString();
    EXPECT_FALSE(logged.contains(accessToken.toUtf8()));
    EXPECT_FALSE(logged.contains(stored.refresh_token->toUtf8()));
    EXPECT_FALSE(logged.contains(FakeGoogleOAuth::kClientSecret.toUtf8()));
}

// The renewal has already read the record when the removal comes. It must not write its result
// back at the end, or the removed account would reappear.
TEST_F(RefreshTest, ARemovalDuringARenewalIsNotUndoneByIt) {
    const OAuthToken stored = grantedToken(user, -1);
    storeToken(user, stored);
    google.oauth().setTokenDelay(150);

    QCoro::Task<QString> renewal = manager.validAccessToken(user);
    // Waits until the fake has received the request. Together with the delay this places the
    // removal between the request and its answer.
    ASSERT_TRUE(google.http().waitForRequests(1));
    awaitTask(manager.deleteToken(user));
    // The waiting caller still gets its token; only the storing is left out.
    EXPECT_FALSE(awaitTask(std::move(renewal)).isEmpty());
    EXPECT_EQ(keyring.itemCount(), 0);
    EXPECT_TRUE(awaitTask(manager.allAccounts()).isEmpty());
}

// --- Classifiers and the form ---------------------------------------------------------------------------

TEST(OAuthClassifiers, TellANewSignInFromOfflineFromAnythingElse) {
    struct Case {
        const char* what;
        std::exception_ptr error;
        bool invalidGrant;
        bool network;
    };
    // invalid_grant counts only as the payload of a failed refresh and only in lower case; the
    // same word in a badResponse does not. A missing refresh token and a Calendar 401 also ask for
    // a new sign-in, a 403 does not. On the network side the kind "other" is left out, and no case
    // sets both flags. A null pointer is valid input and gives false twice.
    const Case cases[] = {
        {"refresh refused with invalid_grant",
         std::make_exception_ptr(
             OAuthError::tokenRefreshFailed(QStringLiteral(R"({"error":"invalid_grant"})"))),
         true, false},
        {"marker in capitals",
         std::make_exception_ptr(OAuthError::tokenRefreshFailed(QStringLiteral("INVALID_GRANT"))), false,
         false},
        {"refresh refused otherwise",
         std::make_exception_ptr(
             OAuthError::tokenRefreshFailed(QStringLiteral(R"({"error":"invalid_client"})"))),
         false, false},
        {"no refresh token", std::make_exception_ptr(OAuthError::noRefreshToken()), true, false},
        {"bad response", std::make_exception_ptr(OAuthError::badResponse(QStringLiteral("invalid_grant"))),
         false, false},
        {"no code", std::make_exception_ptr(OAuthError::noCode()), false, false},
        {"calendar 401", std::make_exception_ptr(CalendarAPIError::http(401, QStringLiteral("{}"))), true,
         false},
        {"calendar 403", std::make_exception_ptr(CalendarAPIError::http(403, QStringLiteral("{}"))), false,
         false},
        {"calendar no response", std::make_exception_ptr(CalendarAPIError::noResponse()), false, false},
        {"calendar decode", std::make_exception_ptr(CalendarAPIError::decode(QStringLiteral("x"))), false,
         false},
        {"timed out", std::make_exception_ptr(NetworkError(NetworkError::Kind::timedOut)), false, true},
        {"host not found", std::make_exception_ptr(NetworkError(NetworkError::Kind::hostNotFound)), false,
         true},
        {"refused", std::make_exception_ptr(NetworkError(NetworkError::Kind::connectionRefused)), false,
         true},
        {"lost", std::make_exception_ptr(NetworkError(NetworkError::Kind::connectionLost)), false, true},
        {"tls", std::make_exception_ptr(NetworkError(NetworkError::Kind::tls)), false, true},
        {"other transport failure",
         std::make_exception_ptr(NetworkError(NetworkError::Kind::other, QStringLiteral("proxy"))), false,
         false},
        {"keyring", std::make_exception_ptr(SecretStoreError(SecretStoreError::Kind::unavailable, {})), false,
         false},
        {"plain exception", std::make_exception_ptr(std::runtime_error("x")), false, false},
        {"nothing", std::exception_ptr(), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OAuthManager::isInvalidGrant(c.error), c.invalidGrant) << c.what;
        EXPECT_EQ(OAuthManager::isNetworkError(c.error), c.network) << c.what;
    }
}

// The second argument is the current time in milliseconds: 1000 + 60 * 1000 = 61000. The third
// decides whether the answer's token type is taken over. In the refused case 1e306 seconds times
// 1000 would be 1e309, above the largest double of about 1.8e308.
TEST(TokenAnswer, ReadsWhatTheRecordHoldsAndRefusesALifetimeNoRecordCanHold) {
    const OAuthToken renewed = GoogleOAuthManager::decodeTokenAnswer(
        R"({"access_token":"ya29.a","expires_in":60,"token_type":"Bearer","scope":"s"})", 1000.0, false);
    EXPECT_EQ(renewed, (OAuthToken{"ya29.a", std::nullopt, "s", std::nullopt, 61000.0}))
        << "a renewal keeps the stored token type";
    // Seconds beyond what a double holds in milliseconds: stored, it would read back without an expiry.
    EXPECT_THROW((void)GoogleOAuthManager::decodeTokenAnswer(R"({"access_token":"a","expires_in":1e306})", 0),
                 CalendarAPIError);
}

// The result has one "name=value" string for each pair, in the order given. A blank becomes %20
// and not "+", a real plus %2B, and é is escaped byte by byte from UTF-8 as %C3%A9. An empty value
// keeps its name and the equals sign.
TEST(OAuthForm, EscapesEverythingButAsciiLettersAndDigits) {
    EXPECT_EQ(GoogleOAuthManager::formEncode({{QStringLiteral("a"), QStringLiteral("x y+z/1")},
                                              {QStringLiteral("b"), QStringLiteral("-._~:é")},
                                              {QStringLiteral("c"), QStringLiteral("AZaz09")},
                                              {QStringLiteral("d"), QString()}}),
              (QStringList{QStringLiteral("a=x%20y%2Bz%2F1"), QStringLiteral("b=%2D%2E%5F%7E%3A%C3%A9"),
                           QStringLiteral("c=AZaz09"), QStringLiteral("d=")}));
}

}  // namespace

namespace {

// A Calendar client over the fake with this manager as the shared one.
class DroppedTokenTest : public GoogleOAuthTest {
protected:
    // The base class has finished building the manager by now, so its address can be shared.
    DroppedTokenTest() {
        OAuthManager::setShared(&manager);
        google.addAccount(user, QStringLiteral("unused"));
    }
    // This body runs before the base class destroys the manager, so the shared pointer is cleared
    // while its target still exists.
    ~DroppedTokenTest() override { OAuthManager::setShared(nullptr); }

    GoogleCalendarRestClient client{google.apiRoot()};
};

// With 30 minutes left the clock gives no reason to renew; only the 401 does. The client then
// renews and repeats the request, which makes two requests for one successful call.
TEST_F(DroppedTokenTest, A401RenewsTheTokenOnceBeforeItsExpiryAndRepeatsTheRequest) {
    const OAuthToken stored = grantedToken(user, 30 * 60 * 1000);
    storeToken(user, stored);
    google.setAccessToken(user, QStringLiteral("issued-elsewhere"));  // Google dropped the stored one

    EXPECT_EQ(awaitTask(client.listCalendars(user)).size(), 1);
    EXPECT_EQ(google.oauth().refreshCount(*stored.refresh_token), 1);
    EXPECT_NE(storedToken(user)->access_token, stored.access_token);
    EXPECT_EQ(google.requestsTo("GET", "/users/me/calendarList").size(), 2);

    // Refused again after the renewal: now the account has to sign in anew.
    google.failNext(GoogleRequestMatch::to("GET", "/users/me/calendarList"), 401, 2);
    // Stays null if the call succeeds. The classifier answers false for null, so a missing error
    // fails the check below as well.
    std::exception_ptr failure;
    try {
        awaitTask(client.listCalendars(user));
    } catch (...) {
        failure = std::current_exception();
    }
    EXPECT_TRUE(OAuthManager::isInvalidGrant(failure));
    // Two requests from the first call and two from this one. The 401 to the repeated request is
    // passed on and does not start another round.
    EXPECT_EQ(google.requestsTo("GET", "/users/me/calendarList").size(), 4) << "one repeat, no more";
    EXPECT_EQ(google.oauth().refreshCount(*stored.refresh_token), 2);
}

// The caller passes the token that was refused. If the store holds a different one by now,
// somebody else has renewed it meanwhile, and that token is returned without a request. Renewing
// again would only throw away a fresh token.
TEST_F(DroppedTokenTest, ARenewalAlreadyMadeByAnotherRequestIsUsedAsItIs) {
    const OAuthToken stored = grantedToken(user, 30 * 60 * 1000);
    storeToken(user, stored);
    const OAuthToken newer = grantedToken(user, 30 * 60 * 1000);
    storeToken(user, newer);
    EXPECT_EQ(awaitTask(manager.renewAccessToken(user, stored.access_token)), newer.access_token);
    EXPECT_EQ(google.oauth().refreshCount(*newer.refresh_token), 0);
}

}  // namespace

}  // namespace google_oauth_refresh_test
