#include "platform/image_file_reader.h"

#include "platform/optional_engines.h"

#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace {

QImage readHeic(const QString& path) {
    const OptionalEngines::Documents* engine = OptionalEngines::documents();
    return engine ? engine->readHeic(path) : QImage();
}

QImage readWithPlugins(const QString& path, qint64 maxPixels) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        const QSize wanted = sizeWithinPixels(size, maxPixels);
        if (wanted != size) {
            reader.setScaledSize(wanted);  // JPEG decodes straight at the smaller size
        }
    }
    return reader.read();
}

}  // namespace

QSize sizeWithinPixels(QSize size, qint64 maxPixels) {
    const qint64 pixels = qint64(size.width()) * size.height();
    if (size.isEmpty() || pixels <= maxPixels) {
        return size;
    }
    const double factor = std::sqrt(double(maxPixels) / double(pixels));
    return {std::max(1, int(std::floor(size.width() * factor))),
            std::max(1, int(std::floor(size.height() * factor)))};
}

QImage readImageFile(const QString& path, qint64 maxPixels) {
    QImage image = QFileInfo(path).suffix().compare(QLatin1String("heic"), Qt::CaseInsensitive) == 0
                       ? readHeic(path)
                       : readWithPlugins(path, maxPixels);
    if (image.isNull()) {
        return {};
    }
    const QSize wanted = sizeWithinPixels(image.size(), maxPixels);
    if (wanted != image.size()) {
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}
