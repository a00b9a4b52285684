#include "models/strict_json.h"

#include <cmath>

QJsonValue StrictJsonReader::required(const QString& key) {
    const auto found = m_object.constFind(key);
    if (found == m_object.constEnd()) {
        m_ok = false;
        return QJsonValue(QJsonValue::Undefined);
    }
    return found.value();
}

QJsonValue StrictJsonReader::present(const QString& key) const {
    const auto found = m_object.constFind(key);
    if (found == m_object.constEnd() || found.value().isNull()) {
        return QJsonValue(QJsonValue::Undefined);
    }
    return found.value();
}

QString StrictJsonReader::text(const QString& key) {
    const QJsonValue value = required(key);
    if (!value.isString()) {
        m_ok = false;
        return {};
    }
    return value.toString();
}

bool StrictJsonReader::flag(const QString& key) {
    const QJsonValue value = required(key);
    if (!value.isBool()) {
        m_ok = false;
        return false;
    }
    return value.toBool();
}

namespace {

// A JSON number that is a whole number within range; 1.5 is no integer.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong) {
        return variant.toLongLong();
    }
    const double number = value.toDouble();
    // 2^63 itself is out of range, hence the strict upper bound.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -9223372036854775808.0 ||
        number >= 9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

}  // namespace

qint64 StrictJsonReader::integer(const QString& key) {
    return orFail(wholeNumber(required(key)));
}

double StrictJsonReader::number(const QString& key) {
    const QJsonValue value = required(key);
    if (!value.isDouble()) {
        m_ok = false;
        return 0;
    }
    return value.toDouble();
}

QStringList StrictJsonReader::textList(const QString& key) {
    const QJsonValue value = required(key);
    if (!value.isArray()) {
        m_ok = false;
        return {};
    }
    QStringList texts;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString()) {
            m_ok = false;
            return {};
        }
        texts.append(element.toString());
    }
    return texts;
}

std::optional<QString> StrictJsonReader::optionalText(const QString& key) {
    const QJsonValue value = present(key);
    if (value.isUndefined()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        m_ok = false;
        return std::nullopt;
    }
    return value.toString();
}

std::optional<double> StrictJsonReader::optionalNumber(const QString& key) {
    const QJsonValue value = present(key);
    if (value.isUndefined()) {
        return std::nullopt;
    }
    if (!value.isDouble()) {
        m_ok = false;
        return std::nullopt;
    }
    return value.toDouble();
}

namespace StrictJsonWriter {

QJsonArray textArray(const QStringList& texts) {
    return QJsonArray::fromStringList(texts);
}

}  // namespace StrictJsonWriter
