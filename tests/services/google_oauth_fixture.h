#pragma once

#include "platform/preferences_store.h"
#include "services/google_oauth_client.h"
#include "services/google_oauth_manager.h"
#include "services/google_token_store.h"
#include "support/fake_google_server.h"
#include "support/in_memory_secret_store.h"
#include "support/patience.h"
#include "support/scoped_environment.h"
#include "support/settable_clock.h"
#include "support/temp_home.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

// --- The test as the browser ---------------------------------------------------------------------------

struct BrowserAnswer {
    int status = 0;
    QByteArray location;
    QString page;
};

// One GET as a browser sends it, without following redirects.
inline BrowserAnswer browse(const QUrl& url) {
    QNetworkAccessManager browser;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = browser.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kTestPatienceMs, &loop, &QEventLoop::quit);
    loop.exec();
    BrowserAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                         reply->rawHeader("Location"), QString::fromUtf8(reply->readAll())};
    delete reply;
    return answer;
}

template <typename Predicate>
inline bool runUntil(Predicate done, int limitMs = kTestPatienceMs) {
    const QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired()) {
        QTest::qWait(5);
    }
    return done();
}

// The browser from the consent page to the listener: the consent page redirects at once.
inline void consentInBrowser(const QUrl& consentPage) {
    const BrowserAnswer consent = browse(consentPage);
    EXPECT_EQ(consent.status, 302) << consent.page.toStdString();
    browse(QUrl::fromEncoded(consent.location));
}

// A token manager whose Google is the fake server (authorisation page, token and user-info endpoints),
// with a keyring of its own in memory, a settable clock, the fake's OAuth client in the settings and a
// temporary home for the data folder.
class GoogleOAuthTest : public ::testing::Test {
protected:
    GoogleOAuthTest() {
        PreferencesStore::shared().setValue(GoogleOAuthClient::kClientIdKey, FakeGoogleOAuth::kClientId);
        PreferencesStore::shared().setValue(GoogleOAuthClient::kClientSecretKey,
                                            FakeGoogleOAuth::kClientSecret);
        google.oauth().addUser({user, QStringLiteral("山田 太郎"), QStringLiteral("太郎"),
                                QStringLiteral("山田"),
                                QStringLiteral("https://lh3.googleusercontent.com/a/fake-picture")});
        google.oauth().setSigningInUser(user);
    }
    ~GoogleOAuthTest() override {
        PreferencesStore::shared().remove(GoogleOAuthClient::kClientIdKey);
        PreferencesStore::shared().remove(GoogleOAuthClient::kClientSecretKey);
    }

    [[nodiscard]] qint64 nowMs() const { return clock.now().toMSecsSinceEpoch(); }

    void storeToken(const QString& account, const OAuthToken& token) {
        keyring.setItem(GoogleTokenStore::kKeychainService, account, encodeTokenRecord(token));
    }
    [[nodiscard]] std::optional<OAuthToken> storedToken(const QString& account) const {
        const std::optional<QByteArray> bytes = keyring.item(GoogleTokenStore::kKeychainService, account);
        return bytes ? decodeTokenRecord(*bytes) : std::nullopt;
    }
    // A record as a sign-in through the fake leaves it, expiring `msLeft` from now.
    OAuthToken grantedToken(const QString& account, qint64 msLeft) {
        return {google.oauth().grantAccessToken(account), google.oauth().grantRefreshToken(account),
                QStringLiteral("https://www.googleapis.com/auth/calendar"), QStringLiteral("Bearer"),
                static_cast<double>(nowMs() + msLeft)};
    }

    const QString user = QStringLiteral("Taro.Yamada@example.com");
    TempHome home;
    SettableClock clock{QDateTime(QDate(2024, 5, 1), QTime(9, 0), QTimeZone::utc())};
    FakeGoogleServer google;
    ScopedEnvironmentVariable accountsUrl{"DAYMOSAIC_GOOGLE_ACCOUNTS_URL", google.url()};
    ScopedEnvironmentVariable oauth2Url{"DAYMOSAIC_GOOGLE_OAUTH2_URL", google.url()};
    ScopedEnvironmentVariable apisUrl{"DAYMOSAIC_GOOGLE_APIS_URL", google.url()};
    InMemorySecretStore keyring;
    GoogleOAuthManager manager{&keyring};
};
