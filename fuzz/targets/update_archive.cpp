// An update's archive as the installer unpacks it, into an empty folder with small limits, then searched
// for the new copy. Whatever the archive names, nothing may land beside that folder, and nothing inside
// it may be a link or carry a set-id bit.
#include "fuzz_target.h"
#include "platform/zip_extraction.h"
#include "services/update_installer.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

void checkUnpacked(const QString& folder, const ZipExtraction::Limits& limits) {
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    qint64 bytes = 0;
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        struct stat status {};
        if (::lstat(QFile::encodeName(entry.filePath()).constData(), &status) != 0) {
            qFatal("update_archive: an unpacked entry cannot be read back");
        }
        if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
            qFatal("update_archive: an entry was unpacked as a link or special file");
        }
        if ((status.st_mode & (S_ISUID | S_ISGID)) != 0) {
            qFatal("update_archive: an entry was unpacked with a set-id bit");
        }
        if (S_ISREG(status.st_mode)) {
            bytes += status.st_size;
        }
    }
    if (bytes > limits.maxTotalBytes) {
        qFatal("update_archive: more bytes were unpacked than the limit");
    }
}

}  // namespace

DAYMOSAIC_FUZZ_TARGET(update_archive) {
    const QString archive = writeFuzzScratchFile(QStringLiteral("update.zip"), input);
    QDir parent(fuzzScratchFolder() + QStringLiteral("/unpack"));
    parent.removeRecursively();
    const QString folder = parent.filePath(QStringLiteral("extracted"));
    // Working in the folder around it while it unpacks: a name resolved against the working folder lands
    // beside it too. The fuzzer's own paths are relative to the working folder it started in.
    const QString workingFolder = QDir::currentPath();
    if (!QDir().mkpath(folder) || !QDir::setCurrent(parent.path())) {
        qFatal("update_archive: cannot make the scratch folder");
    }
    const ZipExtraction::Limits limits{64, 1024 * 1024};
    const std::optional<ZipExtraction::Problem> problem = ZipExtraction::extract(archive, folder, limits);
    if (!QDir::setCurrent(workingFolder)) {
        qFatal("update_archive: cannot go back to the working folder");
    }
    const QStringList beside =
        parent.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (beside != QStringList{QStringLiteral("extracted")}) {
        qFatal("update_archive: the archive wrote outside its folder");
    }
    checkUnpacked(folder, limits);
    if (!problem) {
        if (const std::optional<QString> copy = PortableInstall::findNewCopy(folder)) {
            (void)PortableInstall::versionOf(*copy);
        }
    }
}
