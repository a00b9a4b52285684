#pragma once

#include "foundation/record_coding.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The stored token record of one Google account, also its JSON form in the keyring (keys are the field
// names; absent optionals are left out).
struct OAuthToken {
    QString access_token;
    std::optional<QString> refresh_token;
    std::optional<QString> scope;  // the granted scopes, space-separated, as Google returned them
    std::optional<QString> token_type;
    std::optional<double> expiry_date;  // milliseconds since 1970-01-01 00:00 UTC; may carry a fraction

    bool operator==(const OAuthToken&) const = default;
};

[[nodiscard]] QJsonObject toJson(const OAuthToken& token);
// Nothing unless "access_token" is a text; a missing or null optional key gives an absent field, a
// value of another type makes the whole record unreadable. Other keys are ignored.
template <>
[[nodiscard]] std::optional<OAuthToken> fromJson<OAuthToken>(const QJsonObject& object);

// The compact JSON text of the record, keys in field order.
[[nodiscard]] QByteArray encodeTokenRecord(const OAuthToken& token);
// Nothing when the bytes are not a JSON object holding a record.
[[nodiscard]] std::optional<OAuthToken> decodeTokenRecord(const QByteArray& bytes);
