#include "platform/calendar_file_reader.h"

#include <QFuture>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentMap>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The files the workers parse at a time; fewer than this are read on the calling thread, where the
// workers would not pay for themselves.
constexpr size_t kFilesPerBatch = 128;

void readAndParse(int folderFd, ReadCalendarFile& read) {
    const int fd = openat(folderFd, read.file.name.constData(), O_RDONLY | O_CLOEXEC);
    read.openFailed = fd < 0;
    if (fd < 0) {
        return;
    }
    read.text = QByteArray(qsizetype(read.file.size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < read.text.size()) {
        const ssize_t got = ::read(fd, read.text.data() + done, size_t(read.text.size() - done));
        if (got <= 0) {
            break;
        }
        done += got;
    }
    ::close(fd);
    read.text.truncate(done);
    read.calendar = parseIcalCalendar(read.text);
}

}  // namespace

void readCalendarFiles(int folderFd, std::vector<CalendarFileToRead> files,
                       const std::function<void(ReadCalendarFile&)>& take) {
    if (files.size() < kFilesPerBatch) {
        for (CalendarFileToRead& file : files) {
            ReadCalendarFile read{std::move(file), false, {}, {}};
            readAndParse(folderFd, read);
            take(read);
        }
        return;
    }
    const auto batchFrom = [&files](size_t first) {
        std::vector<ReadCalendarFile> batch;
        const size_t end = std::min(files.size(), first + kFilesPerBatch);
        batch.reserve(end > first ? end - first : 0);
        for (size_t i = first; i < end; ++i) {
            batch.push_back(ReadCalendarFile{std::move(files[i]), false, {}, {}});
        }
        return batch;
    };
    const auto parse = [folderFd](ReadCalendarFile& read) { readAndParse(folderFd, read); };
    std::vector<ReadCalendarFile> current = batchFrom(0);
    QtConcurrent::blockingMap(current, parse);
    for (size_t first = 0; first < files.size(); first += kFilesPerBatch) {
        std::vector<ReadCalendarFile> ahead = batchFrom(first + kFilesPerBatch);  // none after the last
        QFuture<void> aheadDone = QtConcurrent::map(ahead, parse);
        {
            // The workers write into `ahead` until they are done, whatever `take` does.
            const auto waitForAhead = qScopeGuard([&aheadDone] { aheadDone.waitForFinished(); });
            for (ReadCalendarFile& read : current) {
                take(read);
                read = {};
            }
        }
        current = std::move(ahead);
    }
}
