#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStringList>

// Lines of black text on white, as a scan or a photo of a printed page shows them: Noto Sans CJK at
// `pixelSize`, one line per `pixelSize` × 2.5 pixels.
inline QImage textPicture(const QStringList& lines, int pixelSize = 40, QSize size = QSize(1240, 600)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int baseline = pixelSize * 2;
    for (const QString& line : lines) {
        painter.drawText(pixelSize * 2, baseline, line);
        baseline += pixelSize * 5 / 2;
    }
    return image;
}
