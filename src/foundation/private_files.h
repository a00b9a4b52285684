#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;
class QSaveFile;

// Files and folders that only their owner may reach. The application keeps event titles and notes,
// account addresses, feed addresses and client secrets in its own folders; nothing it writes there may be
// readable by other users, whatever the umask.
namespace PrivateFiles {

// What a write does with the mode of a file that is already there.
enum class ExistingMode {
    ownerOnly,  // narrowed to 0600, like a new file: the application's own files
    keep,       // kept as it is: a file that another tool shares and whose mode it may have chosen
};

// Makes the folder and every missing folder above it with access for the owner only (0700). A folder
// that exists already is left as it is. False when the folder is not there afterwards.
bool makeFolder(const QString& path);

// makeFolder for one of the application's own folders: a folder found with access for others is
// narrowed to 0700, once per folder in a run.
bool makeOwnFolder(const QString& path);

// Opens the atomic writer `file` (its name set) so that a new file is 0600 before its first byte is
// written; an existing file's mode as `existing` says. The caller writes and commits.
bool openForWriting(QSaveFile& file, ExistingMode existing = ExistingMode::ownerOnly);

// Writes `bytes` as the whole file through a temporary file that replaces the old one only once complete.
// The folder must exist. Returns the failure's reason; nothing on success.
std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes,
                                       ExistingMode existing = ExistingMode::ownerOnly);

// Opens `file` (its name set) to append, making a new file 0600 and narrowing an existing one to 0600.
bool openForAppending(QFile& file);

// Narrows a file to 0600, for a file that a copy or a move brought in with another mode.
bool restrictToOwner(const QString& path);

}  // namespace PrivateFiles
