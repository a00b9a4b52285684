#include "foundation/stored_record_list.h"

#include "foundation/app_paths.h"
#include "foundation/clock.h"
#include "foundation/private_files.h"
#include "foundation/sync_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

StoredRecordListStorage::StoredRecordListStorage(QString key, PreferencesStore& store)
    : m_key(std::move(key)), m_store(&store) {}

StoredRecordListStorage::StoredRecordListStorage(StoredRecordFile file)
    : m_key(QFileInfo(file.fileName).completeBaseName()), m_fileName(std::move(file.fileName)) {}

QString StoredRecordListStorage::filePath() const {
    return QDir(AppPaths::appSupportDirectory()).filePath(m_fileName);
}

std::optional<QVariant> StoredRecordListStorage::readStored() const {
    if (m_store) {
        return m_store->value(m_key);
    }
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        if (file.exists()) {
            SyncLog::log(QStringLiteral("%1 を開けません: %2").arg(m_fileName, file.errorString()));
        }
        return std::nullopt;
    }
    return QVariant(file.readAll());
}

QList<QJsonValue> StoredRecordListStorage::readElements() {
    m_inspected = true;
    m_foundList = false;
    m_unreadable.clear();
    m_undecodable.reset();

    const std::optional<QVariant> stored = readStored();
    if (!stored) {
        return {};
    }
    if (stored->typeId() == QMetaType::QByteArray) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(stored->toByteArray(), &error);
        if (error.error == QJsonParseError::NoError && document.isArray()) {
            m_foundList = true;
            const QJsonArray array = document.array();
            return QList<QJsonValue>(array.cbegin(), array.cend());
        }
    } else if (stored->typeId() == QMetaType::QVariantList) {
        m_foundList = true;
        QList<QJsonValue> elements;
        for (const QVariant& element : stored->toList()) {
            elements.append(QJsonValue::fromVariant(element));
        }
        return elements;
    }
    m_undecodable = *stored;
    SyncLog::log(
        QStringLiteral("保存された %1 を一覧として読めません（保存するときに recovered フォルダへ写します）")
            .arg(m_key));
    return {};
}

void StoredRecordListStorage::keepUnreadable(const QJsonValue& element, qsizetype index) {
    m_unreadable.append(element);
    SyncLog::log(QStringLiteral("保存された %1 の %2 番目の項目を読めないため、表示せずにそのまま残します")
                     .arg(m_key)
                     .arg(index + 1));
}

std::optional<QString> StoredRecordListStorage::writeElements(QJsonArray records) {
    copyAsideOnce();
    for (const QJsonValue& element : m_unreadable) {
        records.append(element);
    }
    const QByteArray bytes = QJsonDocument(records).toJson(QJsonDocument::Compact);
    if (m_store) {
        m_store->setValue(m_key, bytes);
        return std::nullopt;
    }
    if (const std::optional<QString> reason = PrivateFiles::writeAtomically(filePath(), bytes)) {
        SyncLog::log(QStringLiteral("%1 を保存できませんでした: %2").arg(m_fileName, *reason));
        return reason;
    }
    return std::nullopt;
}

void StoredRecordListStorage::copyAsideOnce() {
    if (!m_undecodable) {
        return;
    }
    const QVariant value = *m_undecodable;
    m_undecodable.reset();

    const QByteArray content = value.typeId() == QMetaType::QByteArray
                                   ? value.toByteArray()
                                   : QJsonDocument(PreferencesJson::encode(value).toObject()).toJson();
    const QDir folder(AppPaths::appSupportDirectory() + QStringLiteral("/recovered"));
    const QString stamp = Clock::shared().now().toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = folder.filePath(QStringLiteral("%1-%2.json").arg(m_key, stamp));
    for (int suffix = 2; QFile::exists(path); ++suffix) {
        path = folder.filePath(QStringLiteral("%1-%2-%3.json").arg(m_key, stamp).arg(suffix));
    }
    if (!PrivateFiles::makeFolder(folder.path()) || PrivateFiles::writeAtomically(path, content)) {
        SyncLog::log(QStringLiteral("読めなかった %1 を %2 に写せませんでした").arg(m_key, path));
        return;
    }
    m_recoveredCopyPath = path;
    SyncLog::log(QStringLiteral("読めなかった %1 を %2 に写しました").arg(m_key, path));
}
