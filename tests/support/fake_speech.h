#pragma once

#include "platform/audio_input.h"
#include "platform/speech_recognizer.h"
#include "support/gate.h"

#include <QPointer>

#include <memory>

// A recognition as the recogniser keeps it: the test makes it report, also after the dictation dropped
// its handle (a late report then reaches nobody, as it must).
struct FakeRecognition;

class FakeRecognitionTask final : public SpeechRecognitionTask {
public:
    explicit FakeRecognitionTask(std::shared_ptr<FakeRecognition> recognition)
        : m_recognition(std::move(recognition)) {}
    void appendAudio(const QByteArray& samples) override;
    void endAudio() override;
    void cancel() override;

private:
    std::shared_ptr<FakeRecognition> m_recognition;
};

struct FakeRecognition {
    QPointer<FakeRecognitionTask> handle;
    QByteArray audio;
    bool audioEnded = false;
    bool cancelled = false;

    // What the recogniser reports, delivered as the platform would: to the handle, if it still exists.
    void report(const QString& text, bool isFinal) {
        if (handle) {
            Q_EMIT handle->recognized(text, isFinal);
        }
    }
    void fail() {
        if (handle) {
            Q_EMIT handle->failed(QStringLiteral("recognition failed"));
        }
    }
};

inline void FakeRecognitionTask::appendAudio(const QByteArray& samples) {
    m_recognition->audio += samples;
}
inline void FakeRecognitionTask::endAudio() {
    m_recognition->audioEnded = true;
}
inline void FakeRecognitionTask::cancel() {
    m_recognition->cancelled = true;
}

// A recogniser whose answers the test sets. Its recognitions are kept in `recognitions`, in order.
class FakeSpeechRecognizer final : public SpeechRecognizer {
public:
    struct Script {
        bool available = true;
        bool authorized = true;
        // While set and closed, authorisation waits for it.
        std::shared_ptr<Gate> authorizationGate;
        QList<std::shared_ptr<FakeRecognition>> recognitions;
    };

    explicit FakeSpeechRecognizer(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    [[nodiscard]] bool isAvailable() const override { return m_script->available; }
    QCoro::Task<bool> requestAuthorization() override {
        const std::shared_ptr<Script> script = m_script;
        if (const std::shared_ptr<Gate> gate = script->authorizationGate) {
            co_await gate->wait();
        }
        co_return script->authorized;
    }
    [[nodiscard]] std::unique_ptr<SpeechRecognitionTask> startTask() override {
        auto recognition = std::make_shared<FakeRecognition>();
        auto task = std::make_unique<FakeRecognitionTask>(recognition);
        recognition->handle = task.get();
        m_script->recognitions.append(recognition);
        return task;
    }

private:
    std::shared_ptr<Script> m_script;
};

// A microphone whose answers the test sets, and which says what the test speaks while it runs.
class FakeAudioInput final : public AudioInput {
public:
    struct Script {
        bool accessGranted = true;
        bool startSucceeds = true;
        int starts = 0;
        int stops = 0;
    };

    explicit FakeAudioInput(std::shared_ptr<Script> script) : m_script(std::move(script)) {}

    QCoro::Task<bool> requestAccess() override { co_return m_script->accessGranted; }
    bool start() override {
        ++m_script->starts;
        m_running = m_script->startSucceeds;
        return m_running;
    }
    void stop() override {
        if (m_running) {
            ++m_script->stops;
        }
        m_running = false;
    }
    [[nodiscard]] bool isRunning() const override { return m_running; }

    void speak(const QByteArray& samples) {
        if (m_running) {
            Q_EMIT audio(samples);
        }
    }
    void endOfSound() { Q_EMIT ended(); }

private:
    std::shared_ptr<Script> m_script;
    bool m_running = false;
};
