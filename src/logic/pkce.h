#pragma once

#include <QString>
#include <QUrl>

// Proof Key for Code Exchange (RFC 7636) and the "state" value of an OAuth authorisation request.
namespace Pkce {

// A fresh code verifier: 32 bytes from the system's secure random source in unpadded base64url,
// 43 characters of the unreserved set (the length RFC 7636 recommends).
[[nodiscard]] QString makeCodeVerifier();

// The S256 challenge of a verifier: unpadded base64url of the SHA-256 of its ASCII bytes.
[[nodiscard]] QString codeChallengeS256(const QString& verifier);

// A fresh "state" value: 24 secure random bytes in unpadded base64url, 32 characters.
[[nodiscard]] QString makeState();

// The 66 unreserved characters of RFC 3986, in the order A-Z, a-z, 0-9, "-", ".", "_", "~".
inline constexpr char kUnreservedAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

}  // namespace Pkce

// `length` characters drawn independently and uniformly from the unreserved alphabet with the system's
// secure random source; 0 (or less) gives the empty text.
[[nodiscard]] QString pkceRandomString(qsizetype length);

// Zoom's authorisation page (the address of its "/oauth/authorize") with exactly the items
// "response_type" = "code", "client_id", "redirect_uri", "code_challenge", "code_challenge_method" =
// "S256" and "state", in this order, each value percent-encoded. No scope is asked for.
[[nodiscard]] QUrl zoomAuthorizeURL(const QUrl& authorizePage, const QString& clientId,
                                    const QString& redirectUri, const QString& challenge,
                                    const QString& state);
