#include "services/google_oauth_manager.h"

#include "foundation/clock.h"
#include "foundation/locale_settings.h"
#include "foundation/sync_log.h"
#include "logic/pkce.h"
#include "platform/url_opener.h"
#include "services/calendar_api_error.h"
#include "services/http_answer.h"
#include "services/loopback_server.h"
#include "services/network_error.h"
#include "services/oauth_error.h"
#include "services/reply_timeout.h"
#include "services/service_network.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

#include <cmath>
#include <coroutine>
#include <variant>
#include <vector>

namespace {

const QString kAuthorizationPath = QStringLiteral("/o/oauth2/v2/auth");
const QString kTokenPath = QStringLiteral("/token");
const QString kUserInfoPath = QStringLiteral("/oauth2/v2/userinfo");

// The body as UTF-8 text, or "unknown" when it is not valid UTF-8.
QString bodyTextOrUnknown(const QByteArray& body) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(body);
    return decoder.hasError() ? QStringLiteral("unknown") : text;
}

// --- Reading Google's answers: a missing required key or a value of the wrong type is unreadable. ---

QJsonObject answerObject(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        throw CalendarAPIError::decode(error.errorString());
    }
    if (!document.isObject()) {
        throw CalendarAPIError::decode(QStringLiteral("the answer is not a JSON object"));
    }
    return document.object();
}

std::optional<QString> optionalText(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        throw CalendarAPIError::decode(QStringLiteral("\"%1\" is not a string").arg(key));
    }
    return value.toString();
}

QString requiredText(const QJsonObject& object, const QString& key) {
    if (std::optional<QString> text = optionalText(object, key)) {
        return *text;
    }
    throw CalendarAPIError::decode(QStringLiteral("\"%1\" is missing").arg(key));
}

double requiredNumber(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isDouble()) {
        throw CalendarAPIError::decode(QStringLiteral("\"%1\" is missing or not a number").arg(key));
    }
    return value.toDouble();
}

double nowMilliseconds() {
    return static_cast<double>(Clock::shared().now().toMSecsSinceEpoch());
}

}  // namespace

// One renewal under way for an account; callers that find the account's token due meanwhile wait for its
// outcome instead of sending a renewal of their own (Google may rotate the refresh token, and a second
// renewal with the old one would then be refused).
struct GoogleOAuthManager::RefreshFlight {
    using Outcome = std::variant<QString, std::exception_ptr>;

    std::optional<Outcome> outcome;
    std::vector<std::coroutine_handle<>> waiting;

    void complete(Outcome result) {
        outcome = std::move(result);
        for (std::coroutine_handle<> handle : std::exchange(waiting, {})) {
            // From the event loop, never from inside the caller that completes the renewal.
            QTimer::singleShot(0, [handle] { handle.resume(); });
        }
    }

    struct Awaitable {
        std::shared_ptr<RefreshFlight> flight;
        [[nodiscard]] bool await_ready() const noexcept { return flight->outcome.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) { flight->waiting.push_back(handle); }
        QString await_resume() const {
            if (const auto* error = std::get_if<std::exception_ptr>(&*flight->outcome)) {
                std::rethrow_exception(*error);
            }
            return std::get<QString>(*flight->outcome);
        }
    };
};

GoogleOAuthManager::GoogleOAuthManager(SecretStore* secrets) : m_store(secrets) {}

GoogleOAuthManager::~GoogleOAuthManager() {
    delete m_network.data();
}

QNetworkAccessManager& GoogleOAuthManager::network() {
    if (!m_network) {
        serviceNetworkManager(m_network);
        // Google does not redirect these requests; following one would carry a token or a code elsewhere.
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *m_network;
}

QStringList GoogleOAuthManager::formEncode(const QList<std::pair<QString, QString>>& pairs) {
    QStringList items;
    for (const auto& [key, value] : pairs) {
        // Everything but ASCII letters and digits is escaped, the unreserved "-._~" included.
        items.append(key + QLatin1Char('=') +
                     QString::fromLatin1(value.toUtf8().toPercentEncoding(QByteArray(), "-._~")));
    }
    return items;
}

QNetworkReply* GoogleOAuthManager::postForm(const QUrl& url,
                                            const QList<std::pair<QString, QString>>& pairs) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = network().post(request, formEncode(pairs).join(QLatin1Char('&')).toUtf8());
    ReplyTimeout::arm(reply, kRequestTimeout);
    return reply;
}

QNetworkReply* GoogleOAuthManager::getUserInfo(const QString& accessToken) {
    QNetworkRequest request(Endpoints::url(kGoogleApisEndpoint, kUserInfoPath));
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    QNetworkReply* reply = network().get(request);
    ReplyTimeout::arm(reply, kRequestTimeout);
    return reply;
}

