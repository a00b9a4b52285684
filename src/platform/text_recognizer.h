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

// Tesseract with its Japanese and English models ("jpn+eng"), keeping the spacing between words as
// printed so that Japanese lines do not get a space between every character. The models are loaded on
// the first picture. Without them (or without the engine) every picture reads as nothing.
class TesseractRecognizer final : public TextRecognizer {
public:
    TesseractRecognizer();
    ~TesseractRecognizer() override;

    [[nodiscard]] QString recognize(const QImage& image) override;

private:
    struct Engine;
    std::unique_ptr<Engine> m_engine;
    bool m_failed = false;
};
