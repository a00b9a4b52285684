#pragma once

#include "foundation/endpoints.h"
#include "services/google_oauth_client.h"
#include "services/google_token_store.h"
#include "services/oauth_manager.h"
#include "services/oauth_token.h"

#include <QHash>
#include <QPointer>

#include <chrono>
#include <memory>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

// Google's authorisation page ("/o/oauth2/v2/auth"), token endpoint ("/token") and user-info endpoint
// ("/oauth2/v2/userinfo"): each a root address before the path. The scope identifiers never follow an
// override: they name Google's interfaces, not an address we talk to.
inline const Endpoint kGoogleAccountsEndpoint{QStringLiteral("GOOGLE_ACCOUNTS"),
                                              QStringLiteral("https://accounts.google.com")};
inline const Endpoint kGoogleOAuth2Endpoint{QStringLiteral("GOOGLE_OAUTH2"),
                                            QStringLiteral("https://oauth2.googleapis.com")};
inline const Endpoint kGoogleApisEndpoint{QStringLiteral("GOOGLE_APIS"),
                                          QStringLiteral("https://www.googleapis.com")};

// The token manager over Google's OAuth 2 endpoints for installed applications, the keyring and a
// loopback redirect. Lives on the main thread. Its operations may interleave while one waits for the
// keyring, the network or the browser; a token due for renewal is renewed once per account at a time.
class GoogleOAuthManager final : public OAuthManager {
public:
    static constexpr std::chrono::milliseconds kRequestTimeout{60000};
    // A stored access token is used while more than this is left of it.
    static constexpr qint64 kExpiryMarginMs = 60000;
    static inline const QString kScopeRoot = QStringLiteral("https://www.googleapis.com");

    explicit GoogleOAuthManager(SecretStore* secrets = nullptr);
    ~GoogleOAuthManager() override;
    GoogleOAuthManager(const GoogleOAuthManager&) = delete;
    GoogleOAuthManager& operator=(const GoogleOAuthManager&) = delete;

    QCoro::Task<> resetIfClientChanged() override;
    QCoro::Task<QStringList> allAccounts() override;
    // Fails at once with GoogleClientNotConfiguredError without a client identifier, and with
    // SecretStoreError when the keyring cannot be used (nothing could be stored).
    QCoro::Task<QString> signIn(std::optional<QString> loginHint) override;
    QCoro::Task<std::optional<OAuthToken>> loadToken(QString email) override;
    QCoro::Task<> deleteToken(QString email) override;
    // Throws OAuthError::noRefreshToken without a stored token, OAuthError::tokenRefreshFailed when Google
    // refuses the renewal, NetworkError when no answer came and CalendarAPIError::decode for an unreadable
    // one. A renewed token that cannot be stored is still returned (the failure is logged).
    QCoro::Task<QString> validAccessToken(QString email) override;
    QCoro::Task<QString> renewAccessToken(QString email, QString rejected) override;
    QCoro::Task<Profile> fetchProfile(QString email) override;

    // Renews `token` at the token endpoint and stores the renewed record.
    QCoro::Task<OAuthToken> refresh(QString email, OAuthToken token);
    // Trades an authorisation code for a new token record. Throws OAuthError::badResponse for any status
    // but 200, NetworkError and CalendarAPIError::decode.
    QCoro::Task<OAuthToken> exchange(QString code, QString redirectUri, QString codeVerifier);
    // The address the access token belongs to, as the user-info endpoint spells it.
    QCoro::Task<QString> fetchEmail(QString accessToken);

    // The authorisation page's address: the fixed parameters in their order, then "state",
    // "code_challenge", "code_challenge_method" and, for a hint that is not empty, "login_hint".
    [[nodiscard]] static QUrl authorizationUrl(const QString& clientId, const QString& redirectUri,
                                               const QString& state, const QString& codeChallenge,
                                               const std::optional<QString>& loginHint);
    // "key=value" items of a form body; every byte of a value but ASCII letters and digits is escaped.
    [[nodiscard]] static QStringList formEncode(const QList<std::pair<QString, QString>>& pairs);
    // The token record in the token endpoint's answer (a JSON object with a text "access_token" and a
    // number "expires_in", seconds from `nowMs`), its "refresh_token", "scope" and, when
    // `readsTokenType`, "token_type" where they are texts. Throws CalendarAPIError::decode for an answer
    // that is no such object or holds one of these keys with a value of another type.
    [[nodiscard]] static OAuthToken decodeTokenAnswer(const QByteArray& body, double nowMs,
                                                      bool readsTokenType = true);

private:
    struct RefreshFlight;

    // The stored access token while it is usable (not `rejected`; without it, not near its expiry),
    // else a renewed one; one renewal per account at a time.
    QCoro::Task<QString> usableAccessToken(QString email, std::optional<QString> rejected);
    QNetworkAccessManager& network();
    QNetworkReply* postForm(const QUrl& url, const QList<std::pair<QString, QString>>& pairs);
    QNetworkReply* getUserInfo(const QString& accessToken);
    // Saves a record and marks the account's stored token as changed.
    QCoro::Task<> storeToken(QString email, OAuthToken token);

    GoogleTokenStore m_store;
    QPointer<QNetworkAccessManager> m_network;
    QHash<QString, std::shared_ptr<RefreshFlight>> m_refreshes;  // by account: the renewal under way
    // By account: how often its stored token was replaced or removed by this manager, so that a read or
    // a renewal that overlapped such a change does not act on the old token.
    QHash<QString, quint64> m_tokenVersions;
};
