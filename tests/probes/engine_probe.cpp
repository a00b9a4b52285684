// Opens each engine as the application does (the core linked whole, its symbols exported) and uses it
// once, printing one line per engine that opened: "documents <pages of the PDF given>", "dictation",
// "video", "charts". Started by the application tests with the engine folder set.
#include "platform/audio_input.h"
#include "platform/optional_engines.h"
#include "platform/pdf_reader.h"
#include "platform/speech_recognizer.h"
#include "platform/text_recognizer.h"
#include "views/background/looping_video_view.h"

#include <QApplication>
#include <QTextStream>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (const OptionalEngines::Documents* documents = OptionalEngines::documents()) {
        const std::unique_ptr<TextRecognizer> recognizer = documents->makeTextRecognizer();
        const std::unique_ptr<PdfDocument> pdf =
            argc > 1 ? documents->pdfReader().open(QString::fromLocal8Bit(argv[1])) : nullptr;
        if (recognizer) {
            out << "documents " << (pdf ? pdf->pageCount() : 0) << '\n';
        }
    }
    if (const OptionalEngines::Dictation* dictation = OptionalEngines::dictation()) {
        if (dictation->makeEnglishRecognizer() && dictation->makeMicrophone()) {
            out << "dictation\n";
        }
    }
    if (const OptionalEngines::Video* video = OptionalEngines::video()) {
        if (video->makeLoopPlayer()) {
            out << "video\n";
        }
    }
    if (const OptionalEngines::Charts* charts = OptionalEngines::charts()) {
        const std::unique_ptr<QWidget> canvas(charts->makeCanvas());
        if (canvas) {
            out << "charts\n";
        }
    }
    return 0;
}
