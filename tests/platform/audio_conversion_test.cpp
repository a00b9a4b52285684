// A sound device's buffers as 16 kHz mono 16-bit samples, also when the stream comes cut into buffers.
#include "engines/dictation/audio_conversion.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace audio_conversion_test {

namespace {

QAudioFormat formatOf(int rate, int channels, QAudioFormat::SampleFormat sampleFormat) {
    QAudioFormat format;
    format.setSampleRate(rate);
    format.setChannelCount(channels);
    format.setSampleFormat(sampleFormat);
    return format;
}

// Interleaves the channels frame by frame, copying each float in the host's byte order.
QByteArray floatFrames(const QList<QList<float>>& frames) {
    QByteArray bytes;
    for (const QList<float>& frame : frames) {
        for (const float value : frame) {
            bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
        }
    }
    return bytes;
}

QByteArray int16Samples(const QList<qint16>& samples) {
    // Sized up front at two bytes per sample, because the loop writes in place at offset 2 * i.
    QByteArray bytes(samples.size() * 2, '\0');
    for (qsizetype i = 0; i < samples.size(); ++i) {
        qToLittleEndian(samples[i], bytes.data() + 2 * i);
    }
    return bytes;
}

QList<qint16> samplesOf(const QByteArray& bytes) {
    QList<qint16> samples;
    // The bound i + 1 needs both bytes of a sample, so an odd trailing byte is dropped and empty
    // input gives an empty list.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        samples.append(qFromLittleEndian<qint16>(bytes.constData() + i));
    }
    return samples;
}

TEST(AudioConverter, ChannelsAreAveragedAndTheRateBecomes16kHz) {
    // 48 kHz stereo, left 0.5 and right 0.25: every third frame, as 0.375.
    QList<QList<float>> frames(480, QList<float>{0.5f, 0.25f});
    AudioConverter converter(formatOf(48000, 2, QAudioFormat::Float));
    ASSERT_TRUE(converter.isValid());
    const QList<qint16> out = samplesOf(converter.convert(floatFrames(frames)));
    // 480 frames at a third of the rate leave 160, and 0.375 * 32768 is 12288. Checking the last
    // sample as well shows that the level holds to the end of the buffer.
    EXPECT_EQ(out.size(), 160);
    EXPECT_EQ(out.first(), 12288);
    EXPECT_EQ(out.last(), 12288);
}

TEST(AudioConverter, AStreamCutIntoBuffersConvertsAsTheWhole) {
    // 8 kHz mono: a ramp, doubled with the midpoints in between.
    QList<qint16> ramp;
    for (int i = 0; i < 50; ++i) {
        ramp.append(qint16(i * 100));
    }
    const QByteArray whole = int16Samples(ramp);
    AudioConverter single(formatOf(8000, 1, QAudioFormat::Int16));
    const QList<qint16> expected = samplesOf(single.convert(whole));
    // 50 samples have 49 gaps, so the doubled ramp from first to last would be 99 values; the
    // bound accepts slightly fewer at the end.
    ASSERT_GE(expected.size(), 97);
    EXPECT_EQ(expected.mid(0, 4), (QList<qint16>{0, 50, 100, 150}));

    // The cuts are 1, 7 and 31 whole samples. With one sample per buffer, a midpoint needs the
    // sample of the previous call, so the converter has to carry it over.
    for (const qsizetype cut : {qsizetype(2), qsizetype(14), qsizetype(62)}) {
        // A new converter for each cut size, since what it carries from one stream would leak into
        // the next.
        AudioConverter pieces(formatOf(8000, 1, QAudioFormat::Int16));
        QList<qint16> joined;
        for (qsizetype offset = 0; offset < whole.size(); offset += cut) {
            joined += samplesOf(pieces.convert(whole.mid(offset, cut)));
        }
        EXPECT_EQ(joined, expected) << "buffers of " << cut << " bytes";
    }
}

TEST(AudioConverter, AnUnknownFormatConvertsNothing) {
    // The rate and channel count are usable; the sample format alone makes the converter invalid.
    AudioConverter converter(formatOf(44100, 1, QAudioFormat::Unknown));
    EXPECT_FALSE(converter.isValid());
    EXPECT_TRUE(converter.convert(QByteArray(100, '\1')).isEmpty());
}

}  // namespace

}  // namespace audio_conversion_test
