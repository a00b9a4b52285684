#include "engines/documents/tesseract_recognizer.h"

#include <QStringList>

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Pictures whose resolution is unknown or absurd are read as if scanned at this one.
constexpr int kFallbackPixelsPerInch = 144;

int pixelsPerInch(const QImage& image) {
    const double perInch = image.dotsPerMeterX() * 0.0254;
    if (!std::isfinite(perInch) || perInch < 70 || perInch > 1200) {
        return kFallbackPixelsPerInch;
    }
    return int(std::lround(perInch));
}

}  // namespace

struct TesseractRecognizer::Engine {
    tesseract::TessBaseAPI api;
};

TesseractRecognizer::TesseractRecognizer() {
    // The engine spreads its work over OpenMP threads that spin while they wait for each other: on a busy
    // machine a page then takes tens of seconds instead of one. Reads run one at a time on a worker of
    // their own anyway, so the engine works on that thread alone (this application has no other OpenMP
    // work).
    omp_set_max_active_levels(0);
}

TesseractRecognizer::~TesseractRecognizer() {
    if (m_engine) {
        m_engine->api.End();
    }
}

QString TesseractRecognizer::recognize(const QImage& image) {
    if (image.isNull() || m_failed) {
        return {};
    }
    if (!m_engine) {
        auto engine = std::make_unique<Engine>();
        const std::vector<std::string> names{"preserve_interword_spaces", "debug_file"};
        const std::vector<std::string> values{"1", "/dev/null"};
        if (engine->api.Init(nullptr, "jpn+eng", tesseract::OEM_DEFAULT, nullptr, 0, &names, &values,
                             false) != 0) {
            m_failed = true;
            return {};
        }
        m_engine = std::move(engine);
    }
    tesseract::TessBaseAPI& api = m_engine->api;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    api.SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
    api.SetSourceResolution(pixelsPerInch(image));
    QStringList lines;
    if (api.Recognize(nullptr) == 0) {
        std::unique_ptr<tesseract::ResultIterator> iterator(api.GetIterator());
        if (iterator && !iterator->Empty(tesseract::RIL_TEXTLINE)) {
            do {
                const std::unique_ptr<char[]> text(iterator->GetUTF8Text(tesseract::RIL_TEXTLINE));
                const QString line = text ? QString::fromUtf8(text.get()).trimmed() : QString();
                if (!line.isEmpty()) {
                    lines.append(line);
                }
            } while (iterator->Next(tesseract::RIL_TEXTLINE));
        }
    }
    api.Clear();
    return lines.join(QLatin1Char('\n'));
}
