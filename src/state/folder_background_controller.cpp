/*
 * Puts a background picture or video into the application state, either copied from a file the
 * user picks or downloaded from the stock service, and tidies the folder that holds them. The
 * state holds plain file names, and `autoBackgroundName` marks the one that travel mode chose,
 * which is how leaving travel mode tells it from the user's own. A refresh runs from the catalog
 * to a taste, a candidate, a download and finally the state, and checks after each wait that it is
 * still wanted. Counters make older decodes and refreshes give way to newer ones. enterTravelMode
 * must run before an automatic background replaces the user's, because it stores the names that
 * leaveTravelMode restores.
 */
#include "state/folder_background_controller.h"

#include "foundation/app_error.h"
#include "foundation/clock.h"
#include "foundation/private_files.h"
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "logic/auto_background.h"
#include "platform/preferences_store.h"
#include "services/stock_image_service.h"
#include "state/app_state.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPointer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

// The two byte limits are handed to the download of a picture and of a video.
constexpr qint64 kMaxImageBytes = 41943040;   // 40 MiB
constexpr qint64 kMaxVideoBytes = 125829120;  // 120 MiB
// Limits for the clean-up requested after each stock background is applied; leaving travel mode
// passes zeros instead.
constexpr int kCacheFiles = 8;
constexpr qint64 kCacheBytes = 629145600;  // 600 MiB

// Preference keys that hold the user's own background names while travel mode is on; both are
// removed when it is left.
const QString kPreTravelImageKey = QStringLiteral("preTravelBackgroundImagePath");
const QString kPreTravelVideoKey = QStringLiteral("preTravelBackgroundVideoPath");

// Downloads stream into ".download-*" files in the folder; one older than this process was left by a
// download that was cut off (a crash, a power cut), whereas one of this process may be in use.
const QString kDownloadPrefix = QStringLiteral(".download-");
// Taken once when the program's statics are set up, so a partial download modified before this
// moment cannot belong to a download of this process.
const QDateTime kProcessStarted = QDateTime::currentDateTimeUtc();

QString secondsNow() {
    return QString::number(Clock::shared().now().toSecsSinceEpoch());
}

// "<prefix><seconds><extension>", or with "-2", "-3", ... when that file exists or a download under way
// has taken the name, so that two files made in one second never overwrite each other.
QString uniqueBackgroundName(const QString& prefix, const QString& extension, QSet<QString>& reserved) {
    const QDir folder(AppState::backgroundsDirectory());
    const QString stem = prefix + secondsNow();
    QString name = stem + extension;
    // With "auto-1700000000.jpg" taken, the next name tried is "auto-1700000000-2.jpg". The folder
    // alone is not enough to ask, since a download under way may not have created its destination
    // yet.
    for (int suffix = 2; reserved.contains(name) || folder.exists(name); ++suffix) {
        name = stem + QLatin1Char('-') + QString::number(suffix) + extension;
    }
    // The name stays reserved until the caller's side removes it: importBackgroundImage after its
    // copy, fetchAndApply when it ends.
    reserved.insert(name);
    return name;
}

QString fetchedName(const QString& extension, QSet<QString>& reserved) {
    return uniqueBackgroundName(QStringLiteral("auto-"), extension, reserved);
}

QString importFailure(const QString& reason) {
    return Lf(QStringLiteral("背景画像の読み込みに失敗しました: %@"),
              QStringLiteral("The background image could not be loaded: %@"), reason);
}

// Copies in pieces into a file written atomically, so a large picture is never held whole.
std::optional<QString> copyFile(const QString& source, const QString& destination) {
    // Returns nothing on success and the error text on failure.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return in.errorString();
    }
    QSaveFile out(destination);
    if (!PrivateFiles::openForWriting(out)) {
        return out.errorString();
    }
    QByteArray buffer;
    // An empty read means either the end of the file or a read error, so the error is checked
    // after the loop; without that check a half-read picture would be committed as a whole one.
    while (!(buffer = in.read(1 << 20)).isEmpty()) {
        if (out.write(buffer) != buffer.size()) {
            out.cancelWriting();
            return out.errorString();
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return in.errorString();
    }
    // The destination gets its contents here; on every earlier return it is left as it was.
    if (!out.commit()) {
        return out.errorString();
    }
    return std::nullopt;
}

}  // namespace

