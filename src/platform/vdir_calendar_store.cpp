#include "platform/vdir_calendar_store.h"

#include "foundation/app_paths.h"
#include "foundation/clock.h"
#include "foundation/private_files.h"
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "foundation/text_decoding.h"
#include "platform/calendar_file_reader.h"
#include "platform/ical_event_edit.h"
#include "platform/ical_text_span.h"
#include "platform/store_digest_file.h"

#include <QAbstractEventDispatcher>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <future>
#include <map>
#include <mutex>

#include <cerrno>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kIcsSuffix = ".ics";

// No calendar file of a person's own comes near this size; reading one costs the whole read its memory.
constexpr qint64 kLargestCalendarFile = 16 * 1024 * 1024;

// The digests are saved this long after the last read that parsed files: the reads of a start, or of
// a burst of changes, are saved once.
constexpr int kDigestSaveDelayMs = 3000;

qint64 nanosecondsOf(const timespec& time) {
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

QString statusName(StoreAccessStatus status) {
    switch (status) {
        case StoreAccessStatus::notDetermined:
            return QStringLiteral("notDetermined");
        case StoreAccessStatus::restricted:
            return QStringLiteral("restricted");
        case StoreAccessStatus::denied:
            return QStringLiteral("denied");
        case StoreAccessStatus::fullAccess:
            return QStringLiteral("fullAccess");
        case StoreAccessStatus::writeOnly:
            return QStringLiteral("writeOnly");
    }
    return {};
}

StoreAccessStatus statusFromName(const QString& name) {
    for (const StoreAccessStatus status : {StoreAccessStatus::restricted, StoreAccessStatus::denied,
                                           StoreAccessStatus::fullAccess, StoreAccessStatus::writeOnly}) {
        if (statusName(status) == name) {
            return status;
        }
    }
    return StoreAccessStatus::notDetermined;
}

QByteArray readSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.read(1 << 20);
}

