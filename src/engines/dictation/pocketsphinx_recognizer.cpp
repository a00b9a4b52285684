#include "engines/dictation/pocketsphinx_recognizer.h"

#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <atomic>

namespace {

// Frames of 10 ms: a second of silence after speech ends an utterance.
constexpr const char* kSilenceFramesAfterSpeech = "100";

}  // namespace

// The decoder and the one utterance it works on, used only on the recogniser's thread. Tasks are told
// apart by their number: work for any other than the current one is dropped.
class PocketsphinxEngine final : public QObject {
    Q_OBJECT

public:
    explicit PocketsphinxEngine(QString modelDirectory) : m_modelDirectory(std::move(modelDirectory)) {}
    ~PocketsphinxEngine() override {
        if (m_decoder) {
            ps_free(m_decoder);
        }
        if (m_config) {
            cmd_ln_free_r(m_config);
        }
    }

    void begin(quint64 task) {
        if (!ensureLoaded()) {
            Q_EMIT failed(task, QStringLiteral("the speech model could not be loaded"));
            return;
        }
        if (m_inUtterance) {
            ps_end_utt(m_decoder);
        }
        m_task = task;
        m_inUtterance = ps_start_utt(m_decoder) >= 0;
        m_heardSpeech = false;
        m_lastText.clear();
        if (!m_inUtterance) {
            Q_EMIT failed(task, QStringLiteral("the recognition could not start"));
        }
    }

    void feed(quint64 task, const QByteArray& samples) {
        if (task != m_task || !m_inUtterance) {
            return;
        }
        ps_process_raw(m_decoder, reinterpret_cast<const int16*>(samples.constData()),
                       size_t(samples.size()) / sizeof(int16), FALSE, FALSE);
        const bool inSpeech = ps_get_in_speech(m_decoder) != 0;
        m_heardSpeech = m_heardSpeech || inSpeech;
        const QString text = hypothesis();
        if (!text.isEmpty() && text != m_lastText) {
            m_lastText = text;
            Q_EMIT recognized(task, text, false);
        }
        if (m_heardSpeech && !inSpeech) {
            finish(task);
        }
    }

    void finish(quint64 task) {
        if (task != m_task || !m_inUtterance) {
            return;
        }
        ps_end_utt(m_decoder);
        m_inUtterance = false;
        Q_EMIT recognized(task, hypothesis(), true);
    }

    void cancel(quint64 task) {
        if (task == m_task && m_inUtterance) {
            ps_end_utt(m_decoder);
            m_inUtterance = false;
        }
    }

Q_SIGNALS:
    void recognized(quint64 task, const QString& text, bool isFinal);
    void failed(quint64 task, const QString& reason);

private:
    bool ensureLoaded() {
        if (m_decoder) {
            return true;
        }
        // Logging off: the log would carry what was said.
        err_set_logfp(nullptr);
        const QByteArray hmm =
            QFileInfo(m_modelDirectory + QStringLiteral("/en-us")).filePath().toLocal8Bit();
        const QByteArray lm = (m_modelDirectory + QStringLiteral("/en-us.lm.bin")).toLocal8Bit();
        const QByteArray dict = (m_modelDirectory + QStringLiteral("/cmudict-en-us.dict")).toLocal8Bit();
        m_config =
            cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                        dict.constData(), "-vad_postspeech", kSilenceFramesAfterSpeech, nullptr);
        if (!m_config) {
            return false;
        }
        m_decoder = ps_init(m_config);
        return m_decoder != nullptr;
    }

    [[nodiscard]] QString hypothesis() const {
        int32 score = 0;
        const char* text = ps_get_hyp(m_decoder, &score);
        return text ? QString::fromUtf8(text).trimmed() : QString();
    }

    QString m_modelDirectory;
    cmd_ln_t* m_config = nullptr;
    ps_decoder_t* m_decoder = nullptr;
    quint64 m_task = 0;
    bool m_inUtterance = false;
    bool m_heardSpeech = false;
    QString m_lastText;
};

namespace {

class PocketsphinxTask final : public SpeechRecognitionTask {
public:
    PocketsphinxTask(PocketsphinxEngine* engine, quint64 number) : m_engine(engine), m_number(number) {
        connect(engine, &PocketsphinxEngine::recognized, this,
                [this](quint64 task, const QString& text, bool isFinal) {
                    if (task == m_number && !m_cancelled) {
                        Q_EMIT recognized(text, isFinal);
                    }
                });
        connect(engine, &PocketsphinxEngine::failed, this, [this](quint64 task, const QString& reason) {
            if (task == m_number && !m_cancelled) {
                Q_EMIT failed(reason);
            }
        });
        QMetaObject::invokeMethod(engine, [engine, number] { engine->begin(number); });
    }
    ~PocketsphinxTask() override { cancel(); }

    void appendAudio(const QByteArray& samples) override {
        if (m_cancelled) {
            return;
        }
        QMetaObject::invokeMethod(
            m_engine, [engine = m_engine, number = m_number, samples] { engine->feed(number, samples); });
    }
    void endAudio() override {
        if (m_cancelled) {
            return;
        }
        QMetaObject::invokeMethod(m_engine,
                                  [engine = m_engine, number = m_number] { engine->finish(number); });
    }
    void cancel() override {
        if (m_cancelled || !m_engine) {
            return;
        }
        m_cancelled = true;
        QMetaObject::invokeMethod(m_engine,
                                  [engine = m_engine, number = m_number] { engine->cancel(number); });
    }

private:
    QPointer<PocketsphinxEngine> m_engine;
    quint64 m_number;
    bool m_cancelled = false;
};

}  // namespace

PocketsphinxRecognizer::PocketsphinxRecognizer(QString modelDirectory)
    : m_modelDirectory(std::move(modelDirectory)), m_thread(std::make_unique<QThread>()) {
    m_thread->setObjectName(QStringLiteral("speech recognition"));
    m_engine = new PocketsphinxEngine(m_modelDirectory);
    m_engine->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_engine, &QObject::deleteLater);
    m_thread->start();
}

PocketsphinxRecognizer::~PocketsphinxRecognizer() {
    m_thread->quit();
    m_thread->wait();
}

QString PocketsphinxRecognizer::installedEnglishModel() {
    return QStringLiteral(DAYMOSAIC_POCKETSPHINX_MODELDIR "/en-us");
}

bool PocketsphinxRecognizer::isAvailable() const {
    return QFileInfo(m_modelDirectory + QStringLiteral("/en-us/mdef")).isFile() &&
           QFileInfo(m_modelDirectory + QStringLiteral("/en-us.lm.bin")).isFile() &&
           QFileInfo(m_modelDirectory + QStringLiteral("/cmudict-en-us.dict")).isFile();
}

std::unique_ptr<SpeechRecognitionTask> PocketsphinxRecognizer::startTask() {
    return std::make_unique<PocketsphinxTask>(m_engine, m_nextTask++);
}

#include "pocketsphinx_recognizer.moc"
