#pragma once

#include <QImage>
#include <QString>

// A picture file read for text recognition: upright as its orientation tag says, and scaled down (never
// up) to at most `maxPixels` pixels, keeping its proportions. HEIC through the document engine (libheif),
// every other format through Qt's image plugins. Null when the file cannot be read. Any thread.
[[nodiscard]] QImage readImageFile(const QString& path, qint64 maxPixels);

// The largest size of the same proportions as `size` with at most `maxPixels` pixels; `size` itself
// when it is small enough.
[[nodiscard]] QSize sizeWithinPixels(QSize size, qint64 maxPixels);