// "#RRGGBB", or "#RRGGBBAA" as vdirsyncer writes it (QColor would read the latter as #AARRGGBB).
std::optional<QColor> colorFromText(QString text) {
    text = text.trimmed();
    if (!text.startsWith(QLatin1Char('#')) || (text.size() != 7 && text.size() != 9)) {
        return std::nullopt;
    }
    bool ok = false;
    const uint value = text.mid(1, 6).toUInt(&ok, 16);
    if (!ok) {
        return std::nullopt;
    }
    int alpha = 255;
    if (text.size() == 9) {
        alpha = text.mid(7, 2).toInt(&ok, 16);
        if (!ok) {
            return std::nullopt;
        }
    }
    return QColor((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, alpha);
}

QString colorText(const QColor& color) {
    return QStringLiteral("#%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// A new file is the user's alone; a file that is there keeps its mode, which a sync tool may have chosen.
void writeFileAtomically(const QString& path, const QByteArray& content) {
    if (PrivateFiles::writeAtomically(path, content, PrivateFiles::ExistingMode::keep)) {
        throw CalendarStoreError(CalendarStoreError::Kind::writeFailed);
    }
}

// An occurrence identifier is "<item>/<original start>"; the start names an occurrence only when the
// series really has one there.
std::pair<QString, std::optional<QString>> splitEventId(const QString& id) {
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        return {id, std::nullopt};
    }
    return {id.left(slash), id.mid(slash + 1)};
}

// Grows a list of occurrences ahead of `coming` more by doubling its room: QList's own growth, one
// occurrence at a time, made long reads take time in the square of their length.
void reserveRoom(QList<StoreEvent>& list, qsizetype coming) {
    constexpr qsizetype kLeastRoom = 4096;
    if (list.capacity() - list.size() < coming) {
        list.reserve(std::max(2 * list.capacity(), list.size() + std::max(coming, kLeastRoom)));
    }
}

// Every store object of this process over one folder changes the folder's state file in turn: each reads
// the file, changes a key and writes the whole file back, so two at once would drop each other's keys. The
// folder is named by its canonical path, which a link or another spelling of the path leads to as well.
std::mutex& stateFileLock(const QString& root) {
    static std::mutex tableLock;
    static std::map<QString, std::mutex> locks;  // a few folders at most; a lock, once made, stays
    const QFileInfo folder(root);
    QString key = folder.canonicalFilePath();
    if (key.isEmpty()) {
        key = QDir::cleanPath(folder.absoluteFilePath());
    }
    const std::lock_guard<std::mutex> guard(tableLock);
    return locks[key];
}

}  // namespace

VdirCalendarStore::VdirCalendarStore(QString rootPath, std::shared_ptr<const FileStamps> stamps)
    : m_root(rootPath.isEmpty() ? defaultRootPath() : std::move(rootPath)),
      m_stamps(stamps ? std::move(stamps) : std::make_shared<const FileStamps>()),
      m_digestFolder(AppPaths::cacheDirectory() + QStringLiteral("/local-store")) {}

VdirCalendarStore::~VdirCalendarStore() {
    saveDigests();
}

QString VdirCalendarStore::defaultRootPath() {
    return AppPaths::appSupportDirectory() + QStringLiteral("/calendars");
}

QString VdirCalendarStore::sourceTitle() {
    return QStringLiteral("このコンピュータ");
}

QString VdirCalendarStore::sourceId() {
    return QStringLiteral("local");
}

// ---- state and access

QJsonObject VdirCalendarStore::readState() const {
    return QJsonDocument::fromJson(readSmallFile(m_root + QLatin1Char('/') + QLatin1String(kStateFileName)))
        .object();
}

bool VdirCalendarStore::changeState(const std::function<bool(QJsonObject& state)>& change) const {
    const std::lock_guard<std::mutex> turn(stateFileLock(m_root));
    QJsonObject state = readState();
    if (!change(state)) {
        return true;
    }
    try {
        writeFileAtomically(m_root + QLatin1Char('/') + QLatin1String(kStateFileName),
                            QJsonDocument(state).toJson(QJsonDocument::Indented));
        return true;
    } catch (const CalendarStoreError&) {
        return false;
    }
}

StoreAccessStatus VdirCalendarStore::eventAccessStatus() const {
    return statusFromName(readState().value(QStringLiteral("eventAccess")).toString());
}

StoreAccessStatus VdirCalendarStore::reminderAccessStatus() const {
    return statusFromName(readState().value(QStringLiteral("reminderAccess")).toString());
}

bool VdirCalendarStore::requestEventAccess() {
    if (!PrivateFiles::makeFolder(m_root)) {
        return false;
    }
    try {
        return changeState([this](QJsonObject& state) {
            if (state.value(QStringLiteral("eventAccess")).toString() ==
                statusName(StoreAccessStatus::fullAccess)) {
                return false;
            }
            // A folder another program left without a kind file is read first: a to-do list there is no
            // calendar, and the user gets one of events as from an empty folder.
            if (calendarsOf(collections(KindReading::readUnknown)).isEmpty()) {
                const QString calendar =
                    makeCollection(L(QStringLiteral("カレンダー"), QStringLiteral("Calendar")),
                                   QColor(0x1B, 0xAD, 0xF8), CollectionKind::events);
                state.insert(QLatin1String(kDefaultEventCalendarKey), calendar);
            }
            state.insert(QStringLiteral("eventAccess"), statusName(StoreAccessStatus::fullAccess));
            return true;
        });
    } catch (const CalendarStoreError&) {
        return false;
    }
}

bool VdirCalendarStore::requestReminderAccess() {
    if (!PrivateFiles::makeFolder(m_root)) {
        return false;
    }
    try {
        return changeState([this](QJsonObject& state) {
            if (state.value(QStringLiteral("reminderAccess")).toString() ==
                statusName(StoreAccessStatus::fullAccess)) {
                return false;
            }
            if (reminderLists().isEmpty()) {
                const QString list =
                    makeCollection(L(QStringLiteral("リマインダー"), QStringLiteral("Reminders")),
                                   QColor(0xFF, 0x95, 0x00), CollectionKind::todos);
                state.insert(QLatin1String(kDefaultReminderListKey), list);
            }
            state.insert(QStringLiteral("reminderAccess"), statusName(StoreAccessStatus::fullAccess));
            return true;
        });
    } catch (const CalendarStoreError&) {
        return false;
    }
}

// ---- collections

QString VdirCalendarStore::collectionPath(const Collection& collection) const {
    return m_root + QLatin1Char('/') + collection.name;
}

QList<VdirCalendarStore::Collection> VdirCalendarStore::collections(KindReading reading) const {
    // Collections that other programs add or remove are told (watchChanges).
    m_folderChanges.watch(QFile::encodeName(m_root));
    QList<Collection> found;
    const QDir root(m_root);
    const QString canonicalRoot = QFileInfo(m_root).canonicalFilePath();
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        Collection collection;
        collection.name = name;
        const QString path = m_root + QLatin1Char('/') + name;
        if (const QFileInfo info(path); info.isSymLink()) {
            // A link back to the root or above it holds the collections themselves, not a calendar.
            const QString target = info.canonicalFilePath();
            if (target.isEmpty() || target == canonicalRoot ||
                canonicalRoot.startsWith(target.endsWith(QLatin1Char('/')) ? target
                                                                           : target + QLatin1Char('/'))) {
                continue;
            }
        }
        const QString title =
            QString::fromUtf8(readSmallFile(path + QStringLiteral("/displayname"))).trimmed();
        collection.title = title.isEmpty() ? name : title;
        collection.color = colorFromText(QString::fromUtf8(readSmallFile(path + QStringLiteral("/color"))));
        collection.writable = QFileInfo(path).isWritable();
        const QByteArray kind =
            readSmallFile(path + QLatin1Char('/') + QLatin1String(kKindFileName)).trimmed();
        if (kind == "VTODO") {
            collection.kind = CollectionKind::todos;
        } else if (kind != "VEVENT") {
            // Written by another tool: a collection of to-dos only is a list.
            std::optional<CollectionKind> known = knownKindOfUnmarked(name);
            if (!known && reading == KindReading::readUnknown) {
                known = kindOfItems(refreshed(name, std::nullopt, Reader::looksUp));
            }
            collection.kind = known.value_or(CollectionKind::events);
            m_toldKinds.insert(name, collection.kind);
        }
        // What other programs change in it is told (watchChanges), also before any read: the to-dos of a
        // list are read by the reminders' own store, never by this one.
        m_folderChanges.watch(QFile::encodeName(path));
        found.append(collection);
    }
    return found;
}

