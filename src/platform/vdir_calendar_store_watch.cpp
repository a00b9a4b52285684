// Telling of calendars that other programs changed on disk, from the kernel's notices on their folders.
#include "platform/vdir_calendar_store.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <utility>

namespace {

// Long enough to gather the files of one sync run, short enough to show the change at once.
constexpr int kNoticeDelayMs = 300;

}  // namespace

bool VdirCalendarStore::takeFolderChanges(const QByteArray& folderPath,
                                          FolderChanges::Reading reading) const {
    // Reading the folder's changes empties the kernel's queue, so the notifier would not wake for them.
    const bool changed = m_folderChanges.takeChanged(folderPath, reading);
    if (m_noticeDelay && m_folderChanges.hasUnreadChanges() && !m_noticeDelay->isActive()) {
        m_noticeDelay->start();
    }
    return changed;
}

void VdirCalendarStore::watchChanges(std::function<void(const StoreChanges& changes)> onChanged) {
    m_onChanged = std::move(onChanged);
    // A read before the listener came may already have found a collection of another kind than listed.
    const auto tellKindsFoundBefore = [this] {
        if (m_kindsChanged && m_noticeDelay) {
            m_noticeDelay->start();
        }
    };
    if (m_noticeNotifier || m_folderChanges.noticeDescriptor() < 0) {
        tellKindsFoundBefore();
        return;
    }
    m_noticeDelay = std::make_unique<QTimer>();
    m_noticeDelay->setSingleShot(true);
    m_noticeDelay->setInterval(kNoticeDelayMs);
    QObject::connect(m_noticeDelay.get(), &QTimer::timeout, m_noticeDelay.get(), [this] {
        const QByteArray root = QFile::encodeName(m_root);
        const QByteArray rootPrefix = root + '/';
        StoreChanges changes;
        // A collection without a kind file that a read found to be of another kind than listed.
        changes.calendarListChanged = std::exchange(m_kindsChanged, false);
        for (const QByteArray& folder : m_folderChanges.takeUnreadChanges()) {
            if (folder == root) {
                changes.calendarListChanged = true;  // a collection came, went or was renamed
            } else if (folder.startsWith(rootPrefix)) {
                changes.calendarIds.append(QFile::decodeName(folder.mid(rootPrefix.size())));
            }
        }
        if ((changes.calendarListChanged || !changes.calendarIds.isEmpty()) && m_onChanged) {
            const auto tell = m_onChanged;
            tell(changes);
        }
    });
    m_noticeNotifier =
        std::make_unique<QSocketNotifier>(m_folderChanges.noticeDescriptor(), QSocketNotifier::Read);
    QObject::connect(m_noticeNotifier.get(), &QSocketNotifier::activated, m_noticeNotifier.get(), [this] {
        m_folderChanges.readNotices();  // empties the queue, so the notifier rests until the next notice
        if (!m_noticeDelay->isActive()) {
            m_noticeDelay->start();
        }
    });
    tellKindsFoundBefore();
}
