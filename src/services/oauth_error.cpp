#include "services/oauth_error.h"

#include "foundation/printf_format.h"

OAuthError::OAuthError(Kind kind, QString payload, QString japanese, QString english)
    : AppError(std::move(japanese), std::move(english)), m_kind(kind), m_payload(std::move(payload)) {}

OAuthError OAuthError::badResponse(const QString& detail) {
    return OAuthError(Kind::badResponse, detail,
                      formatPrintf(QStringLiteral("サーバー応答が不正です: %@"), {detail}),
                      formatPrintf(QStringLiteral("The server response was not valid: %@"), {detail}));
}

OAuthError OAuthError::tokenRefreshFailed(const QString& body) {
    return OAuthError(Kind::tokenRefreshFailed, body,
                      formatPrintf(QStringLiteral("トークン更新に失敗しました: %@"), {body}),
                      formatPrintf(QStringLiteral("The token could not be refreshed: %@"), {body}));
}

OAuthError OAuthError::noCode() {
    return OAuthError(Kind::noCode, {}, QStringLiteral("認証コードを取得できませんでした"),
                      QStringLiteral("No authorization code was returned"));
}

OAuthError OAuthError::noRefreshToken() {
    return OAuthError(Kind::noRefreshToken, {},
                      QStringLiteral("リフレッシュトークンがありません。再認証が必要です。"),
                      QStringLiteral("There is no refresh token. Sign in again."));
}
