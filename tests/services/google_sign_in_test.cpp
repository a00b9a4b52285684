// The browser sign-in against the fake Google: the test plays the browser with real HTTP requests, first
// to the fake consent page and then, following its redirect, to the application's loopback listener.
#include "foundation/locale_settings.h"
#include "logic/pkce.h"
#include "services/calendar_api_error.h"
#include "services/google_oauth_fixture.h"
#include "services/oauth_error.h"
#include "support/await_task.h"
#include "support/recording_url_opener.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace google_sign_in_test {

namespace {

// Keeps order and duplicates, so that tests can compare the exact sequence of parameters.
QStringList names(const QList<std::pair<QString, QString>>& items) {
    QStringList list;
    for (const auto& item : items) {
        list.append(item.first);
    }
    return list;
}

// A sign-in runs in two halves here. startSignIn() brings it to the point where it waits for the
// browser, and the test then visits the recorded address and the redirect itself. The helpers read
// the consent address the opener recorded, so they are of use only after startSignIn().
class SignInTest : public GoogleOAuthTest {
protected:
    // Starts a sign-in and returns once the browser has been asked to open the consent page.
    QCoro::Task<QString> startSignIn(std::optional<QString> hint = std::nullopt) {
        // The task runs as far as it can by itself, but opening the browser may need the event
        // loop, which runUntil() keeps turning.
        QCoro::Task<QString> signIn = manager.signIn(std::move(hint));
        EXPECT_TRUE(runUntil([this] { return !opener.opened().isEmpty(); }));
        return signIn;
    }
    // Gives the first recorded address, or an empty one if none was opened.
    [[nodiscard]] QUrl consentPage() const { return opener.opened().value(0); }
    [[nodiscard]] QUrlQuery consentQuery() const { return QUrlQuery(consentPage()); }
    // The redirect address already ends in a slash, so the path is given without one:
    // "favicon.ico" and not "/favicon.ico".
    [[nodiscard]] QString listenerAddress(const QString& path) const {
        return consentQuery().queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded) + path;
    }

    RecordingUrlOpener opener;
};

// Follows a whole sign-in: a stray request, the consent, the redirect, the exchange and the stored
// record. The account name comes from Google's answer, since no hint was given.
TEST_F(SignInTest, SignsInThroughTheBrowserAndStoresTheTokenUnderTheUsersAddress) {
    QCoro::Task<QString> signIn = startSignIn();

    // Browsers often ask for the page's icon before anything else.
    const BrowserAnswer icon = browse(QUrl(listenerAddress(QStringLiteral("favicon.ico"))));
    // A request without a code is answered but does not end the sign-in. The page may be in either
    // language, because this test does not choose one.
    EXPECT_EQ(icon.status, 200);
    EXPECT_TRUE(icon.page.contains(QStringLiteral("No authorization code was found.")) ||
                icon.page.contains(QStringLiteral("認証コードが見つかりませんでした。")))
        << icon.page.toStdString();

    const BrowserAnswer consent = browse(consentPage());
    // An ASSERT, because without the redirect there is no address to go on with.
    ASSERT_EQ(consent.status, 302) << consent.page.toStdString();
    const BrowserAnswer redirect = browse(QUrl::fromEncoded(consent.location));
    EXPECT_EQ(redirect.status, 200);
    EXPECT_TRUE(redirect.page.contains(QStringLiteral("<br>"))) << redirect.page.toStdString();

    EXPECT_EQ(awaitTask(std::move(signIn)), user) << "the address as Google spells it";

    const std::optional<OAuthToken> stored = storedToken(user);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->refresh_token, google.oauth().currentRefreshToken(user));
    // A sign-in takes the token type from the answer, unlike a renewal, which keeps the stored
    // one.
    EXPECT_EQ(stored->token_type, QStringLiteral("Bearer"));
    EXPECT_EQ(stored->expiry_date, static_cast<double>(nowMs() + FakeGoogleOAuth::kExpiresInSeconds * 1000));
    // The new token has its full lifetime before it, so it comes straight from the store.
    EXPECT_EQ(awaitTask(manager.validAccessToken(user)), stored->access_token);
    EXPECT_EQ(awaitTask(manager.allAccounts()), QStringList{user});

    // The exchange sent the same redirect address and the verifier of the challenge (the fake checked it).
    const QList<RecordedRequest> exchanges = google.http().requestsTo("POST", QStringLiteral("/token"));
    ASSERT_EQ(exchanges.size(), 1);
    const QUrlQuery form(QString::fromUtf8(exchanges.first().body));
    EXPECT_EQ(form.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded),
              consentQuery().queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    // The challenge is the S256 hash of the verifier. Hashing the verifier sent with the exchange
    // must therefore give the value the consent page received earlier.
    EXPECT_EQ(Pkce::codeChallengeS256(form.queryItemValue(QStringLiteral("code_verifier"))),
              consentQuery().queryItemValue(QStringLiteral("code_challenge")));
    EXPECT_EQ(
        names(QUrlQuery(QString::fromUtf8(exchanges.first().body)).queryItems()),
        (QStringList{"code", "client_id", "client_secret", "redirect_uri", "grant_type", "code_verifier"}));

    // The listener is closed once the code has come.
    EXPECT_EQ(browse(QUrl::fromEncoded(consent.location)).status, 0);
}

