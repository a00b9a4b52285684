#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct zip;

// How much of an archive is read at most, counted as the bytes come out of the decompressor.
struct ZipLimits {
    qint64 member = 50LL * 1024 * 1024;  // one member
    qint64 total = 200LL * 1024 * 1024;  // all members read from one archive together
};

// The members of a zip archive (.docx, .xlsx), read in process. Sizes are counted as the bytes come out
// of the decompressor, never taken from what the archive states, so a small archive that inflates to a
// huge member stops at the limit. One thread at a time.
class ZipArchive {
public:
    using Limits = ZipLimits;

    explicit ZipArchive(const QString& path, Limits limits = {});
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Whether the file was opened as a zip archive.
    [[nodiscard]] bool isOpen() const { return m_archive != nullptr; }
    [[nodiscard]] bool contains(const QString& name) const;
    // The member's bytes; nothing when it is missing, cannot be read or passes a limit (then nothing of
    // it is kept).
    [[nodiscard]] std::optional<QByteArray> read(const QString& name);

private:
    zip* m_archive = nullptr;
    Limits m_limits;
    qint64 m_totalRead = 0;
};