BackgroundController& BackgroundController::shared() {
    return ReplaceableShared<BackgroundController, FolderBackgroundController>::get();
}

void BackgroundController::setShared(BackgroundController* controller) {
    ReplaceableShared<BackgroundController, FolderBackgroundController>::set(controller);
}

// Either pointer may be null, in which case the shared service or random source is looked up at
// each use. A given object is used through its pointer and must outlive the controller.
FolderBackgroundController::FolderBackgroundController(StockImageService* service, RandomSource* random)
    : m_service(service), m_random(random) {}

StockImageService& FolderBackgroundController::service() const {
    return m_service ? *m_service : StockImageService::shared();
}

RandomSource& FolderBackgroundController::random() const {
    return m_random ? *m_random : RandomSource::shared();
}

// Compares screens by area in physical pixels: 1440x900 at a ratio of 2 counts as 2880x1800.
// Without a GUI application or a screen the size stays invalid, and decodeBackground then reads
// the picture at full size.
QSize FolderBackgroundController::largestScreenSize() {
    QSize largest;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (const QScreen* screen : QGuiApplication::screens()) {
            const QSize pixels = screen->size() * screen->devicePixelRatio();
            if (!largest.isValid() || pixels.width() * pixels.height() > largest.width() * largest.height()) {
                largest = pixels;
            }
        }
    }
    return largest;
}

// Decodes the picture no larger than needed to cover `cover` on both sides; a picture that cannot
// be read gives a null image.
QImage FolderBackgroundController::decodeBackground(const QString& path, QSize cover) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && cover.isValid() && !cover.isEmpty()) {
        // The larger ratio wins so that neither side falls short: 4000x4000 for a cover of
        // 2000x1000 gives max(0.5, 0.25) = 0.5, hence 2000x2000. A ratio of 1 or more leaves the
        // size alone, so small pictures are not enlarged here.
        const double scale =
            std::max(double(cover.width()) / full.width(), double(cover.height()) / full.height());
        if (scale < 1.0) {
            // Rounding up keeps a side from ending a pixel short of the cover, and the minimum of
            // 1 keeps a very thin picture from losing a side.
            reader.setScaledSize(QSize(std::max(1, int(std::ceil(full.width() * scale))),
                                       std::max(1, int(std::ceil(full.height() * scale)))));
        }
    }
    return reader.read();
}

void FolderBackgroundController::loadBackgroundImage(AppState& state) {
    // Counted before the name is looked at, so that clearing the background also makes a decode
    // still under way give up its result.
    const quint64 load = ++m_imageLoads;
    const std::optional<QString> name = AppState::existingBackgroundName(state.backgroundImagePath.value());
    if (!name) {
        state.backgroundImage = std::nullopt;
        return;
    }
    const QString path = QDir(AppState::backgroundsDirectory()).filePath(*name);
    // Read here and passed by value, because decoding runs on a pool thread, where the screens
    // must not be queried.
    const QSize cover = largestScreenSize();
    (void)decodeInto(&state, load, path, cover);
}

// Decodes on a pool thread and resumes to store the result. The parameters are values because the
// caller does not wait, and the state is held by a QPointer because it may be destroyed meanwhile.
QCoro::Task<> FolderBackgroundController::decodeInto(QPointer<AppState> target, quint64 load, QString path,
                                                     QSize cover) {
    QFuture<QImage> decoding = QtConcurrent::run([path, cover] { return decodeBackground(path, cover); });
    const QImage image = co_await decoding;
    if (!target || load != m_imageLoads) {
        co_return;  // a newer load decides
    }
    // A file that exists but cannot be decoded clears the previous picture instead of leaving it
    // on show.
    target->backgroundImage = image.isNull() ? std::nullopt : std::optional<QImage>(image);
}

