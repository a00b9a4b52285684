#include "platform/preferences_store.h"

#include "foundation/app_paths.h"
#include "foundation/clock.h"
#include "foundation/private_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <cmath>
#include <memory>

namespace {

QVariant normalized(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::ULongLong:
        case QMetaType::ULong:
            return QVariant(value.toLongLong());
        case QMetaType::Float:
            return QVariant(value.toDouble());
        case QMetaType::QStringList: {
            QVariantList list;
            for (const QString& text : value.toStringList()) {
                list.append(text);
            }
            return list;
        }
        case QMetaType::QVariantList: {
            QVariantList list;
            for (const QVariant& element : value.toList()) {
                list.append(normalized(element));
            }
            return list;
        }
        case QMetaType::QVariantMap: {
            QVariantMap map;
            const QVariantMap source = value.toMap();
            for (auto it = source.begin(); it != source.end(); ++it) {
                map.insert(it.key(), normalized(it.value()));
            }
            return map;
        }
        default:
            return value;
    }
}

std::atomic<PreferencesStore*> g_sharedPreferences{nullptr};

}  // namespace

std::optional<QVariant> PreferencesStore::value(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const auto it = m_tree.constFind(key);
    if (it == m_tree.constEnd()) {
        return std::nullopt;
    }
    return it.value();
}

bool PreferencesStore::contains(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return m_tree.contains(key);
}

QStringList PreferencesStore::keys() const {
    QMutexLocker lock(&m_mutex);
    return m_tree.keys();
}

bool PreferencesStore::setValue(const QString& key, const QVariant& value) {
    const QVariant stored = normalized(value);
    if (!isStorable(stored)) {
        return false;
    }
    QMutexLocker lock(&m_mutex);
    m_tree.insert(key, stored);
    persist(m_tree);
    return true;
}

void PreferencesStore::remove(const QString& key) {
    QMutexLocker lock(&m_mutex);
    if (m_tree.remove(key) > 0) {
        persist(m_tree);
    }
}

bool PreferencesStore::isStorable(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::LongLong:
        case QMetaType::QString:
        case QMetaType::QByteArray:
            return true;
        case QMetaType::Double:
            // JSON has no NaN or infinity: such a value would be written as null and lost on reading.
            return std::isfinite(value.toDouble());
        case QMetaType::QVariantList:
            for (const QVariant& element : value.toList()) {
                if (!isStorable(element)) {
                    return false;
                }
            }
            return true;
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            for (auto it = map.begin(); it != map.end(); ++it) {
                if (!isStorable(it.value())) {
                    return false;
                }
            }
            return true;
        }
        default:
            return false;
    }
}

void PreferencesStore::replaceTree(QVariantMap tree) {
    QMutexLocker lock(&m_mutex);
    m_tree = std::move(tree);
}

PreferencesStore& PreferencesStore::shared() {
    if (PreferencesStore* store = g_sharedPreferences.load()) {
        return *store;
    }
    static JsonFilePreferencesStore fileStore(JsonFilePreferencesStore::defaultFilePath());
    return fileStore;
}

void PreferencesStore::setShared(PreferencesStore* store) {
    g_sharedPreferences.store(store);
}

namespace PreferencesJson {

QJsonValue encode(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
            return QJsonObject{{QStringLiteral("bool"), value.toBool()}};
        case QMetaType::LongLong:
            return QJsonObject{{QStringLiteral("int"), value.toLongLong()}};
        case QMetaType::Double:
            return QJsonObject{{QStringLiteral("double"), value.toDouble()}};
        case QMetaType::QString:
            return QJsonObject{{QStringLiteral("text"), value.toString()}};
        case QMetaType::QByteArray:
            return QJsonObject{
                {QStringLiteral("bytes"), QString::fromLatin1(value.toByteArray().toBase64())}};
        case QMetaType::QVariantList: {
            QJsonArray array;
            for (const QVariant& element : value.toList()) {
                array.append(encode(element));
            }
            return QJsonObject{{QStringLiteral("list"), array}};
        }
        case QMetaType::QVariantMap: {
            QJsonObject object;
            const QVariantMap map = value.toMap();
            for (auto it = map.begin(); it != map.end(); ++it) {
                object.insert(it.key(), encode(it.value()));
            }
            return QJsonObject{{QStringLiteral("map"), object}};
        }
        default:
            return QJsonValue();
    }
}

