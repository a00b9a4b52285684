#pragma once

#include "platform/ical_item_digest.h"
#include "platform/ical_zones.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The digests of a collection's files kept on disk between runs, so that a start parses only the files
// that changed since the last one. A digest counts for exactly the version of the file it was made from
// (size, modification and change times, inode) and only under the time zone, the zone data and the
// program that made it; anything else reads as no digest, and the file is parsed as before.

struct StoreFileVersion {
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 inode = 0;

    bool operator==(const StoreFileVersion&) const = default;
};

// A file's digest as it is written: pointed to, not copied.
struct StoreFileDigestRef {
    QByteArray fileName;
    StoreFileVersion version;
    const std::vector<DigestedItem>* items = nullptr;
};

// The digests read back, their file names pointing into the file, which stays mapped while this lives.
class StoreDigests {
public:
    struct Entry {
        QByteArrayView fileName;
        StoreFileVersion version;
        std::vector<DigestedItem> items;
    };

    StoreDigests(StoreDigests&&) noexcept = default;
    StoreDigests& operator=(StoreDigests&&) noexcept = default;
    ~StoreDigests();

    // The entry of a file, or nullptr.
    [[nodiscard]] Entry* find(QByteArrayView fileName);
    [[nodiscard]] qsizetype size() const { return qsizetype(m_entries.size()); }

private:
    friend std::optional<StoreDigests> readStoreDigests(const QString&, const QByteArray&, IcalZoneRegistry&);
    StoreDigests() = default;

    std::unique_ptr<QFile> m_file;
    std::vector<Entry> m_entries;  // in order of file name
};

// The digests of the file at `path`, their zones taken from `zones`; nothing when there is no such file,
// or it was written under another time zone, zone data or program, or cannot be read whole (whatever the
// reason, a lack of memory included).
[[nodiscard]] std::optional<StoreDigests> readStoreDigests(const QString& path, const QByteArray& appZoneId,
                                                           IcalZoneRegistry& zones);

// What the kept digests of a collection hold, as a whole: read without decoding them, and under any time
// zone, zone data or program (none of which changes whether an item is an event or a to-do). Nothing when
// there is no such file or it is damaged.
struct StoreDigestKinds {
    bool events = false;
    bool todos = false;
};
[[nodiscard]] std::optional<StoreDigestKinds> readStoreDigestKinds(const QString& path);

// Writes the digests as the whole file, readable by its owner only; false when that fails. A digest that
// holds something that cannot be written down (a zone of no known kind) is left out: its file is parsed.
bool writeStoreDigests(const QString& path, const QByteArray& appZoneId, const IcalZoneRegistry& zones,
                       const QList<StoreFileDigestRef>& digests);
