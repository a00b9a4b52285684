#pragma once

#include "foundation/record_coding.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reads the fields of one JSON record strictly: a missing required key, a value of the wrong JSON type
// or a text that is no raw value marks the whole record as failed; nothing gets a default. A missing or
// null optional key reads as absent, but a present optional of the wrong type fails like a required
// one. Keys the record does not declare are never looked at.
//
//     StrictJsonReader reader(object);
//     GoogleAccount account{reader.text("email"), reader.text("displayName")};
//     if (!reader.ok()) return std::nullopt;
//
// (Braced initialisers are evaluated in order, so the fields are read in declaration order.)
class StrictJsonReader {
public:
    explicit StrictJsonReader(const QJsonObject& object) : m_object(object) {}

    [[nodiscard]] bool ok() const { return m_ok; }

    QString text(const QString& key);
    bool flag(const QString& key);
    qint64 integer(const QString& key);
    double number(const QString& key);
    QStringList textList(const QString& key);

    std::optional<QString> optionalText(const QString& key);
    std::optional<double> optionalNumber(const QString& key);

    template <RawValueEnum E>
    E rawValue(const QString& key) {
        const QString raw = text(key);
        if (!m_ok) {
            return E{};
        }
        return orFail(fromRaw<E>(raw));
    }

    template <RawValueEnum E>
    std::optional<E> optionalRawValue(const QString& key) {
        const std::optional<QString> raw = optionalText(key);
        if (!raw) {
            return std::nullopt;
        }
        const std::optional<E> value = fromRaw<E>(*raw);
        if (!value) {
            m_ok = false;
        }
        return value;
    }

private:
    QJsonValue required(const QString& key);
    // The value of an optional key, or undefined when it is missing or null.
    [[nodiscard]] QJsonValue present(const QString& key) const;

    template <typename T>
    T orFail(const std::optional<T>& value) {
        if (!value) {
            m_ok = false;
            return T{};
        }
        return *value;
    }

    QJsonObject m_object;
    bool m_ok = true;
};

// Writing: every field is written; an absent optional leaves its key out (never null).
namespace StrictJsonWriter {

template <typename T>
void putOptional(QJsonObject& object, const QString& key, const std::optional<T>& value) {
    if (value) {
        object.insert(key, *value);
    }
}

[[nodiscard]] QJsonArray textArray(const QStringList& texts);

}  // namespace StrictJsonWriter
