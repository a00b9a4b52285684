/*
 * Checks row by row that each way of making the error sets its kind and payload and gives the
 * right Japanese and English text. Two of the factories take a payload, which both texts repeat
 * after a colon; the other two take none and give fixed sentences. Both languages are asked for
 * directly, so no interface language has to be set first.
 */
#include "services/oauth_error.h"

#include <gtest/gtest.h>

#include <vector>

namespace oauth_error_test {

namespace {

TEST(OAuthError, KindsPayloadsAndTexts) {
    struct Case {
        OAuthError error;
        OAuthError::Kind kind;
        QString payload;
        QString japanese;
        QString english;
    };
    const std::vector<Case> cases = {
        {OAuthError::badResponse(QStringLiteral("oauth error: access_denied")), OAuthError::Kind::badResponse,
         QStringLiteral("oauth error: access_denied"),
         QStringLiteral("サーバー応答が不正です: oauth error: access_denied"),
         QStringLiteral("The server response was not valid: oauth error: access_denied")},
        // A payload holding a conversion is inserted as it stands, not formatted again.
        {OAuthError::tokenRefreshFailed(QStringLiteral("{\"error\":\"invalid_grant %d %@\"}")),
         OAuthError::Kind::tokenRefreshFailed, QStringLiteral("{\"error\":\"invalid_grant %d %@\"}"),
         QStringLiteral("トークン更新に失敗しました: {\"error\":\"invalid_grant %d %@\"}"),
         QStringLiteral("The token could not be refreshed: {\"error\":\"invalid_grant %d %@\"}")},
        {OAuthError::noCode(), OAuthError::Kind::noCode, QString(),
         QStringLiteral("認証コードを取得できませんでした"),
         QStringLiteral("No authorization code was returned")},
        {OAuthError::noRefreshToken(), OAuthError::Kind::noRefreshToken, QString(),
         QStringLiteral("リフレッシュトークンがありません。再認証が必要です。"),
         QStringLiteral("There is no refresh token. Sign in again.")},
    };
    for (const Case& c : cases) {
        // The English texts all differ, so they tell which row failed.
        SCOPED_TRACE(c.english.toStdString());
        EXPECT_EQ(c.error.kind(), c.kind);
        // Qt compares a null string and an empty one as equal, so a payload that is merely empty
        // also matches QString().
        EXPECT_EQ(c.error.payload(), c.payload);
        EXPECT_EQ(c.error.japanese(), c.japanese);
        EXPECT_EQ(c.error.english(), c.english);
    }
}

}  // namespace

}  // namespace oauth_error_test
