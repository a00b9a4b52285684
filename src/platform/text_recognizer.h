#pragma once

#include <QImage>
#include <QString>

#include <memory>

// Reads the lines of text in a picture. One recogniser serves one document read; it is used by one
// thread at a time.
class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;

    // One line per text line found, in reading order, joined by line feeds (no final one); empty when
    // nothing is found or the picture cannot be read.
    [[nodiscard]] virtual QString recognize(const QImage& image) = 0;
};
