#include "support/fake_google_oauth.h"

#include "logic/pkce.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

const QByteArray kAuthorizationPath = "/o/oauth2/v2/auth";
const QByteArray kTokenPath = "/token";
const QByteArray kUserInfoPath = "/oauth2/v2/userinfo";

// Pairs of a query or a form body in their order; "+" is a space.
QList<std::pair<QString, QString>> formPairs(const QByteArray& encoded) {
    QList<std::pair<QString, QString>> pairs;
    for (QByteArray item : encoded.split('&')) {
        if (item.isEmpty()) {
            continue;
        }
        item.replace('+', ' ');
        const qsizetype equals = item.indexOf('=');
        const QByteArray name = equals < 0 ? item : item.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : item.mid(equals + 1);
        pairs.append({QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return pairs;
}

// The token endpoint's error shape.
ScriptedResponse tokenError(int status, const QString& error, const QString& description) {
    return jsonAnswer(status,
                      {{QStringLiteral("error"), error}, {QStringLiteral("error_description"), description}});
}

ScriptedResponse page(int status, const QByteArray& text) {
    ScriptedResponse response;
    response.status = status;
    response.body = "<!doctype html><html><body>" + text + "</body></html>";
    response.contentType = "text/html; charset=utf-8";
    return response;
}

bool isLoopbackRedirect(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("http") &&
           (url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("localhost")) &&
           url.port() > 0;
}

}  // namespace

std::optional<QString> FakeGoogleOAuth::Authorization::value(const QString& name) const {
    for (const auto& [key, value] : query) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

FakeGoogleOAuth::FakeGoogleOAuth(std::function<void(const QString&, const QString&)> onAccessTokenIssued)
    : m_onAccessTokenIssued(std::move(onAccessTokenIssued)) {}

std::optional<ScriptedResponse> FakeGoogleOAuth::handle(const RecordedRequest& request) {
    const qsizetype questionMark = request.target.indexOf('?');
    const QByteArray path = questionMark < 0 ? request.target : request.target.left(questionMark);
    if (path == kAuthorizationPath && request.method == "GET") {
        return authorize(request);
    }
    if (path == kTokenPath && request.method == "POST") {
        ScriptedResponse response = token(request);
        response.delayMs = std::max(response.delayMs, m_tokenDelayMs);
        return response;
    }
    if (path == kUserInfoPath && request.method == "GET") {
        return userInfo(request);
    }
    return std::nullopt;
}

void FakeGoogleOAuth::addUser(User user) {
    const QString email = user.email;
    m_users.insert(email, std::move(user));
}

QString FakeGoogleOAuth::newToken(const QString& prefix) {
    return prefix + QString::number(++m_serial);
}

QString FakeGoogleOAuth::issueAccessToken(const QString& email) {
    const QString accessToken = newToken(QStringLiteral("ya29.fake-access-"));
    m_accessTokens.insert(accessToken, email);
    if (m_onAccessTokenIssued) {
        m_onAccessTokenIssued(email, accessToken);
    }
    return accessToken;
}

QString FakeGoogleOAuth::grantRefreshToken(const QString& email) {
    if (!m_users.contains(email)) {
        ADD_FAILURE() << "FakeGoogleOAuth: no user " << email.toStdString();
    }
    const QString refreshToken = newToken(QStringLiteral("1//fake-refresh-"));
    m_refreshTokens.insert(refreshToken, email);
    return refreshToken;
}

QString FakeGoogleOAuth::grantAccessToken(const QString& email) {
    if (!m_users.contains(email)) {
        ADD_FAILURE() << "FakeGoogleOAuth: no user " << email.toStdString();
    }
    return issueAccessToken(email);
}

void FakeGoogleOAuth::answerNextRefresh(const QString& refreshToken, ScriptedResponse response) {
    m_scriptedRefreshes.insert(refreshToken, std::move(response));
}

QString FakeGoogleOAuth::currentRefreshToken(const QString& email) const {
    QString latest;
    int latestSerial = -1;
    for (auto it = m_refreshTokens.cbegin(); it != m_refreshTokens.cend(); ++it) {
        const int serial = it.key().section(QLatin1Char('-'), -1).toInt();
        if (it.value() == email && serial > latestSerial) {
            latest = it.key();
            latestSerial = serial;
        }
    }
    return latest;
}

ScriptedResponse FakeGoogleOAuth::authorize(const RecordedRequest& request) {
    const qsizetype questionMark = request.target.indexOf('?');
    Authorization authorization;
    authorization.query = formPairs(questionMark < 0 ? QByteArray() : request.target.mid(questionMark + 1));
    m_authorizations.append(authorization);
    Authorization& recorded = m_authorizations.last();

    if (recorded.value(QStringLiteral("client_id")) != kClientId) {
        return page(401, "Error 401: invalid_client");
    }
    const QString redirectUri = recorded.value(QStringLiteral("redirect_uri")).value_or(QString());
    if (!isLoopbackRedirect(redirectUri)) {
        return page(400, "Error 400: redirect_uri_mismatch");
    }
    if (recorded.value(QStringLiteral("response_type")) != QLatin1String("code") ||
        !recorded.value(QStringLiteral("scope"))) {
        return page(400, "Error 400: invalid_request");
    }
    const std::optional<QString> challenge = recorded.value(QStringLiteral("code_challenge"));
    const QString method =
        recorded.value(QStringLiteral("code_challenge_method")).value_or(QStringLiteral("plain"));
    if (challenge && method != QLatin1String("S256") && method != QLatin1String("plain")) {
        return page(400, "Error 400: invalid_request");
    }

    QList<std::pair<QString, QString>> answer;
    if (const std::optional<QString> state = recorded.value(QStringLiteral("state"))) {
        answer.append({QStringLiteral("state"), *state});
    }
    if (m_refuseNextConsent || !m_signingInUser || !m_users.contains(*m_signingInUser)) {
        m_refuseNextConsent = false;
        answer.append({QStringLiteral("error"), QStringLiteral("access_denied")});
    } else {
        recorded.code = QStringLiteral("4/0Afake-code-") + QString::number(++m_serial);
        m_codes.insert(recorded.code, {*m_signingInUser, kClientId, redirectUri, challenge, method, false});
        answer.append({QStringLiteral("code"), recorded.code});
        answer.append({QStringLiteral("scope"), *recorded.value(QStringLiteral("scope"))});
        answer.append({QStringLiteral("authuser"), QStringLiteral("0")});
        answer.append({QStringLiteral("prompt"), QStringLiteral("consent")});
    }
    QByteArray location = redirectUri.toUtf8() + '?';
    for (const auto& [name, value] : answer) {
        location +=
            (location.endsWith('?') ? "" : "&") + name.toUtf8() + '=' + QUrl::toPercentEncoding(value);
    }
    ScriptedResponse response = page(302, "Moved");
    response.headers.append(std::pair<QByteArray, QByteArray>("Location", location));
    return response;
}

ScriptedResponse FakeGoogleOAuth::token(const RecordedRequest& request) {
    if (!request.header("content-type").startsWith("application/x-www-form-urlencoded")) {
        return tokenError(400, QStringLiteral("invalid_request"), QStringLiteral("Bad Request"));
    }
    QMap<QString, QString> form;
    for (const auto& [name, value] : formPairs(request.body)) {
        if (form.contains(name)) {
            return tokenError(400, QStringLiteral("invalid_request"), QStringLiteral("Duplicate parameter"));
        }
        form.insert(name, value);
    }
    const QString grantType = form.value(QStringLiteral("grant_type"));
    ++m_grantCounts[grantType];
    if (grantType == QLatin1String("refresh_token")) {
        const QString refreshToken = form.value(QStringLiteral("refresh_token"));
        ++m_refreshCounts[refreshToken];
        if (const auto scripted = m_scriptedRefreshes.find(refreshToken);
            scripted != m_scriptedRefreshes.end()) {
            ScriptedResponse response = scripted.value();
            m_scriptedRefreshes.erase(scripted);
            return response;
        }
    }
    if (form.value(QStringLiteral("client_id")) != kClientId ||
        form.value(QStringLiteral("client_secret")) != kClientSecret) {
        return tokenError(401, QStringLiteral("invalid_client"), QStringLiteral("Unauthorized"));
    }
    if (grantType == QLatin1String("authorization_code")) {
        return exchangeCode(form);
    }
    if (grantType == QLatin1String("refresh_token")) {
        return refresh(form);
    }
    return tokenError(400, QStringLiteral("unsupported_grant_type"),
                      QStringLiteral("Invalid grant_type: ") + grantType);
}

ScriptedResponse FakeGoogleOAuth::exchangeCode(const QMap<QString, QString>& form) {
    const auto found = m_codes.find(form.value(QStringLiteral("code")));
    if (found == m_codes.end() || found->used) {
        return tokenError(400, QStringLiteral("invalid_grant"), QStringLiteral("Bad Request"));
    }
    IssuedCode& issued = found.value();
    issued.used = true;
    if (form.value(QStringLiteral("redirect_uri")) != issued.redirectUri) {
        return tokenError(400, QStringLiteral("redirect_uri_mismatch"), QStringLiteral("Bad Request"));
    }
    if (issued.codeChallenge) {
        const std::optional<QString> verifier =
            form.contains(QStringLiteral("code_verifier"))
                ? std::optional(form.value(QStringLiteral("code_verifier")))
                : std::nullopt;
        if (!verifier) {
            return tokenError(400, QStringLiteral("invalid_grant"), QStringLiteral("Missing code verifier."));
        }
        const QString expected =
            issued.challengeMethod == QLatin1String("S256") ? Pkce::codeChallengeS256(*verifier) : *verifier;
        if (expected != *issued.codeChallenge) {
            return tokenError(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid code verifier."));
        }
    }
    const QString refreshToken = grantRefreshToken(issued.email);
    return jsonAnswer(
        200,
        {{QStringLiteral("access_token"), issueAccessToken(issued.email)},
         {QStringLiteral("expires_in"), kExpiresInSeconds},
         {QStringLiteral("refresh_token"), refreshToken},
         {QStringLiteral("scope"), QStringLiteral("https://www.googleapis.com/auth/calendar "
                                                  "https://www.googleapis.com/auth/userinfo.email "
                                                  "https://www.googleapis.com/auth/userinfo.profile openid")},
         {QStringLiteral("token_type"), QStringLiteral("Bearer")},
         {QStringLiteral("id_token"), QStringLiteral("eyJhbGciOiJSUzI1NiJ9.fake.signature")}});
}

ScriptedResponse FakeGoogleOAuth::refresh(const QMap<QString, QString>& form) {
    const QString refreshToken = form.value(QStringLiteral("refresh_token"));
    const auto found = m_refreshTokens.find(refreshToken);
    if (found == m_refreshTokens.end()) {
        return tokenError(400, QStringLiteral("invalid_grant"),
                          QStringLiteral("Token has been expired or revoked."));
    }
    const QString email = found.value();
    QJsonObject answer{
        {QStringLiteral("access_token"), issueAccessToken(email)},
        {QStringLiteral("expires_in"), kExpiresInSeconds},
        {QStringLiteral("scope"), QStringLiteral("https://www.googleapis.com/auth/calendar "
                                                 "https://www.googleapis.com/auth/userinfo.email "
                                                 "https://www.googleapis.com/auth/userinfo.profile openid")},
        {QStringLiteral("token_type"), QStringLiteral("Bearer")}};
    if (m_rotating.remove(refreshToken)) {
        m_refreshTokens.remove(refreshToken);
        answer.insert(QStringLiteral("refresh_token"), grantRefreshToken(email));
    }
    return jsonAnswer(200, answer);
}

ScriptedResponse FakeGoogleOAuth::userInfo(const RecordedRequest& request) {
    const QByteArray authorization = request.header("authorization");
    const QString accessToken =
        authorization.toLower().startsWith("bearer ") ? QString::fromUtf8(authorization.mid(7)) : QString();
    const auto found = m_accessTokens.constFind(accessToken);
    if (accessToken.isEmpty() || found == m_accessTokens.cend() || !m_users.contains(found.value())) {
        ScriptedResponse response = jsonAnswer(
            401, {{QStringLiteral("error"),
                   QJsonObject{{QStringLiteral("code"), 401},
                               {QStringLiteral("message"),
                                QStringLiteral(
                                    "Request is missing required authentication credential. Expected OAuth 2 "
                                    "access token, login cookie or other valid authentication credential.")},
                               {QStringLiteral("status"), QStringLiteral("UNAUTHENTICATED")}}}});
        response.headers.append(std::pair<QByteArray, QByteArray>(
            "WWW-Authenticate", R"(Bearer realm="https://accounts.google.com/")"));
        return response;
    }
    const User& user = m_users[found.value()];
    QJsonObject answer{
        {QStringLiteral("id"), QStringLiteral("10000000000000000000") + QString::number(user.email.size())},
        {QStringLiteral("email"), user.email},
        {QStringLiteral("verified_email"), true}};
    const auto put = [&answer](const char* key, const std::optional<QString>& value) {
        if (value) {
            answer.insert(QLatin1String(key), *value);
        }
    };
    put("name", user.name);
    put("given_name", user.givenName);
    put("family_name", user.familyName);
    put("picture", user.picture);
    return jsonAnswer(200, answer);
}
