// The debug snapshot tool reads one request per poll from the data folder and carries it out against the
// windows and the state; every outcome is a sync-log line.
#include "app/debug_snapshot_tool.h"
#include "app/window_snapshots.h"
#include "support/patience.h"

#include "foundation/app_paths.h"
#include "foundation/date_formatting.h"
#include "state/app_state.h"
#include "state/state_fakes.h"
#include "support/event_builder.h"
#include "support/qstring_printer.h"
#include "support/sync_log_messages.h"
#include "support/temp_home.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace debug_snapshot_tool_test {

namespace {

using namespace std::chrono_literals;

// Puts a request file in the data folder, runs one poll by hand and compares the log lines that
// poll added with the exact expected text. SetUp starts the tool on a state whose store has the
// debug setting on, with benchmarks that record their names and with short delays, so delayed
// snapshots finish within a test. The fixture tests write through request() and collect the result
// through poll(), which must come in that order. The last two tests do without the fixture and
// check the start of polling and the date parser directly.
class DebugSnapshotToolTest : public StateFixture {
protected:
    // The setting has to be in the store before start(), because start() does not begin polling
    // without it.
    void SetUp() override {
        // A light application whatever earlier tests left behind.
        m_savedPalette = QApplication::palette();
        QPalette light = m_savedPalette;
        light.setColor(QPalette::Window, Qt::white);
        QApplication::setPalette(light);
        // request() opens the file but creates no folders, so the data folder must exist first.
        QDir().mkpath(AppPaths::appSupportDirectory());
        m_store.setValue(QStringLiteral("debugSnapshot"), true);
        m_state = makeState();
        // The first callback looks up onBenchmark when it runs, not when it is made, so a test can
        // replace that member after SetUp.
        m_tool = std::make_unique<DebugSnapshotTool>(
            DebugSnapshotBenchmarks{[this](AppState& s) {
                                        benchmarked.append(QStringLiteral("perf"));
                                        onBenchmark(s);
                                    },
                                    [this](AppState&) { benchmarked.append(QStringLiteral("perflive")); }},
            DebugSnapshotDelays{10ms, 10ms, 10ms, 2000ms});
        m_tool->start(*m_state);
    }

    // The palette belongs to the whole process, so leaving the light one in place would reach into
    // later tests.
    void TearDown() override { QApplication::setPalette(m_savedPalette); }

