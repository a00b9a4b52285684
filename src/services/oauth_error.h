#pragma once

#include "foundation/app_error.h"

#include <QString>

// Failures of the Google token manager and of the redirect listener of a browser sign-in.
class OAuthError : public AppError {
public:
    enum class Kind {
        badResponse,         // payload: what was wrong with the answer or the redirect
        tokenRefreshFailed,  // payload: the token endpoint's answer body
        noCode,
        noRefreshToken,
    };

    [[nodiscard]] static OAuthError badResponse(const QString& detail);
    [[nodiscard]] static OAuthError tokenRefreshFailed(const QString& body);
    [[nodiscard]] static OAuthError noCode();
    [[nodiscard]] static OAuthError noRefreshToken();

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The text of badResponse and tokenRefreshFailed; empty for the other kinds.
    [[nodiscard]] const QString& payload() const { return m_payload; }

private:
    OAuthError(Kind kind, QString payload, QString japanese, QString english);

    Kind m_kind;
    QString m_payload;
};
