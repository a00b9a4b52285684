#pragma once

#include "engines/dictation/audio_conversion.h"
#include "platform/audio_input.h"

#include <memory>
#include <optional>

class QAudioSource;
class QIODevice;

// The desktop's default microphone through Qt Multimedia, asked for 16 kHz mono 16-bit samples and
// converted when the device speaks another format. The desktop asks no permission: access is granted.
class MicrophoneAudioInput final : public AudioInput {
    Q_OBJECT

public:
    explicit MicrophoneAudioInput(QObject* parent = nullptr);
    ~MicrophoneAudioInput() override;

    QCoro::Task<bool> requestAccess() override { co_return true; }
    bool start() override;
    void stop() override;
    [[nodiscard]] bool isRunning() const override;

private:
    void readAvailable();

    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_device = nullptr;
    std::optional<AudioConverter> m_converter;  // none when the device gives the samples as they are
};
