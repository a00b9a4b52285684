#include "platform/audio_input.h"

#include "platform/optional_engines.h"

#include <QFile>
#include <QTimer>

namespace {

// 100 ms of 16 kHz 16-bit mono samples.
constexpr qsizetype kBufferBytes = 3200;

AudioInput::Maker& maker() {
    static AudioInput::Maker current;
    return current;
}

}  // namespace

std::unique_ptr<AudioInput> AudioInput::microphone() {
    if (maker()) {
        return maker()();
    }
    const OptionalEngines::Dictation* engine = OptionalEngines::dictation();
    return engine ? engine->makeMicrophone() : nullptr;
}

void AudioInput::setMaker(Maker newMaker) {
    maker() = std::move(newMaker);
}

FileAudioInput::FileAudioInput(QString path, QObject* parent) : AudioInput(parent), m_path(std::move(path)) {}

FileAudioInput::~FileAudioInput() = default;

bool FileAudioInput::start() {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    m_samples = file.readAll();
    m_offset = 0;
    m_running = true;
    const quint64 run = ++m_run;
    QTimer::singleShot(0, this, [this, run] {
        if (run == m_run) {
            deliverNext();
        }
    });
    return true;
}

void FileAudioInput::stop() {
    m_running = false;
    ++m_run;
}

void FileAudioInput::deliverNext() {
    if (!m_running) {
        return;
    }
    if (m_offset >= m_samples.size()) {
        m_running = false;
        Q_EMIT ended();
        return;
    }
    const QByteArray buffer = m_samples.mid(m_offset, kBufferBytes);
    m_offset += buffer.size();
    Q_EMIT audio(buffer);
    const quint64 run = m_run;
    QTimer::singleShot(0, this, [this, run] {
        if (run == m_run) {
            deliverNext();
        }
    });
}
