#include "engines/dictation/microphone_audio_input.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>

namespace {

QAudioFormat wantedFormat() {
    QAudioFormat format;
    format.setSampleRate(AudioConverter::kOutputRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

}  // namespace

MicrophoneAudioInput::MicrophoneAudioInput(QObject* parent) : AudioInput(parent) {}

MicrophoneAudioInput::~MicrophoneAudioInput() {
    stop();
}

bool MicrophoneAudioInput::start() {
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        return false;
    }
    QAudioFormat format = wantedFormat();
    m_converter.reset();
    if (!device.isFormatSupported(format)) {
        format = device.preferredFormat();
        m_converter.emplace(format);
        if (!m_converter->isValid()) {
            m_converter.reset();
            return false;
        }
    }
    m_source = std::make_unique<QAudioSource>(device, format);
    m_device = m_source->start();
    if (!m_device || m_source->error() != QAudio::NoError) {
        m_source.reset();
        m_device = nullptr;
        return false;
    }
    connect(m_device, &QIODevice::readyRead, this, &MicrophoneAudioInput::readAvailable);
    return true;
}

void MicrophoneAudioInput::stop() {
    if (!m_source) {
        return;
    }
    if (m_device) {
        disconnect(m_device, nullptr, this, nullptr);
    }
    m_source->stop();
    m_source.reset();
    m_device = nullptr;
}

bool MicrophoneAudioInput::isRunning() const {
    return m_source != nullptr;
}

void MicrophoneAudioInput::readAvailable() {
    if (!m_device) {
        return;
    }
    const QByteArray read = m_device->readAll();
    const QByteArray samples = m_converter ? m_converter->convert(read) : read;
    if (!samples.isEmpty()) {
        Q_EMIT audio(samples);
    }
}
