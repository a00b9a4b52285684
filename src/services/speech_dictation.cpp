/*
 * Turns toggles from a view into recordings, and the recogniser's reports into a published text. A
 * start runs through two permissions, speech and then microphone, before a recognition task and
 * the sound input are opened together. While recording, sound goes from the input to the task, and
 * text comes back through onRecognized. A final text, a failure or a stop all end in the same
 * teardown, which also moves the recording number on so that late reports no longer match.
 */
#include "services/speech_dictation.h"

#include "foundation/locale_settings.h"
#include "platform/audio_input.h"
#include "platform/speech_recognizer.h"

#include <QPointer>

namespace {

// The interface language is read once, at the first start; a later change of language does not
// replace the recogniser.
std::unique_ptr<SpeechRecognizer> recognizerForInterfaceLanguage() {
    const std::optional<QString> tag = SpeechDictation::languageTag(LocaleSettings::shared().code());
    return tag ? SpeechRecognizer::forLanguage(*tag) : nullptr;
}

}  // namespace

SpeechDictation::SpeechDictation(QObject* parent) : QObject(parent), m_makeOnFirstStart(true) {}

SpeechDictation::SpeechDictation(std::unique_ptr<SpeechRecognizer> recognizer,
                                 std::unique_ptr<AudioInput> input, QObject* parent)
    : QObject(parent), m_recognizer(std::move(recognizer)) {
    listenTo(std::move(input));
}

void SpeechDictation::listenTo(std::unique_ptr<AudioInput> input) {
    m_input = std::move(input);
    if (m_input) {
        // The input stays connected for the object's life while tasks come and go, so sound that
        // arrives between recordings finds no task and is dropped.
        connect(m_input.get(), &AudioInput::audio, this, [this](const QByteArray& samples) {
            if (m_task) {
                m_task->appendAudio(samples);
            }
        });
        connect(m_input.get(), &AudioInput::ended, this, [this] {
            if (m_task) {
                m_task->endAudio();
            }
        });
    }
}

SpeechDictation::~SpeechDictation() {
    // Nothing is emitted from here, as tearDown leaves the published state alone. The input must
    // be disconnected by hand: a waiting authorizeAndStart can keep it alive, and its handlers
    // read m_task.
    tearDown();
    if (m_input) {
        disconnect(m_input.get(), nullptr, this, nullptr);
    }
}

std::optional<QString> SpeechDictation::languageTag(const QString& interfaceLanguage) {
    if (interfaceLanguage == QLatin1String("ja")) {
        return QStringLiteral("ja-JP");
    }
    if (interfaceLanguage == QLatin1String("en")) {
        return QStringLiteral("en-US");
    }
    return std::nullopt;
}

void SpeechDictation::toggle() {
    if (m_isRecording) {
        stop();
    } else if (!m_starting) {
        start();
    }
}

void SpeechDictation::stop() {
    if (!m_isRecording) {
        return;
    }
    tearDown();
    setRecording(false);
}

void SpeechDictation::start() {
    if (m_makeOnFirstStart) {
        m_makeOnFirstStart = false;
        m_recognizer = recognizerForInterfaceLanguage();
        listenTo(AudioInput::microphone());
    }
    if (!m_recognizer || !m_input || !m_recognizer->isAvailable()) {
        setUnavailable();
        return;
    }
    // Set before the call, because the coroutine runs at once up to its first real wait and may
    // already clear it.
    m_starting = true;
    authorizeAndStart(QPointer<SpeechDictation>(this), m_recognizer, m_input);
}

// The recogniser and the input are held here, so that they outlive a dictation that goes while it waits.
QCoro::Task<> SpeechDictation::authorizeAndStart(QPointer<SpeechDictation> self,
                                                 std::shared_ptr<SpeechRecognizer> recognizer,
                                                 std::shared_ptr<AudioInput> input) {
    const bool speechAllowed = co_await recognizer->requestAuthorization();
    // The view may have gone during the wait, so the pointer is tested after each one before any
    // member is touched.
    if (!self) {
        co_return;
    }
    if (!speechAllowed) {
        self->m_starting = false;
        self->setUnavailable();
        co_return;
    }
    const bool microphoneAllowed = co_await input->requestAccess();
    if (!self) {
        co_return;
    }
    self->m_starting = false;
    if (!microphoneAllowed) {
        self->setUnavailable();
        co_return;
    }
    self->startRecognition();
}

void SpeechDictation::startRecognition() {
    m_task = m_recognizer->startTask();
    // The task comes first, so that the input's first samples have somewhere to go.
    if (!m_task || !m_input->start()) {
        tearDown();
        setUnavailable();
        return;
    }
    // The handlers carry this number. If it is 1, a stop makes the counter 2 and the next start 3,
    // so a report still tagged 1 is ignored.
    const quint64 recording = ++m_recording;
    setTranscript(QString());
    setRecording(true);
    connect(m_task.get(), &SpeechRecognitionTask::recognized, this,
            [this, recording](const QString& text, bool isFinal) { onRecognized(recording, text, isFinal); });
    connect(m_task.get(), &SpeechRecognitionTask::failed, this, [this, recording] { onFailed(recording); });
}

void SpeechDictation::tearDown() {
    ++m_recording;
    if (m_input && m_input->isRunning()) {
        m_input->stop();
    }
    if (m_task) {
        // Disconnected before it is ended and cancelled, so that neither call can report back into
        // this teardown.
        disconnect(m_task.get(), nullptr, this, nullptr);
        m_task->endAudio();
        m_task->cancel();
        m_task.reset();
    }
}

void SpeechDictation::onRecognized(quint64 recording, const QString& text, bool isFinal) {
    if (recording != m_recording) {
        return;
    }
    // Stored before the stop, so that the final text is already there when isRecordingChanged is
    // emitted.
    setTranscript(text);
    if (isFinal) {
        stop();
    }
}

void SpeechDictation::onFailed(quint64 recording) {
    if (recording != m_recording) {
        return;
    }
    stop();
}

void SpeechDictation::setTranscript(const QString& text) {
    if (m_transcript != text) {
        m_transcript = text;
        Q_EMIT transcriptChanged();
    }
}

void SpeechDictation::setRecording(bool recording) {
    if (m_isRecording != recording) {
        m_isRecording = recording;
        Q_EMIT isRecordingChanged();
    }
}

void SpeechDictation::setUnavailable() {
    if (!m_unavailable) {
        m_unavailable = true;
        Q_EMIT unavailableChanged();
    }
}
