#pragma once

#include <QString>

// Proof Key for Code Exchange (RFC 7636) and the "state" value of an OAuth authorisation request.
namespace Pkce {

// A fresh code verifier: 32 bytes from the system's secure random source in unpadded base64url,
// 43 characters of the unreserved set (the length RFC 7636 recommends).
[[nodiscard]] QString makeCodeVerifier();

// The S256 challenge of a verifier: unpadded base64url of the SHA-256 of its ASCII bytes.
[[nodiscard]] QString codeChallengeS256(const QString& verifier);

// A fresh "state" value: 24 secure random bytes in unpadded base64url, 32 characters.
[[nodiscard]] QString makeState();

}  // namespace Pkce
