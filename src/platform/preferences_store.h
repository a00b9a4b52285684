#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The user-defaults store. Each key holds a JSON-like tree whose value types stay apart:
// bool, integer (qlonglong), real (double), text (QString), bytes (QByteArray), lists (QVariantList)
// and maps (QVariantMap) of any of these. Readers can therefore tell a stored number from a stored
// text, or bytes from text, as the settings rules need.
//
// Thread-safe; the file-backed store writes the whole tree at every change.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    [[nodiscard]] std::optional<QVariant> value(const QString& key) const;
    [[nodiscard]] bool contains(const QString& key) const;
    [[nodiscard]] QStringList keys() const;

    // Integers of every width are stored as qlonglong; a value of another type is refused (returns false).
    bool setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // Whether a value is made only of the types above, with finite reals only.
    [[nodiscard]] static bool isStorable(const QVariant& value);

    // The process-wide store: the JSON file in the config folder unless replaced (tests install an
    // in-memory one). setShared does not take ownership; nullptr restores the file store.
    static PreferencesStore& shared();
    static void setShared(PreferencesStore* store);

protected:
    PreferencesStore() = default;
    // Called with the lock held after every change.
    virtual void persist(const QVariantMap& tree) = 0;
    void replaceTree(QVariantMap tree);

private:
    mutable QMutex m_mutex;
    QVariantMap m_tree;
};

class InMemoryPreferencesStore final : public PreferencesStore {
public:
    InMemoryPreferencesStore() = default;

protected:
    void persist(const QVariantMap&) override {}
};

// preferences.json under the config folder, written atomically. A file that cannot be read as a
// preferences tree is copied aside once ("<name>.unreadable-<time>") before the first save over it.
class JsonFilePreferencesStore final : public PreferencesStore {
public:
    explicit JsonFilePreferencesStore(QString filePath);

    [[nodiscard]] const QString& filePath() const { return m_filePath; }
    [[nodiscard]] static QString defaultFilePath();

protected:
    void persist(const QVariantMap& tree) override;

private:
    QString m_filePath;
    bool m_unreadableOnDisk = false;
};

// The tagged JSON form of a stored value, used by the file store: {"bool": true}, {"int": 3},
// {"double": 0.5}, {"text": "..."}, {"bytes": "<base64>"}, {"list": [...]}, {"map": {...}}.
namespace PreferencesJson {
[[nodiscard]] QJsonValue encode(const QVariant& value);
[[nodiscard]] std::optional<QVariant> decode(const QJsonValue& json);
}  // namespace PreferencesJson