std::optional<VdirCalendarStore::CollectionKind> VdirCalendarStore::knownKindOfUnmarked(
    const QString& collection) const {
    if (const auto cached = m_cache.constFind(collection); cached != m_cache.cend() && cached->listings > 0) {
        if (const std::optional<CollectionKind> read = kindOfItems(*cached)) {
            return read;
        }
    }
    return keptDigestsKind(collection);
}

std::optional<VdirCalendarStore::CollectionKind> VdirCalendarStore::kindOfItems(
    const CachedCollection& cached) {
    bool todos = false;
    for (const CachedFile& file : cached.files) {
        for (const DigestedItem& item : file.items) {
            if (item.master || !item.overrides.empty()) {
                return CollectionKind::events;
            }
            todos = todos || item.todo;
        }
    }
    if (todos && !cached.partial) {
        return CollectionKind::todos;
    }
    return std::nullopt;
}

void VdirCalendarStore::noteReadKind(const QString& collection, const CachedCollection& cached) const {
    const auto told = m_toldKinds.constFind(collection);
    if (told == m_toldKinds.cend()) {
        return;  // marked by its kind file, or in no list yet
    }
    const std::optional<CollectionKind> read = kindOfItems(cached);
    if (!read || *read == *told) {
        return;
    }
    m_kindsChanged = true;
    if (m_noticeDelay && !m_noticeDelay->isActive()) {
        m_noticeDelay->start();
    }
}

