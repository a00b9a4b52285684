#include "platform/peak_resident_memory.h"

#include <QByteArray>
#include <QFile>

std::optional<qint64> peakResidentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Read whole: a file of /proc reports no size, so QFile would see its end at once.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("VmHWM:")) {
            continue;
        }
        // "VmHWM:\t   13552 kB"
        const QList<QByteArray> fields = line.mid(6).simplified().split(' ');
        bool number = false;
        const qint64 kibibytes = fields.value(0).toLongLong(&number);
        if (!number || fields.value(1) != "kB") {
            return std::nullopt;
        }
        return kibibytes * 1024;
    }
    return std::nullopt;
}
