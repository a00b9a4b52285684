#pragma once

#include "platform/calendar_store.h"
#include "platform/file_stamps.h"
#include "platform/folder_changes.h"
#include "platform/ical_item_digest.h"
#include "platform/ical_zones.h"
#include "platform/reminder_store.h"
#include "platform/store_digest_file.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;

// The local calendar and to-do store: iCalendar files in the vdir layout that vdirsyncer, khal and
// todoman share. The root folder is the one source "このコンピュータ"; each sub-folder is a collection
// (a calendar or a to-do list) with the metadata files "displayname" and "color", and holds one .ics
// file per event or to-do.
//
// Identifiers are made from what was read and only ever compared with what the folders list, so no
// identifier or text of a file can name a path. Files are parsed once per version (path, size,
// modification and change times, inode; file_stamps.h says when a read holds that version); a collection is
// listed and its files stat-ed again only after the kernel told of a change in its folder, so that changes by
// other tools show at the next read. What the files hold is also kept in the cache folder between runs
// (store_digest_file.h), so that a start parses only the files changed since.
class VdirCalendarStore final : public CalendarStore, public ReminderStore {
public:
    // `rootPath` empty: <data folder>/calendars. `stamps` empty: the system's.
    explicit VdirCalendarStore(QString rootPath = {}, std::shared_ptr<const FileStamps> stamps = {});
    // Writes what was digested since the last save.
    ~VdirCalendarStore() override;

    [[nodiscard]] const QString& rootPath() const { return m_root; }
    [[nodiscard]] static QString defaultRootPath();
    [[nodiscard]] static QString sourceTitle();  // "このコンピュータ", never translated
    [[nodiscard]] static QString sourceId();

    // CalendarStore
    [[nodiscard]] StoreAccessStatus eventAccessStatus() const override;
    bool requestEventAccess() override;
    [[nodiscard]] QList<StoreSource> sources() const override;
    [[nodiscard]] QList<StoreCalendar> eventCalendars() const override;
    // Kept in the store's state file beside the default reminder list.
    [[nodiscard]] std::optional<StoreCalendar> defaultEventCalendar() const override;
    QString createCalendar(const QString& title, const QString& sourceId,
                           const std::optional<QColor>& color) override;
    [[nodiscard]] QList<StoreEvent> events(const QStringList& calendarIds, const QDateTime& from,
                                           const QDateTime& to) const override;
    void visitEvents(const QStringList& calendarIds, const QDateTime& from, const QDateTime& to,
                     const std::function<void(QList<StoreEvent>& occurrences)>& take) const override;
    [[nodiscard]] std::optional<StoreEvent> event(const QString& eventId) const override;
    QString createEvent(const QString& calendarId, const StoreEventDraft& draft) override;
    std::optional<QString> updateEvent(const QString& eventId, const StoreEventDraft& draft,
                                       StoreSpan span) override;
    void removeEvent(const QString& eventId, StoreSpan span) override;
    QString moveEvent(const QString& eventId, const QString& targetCalendarId) override;
    [[nodiscard]] std::optional<StoreItemFile> eventFile(const QString& eventId) const override;
    [[nodiscard]] StoreItemFile calendarFile(const QString& calendarId,
                                             const QString& fileName) const override;
    void replaceCalendarFile(const StoreItemFile& file) override;
    // Listens to the kernel's notices on the folders read so far; notices are gathered for a short
    // while, so that a program writing many files is told as one change.
    void watchChanges(std::function<void(const StoreChanges& changes)> onChanged) override;

    // ReminderStore
    [[nodiscard]] StoreAccessStatus reminderAccessStatus() const override;
    bool requestReminderAccess() override;
    [[nodiscard]] QList<StoreReminderList> reminderLists() const override;
    [[nodiscard]] std::optional<StoreReminderList> defaultReminderList() const override;
    [[nodiscard]] QList<StoreReminder> incompleteReminders() const override;
    void setReminderCompleted(const QString& reminderId, bool completed) override;
    QString createReminder(const QString& title, const std::optional<StoreDueDate>& due) override;

    // A collection holds events or to-dos; the one we make says which in this file.
    static constexpr const char* kKindFileName = ".daymosaic-kind";
    // The access status of events and of reminders and the calendar and list that new events and
    // reminders go to, kept across restarts.
    static constexpr const char* kStateFileName = ".daymosaic-store.json";
    static constexpr const char* kDefaultEventCalendarKey = "defaultEventCalendar";
    static constexpr const char* kDefaultReminderListKey = "defaultReminderList";

private:
    enum class CollectionKind { events, todos };
    struct Collection {
        QString name;  // the folder name as listed
        QString title;
        std::optional<QColor> color;
        bool writable = true;
        CollectionKind kind = CollectionKind::events;
    };
    struct CachedFile {
        StoreFileVersion version;
        // Read from a start at least one stamp step after its change time, so that any later change shows
        // in its times. Only such files are kept as they are and saved with their digests; the others are
        // read again at the next listing, since a file written again within one step looks the same.
        bool settled = false;
        quint64 listing = 0;  // the last listing of the folder that found the file
        std::vector<DigestedItem> items;
        bool unreadable = false;  // named in the sync log; opened again while it could not be opened
        bool openFailed = false;
        bool cutLogged = false;  // a series of it was cut to the most a read places, and the log says so
        // Not UTF-8: shown as read and never rewritten. Such a file keeps no digest, so each start reads
        // it again and finds this out.
        bool keptAsItIs = false;
    };
    struct CachedCollection {
        QHash<QByteArray, CachedFile> files;
        quint64 listings = 0;
        // The files as the last listing found them, each read: kept until the folder changes.
        bool complete = false;
        QSet<QByteArray> skippedNamed;  // links in a loop and files too large, named in the sync log
        bool digestsBehind = false;     // the digests on disk lack what was parsed since
        bool partial = false;           // the last listing left files for a later read
    };
    struct Located {
        Collection collection;
        QByteArray fileName;
        DigestedItem item;  // a copy: the cache may change under a write
        std::optional<QString> occurrenceKey;
        bool keptAsItIs = false;  // its file is not UTF-8
    };