std::optional<VdirCalendarStore::CollectionKind> VdirCalendarStore::keptDigestsKind(
    const QString& collection) const {
    const QString path = digestPath(collection);
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0) {
        m_keptKinds.remove(collection);
        return std::nullopt;
    }
    const StoreFileVersion version{status.st_size, nanosecondsOf(status.st_mtim),
                                   nanosecondsOf(status.st_ctim), quint64(status.st_ino)};
    if (const auto known = m_keptKinds.constFind(collection);
        known != m_keptKinds.cend() && known->digests == version) {
        return known->kind;
    }
    std::optional<CollectionKind> kind;
    if (const std::optional<StoreDigestKinds> kept = readStoreDigestKinds(path)) {
        if (kept->events) {
            kind = CollectionKind::events;
        } else if (kept->todos) {
            kind = CollectionKind::todos;
        }
    }
    m_keptKinds.insert(collection, KeptKinds{version, kind});
    return kind;
}

std::optional<VdirCalendarStore::Collection> VdirCalendarStore::findCollection(const QString& id) const {
    for (const Collection& collection : collections()) {
        if (collection.name == id) {
            return collection;
        }
    }
    return std::nullopt;
}

QString VdirCalendarStore::makeCollection(const QString& title, const std::optional<QColor>& color,
                                          CollectionKind kind) {
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString path = m_root + QLatin1Char('/') + name;
    if (!PrivateFiles::makeFolder(path)) {
        throw CalendarStoreError(CalendarStoreError::Kind::writeFailed);
    }
    writeFileAtomically(path + QStringLiteral("/displayname"), title.toUtf8());
    if (color) {
        writeFileAtomically(path + QStringLiteral("/color"), colorText(*color).toUtf8());
    }
    writeFileAtomically(path + QLatin1Char('/') + QLatin1String(kKindFileName),
                        kind == CollectionKind::todos ? "VTODO\n" : "VEVENT\n");
    // The store's own new collection is no news to tell.
    (void)takeFolderChanges(QFile::encodeName(m_root), FolderChanges::Reading::seen);
    return name;
}

QList<StoreSource> VdirCalendarStore::sources() const {
    if (!QFileInfo(m_root).isDir()) {
        return {};
    }
    return {StoreSource{sourceId(), sourceTitle(), StoreSourceType::local}};
}

QList<StoreCalendar> VdirCalendarStore::eventCalendars() const {
    return calendarsOf(collections());
}

QList<StoreCalendar> VdirCalendarStore::calendarsOf(const QList<Collection>& collections) const {
    QList<StoreCalendar> calendars;
    const StoreSource source{sourceId(), sourceTitle(), StoreSourceType::local};
    for (const Collection& collection : collections) {
        if (collection.kind == CollectionKind::events) {
            calendars.append(StoreCalendar{collection.name, collection.title, collection.color,
                                           collection.writable, source});
        }
    }
    return calendars;
}

std::optional<QString> VdirCalendarStore::firstCollectionMadeHere(
    const QList<StoreCalendar>& calendars) const {
    std::optional<QString> first;
    QDateTime firstMade;
    for (const StoreCalendar& calendar : calendars) {
        // The kind file is written once, when the collection is made, and never again.
        const QFileInfo kind(m_root + QLatin1Char('/') + calendar.id + QLatin1Char('/') +
                             QLatin1String(kKindFileName));
        if (!kind.isFile() || (first && kind.lastModified() >= firstMade)) {
            continue;
        }
        first = calendar.id;
        firstMade = kind.lastModified();
    }
    return first;
}

std::optional<StoreCalendar> VdirCalendarStore::defaultEventCalendar() const {
    std::optional<StoreCalendar> chosen;
    // The calendars are listed in the same turn: a list that another store object is making for reminders
    // is then either not there or marked as one, never taken for a calendar.
    (void)changeState([this, &chosen](QJsonObject& state) {
        // Of the collections read for their kind: a to-do list is never the default calendar of events.
        const QList<StoreCalendar> calendars = calendarsOf(collections(KindReading::readUnknown));
        if (calendars.isEmpty()) {
            return false;
        }
        const QJsonValue remembered = state.value(QLatin1String(kDefaultEventCalendarKey));
        const auto named = [&calendars](const QString& id) {
            return std::find_if(calendars.cbegin(), calendars.cend(),
                                [&id](const StoreCalendar& calendar) { return calendar.id == id; });
        };
        if (const auto found = named(remembered.toString());
            remembered.isString() && found != calendars.cend()) {
            chosen = *found;
            return false;
        }
        // A store kept from before the default was remembered takes the calendar this application made at
        // its first start; when the default is gone, the first that remains takes its place. Either is
        // remembered, so that a calendar that appears later never becomes the default by itself.
        const std::optional<QString> madeHere =
            remembered.isUndefined() ? firstCollectionMadeHere(calendars) : std::nullopt;
        chosen = madeHere ? *named(*madeHere) : calendars.first();
        state.insert(QLatin1String(kDefaultEventCalendarKey), chosen->id);
        return true;
    });
    return chosen;
}