// Copies the user's file unchanged into the backgrounds folder and shows it. The state's
// background is touched only after the copy has succeeded, so a failure leaves the current one in
// place with an error message.
void FolderBackgroundController::importBackgroundImage(AppState& state, const QString& sourcePath) {
    QImageReader reader(sourcePath);
    if (!reader.canRead()) {
        state.errorMessage = importFailure(reader.errorString());
        return;
    }
    QString extension = QFileInfo(sourcePath).suffix();
    if (extension.isEmpty()) {
        // QImageReader also recognises a format by its contents, so a picture of another format
        // under this extension can still be read.
        extension = QStringLiteral("png");
    }
    const QString name =
        uniqueBackgroundName(QStringLiteral("bg-"), QLatin1Char('.') + extension, m_reservedNames);
    const std::optional<QString> failure =
        copyFile(sourcePath, QDir(AppState::backgroundsDirectory()).filePath(name));
    // Released on failure as well; after a successful copy the file itself keeps the name taken.
    m_reservedNames.remove(name);
    if (failure) {
        state.errorMessage = importFailure(*failure);
        return;
    }
    // Without an automatic name, leaveTravelMode takes this picture for the user's own and neither
    // removes it nor restores an older one over it.
    state.autoBackgroundName = std::nullopt;
    state.backgroundVideoPath = std::nullopt;
    state.backgroundImagePath = name;
}

// Downloads to `name` and reports whether the caller may still apply it; the background itself is
// set by the caller. `name` must already be reserved, and a failed download throws through to the
// caller.
QCoro::Task<bool> FolderBackgroundController::fetchAndApply(AppState& state, QString address, QString name,
                                                            qint64 maxBytes, bool video,
                                                            std::function<bool()> stillWanted) {
    QPointer<AppState> target(&state);
    const QString destination = QDir(AppState::backgroundsDirectory()).filePath(name);
    // The destructor frees the name on each way out, including an exception from the download.
    struct Release {
        QSet<QString>& reserved;
        QString name;
        ~Release() { reserved.remove(name); }
    } release{m_reservedNames, name};
    co_await service().download(address, destination, maxBytes,
                                video ? StockMediaKind::video : StockMediaKind::image);
    // An empty `stillWanted` sets no condition beyond the state still existing.
    if (!target || (stillWanted && !stillWanted())) {
        co_return false;  // the file is left to the clean-up
    }
    co_return true;
}

// Returns true only when the picture was put into the state. False covers both a failed download,
// which sets an error message, and a result no longer wanted, which sets none;
// refreshAutoBackground tells them apart by asking `stillWanted` itself.
QCoro::Task<bool> FolderBackgroundController::applyStockImage(AppState& state, StockImage image,
                                                              bool markAsAuto,
                                                              std::function<bool()> stillWanted) {
    QPointer<AppState> target(&state);
    const QString name = fetchedName(QStringLiteral(".jpg"), m_reservedNames);
    bool applied = false;
    try {
        applied = co_await fetchAndApply(state, image.full, name, kMaxImageBytes, false, stillWanted);
    } catch (const std::exception&) {
        if (target) {
            target->errorMessage =
                L(QStringLiteral("背景画像の取得に失敗しました。時間をおいて再度お試しください。"),
                  QStringLiteral("The background image could not be fetched. Try again in a little while."));
        }
        co_return false;
    }
    if (!applied) {
        co_return false;
    }
    // `target` needs no check here, since fetchAndApply answers true only after finding the state
    // alive.
    target->autoBackgroundName = markAsAuto ? std::optional(name) : std::nullopt;
    target->backgroundVideoPath = std::nullopt;
    target->backgroundImagePath = name;
    // The new file is named as one to keep, so making room for it does not delete it.
    target->startBackgroundCleanup({name}, kCacheFiles, kCacheBytes);
    co_return true;
}

