#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The size of the regular file at `path`, links followed; nothing for anything else (a folder, a FIFO,
// a device, a missing file).
[[nodiscard]] std::optional<qint64> regularFileSize(const QString& path);

// The bytes of the regular file at `path`, links followed; nothing for anything else or for a file of
// more than `maxBytes`. Never waits for a writer: a FIFO put in the file's place after a check is refused
// as well.
[[nodiscard]] std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);