QString VdirCalendarStore::createCalendar(const QString& title, const QString& source,
                                          const std::optional<QColor>& color) {
    if (source != sourceId()) {
        throw CalendarStoreError(CalendarStoreError::Kind::sourceNotFound);
    }
    if (!PrivateFiles::makeFolder(m_root)) {
        throw CalendarStoreError(CalendarStoreError::Kind::writeFailed);
    }
    return makeCollection(title, color, CollectionKind::events);
}

// ---- the parsed-file cache

void VdirCalendarStore::checkTimeContext(const IcalTimeContext& context) const {
    // Dates and floating times were placed in the application time zone: a new zone places them anew.
    if (context.appZone.id() != m_cacheZoneId) {
        m_cache.clear();
        m_cacheZoneId = context.appZone.id();
    }
}

VdirCalendarStore::CachedCollection& VdirCalendarStore::refreshed(const QString& collection,
                                                                  std::optional<Window> shownFirst,
                                                                  Reader reader) const {
    const IcalTimeContext context = IcalTimeContext::current();
    checkTimeContext(context);
    CachedCollection& cached = m_cache[collection];
    const QByteArray path = QFile::encodeName(m_root + QLatin1Char('/') + collection);
    // Asked before the listing, so that a change made while it runs counts for the next read.
    const bool changed = takeFolderChanges(
        path, reader == Reader::shows ? FolderChanges::Reading::seen : FolderChanges::Reading::untold);
    if (!changed && cached.complete) {
        return cached;
    }
    // The first read of a collection takes what an earlier run digested of the files unchanged since,
    // decoded on a thread of its own while the folder is listed. Nothing else touches the zones until
    // it is taken below (leaving early waits for it).
    std::future<std::optional<StoreDigests>> decoding;
    if (cached.listings == 0) {
        decoding = std::async(std::launch::async,
                              [this, digests = digestPath(collection), zoneId = context.appZone.id()] {
                                  return readStoreDigests(digests, zoneId, m_zones);
                              });
    }
    cached.complete = false;
    DIR* directory = opendir(path.constData());
    if (!directory) {
        cached.files.clear();
        return cached;
    }
    bool complete = true;
    bool leftForLater = false;
    const int directoryFd = dirfd(directory);
    // Files are updated in place; those that no entry names any more are dropped after the listing.
    const quint64 listing = ++cached.listings;
    // Taken before any file is looked at: no read of this listing begins earlier.
    const qint64 readStartNs = m_stamps->nowNs();
    const qint64 folderStepNs = m_stamps->folderStepNs(directoryFd);
    struct Listed {
        QByteArray name;
        StoreFileVersion version;
    };
    std::vector<Listed> listed;
    while (dirent* entry = readdir(directory)) {
        const QByteArrayView entryName(entry->d_name);
        if (entryName.startsWith('.') || !entryName.endsWith(kIcsSuffix)) {
            continue;
        }
        const QByteArray name = entryName.toByteArray();
        // Notices tell of the folder's own entries, not of what a link points to.
        complete = complete && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN;
        const auto skip = [&](const QString& why) {
            if (!cached.skippedNamed.contains(name)) {
                cached.skippedNamed.insert(name);
                SyncLog::log(why + collection + QLatin1Char('/') + QFile::decodeName(name));
            }
        };
        struct stat status {};
        if (!m_stamps->status(directoryFd, entry->d_name, status)) {
            // A link that leads back to itself names no file.
            if (errno == ELOOP) {
                skip(QStringLiteral("ローカルカレンダーの循環するリンクを飛ばしました: "));
            }
            continue;
        }
        if (!S_ISREG(status.st_mode)) {
            continue;
        }
        if (status.st_size > kLargestCalendarFile) {
            skip(QStringLiteral("ローカルカレンダーの大きすぎるファイルを飛ばしました: "));
            continue;
        }
        if (!cached.skippedNamed.isEmpty()) {
            cached.skippedNamed.remove(name);
        }
        listed.push_back({name,
                          {status.st_size, nanosecondsOf(status.st_mtim), nanosecondsOf(status.st_ctim),
                           quint64(status.st_ino)}});
    }
    std::optional<StoreDigests> saved;
    if (decoding.valid()) {
        saved = decoding.get();
        cached.digestsBehind = !saved;
        cached.files.reserve(qsizetype(listed.size()));
    }
    qsizetype savedTaken = 0;
    std::vector<CalendarFileToRead> toRead;
    for (Listed& entry : listed) {
        const StoreFileVersion& version = entry.version;
        const auto known = cached.files.find(entry.name);
        const bool sameVersion = known != cached.files.end() && known->version == version;
        // A file that could not be opened is tried again: its permissions may have changed since. So is
        // one read too soon after its change: it may have been written again within the same stamp.
        if (sameVersion && !known->openFailed && known->settled) {
            known->listing = listing;
            continue;
        }
        std::vector<DigestedItem>* digested = nullptr;
        if (saved) {
            if (StoreDigests::Entry* found = saved->find(entry.name)) {
                ++savedTaken;
                if (found->version == version) {
                    digested = &found->items;
                }
            }
        }
        CachedFile& file = cached.files[entry.name];
        file.unreadable = file.unreadable && sameVersion;  // already named in the sync log
        file.version = version;
        file.listing = listing;
        if (digested) {
            // Kept only from a read that could not have missed a change under these times.
            file.settled = true;
            file.items = std::move(*digested);
            file.openFailed = false;
            file.keptAsItIs = false;  // only UTF-8 files keep digests
            continue;
        }
        file.settled =
            readStartNs - version.changedNs >= FileStamps::fileStepNs(folderStepNs, version.changedNs);
        // Read below, after the listing, where many files are parsed side by side.
        toRead.push_back({std::move(entry.name), version.size});
    }
    listed = {};
    // Digests of files gone since the last save are left out of the next.
    if (saved && savedTaken != saved->size()) {
        cached.digestsBehind = true;
    }
    saved.reset();
    // Only a first listing leaves files for later (each later listing reads what it left).
    std::function<bool(QByteArrayView)> wanted;
    if (shownFirst && listing == 1) {
        wanted = [window = *shownFirst](QByteArrayView text) {
            return icalTextMayShowIn(text, window.fromUtc, window.toUtc);
        };
    }
    readCalendarFiles(
        directoryFd, std::move(toRead),
        [&](ReadCalendarFile& read) {
            const QByteArray& name = read.file.name;
            if (read.declined) {
                cached.files.remove(name);
                complete = false;
                leftForLater = true;
                return;
            }
            CachedFile& file = cached.files[name];
            const bool namedBefore = file.unreadable;
            file.items.clear();
            file.cutLogged = false;
            file.keptAsItIs = !read.charset.isEmpty();
            file.openFailed = read.openFailed;
            file.unreadable = read.openFailed;
            complete = complete && !read.openFailed;  // tried again at the next read
            if (!read.charset.isEmpty()) {
                SyncLog::log(notUtf8LogLine(QStringLiteral("ローカルカレンダーのファイル ") + collection +
                                                QLatin1Char('/') + QFile::decodeName(name),
                                            read.charset));
            }
            if (!read.openFailed) {
                std::optional<std::vector<DigestedItem>> items =
                    digestCalendarParts(read.calendar, collection, QFile::decodeName(name), m_zones, context);
                file.unreadable = !items;
                if (items) {
                    file.items = std::move(*items);
                    cached.digestsBehind = true;
                }
            }
            if (file.unreadable && !namedBefore) {
                SyncLog::log(QStringLiteral("ローカルカレンダーの読めないファイルを飛ばしました: ") +
                             collection + QLatin1Char('/') + QFile::decodeName(name));
            }
        },
        wanted);
    closedir(directory);
    cached.complete = complete;
    cached.partial = leftForLater;
    const qsizetype filesBefore = cached.files.size();
    cached.files.removeIf(
        [listing](const QHash<QByteArray, CachedFile>::iterator& file) { return file->listing != listing; });
    if (cached.files.size() != filesBefore) {
        cached.digestsBehind = true;
    }
    if (cached.digestsBehind) {
        scheduleDigestSave();
    }
    noteReadKind(collection, cached);
    return cached;
}

