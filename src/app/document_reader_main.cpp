// daymosaic-document-reader: reads one document file as the import does and writes its text to standard
// output as a document text frame. The application starts it for every document it imports, with limits
// on its time and memory, so that a document that makes a reader spin, crash or eat memory ends only
// this process.
//
//     daymosaic-document-reader [--recognized-pages N] [--max-pixels N] PATH
#include "logic/document_text_frame.h"
#include "platform/peak_resident_memory.h"
#include "services/document_text_reader.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

// Qt PDF 6.4 leaves the text page of a page without text open in QPdfDocument::getAllText (it returns
// before closing it): some 2 KB per scanned page read, inside the library.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Pdf.so\n";
}

namespace {

// The limit on resident memory the application gave, if any: false when the reader went beyond it at any
// time (or cannot tell), so that it does not answer.
bool withinResidentLimit() {
    const QByteArray given = qgetenv(kDocumentReaderResidentLimitVariable);
    if (given.isEmpty()) {
        return true;
    }
    bool number = false;
    const qint64 limit = given.toLongLong(&number);
    const std::optional<qint64> peak = peakResidentBytes();
    if (!number || !peak || *peak > limit) {
        std::fprintf(
            stderr,
            "daymosaic-document-reader: beyond its memory limit (%lld MiB at its peak, %lld allowed)\n",
            static_cast<long long>(peak.value_or(-1) / (1024 * 1024)),
            static_cast<long long>(limit / (1024 * 1024)));
        return false;
    }
    return true;
}

bool writeAll(const QByteArray& bytes) {
    return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) ==
               std::size_t(bytes.size()) &&
           std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Text documents are laid out with the platform's fonts (offscreen: the application sets it).
    QGuiApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fputs("usage: daymosaic-document-reader [--recognized-pages N] [--max-pixels N] PATH\n", stderr);
        return 2;
    }
    const QString path = arguments.takeLast();
    DocumentTextReader::Settings settings;
    // Each recognised page gives the reader its time again: a long scan is no reader that spins.
    settings.pageRecognized = [] {
        std::fputs(kDocumentReaderProgressLine, stdout);
        std::fflush(stdout);
    };
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2) {
        bool number = false;
        const qlonglong value = arguments[i + 1].toLongLong(&number);
        if (!number || value < 0) {
            return 2;
        }
        if (arguments[i] == u"--recognized-pages") {
            settings.recognizedPdfPages = int(std::min<qlonglong>(value, 1'000'000));
        } else if (arguments[i] == u"--max-pixels") {
            settings.maxRecognizedPixels = value;
        } else {
            return 2;
        }
    }
    if (arguments.size() % 2 != 0) {
        return 2;
    }
    const QByteArray answer = documentTextFrame(DocumentTextReader::readDocumentTextNow(path, settings));
    if (!withinResidentLimit()) {
        return 3;
    }
    return writeAll(answer) ? 0 : 1;
}
