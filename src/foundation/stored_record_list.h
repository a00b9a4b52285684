#pragma once

#include "foundation/record_coding.h"
#include "platform/preferences_store.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The untyped part of StoredRecordList: the stored value, the elements it could not read and the copy
// of a value that is no list at all.
class StoredRecordListStorage {
public:
    [[nodiscard]] const QString& key() const { return m_key; }
    // The raw JSON of the elements that did not read as records, in stored order; they are written back
    // unchanged after the records on every save.
    [[nodiscard]] const QList<QJsonValue>& unreadableElements() const { return m_unreadable; }
    // Where the unreadable stored value was copied, once it has been (empty before).
    [[nodiscard]] const QString& recoveredCopyPath() const { return m_recoveredCopyPath; }

protected:
    StoredRecordListStorage(QString key, PreferencesStore& store);

    // The stored elements; forgets what the previous read kept. A value that is neither bytes holding a
    // JSON array nor a list gives no elements and is held for the copy made before the first save.
    [[nodiscard]] QList<QJsonValue> readElements();
    void keepUnreadable(const QJsonValue& element, qsizetype index);
    [[nodiscard]] bool hasRead() const { return m_inspected; }
    // Writes the records followed by the kept elements as bytes holding a JSON array. Never refused.
    void writeElements(QJsonArray records);

private:
    void copyAsideOnce();

    QString m_key;
    PreferencesStore& m_store;
    bool m_inspected = false;
    std::optional<QVariant> m_undecodable;
    QList<QJsonValue> m_unreadable;
    QString m_recoveredCopyPath;
};

// A list of records stored under one preferences key as bytes holding a JSON array ("calendarSets",
// "calendarSubscriptions"). Decoded element by element, so one element that this version cannot read
// hides only itself, and saving never erases what could not be read:
// - unreadable elements are kept as raw JSON and written back unchanged after the records;
// - a stored value that is no list at all is copied once to <data folder>/recovered/<key>-<time>.json
//   before the first save over it.
template <JsonRecord T>
class StoredRecordList : public StoredRecordListStorage {
public:
    explicit StoredRecordList(QString key, PreferencesStore& store = PreferencesStore::shared())
        : StoredRecordListStorage(std::move(key), store) {}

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

    void save(const QList<T>& records) {
        if (!hasRead()) {
            (void)load();  // saving without reading first must still keep what cannot be read
        }
        QJsonArray array;
        for (const T& record : records) {
            array.append(toJson(record));
        }
        writeElements(std::move(array));
    }
};
