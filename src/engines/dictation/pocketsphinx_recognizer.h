#pragma once

#include "platform/speech_recognizer.h"

#include <memory>

class PocketsphinxEngine;
class QThread;

// Offline recognition of US English with pocketsphinx (the Debian model "en-us"). The model is loaded
// and the audio decoded on a thread of the recogniser's own, the model at the first recognition and then
// kept. A recognition ends by itself after a second of silence that follows speech. Nothing asks the user:
// recognition never leaves the computer.
class PocketsphinxRecognizer final : public SpeechRecognizer {
public:
    // `modelDirectory` holds the acoustic model folder "en-us", "en-us.lm.bin" and "cmudict-en-us.dict".
    explicit PocketsphinxRecognizer(QString modelDirectory);
    ~PocketsphinxRecognizer() override;

    // The model of the Debian package pocketsphinx-en-us.
    [[nodiscard]] static QString installedEnglishModel();

    [[nodiscard]] bool isAvailable() const override;
    QCoro::Task<bool> requestAuthorization() override { co_return true; }
    [[nodiscard]] std::unique_ptr<SpeechRecognitionTask> startTask() override;

private:
    QString m_modelDirectory;
    std::unique_ptr<QThread> m_thread;
    PocketsphinxEngine* m_engine = nullptr;  // lives on m_thread
    quint64 m_nextTask = 1;
};
