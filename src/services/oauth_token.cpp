#include "services/oauth_token.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The key's value when it is a text; nothing when missing or null; throws for any other type.
struct WrongType {};

std::optional<QString> tokenText(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        throw WrongType{};
    }
    return value.toString();
}

std::optional<double> tokenNumber(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isDouble()) {
        throw WrongType{};
    }
    return value.toDouble();
}

// One JSON value as compact text, by way of a one-element array.
QByteArray jsonText(const QJsonValue& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

}  // namespace

QJsonObject toJson(const OAuthToken& token) {
    QJsonObject object{{QStringLiteral("access_token"), token.access_token}};
    if (token.refresh_token) {
        object.insert(QStringLiteral("refresh_token"), *token.refresh_token);
    }
    if (token.scope) {
        object.insert(QStringLiteral("scope"), *token.scope);
    }
    if (token.token_type) {
        object.insert(QStringLiteral("token_type"), *token.token_type);
    }
    if (token.expiry_date) {
        object.insert(QStringLiteral("expiry_date"), *token.expiry_date);
    }
    return object;
}

template <>
std::optional<OAuthToken> fromJson<OAuthToken>(const QJsonObject& object) {
    const QJsonValue accessToken = object.value(QStringLiteral("access_token"));
    if (!accessToken.isString()) {
        return std::nullopt;
    }
    try {
        return OAuthToken{accessToken.toString(), tokenText(object, QStringLiteral("refresh_token")),
                          tokenText(object, QStringLiteral("scope")),
                          tokenText(object, QStringLiteral("token_type")),
                          tokenNumber(object, QStringLiteral("expiry_date"))};
    } catch (const WrongType&) {
        return std::nullopt;
    }
}

QByteArray encodeTokenRecord(const OAuthToken& token) {
    QByteArray text = "{\"access_token\":" + jsonText(token.access_token);
    const auto append = [&text](const char* key, const QJsonValue& value) {
        text += ",\"" + QByteArray(key) + "\":" + jsonText(value);
    };
    if (token.refresh_token) {
        append("refresh_token", *token.refresh_token);
    }
    if (token.scope) {
        append("scope", *token.scope);
    }
    if (token.token_type) {
        append("token_type", *token.token_type);
    }
    if (token.expiry_date) {
        append("expiry_date", *token.expiry_date);
    }
    return text + '}';
}

std::optional<OAuthToken> decodeTokenRecord(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return fromJson<OAuthToken>(document.object());
}
