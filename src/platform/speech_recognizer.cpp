/*
 * Chooses how a recogniser is made: a maker that was set takes every request, and otherwise the
 * built-in choice knows only US English.
 */
#include "platform/speech_recognizer.h"

#include "platform/optional_engines.h"

namespace {

// A function-local static is built on first use, whatever the order of static initialisation.
SpeechRecognizer::Maker& recognizerMaker() {
    static SpeechRecognizer::Maker current;
    return current;
}

}  // namespace

std::unique_ptr<SpeechRecognizer> SpeechRecognizer::forLanguage(const QString& languageTag) {
    if (recognizerMaker()) {
        return recognizerMaker()(languageTag);
    }
    // The only offline model Debian ships is US English.
    if (languageTag == QLatin1String("en-US")) {
        const OptionalEngines::Dictation* engine = OptionalEngines::dictation();
        return engine ? engine->makeEnglishRecognizer() : nullptr;
    }
    return nullptr;
}

void SpeechRecognizer::setMaker(Maker newMaker) {
    recognizerMaker() = std::move(newMaker);
}