// Works as applyStockImage does, except that `silent` suppresses the error message, so a caller
// can try one video after another.
QCoro::Task<bool> FolderBackgroundController::applyStockVideo(AppState& state, StockVideo video, bool silent,
                                                              bool markAsAuto,
                                                              std::function<bool()> stillWanted) {
    QPointer<AppState> target(&state);
    const QString name = fetchedName(QStringLiteral(".mp4"), m_reservedNames);
    bool applied = false;
    try {
        applied = co_await fetchAndApply(state, video.videoURL, name, kMaxVideoBytes, true, stillWanted);
    } catch (const std::exception&) {
        if (target && !silent) {
            target->errorMessage =
                L(QStringLiteral("背景動画の取得に失敗しました。時間をおいて再度お試しください。"),
                  QStringLiteral("The background video could not be fetched. Try again in a little while."));
        }
        co_return false;
    }
    if (!applied) {
        co_return false;
    }
    target->autoBackgroundName = markAsAuto ? std::optional(name) : std::nullopt;
    target->backgroundImagePath = std::nullopt;
    // The decoded picture is dropped along with its name, so that it does not linger behind the
    // video.
    target->backgroundImage = std::nullopt;
    target->backgroundVideoPath = name;
    target->startBackgroundCleanup({name}, kCacheFiles, kCacheBytes);
    co_return true;
}

// Stores the names of the user's own background and leaves what is on show unchanged.
void FolderBackgroundController::enterTravelMode(AppState& state) {
    PreferencesStore& store = state.preferences();
    const std::optional<QString> automatic = state.autoBackgroundName.value();
    const auto remember = [&store, &automatic](const QString& key, const std::optional<QString>& name) {
        // An automatic background is not the user's choice, so it is not stored. Its key is
        // removed, as for a missing name, so that a name from an earlier trip cannot come back on
        // leaving.
        if (name && name != automatic) {
            store.setValue(key, *name);
        } else {
            store.remove(key);
        }
    };
    remember(kPreTravelImageKey, state.backgroundImagePath.value());
    remember(kPreTravelVideoKey, state.backgroundVideoPath.value());
}

void FolderBackgroundController::leaveTravelMode(AppState& state) {
    ++m_refreshes;  // a refresh still under way applies nothing now
    // Otherwise a refresh after entering travel mode again would take the abandoned fetch for one
    // still under way.
    m_travelFetchStarted.reset();
    PreferencesStore& store = state.preferences();
    // Restores only when an automatic background is marked. If the user picked a picture during
    // travel mode, the mark is gone and that picture stays.
    if (const std::optional<QString> automatic = state.autoBackgroundName.value()) {
        if (state.backgroundVideoPath.value() == automatic) {
            state.backgroundVideoPath = std::nullopt;
        }
        if (state.backgroundImagePath.value() == automatic) {
            state.backgroundImagePath = std::nullopt;
        }
        state.autoBackgroundName = std::nullopt;
        // A remembered file may have been deleted meanwhile, so each name is checked for
        // existence. The video is preferred when both remain, and with neither the background
        // stays empty.
        const std::optional<QString> video =
            AppState::existingBackgroundName(defaultsString(kPreTravelVideoKey, store));
        const std::optional<QString> image =
            AppState::existingBackgroundName(defaultsString(kPreTravelImageKey, store));
        if (video) {
            state.backgroundImagePath = std::nullopt;
            state.backgroundVideoPath = video;
        } else if (image) {
            state.backgroundVideoPath = std::nullopt;
            state.backgroundImagePath = image;
        }
    }
    // Removed even when nothing was restored, so the names serve one stay in travel mode at most.
    store.remove(kPreTravelImageKey);
    store.remove(kPreTravelVideoKey);
    state.hasAutoBackground = false;
    state.currentAutoTags.clear();
    state.currentBackgroundLiked = false;
    state.backgroundLoading = false;
    state.startBackgroundCleanup({}, 0, 0);
}

