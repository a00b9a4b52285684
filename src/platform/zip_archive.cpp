/*
 * Reads single members of a zip file into memory through libzip, charging each decompressed chunk
 * against a member limit and against a total carried across calls. When opening fails the handle
 * stays null: contains() then answers false and read() returns nothing.
 */
#include "platform/zip_archive.h"

#include <QFile>

#include <zip.h>

#include <algorithm>

ZipArchive::ZipArchive(const QString& path, Limits limits) : m_limits(limits) {
    int error = 0;
    m_archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
}

ZipArchive::~ZipArchive() {
    if (m_archive) {
        zip_discard(m_archive);
    }
}

bool ZipArchive::contains(const QString& name) const {
    return m_archive && zip_name_locate(m_archive, name.toUtf8().constData(), 0) >= 0;
}

std::optional<QByteArray> ZipArchive::read(const QString& name) {
    if (!m_archive) {
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen(m_archive, name.toUtf8().constData(), 0);
    if (!file) {
        return std::nullopt;
    }
    QByteArray bytes;
    char buffer[64 * 1024];
    bool failed = false;
    for (;;) {
        const zip_int64_t count = zip_fread(file, buffer, sizeof buffer);
        if (count < 0) {
            failed = true;
            break;
        }
        if (count == 0) {
            break;
        }
        // Charged before the check and not given back, so a member that is refused still uses up
        // part of the archive's total.
        m_totalRead += count;
        if (bytes.size() + count > m_limits.member || m_totalRead > m_limits.total) {
            failed = true;
            break;
        }
        bytes.append(buffer, qsizetype(count));
    }
    zip_fclose(file);
    if (failed) {
        return std::nullopt;
    }
    return bytes;
}
