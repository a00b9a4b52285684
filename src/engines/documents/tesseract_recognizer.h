#pragma once

#include "platform/text_recognizer.h"

#include <memory>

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
