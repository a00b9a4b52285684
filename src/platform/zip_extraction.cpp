/*
 * Unpacks a zip archive in two passes over its entries. The first pass collects each entry's name,
 * kind and declared size and stops at the first problem, while nothing is on disk yet. The second
 * creates folders and writes files in archive order, counting the real decompressed bytes of all
 * files in one shared total. Each step returns a Problem or nothing, and extract() hands the first
 * Problem straight to its caller.
 */
#include "platform/zip_extraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace ZipExtraction {

namespace {

// Lets unique_ptr close the archive on every return path of extract(), without writing anything
// back to it.
struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// What the checking pass keeps of an entry for the writing pass; `index` finds its data again even
// when two entries share a name.
struct Entry {
    zip_uint64_t index = 0;
    QString name;
    bool folder = false;
    bool executable = false;
};

// The entry's kind from its Unix mode, when the archive was made on a Unix system. Only plain files and
// folders are unpacked.
std::optional<Problem> checkKind(zip_t* archive, zip_uint64_t index, Entry& entry) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        return Problem::unreadableEntry;
    }
    // Archives from other systems carry no Unix mode here. Their folders are recognised later by
    // the trailing slash.
    if (system != ZIP_OPSYS_UNIX) {
        return std::nullopt;
    }
    // The Unix mode sits in the upper 16 bits: 0x81ED0000 becomes 0100755, a plain file with
    // execute bits.
    const mode_t mode = attributes >> 16;
    // A type of 0 means the mode holds permission bits only; such an entry is taken as a plain
    // file unless its name ends in a slash.
    const mode_t type = mode & S_IFMT;
    if (type == S_IFDIR) {
        entry.folder = true;
    } else if (type != 0 && type != S_IFREG) {
        return Problem::unsafeEntry;
    }
    entry.executable = (mode & 0111) != 0;
    return std::nullopt;
}

// An existing folder is left with the mode it has. For a new one, chmod undoes what the umask took
// from the named folder.
bool makeFolder(const QString& path) {
    if (QFileInfo(path).isDir()) {
        return true;
    }
    if (!QDir().mkpath(path)) {
        return false;
    }
    return ::chmod(QFile::encodeName(path).constData(), 0755) == 0;
}

// `written` belongs to the caller and grows across entries, so the byte limit holds for the
// archive as a whole. A failure can leave a partial file behind.
std::optional<Problem> writeEntry(zip_t* archive, const Entry& entry, const QString& path, qint64& written,
                                  const Limits& limits) {
    // An archive may list a file without listing its folder, or list the folder later.
    if (!makeFolder(QFileInfo(path).path())) {
        return Problem::writeFailed;
    }
    const mode_t mode = entry.executable ? 0755 : 0644;
    // A name given twice, or a folder's name again as a file, meets what is there: refused.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        return Problem::writeFailed;
    }
    std::optional<Problem> problem;
    zip_file_t* file = zip_fopen_index(archive, entry.index, 0);
    if (!file) {
        problem = Problem::unreadableEntry;
    }
    char buffer[64 * 1024];
    while (file && !problem) {
        const zip_int64_t count = zip_fread(file, buffer, sizeof buffer);
        if (count < 0) {
            problem = Problem::unreadableEntry;
            break;
        }
        if (count == 0) {
            break;
        }
        written += count;
        // Tested before the chunk is written, so bytes past the limit do not reach the disk.
        if (written > limits.maxTotalBytes) {
            problem = Problem::tooLarge;
            break;
        }
        // write() may take only part of the chunk; the loop sends the rest.
        for (zip_int64_t done = 0; done < count;) {
            const ssize_t n = ::write(fd, buffer + done, size_t(count - done));
            if (n <= 0) {
                problem = Problem::writeFailed;
                break;
            }
            done += n;
        }
    }
    if (file) {
        zip_fclose(file);
    }
    // The umask may have taken bits away; set-id bits are never given.
    if (!problem && ::fchmod(fd, mode) != 0) {
        problem = Problem::writeFailed;
    }
    // close() can be the first call to report a failed write. An earlier problem takes precedence.
    if (::close(fd) != 0 && !problem) {
        problem = Problem::writeFailed;
    }
    return problem;
}

}  // namespace

// Compares whole components: "a..b/c" passes, while "a/../b" is refused even though it would
// resolve inside the folder. Doubled slashes are tolerated.
bool isSafeEntryName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/'))) {
        return false;
    }
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        return false;
    }
    for (const QString& part : parts) {
        if (part == QLatin1String("..")) {
            return false;
        }
    }
    return true;
}

std::optional<Problem> extract(const QString& archivePath, const QString& folder, Limits limits) {
    int openError = 0;
    const std::unique_ptr<zip_t, ArchiveDiscard> archive(
        zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &openError));
    if (!archive) {
        return Problem::notAnArchive;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0) {
        return Problem::notAnArchive;
    }
    if (count > limits.maxEntries) {
        return Problem::tooManyEntries;
    }

    // Every name and kind is checked before the first byte is written.
    QList<Entry> entries;
    // Sum of the sizes the archive states, which allows an early refusal. Stated sizes can be
    // absent or wrong, so writeEntry() counts again.
    qint64 declared = 0;
    for (zip_uint64_t index = 0; index < zip_uint64_t(count); ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
            return Problem::unreadableEntry;
        }
        Entry entry{index, QString::fromUtf8(stat.name), false, false};
        if (!isSafeEntryName(entry.name)) {
            return Problem::unsafeEntry;
        }
        if (const std::optional<Problem> problem = checkKind(archive.get(), index, entry)) {
            return problem;
        }
        entry.folder = entry.folder || entry.name.endsWith(QLatin1Char('/'));
        if (!entry.folder && (stat.valid & ZIP_STAT_SIZE)) {
            // Capping each size at one over the limit keeps the cast and the sum from overflowing.
            // With a limit of 100, a stated size of 2^64 - 1 counts as 101 and is refused.
            declared += qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(limits.maxTotalBytes) + 1));
            if (declared > limits.maxTotalBytes) {
                return Problem::tooLarge;
            }
        }
        entries.append(entry);
    }

    qint64 written = 0;
    for (const Entry& entry : entries) {
        // Joined as text: QDir::filePath takes a name starting with ':' for an absolute resource path and
        // would leave it to resolve against the working folder.
        const QString path = folder + QLatin1Char('/') + QDir::cleanPath(entry.name);
        if (entry.folder) {
            if (!makeFolder(path)) {
                return Problem::writeFailed;
            }
            continue;
        }
        if (const std::optional<Problem> problem = writeEntry(archive.get(), entry, path, written, limits)) {
            return problem;
        }
    }
    return std::nullopt;
}

}  // namespace ZipExtraction