TEST_F(SignInTest, TheConsentPageAddressHoldsTheFixedParametersInOrderAndThenOurs) {
    // The language selection is shared by the whole process. It is set before the sign-in builds
    // its address and cleared at the end, so that later tests don't inherit it.
    LocaleSettings::shared().setSelection(QStringLiteral("en"));
    // The plus sign in the hint is deliberate: in a query a bare "+" can be read as a blank, so it
    // has to travel as %2B.
    QCoro::Task<QString> signIn = startSignIn(QStringLiteral("Taro.Yamada+cal@example.com"));

    const QUrl page = consentPage();
    EXPECT_EQ(page.toString(QUrl::RemoveQuery), google.url(QStringLiteral("/o/oauth2/v2/auth")));
    const QList<std::pair<QString, QString>> items = consentQuery().queryItems(QUrl::FullyDecoded);
    // login_hint comes last and is there only because this sign-in was given a hint.
    EXPECT_EQ(names(items),
              (QStringList{"client_id", "redirect_uri", "response_type", "scope", "access_type", "prompt",
                           "hl", "state", "code_challenge", "code_challenge_method", "login_hint"}));
    const QUrlQuery query = consentQuery();
    const auto value = [&query](const char* name) {
        return query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    };
    EXPECT_EQ(value("client_id"), FakeGoogleOAuth::kClientId);
    // The port is left open, since each sign-in has its own listener. The trailing slash is part
    // of the address and must be the same in the exchange.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^http://127\.0\.0\.1:\d+/$)"))
                    .match(value("redirect_uri"))
                    .hasMatch())
        << value("redirect_uri").toStdString();
    EXPECT_EQ(value("response_type"), QStringLiteral("code"));
    // The scopes name Google's interfaces even while the addresses point at the fake.
    EXPECT_EQ(value("scope"), QStringLiteral("https://www.googleapis.com/auth/calendar "
                                             "https://www.googleapis.com/auth/userinfo.email "
                                             "https://www.googleapis.com/auth/userinfo.profile"));
    EXPECT_EQ(value("access_type"), QStringLiteral("offline"));
    EXPECT_EQ(value("prompt"), QStringLiteral("consent"));
    EXPECT_EQ(value("hl"), QStringLiteral("en")) << "the interface language of the moment";
    EXPECT_EQ(value("state").size(), 32);
    // SHA-256 gives 256 bits and base64url holds 6 in each character, so 43 characters are needed
    // when the padding is left off.
    EXPECT_EQ(value("code_challenge").size(), 43);
    EXPECT_EQ(value("code_challenge_method"), QStringLiteral("S256"));
    EXPECT_EQ(value("login_hint"), QStringLiteral("Taro.Yamada+cal@example.com"));
    // Checked on the encoded address, because the decoded value above would look the same if the
    // plus had been sent bare.
    EXPECT_TRUE(page.toEncoded().contains("login_hint=Taro.Yamada%2Bcal%40example.com"))
        << page.toEncoded().toStdString();

    // An empty hint is no hint.
    RecordingUrlOpener second;
    // A null string inside the optional is a hint that is present but empty, which differs from
    // passing nullopt.
    QCoro::Task<QString> unhinted = manager.signIn(QString());
    ASSERT_TRUE(runUntil([&second] { return !second.opened().isEmpty(); }));
    EXPECT_FALSE(QUrlQuery(second.opened().first()).hasQueryItem(QStringLiteral("login_hint")));
    EXPECT_NE(QUrlQuery(second.opened().first()).queryItemValue(QStringLiteral("state")), value("state"))
        << "every sign-in has its own state";

    // Both finish, each on its own listener.
    consentInBrowser(second.opened().first());
    consentInBrowser(page);
    EXPECT_EQ(awaitTask(std::move(unhinted)), user);
    EXPECT_EQ(awaitTask(std::move(signIn)), user);
    LocaleSettings::shared().setSelection(QString());
}

