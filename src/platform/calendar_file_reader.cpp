#include "platform/calendar_file_reader.h"

#include "foundation/text_decoding.h"

#include <QFuture>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentMap>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The files the workers parse at a time; fewer than this are read on the calling thread, where the
// workers would not pay for themselves.
constexpr size_t kFilesPerBatch = 128;
// The files parsed ahead on the workers are those up to this size, at most kBytesPerBatch of them in a
// batch: the parsed form of a file takes about ten times its text. A larger file waits for its turn.
constexpr qint64 kLargestFileParsedAhead = 64 * 1024;
constexpr qint64 kBytesPerBatch = 512 * 1024;

bool parsedAhead(const CalendarFileToRead& file) {
    return file.size <= kLargestFileParsedAhead;
}

// Reads the file and parses its calendar, without its events and to-dos.
void readAndParse(int folderFd, ReadCalendarFile& read, const std::function<bool(QByteArrayView)>& wanted) {
    const int fd = openat(folderFd, read.file.name.constData(), O_RDONLY | O_CLOEXEC);
    read.openFailed = fd < 0;
    if (fd < 0) {
        return;
    }
    QByteArray text(qsizetype(read.file.size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd, text.data() + done, size_t(text.size() - done));
        if (got <= 0) {
            break;
        }
        done += got;
    }
    ::close(fd);
    text.truncate(done);
    if (wanted && !wanted(text)) {
        read.declined = true;
        return;
    }
    read.calendar = IcalCalendarParts(calendarTextAsUtf8(std::move(text), &read.charset));
}

// Where each batch ends: after kFilesPerBatch files, or before the file that would take the files
// parsed ahead over kBytesPerBatch.
std::vector<size_t> batchEnds(const std::vector<CalendarFileToRead>& files) {
    std::vector<size_t> ends;
    size_t count = 0;
    qint64 bytes = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const qint64 aheadBytes = parsedAhead(files[i]) ? files[i].size : 0;
        if (count == kFilesPerBatch || (count > 0 && bytes + aheadBytes > kBytesPerBatch)) {
            ends.push_back(i);
            count = 0;
            bytes = 0;
        }
        ++count;
        bytes += aheadBytes;
    }
    ends.push_back(files.size());
    return ends;
}

}  // namespace

void readCalendarFiles(int folderFd, std::vector<CalendarFileToRead> files,
                       const std::function<void(ReadCalendarFile&)>& take,
                       const std::function<bool(QByteArrayView text)>& wanted) {
    if (files.size() < kFilesPerBatch) {
        for (CalendarFileToRead& file : files) {
            ReadCalendarFile taken{std::move(file)};
            readAndParse(folderFd, taken, wanted);
            take(taken);
        }
        return;
    }
    const std::vector<size_t> ends = batchEnds(files);
    const auto batch = [&files, &ends](size_t index) {
        std::vector<ReadCalendarFile> made;
        if (index >= ends.size()) {
            return made;
        }
        const size_t first = index == 0 ? 0 : ends[index - 1];
        made.reserve(ends[index] - first);
        for (size_t i = first; i < ends[index]; ++i) {
            made.push_back(ReadCalendarFile{std::move(files[i])});
        }
        return made;
    };
    const auto parseAhead = [folderFd, &wanted](ReadCalendarFile& ahead) {
        if (parsedAhead(ahead.file)) {
            readAndParse(folderFd, ahead, wanted);
            ahead.calendar.parseItems();
        }
    };
    std::vector<ReadCalendarFile> current = batch(0);
    QtConcurrent::blockingMap(current, parseAhead);
    for (size_t index = 0; index < ends.size(); ++index) {
        std::vector<ReadCalendarFile> ahead = batch(index + 1);  // none after the last
        QFuture<void> aheadDone = QtConcurrent::map(ahead, parseAhead);
        {
            // The workers write into `ahead` until they are done, whatever `take` does.
            const auto waitForAhead = qScopeGuard([&aheadDone] { aheadDone.waitForFinished(); });
            for (ReadCalendarFile& taken : current) {
                if (!parsedAhead(taken.file)) {
                    readAndParse(folderFd, taken, wanted);
                }
                take(taken);
                taken = {};
            }
        }
        current = std::move(ahead);
    }
}