    // The collections as their folders are listed. Whether a collection without a kind file holds events
    // or to-dos is told by what was read of it, else by its kept digests; until then it counts as events
    // (the calendar list reads no file), unless `readUnknown` asks for it to be read (the to-do lists, the
    // first calendar and the default one).
    enum class KindReading { countAsEvents, readUnknown };
    [[nodiscard]] QList<Collection> collections(KindReading reading = KindReading::countAsEvents) const;
    [[nodiscard]] QList<StoreCalendar> calendarsOf(const QList<Collection>& collections) const;
    [[nodiscard]] std::optional<CollectionKind> knownKindOfUnmarked(const QString& collection) const;
    // Whether what a read found of the collection decides its kind: any event makes it a calendar; only
    // to-dos, in a collection read whole, a list.
    [[nodiscard]] static std::optional<CollectionKind> kindOfItems(const CachedCollection& cached);
    // After a read of a collection without a kind file: when it is of another kind than the calendar list
    // last said, the list is told to change.
    void noteReadKind(const QString& collection, const CachedCollection& cached) const;
    [[nodiscard]] std::optional<CollectionKind> keptDigestsKind(const QString& collection) const;
    // Of the event collections, the one this application made first (at the first start), by the kind
    // file it wrote into each of its own.
    [[nodiscard]] std::optional<QString> firstCollectionMadeHere(const QList<StoreCalendar>& calendars) const;
    [[nodiscard]] std::optional<Collection> findCollection(const QString& id) const;
    // The collection as its folder holds it now. A first read for the days of `shownFirst` takes, of the
    // files with no kept digest, only those whose text may show in those days; the next read takes the rest.
    struct Window {
        qint64 fromUtc = 0;
        qint64 toUtc = 0;
    };
    // A read for a lookup of the store's own (a collection's kind, an item to change) shows nobody what
    // it found: another program's change it meets is still told to the listener.
    enum class Reader { shows, looksUp };
    CachedCollection& refreshed(const QString& collection, std::optional<Window> shownFirst = std::nullopt,
                                Reader reader = Reader::shows) const;
    // Whether the folder may have changed since it was last read. Notices of other changes that came in
    // meanwhile are still told, after the usual delay, as if the kernel had just sent them.
    bool takeFolderChanges(const QByteArray& folderPath, FolderChanges::Reading reading) const;
    void forget(const QString& collection, const QByteArray& fileName) const;
    [[nodiscard]] QString digestPath(const QString& collection) const;
    // Saves the digests of the collections read since a while after the last read, or when the store ends.
    void scheduleDigestSave() const;
    void saveDigests() const;
    [[nodiscard]] std::optional<Located> locate(const QString& id, bool wantTodo) const;
    [[nodiscard]] QString makeCollection(const QString& title, const std::optional<QColor>& color,
                                         CollectionKind kind);
    [[nodiscard]] QString collectionPath(const Collection& collection) const;
    // The path of a calendar file of an event collection; throws for an unknown collection or a name
    // that no listing would take as a calendar file (so that no text can name another path).
    [[nodiscard]] QString calendarFilePath(const QString& calendarId, const QString& fileName) const;
    [[nodiscard]] QJsonObject readState() const;
    // Reads the state file, lets `change` change what it holds and writes it back when `change` says so,
    // while no other store object of this process over the same folder changes it. False when the file
    // could not be written; what `change` throws is thrown.
    bool changeState(const std::function<bool(QJsonObject& state)>& change) const;
    [[nodiscard]] StoreReminderList listOf(const Collection& collection) const;
    void checkTimeContext(const IcalTimeContext& context) const;
    // Events of a file that had no UID and were given one by a write: their old identifiers still name
    // them while this store lives (an undo may hold one).
    void rememberGivenUids(const QString& collection, const std::vector<std::pair<QString, QString>>& given);

    QString m_root;
    std::shared_ptr<const FileStamps> m_stamps;
    mutable IcalZoneRegistry m_zones;  // before the cache: cached items point into its zones
    mutable QHash<QString, CachedCollection> m_cache;
    mutable QByteArray m_cacheZoneId;
    mutable FolderChanges m_folderChanges;
    QHash<QString, QString> m_itemIdsOfGivenUids;  // the identifier from the file's place to the new one
    std::function<void(const StoreChanges&)> m_onChanged;
    std::unique_ptr<QSocketNotifier> m_noticeNotifier;
    std::unique_ptr<QTimer> m_noticeDelay;
    QString m_digestFolder;
    mutable std::unique_ptr<QTimer> m_digestSave;
    // The kind the last listing gave each collection without a kind file.
    mutable QHash<QString, CollectionKind> m_toldKinds;
    mutable bool m_kindsChanged = false;  // a read found one of another kind: told with the next notice
    struct KeptKinds {
        StoreFileVersion digests;  // the version of the digest file read
        std::optional<CollectionKind> kind;
    };
    mutable QHash<QString, KeptKinds> m_keptKinds;
};
