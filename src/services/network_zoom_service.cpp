// The stored Zoom connection (keyring items, legacy tokens), the relay's requests and the
// server-to-server access token.
#include "services/network_zoom_service.h"

#include "foundation/clock.h"
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "platform/secret_store.h"
#include "services/oauth_error.h"
#include "services/reply_timeout.h"
#include "services/service_network.h"
#include "services/zoom_oauth_client.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

NetworkZoomService::NetworkZoomService() : NetworkZoomService(Options{}) {}

NetworkZoomService::NetworkZoomService(Options options) : m_options(options) {}

NetworkZoomService::~NetworkZoomService() {
    if (m_signIn) {
        // Its caller hears that no code came, once the event loop resumes it; the port closes now.
        endSignIn(m_signIn, std::make_exception_ptr(OAuthError::noCode()));
    }
    delete m_network.data();
}

SecretStore& NetworkZoomService::secrets() const {
    return m_options.secrets ? *m_options.secrets : SecretStore::shared();
}

QNetworkAccessManager& NetworkZoomService::network() {
    if (!m_network) {
        serviceNetworkManager(m_network);
        // Neither Zoom nor the relay redirects these requests; following one would carry a token elsewhere.
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *m_network;
}

QNetworkReply* NetworkZoomService::send(const QByteArray& method, QNetworkRequest request,
                                        const QByteArray& body) {
    // A custom request: Qt would give a plain POST a form Content-Type of its own.
    QNetworkReply* reply = network().sendCustomRequest(request, method, body);
    ReplyTimeout::arm(reply, kRequestTimeout);
    return reply;
}

// --- Keyring --------------------------------------------------------------------------------------------

QCoro::Task<std::optional<QByteArray>> NetworkZoomService::keychainGet(QString account) {
    try {
        std::optional<QByteArray> data = co_await secrets().load(kKeychainService, account);
        co_return data;
    } catch (const SecretStoreError& error) {
        SyncLog::log(
            QStringLiteral("Zoom: キーリングの %1 を読めませんでした: %2").arg(account, error.detail()));
    }
    co_return std::nullopt;
}

QCoro::Task<> NetworkZoomService::keychainSet(QByteArray data, QString account) {
    co_await secrets().save(kKeychainService, account, data);
}

QCoro::Task<> NetworkZoomService::keychainDelete(QString account) {
    try {
        co_await secrets().remove(kKeychainService, account);
    } catch (const SecretStoreError& error) {
        SyncLog::log(
            QStringLiteral("Zoom: キーリングの %1 を消せませんでした: %2").arg(account, error.detail()));
    }
}

QCoro::Task<> NetworkZoomService::forgetUserConnection() {
    co_await keychainDelete(kRelaySessionAccount);
    co_await keychainDelete(kLegacyTokensAccount);
}

QCoro::Task<> NetworkZoomService::storeRelaySession(QString session) {
    co_await keychainSet(session.toUtf8(), kRelaySessionAccount);
    co_await keychainDelete(kLegacyTokensAccount);
}

// --- Credentials ----------------------------------------------------------------------------------------

QCoro::Task<std::optional<ZoomCredentials>> NetworkZoomService::storedCredentials() {
    const std::optional<QByteArray> data = co_await keychainGet(kCredentialsAccount);
    co_return data ? decodeZoomCredentials(*data) : std::nullopt;
}

QCoro::Task<std::optional<ZoomCredentials>> NetworkZoomService::credentials() {
    std::optional<ZoomCredentials> stored = co_await storedCredentials();
    if (stored && !stored->isComplete()) {
        stored.reset();
    }
    co_return stored;
}

QCoro::Task<> NetworkZoomService::saveCredentials(ZoomCredentials credentials) {
    m_cachedToken.reset();
    ++m_credentialsGeneration;
    co_await keychainSet(encodeZoomCredentials(credentials), kCredentialsAccount);
}

QCoro::Task<> NetworkZoomService::removeCredentials() {
    m_cachedToken.reset();
    ++m_credentialsGeneration;
    co_await keychainDelete(kCredentialsAccount);
}

// --- The user connection --------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> NetworkZoomService::relaySession() {
    const std::optional<QByteArray> data = co_await keychainGet(kRelaySessionAccount);
    if (!data) {
        co_return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString session = decoder.decode(*data);
    if (decoder.hasError() || session.isEmpty()) {
        co_return std::nullopt;
    }
    co_return session;
}

QCoro::Task<std::optional<NetworkZoomService::LegacyTokens>> NetworkZoomService::legacyTokens() {
    const std::optional<QByteArray> data = co_await keychainGet(kLegacyTokensAccount);
    if (!data) {
        co_return std::nullopt;
    }
    const QJsonObject object = QJsonDocument::fromJson(*data).object();
    const QJsonValue accessToken = object.value(QStringLiteral("accessToken"));
    const QJsonValue refreshToken = object.value(QStringLiteral("refreshToken"));
    const QJsonValue expiry = object.value(QStringLiteral("expiry"));
    if (!accessToken.isString() || !refreshToken.isString() || !expiry.isDouble() ||
        refreshToken.toString().isEmpty()) {
        co_return std::nullopt;
    }
    co_return LegacyTokens{accessToken.toString(), refreshToken.toString(), expiry.toDouble()};
}

QCoro::Task<bool> NetworkZoomService::hasUserConnection() {
    if (co_await relaySession()) {
        co_return true;
    }
    const std::optional<LegacyTokens> legacy = co_await legacyTokens();
    co_return legacy.has_value();
}

QCoro::Task<bool> NetworkZoomService::isConfigured() {
    if (co_await hasUserConnection()) {
        co_return true;
    }
    const std::optional<ZoomCredentials> complete = co_await credentials();
    co_return complete.has_value();
}

QCoro::Task<std::optional<QString>> NetworkZoomService::currentRelaySession() {
    if (std::optional<QString> session = co_await relaySession()) {
        co_return session;
    }
    const std::optional<LegacyTokens> legacy = co_await legacyTokens();
    if (!legacy) {
        co_return std::nullopt;
    }
    std::exception_ptr failure;
    try {
        // A named local: g++ 12 cannot keep an initializer list alive across a co_await.
        const QJsonObject body{{QStringLiteral("refresh_token"), legacy->refreshToken}};
        const QString session =
            co_await relayAnswerMember(QStringLiteral("import"), body, QStringLiteral("session"));
        co_await storeRelaySession(session);
        SyncLog::log(QStringLiteral("Zoom: 以前の版の接続を中継サービスのセッションに移しました"));
        co_return session;
    } catch (...) {
        failure = std::current_exception();
    }
    // A refused import ends the connection; a network failure keeps the tokens for the next try.
    if (isZoomConnectionLostError(failure)) {
        co_await forgetUserConnection();
    }
    std::rethrow_exception(failure);
}

QCoro::Task<QByteArray> NetworkZoomService::relayRequest(QByteArray method, QString operation,
                                                         std::optional<QString> bearer,
                                                         std::optional<QJsonObject> body) {
    if (ZoomOAuthClient::relayRoot().isEmpty()) {
        throw ZoomError::noRelay();
    }
    QNetworkRequest request(Endpoints::url(kZoomRelayEndpoint, QStringLiteral("/api/zoom/") + operation));
    if (bearer) {
        request.setRawHeader("Authorization", "Bearer " + bearer->toUtf8());
    }
    QByteArray payload;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    const HttpAnswer answer = co_await httpAnswerOf(send(method, request, payload));
    if (answer.isSuccess()) {
        co_return answer.body;
    }
    const QString text = utf8TextOrEmpty(answer.body);
    // The operation names a fixed word or a meeting number: nothing secret.
    SyncLog::log(QStringLiteral("Zoom: 中継サービスの %1 が失敗しました（HTTP %2）")
                     .arg(operation)
                     .arg(answer.status));
    if (answer.status == 401 && bearer && text.contains(QLatin1String("invalid_grant"))) {
        SyncLog::log(
            QStringLiteral("Zoom: 中継サービスがセッションを受け付けなかったため、接続を消しました"));
        co_await forgetUserConnection();
    }
    throw ZoomError::http(answer.status, text);
}

QCoro::Task<QString> NetworkZoomService::relayAnswerMember(QString operation, QJsonObject body, QString key) {
    const QByteArray reply = co_await relayRequest(QByteArrayLiteral("POST"), operation, std::nullopt, body);
    const QJsonValue value = QJsonDocument::fromJson(reply).object().value(key);
    if (!value.isString()) {
        throw ZoomError::decode(
            Lf(QStringLiteral("%@ がありません"), QStringLiteral("The response had no %@"), key));
    }
    co_return value.toString();
}

// --- Server-to-server -----------------------------------------------------------------------------------

QCoro::Task<QString> NetworkZoomService::serverToServerToken() {
    const std::optional<ZoomCredentials> stored = co_await credentials();
    if (!stored) {
        throw ZoomError::notConfigured();
    }
    if (m_cachedToken && Clock::shared().now().msecsTo(m_cachedToken->expiry) > kTokenMarginSeconds * 1000) {
        co_return m_cachedToken->token;
    }
    // The account travels in the query; the request has no body.
    const QUrl address = QUrl::fromEncoded(
        Endpoints::url(kZoomOAuthEndpoint, QStringLiteral("/oauth/token")).toEncoded() +
        "?grant_type=account_credentials&account_id=" + QUrl::toPercentEncoding(stored->accountId));
    QNetworkRequest request(address);
    const QByteArray basic = (stored->clientId + QLatin1Char(':') + stored->clientSecret).toUtf8().toBase64();
    request.setRawHeader("Authorization", "Basic " + basic);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));

    const quint64 generation = m_credentialsGeneration;
    const HttpAnswer answer = co_await httpAnswerOf(send("POST", request, QByteArray()));
    if (!answer.isSuccess()) {
        SyncLog::log(
            QStringLiteral("Zoom: アクセストークンを得られませんでした（HTTP %1）").arg(answer.status));
        throw ZoomError::http(answer.status, utf8TextOrEmpty(answer.body));
    }
    const QJsonObject object = QJsonDocument::fromJson(answer.body).object();
    const QJsonValue accessToken = object.value(QStringLiteral("access_token"));
    const QJsonValue expiresIn = object.value(QStringLiteral("expires_in"));
    if (!accessToken.isString() || !expiresIn.isDouble()) {
        // Not the answer's text: it may hold the token.
        throw ZoomError::decode(QStringLiteral("access_token, expires_in"));
    }
    const QString token = accessToken.toString();
    // Credentials saved or removed meanwhile: this token belongs to the old ones and is not kept.
    if (generation == m_credentialsGeneration) {
        m_cachedToken = CachedToken{
            token, Clock::shared().now().addMSecs(static_cast<qint64>(expiresIn.toDouble() * 1000))};
    }
    co_return token;
}

QCoro::Task<HttpAnswer> NetworkZoomService::zoomApiRequest(QByteArray method, QString path,
                                                           std::optional<QJsonObject> body) {
    const QString token = co_await serverToServerToken();
    QNetworkRequest request(Endpoints::url(kZoomApiEndpoint, path));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QByteArray payload;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        payload = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }
    HttpAnswer answer = co_await httpAnswerOf(send(method, request, payload));
    if (!answer.isSuccess()) {
        SyncLog::log(QStringLiteral("Zoom: %1 %2 が失敗しました（HTTP %3）")
                         .arg(QString::fromLatin1(method), path)
                         .arg(answer.status));
    }
    co_return answer;
}
