#pragma once

#include "foundation/record_coding.h"
#include "platform/preferences_store.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <concepts>
#include <functional>
#include <optional>
#include <utility>

// Typed reads of settings. A stored value of another type never converts: a text is no number, a
// number is a flag only when it is 0 or 1, an integer only when whole and in range, a double only when
// the double holds it exactly. Anything else (or nothing stored) gives the default.
[[nodiscard]] bool defaultsBool(const QString& key, bool defaultValue,
                                const PreferencesStore& store = PreferencesStore::shared());
[[nodiscard]] qint64 defaultsInt(const QString& key, qint64 defaultValue,
                                 const PreferencesStore& store = PreferencesStore::shared());
[[nodiscard]] double defaultsDouble(const QString& key, double defaultValue,
                                    const PreferencesStore& store = PreferencesStore::shared());
// The stored text, or the text of a stored number; nothing for any other value.
[[nodiscard]] std::optional<QString> defaultsString(
    const QString& key, const PreferencesStore& store = PreferencesStore::shared());
// The stored list when every element is a text; nothing otherwise (a list holding one number included).
[[nodiscard]] std::optional<QStringList> defaultsStringArray(
    const QString& key, const PreferencesStore& store = PreferencesStore::shared());

// How a setting's value type is read from and saved to the store.
template <typename T>
struct PreferenceCoding;

template <>
struct PreferenceCoding<bool> {
    static bool read(const PreferencesStore& store, const QString& key, bool defaultValue) {
        return defaultsBool(key, defaultValue, store);
    }
    static void save(PreferencesStore& store, const QString& key, bool value) { store.setValue(key, value); }
};

template <>
struct PreferenceCoding<qint64> {
    static qint64 read(const PreferencesStore& store, const QString& key, qint64 defaultValue) {
        return defaultsInt(key, defaultValue, store);
    }
    static void save(PreferencesStore& store, const QString& key, qint64 value) {
        store.setValue(key, static_cast<qlonglong>(value));
    }
};

template <>
struct PreferenceCoding<int> {
    static int read(const PreferencesStore& store, const QString& key, int defaultValue);
    static void save(PreferencesStore& store, const QString& key, int value) {
        store.setValue(key, static_cast<qlonglong>(value));
    }
};

template <>
struct PreferenceCoding<double> {
    static double read(const PreferencesStore& store, const QString& key, double defaultValue) {
        return defaultsDouble(key, defaultValue, store);
    }
    static void save(PreferencesStore& store, const QString& key, double value) {
        store.setValue(key, value);
    }
};

template <>
struct PreferenceCoding<QString> {
    static QString read(const PreferencesStore& store, const QString& key, const QString& defaultValue) {
        return defaultsString(key, store).value_or(defaultValue);
    }
    static void save(PreferencesStore& store, const QString& key, const QString& value) {
        store.setValue(key, value);
    }
};

// An absent text removes the key.
template <>
struct PreferenceCoding<std::optional<QString>> {
    static std::optional<QString> read(const PreferencesStore& store, const QString& key,
                                       const std::optional<QString>& defaultValue) {
        const std::optional<QString> stored = defaultsString(key, store);
        return stored ? stored : defaultValue;
    }
    static void save(PreferencesStore& store, const QString& key, const std::optional<QString>& value);
};

template <>
struct PreferenceCoding<QStringList> {
    static QStringList read(const PreferencesStore& store, const QString& key,
                            const QStringList& defaultValue) {
        return defaultsStringArray(key, store).value_or(defaultValue);
    }
    static void save(PreferencesStore& store, const QString& key, const QStringList& value);
};

// Saved as a list of its members in no particular order.
template <>
struct PreferenceCoding<QSet<QString>> {
    static QSet<QString> read(const PreferencesStore& store, const QString& key,
                              const QSet<QString>& defaultValue);
    static void save(PreferencesStore& store, const QString& key, const QSet<QString>& value);
};

// Enumerations are stored as their raw value texts (Japanese for those the user sees); a stored text
// that is no raw value reads as the default.
template <RawValueEnum E>
struct PreferenceCoding<E> {
    static E read(const PreferencesStore& store, const QString& key, E defaultValue) {
        const std::optional<QString> stored = defaultsString(key, store);
        return stored ? fromRaw<E>(*stored).value_or(defaultValue) : defaultValue;
    }
    static void save(PreferencesStore& store, const QString& key, E value) {
        store.setValue(key, toRaw(value));
    }
};

template <typename T>
concept PreferenceValue = requires(const PreferencesStore& reader, PreferencesStore& writer,
                                   const QString& key, const T& value) {
    { PreferenceCoding<T>::read(reader, key, value) } -> std::convertible_to<T>;
    PreferenceCoding<T>::save(writer, key, value);
};

// One persisted setting of `Owner` (the application state object): the value in memory, its key, the
// operation that saves it, and an optional hook run after every assignment with the previous value.
// Reading never touches the store; every assignment saves at once, even of the value already held.
//
// Hooks and the will-change notification may be member functions of the owner:
//     Persisted<bool, AppState>::load("showWeather", true, &AppState::showWeatherChanged,
//                                     &AppState::settingWillChange)
template <PreferenceValue T, typename Owner>
class Persisted {
public:
    using Saver = std::function<void(const T& value, const QString& key)>;
    using ChangeHook = std::function<void(Owner& owner, const T& previous)>;
    using WillChange = std::function<void(Owner& owner)>;

    Persisted(T value, QString key, Saver saver, ChangeHook onChange = {}, WillChange willChange = {})
        : m_value(std::move(value)),
          m_key(std::move(key)),
          m_saver(std::move(saver)),
          m_onChange(std::move(onChange)),
          m_willChange(std::move(willChange)) {}

    // The stored value under `key` read with the rules of T (the default when there is none or it does
    // not convert), saved back into the same store.
    [[nodiscard]] static Persisted load(const QString& key, const T& defaultValue, ChangeHook onChange = {},
                                        WillChange willChange = {},
                                        PreferencesStore& store = PreferencesStore::shared()) {
        return Persisted(PreferenceCoding<T>::read(store, key, defaultValue), key, saverFor(store),
                         std::move(onChange), std::move(willChange));
    }

    [[nodiscard]] static Saver saverFor(PreferencesStore& store) {
        return [&store](const T& value, const QString& key) { PreferenceCoding<T>::save(store, key, value); };
    }

    [[nodiscard]] const T& value() const { return m_value; }
    [[nodiscard]] const QString& key() const { return m_key; }
    [[nodiscard]] bool hasChangeHook() const { return static_cast<bool>(m_onChange); }

    // Announces the change, takes the value, saves it, then runs the hook with the previous value; the
    // hook finds the new value already in place.
    void assign(T newValue, Owner& owner) {
        T previous = m_value;
        if (m_willChange) {
            m_willChange(owner);
        }
        m_value = std::move(newValue);
        m_saver(m_value, m_key);
        if (m_onChange) {
            m_onChange(owner, previous);
        }
    }

private:
    T m_value;
    QString m_key;
    Saver m_saver;
    ChangeHook m_onChange;
    WillChange m_willChange;
};
