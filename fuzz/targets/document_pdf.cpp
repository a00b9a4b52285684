// A PDF file read as the import reads it: in the reader process, with its text layer and, for a short
// one, a page drawn small and recognised, so that each input stays quick. A reader that runs out of its
// time is what the application handles (the document could not be read); one that crashes or fails
// otherwise is a fault.
#include "fuzz_target.h"
#include "services/document_text_reader.h"

#include <QCoro/QCoroTask>

DAYMOSAIC_FUZZ_TARGET(document_pdf) {
    const QString path = writeFuzzScratchFile(QStringLiteral("document.pdf"), input);
    DocumentTextReader::Settings settings;
    settings.recognizedPdfPages = 1;
    settings.maxRecognizedPixels = 200'000;
#ifdef DAYMOSAIC_FUZZ_REPLAY
    // Time enough for each seed on a loaded machine (the test build is slower), so that only a reader
    // that spins runs out of it.
    settings.readerLimits.time = std::chrono::seconds(15);
#else
    // Within libFuzzer's own 10 s per input.
    settings.readerLimits.time = std::chrono::seconds(5);
#endif
    DocumentTextReader reader(settings);
    const DocumentReaderOutcome outcome = QCoro::waitFor(reader.readDocumentText(path));
    if (outcome.result == DocumentReaderOutcome::Result::failed) {
        qFatal("document_pdf: the reader process failed on this input (see its messages above)");
    }
}