std::optional<QVariant> decode(const QJsonValue& json) {
    if (!json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = json.toObject();
    if (object.size() != 1) {
        return std::nullopt;
    }
    const QString tag = object.begin().key();
    const QJsonValue inner = object.begin().value();
    if (tag == QLatin1String("bool") && inner.isBool()) {
        return QVariant(inner.toBool());
    }
    if (tag == QLatin1String("int") && inner.isDouble()) {
        return QVariant(static_cast<qlonglong>(inner.toInteger()));
    }
    if (tag == QLatin1String("double") && inner.isDouble()) {
        return QVariant(inner.toDouble());
    }
    if (tag == QLatin1String("text") && inner.isString()) {
        return QVariant(inner.toString());
    }
    if (tag == QLatin1String("bytes") && inner.isString()) {
        auto decoded = QByteArray::fromBase64Encoding(inner.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            return std::nullopt;
        }
        return QVariant(*decoded);
    }
    if (tag == QLatin1String("list") && inner.isArray()) {
        QVariantList list;
        for (const QJsonValue& element : inner.toArray()) {
            auto decoded = decode(element);
            if (!decoded) {
                return std::nullopt;
            }
            list.append(*decoded);
        }
        return list;
    }
    if (tag == QLatin1String("map") && inner.isObject()) {
        QVariantMap map;
        const QJsonObject entries = inner.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            auto decoded = decode(it.value());
            if (!decoded) {
                return std::nullopt;
            }
            map.insert(it.key(), *decoded);
        }
        return map;
    }
    return std::nullopt;
}

}  // namespace PreferencesJson

JsonFilePreferencesStore::JsonFilePreferencesStore(QString filePath, Access access)
    : m_filePath(std::move(filePath)), m_savesRefused(access == Access::readOnly) {
    QFile file(m_filePath);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        copyAside(true);
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        copyAside(true);
        return;
    }
    QVariantMap tree;
    bool keysLost = false;
    const QJsonObject root = document.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (auto decoded = PreferencesJson::decode(it.value())) {
            tree.insert(it.key(), *decoded);
        } else {
            keysLost = true;  // one unreadable key must not cost the others
        }
    }
    replaceTree(std::move(tree));
    if (keysLost) {
        copyAside(false);
    }
}

void JsonFilePreferencesStore::copyAside(bool wholeFile) {
    if (m_savesRefused) {
        return;  // read-only: the file stays as it is anyway
    }
    const QString aside = m_filePath + QStringLiteral(".unreadable-") +
                          Clock::shared().now().toUTC().toString(QStringLiteral("yyyyMMddHHmmss"));
    // A copy takes its source's mode, which an earlier version may have left readable by others.
    const bool copied = QFile::copy(m_filePath, aside);
    if (copied) {
        PrivateFiles::restrictToOwner(aside);
    }
    m_readProblem = PreferencesReadProblem{wholeFile, copied ? aside : QString()};
    // Without a copy, the file stays as it is: what could not be read is not lost.
    m_savesRefused = !copied;
}

QString JsonFilePreferencesStore::defaultFilePath() {
    return AppPaths::configDirectory() + QStringLiteral("/preferences.json");
}

void JsonFilePreferencesStore::persist(const QVariantMap& tree) {
    if (m_savesRefused) {
        return;
    }
    PrivateFiles::makeOwnFolder(QFileInfo(m_filePath).absolutePath());
    QJsonObject root;
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        root.insert(it.key(), PreferencesJson::encode(it.value()));
    }
    PrivateFiles::writeAtomically(m_filePath, QJsonDocument(root).toJson(QJsonDocument::Indented));
}
