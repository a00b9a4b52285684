#pragma once

#include <QByteArray>
#include <QString>

// The application's own diagnostic log, "sync.log" in the data folder: one line per message,
// "[yyyy-MM-dd HH:mm:ss] message". Callable from any thread; returns at once. Lines are written in call
// order by one background worker; every file failure is swallowed.
namespace SyncLog {

inline constexpr qint64 kTrimThresholdBytes = 200001;
inline constexpr qint64 kKeptBytes = 100000;

void log(const QString& message);

// Blocks until every line logged so far is written (tests, shutdown).
void waitForIdle();

[[nodiscard]] QString filePath();

// What a log of `content` is cut down to: its last kKeptBytes bytes, moved forward to the start of the
// next line, or, when no line starts inside that tail, to the next UTF-8 character boundary.
// Contents below the threshold come back unchanged.
[[nodiscard]] QByteArray trimmed(const QByteArray& content);

}  // namespace SyncLog
