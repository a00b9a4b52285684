#pragma once

#include "services/http_answer.h"
#include "services/loopback_server.h"
#include "services/zoom_service.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPointer>

#include <chrono>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class SecretStore;

// Zoom over the network, with its connection kept in the keyring (service "com.kesuno.daymosaic.zoom"):
// - the user connection: a browser sign-in (PKCE) whose code the product's relay trades for a hand-off
//   value, redeemed for an opaque relay session ("relay-session"); every operation of that connection
//   goes through the relay with the session as bearer. Tokens that earlier versions kept themselves
//   ("oauth-tokens") are turned into a session through the relay the first time one is needed.
// - the server-to-server connection: the user's own app ("server-to-server-credentials"), whose access
//   tokens come from Zoom's token endpoint and are kept in memory only.
// A relay session wins over credentials. Lives on the main thread; its operations may interleave while
// one waits for the keyring, the network or the browser. Secrets never reach the sync log.
class NetworkZoomService final : public ZoomService {
public:
    static inline const QString kKeychainService = QStringLiteral("com.kesuno.daymosaic.zoom");
    static inline const QString kCredentialsAccount = QStringLiteral("server-to-server-credentials");
    static inline const QString kLegacyTokensAccount = QStringLiteral("oauth-tokens");
    static inline const QString kRelaySessionAccount = QStringLiteral("relay-session");
    static constexpr quint16 kLoopbackPort = 4053;
    static constexpr std::chrono::milliseconds kRequestTimeout{60000};
    // A cached access token is used while more than this is left of it.
    static constexpr qint64 kTokenMarginSeconds = 60;

    struct Options {
        SecretStore* secrets = nullptr;  // null: the shared keyring, looked up at each use
        quint16 loopbackPort = kLoopbackPort;
        std::chrono::milliseconds signInWaitLimit = LoopbackServer::kDefaultWaitLimit;
    };

    // The server-to-server access token and when it runs out.
    struct CachedToken {
        QString token;
        QDateTime expiry;
        bool operator==(const CachedToken&) const = default;
    };

    // Earlier versions' own tokens: {"accessToken", "refreshToken", "expiry"} with the expiry in seconds
    // since 2001-01-01 UTC. Only the refresh token is ever used.
    struct LegacyTokens {
        QString accessToken;
        QString refreshToken;
        double expiry = 0;
    };

    NetworkZoomService();
    explicit NetworkZoomService(Options options);
    ~NetworkZoomService() override;
    NetworkZoomService(const NetworkZoomService&) = delete;
    NetworkZoomService& operator=(const NetworkZoomService&) = delete;

    QCoro::Task<bool> isConfigured() override;
    QCoro::Task<bool> hasUserConnection() override;
    QCoro::Task<std::optional<ZoomCredentials>> storedCredentials() override;
    QCoro::Task<> saveCredentials(ZoomCredentials credentials) override;
    QCoro::Task<> removeCredentials() override;

    [[nodiscard]] bool isConnectionPending() const override;
    QCoro::Task<> connect() override;
    QCoro::Task<> redeemHandoff(QString handoff, QString state) override;
    QCoro::Task<> disconnect() override;

    QCoro::Task<QString> fetchAccountEmail() override;
    QCoro::Task<ZoomMeeting> createMeeting(QString topic, QDateTime start, int durationMinutes,
                                           QString timeZone) override;
    QCoro::Task<> deleteMeeting(QString meetingID) override;

    // --- The stored connection ---------------------------------------------------------------------------
    // The stored credentials when they decode and are complete.
    QCoro::Task<std::optional<ZoomCredentials>> credentials();
    // The stored relay session; an empty or unreadable one is none.
    QCoro::Task<std::optional<QString>> relaySession();
    QCoro::Task<std::optional<LegacyTokens>> legacyTokens();
    // The session to use, importing legacy tokens when there is no session yet; none without a user
    // connection. An import the relay rejects forgets the user connection.
    QCoro::Task<std::optional<QString>> currentRelaySession();

    // One request to the relay: "/api/zoom/" and `operation` (fixed words and digits). Gives the body of an
    // answer of 200 to 299; throws ZoomError::http for any other status (a 401 holding "invalid_grant" to a
    // request with a bearer forgets the user connection first), ZoomError::noRelay without a relay root,
    // NetworkError without an answer.
    QCoro::Task<QByteArray> relayRequest(QByteArray method, QString operation, std::optional<QString> bearer,
                                         std::optional<QJsonObject> body);

    // An access token made from the stored credentials; throws ZoomError::notConfigured without complete
    // ones.
    QCoro::Task<QString> serverToServerToken();
    // The string member `key` of the answer to a POST of `body` to the relay without a bearer; throws
    // ZoomError::decode naming the member (never the answer, which may hold other secrets) when it has none.
    QCoro::Task<QString> relayAnswerMember(QString operation, QJsonObject body, QString key);
    [[nodiscard]] const std::optional<CachedToken>& cachedToken() const { return m_cachedToken; }
    void setCachedToken(std::optional<CachedToken> token) { m_cachedToken = std::move(token); }

private:
    struct SignIn;

    SecretStore& secrets() const;
    QNetworkAccessManager& network();
    QNetworkReply* send(const QByteArray& method, QNetworkRequest request, const QByteArray& body);

    // Keyring items of this service. A failed read reads as missing; a failed removal is logged and
    // otherwise ignored; a failed write throws SecretStoreError.
    QCoro::Task<std::optional<QByteArray>> keychainGet(QString account);
    QCoro::Task<> keychainSet(QByteArray data, QString account);
    QCoro::Task<> keychainDelete(QString account);
    QCoro::Task<> forgetUserConnection();
    // Stores the session first, then drops the legacy tokens, so a refused write keeps the old state.
    QCoro::Task<> storeRelaySession(QString session);

    // A request to Zoom's REST interface with the access token; gives the answer of any status.
    QCoro::Task<HttpAnswer> zoomApiRequest(QByteArray method, QString path, std::optional<QJsonObject> body);

    // The hand-off's part of a sign-in: trades it, with the sign-in's verifier, for a session and stores
    // that.
    QCoro::Task<> redeem(QString handoff, QString verifier);
    static QCoro::Task<> forwardListenerAnswer(std::shared_ptr<SignIn> signIn, LoopbackServer* listener);
    // Settles a waiting sign-in with `outcome` (null: connected) and closes its listener.
    void endSignIn(std::shared_ptr<SignIn> signIn, std::exception_ptr outcome);

    Options m_options;
    std::optional<CachedToken> m_cachedToken;
    quint64 m_credentialsGeneration = 0;  // counts saves and removals of the credentials
    QPointer<QNetworkAccessManager> m_network;
    std::shared_ptr<SignIn> m_signIn;  // the browser sign-in waiting for its answer
    // Expires with the service: a sign-in resumed from the event loop after the service went touches
    // nothing of it.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};
