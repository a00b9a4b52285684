#include "foundation/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

namespace {

constexpr QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

bool reachableByOthers(const QString& path) {
    return (QFile::permissions(path) & kOthers) != QFile::Permissions();
}

}  // namespace

namespace PrivateFiles {

bool makeFolder(const QString& path) {
    const QString cleaned = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(cleaned).isDir()) {
        return true;
    }
    // Top down, each missing folder made 0700 from the start (QDir::mkpath takes no mode).
    const QString parent = QFileInfo(cleaned).path();
    if (parent != cleaned && !makeFolder(parent)) {
        return false;
    }
    return QDir().mkdir(cleaned, kOwnerFolder) || QFileInfo(cleaned).isDir();
}

bool makeOwnFolder(const QString& path) {
    static QMutex lock;
    static QSet<QString> checked;
    const QString cleaned = QDir::cleanPath(QDir(path).absolutePath());
    if (!makeFolder(cleaned)) {
        return false;
    }
    const QMutexLocker locked(&lock);
    if (!checked.contains(cleaned)) {
        checked.insert(cleaned);
        if (reachableByOthers(cleaned)) {
            QFile::setPermissions(cleaned, kOwnerFolder);
        }
    }
    return true;
}

bool openForWriting(QSaveFile& file, ExistingMode existing) {
    const bool existed = QFileInfo::exists(file.fileName());
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // The temporary file takes the old file's mode, or the umask's for a new one: narrowed before any
    // byte is in it.
    if ((!existed || existing == ExistingMode::ownerOnly) && !file.setPermissions(kOwnerFile)) {
        file.cancelWriting();
        return false;
    }
    return true;
}

std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes, ExistingMode existing) {
    QSaveFile file(path);
    if (!openForWriting(file, existing) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    return std::nullopt;
}

bool openForAppending(QFile& file) {
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, kOwnerFile)) {
        return false;
    }
    if ((file.permissions() & kOthers) != QFile::Permissions()) {
        file.setPermissions(kOwnerFile);
    }
    return true;
}

bool restrictToOwner(const QString& path) {
    return QFile::setPermissions(path, kOwnerFile);
}

}  // namespace PrivateFiles
