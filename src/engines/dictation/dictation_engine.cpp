// The dictation engine: offline speech recognition and the microphone, opened when dictation is first
// used.
#include "engines/dictation/microphone_audio_input.h"
#include "engines/dictation/pocketsphinx_recognizer.h"
#include "platform/optional_engines.h"

namespace {

const OptionalEngines::Dictation kEngine{
    []() -> std::unique_ptr<SpeechRecognizer> {
        return std::make_unique<PocketsphinxRecognizer>(PocketsphinxRecognizer::installedEnglishModel());
    },
    []() -> std::unique_ptr<AudioInput> { return std::make_unique<MicrophoneAudioInput>(); },
};

const bool kProvided = [] {
    OptionalEngines::provide(kEngine);
    return true;
}();

}  // namespace
