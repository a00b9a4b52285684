#include "platform/pdf_reader.h"

#include "foundation/replaceable_shared.h"
#include "platform/optional_engines.h"

namespace {

// The document engine's reader, opened on the first document; without the engine nothing opens.
class EnginePdfReader final : public PdfReader {
public:
    [[nodiscard]] std::unique_ptr<PdfDocument> open(const QString& path) const override {
        const OptionalEngines::Documents* engine = OptionalEngines::documents();
        return engine ? engine->pdfReader().open(path) : nullptr;
    }
};

}  // namespace

PdfReader& PdfReader::shared() {
    return ReplaceableShared<PdfReader, EnginePdfReader>::get();
}

void PdfReader::setShared(PdfReader* reader) {
    ReplaceableShared<PdfReader, EnginePdfReader>::set(reader);
}
