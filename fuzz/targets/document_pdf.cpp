// A PDF file through the import's reader (Qt PDF): its text layer, and a page drawn small for a
// recogniser that reads nothing, so that each input stays quick.
#include "fuzz_target.h"
#include "platform/text_recognizer.h"
#include "services/document_text_reader.h"

#include <QImage>

namespace {

class NoRecognizer final : public TextRecognizer {
public:
    QString recognize(const QImage& image) override {
        if (image.isNull()) {
            qFatal("document_pdf: a null page was handed to the recogniser");
        }
        return {};
    }
};

}  // namespace

DAYMOSAIC_FUZZ_TARGET(document_pdf) {
    const QString path = writeFuzzScratchFile(QStringLiteral("document.pdf"), input);
    DocumentTextReader::Settings settings;
    settings.makeRecognizer = [] { return std::make_unique<NoRecognizer>(); };
    settings.recognizedPdfPages = 2;
    settings.maxRecognizedPixels = 200'000;
    (void)DocumentTextReader::readDocumentTextNow(path, settings);
}