QUrl GoogleOAuthManager::authorizationUrl(const QString& clientId, const QString& redirectUri,
                                          const QString& state, const QString& codeChallenge,
                                          const std::optional<QString>& loginHint) {
    const QString scopes = QStringList{kScopeRoot + QStringLiteral("/auth/calendar"),
                                       kScopeRoot + QStringLiteral("/auth/userinfo.email"),
                                       kScopeRoot + QStringLiteral("/auth/userinfo.profile")}
                               .join(QLatin1Char(' '));
    QList<std::pair<QString, QString>> parameters{
        {QStringLiteral("client_id"), clientId},
        {QStringLiteral("redirect_uri"), redirectUri},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), scopes},
        {QStringLiteral("access_type"), QStringLiteral("offline")},
        {QStringLiteral("prompt"), QStringLiteral("consent")},
        {QStringLiteral("hl"), LocaleSettings::shared().code()},
        {QStringLiteral("state"), state},
        {QStringLiteral("code_challenge"), codeChallenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
    };
    if (loginHint && !loginHint->isEmpty()) {
        parameters.append({QStringLiteral("login_hint"), *loginHint});
    }
    QByteArray query;
    for (const auto& [name, value] : parameters) {
        if (!query.isEmpty()) {
            query += '&';
        }
        query += name.toLatin1() + '=' + QUrl::toPercentEncoding(value);
    }
    return QUrl::fromEncoded(Endpoints::url(kGoogleAccountsEndpoint, kAuthorizationPath).toEncoded() + '?' +
                             query);
}

// --- The store ------------------------------------------------------------------------------------------

QCoro::Task<> GoogleOAuthManager::resetIfClientChanged() {
    co_await m_store.resetIfClientChanged(GoogleOAuthClient::current().clientId);
}

QCoro::Task<QStringList> GoogleOAuthManager::allAccounts() {
    QStringList accounts = co_await m_store.allAccounts();
    co_return accounts;
}

QCoro::Task<std::optional<OAuthToken>> GoogleOAuthManager::loadToken(QString email) {
    std::optional<OAuthToken> token = co_await m_store.loadToken(email);
    co_return token;
}

QCoro::Task<> GoogleOAuthManager::deleteToken(QString email) {
    // Counted before and after: a renewal or a read that overlaps the removal must not bring it back.
    ++m_tokenVersions[email];
    co_await m_store.deleteToken(email);
    ++m_tokenVersions[email];
}

QCoro::Task<> GoogleOAuthManager::storeToken(QString email, OAuthToken token) {
    co_await m_store.saveToken(email, token);
    ++m_tokenVersions[email];
}

// --- Access tokens --------------------------------------------------------------------------------------

QCoro::Task<QString> GoogleOAuthManager::validAccessToken(QString email) {
    QString token = co_await usableAccessToken(email, std::nullopt);
    co_return token;
}

QCoro::Task<QString> GoogleOAuthManager::renewAccessToken(QString email, QString rejected) {
    QString token = co_await usableAccessToken(email, rejected);
    co_return token;
}

QCoro::Task<QString> GoogleOAuthManager::usableAccessToken(QString email, std::optional<QString> rejected) {
    for (;;) {
        if (const std::shared_ptr<RefreshFlight> flight = m_refreshes.value(email)) {
            RefreshFlight::Awaitable awaitable{flight};
            QString accessToken = co_await awaitable;
            co_return accessToken;
        }
        const quint64 version = m_tokenVersions.value(email);
        const std::optional<OAuthToken> token = co_await m_store.loadToken(email);
        if (m_refreshes.contains(email) || m_tokenVersions.value(email) != version) {
            continue;  // renewed, replaced or removed while it was being read
        }
        if (!token) {
            throw OAuthError::noRefreshToken();
        }
        const bool usable =
            rejected ? token->access_token != *rejected
                     : token->expiry_date && nowMilliseconds() <= *token->expiry_date - kExpiryMarginMs;
        if (usable) {
            co_return token->access_token;
        }
        const auto flight = std::make_shared<RefreshFlight>();
        m_refreshes.insert(email, flight);
        try {
            const OAuthToken renewed = co_await refresh(email, *token);
            m_refreshes.remove(email);
            flight->complete(renewed.access_token);
            co_return renewed.access_token;
        } catch (...) {
            m_refreshes.remove(email);
            flight->complete(std::current_exception());
            throw;
        }
    }
}

QCoro::Task<OAuthToken> GoogleOAuthManager::refresh(QString email, OAuthToken token) {
    if (!token.refresh_token) {
        throw OAuthError::noRefreshToken();
    }
    const quint64 version = m_tokenVersions.value(email);
    const GoogleOAuthClient client = GoogleOAuthClient::current();
    const QList<std::pair<QString, QString>> form{
        {QStringLiteral("client_id"), client.clientId},
        {QStringLiteral("client_secret"), client.clientSecret},
        {QStringLiteral("refresh_token"), *token.refresh_token},
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
    };
    QNetworkReply* reply = postForm(Endpoints::url(kGoogleOAuth2Endpoint, kTokenPath), form);
    const HttpAnswer answer = co_await httpAnswerOf(reply);
    if (answer.status != 200) {
        throw OAuthError::tokenRefreshFailed(bodyTextOrUnknown(answer.body));
    }
    // The renewal keeps the stored token type; Google may hand out a new refresh token with it (the old
    // one then stops working).
    OAuthToken renewed = decodeTokenAnswer(answer.body, nowMilliseconds(), false);
    if (!renewed.refresh_token) {
        renewed.refresh_token = token.refresh_token;
    }
    if (!renewed.scope) {
        renewed.scope = token.scope;
    }
    renewed.token_type = token.token_type;
    if (m_tokenVersions.value(email) != version) {
        // Signed in anew or removed meanwhile: that stored state wins.
        co_return renewed;
    }
    try {
        co_await storeToken(email, renewed);
    } catch (const SecretStoreError& error) {
        SyncLog::log(QStringLiteral("トークンを更新しましたが、キーチェーンに保存できませんでした（%1）: %2")
                         .arg(email, error.detail()));
    }
    co_return renewed;
}

