#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>

// Tells whether anything in a folder may have changed since the caller last looked, so that a reader
// can keep what it read instead of listing and stat-ing every file again. Kernel notices (inotify) of
// entries added, removed, renamed, written or changed in their attributes mark a folder changed; they
// are queued when the change happens, so a read right after a write by another program sees it. Where
// notices cannot be had (no inotify, too many watches, a queue that overflowed), every folder counts
// as changed. Changes inside files that the folder only links to are not noticed: callers look again
// at folders that hold links.
class FolderChanges {
public:
    FolderChanges();
    ~FolderChanges();
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // True when the folder may have changed since the last call for it (always the first time). The
    // folder is then watched and counts as unchanged until the next notice: call this before reading
    // it, so that a change made during the read counts for the next one.
    [[nodiscard]] bool takeChanged(const QByteArray& folderPath);
    // The folder must be read again next time (its read was not complete).
    void markChanged(const QByteArray& folderPath);

private:
    struct Folder {
        int watch = -1;
        bool changed = true;
    };

    void readNotices();

    int m_fd = -1;
    QHash<QByteArray, Folder> m_folders;
    QHash<int, QByteArrayList> m_pathsOfWatch;  // two paths may name one folder (a link)
};
