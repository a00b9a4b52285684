/*
 * Keeps a changed mark per folder, fed by one inotify descriptor. The queries first drain the
 * queued notices into two separate records: the mark that takeChanged clears, and the set of
 * unread paths that takeUnreadChanges empties. Clearing one need not clear the other, so a lookup
 * can refresh itself without hiding the news.
 */
#include "platform/folder_changes.h"

#include <algorithm>
#include <cerrno>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr uint32_t kNoticesOfInterest = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                        IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

// Non-blocking, so that draining the queue ends instead of hanging. On failure the descriptor is
// -1 and folders get no watch.
FolderChanges::FolderChanges() : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

FolderChanges::~FolderChanges() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void FolderChanges::readNotices() {
    if (m_fd < 0) {
        return;
    }
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0 && errno == EINTR) {
                continue;
            }
            return;  // EAGAIN: nothing more queued
        }
        for (ssize_t at = 0; at < got;) {
            const auto* notice = reinterpret_cast<const inotify_event*>(buffer + at);
            // Moves on before the tests below, whose continue would otherwise meet the same notice
            // again.
            at += ssize_t(sizeof(inotify_event) + notice->len);
            // Notices were lost and nobody knows whose, so all known folders are marked.
            if (notice->mask & IN_Q_OVERFLOW) {
                for (auto folder = m_folders.begin(); folder != m_folders.end(); ++folder) {
                    folder->changed = true;
                    m_unread.insert(folder.key());
                }
                continue;
            }
            const auto paths = m_pathsOfWatch.constFind(notice->wd);
            // Notices still queued for a watch already dropped find no paths here.
            if (paths == m_pathsOfWatch.cend() || (notice->len > 0 && notice->name[0] == '.')) {
                continue;
            }
            const bool watchEnds = notice->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF);
            for (const QByteArray& path : *paths) {
                Folder& folder = m_folders[path];
                folder.changed = true;
                m_unread.insert(path);
                if (watchEnds) {
                    folder.watch = -1;
                }
            }
            if (watchEnds) {
                // The watch is gone (or would follow the folder elsewhere): the paths are watched anew.
                if (!(notice->mask & IN_IGNORED)) {
                    // After IN_IGNORED the kernel has already removed the watch.
                    inotify_rm_watch(m_fd, notice->wd);
                }
                m_pathsOfWatch.remove(notice->wd);
            }
        }
    }
}

FolderChanges::Folder& FolderChanges::watched(const QByteArray& folderPath) {
    Folder& folder = m_folders[folderPath];
    if (folder.watch < 0 && m_fd >= 0) {
        folder.watch = inotify_add_watch(m_fd, folderPath.constData(), kNoticesOfInterest | IN_ONLYDIR);
        // inotify gives the same number for a second path to the same folder, so the paths share
        // an entry.
        if (folder.watch >= 0 && !m_pathsOfWatch[folder.watch].contains(folderPath)) {
            m_pathsOfWatch[folder.watch].append(folderPath);
        }
        // Whatever happened before the watch existed went unnoticed.
        folder.changed = true;
    }
    return folder;
}

void FolderChanges::watch(const QByteArray& folderPath) {
    (void)watched(folderPath);
}

bool FolderChanges::takeChanged(const QByteArray& folderPath, Reading reading) {
    readNotices();
    Folder& folder = watched(folderPath);
    // A folder that could not be watched counts as changed at every call.
    const bool changed = folder.changed || folder.watch < 0;
    folder.changed = false;
    if (reading == Reading::seen) {
        m_unread.remove(folderPath);
    }
    return changed;
}

QByteArrayList FolderChanges::takeUnreadChanges() {
    readNotices();
    QByteArrayList folders(m_unread.cbegin(), m_unread.cend());
    m_unread.clear();
    // The set has no order of its own; sorting makes the result repeatable.
    std::sort(folders.begin(), folders.end());
    return folders;
}

void FolderChanges::markChanged(const QByteArray& folderPath) {
    // Leaves the unread set alone: an incomplete read is no news to tell.
    m_folders[folderPath].changed = true;
}
