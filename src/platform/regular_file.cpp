#include "platform/regular_file.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::optional<qint64> regularFileSize(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return qint64(status.st_size);
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxBytes) {
        ::close(descriptor);
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(status.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count == 0) {
            break;
        }
        if (count < 0) {
            ::close(descriptor);
            return std::nullopt;
        }
        if (bytes.size() + count > maxBytes) {  // grew since it was measured
            ::close(descriptor);
            return std::nullopt;
        }
        bytes.append(buffer, qsizetype(count));
    }
    ::close(descriptor);
    return bytes;
}
