/*
 * Sets up a Zoom service for tests whose OAuth, API and relay addresses all lead to one local fake
 * server, with secrets held in memory. A test fills the keyring through the rig's store methods,
 * drives `service`, plays the browser's part with browseFollowingRedirects and lets events run
 * with waitUntil. The client id lives in the shared preferences from the rig's construction to its
 * destruction, so two rigs alive at once would disturb each other.
 */
#pragma once

#include "patience.h"
#include "platform/preferences_store.h"
#include "services/network_zoom_service.h"
#include "services/zoom_oauth_client.h"
#include "support/fake_zoom_server.h"
#include "support/in_memory_secret_store.h"
#include "support/recording_url_opener.h"
#include "support/scoped_environment.h"
#include "support/temp_home.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

// A free TCP port on 127.0.0.1 (free when asked; nothing holds it afterwards).
inline quint16 freeLoopbackPort() {
    // Port 0 lets the system choose; the probe closes on return, which frees the number for the
    // real listener.
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.serverPort();
}

// What the browser ended on after following every redirect.
struct BrowsedPage {
    // Stays 0 when no HTTP answer arrived.
    int status = 0;
    QUrl finalUrl;
    QString page;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// One GET as a browser sends it, following redirects (to http addresses as well).
inline BrowsedPage browseFollowingRedirects(const QUrl& url) {
    QNetworkAccessManager browser;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Declared after the manager so that it is destroyed first; the manager would otherwise delete
    // the reply as its child and leave this pointer dangling.
    std::unique_ptr<QNetworkReply> reply(browser.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait if the reply never finishes. The result then holds what has come so far, and
    // its error can still read NoError, so check the status too.
    QTimer::singleShot(kTestPatienceMs, &loop, &QEventLoop::quit);
    loop.exec();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->url(),
            QString::fromUtf8(reply->readAll()), reply->error()};
}

template <typename Predicate>
inline bool waitUntil(Predicate done, int limitMs = kTestPatienceMs) {
    // The predicate runs at least twice, even on success, and once more after the deadline, so it
    // should have no side effects. qWait keeps the event loop turning, which lets servers and
    // replies on this thread make progress.
    const QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired()) {
        QTest::qWait(5);
    }
    return done();
}

// The Zoom service over the fake Zoom and relay, with a keyring of its own in memory, the fake's app as the
// setting "zoomOAuthClientId", a listener port of its own and a recording browser.
struct ZoomRig {
    explicit ZoomRig(std::chrono::milliseconds signInWaitLimit = LoopbackServer::kDefaultWaitLimit)
        : service(NetworkZoomService::Options{&keyring, port, signInWaitLimit}) {
        // The fake has to know the same port that the service was given.
        zoom.setListenerPort(port);
        PreferencesStore::shared().setValue(ZoomOAuthClient::kClientIdKey, FakeZoomServer::kClientId);
    }
    // Runs before the members are destroyed, so the setting goes while `home` is still in place.
    ~ZoomRig() { PreferencesStore::shared().remove(ZoomOAuthClient::kClientIdKey); }
    ZoomRig(const ZoomRig&) = delete;
    ZoomRig& operator=(const ZoomRig&) = delete;

    [[nodiscard]] std::optional<QByteArray> item(const QString& account) const {
        return keyring.item(NetworkZoomService::kKeychainService, account);
    }
    void setItem(const QString& account, const QByteArray& data) {
        keyring.setItem(NetworkZoomService::kKeychainService, account, data);
    }
    [[nodiscard]] std::optional<QByteArray> session() const {
        return item(NetworkZoomService::kRelaySessionAccount);
    }
    void storeSession(const QString& session) {
        setItem(NetworkZoomService::kRelaySessionAccount, session.toUtf8());
    }
    void storeLegacyTokens(const QString& refreshToken) {
        // The token is put into the JSON unescaped, so it must not contain quotes or backslashes.
        setItem(NetworkZoomService::kLegacyTokensAccount,
                QStringLiteral(R"({"accessToken":"old-access","refreshToken":"%1","expiry":700000000})")
                    .arg(refreshToken)
                    .toUtf8());
    }
    void storeCredentials(const ZoomCredentials& credentials) {
        setItem(NetworkZoomService::kCredentialsAccount, encodeZoomCredentials(credentials));
    }
    // A server-to-server app at the fake, stored as the user's credentials.
    ZoomCredentials addStoredApp(const QString& email = QStringLiteral("s2s.owner@example.com")) {
        const ZoomCredentials credentials{QStringLiteral("acct-Xy12"), QStringLiteral("s2sClientId"),
                                          QStringLiteral("s2s-client-secret-value")};
        // The fake and the keyring get the same values, so the stored credentials match an app the
        // fake knows.
        zoom.addServerToServerApp(credentials.accountId, credentials.clientId, credentials.clientSecret,
                                  email);
        storeCredentials(credentials);
        return credentials;
    }

    // The order of the members matters. `zoom` must exist before the variables that take its
    // address, and `service` comes last: it is built once the environment, keyring and port are
    // ready, and destroyed first, while the keyring it points to still lives.
    TempHome home;
    FakeZoomServer zoom;
    ScopedEnvironmentVariable oauthUrl{"DAYMOSAIC_ZOOM_OAUTH_URL", zoom.url()};
    ScopedEnvironmentVariable apiUrl{"DAYMOSAIC_ZOOM_API_URL", zoom.url()};
    ScopedEnvironmentVariable relayUrl{"DAYMOSAIC_ZOOM_RELAY_URL", zoom.url()};
    InMemorySecretStore keyring;
    RecordingUrlOpener browser;
    quint16 port = freeLoopbackPort();
    NetworkZoomService service;
};
