#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QSet>

// Tells whether anything in a folder may have changed since the caller last looked, so that a reader
// can keep what it read instead of listing and stat-ing every file again. Kernel notices (inotify) of
// entries added, removed, renamed, written or changed in their attributes mark a folder changed; they
// are queued when the change happens, so a read right after a write by another program sees it. Where
// notices cannot be had (no inotify, too many watches, a queue that overflowed), every folder counts
// as changed. Changes inside files that the folder only links to are not noticed: callers look again
// at folders that hold links. Hidden entries (names that start with ".", such as the temporary files of
// an atomic write) are nobody's content: their notices mark nothing.
class FolderChanges {
public:
    FolderChanges();
    ~FolderChanges();
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // Whether the read that asks shows what it finds (its changes are then no news for
    // takeUnreadChanges) or only looks something up (they are still told).
    enum class Reading { seen, untold };
    // True when the folder may have changed since the last call for it (always the first time). The
    // folder is then watched and counts as unchanged until the next notice: call this before reading
    // it, so that a change made during the read counts for the next one.
    [[nodiscard]] bool takeChanged(const QByteArray& folderPath, Reading reading = Reading::seen);
    // The folder must be read again next time (its read was not complete).
    void markChanged(const QByteArray& folderPath);
    // Watches the folder (when it is not watched yet) without taking its changes: they are only told by
    // takeUnreadChanges, for a folder whose readers do not tell what they saw.
    void watch(const QByteArray& folderPath);

    // The descriptor that turns readable when notices are queued (for a socket notifier); -1 without.
    [[nodiscard]] int noticeDescriptor() const { return m_fd; }
    // Reads the queued notices into the folders' marks (call when the descriptor turns readable).
    void readNotices();
    // The folders that notices marked changed since each was last asked for (takeChanged) or named
    // here: the changes that no read has seen yet, such as those of other programs.
    [[nodiscard]] QByteArrayList takeUnreadChanges();
    // Whether takeUnreadChanges has folders to give.
    [[nodiscard]] bool hasUnreadChanges() const { return !m_unread.isEmpty(); }

private:
    struct Folder {
        int watch = -1;
        bool changed = true;
    };

    // The folder's entry, its watch added when it has none.
    Folder& watched(const QByteArray& folderPath);

    int m_fd = -1;
    QHash<QByteArray, Folder> m_folders;
    QSet<QByteArray> m_unread;
    QHash<int, QByteArrayList> m_pathsOfWatch;  // two paths may name one folder (a link)
};
