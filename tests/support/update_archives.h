#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// An Ed25519 key pair made fresh for a test.
class TestSigningKey {
public:
    TestSigningKey();
    ~TestSigningKey();
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

    // The raw 32-byte public key and its base64 text.
    [[nodiscard]] QByteArray publicKey() const;
    [[nodiscard]] QByteArray sign(const QByteArray& data) const;

private:
    struct Key;
    std::unique_ptr<Key> m_key;
};

// One entry of a zip archive made for a test.
struct ZipEntry {
    QString name;
    QByteArray bytes;
    // The Unix mode stored with the entry (type and permission bits); 0: none stored.
    unsigned mode = 0;

    static ZipEntry file(const QString& name, const QByteArray& bytes, unsigned permissions = 0644);
    static ZipEntry folder(const QString& name);
    static ZipEntry symlink(const QString& name, const QByteArray& target);
};

// Writes the entries as a zip archive to `path`; false when libzip refused.
bool writeZip(const QString& path, const QList<ZipEntry>& entries);

// The entries of a portable copy under `prefix` ("Daymosaic/"): the marker, the version file naming
// `version` and an executable bin/daymosaic holding it.
[[nodiscard]] QList<ZipEntry> portableCopyEntries(const QString& prefix, const QByteArray& version);
