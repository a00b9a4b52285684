#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// What reading a stored preferences file met when it could not be read as it was.
struct PreferencesReadProblem {
    bool wholeFile = false;  // nothing could be read (else only some keys)
    QString copyPath;        // where the file was copied aside; empty when that failed
};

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

    // Set when the stored file could not be read as it was: the start-up reports it.
    [[nodiscard]] virtual std::optional<PreferencesReadProblem> readProblem() const { return std::nullopt; }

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
// preferences tree, whole or in part, is copied aside ("<name>.unreadable-<time>") when it is read; when
// that copy fails, nothing is saved over it while this store lives.
class JsonFilePreferencesStore final : public PreferencesStore {
public:
    // A read-only store (an older file read for its values) neither copies nor writes its file.
    enum class Access { readWrite, readOnly };

    explicit JsonFilePreferencesStore(QString filePath, Access access = Access::readWrite);

    [[nodiscard]] const QString& filePath() const { return m_filePath; }
    [[nodiscard]] static QString defaultFilePath();
    [[nodiscard]] std::optional<PreferencesReadProblem> readProblem() const override { return m_readProblem; }

protected:
    void persist(const QVariantMap& tree) override;

private:
    void copyAside(bool wholeFile);

    QString m_filePath;
    std::optional<PreferencesReadProblem> m_readProblem;
    bool m_savesRefused = false;  // read-only, or an unreadable file that could not be copied aside
};

// The tagged JSON form of a stored value, used by the file store: {"bool": true}, {"int": 3},
// {"double": 0.5}, {"text": "..."}, {"bytes": "<base64>"}, {"list": [...]}, {"map": {...}}.
namespace PreferencesJson {
[[nodiscard]] QJsonValue encode(const QVariant& value);
[[nodiscard]] std::optional<QVariant> decode(const QJsonValue& json);
}  // namespace PreferencesJson
