/*
 * Tests the log that SyncLog appends to from a background writer: the form of its lines, their
 * order across threads, and the trimming that keeps the file small. SyncLog::log() returns before
 * the line is on disk, so a test has to call waitForIdle() before it reads the file; the fixture's
 * own log() does both. The trimming tests first lay down a file of known size with prepare() and
 * then log one message that just reaches or passes the limit of 200000 bytes.
 */
#include "foundation/sync_log.h"
#include "foundation/app_time_zone.h"
#include "support/settable_clock.h"
#include "support/shared_preferences_scope.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace sync_log_test {

namespace {

const QByteArray kStamp = "[2025-03-09 07:05:00] ";  // the clock below, in Tokyo

class SyncLogTest : public ::testing::Test {
protected:
    void SetUp() override { resetAppTimeZoneForTesting(); }
    void TearDown() override {
        // The temporary home and the clock are destroyed after TearDown, so a line still waiting
        // to be written must be finished first.
        SyncLog::waitForIdle();
        resetAppTimeZoneForTesting();
    }

    [[nodiscard]] QString folder() const { return m_home.dataHome() + QStringLiteral("/daymosaic"); }
    [[nodiscard]] QString logFile() const { return folder() + QStringLiteral("/sync.log"); }
    [[nodiscard]] QByteArray content() const {
        QFile file(logFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void prepare(const QByteArray& bytes) const {
        ASSERT_TRUE(QDir().mkpath(folder()));
        QFile file(logFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static void log(const QByteArray& message) {
        SyncLog::log(QString::fromUtf8(message));
        SyncLog::waitForIdle();
    }
    // `count` lines of exactly `length` bytes, each "[time] " and ASCII filler.
    static QByteArray asciiLines(int count, int length) {
        QByteArray lines;
        for (int i = 0; i < count; ++i) {
            QByteArray line = "[2025-01-01 00:00:00] " + QByteArray::number(i) + ' ';
            line += QByteArray(length - 1 - line.size(), 'x') + '\n';
            lines += line;
        }
        return lines;
    }
    static bool isUtf8(const QByteArray& bytes) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        // The decoder does its work when its result is converted to a QString, so hasError() means
        // nothing until this line has run.
        [[maybe_unused]] const QString text = decoder(bytes);
        return !decoder.hasError();
    }

    TempHome m_home;
    SettableClock m_clock{QDateTime::fromString(QStringLiteral("2025-03-08T22:05:00Z"), Qt::ISODate)};
    InMemoryPreferencesStore m_store;
    // Declared after m_store, which it refers to: members are destroyed in reverse order, so the
    // scope ends while the store still exists.
    SharedPreferencesScope m_sharedStore{m_store};
};

TEST_F(SyncLogTest, FirstMessageCreatesFolderAndFileWithOneLine) {
    ASSERT_FALSE(QFileInfo::exists(folder()));
    log("起動 v0.1.0");
    EXPECT_EQ(SyncLog::filePath(), logFile());
    EXPECT_EQ(content(), kStamp + "起動 v0.1.0\n");
}

TEST_F(SyncLogTest, LinesKeepTheirLineFeedsAndTheTimeOfTheCall) {
    SyncLog::log(QStringLiteral("first\nsecond"));
    // The clock moves without waiting for the first line, which may still be queued. Its stamp
    // must stay 07:05:00, so the time has to be taken in the call and not when the line is
    // written.
    m_clock.advance(61);
    SyncLog::log(QStringLiteral("third"));
    SyncLog::waitForIdle();
    EXPECT_EQ(content(), kStamp + "first\nsecond\n[2025-03-09 07:06:01] third\n");
}

TEST_F(SyncLogTest, CallersOnManyThreadsWriteWholeLinesInCallOrder) {
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                SyncLog::log(QStringLiteral("thread %1 line %2").arg(t).arg(i));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    SyncLog::waitForIdle();
    const QList<QByteArray> lines = content().split('\n');
    // Splitting after the final line feed gives one empty piece more: 800 lines make 801 pieces.
    ASSERT_EQ(lines.size(), kThreads * kLines + 1);
    EXPECT_TRUE(lines.last().isEmpty());
    const QRegularExpression shape(QStringLiteral(R"(^\[2025-03-09 07:05:00\] thread (\d) line (\d+)$)"));
    // The next line number expected from each thread. Threads may mix freely, but the lines of one
    // thread must come in the order of its calls.
    QList<int> next(kThreads, 0);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const auto match = shape.match(QString::fromUtf8(lines[i]));
        ASSERT_TRUE(match.hasMatch()) << lines[i].constData();
        const int thread = match.captured(1).toInt();
        EXPECT_EQ(match.captured(2).toInt(), next[thread]++);
    }
}

TEST_F(SyncLogTest, FileOfExactly200000BytesIsNotTrimmed) {
    const QByteArray old = asciiLines(1999, 100);  // 199900 bytes
    prepare(old);
    log(QByteArray(77, 'a'));  // a line of 100 bytes
    EXPECT_EQ(content(), old + kStamp + QByteArray(77, 'a') + '\n');
    EXPECT_EQ(content().size(), 200000);
}

TEST_F(SyncLogTest, WriteThatPassesTheLimitTrimsToTheFirstLineInTheLast100000Bytes) {
    const QByteArray old = asciiLines(1999, 100);
    prepare(old);
    const QByteArray line = kStamp + QByteArray(78, 'b') + '\n';  // 101 bytes: 200001 in all
    log(QByteArray(78, 'b'));
    // The last 100000 bytes begin one byte into line 1000 (offset 100001); line 1001 starts at 100100.
    EXPECT_EQ(content(), old.mid(100100) + line);

    // A cut that falls exactly on a line start keeps exactly 100000 bytes.
    prepare(old);
    log(QByteArray(177, 'c'));  // 200 bytes: 200100 in all, the tail starts at line 1001
    EXPECT_EQ(content(), old.mid(100100) + kStamp + QByteArray(177, 'c') + '\n');
    EXPECT_EQ(content().size(), 100000);
}

TEST_F(SyncLogTest, JapaneseLogIsTrimmedByBytesAndNotRewrittenOnTheNextAppend) {
    QByteArray old;
    for (int i = 0; old.size() < 210000; ++i) {
        old += "[2025-01-01 00:00:00] 同期 " + QByteArray::number(i) + " 件の予定を読み込みました\n";
    }
    prepare(old);
    log("同期完了");
    const QByteArray all = old + kStamp + "同期完了\n";
    const QByteArray kept = content();
    EXPECT_LE(kept.size(), SyncLog::kKeptBytes);
    EXPECT_TRUE(all.endsWith(kept));
    EXPECT_EQ(all.at(all.size() - kept.size() - 1), '\n');  // begins at a line start
    // ... the first line start of the last 100000 bytes: no whole line was dropped after it.
    EXPECT_EQ(all.indexOf('\n', all.size() - SyncLog::kKeptBytes), all.size() - kept.size() - 1);
    EXPECT_TRUE(isUtf8(kept));

    // The trimmed file is far below the limit again, so this append must leave the kept bytes as
    // they are.
    log("次の行");
    EXPECT_EQ(content(), kept + kStamp + "次の行\n");
}

TEST_F(SyncLogTest, TornLineIsCutAtACharacterBoundary) {
    prepare(asciiLines(900, 100));
    // One line longer than the kept tail: no line starts inside the last 100000 bytes, which begin
    // in the middle of a three-byte character.
    QByteArray message;
    for (int i = 0; i < 40000; ++i) {
        message += "あ";
    }
    message += '!';
    log(message);
    const QByteArray kept = content();
    // Counted from the end, "!" and the line feed take 2 bytes and 33332 whole characters take
    // 99996. The remaining 2 of the 100000 bytes are the end of a cut character and are dropped.
    EXPECT_EQ(kept.size(), SyncLog::kKeptBytes - 2);
    EXPECT_TRUE(kept.startsWith("あああ"));
    EXPECT_TRUE(kept.endsWith("あ!\n"));
    EXPECT_TRUE(isUtf8(kept));
}

TEST_F(SyncLogTest, FileThatIsNotUtf8IsStillTrimmed) {
    QByteArray old;
    while (old.size() < 250000) {
        old += QByteArray(99, '\xff') + '\n';
    }
    // The byte 0xff never occurs in UTF-8, so trimming must work on bytes without decoding them.
    // The file grows to 250025 bytes, the tail starts inside a line at 150025, and the next line
    // start at 150100 leaves 99925 bytes.
    prepare(old);
    log("ok");
    const QByteArray kept = content();
    EXPECT_LE(kept.size(), SyncLog::kKeptBytes);
    EXPECT_GT(kept.size(), SyncLog::kKeptBytes - 100);
    EXPECT_TRUE(kept.startsWith(QByteArray(99, '\xff') + '\n'));
    EXPECT_TRUE(kept.endsWith(kStamp + "ok\n"));
}

TEST_F(SyncLogTest, FolderThatCannotBeCreatedLosesTheLineQuietly) {
    // A plain file where a parent folder should be: creating the folder fails, even for root.
    const QString blocker = m_home.path() + QStringLiteral("/blocked");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a folder");
    }
    // The folder must be looked up again for later messages, not remembered: this change and the
    // one back below both take effect within one process.
    qputenv("XDG_DATA_HOME", (blocker + QStringLiteral("/share")).toUtf8());
    log("lost");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a folder"));

    qputenv("XDG_DATA_HOME", m_home.dataHome().toUtf8());
    log("kept");
    // The lost line is not held back for a later try; the file starts with "kept".
    EXPECT_EQ(content(), kStamp + "kept\n");
}

}  // namespace

}  // namespace sync_log_test
