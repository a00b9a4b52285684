/*
 * Runs the reader program as a child process and turns what it writes to standard output into an
 * outcome. The coroutine prepares the environment and the limits, starts the process and sleeps
 * until it ends or its time is up, while slots collect the output and set flags that tell why it
 * was killed. Those flags are read before the exit status, because a killed reader looks like a
 * crashed one. The text is taken out of its frame once the process has ended well.
 */
#include "platform/document_reader_process.h"

#include "logic/document_text_frame.h"
#include "platform/optional_engines.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

#include <memory>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer with a macro, Clang through __has_feature, which other compilers may
// not know: hence the nested test below.
#define DAYMOSAIC_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DAYMOSAIC_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

Q_LOGGING_CATEGORY(lcDocumentReader, "daymosaic.documentreader")

using Result = DocumentReaderOutcome::Result;

QProcessEnvironment readerEnvironment(qint64 memoryBytes) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The reader lays out text documents with fonts but shows nothing.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
#ifdef DAYMOSAIC_ADDRESS_SANITIZER
    QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // Options already set for the application stay in force; the sanitizer takes a list separated
    // by colons.
    if (!options.isEmpty()) {
        options += QLatin1Char(':');
    }
    // In whole mebibytes: the default 4 GiB gives 4096. A limit below 1 MiB is raised to 1, since
    // 0 would switch the sanitizer's limit off.
    options += QStringLiteral("hard_rss_limit_mb=%1").arg(std::max<qint64>(memoryBytes / (1024 * 1024), 1));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), options);
    environment.insert(QLatin1String(kDocumentReaderResidentLimitVariable), QString::number(memoryBytes));
#else
    (void)memoryBytes;
    // The address space is its limit here, and no other.
    environment.remove(QLatin1String(kDocumentReaderResidentLimitVariable));
#endif
    return environment;
}

// Kills the reader and whatever it started (a converter of its own).
void killReaderGroup(QProcess& process) {
    // Without a running process the id is 0, and kill(0) would hit the application's own group.
    if (const qint64 pid = process.processId(); pid > 0) {
        ::kill(-pid_t(pid), SIGKILL);
    }
    // Also reaches a child that has not made its own group yet, for which the group kill finds
    // nothing.
    process.kill();
}

QString failure(const QProcess& process, bool failedToStart, bool tooMuchOutput) {
    if (failedToStart) {
        return QStringLiteral("not started");
    }
    if (tooMuchOutput) {
        return QStringLiteral("too much output");
    }
    if (process.exitStatus() == QProcess::CrashExit) {
        return QStringLiteral("crashed");
    }
    return QStringLiteral("exit code %1").arg(process.exitCode());
}

}  // namespace

void DocumentReaderStop::stop() {
    // The flag is set before the signal, so slots already see isStopped() as true, and a second
    // call emits nothing.
    if (!m_stopped) {
        m_stopped = true;
        Q_EMIT stopped();
    }
}

QString documentReaderProgram() {
    return QDir(OptionalEngines::engineFolder()).filePath(QStringLiteral("daymosaic-document-reader"));
}