// --- Sign-in and profile --------------------------------------------------------------------------------

QCoro::Task<QString> GoogleOAuthManager::signIn(std::optional<QString> loginHint) {
    const GoogleOAuthClient client = GoogleOAuthClient::current();
    if (!client.isConfigured()) {
        throw GoogleClientNotConfiguredError();
    }
    // Without a keyring the token could not be kept: say so before the user goes through the browser.
    co_await m_store.checkAvailable();

    const QString state = Pkce::makeState();
    const QString codeVerifier = Pkce::makeCodeVerifier();
    const auto server = std::make_unique<LoopbackServer>(state);
    const quint16 port = co_await server->start();
    const QString redirectUri = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    const QUrl address = authorizationUrl(client.clientId, redirectUri, state,
                                          Pkce::codeChallengeS256(codeVerifier), loginHint);

    // Waiting before the browser opens, so that no redirect can come before the wait.
    QCoro::Task<QString> waiting = server->waitForCode();
    UrlOpener::shared().open(address);
    const QString code = co_await waiting;

    const OAuthToken token = co_await exchange(code, redirectUri, codeVerifier);
    const QString email = co_await fetchEmail(token.access_token);
    co_await storeToken(email, token);
    co_return email;
}

QCoro::Task<OAuthToken> GoogleOAuthManager::exchange(QString code, QString redirectUri,
                                                     QString codeVerifier) {
    const GoogleOAuthClient client = GoogleOAuthClient::current();
    // The verifier proves that this application asked for the code (the challenge went with the request).
    const QList<std::pair<QString, QString>> form{
        {QStringLiteral("code"), code},
        {QStringLiteral("client_id"), client.clientId},
        {QStringLiteral("client_secret"), client.clientSecret},
        {QStringLiteral("redirect_uri"), redirectUri},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code_verifier"), codeVerifier},
    };
    QNetworkReply* reply = postForm(Endpoints::url(kGoogleOAuth2Endpoint, kTokenPath), form);
    const HttpAnswer answer = co_await httpAnswerOf(reply);
    if (answer.status != 200) {
        throw OAuthError::badResponse(bodyTextOrUnknown(answer.body));
    }
    co_return decodeTokenAnswer(answer.body, nowMilliseconds());
}

OAuthToken GoogleOAuthManager::decodeTokenAnswer(const QByteArray& body, double nowMs, bool readsTokenType) {
    const QJsonObject object = answerObject(body);
    OAuthToken token;
    token.access_token = requiredText(object, QStringLiteral("access_token"));
    const double expiresIn = requiredNumber(object, QStringLiteral("expires_in"));
    token.refresh_token = optionalText(object, QStringLiteral("refresh_token"));
    token.scope = optionalText(object, QStringLiteral("scope"));
    if (readsTokenType) {
        token.token_type = optionalText(object, QStringLiteral("token_type"));
    }
    token.expiry_date = nowMs + expiresIn * 1000;
    if (!std::isfinite(*token.expiry_date)) {
        // No keyring record could hold it: it would read back without an expiry.
        throw CalendarAPIError::decode(QStringLiteral("\"expires_in\" is out of range"));
    }
    return token;
}

QCoro::Task<QString> GoogleOAuthManager::fetchEmail(QString accessToken) {
    // The status is not looked at: an error answer has no "email" and fails as unreadable.
    QNetworkReply* reply = getUserInfo(accessToken);
    const HttpAnswer answer = co_await httpAnswerOf(reply);
    co_return requiredText(answerObject(answer.body), QStringLiteral("email"));
}

QCoro::Task<OAuthManager::Profile> GoogleOAuthManager::fetchProfile(QString email) {
    const QString accessToken = co_await validAccessToken(email);
    QNetworkReply* reply = getUserInfo(accessToken);
    const HttpAnswer answer = co_await httpAnswerOf(reply);
    const QJsonObject object = answerObject(answer.body);
    co_return Profile{
        optionalText(object, QStringLiteral("email")).value_or(email),
        optionalText(object, QStringLiteral("name")), optionalText(object, QStringLiteral("given_name")),
        optionalText(object, QStringLiteral("family_name")), optionalText(object, QStringLiteral("picture"))};
}
