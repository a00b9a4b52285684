#include "foundation/preferences_migration.h"

#include <QFileInfo>

#include <cstdio>

namespace {

// The platform's own entries and the migration flags themselves.
bool isExcludedKey(const QString& key) {
    return key.startsWith(QLatin1String("NS")) || key.startsWith(QLatin1String("com.apple.")) ||
           key.startsWith(QLatin1String("daymosaic.migrated"));
}

}  // namespace

const QString PreferencesMigration::kDoneKey = QStringLiteral("daymosaic.migratedToDaymosaicMacDomain");

PreferencesMigration::PreferencesMigration(PreferencesStore& store, QString legacyFolder)
    : m_store(store), m_legacyFolder(std::move(legacyFolder)) {}

const QStringList& PreferencesMigration::legacyDomains() {
    static const QStringList domains = {QStringLiteral("jp.quenbrook.daymosaic"),
                                        QStringLiteral("com.kesuno.daymosaic")};
    return domains;
}

QString PreferencesMigration::defaultLegacyFolder() {
    return QFileInfo(JsonFilePreferencesStore::defaultFilePath()).absolutePath();
}

QVariantMap PreferencesMigration::legacyValues(const QString& domain) const {
    // Only read: neither written nor copied aside when it cannot be read.
    const JsonFilePreferencesStore legacy(
        m_legacyFolder + QLatin1Char('/') + domain + QStringLiteral(".json"),
        JsonFilePreferencesStore::Access::readOnly);
    QVariantMap values;
    for (const QString& key : legacy.keys()) {
        if (auto value = legacy.value(key)) {
            values.insert(key, *value);
        }
    }
    return values;
}

std::optional<QString> PreferencesMigration::run() {
    if (m_store.value(kDoneKey) == std::optional<QVariant>(true)) {
        return std::nullopt;
    }
    QStringList sources;
    int copied = 0;
    for (const QString& domain : legacyDomains()) {
        const QVariantMap values = legacyValues(domain);
        if (values.isEmpty()) {
            continue;
        }
        sources.append(domain);
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (isExcludedKey(it.key()) || m_store.contains(it.key())) {
                continue;
            }
            if (m_store.setValue(it.key(), it.value())) {
                ++copied;
            }
        }
    }
    m_store.setValue(kDoneKey, true);
    if (sources.isEmpty()) {
        return std::nullopt;
    }
    const QString line = QStringLiteral("[PreferencesMigration] ") + sources.join(QStringLiteral(", ")) +
                         QStringLiteral(" から ") + QString::number(copied) +
                         QStringLiteral(" 件の設定を引き継ぎました");
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
    return line;
}
