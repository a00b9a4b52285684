/*
 * Converts a stream of audio buffers to mono 16-bit little-endian samples at kOutputRate,
 * interpolating linearly between input frames. convert carries its last frame and its fractional
 * read position over to the next call, so buffers cut at arbitrary frames join without a gap. One
 * converter therefore serves one stream, with the buffers passed in order.
 */
#include "engines/dictation/audio_conversion.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

AudioConverter::AudioConverter(const QAudioFormat& input) : m_input(input) {
    if (isValid()) {
        // Input frames per output sample: an input at three times the output rate gives 3.
        m_step = double(input.sampleRate()) / kOutputRate;
    }
}

// These checks protect the divisions: by the channel count in monoSample and by the frame size in
// convert.
bool AudioConverter::isValid() const {
    return m_input.sampleRate() > 0 && m_input.channelCount() > 0 &&
           m_input.sampleFormat() != QAudioFormat::Unknown && m_input.bytesPerFrame() > 0;
}

double AudioConverter::monoSample(const char* frame) const {
    double sum = 0;
    const int channels = m_input.channelCount();
    const int width = m_input.bytesPerSample();
    for (int channel = 0; channel < channels; ++channel) {
        const char* sample = frame + channel * width;
        switch (m_input.sampleFormat()) {
            case QAudioFormat::UInt8:
                // Unsigned samples rest at 128: 0 becomes -1, 128 becomes 0 and 255 about 0.99.
                sum += (quint8(*sample) - 128) / 128.0;
                break;
            case QAudioFormat::Int16:
                sum += qFromLittleEndian<qint16>(sample) / 32768.0;
                break;
            case QAudioFormat::Int32:
                sum += qFromLittleEndian<qint32>(sample) / 2147483648.0;
                break;
            case QAudioFormat::Float: {
                float value;
                std::memcpy(&value, sample, sizeof value);
                sum += value;
                break;
            }
            default:
                break;
        }
    }
    // The mean, not the sum, keeps the level independent of the channel count: 0.5 and -0.1 give
    // 0.2.
    return sum / channels;
}

QByteArray AudioConverter::convert(const QByteArray& buffer) {
    QByteArray output;
    if (!isValid()) {
        return output;
    }
    const int frameBytes = m_input.bytesPerFrame();
    const qsizetype frames = buffer.size() / frameBytes;
    // Frame 0 of the working sequence is the held frame of the previous buffer, when there is one.
    const qsizetype offset = m_held ? 1 : 0;
    const auto frameAt = [&](qsizetype index) {
        return index < offset ? *m_held : monoSample(buffer.constData() + (index - offset) * frameBytes);
    };
    const qsizetype available = frames + offset;
    for (;;) {
        const auto index = qsizetype(std::floor(m_position));
        const double fraction = m_position - double(index);
        // A position exactly on the last frame needs no neighbour and is still output.
        if (index >= available || (fraction > 0 && index + 1 >= available)) {
            break;  // the frames it lies between come with the next buffer
        }
        double value = frameAt(index);
        if (fraction > 0) {
            value += (frameAt(index + 1) - value) * fraction;
        }
        // Full scale, 1.0, would give 32768, one more than qint16 holds, hence the upper limit.
        const auto sample = qint16(std::lround(std::clamp(value * 32768.0, -32768.0, 32767.0)));
        char bytes[2];
        qToLittleEndian(sample, bytes);
        output.append(bytes, 2);
        m_position += m_step;
    }
    if (available > 0) {
        // The last frame becomes frame 0 of the next call. With a step of 1.5 and 4 frames,
        // samples are taken at 0, 1.5 and 3. The loop stops at 4.5, which becomes 4.5 - 3 = 1.5,
        // halfway between the next buffer's first two frames.
        m_held = frameAt(available - 1);
        m_position -= double(available - 1);
    }
    return output;
}
