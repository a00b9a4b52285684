#include "foundation/sync_log.h"

#include "foundation/app_paths.h"
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/private_files.h"

#include <QFile>
#include <QThreadPool>

namespace {

QThreadPool& queue() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool();  // lives for the process; never joined at static destruction
        created->setMaxThreadCount(1);
        created->setObjectName(QStringLiteral("synclog"));
        return created;
    }();
    return *pool;
}

void trimFile(const QString& path) {
    QFile file(path);
    const qint64 size = file.size();
    if (size < SyncLog::kTrimThresholdBytes) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray content = file.readAll();
    file.close();
    const QByteArray kept = SyncLog::trimmed(content);
    if (kept.size() == content.size()) {
        return;
    }
    PrivateFiles::writeAtomically(path, kept);
}

void append(const QString& path, const QByteArray& line) {
    QFile file(path);
    if (PrivateFiles::openForAppending(file)) {
        file.write(line);
        file.close();
    }
    trimFile(path);
}

}  // namespace

namespace SyncLog {

QString filePath() {
    return AppPaths::appSupportDirectory() + QStringLiteral("/sync.log");
}

void log(const QString& message) {
    const QString line = QLatin1Char('[') + logTimestamp(Clock::shared().now()) + QStringLiteral("] ") +
                         message + QLatin1Char('\n');
    const QByteArray bytes = line.toUtf8();
    // The file is chosen when the line is logged, not when the queue gets to it: the writer thread never
    // reads the environment, and a line never lands in a home that was set after it was logged.
    queue().start([path = filePath(), bytes] { append(path, bytes); });
}

void waitForIdle() {
    queue().waitForDone();
}

QByteArray trimmed(const QByteArray& content) {
    if (content.size() < kTrimThresholdBytes) {
        return content;
    }
    qsizetype start = content.size() - kKeptBytes;
    if (content[start - 1] != '\n') {
        const qsizetype newline = content.indexOf('\n', start);
        if (newline >= 0 && newline + 1 < content.size()) {
            return content.mid(newline + 1);
        }
        // One line longer than the tail: keep its end, from a whole character on.
        while (start < content.size() && (static_cast<unsigned char>(content[start]) & 0xC0) == 0x80) {
            ++start;
        }
    }
    return content.mid(start);
}

}  // namespace SyncLog
