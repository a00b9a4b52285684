#pragma once

#include <QAudioFormat>
#include <QByteArray>

// Turns the buffers of a sound device into 16 kHz, mono, signed 16-bit samples: channels are averaged
// and the rate is converted by linear interpolation, carried across buffers so that a stream cut into
// buffers converts as the whole would.
class AudioConverter {
public:
    static constexpr int kOutputRate = 16000;

    explicit AudioConverter(const QAudioFormat& input);

    // Whether the input format can be read (a known sample format, a rate and channels).
    [[nodiscard]] bool isValid() const;
    [[nodiscard]] QByteArray convert(const QByteArray& buffer);

private:
    // One frame's channels averaged, scaled to -1..1.
    [[nodiscard]] double monoSample(const char* frame) const;

    QAudioFormat m_input;
    double m_step = 1.0;           // input frames per output sample
    double m_position = 0.0;       // of the next output sample, in input frames from the held frame
    std::optional<double> m_held;  // the last input frame of the previous buffer
};
