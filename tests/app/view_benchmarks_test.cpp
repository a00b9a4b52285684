// The timing runs log one line each with the measurements and what they depend on; "perf" works on
// private copies of the state and leaves the user's settings alone, "perflive" puts the mode back.
#include "app/view_benchmarks.h"

#include "state/app_state.h"
#include "state/state_fakes.h"
#include "support/event_builder.h"
#include "support/locale_scopes.h"
#include "support/qstring_printer.h"
#include "support/sync_log_messages.h"
#include "support/temp_home.h"

#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace view_benchmarks_test {

namespace {

class ViewBenchmarksTest : public StateFixture {
protected:
    void SetUp() override {
        m_state = makeState();
        m_state->anchorDate = juneInTokyo(11, 12);  // a Wednesday; weeks start on Monday
        CalendarEvent allDay = timedEvent("holiday", juneInTokyo(12), juneInTokyo(13));
        allDay.isAllDay = true;
        // Around Wednesday 11 June the week runs from 9 to 15 June and holds a, b and the all-day
        // event. The month grid reaches past 30 June, so c makes four there, while far falls on 28
        // July (28 June plus 30 days) and counts only in the total of five. The log check below
        // expects these counts: 2 timed, 1 all-day, 4 and 5.
        m_state->events = {
            timedEvent("a", juneInTokyo(10, 9), juneInTokyo(10, 10)),
            timedEvent("b", juneInTokyo(10, 13), juneInTokyo(10, 14)), allDay,
            timedEvent("c", juneInTokyo(30, 9), juneInTokyo(30, 10)),
            timedEvent("far", juneInTokyo(28).addDays(30), juneInTokyo(28).addDays(30).addSecs(3600))};
        m_state->rebuildDayIndex();
    }

    TempHome m_home;
    ApplicationTimeZone m_zone{QStringLiteral("Asia/Tokyo")};
    std::unique_ptr<AppState> m_state;
};

TEST_F(ViewBenchmarksTest, PerfLogsEightTimingsAndTheCountsOnPrivateStates) {
    m_state->hourHeight = 80.0;
    // Read after hourHeight is set, so whatever that assignment itself saves does not count as a
    // change by the benchmark.
    const QStringList keysBefore = m_store.keys();
    const std::optional<QVariant> heightBefore = m_store.value(QStringLiteral("hourHeight"));

    ViewBenchmarks::runOffscreenBenchmark(*m_state);
    QTest::qWait(50);  // anything the private states left queued runs after they are gone

    const QStringList lines = syncLogMessages().filter(QStringLiteral("描画計測 "));
    ASSERT_EQ(lines.size(), 1);
    const QString line = lines[0];
    ASSERT_TRUE(line.startsWith(QStringLiteral("描画計測 "))) << line.toStdString();
    const qsizetype split = line.indexOf(QStringLiteral(" ／"));
    ASSERT_GT(split, 0) << line.toStdString();
    // The prefix is 5 characters long (four and a space), so this keeps what lies between it and
    // the split. The labels hold no spaces, so each timing is one piece.
    const QStringList texts = line.mid(5, split - 5).split(QLatin1Char(' '));
    const QStringList labels{QStringLiteral("月"),           QStringLiteral("週"),
                             QStringLiteral("日"),           QStringLiteral("週(予定なし)"),
                             QStringLiteral("月(予定なし)"), QStringLiteral("切替Month"),
                             QStringLiteral("切替Week"),     QStringLiteral("切替Day")};
    ASSERT_EQ(texts.size(), labels.size()) << line.toStdString();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Some labels have parentheses, which unescaped would form a group and match text without
        // them. The pattern has no anchors, so the length check makes sure the whole piece
        // matched.
        const QRegularExpression form(QRegularExpression::escape(labels[i]) + QStringLiteral("=\\d+/\\d+ms"));
        EXPECT_TRUE(form.match(texts[i]).hasMatch() &&
                    form.match(texts[i]).capturedLength() == texts[i].size())
            << texts[i].toStdString();
    }
    // The split is at the space before the slash, and + 1 drops that space. The grid height
    // follows from the hour height set above: 24 x 80 = 1920.
    EXPECT_EQ(line.mid(split + 1),
              QStringLiteral("／週の予定 時刻あり2件 終日1件 月グリッド4件 全5件 1時間80pt 文字1.0倍 "
                             "天気あり 窓1400x900 倍率0x グリッド縦1920pt"));
    // Nothing was saved over the user's settings.
    EXPECT_EQ(m_store.keys(), keysBefore);
    EXPECT_EQ(m_store.value(QStringLiteral("hourHeight")), heightBefore);
    EXPECT_EQ(m_state->viewMode.value(), CalendarViewMode::month);
}

