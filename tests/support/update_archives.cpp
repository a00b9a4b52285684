#include "support/update_archives.h"

#include <QFile>

#include <openssl/evp.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

struct TestSigningKey::Key {
    EVP_PKEY* pkey = nullptr;
};

TestSigningKey::TestSigningKey() : m_key(std::make_unique<Key>()) {
    m_key->pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!m_key->pkey) {
        throw std::runtime_error("no Ed25519 key");
    }
}

TestSigningKey::~TestSigningKey() {
    EVP_PKEY_free(m_key->pkey);
}

QByteArray TestSigningKey::publicKey() const {
    QByteArray raw(32, '\0');
    size_t size = size_t(raw.size());
    EVP_PKEY_get_raw_public_key(m_key->pkey, reinterpret_cast<unsigned char*>(raw.data()), &size);
    return raw;
}

QByteArray TestSigningKey::sign(const QByteArray& data) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    QByteArray signature(64, '\0');
    size_t size = size_t(signature.size());
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key->pkey);
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                   reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    EVP_MD_CTX_free(context);
    return signature;
}

ZipEntry ZipEntry::file(const QString& name, const QByteArray& bytes, unsigned permissions) {
    return {name, bytes, S_IFREG | permissions};
}

ZipEntry ZipEntry::folder(const QString& name) {
    return {name, {}, S_IFDIR | 0755};
}

ZipEntry ZipEntry::symlink(const QString& name, const QByteArray& target) {
    return {name, target, S_IFLNK | 0777};
}

bool writeZip(const QString& path, const QList<ZipEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        return false;
    }
    for (const ZipEntry& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        if ((entry.mode & S_IFMT) == S_IFDIR) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip keeps the buffer until the archive is closed, and frees it then.
            void* copy = nullptr;
            if (!entry.bytes.isEmpty()) {
                copy = malloc(size_t(entry.bytes.size()));
                memcpy(copy, entry.bytes.constData(), size_t(entry.bytes.size()));
            }
            zip_source_t* source =
                zip_source_buffer(archive, copy, zip_uint64_t(entry.bytes.size()), copy ? 1 : 0);
            index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0) {
                zip_source_free(source);
            }
        }
        if (index < 0) {
            zip_discard(archive);
            return false;
        }
        if (entry.mode != 0) {
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(entry.mode) << 16);
        }
    }
    return zip_close(archive) == 0;
}

QList<ZipEntry> portableCopyEntries(const QString& prefix, const QByteArray& version) {
    return {ZipEntry::folder(prefix), ZipEntry::file(prefix + QStringLiteral("daymosaic-portable"), {}),
            ZipEntry::file(prefix + QStringLiteral("daymosaic-version"), version + '\n'),
            ZipEntry::folder(prefix + QStringLiteral("bin/")),
            ZipEntry::file(prefix + QStringLiteral("bin/daymosaic"), "#!/bin/sh\n# " + version + "\n", 0755)};
}
