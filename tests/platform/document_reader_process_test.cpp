// The document reader process as the application runs it, with stand-in readers written as shell scripts:
// only one whole answer of a process that ended well counts as read; one that runs out of its time is
// killed with what it started, and progress gives it its time again.
#include "platform/document_reader_process.h"
#include "support/await_task.h"
#include "support/patience.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

namespace document_reader_process_test {

namespace {

using Result = DocumentReaderOutcome::Result;

class DocumentReaderProcessTest : public ::testing::Test {
protected:
    QString reader(const QString& name, const QByteArray& script) {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script + '\n');
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file.fileName();
    }
    static DocumentReaderOutcome run(const QString& program, DocumentReaderLimits limits = {}) {
        return awaitTask(runDocumentReader(program, {QStringLiteral("/tmp/any.pdf")}, limits));
    }

    QTemporaryDir m_dir;
};

TEST_F(DocumentReaderProcessTest, OnlyAWholeAnswerOfAReaderThatEndedWellIsRead) {
    struct Case {
        const char* name;
        QByteArray script;
        Result result;
        QString text;
    };
    const Case cases[] = {
        {"answers", R"(printf 'daymosaic-document-text 11\n3/20 Party\n')", Result::read, u"3/20 Party\n"_qs},
        {"empty", R"(printf 'daymosaic-document-text 0\n')", Result::read, QString()},
        {"crashes", R"(printf 'daymosaic-document-text 0\n'; kill -SEGV $$)", Result::failed, {}},
        {"exits with an error", R"(printf 'daymosaic-document-text 0\n'; exit 3)", Result::failed, {}},
        {"garbage", "echo 'Segmentation fault'", Result::failed, {}},
        {"cut short", R"(printf 'daymosaic-document-text 99\n3/20')", Result::failed, {}},
        {"says nothing", "exit 0", Result::failed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentReaderOutcome outcome = run(reader(QString::fromLatin1(c.name), c.script));
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.text, c.text);
    }
    EXPECT_EQ(run(m_dir.filePath(u"missing"_qs)).result, Result::failed) << "no reader program";

    DocumentReaderLimits smallOutput;
    smallOutput.outputBytes = 64 * 1024;
    EXPECT_EQ(
        run(reader(u"chatty"_qs, "printf 'daymosaic-document-text 1000000\\n'; head -c 1000000 /dev/zero"),
            smallOutput)
            .result,
        Result::failed)
        << "more output than any reader that works gives";
    const DocumentReaderOutcome large = run(reader(
        u"large"_qs, "printf 'daymosaic-document-text 1000000\\n'; head -c 1000000 /dev/zero | tr '\\0' x"));
    EXPECT_EQ(large.result, Result::read) << "more than a pipe holds at once";
    EXPECT_EQ(large.text, QString(1'000'000, u'x'));
}

// A reader that recognises page after page of a long scan reports each: its time begins anew.
TEST_F(DocumentReaderProcessTest, ProgressGivesAReaderItsTimeAgain) {
    DocumentReaderLimits limits;
    limits.time = std::chrono::seconds(3);
    const DocumentReaderOutcome working = run(reader(u"works"_qs,
                                                     "for page in 1 2 3 4 5 6 7 8 9 10; do\n"
                                                     "  printf 'daymosaic-document-progress\\n'; sleep 0.5\n"
                                                     "done\n"
                                                     "printf 'daymosaic-document-text 3\\nend'"),
                                              limits);
    EXPECT_EQ(working.result, Result::read);
    EXPECT_EQ(working.text, u"end"_qs);
    EXPECT_EQ(
        run(reader(u"stalls"_qs, "printf 'daymosaic-document-progress\\n'\nwhile :; do :; done"), limits)
            .result,
        Result::timedOut);
}

TEST_F(DocumentReaderProcessTest, AReaderOutOfTimeIsKilledWithWhatItStarted) {
    const QString pidFile = m_dir.filePath(u"helper.pid"_qs);
    const QString spinning =
        reader(u"spins"_qs, "sleep 1000 &\necho $! > '" + pidFile.toUtf8() + "'\nwhile :; do :; done");
    DocumentReaderLimits limits;
    // Time enough for the script to start its helper and note its number on a loaded machine.
    limits.time = std::chrono::seconds(2);
    const DocumentReaderOutcome outcome = run(spinning, limits);
    EXPECT_EQ(outcome.result, Result::timedOut);
    QFile pidText(pidFile);
    ASSERT_TRUE(pidText.open(QIODevice::ReadOnly));
    const pid_t helper = pid_t(pidText.readAll().trimmed().toInt());
    ASSERT_GT(helper, 0);
    // Gone, or a zombie that nobody here reaps.
    const auto gone = [helper] {
        QFile status(QStringLiteral("/proc/%1/stat").arg(helper));
        return !status.open(QIODevice::ReadOnly) || status.readAll().contains(") Z ");
    };
    EXPECT_TRUE(QTest::qWaitFor(gone, kTestPatienceMs)) << "the reader's own child was killed with it";
    if (!gone()) {
        ::kill(helper, SIGKILL);
    }
}

}  // namespace

}  // namespace document_reader_process_test