// Anyone on the machine, or a web page through an image address, can reach the listener: a redirect with
// another state is answered, ends nothing and trades nothing; the browser's own redirect still counts.
TEST_F(SignInTest, ARedirectWithAnotherStateIsRefusedAndTheSignInWaitsForItsOwn) {
    QCoro::Task<QString> signIn = startSignIn();
    const BrowserAnswer consent = browse(consentPage());
    ASSERT_EQ(consent.status, 302);
    // Keeps the genuine code and changes only the state, so the state alone can be the reason for
    // the refusal.
    QUrl forged = QUrl::fromEncoded(consent.location);
    QUrlQuery query(forged);
    query.removeQueryItem(QStringLiteral("state"));
    query.addQueryItem(QStringLiteral("state"), QStringLiteral("forged-state"));
    forged.setQuery(query);
    // The second address reports an error and has no state at all. Without the state check it
    // would end the sign-in as if the user had cancelled.
    QUrl cancelled = forged;
    cancelled.setQuery(QStringLiteral("error=access_denied"));

    for (const QUrl& address : {forged, cancelled}) {
        const BrowserAnswer redirect = browse(address);
        EXPECT_EQ(redirect.status, 200);
        EXPECT_TRUE(redirect.page.contains(QStringLiteral("戻りの合言葉が一致しませんでした。")) ||
                    redirect.page.contains(QStringLiteral("The sign-in could not be verified.")))
            << redirect.page.toStdString();
        // The task must still be waiting after each of the two addresses.
        EXPECT_FALSE(signIn.isReady()) << address.toString().toStdString();
    }
    // The genuine code was not sent on, so it is still unused when the browser's own redirect
    // arrives below.
    EXPECT_EQ(google.oauth().tokenRequestCount(QStringLiteral("authorization_code")), 0);
    EXPECT_EQ(keyring.itemCount(), 0);

    browse(QUrl::fromEncoded(consent.location));
    EXPECT_EQ(awaitTask(std::move(signIn)), user);
}

TEST_F(SignInTest, RefusedConsentEndsTheSignInWithGooglesError) {
    // Has to be set before the consent page is visited, because the fake decides there what its
    // redirect will carry.
    google.oauth().refuseNextConsent();
    QCoro::Task<QString> signIn = startSignIn();
    const BrowserAnswer consent = browse(consentPage());
    // This redirect brings an error in place of a code. It ends the sign-in, unlike the one
    // without a state in the test before.
    const BrowserAnswer cancelled = browse(QUrl::fromEncoded(consent.location));
    EXPECT_TRUE(cancelled.page.contains(QStringLiteral("access_denied"))) << cancelled.page.toStdString();
    try {
        awaitTask(std::move(signIn));
        FAIL() << "a refused consent signed in";
    } catch (const OAuthError& error) {
        EXPECT_EQ(error.payload(), QStringLiteral("oauth error: access_denied"));
    }
    EXPECT_EQ(keyring.itemCount(), 0);
}

// The record is stored under the account's address, so a second sign-in overwrites the first and
// the keyring still holds one item.
TEST_F(SignInTest, SigningInAgainReplacesTheStoredToken) {
    const OAuthToken old = grantedToken(user, 3600000);
    storeToken(user, old);
    QCoro::Task<QString> signIn = startSignIn(user);
    consentInBrowser(consentPage());
    EXPECT_EQ(awaitTask(std::move(signIn)), user);
    EXPECT_NE(storedToken(user)->access_token, old.access_token);
    EXPECT_EQ(keyring.itemCount(), 1);
}