// Chooses and applies an automatic background when one is due; `force` also overrides a fetch
// under way. At most one refresh counts as current, the one whose number equals `m_refreshes`.
QCoro::Task<> FolderBackgroundController::refreshAutoBackground(AppState& state, bool force) {
    if (!state.travelModeEnabled.value()) {
        co_return;
    }
    const QDateTime now = Clock::shared().now();
    const QString bucket = timeOfDayBucket(now);
    const bool hasBackground = state.backgroundImagePath.value() || state.backgroundVideoPath.value();
    if (!autoBackgroundDue(force, hasBackground, bucket, state.lastAutoBucket, state.lastAutoRefresh, now)) {
        state.hasAutoBackground = true;
        // With no tags known for the background on show, the time-of-day bucket stands in as its
        // single tag, and the liked mark follows from it.
        if (state.currentAutoTags.isEmpty()) {
            state.currentAutoTags = {bucket};
            state.currentBackgroundLiked = state.likedBackgroundTags.value().contains(bucket);
        }
        co_return;
    }

    // A forced refresh skips this wait and supersedes the earlier one by raising the counter
    // below.
    if (m_travelFetchStarted && !force) {
        if (m_travelFetchStarted->secsTo(now) < kTravelFetchLimitSeconds) {
            co_return;  // the fetch under way still has time; a second one would only compete with it
        }
        SyncLog::log(QStringLiteral("背景の取得が %1 分たっても終わらないため取り消しました")
                         .arg(kTravelFetchLimitSeconds / 60));
        m_travelFetchStarted.reset();
        // Raised before the downloads are cancelled, so the old refresh finds itself unwanted
        // whenever it resumes. It then no longer clears the loading mark, which is why that is
        // done here. No new fetch starts in this call; a later one does that.
        ++m_refreshes;  // the cancelled fetch applies nothing
        service().cancelDownloads();
        state.backgroundLoading = false;
        co_return;
    }

    const quint64 refresh = ++m_refreshes;
    QPointer<AppState> target(&state);
    // False once the state is gone, a newer refresh or a departure from travel mode has raised the
    // counter, or travel mode is off. `target` is tested first because the last condition reads
    // through it.
    const std::function<bool()> stillWanted = [this, refresh, target] {
        return target && refresh == m_refreshes && target->travelModeEnabled.value();
    };
    m_travelFetchStarted = now;
    // Runs at every exit from here on. The number check keeps a superseded refresh from erasing
    // the start time of the one that replaced it.
    const auto ended = qScopeGuard([this, refresh] {
        if (refresh == m_refreshes) {
            m_travelFetchStarted.reset();
        }
    });
    state.backgroundLoading = true;
    const std::optional<BackgroundCatalog> catalog = co_await service().catalog();
    if (!stillWanted()) {
        co_return;
    }
    // Uses `target` unchecked, so call it only after `stillWanted` has answered true with no wait
    // in between.
    const auto stop = [target] { target->backgroundLoading = false; };
    // Without a catalog or a matching entry the refresh ends with nothing recorded.
    if (!catalog) {
        stop();
        co_return;
    }
    const TastePick pick =
        pickTravelTaste(bucket, state.travelTastes.value(), state.likedBackgroundTags.value(), random());
    const std::optional<BackgroundCatalog::Entry> entry = catalogEntryFor(*catalog, bucket, pick.look);
    if (!entry) {
        stop();
        co_return;
    }
    // Videos are tried in turn until one is applied. Their failures are silent because the
    // pictures below are the fallback.
    if (triesVideoFirst(state.travelModeMode.value(), random())) {
        for (const StockVideo& video : videoCandidates(entry->videos, random())) {
            const bool applied = co_await applyStockVideo(*target, video, true, true, stillWanted);
            // Asked before `applied` is looked at: false may also mean that the refresh was
            // superseded, and going on would start another download and use a state that may be
            // gone.
            if (!stillWanted()) {
                co_return;
            }
            if (applied) {
                target->recordAutoBackground(pick.tags, bucket);
                stop();
                co_return;
            }
        }
    }
    // Also guards the random choice below, which needs at least one picture to pick from.
    if (entry->images.isEmpty()) {
        stop();
        co_return;
    }
    const StockImage image = entry->images.at(random().below(static_cast<int>(entry->images.size())));
    const bool applied = co_await applyStockImage(*target, image, true, stillWanted);
    if (!stillWanted()) {
        co_return;
    }
    if (applied) {
        target->recordAutoBackground(pick.tags, bucket);
    } else {
        // A failed picture download still records this try for the bucket, unlike a missing
        // catalog or entry.
        target->recordAutoRefreshTime(bucket);
    }
    stop();
}

