#pragma once

#include "foundation/sync_log.h"

#include <QFile>
#include <QStringList>

// The messages in the sync log so far, each without its "[yyyy-MM-dd HH:mm:ss] " stamp; waits until
// every line logged before the call is written.
inline QStringList syncLogMessages() {
    SyncLog::waitForIdle();
    QFile file(SyncLog::filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList messages;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty()) {
            messages.append(QString::fromUtf8(line).mid(22));
        }
    }
    return messages;
}