QString VdirCalendarStore::digestPath(const QString& collection) const {
    const QByteArray place = (QFileInfo(m_root).absoluteFilePath() + QLatin1Char('\n') + collection).toUtf8();
    return m_digestFolder + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(place, QCryptographicHash::Sha1).toHex()) +
           QStringLiteral(".digests");
}

void VdirCalendarStore::scheduleDigestSave() const {
    if (!QAbstractEventDispatcher::instance()) {
        return;  // no event loop on this thread: saved when the store ends
    }
    if (!m_digestSave) {
        m_digestSave = std::make_unique<QTimer>();
        m_digestSave->setSingleShot(true);
        m_digestSave->setInterval(kDigestSaveDelayMs);
        QObject::connect(m_digestSave.get(), &QTimer::timeout, m_digestSave.get(), [this] { saveDigests(); });
    }
    m_digestSave->start();
}

void VdirCalendarStore::saveDigests() const {
    for (auto collection = m_cache.begin(); collection != m_cache.end(); ++collection) {
        if (!collection->digestsBehind) {
            continue;
        }
        QList<StoreFileDigestRef> digests;
        digests.reserve(collection->files.size());
        for (auto file = collection->files.cbegin(); file != collection->files.cend(); ++file) {
            if (file->settled && !file->unreadable && !file->openFailed && !file->keptAsItIs) {
                digests.append({file.key(), file->version, &file->items});
            }
        }
        if (writeStoreDigests(digestPath(collection.key()), m_cacheZoneId, m_zones, digests)) {
            collection->digestsBehind = false;
        }
    }
}

