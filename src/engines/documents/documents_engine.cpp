// The document engine: text recognition, PDF pages and HEIC pictures, opened when a document is first
// read.
#include "engines/documents/heic_reader.h"
#include "engines/documents/qt_pdf_reader.h"
#include "engines/documents/tesseract_recognizer.h"
#include "platform/optional_engines.h"

namespace {

PdfReader& sharedPdfReader() {
    static QtPdfReader reader;
    return reader;
}

const OptionalEngines::Documents kEngine{
    []() -> std::unique_ptr<TextRecognizer> { return std::make_unique<TesseractRecognizer>(); },
    sharedPdfReader,
    readHeicFile,
};

const bool kProvided = [] {
    OptionalEngines::provide(kEngine);
    return true;
}();

}  // namespace
