#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AudioInput;
class SpeechRecognitionTask;
class SpeechRecognizer;

// Speech from the microphone as text, for a view that offers dictation; each such view owns one. It
// publishes the text heard in the current (or last) recording, whether it is recording, and whether
// dictation cannot be used here at all, which, once found, stays so for the object's life.
class SpeechDictation final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString transcript READ transcript NOTIFY transcriptChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(bool unavailable READ unavailable NOTIFY unavailableChanged)

public:
    // Dictation in the interface language, from the desktop's microphone, both made at the first start
    // (the dictation engine is opened only then).
    explicit SpeechDictation(QObject* parent = nullptr);
    // Dictation with the given recogniser (none: unavailable) and sound source.
    SpeechDictation(std::unique_ptr<SpeechRecognizer> recognizer, std::unique_ptr<AudioInput> input,
                    QObject* parent = nullptr);
    ~SpeechDictation() override;

    // The recogniser's language tag for an interface language ("ja": "ja-JP", "en": "en-US"); nothing for
    // other languages.
    [[nodiscard]] static std::optional<QString> languageTag(const QString& interfaceLanguage);

    [[nodiscard]] const QString& transcript() const { return m_transcript; }
    [[nodiscard]] bool isRecording() const { return m_isRecording; }
    [[nodiscard]] bool unavailable() const { return m_unavailable; }

    // Stops a running recording, else starts one. A toggle while a start is still being allowed is
    // ignored.
    void toggle();
    // Ends a running recording; the text heard so far stays. Nothing when not recording.
    void stop();

Q_SIGNALS:
    void transcriptChanged();
    void isRecordingChanged();
    void unavailableChanged();

private:
    void start();
    void listenTo(std::unique_ptr<AudioInput> input);
    static QCoro::Task<> authorizeAndStart(QPointer<SpeechDictation> self,
                                           std::shared_ptr<SpeechRecognizer> recognizer,
                                           std::shared_ptr<AudioInput> input);
    void startRecognition();
    void tearDown();
    void onRecognized(quint64 recording, const QString& text, bool isFinal);
    void onFailed(quint64 recording);
    void setTranscript(const QString& text);
    void setRecording(bool recording);
    void setUnavailable();

    QString m_transcript;
    bool m_isRecording = false;
    bool m_unavailable = false;
    std::shared_ptr<SpeechRecognizer> m_recognizer;
    std::shared_ptr<AudioInput> m_input;
    std::unique_ptr<SpeechRecognitionTask> m_task;
    bool m_starting = false;
    bool m_makeOnFirstStart = false;
    // Numbers the recordings: reports of any but the current one are dropped.
    quint64 m_recording = 0;
};
