#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>

// Documents from outside are read by a program of their own, `daymosaic-document-reader`, so that a
// reader that spins, crashes or eats memory takes only that process down: it runs with a time and a
// memory limit, in a process group of its own that is killed whole when the time is up (counted anew
// whenever it reports progress), and it dies with the application. It writes its text to standard output as a
// document text frame.

struct DocumentReaderLimits {
    // For the whole read, or since the last progress line of the reader (a page of a scan recognised).
    std::chrono::milliseconds time{30'000};
    // The address space of the reader (under AddressSanitizer, whose shadow memory needs terabytes of
    // address space, its resident memory instead: see kDocumentReaderResidentLimitVariable).
    qint64 memoryBytes = 4LL * 1024 * 1024 * 1024;
    // More output than this is no answer of a reader that works.
    qint64 outputBytes = 256LL * 1024 * 1024;
};

// Under AddressSanitizer the reader is given its memory limit in this environment variable, in bytes, and
// ends with an error instead of its answer when its resident memory ever went beyond it. The sanitizer's
// own limit on resident memory ends a reader that grows while it works, but it is looked at only every
// 100 ms or so: a reader that overreaches and answers quickly would answer before it is seen.
inline constexpr char kDocumentReaderResidentLimitVariable[] = "DAYMOSAIC_READER_RESIDENT_LIMIT_BYTES";

struct DocumentReaderOutcome {
    enum class Result {
        read,
        timedOut,
        // Ended by its DocumentReaderStop before it answered.
        stopped,
        // It could not be started, crashed, ran out of memory, ended with an error or answered garbage.
        failed,
    };
    Result result = Result::failed;
    QString text;  // when read
};

// Ends a read from outside at once, the reader's whole process group with it: the one who asked for the
// text no longer wants it. A stop before the read starts ends it as soon as it starts. Main thread.
class DocumentReaderStop final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    void stop();
    [[nodiscard]] bool isStopped() const { return m_stopped; }

Q_SIGNALS:
    void stopped();

private:
    bool m_stopped = false;
};

// The reader program: in the folder the engines are found in (OptionalEngines::engineFolder()).
[[nodiscard]] QString documentReaderProgram();

// Runs `program` with `arguments` and waits for its answer without holding the calling thread (it has an
// event loop). The process is started and awaited on that thread.
// `stop` (none: nothing stops it but its limits) may end it early.
[[nodiscard]] QCoro::Task<DocumentReaderOutcome> runDocumentReader(QString program, QStringList arguments,
                                                                   DocumentReaderLimits limits,
                                                                   QPointer<DocumentReaderStop> stop = {});