void VdirCalendarStore::forget(const QString& collection, const QByteArray& fileName) const {
    auto found = m_cache.find(collection);
    if (found != m_cache.end()) {
        found->files.remove(fileName);
        found->complete = false;
    }
}

std::optional<VdirCalendarStore::Located> VdirCalendarStore::locate(const QString& id, bool wantTodo) const {
    // Plain names, not a structured binding: clang 14 cannot capture those in the lambda below.
    const std::pair<QString, std::optional<QString>> split = splitEventId(id);
    const QString& writtenItemId = split.first;
    const std::optional<QString>& occurrence = split.second;
    if (writtenItemId.isEmpty()) {
        return std::nullopt;
    }
    const auto lookUp = [&](const QString& itemId) -> std::optional<Located> {
        for (const Collection& collection : collections()) {
            const CachedCollection& cached = refreshed(collection.name, std::nullopt, Reader::looksUp);
            for (auto file = cached.files.cbegin(); file != cached.files.cend(); ++file) {
                for (const DigestedItem& item : file->items) {
                    if (item.itemId != itemId) {
                        continue;
                    }
                    if (wantTodo ? !item.todo : (!item.master && item.overrides.empty())) {
                        return std::nullopt;
                    }
                    return Located{collection, file.key(), item, occurrence, file->keptAsItIs};
                }
            }
        }
        return std::nullopt;
    };
    // An identifier that names an item as the files are now wins over the UID a write gave it: an undo
    // may have put the file without UIDs back.
    std::optional<Located> found = lookUp(writtenItemId);
    const auto given = m_itemIdsOfGivenUids.constFind(writtenItemId);
    if (!found && given != m_itemIdsOfGivenUids.cend()) {
        found = lookUp(*given);
    }
    return found;
}

// ---- reading events

