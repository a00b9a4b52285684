#pragma once

#include "foundation/record_coding.h"
#include "platform/preferences_store.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// A list kept in a JSON file of its own instead of under a preferences key: `fileName` inside the data
// folder, looked up at every read and write (the folder is created when missing).
struct StoredRecordFile {
    QString fileName;
};

// The untyped part of StoredRecordList: the stored value, the elements it could not read and the copy
// of a value that is no list at all.
class StoredRecordListStorage {
public:
    // The preferences key, or for a file its name without ".json"; names the recovered copy.
    [[nodiscard]] const QString& key() const { return m_key; }
    // Whether the last read found a stored list (possibly empty); false when nothing was stored or the
    // stored value is no list.
    [[nodiscard]] bool foundList() const { return m_foundList; }
    // The raw JSON of the elements that did not read as records, in stored order; they are written back
    // unchanged after the records on every save.
    [[nodiscard]] const QList<QJsonValue>& unreadableElements() const { return m_unreadable; }
    // Where the unreadable stored value was copied, once it has been (empty before).
    [[nodiscard]] const QString& recoveredCopyPath() const { return m_recoveredCopyPath; }

protected:
    StoredRecordListStorage(QString key, PreferencesStore& store);
    explicit StoredRecordListStorage(StoredRecordFile file);

    // The stored elements; forgets what the previous read kept. A value that is neither bytes holding a
    // JSON array nor a list gives no elements and is held for the copy made before the first save.
    [[nodiscard]] QList<QJsonValue> readElements();
    void keepUnreadable(const QJsonValue& element, qsizetype index);
    [[nodiscard]] bool hasRead() const { return m_inspected; }
    // Writes the records followed by the kept elements as bytes holding a JSON array. Never refused; a
    // file is replaced atomically, and a write that fails leaves the old file whole and gives the
    // reason.
    std::optional<QString> writeElements(QJsonArray records);

private:
    void copyAsideOnce();
    [[nodiscard]] QString filePath() const;
    [[nodiscard]] std::optional<QVariant> readStored() const;

    QString m_key;
    PreferencesStore* m_store = nullptr;  // null for a file
    QString m_fileName;
    bool m_inspected = false;
    bool m_foundList = false;
    std::optional<QVariant> m_undecodable;
    QList<QJsonValue> m_unreadable;
    QString m_recoveredCopyPath;
};

// A list of records stored under one preferences key as bytes holding a JSON array ("calendarSets",
// "calendarSubscriptions"), or in a JSON file of its own ("design_templates.json"). Decoded element by
// element, so one element that this version cannot read hides only itself, and saving never erases what could
// not be read:
// - unreadable elements are kept as raw JSON and written back unchanged after the records;
// - a stored value that is no list at all is copied once to <data folder>/recovered/<key>-<time>.json
//   before the first save over it.
template <JsonRecord T>
class StoredRecordList : public StoredRecordListStorage {
public:
    explicit StoredRecordList(QString key, PreferencesStore& store = PreferencesStore::shared())
        : StoredRecordListStorage(std::move(key), store) {}
    explicit StoredRecordList(StoredRecordFile file) : StoredRecordListStorage(std::move(file)) {}

    [[nodiscard]] QList<T> load() {
        QList<T> records;
        const QList<QJsonValue> elements = readElements();
        for (qsizetype index = 0; index < elements.size(); ++index) {
            const QJsonValue& element = elements.at(index);
            const std::optional<T> record =
                element.isObject() ? fromJson<T>(element.toObject()) : std::nullopt;
            if (record) {
                records.append(*record);
            } else {
                keepUnreadable(element, index);
            }
        }
        return records;
    }

    // Nothing on success, else why the write failed (only a file can fail).
    std::optional<QString> save(const QList<T>& records) {
        if (!hasRead()) {
            (void)load();  // saving without reading first must still keep what cannot be read
        }
        QJsonArray array;
        for (const T& record : records) {
            array.append(toJson(record));
        }
        return writeElements(std::move(array));
    }
};
