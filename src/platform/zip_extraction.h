#pragma once

#include <QString>

#include <optional>

// Unpacks a whole zip archive (an update's archive) into an empty folder. Entry names and kinds are
// outside input: every entry is checked before anything is written. Refused: absolute names, ".."
// components, symbolic links and other special files, more entries or more unpacked bytes than the limits
// (bytes counted as they come out of the decompressor). Files get mode 0755 when the archive marks them
// executable, else 0644; folders 0755; no set-id bits. Safe on a worker thread.
namespace ZipExtraction {

struct Limits {
    qint64 maxEntries = 20000;
    qint64 maxTotalBytes = 2LL * 1024 * 1024 * 1024;
};

enum class Problem { notAnArchive, unsafeEntry, tooManyEntries, tooLarge, unreadableEntry, writeFailed };

// Nothing on success. After a failure the folder may hold part of the archive; the caller removes it.
[[nodiscard]] std::optional<Problem> extract(const QString& archivePath, const QString& folder,
                                             Limits limits = {});

// Whether an entry name stays inside the folder it is unpacked into: relative, without ".." components.
[[nodiscard]] bool isSafeEntryName(const QString& name);

}  // namespace ZipExtraction