    // Top-level windows in this order; the first is the largest. The settings window is dark.
    void openWindows() {
        // The creation order shows in the expected texts, which list the candidates as "Main /
        // Settings".
        m_main = makeWindow(QStringLiteral("Main"), {800, 600});
        m_settings = makeWindow(QStringLiteral("Settings"), {500, 400});
        QPalette dark = m_settings->palette();
        // Only this window's palette changes, so the application itself is still reported as light
        // while Settings is reported as dark.
        dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x28));
        m_settings->setPalette(dark);
        m_narrow = makeWindow(QStringLiteral("Narrow"), {190, 700});  // the frame adds a few pixels
    }
    // The widget has no parent, which makes it a top-level window and leaves the caller as its
    // only owner.
    std::unique_ptr<QWidget> makeWindow(const QString& title, QSize size) {
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(title);
        window->resize(size);
        window->show();
        return window;
    }

    // Opening with WriteOnly truncates, so a new request replaces one that is still there. The
    // file is closed when the function returns, so the bytes are on disk before a poll reads them.
    // A failed ASSERT leaves only this helper, not the calling test.
    void request(const QByteArray& text) {
        QFile file(WindowSnapshots::requestPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Runs one poll and returns the lines it logged (after `wait`, for delayed actions).
    QStringList poll(std::chrono::milliseconds wait = 0ms) {
        const qsizetype before = syncLogMessages().size();
        m_tool->runSnapshotRequest();
        if (wait > 0ms) {
            // qWait keeps the event loop turning, so the tool's delayed actions can run in the
            // meantime.
            QTest::qWait(int(wait.count()));
            // A loaded machine may take longer than the delay: wait for the line, not for a fixed time.
            EXPECT_TRUE(QTest::qWaitFor([&] { return syncLogMessages().size() > before; }, kTestPatienceMs))
                << "a line is logged after the delay";
        }
        return syncLogMessages().mid(before);
    }

    TempHome m_home;
    std::unique_ptr<AppState> m_state;
    // Declared after m_state and therefore destroyed before it, since start() was given that state
    // by reference.
    std::unique_ptr<DebugSnapshotTool> m_tool;
    std::unique_ptr<QWidget> m_main, m_settings, m_narrow;
    QPalette m_savedPalette;
    QStringList benchmarked;
    std::function<void(AppState&)> onBenchmark = [](AppState&) {};
};

TEST_F(DebugSnapshotToolTest, EachRequestGoesToItsCommand) {
    openWindows();
    const QString mainShot =
        QStringLiteral("スナップショット出力 800x600 ウィンドウ「Main」 可視=true 外観=light");
    struct Case {
        QByteArray request;
        QStringList logged;
        QStringList benchmarks;
    };
    // Surrounding whitespace is ignored, so "perf\n" and " perflive " still run. Titles match by a
    // case-sensitive part: "Sett" finds Settings, "sett" finds nothing and gets the candidates
    // listed. Text that is no command, such as the date with slashes, ends in the default snapshot
    // of Main.
    const Case cases[] = {
        {"perf\n", {}, {QStringLiteral("perf")}},
        {" perflive ", {}, {QStringLiteral("perflive")}},
        {"Perf", {mainShot}, {}},  // commands are case-sensitive
        {"window:Sett",
         {QStringLiteral("スナップショット出力 500x400 ウィンドウ「Settings」 可視=true 外観=dark")},
         {}},
        {"window:sett",
         {QStringLiteral("スナップショット: 「sett」を含むウィンドウが無い（候補: Main / Settings）")},
         {}},
        {"window:Narrow",  // not wider than 200: never a candidate
         {QStringLiteral("スナップショット: 「Narrow」を含むウィンドウが無い（候補: Main / Settings）")},
         {}},
        {"window:", {mainShot}, {}},
        {"", {mainShot}, {}},
        {" \n\n ", {mainShot}, {}},
        {"edit:2026/03/02", {mainShot}, {}},
        {"\xff\xfe", {mainShot}, {}},  // not UTF-8: an empty request
        {"appearance",
         {QStringLiteral("外観（確認）: テーマ=tokyo-night 更新回数=0 NSApp=light ウィンドウ[Main=light / "
                         "Settings=dark] メニューバー[]")},
         {}},
    };
    for (const Case& c : cases) {
        // The list grows across requests, so without the reset a later row would also see the
        // earlier names.
        benchmarked.clear();
        request(c.request);
        EXPECT_EQ(poll(), c.logged) << c.request.constData();
        EXPECT_EQ(benchmarked, c.benchmarks) << c.request.constData();
        // The request is used up even when no window matched; otherwise the next poll would carry
        // it out again.
        EXPECT_FALSE(QFile::exists(WindowSnapshots::requestPath())) << c.request.constData();
    }
}

TEST_F(DebugSnapshotToolTest, AThemeIsStoredAsGivenAndTheWindowListFollows) {
    openWindows();
    request("theme:");
    // The line is written only after a delay, so the poll has to wait for it.
    const QStringList logged = poll(100ms);
    EXPECT_EQ(m_state->themeId.value(), QString());
    EXPECT_EQ(m_store.value(QStringLiteral("themeId")), QVariant(QString()));
    ASSERT_EQ(logged.size(), 1);
    // Only the beginning is compared, which leaves the update count open.
    EXPECT_TRUE(logged[0].startsWith(QStringLiteral("外観（テーマ切替）: テーマ= 更新回数=")))
        << logged[0].toStdString();
}

TEST_F(DebugSnapshotToolTest, TheDefaultSnapshotTakesTheSheetOfTheLargestWindowAndIsPrivate) {
    openWindows();
    // A window-modal dialog with Main as its parent is that window's sheet. Its 420x300 is
    // expected in the log instead of Main's 800x600.
    QDialog sheet(m_main.get());
    sheet.setWindowTitle(QStringLiteral("Editor"));
    sheet.setWindowModality(Qt::WindowModal);
    sheet.resize(420, 300);
    sheet.show();

    request("");
    EXPECT_EQ(poll(), QStringList{QStringLiteral(
                          "スナップショット出力 420x300 ウィンドウ「Editor」 可視=true 外観=light")});
    const QImage picture(WindowSnapshots::imagePath(), "PNG");
    EXPECT_FALSE(picture.isNull());
    // Qt reports the owner's rights on Unix under both the Owner and the User flags, so this means
    // read and write for the owner and nothing for group or others.
    EXPECT_EQ(QFile::permissions(WindowSnapshots::imagePath()),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(DebugSnapshotToolTest, WithoutCandidatesTheMessageCountsEveryWindow) {
    // At 150 pixels the window is too narrow to be a candidate, yet it still counts as an open
    // window in the message.
    m_narrow = makeWindow(QStringLiteral("Narrow"), {150, 150});
    request("anything");
    const QStringList logged = poll();
    ASSERT_EQ(logged.size(), 1);
    // The number is read at run time because other top-level windows of the process count too.
    EXPECT_EQ(logged[0], QStringLiteral("スナップショット: 対象ウィンドウが無い（開いているウィンドウ ") +
                             QString::number(QGuiApplication::topLevelWindows().size()) +
                             QStringLiteral("個）"));
    EXPECT_FALSE(QFile::exists(WindowSnapshots::imagePath()));
}

TEST_F(DebugSnapshotToolTest, ADateIsShownForTheSnapshotAndTheAnchorComesBack) {
    openWindows();
    const QDateTime before = m_state->anchorDate.value();
    QList<QDateTime> seenAnchors;
    // The date is shown only for a moment, so each anchor is recorded as it changes. The first
    // must be the requested day, while the value after the poll must be the old one again.
    QObject::connect(m_state.get(), &AppState::navigationChanged,
                     [this, &seenAnchors] { seenAnchors.append(m_state->anchorDate.value()); });
    request("2026-03-02");
    const QStringList logged = poll(100ms);
    ASSERT_FALSE(seenAnchors.isEmpty());
    EXPECT_EQ(seenAnchors.first(), AppCalendar::current().startOfDay(QDate(2026, 3, 2)));
    EXPECT_EQ(m_state->anchorDate.value(), before);
    EXPECT_EQ(logged.size(), 1);
}

TEST_F(DebugSnapshotToolTest, AnEditRequestOpensTheDaysFirstEventOrSaysTheDayIsEmpty) {
    openWindows();
    request("edit:2026-03-02");
    // An empty day is reported within the poll itself, without the delay that a snapshot needs.
    EXPECT_EQ(poll(), QStringList{QStringLiteral("スナップショット: edit:2026-03-02 に予定が無い")});
    EXPECT_FALSE(m_state->editRequest.value());

    const QDateTime start = AppCalendar::current().wallClockTime(QDate(2026, 3, 2), 9, 0);
    m_state->events = {timedEvent("first", start, start.addSecs(3600)),
                       timedEvent("second", start.addSecs(3600), start.addSecs(7200))};
    // The events were assigned directly, so the day index is brought up to date before the request
    // looks up that day.
    m_state->rebuildDayIndex();
    request("edit:2026-03-02");
    const QStringList logged = poll(100ms);
    ASSERT_TRUE(m_state->editRequest.value());
    EXPECT_EQ(m_state->editRequest.value()->id, QStringLiteral("first"));
    EXPECT_EQ(logged.size(), 1);  // the snapshot after the delay
}

TEST_F(DebugSnapshotToolTest, RequestsThatAreNotSmallRegularFilesStayAndAreLoggedOnce) {
    openWindows();
    const QString target = m_home.path() + QStringLiteral("/elsewhere");
    QFile other(target);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("perf");
    other.close();
    // The link points to a small file with a valid command, so only the link itself can be the
    // reason for the refusal.
    ASSERT_TRUE(QFile::link(target, WindowSnapshots::requestPath()));
    const QStringList first = poll();
    EXPECT_EQ(first.size(), 1);
    EXPECT_TRUE(poll().isEmpty());  // once per start
    EXPECT_TRUE(QFileInfo(WindowSnapshots::requestPath()).isSymLink());
    EXPECT_TRUE(benchmarked.isEmpty());

    // This removes the link and not its target, which clears the path for a regular file.
    QFile::remove(WindowSnapshots::requestPath());
    // Four bytes over the limit, although trimming would leave a plain "perf": the size counts
    // before the content does.
    request("perf" + QByteArray(DebugSnapshotTool::kMaxRequestBytes, ' '));
    // No line appears for this different reason either, because the one refusal line of this start
    // was already used by the link.
    EXPECT_TRUE(poll().isEmpty());
    EXPECT_TRUE(QFile::exists(WindowSnapshots::requestPath()));
    EXPECT_TRUE(benchmarked.isEmpty());
}

TEST_F(DebugSnapshotToolTest, APollDuringABenchmarkDoesNothing) {
    onBenchmark = [this](AppState&) {
        // The outer poll has to remove its own request before it runs the benchmark; a removal
        // afterwards would delete this new one.
        request("appearance");
        m_tool->runSnapshotRequest();  // the event loop turned by a benchmark fires the poll
        EXPECT_TRUE(QFile::exists(WindowSnapshots::requestPath()));
    };
    request("perf");
    poll();
    EXPECT_EQ(benchmarked, QStringList{QStringLiteral("perf")});
    EXPECT_TRUE(QFile::exists(WindowSnapshots::requestPath()));  // left for the next poll
}

TEST(DebugSnapshotPolling, StartsOnlyWithTheSettingAndOnce) {
    TempHome home;
    // Declared before the state, which keeps using the store through a plain pointer.
    InMemoryPreferencesStore store;
    AppStateServices services;
    services.preferences = &store;
    AppState state(services);
    DebugSnapshotTool tool({});
    tool.start(state);
    EXPECT_FALSE(tool.isPolling());
    EXPECT_TRUE(syncLogMessages().isEmpty());

    store.setValue(QStringLiteral("debugSnapshot"), true);
    tool.start(state);
    // The second call must neither log again nor change that the tool is polling.
    tool.start(state);
    EXPECT_TRUE(tool.isPolling());
    EXPECT_EQ(syncLogMessages(), QStringList{QStringLiteral("スナップショット待機を開始")});
}

TEST(DebugSnapshotDates, ParseOnlyFullDatesOfTheForm) {
    EXPECT_EQ(DebugSnapshotTool::parseSnapshotDate(QStringLiteral("2026-03-02")),
              AppCalendar::current().startOfDay(QDate(2026, 3, 2)));
    // Month and day need two digits, the day must exist (30 February does not), and no character
    // may stand before or after the date. The parser does not trim by itself.
    for (const char* bad : {"", "2026-3-2", "2026/03/02", "2026-02-30", " 2026-03-02", "2026-03-02x"}) {
        EXPECT_FALSE(DebugSnapshotTool::parseSnapshotDate(QString::fromLatin1(bad))) << bad;
    }
}

}  // namespace

}  // namespace debug_snapshot_tool_test
