#include "state/removed_old_records.h"

#include "models/strict_json.h"

namespace {

// The most records kept; the oldest go first.
constexpr qsizetype kMostKept = 1000;

}  // namespace

QJsonObject toJson(const RemovedOldRecord& record) {
    return {{QStringLiteral("account"), record.account},
            {QStringLiteral("calendarId"), record.calendarId},
            {QStringLiteral("seriesId"), record.seriesId},
            {QStringLiteral("id"), record.id}};
}

template <>
std::optional<RemovedOldRecord> fromJson<RemovedOldRecord>(const QJsonObject& object) {
    StrictJsonReader reader(object);
    RemovedOldRecord record{reader.text(QStringLiteral("account")), reader.text(QStringLiteral("calendarId")),
                            reader.text(QStringLiteral("seriesId")), reader.text(QStringLiteral("id"))};
    if (!reader.ok() || record.id.isEmpty()) {
        return std::nullopt;
    }
    return record;
}

RemovedOldRecords& RemovedOldRecords::of(QObject& state) {
    auto* removed = state.findChild<RemovedOldRecords*>(QString(), Qt::FindDirectChildrenOnly);
    if (!removed) {
        removed = new RemovedOldRecords(&state);
        removed->m_records = removed->m_file.load();
    }
    return *removed;
}

void RemovedOldRecords::add(const RemovedOldRecord& record) {
    if (m_records.contains(record)) {
        return;
    }
    m_records.append(record);
    if (m_records.size() > kMostKept) {
        m_records.remove(0, m_records.size() - kMostKept);
    }
    save();
}

QSet<QString> RemovedOldRecords::ofSeries(const QString& account, const QString& calendarId,
                                          const QString& seriesId) const {
    QSet<QString> ids;
    for (const RemovedOldRecord& record : m_records) {
        if (record.account == account && record.calendarId == calendarId && record.seriesId == seriesId) {
            ids.insert(record.id);
        }
    }
    return ids;
}

void RemovedOldRecords::forget(const QString& account, const QString& calendarId, const QStringList& ids) {
    const qsizetype removed = m_records.removeIf([&](const RemovedOldRecord& record) {
        return record.account == account && record.calendarId == calendarId && ids.contains(record.id);
    });
    if (removed > 0) {
        save();
    }
}

void RemovedOldRecords::save() {
    (void)m_file.save(m_records);  // a failure is logged where it happens
}