// Deletes leftover partial downloads and then the backgrounds that exceed the limits. It works on
// the folder alone and does not read the state, so names still in use must be given in `keep`.
void FolderBackgroundController::cleanBackgroundCache(const QStringList& keep, int maxFiles,
                                                      qint64 maxBytes) {
    const QDir folder(AppState::backgroundsDirectory());
    if (!folder.exists()) {
        return;
    }
    // Hidden files are listed because partial downloads have names that begin with a dot.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    QList<BackgroundFileRecord> records;
    int deleted = 0;
    qint64 deletedBytes = 0;
    for (const QString& name : names) {
        if (name.startsWith(kDownloadPrefix)) {
            const QFileInfo partial(folder.filePath(name));
            const qint64 size = partial.size();
            // A partial file modified since the process started may still be written to, so it is
            // left alone; either way it does not count towards the cache limits.
            if (partial.lastModified() < kProcessStarted && QFile::remove(partial.filePath())) {
                ++deleted;
                deletedBytes += size;
            }
            continue;
        }
        if (!isCleanupCandidate(name) || keep.contains(name)) {
            continue;
        }
        const QFileInfo info(folder.filePath(name));
        if (!info.exists()) {
            continue;  // gone meanwhile, or unreadable
        }
        const QDateTime modified = info.lastModified().toUTC();
        // A file without a readable date counts as last modified in 1970, making it the oldest.
        records.append({name, modified.isValid() ? modified : QDateTime::fromSecsSinceEpoch(0), info.size()});
    }
    for (const BackgroundFileRecord& record : backgroundFilesToDelete(records, keep, maxFiles, maxBytes)) {
        // Only files really removed are counted, so the log does not claim space that a failed
        // deletion left occupied.
        if (QFile::remove(folder.filePath(record.name))) {
            ++deleted;
            deletedBytes += record.size;
        }
    }
    if (deleted > 0) {
        // Whole mebibytes, rounded down: 1572864 bytes are logged as 1MB.
        SyncLog::log(QStringLiteral("背景キャッシュを整理: %1件 %2MB を削除")
                         .arg(deleted)
                         .arg(deletedBytes / 1048576));
    }
}

// Runs its check once per set of preferences, to decide whose the background is when no automatic
// name was stored with it.
void FolderBackgroundController::reconcileTravelModeBackground(AppState& state) {
    PreferencesStore& store = state.preferences();
    if (defaultsBool(QStringLiteral("autoBackgroundAdopted"), false, store)) {
        return;
    }
    // Set before the cases are told apart, so the check is not repeated even when there is nothing
    // to adopt.
    store.setValue(QStringLiteral("autoBackgroundAdopted"), true);
    if (state.autoBackgroundName.value()) {
        return;
    }
    if (state.travelModeEnabled.value()) {
        // With travel mode on, the background on show is taken as automatic, the video before the
        // picture, so that leaveTravelMode will remove it.
        state.autoBackgroundName = state.backgroundVideoPath.value() ? state.backgroundVideoPath.value()
                                                                     : state.backgroundImagePath.value();
    } else if (state.backgroundVideoPath.value()) {
        // With travel mode off, a video is treated as left over from it and taken down; a picture
        // is kept, as it may be the user's own.
        state.backgroundVideoPath = std::nullopt;
        SyncLog::log(QStringLiteral("トラベルモードOFFのまま残っていた背景動画を外しました"));
        state.startBackgroundCleanup({}, 0, 0);
    }
}

// Clears the names whose files no longer exist and returns whether it cleared any.
bool FolderBackgroundController::dropMissingBackgroundFiles(AppState& state) {
    bool cleared = false;
    if (state.backgroundVideoPath.value() &&
        !AppState::existingBackgroundName(state.backgroundVideoPath.value())) {
        state.backgroundVideoPath = std::nullopt;
        cleared = true;
    }
    if (state.backgroundImagePath.value() &&
        !AppState::existingBackgroundName(state.backgroundImagePath.value())) {
        state.backgroundImagePath = std::nullopt;
        cleared = true;
    }
    // The automatic background's name goes with its file; an automatic background still on show stays one,
    // so that leaving travel mode still takes it away.
    const std::optional<QString> automatic = state.autoBackgroundName.value();
    // If the user's "bg-1.jpg" is missing while the automatic "auto-2.mp4" is still on show, the
    // automatic name equals the video's and is kept.
    if (cleared && automatic && automatic != state.backgroundImagePath.value() &&
        automatic != state.backgroundVideoPath.value()) {
        state.autoBackgroundName = std::nullopt;
    }
    return cleared;
}