// The program, arguments and limits come by value because the coroutine's frame must keep them
// across its waits.
QCoro::Task<DocumentReaderOutcome> runDocumentReader(QString program, QStringList arguments,
                                                     DocumentReaderLimits limits,
                                                     QPointer<DocumentReaderStop> stop) {
    if (!QFileInfo(program).isExecutable()) {
        qCWarning(lcDocumentReader).noquote() << "no document reader at" << program;
        co_return DocumentReaderOutcome{};
    }
    // Before the process: its signals may still reach them while it is destroyed.
    QByteArray answer;
    QElapsedTimer sinceProgress;
    bool tooMuchOutput = false;
    bool failedToStart = false;
    bool stopped = false;
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessEnvironment(readerEnvironment(limits.memoryBytes));
    process->setStandardInputFile(QProcess::nullDevice());
    // What the reader has to say about a document goes where the application's own messages go.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Taken before the fork. The death signal misses a parent that ended before prctl ran, so the
    // child compares its parent's id with this one.
    const pid_t parent = ::getpid();
    const qint64 memoryBytes = limits.memoryBytes;
    // After the fork, in the child: only calls that are safe there.
    process->setChildProcessModifier([parent, memoryBytes] {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) {
            ::_exit(127);  // the application ended before the reader could follow it
        }
#ifndef DAYMOSAIC_ADDRESS_SANITIZER
        // Soft and hard limit are equal, so the reader cannot raise its own. A converter it starts
        // inherits the same limit, counted for that process alone.
        const rlimit memory{rlim_t(memoryBytes), rlim_t(memoryBytes)};
        ::setrlimit(RLIMIT_AS, &memory);
#else
        (void)memoryBytes;
#endif
    });

    QProcess* reader = process.get();
    // The output so far, without the progress lines that precede the text.
    const auto takeOutput = [reader, &answer, &sinceProgress] {
        answer += reader->readAllStandardOutput();
        const QByteArrayView progress(kDocumentReaderProgressLine);
        // Progress lines are cut from the front only: one that has arrived in part stays in the
        // answer until its rest comes, and once text has begun nothing more is removed.
        while (answer.startsWith(progress)) {
            answer.remove(0, progress.size());
            sinceProgress.restart();
        }
    };
    QObject::connect(reader, &QProcess::readyReadStandardOutput, reader,
                     [reader, &answer, &tooMuchOutput, takeOutput, limits] {
                         takeOutput();
                         if (answer.size() > limits.outputBytes && !tooMuchOutput) {
                             tooMuchOutput = true;
                             killReaderGroup(*reader);
                         }
                     });
    QObject::connect(reader, &QProcess::errorOccurred, reader,
                     [reader, &failedToStart](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             // Set before the signal, so that the resumed loop sees it and does
                             // not wait again.
                             failedToStart = true;
                             // No end follows a start that failed: the wait below takes this one.
                             Q_EMIT reader->finished(-1, QProcess::CrashExit);
                         }
                     });

    const auto stopReader = [reader, &stopped] {
        stopped = true;
        killReaderGroup(*reader);
    };
    if (stop) {
        QObject::connect(stop, &DocumentReaderStop::stopped, reader, stopReader);
    }

    process->start(QIODevice::ReadOnly);
    sinceProgress.start();
    // A stop asked for before the connection above has already sent its one signal, so the flag is
    // looked at here. After a failed start there is nothing to kill, and the read counts as
    // failed.
    if (stop && stop->isStopped() && process->state() != QProcess::NotRunning) {
        stopReader();
    }
    bool timedOut = false;
    // An end that comes while this waits for nothing (between two waits) is seen by the state.
    while (process->state() != QProcess::NotRunning && !failedToStart) {
        // Worked out anew after each wait, because progress restarts the clock. With a limit of
        // 30,000 ms and a progress line at 20 s, the first wait wakes at 30 s, finds 10,000 ms
        // elapsed and waits another 20,000.
        const std::chrono::milliseconds left =
            limits.time - std::chrono::milliseconds(sinceProgress.elapsed());
        if (left <= std::chrono::milliseconds(0)) {
            timedOut = true;
            killReaderGroup(*reader);
            // Waiting for a signal that has already come would not end, hence the test. The wait
            // itself lets the killed process be reaped before the QProcess is destroyed, which
            // would otherwise block the thread.
            if (process->state() != QProcess::NotRunning) {
                co_await qCoro(reader, &QProcess::finished);
            }
            break;
        }
        co_await qCoro(reader, &QProcess::finished, left);
    }
    // Picks up what arrived after the last readyRead.
    takeOutput();

    // Comes first, so a stop during the last wait of a timed-out read is reported as a stop.
    if (stopped) {
        qCInfo(lcDocumentReader) << "the document reader was stopped";
        co_return DocumentReaderOutcome{Result::stopped, {}};
    }
    if (timedOut) {
        qCWarning(lcDocumentReader).noquote()
            << "the document reader ran out of its" << limits.time.count() << "ms and was stopped";
        co_return DocumentReaderOutcome{Result::timedOut, {}};
    }
    if (failedToStart || tooMuchOutput || process->exitStatus() != QProcess::NormalExit ||
        process->exitCode() != 0) {
        qCWarning(lcDocumentReader).noquote()
            << "the document reader failed:" << failure(*process, failedToStart, tooMuchOutput);
        co_return DocumentReaderOutcome{};
    }
    // An empty text in a valid frame still counts as read; no value means the frame was not valid.
    std::optional<QString> text = textOfDocumentTextFrame(answer);
    if (!text) {
        qCWarning(lcDocumentReader) << "the document reader answered no text frame";
        co_return DocumentReaderOutcome{};
    }
    co_return DocumentReaderOutcome{Result::read, std::move(*text)};
}
