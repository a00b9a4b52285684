#pragma once

#include <QtGlobal>

struct stat;

// What the local store asks of the system to tell whether what it read of a file still stands for the
// file's times: the file's status, the time now, and the step by which the file system's time stamps
// advance. A file written again within one step with the same size shows the same times, so only a read
// that began at least one step after the file's change time is sure to hold what those times name.
// Tests replace it to play a file system of coarse stamps.
class FileStamps {
public:
    // Where the file system's step is not known: network shares, FUSE, FAT and stamps of whole seconds.
    static constexpr qint64 kUnknownStepNs = 2'000'000'000;

    virtual ~FileStamps() = default;

    // The status of the entry `name` of the open folder, links followed; false (errno set) when it fails.
    virtual bool status(int folderFd, const char* name, struct stat& status) const;
    // The time now in nanoseconds since 1970, on the clock that stamps the files.
    [[nodiscard]] virtual qint64 nowNs() const;
    // The step of the stamps of the file system that holds the open folder: the kernel clock's tick where
    // the file system stamps from it at a fine grain, else kUnknownStepNs.
    [[nodiscard]] virtual qint64 folderStepNs(int folderFd) const;

    // The step for one file whose change time is `changedNs`: a time on a whole second may come from a
    // file system that keeps whole seconds only (ext4 with small inodes), whatever the folder's type.
    [[nodiscard]] static qint64 fileStepNs(qint64 folderStepNs, qint64 changedNs);
};
