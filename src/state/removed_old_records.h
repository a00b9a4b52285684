#pragma once

#include "foundation/record_coding.h"
#include "foundation/stored_record_list.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// A record left under a start its changed Google series no longer made, which this application removed
// once its occurrence stood at its place. Google keeps it, deleted, under that start for good: should a
// later change make the start again, the deleted record would hide the occurrence that lands there, though
// nobody deleted that occurrence.
struct RemovedOldRecord {
    QString account;
    QString calendarId;
    QString seriesId;
    QString id;

    bool operator==(const RemovedOldRecord&) const = default;
};

[[nodiscard]] QJsonObject toJson(const RemovedOldRecord& record);
template <>
std::optional<RemovedOldRecord> fromJson<RemovedOldRecord>(const QJsonObject& object);

// The records this application removed so, of one state object, kept in the file
// "google_removed_records.json" of the data folder so that they are known after a restart; the newest
// ones, up to a bound. Main thread only.
class RemovedOldRecords final : public QObject {
    Q_OBJECT

public:
    [[nodiscard]] static RemovedOldRecords& of(QObject& state);

    void add(const RemovedOldRecord& record);
    // Those of the series, by identifier.
    [[nodiscard]] QSet<QString> ofSeries(const QString& account, const QString& calendarId,
                                         const QString& seriesId) const;
    // They stand for an occurrence again (brought back, or written as another's): a deletion of them from
    // now on is somebody's.
    void forget(const QString& account, const QString& calendarId, const QStringList& ids);

private:
    using QObject::QObject;
    void save();

    StoredRecordList<RemovedOldRecord> m_file{StoredRecordFile{"google_removed_records.json"}};
    QList<RemovedOldRecord> m_records;
};
