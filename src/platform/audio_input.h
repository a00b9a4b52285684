#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// A source of sound as 16 kHz, mono, signed 16-bit little-endian samples, delivered in buffers through
// the event loop while it runs. Nothing is written to disk.
class AudioInput : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the user allows the application to listen (asked on first use where the desktop asks).
    virtual QCoro::Task<bool> requestAccess() = 0;
    // Starts delivering; false when there is nothing to listen to or it cannot start.
    virtual bool start() = 0;
    // Stops delivering; nothing when stopped.
    virtual void stop() = 0;
    [[nodiscard]] virtual bool isRunning() const = 0;

    // The desktop's default microphone; nullptr without the dictation engine.
    [[nodiscard]] static std::unique_ptr<AudioInput> microphone();
    // Tests replace how the microphone is made; an empty maker restores the desktop's.
    using Maker = std::function<std::unique_ptr<AudioInput>()>;
    static void setMaker(Maker maker);

Q_SIGNALS:
    void audio(const QByteArray& samples);
    // The source has no more sound (a recording played back came to its end; a microphone never does).
    void ended();
};

// A recording played back as input: a file of raw samples in the format above, delivered in buffers of
// 100 ms, as fast as the event loop takes them. For tests and benchmarks.
class FileAudioInput final : public AudioInput {
    Q_OBJECT

public:
    explicit FileAudioInput(QString path, QObject* parent = nullptr);
    ~FileAudioInput() override;

    QCoro::Task<bool> requestAccess() override { co_return true; }
    bool start() override;
    void stop() override;
    [[nodiscard]] bool isRunning() const override { return m_running; }

private:
    void deliverNext();

    QString m_path;
    QByteArray m_samples;
    qsizetype m_offset = 0;
    bool m_running = false;
    quint64 m_run = 0;  // a delivery queued for an earlier run ends there
};
