// The background files and travel mode as operations of the state; the work is the background
// controller's.
#include "foundation/clock.h"
#include "foundation/private_files.h"
#include "logic/auto_background.h"
#include "platform/preferences_store.h"
#include "state/app_state.h"
#include "state/background_controller.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>

QString AppState::backgroundsDirectory() {
    // Asked for at every name check and file operation: the folder is made once for each home.
    static QMutex lock;
    static QString made;
    const QString folder = appSupportDirectory() + QStringLiteral("/backgrounds");
    const QMutexLocker locked(&lock);
    if (folder != made && PrivateFiles::makeFolder(folder)) {
        made = folder;
    }
    return folder;
}

std::optional<QString> AppState::existingBackgroundName(const std::optional<QString>& name) {
    if (!name || !isSafeBackgroundName(*name) ||
        !QFileInfo(QDir(backgroundsDirectory()).filePath(*name)).isFile()) {
        return std::nullopt;
    }
    return name;
}

void AppState::importBackgroundImage(const QString& sourcePath) {
    backgrounds().importBackgroundImage(*this, sourcePath);
}

QCoro::Task<bool> AppState::applyStockImage(StockImage image, bool markAsAuto) {
    return backgrounds().applyStockImage(*this, std::move(image), markAsAuto);
}

QCoro::Task<bool> AppState::applyStockVideo(StockVideo video, bool silent, bool markAsAuto) {
    return backgrounds().applyStockVideo(*this, std::move(video), silent, markAsAuto);
}

void AppState::startBackgroundCleanup(QStringList keepNames, int maxFiles, qint64 maxTotalBytes) {
    for (const QString& key :
         {QStringLiteral("backgroundImagePath"), QStringLiteral("backgroundVideoPath"),
          QStringLiteral("preTravelBackgroundImagePath"), QStringLiteral("preTravelBackgroundVideoPath")}) {
        if (const std::optional<QString> name = defaultsString(key, preferences())) {
            keepNames.append(*name);
        }
    }
    // A saved look brings its picture back when applied: the picture stays while the look is kept.
    for (const DesignTemplate& look : designTemplates.value()) {
        if (look.backgroundImagePath) {
            keepNames.append(*look.backgroundImagePath);
        }
    }
    BackgroundController* controller = &backgrounds();
    (void)QtConcurrent::run([controller, keepNames, maxFiles, maxTotalBytes] {
        controller->cleanBackgroundCache(keepNames, maxFiles, maxTotalBytes);
    });
}

void AppState::recordAutoRefreshTime(const QString& bucket) {
    lastAutoRefresh = Clock::shared().now();
    lastAutoBucket = bucket;
    preferences().setValue(QStringLiteral("lastAutoRefresh"), lastAutoRefresh.toMSecsSinceEpoch() / 1000.0);
    preferences().setValue(QStringLiteral("lastAutoBucket"), bucket);
}

void AppState::toggleTravelTaste(const QString& id) {
    QStringList tastes = travelTastes.value();
    if (!tastes.removeOne(id)) {
        tastes.append(id);
    }
    travelTastes = tastes;
}

void AppState::recordAutoBackground(const QStringList& tags, const QString& bucket) {
    currentAutoTags = tags;
    recordAutoRefreshTime(bucket);
    hasAutoBackground = true;
    bool liked = false;
    for (const QString& tag : tags) {
        liked = liked || likedBackgroundTags.value().contains(tag);
    }
    currentBackgroundLiked = liked;
}
