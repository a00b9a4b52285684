#include "platform/file_stamps.h"

#include <algorithm>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace {

constexpr qint64 kNanosecondsPerSecond = 1'000'000'000;

// File systems on this computer's disks and memory that stamp files with the kernel's clock to the
// nanosecond (their magic numbers): ext2/3/4, XFS, Btrfs, tmpfs, ramfs, F2FS, ZFS, bcachefs, and overlays
// of them. Network shares and FUSE stamp with another clock or coarser; FAT keeps two seconds.
constexpr unsigned long kFineStampFileSystems[] = {0xEF53,     0x58465342, 0x9123683E, 0x01021994, 0x858458F6,
                                                   0xF2F52010, 0x2FC12FC1, 0xCA451A4E, 0x794C7630};

}  // namespace

bool FileStamps::status(int folderFd, const char* name, struct stat& status) const {
    return fstatat(folderFd, name, &status, 0) == 0;
}

qint64 FileStamps::nowNs() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

qint64 FileStamps::folderStepNs(int folderFd) const {
    struct statfs fileSystem {};
    if (fstatfs(folderFd, &fileSystem) != 0 ||
        std::find(std::begin(kFineStampFileSystems), std::end(kFineStampFileSystems),
                  static_cast<unsigned long>(fileSystem.f_type)) == std::end(kFineStampFileSystems)) {
        return kUnknownStepNs;
    }
    // Files are stamped with the kernel's coarse clock, which advances by its tick (finer on newer kernels
    // right after a file's times were read, never coarser).
    timespec tick{};
    if (clock_getres(CLOCK_REALTIME_COARSE, &tick) != 0) {
        return kUnknownStepNs;
    }
    return std::clamp<qint64>(qint64(tick.tv_sec) * kNanosecondsPerSecond + tick.tv_nsec, 1, kUnknownStepNs);
}

qint64 FileStamps::fileStepNs(qint64 folderStepNs, qint64 changedNs) {
    return changedNs % kNanosecondsPerSecond == 0 ? std::max(folderStepNs, kUnknownStepNs) : folderStepNs;
}
