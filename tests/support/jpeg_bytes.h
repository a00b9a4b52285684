#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// A JPEG of `image` whose EXIF data says how to turn it upright (orientation 1 to 8), as cameras write it.
inline QByteArray jpegWithOrientation(const QImage& image, quint16 orientation) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    // APP1 "Exif": a big-endian TIFF header and one IFD holding the orientation tag (0x0112, SHORT).
    const char exif[] = {
        '\xFF', '\xE1', 0x00, 0x22, 'E',  'x',  'i',  'f',  0x00, 0x00,  // marker, length, id
        'M',    'M',    0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,              // TIFF header
        0x00,   0x01,                                                    // one entry
        0x01,   0x12,   0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, char(orientation),
        0x00,   0x00,                // tag
        0x00,   0x00,   0x00, 0x00,  // no next IFD
    };
    bytes.insert(2, QByteArray(exif, sizeof exif));
    return bytes;
}
