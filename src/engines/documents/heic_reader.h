#pragma once

#include <QImage>
#include <QString>

// A HEIC picture decoded through libheif, upright as stored; null when it cannot be read or would
// decode to more than 256 MiB.
[[nodiscard]] QImage readHeicFile(const QString& path);