QList<StoreEvent> VdirCalendarStore::events(const QStringList& calendarIds, const QDateTime& from,
                                            const QDateTime& to) const {
    QList<StoreEvent> found;
    visitEvents(calendarIds, from, to, [&found](QList<StoreEvent>& occurrences) {
        reserveRoom(found, occurrences.size());
        for (StoreEvent& occurrence : occurrences) {
            found.append(std::move(occurrence));
        }
    });
    return found;
}

void VdirCalendarStore::visitEvents(const QStringList& calendarIds, const QDateTime& from,
                                    const QDateTime& to,
                                    const std::function<void(QList<StoreEvent>& occurrences)>& take) const {
    if (calendarIds.isEmpty() || !from.isValid() || !to.isValid()) {
        return;
    }
    const IcalTimeContext context = IcalTimeContext::current();
    const qint64 fromUtc = from.toSecsSinceEpoch();
    const qint64 toUtc = to.toSecsSinceEpoch();
    QList<StoreEvent> occurrences;  // of one item at a time
    for (const Collection& collection : collections()) {
        if (collection.kind != CollectionKind::events || !calendarIds.contains(collection.name)) {
            continue;
        }
        CachedCollection& cached = refreshed(collection.name, Window{fromUtc, toUtc});
        for (auto file = cached.files.begin(); file != cached.files.end(); ++file) {
            IcalCut cut = IcalCut::none;
            for (const DigestedItem& item : file->items) {
                occurrences.clear();
                const IcalCut itemCut = appendItemOccurrences(item, fromUtc, toUtc, context, occurrences);
                cut = cut == IcalCut::none ? itemCut : cut;
                if (!occurrences.isEmpty()) {
                    for (StoreEvent& occurrence : occurrences) {
                        occurrence.calendarId = collection.name;
                        if (file->keptAsItIs) {
                            occurrence.readOnlyFile =
                                collection.name + QLatin1Char('/') + QFile::decodeName(file.key());
                        }
                    }
                    take(occurrences);
                }
            }
            if (cut != IcalCut::none && !file->cutLogged) {
                file->cutLogged = true;
                SyncLog::log(QStringLiteral("ローカルカレンダーの繰り返し予定を") + icalCutReason(cut) +
                             QStringLiteral(": ") + collection.name + QLatin1Char('/') +
                             QFile::decodeName(file.key()));
            }
        }
    }
}

std::optional<StoreEvent> VdirCalendarStore::event(const QString& eventId) const {
    const std::optional<Located> located = locate(eventId, false);
    if (!located) {
        return std::nullopt;
    }
    const auto placedInCollection = [&located](StoreEvent found) {
        found.calendarId = located->collection.name;
        if (located->keptAsItIs) {
            found.readOnlyFile =
                located->collection.name + QLatin1Char('/') + QFile::decodeName(located->fileName);
        }
        return found;
    };
    const IcalTimeContext context = IcalTimeContext::current();
    const DigestedItem& item = located->item;
    qint64 start = 0;
    if (!located->occurrenceKey) {
        if (!item.master) {
            return std::nullopt;
        }
        if (item.repeats()) {
            // An event read before another program made it repeat: the series it has become.
            return placedInCollection(storeSeriesEvent(item));
        }
        start = icalToUtcSeconds(item.master->times.start, item.master->times.zone, context);
    } else {
        const std::optional<qint64> original = occurrenceKeyInstant(*located->occurrenceKey, context);
        if (!original) {
            return std::nullopt;
        }
        start = *original;
        for (const DigestedEvent& detached : item.overrides) {
            if (*detached.recurrenceIdUtc == *original) {
                start = icalToUtcSeconds(detached.times.start, detached.times.zone, context);
            }
        }
    }
    // The identifier as the item has it now (an event given a UID by a write has a new one).
    const QString currentId =
        located->occurrenceKey ? item.itemId + QLatin1Char('/') + *located->occurrenceKey : item.itemId;
    QList<StoreEvent> candidates;
    appendItemOccurrences(item, start, start + 1, context, candidates);
    for (StoreEvent& candidate : candidates) {
        if (candidate.id == currentId) {
            return placedInCollection(std::move(candidate));
        }
    }
    return std::nullopt;
}
