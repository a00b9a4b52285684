#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/stat.h>

// Sets the process's umask for its lifetime; 022 is what most desktops start programs with (new files 0644
// and folders 0755 unless the writer says otherwise).
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

// The permission bits of a path (0 when it is not there).
inline mode_t fileModeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Expects every folder in the tree under `folder` (the folder included) to be 0700 and every file 0600;
// returns the paths below it, relative to it, so that a test can see what was written there.
inline QStringList expectOwnerOnlyTree(const QString& folder) {
    EXPECT_EQ(fileModeOf(folder), 0700u) << folder.toStdString();
    QStringList seen;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        seen.append(QDir(folder).relativeFilePath(path));
        const mode_t expected = QFileInfo(path).isDir() ? 0700 : 0600;
        EXPECT_EQ(fileModeOf(path), expected) << path.toStdString() << " has mode " << std::oct << fileModeOf(path);
    }
    return seen;
}