TEST_F(ViewBenchmarksTest, ThePrivateStateHasTheLiveSettingsAndEvents) {
    m_state->weekStartsMonday = false;
    m_state->fontScale = 1.3;
    // Only a and b are passed on, so 12 June is empty in the copy: its events come from the
    // argument, not from the live state.
    const std::unique_ptr<ViewBenchmarks::BenchmarkState> copy =
        ViewBenchmarks::makeBenchmarkAppState(*m_state, m_state->events.value().mid(0, 2));
    EXPECT_FALSE(copy->state->weekStartsMonday.value());
    EXPECT_DOUBLE_EQ(copy->state->fontScale.value(), 1.3);
    EXPECT_EQ(copy->state->anchorDate.value(), m_state->anchorDate.value());
    EXPECT_EQ(copy->state->eventsOnDay(juneInTokyo(10)).size(), 2);
    EXPECT_TRUE(copy->state->eventsOnDay(juneInTokyo(12)).isEmpty());
}

TEST_F(ViewBenchmarksTest, APrivateStateGoesWithItsWorkPending) {
    auto copy = ViewBenchmarks::makeBenchmarkAppState(*m_state, m_state->events.value());
    copy->state->startRefresh(true);
    copy->state->switchViewMode(CalendarViewMode::week);
    // The test gives the event loop no turn between the two calls above and this reset, so what
    // they queued outlasts the state.
    copy.reset();
    QTest::qWait(200);  // what the refreshes had left to do runs now, without the state (AddressSanitizer)
    EXPECT_EQ(m_state->events.value().size(), 5);
    EXPECT_EQ(m_state->viewMode.value(), CalendarViewMode::month);
}

TEST_F(ViewBenchmarksTest, PerfliveTimesFourModesAndPutsTheModeAndHourHeightBack) {
    // The year view is not among the modes timed, so finding it afterwards shows that the mode was
    // put back and not just left at the last one.
    m_state->switchViewMode(CalendarViewMode::year);
    m_state->hourHeight = 72.0;
    ViewBenchmarks::runLiveBenchmark(
        *m_state, {std::chrono::milliseconds(1), std::chrono::milliseconds(1), std::chrono::milliseconds(1)});
    EXPECT_EQ(m_state->viewMode.value(), CalendarViewMode::year);
    EXPECT_DOUBLE_EQ(m_state->hourHeight.value(), 72.0);
    const QStringList lines = syncLogMessages().filter(QStringLiteral("実画面計測 "));
    ASSERT_EQ(lines.size(), 1);
    // Any run of digits passes, so the check is on the form of the line and does not depend on the
    // speed of the machine.
    const QRegularExpression form(
        QStringLiteral("^実画面計測 Week=\\d+ms\\(\\d+,\\d+,\\d+\\) Month=\\d+ms\\(\\d+,\\d+,\\d+\\) "
                       "Day=\\d+ms\\(\\d+,\\d+,\\d+\\) "
                       "月=\\d+ms\\(\\d+,\\d+,\\d+\\)$"));
    EXPECT_TRUE(form.match(lines[0]).hasMatch()) << lines[0].toStdString();
}

}  // namespace

}  // namespace view_benchmarks_test
