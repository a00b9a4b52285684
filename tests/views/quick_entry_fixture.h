#pragma once

// The ground of the two quick-entry fields (the panel and the tray window's): a state over the real
// local store in a temporary folder, a fixed clock on a Monday morning in Tokyo, Japanese texts, the
// reminders behind a script, and dictation played by fakes.
#include "services/speech_dictation.h"
#include "state/loading_fakes.h"
#include "support/fake_speech.h"
#include "support/locale_scopes.h"
#include "support/settable_clock.h"
#include "views/scripted_reminders.h"

class QuickEntryFixture : public LoadingFixture {
protected:
    SettableClock m_clock{tokyo(2024, 3, 4, 10)};  // a Monday morning
    InterfaceLanguage m_language{QStringLiteral("ja")};
    std::shared_ptr<FakeSpeechRecognizer::Script> m_recognizer =
        std::make_shared<FakeSpeechRecognizer::Script>();
    std::shared_ptr<FakeAudioInput::Script> m_microphone = std::make_shared<FakeAudioInput::Script>();
    std::unique_ptr<AppState> m_state;
    ScriptedReminders m_reminders{m_reminderService};

    QuickEntryFixture() { RemindersService::setShared(&m_reminders); }

    // Dictation through the scripted recogniser, hearing `input`.
    std::unique_ptr<SpeechDictation> dictation(std::unique_ptr<FakeAudioInput> input) {
        return std::make_unique<SpeechDictation>(std::make_unique<FakeSpeechRecognizer>(m_recognizer),
                                                 std::move(input));
    }
};
