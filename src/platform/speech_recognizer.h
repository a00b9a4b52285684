#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// One recognition: it is fed audio (16 kHz, mono, signed 16-bit little-endian samples) and reports the
// text heard so far, each time replacing the previous text, until a final text or an error ends it.
// Its reports arrive on the thread that owns it, through the event loop.
class SpeechRecognitionTask : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void appendAudio(const QByteArray& samples) = 0;
    // No more audio: what was heard is finished into a final text.
    virtual void endAudio() = 0;
    // Stops at once; nothing is reported afterwards.
    virtual void cancel() = 0;

Q_SIGNALS:
    void recognized(const QString& text, bool isFinal);
    void failed(const QString& reason);
};

// The speech recogniser of one language.
class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;

    // Whether it can recognise now (its model is installed).
    [[nodiscard]] virtual bool isAvailable() const = 0;
    // Whether the user allows speech recognition (asked on first use where the desktop asks).
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    // A new recognition, reporting partial texts as well as the final one.
    [[nodiscard]] virtual std::unique_ptr<SpeechRecognitionTask> startTask() = 0;

    // The recogniser for a BCP 47 language tag ("en-US"); nothing when this system has none for it.
    [[nodiscard]] static std::unique_ptr<SpeechRecognizer> forLanguage(const QString& languageTag);
    // Tests replace how recognisers are made; an empty maker restores the system's.
    using Maker = std::function<std::unique_ptr<SpeechRecognizer>(const QString& languageTag)>;
    static void setMaker(Maker maker);
};
