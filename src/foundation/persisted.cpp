#include "foundation/persisted.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

std::optional<QVariant> stored(const PreferencesStore& store, const QString& key) {
    return store.value(key);
}

bool isType(const QVariant& value, QMetaType::Type type) {
    return value.typeId() == static_cast<int>(type);
}

// A stored number as a whole number in range, or nothing.
std::optional<qint64> storedWholeNumber(const QVariant& value) {
    if (isType(value, QMetaType::Bool)) {
        return value.toBool() ? 1 : 0;
    }
    if (isType(value, QMetaType::LongLong)) {
        return value.toLongLong();
    }
    if (isType(value, QMetaType::Double)) {
        const double number = value.toDouble();
        // 2^63 itself is out of range, hence the strict upper bound.
        if (std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0 &&
            number < 9223372036854775808.0) {
            return static_cast<qint64>(number);
        }
    }
    return std::nullopt;
}

}  // namespace

bool defaultsBool(const QString& key, bool defaultValue, const PreferencesStore& store) {
    const std::optional<QVariant> value = stored(store, key);
    if (!value) {
        return defaultValue;
    }
    if (isType(*value, QMetaType::Bool)) {
        return value->toBool();
    }
    const std::optional<qint64> number = storedWholeNumber(*value);
    if (number && (*number == 0 || *number == 1)) {
        return *number == 1;
    }
    return defaultValue;
}

qint64 defaultsInt(const QString& key, qint64 defaultValue, const PreferencesStore& store) {
    const std::optional<QVariant> value = stored(store, key);
    if (!value) {
        return defaultValue;
    }
    return storedWholeNumber(*value).value_or(defaultValue);
}

int PreferenceCoding<int>::read(const PreferencesStore& store, const QString& key, int defaultValue) {
    const qint64 value = defaultsInt(key, defaultValue, store);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return defaultValue;
    }
    return static_cast<int>(value);
}

double defaultsDouble(const QString& key, double defaultValue, const PreferencesStore& store) {
    const std::optional<QVariant> value = stored(store, key);
    if (!value) {
        return defaultValue;
    }
    if (isType(*value, QMetaType::Double)) {
        return value->toDouble();
    }
    if (isType(*value, QMetaType::Bool)) {
        return value->toBool() ? 1.0 : 0.0;
    }
    if (isType(*value, QMetaType::LongLong)) {
        const qlonglong integer = value->toLongLong();
        const double converted = static_cast<double>(integer);
        // Only integers a double holds exactly (2^63 is not a qlonglong, so that cast is never made).
        if (converted < 9223372036854775808.0 && static_cast<qlonglong>(converted) == integer) {
            return converted;
        }
    }
    return defaultValue;
}

std::optional<QString> defaultsString(const QString& key, const PreferencesStore& store) {
    const std::optional<QVariant> value = stored(store, key);
    if (!value) {
        return std::nullopt;
    }
    if (isType(*value, QMetaType::QString)) {
        return value->toString();
    }
    // The store gives the text of a stored number, as the platform's user defaults do.
    if (isType(*value, QMetaType::Bool)) {
        return value->toBool() ? QStringLiteral("1") : QStringLiteral("0");
    }
    if (isType(*value, QMetaType::LongLong)) {
        return QString::number(value->toLongLong());
    }
    if (isType(*value, QMetaType::Double)) {
        return QString::number(value->toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    return std::nullopt;
}

std::optional<QStringList> defaultsStringArray(const QString& key, const PreferencesStore& store) {
    const std::optional<QVariant> value = stored(store, key);
    if (!value || !isType(*value, QMetaType::QVariantList)) {
        return std::nullopt;
    }
    QStringList texts;
    for (const QVariant& element : value->toList()) {
        if (!isType(element, QMetaType::QString)) {
            return std::nullopt;
        }
        texts.append(element.toString());
    }
    return texts;
}

void PreferenceCoding<std::optional<QString>>::save(PreferencesStore& store, const QString& key,
                                                    const std::optional<QString>& value) {
    if (value) {
        store.setValue(key, *value);
    } else {
        store.remove(key);
    }
}

void PreferenceCoding<QStringList>::save(PreferencesStore& store, const QString& key,
                                         const QStringList& value) {
    QVariantList list;
    for (const QString& text : value) {
        list.append(text);
    }
    store.setValue(key, list);
}

QSet<QString> PreferenceCoding<QSet<QString>>::read(const PreferencesStore& store, const QString& key,
                                                    const QSet<QString>& defaultValue) {
    const std::optional<QStringList> texts = defaultsStringArray(key, store);
    return texts ? QSet<QString>(texts->cbegin(), texts->cend()) : defaultValue;
}

void PreferenceCoding<QSet<QString>>::save(PreferencesStore& store, const QString& key,
                                           const QSet<QString>& value) {
    PreferenceCoding<QStringList>::save(store, key, QStringList(value.cbegin(), value.cend()));
}
