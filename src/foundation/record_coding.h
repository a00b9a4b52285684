#pragma once

#include <QJsonObject>
#include <QString>

#include <concepts>
#include <optional>

// Enumerations with text raw values: `QString toRaw(E)` is overloaded per enumeration, and
// `fromRaw<E>(text)` is specialised per enumeration; it gives the case whose raw value equals the text
// exactly, else nothing.
template <typename E>
[[nodiscard]] std::optional<E> fromRaw(const QString& raw);

template <typename E>
concept RawValueEnum = std::is_enum_v<E> && requires(E value, const QString& text) {
    { toRaw(value) } -> std::convertible_to<QString>;
    { fromRaw<E>(text) } -> std::same_as<std::optional<E>>;
};

// Records with a JSON form: `QJsonObject toJson(const T&)` is overloaded per record, and
// `fromJson<T>(object)` is specialised per record; it gives nothing when the object does not hold the
// record (a required key missing, a value of the wrong type).
template <typename T>
[[nodiscard]] std::optional<T> fromJson(const QJsonObject& object);

template <typename T>
concept JsonRecord = requires(const T& record, const QJsonObject& object) {
    { toJson(record) } -> std::same_as<QJsonObject>;
    { fromJson<T>(object) } -> std::same_as<std::optional<T>>;
};