// Both conditions are checked before the browser opens. Otherwise the user could give consent and
// then lose the result because it cannot be exchanged or stored.
TEST_F(SignInTest, FailsAtOnceWithoutAClientIdOrAKeyring) {
    // An empty client ID counts as not configured.
    PreferencesStore::shared().setValue(GoogleOAuthClient::kClientIdKey, QString());
    try {
        awaitTask(manager.signIn(std::nullopt));
        ADD_FAILURE() << "signed in without a client";
    } catch (const GoogleClientNotConfiguredError& error) {
        // Where and how: the settings file's path, both keys, the application closed meanwhile.
        const QString english = QString::fromUtf8(error.what());
        EXPECT_TRUE(english.contains(JsonFilePreferencesStore::defaultFilePath())) << error.what();
        EXPECT_TRUE(english.contains(QStringLiteral("googleClientId")));
        EXPECT_TRUE(english.contains(QStringLiteral("googleClientSecret")));
        EXPECT_TRUE(english.contains(QStringLiteral("Quit the application")));
        EXPECT_TRUE(error.english().contains(QStringLiteral("DAYMOSAIC_GOOGLE_CLIENT_ID")));
    }
    // Puts the client ID back, so that the next failure can only come from the keyring.
    PreferencesStore::shared().setValue(GoogleOAuthClient::kClientIdKey, FakeGoogleOAuth::kClientId);

    keyring.setAvailable(false);
    try {
        awaitTask(manager.signIn(std::nullopt));
        ADD_FAILURE() << "signed in without a keyring";
    } catch (const SecretStoreError& error) {
        EXPECT_EQ(error.kind(), SecretStoreError::Kind::unavailable);
    }
    EXPECT_TRUE(opener.opened().isEmpty()) << "the browser was not sent anywhere";
}

// Calls the exchange directly with the right code and redirect address but a new verifier, so the
// verifier is the only thing that can be wrong.
TEST_F(SignInTest, TheExchangeNeedsTheVerifierOfTheChallenge) {
    QCoro::Task<QString> signIn = startSignIn();
    const BrowserAnswer consent = browse(consentPage());
    // Takes the code from the redirect without following it, so the listener has not seen it and
    // the sign-in is still waiting.
    const QString code = QUrlQuery(QUrl::fromEncoded(consent.location))
                             .queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QString redirectUri = listenerAddress(QString());
    try {
        awaitTask(manager.exchange(code, redirectUri, Pkce::makeCodeVerifier()));
        FAIL() << "a code was exchanged with another verifier";
    } catch (const OAuthError& error) {
        // A failed exchange is a badResponse and not a tokenRefreshFailed, although its payload
        // also names invalid_grant.
        EXPECT_EQ(error.kind(), OAuthError::Kind::badResponse);
        EXPECT_TRUE(error.payload().contains(QStringLiteral("invalid_grant")))
            << error.payload().toStdString();
    }
    // A code is good for one exchange only: the sign-in that asked for it now fails too.
    browse(QUrl::fromEncoded(consent.location));
    // The redirect has the right state and is accepted by the listener. It is the exchange after
    // it that fails, because the code was used up by the attempt above.
    EXPECT_THROW(awaitTask(std::move(signIn)), OAuthError);
    EXPECT_EQ(keyring.itemCount(), 0);
}

TEST_F(SignInTest, TheProfileComesFromTheUserInfoEndpoint) {
    storeToken(user, grantedToken(user, 3600000));
    EXPECT_EQ(awaitTask(manager.fetchProfile(user)),
              (OAuthManager::Profile{user, QStringLiteral("山田 太郎"), QStringLiteral("太郎"),
                                     QStringLiteral("山田"),
                                     QStringLiteral("https://lh3.googleusercontent.com/a/fake-picture")}));

    // An answer without "email" (here Google's error answer to an unknown token) names the account asked for.
    storeToken(QStringLiteral("other@example.com"), {QStringLiteral("unknown-token"), std::nullopt,
                                                     std::nullopt, std::nullopt, nowMs() + 3600000.0});
    // The token is unknown to the fake, but its record has an hour left, so it is handed out
    // without a renewal and gets as far as the user-info endpoint. The names and the picture stay
    // empty.
    EXPECT_EQ(awaitTask(manager.fetchProfile(QStringLiteral("other@example.com"))),
              (OAuthManager::Profile{QStringLiteral("other@example.com"), {}, {}, {}, {}}));
    // fetchEmail() is given a token and not an account, so it has no address to fall back on and
    // has to fail.
    EXPECT_THROW(awaitTask(manager.fetchEmail(QStringLiteral("unknown-token"))), CalendarAPIError);
    // Here the failure comes earlier: the account has no record, so there is no token to ask with.
    EXPECT_THROW(awaitTask(manager.fetchProfile(QStringLiteral("nobody@example.com"))), OAuthError);
}

}  // namespace

}  // namespace google_sign_in_test
