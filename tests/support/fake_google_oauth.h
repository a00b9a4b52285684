#pragma once

#include "support/fake_http_server.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// Google's OAuth 2 endpoints for installed applications, served by the fake Google server on its own port
// (point DAYMOSAIC_GOOGLE_ACCOUNTS_URL, DAYMOSAIC_GOOGLE_OAUTH2_URL and DAYMOSAIC_GOOGLE_APIS_URL at its
// address):
// - "GET /o/oauth2/v2/auth": the consent page. The user who consents is chosen beforehand (signingInUser);
//   the page answers at once with a 302 to the request's loopback "redirect_uri" carrying "state" (when
//   sent) and a fresh one-time "code", or "error=access_denied" when consent is refused.
// - "POST /token": the code exchange (client, redirect address and PKCE verifier checked against the
//   authorisation) and refreshes; answers can be scripted per refresh token.
// - "GET /oauth2/v2/userinfo": the user of a bearer access token.
// Errors take Google's shapes: {"error": "invalid_grant", "error_description": ...} from the token
// endpoint, {"error": {"code": 401, ...}} from the user-info endpoint.
class FakeGoogleOAuth {
public:
    static inline const QString kClientId =
        QStringLiteral("1234567890123-fakeclientfakeclientfakeclient12.apps.googleusercontent.com");
    static inline const QString kClientSecret = QStringLiteral("GOCSPX-fakesecretfakesecretfakesecr");
    static constexpr int kExpiresInSeconds = 3599;

    struct User {
        QString email;
        std::optional<QString> name;
        std::optional<QString> givenName;
        std::optional<QString> familyName;
        std::optional<QString> picture;
    };

    // What the authorisation page received, and what it decided.
    struct Authorization {
        QList<std::pair<QString, QString>> query;  // decoded, in the order sent
        QString code;                              // empty when no code was issued
        [[nodiscard]] std::optional<QString> value(const QString& name) const;
    };

    // `onAccessTokenIssued` learns every access token handed out, with its user.
    explicit FakeGoogleOAuth(
        std::function<void(const QString& email, const QString& accessToken)> onAccessTokenIssued = {});

    // Answers the requests to the three endpoints; nothing for any other path.
    std::optional<ScriptedResponse> handle(const RecordedRequest& request);

    // --- Users and consent --------------------------------------------------------------------------------
    void addUser(User user);
    // The user who consents on the next authorisation pages (a user must have been added).
    void setSigningInUser(const QString& email) { m_signingInUser = email; }
    // The user presses "Cancel" on the next authorisation page.
    void refuseNextConsent() { m_refuseNextConsent = true; }
    [[nodiscard]] const QList<Authorization>& authorizations() const { return m_authorizations; }

    // --- Tokens -------------------------------------------------------------------------------------------
    // A refresh token of `email` as a completed sign-in would have left it, and a valid access token.
    QString grantRefreshToken(const QString& email);
    QString grantAccessToken(const QString& email);
    // The next refresh with `refreshToken` hands out a new refresh token as well and revokes this one.
    void rotateOnNextRefresh(const QString& refreshToken) { m_rotating.insert(refreshToken); }
    // Refreshes with `refreshToken` fail with "invalid_grant" from now on.
    void revoke(const QString& refreshToken) { m_refreshTokens.remove(refreshToken); }
    // The next refresh with `refreshToken` gets this answer as it stands, and changes nothing.
    void answerNextRefresh(const QString& refreshToken, ScriptedResponse response);
    // Token answers (exchange and refresh) come after this delay.
    void setTokenDelay(int milliseconds) { m_tokenDelayMs = milliseconds; }

    // Refresh requests received for `refreshToken`, and every token request by grant type.
    [[nodiscard]] int refreshCount(const QString& refreshToken) const {
        return m_refreshCounts.value(refreshToken);
    }
    [[nodiscard]] int tokenRequestCount(const QString& grantType) const {
        return m_grantCounts.value(grantType);
    }
    // The refresh token currently valid for `email` (the last one handed out), or empty.
    [[nodiscard]] QString currentRefreshToken(const QString& email) const;

private:
    struct IssuedCode {
        QString email;
        QString clientId;
        QString redirectUri;
        std::optional<QString> codeChallenge;
        QString challengeMethod;
        bool used = false;
    };

    ScriptedResponse authorize(const RecordedRequest& request);
    ScriptedResponse token(const RecordedRequest& request);
    ScriptedResponse exchangeCode(const QMap<QString, QString>& form);
    ScriptedResponse refresh(const QMap<QString, QString>& form);
    ScriptedResponse userInfo(const RecordedRequest& request);
    QString issueAccessToken(const QString& email);
    QString newToken(const QString& prefix);

    std::function<void(const QString&, const QString&)> m_onAccessTokenIssued;
    QMap<QString, User> m_users;  // by e-mail
    std::optional<QString> m_signingInUser;
    bool m_refuseNextConsent = false;
    QList<Authorization> m_authorizations;
    QHash<QString, IssuedCode> m_codes;
    QHash<QString, QString> m_accessTokens;   // token -> e-mail
    QHash<QString, QString> m_refreshTokens;  // token -> e-mail
    QSet<QString> m_rotating;
    QHash<QString, ScriptedResponse> m_scriptedRefreshes;
    QHash<QString, int> m_refreshCounts;
    QHash<QString, int> m_grantCounts;
    int m_tokenDelayMs = 0;
    int m_serial = 0;
};
