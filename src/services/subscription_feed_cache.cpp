#include "services/subscription_feed_cache.h"

#include "foundation/app_paths.h"
#include "foundation/private_files.h"
#include "foundation/sync_log.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QSet>

namespace {

// A feed may be as large as a fetch takes; a file larger than that is no text this program wrote.
constexpr qint64 kLargestKeptText = 64LL * 1024 * 1024;

// Saves and removals of the fetches' workers and the main thread, one at a time; the subscriptions removed
// in this run, whose fetches may still end after the removal and must not keep their text.
QMutex s_lock;
QSet<QString> s_removed;

QString cacheFolder() {
    return AppPaths::cacheDirectory() + QStringLiteral("/subscriptions");
}

QString cachePath(const QString& subscriptionId) {
    const QByteArray digest =
        QCryptographicHash::hash(subscriptionId.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return cacheFolder() + QLatin1Char('/') + QString::fromLatin1(digest) + QStringLiteral(".ics");
}

}  // namespace

namespace SubscriptionFeedCache {

void save(const QString& subscriptionId, const QString& text) {
    const QMutexLocker locked(&s_lock);
    if (s_removed.contains(subscriptionId)) {
        return;
    }
    if (!PrivateFiles::makeOwnFolder(cacheFolder())) {
        SyncLog::log(QStringLiteral("購読のキャッシュフォルダを作れませんでした: ") + cacheFolder());
        return;
    }
    if (const std::optional<QString> failure =
            PrivateFiles::writeAtomically(cachePath(subscriptionId), text.toUtf8())) {
        SyncLog::log(QStringLiteral("購読のキャッシュを書けませんでした: ") + *failure);
    }
}

std::optional<QString> load(const QString& subscriptionId) {
    QFile file(cachePath(subscriptionId));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestKeptText) {
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
}

bool exists(const QString& subscriptionId) {
    return QFile::exists(cachePath(subscriptionId));
}

void remove(const QString& subscriptionId) {
    const QMutexLocker locked(&s_lock);
    s_removed.insert(subscriptionId);
    QFile::remove(cachePath(subscriptionId));
}

}  // namespace SubscriptionFeedCache
