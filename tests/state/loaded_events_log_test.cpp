// The two texts the event loader logs: loaded events per month, and events per day of the month grid.
#include "behaviour_fakes.h"

namespace loaded_events_log_test {

namespace {

class LoadedEventsLog : public BehaviourFixture {
protected:
    std::unique_ptr<AppState> m_state = makeState();

    void index(const QDate& day, int count) {
        QList<CalendarEvent> events = m_state->events;
        for (int i = 0; i < count; ++i) {
            events.append(eventAt(QStringLiteral("%1-%2").arg(day.toString(Qt::ISODate)).arg(i), "E",
                                  at("Asia/Tokyo", day.year(), day.month(), day.day(), 9)));
        }
        m_state->events = events;
        m_state->rebuildDayIndex();
    }
};

TEST_F(LoadedEventsLog, MonthlyCountsAreInTimeOrderOnePerEventStart) {
    EXPECT_EQ(m_state->monthlyEventCountsText(), QString());

    m_state->events = QList<CalendarEvent>{
        eventAt("a", "A", at("Asia/Tokyo", 2026, 1, 5)),
        eventAt("b", "B", at("Asia/Tokyo", 2025, 12, 31, 23, 59)),
        // Half past midnight on 1 February in the application zone, still January in UTC.
        eventAt("c", "C", at("Asia/Tokyo", 2026, 2, 1, 0, 30)),
        eventAt("d", "D", at("Asia/Tokyo", 2026, 1, 20)),
    };

    EXPECT_EQ(m_state->monthlyEventCountsText(), QStringLiteral("2025-12=1 2026-01=2 2026-02=1"));
}

TEST_F(LoadedEventsLog, TheGridTextCountsTheDaysOfTheAnchorsMonthGrid) {
    const struct {
        bool weekStartsMonday;
        QDateTime anchor;
        QString text;
    } cases[] = {
        {true, at("Asia/Tokyo", 2026, 4, 20),
         QStringLiteral("表示グリッド 2026-03-30から42日 合計8件 3/30=2 4/1=5 4/2=1")},
        {false, at("Asia/Tokyo", 2026, 4, 20),
         QStringLiteral("表示グリッド 2026-03-29から42日 合計8件 3/30=2 4/1=5 4/2=1")},
        // June 2026 begins on a Monday: its Monday grid starts on the first and ends on 12 July.
        {true, at("Asia/Tokyo", 2026, 6, 30),
         QStringLiteral("表示グリッド 2026-06-01から42日 合計3件 7/12=3")},
        {false, at("Asia/Tokyo", 2026, 6, 1), QStringLiteral("表示グリッド 2026-05-31から42日 合計0件 ")},
    };
    index(QDate(2026, 3, 28), 4);
    index(QDate(2026, 3, 30), 2);
    index(QDate(2026, 4, 1), 5);
    index(QDate(2026, 4, 2), 1);
    index(QDate(2026, 5, 10), 0);  // the last day of the April grid, with an empty entry
    index(QDate(2026, 5, 11), 7);  // the day after it
    index(QDate(2026, 7, 12), 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        m_state->weekStartsMonday = c.weekStartsMonday;
        m_state->anchorDate = c.anchor;
        EXPECT_EQ(m_state->visibleGridRangeText(), c.text);
    }
}

TEST_F(LoadedEventsLog, AnEmptyGridEndsWithASpace) {
    m_state->anchorDate = at("Asia/Tokyo", 2026, 4, 20);
    EXPECT_EQ(m_state->visibleGridRangeText(), QStringLiteral("表示グリッド 2026-03-30から42日 合計0件 "));
}

TEST_F(LoadedEventsLog, EventsOnDayReadTheIndexByTheDaysStart) {
    index(QDate(2026, 4, 1), 2);
    EXPECT_EQ(m_state->eventsOnDay(at("Asia/Tokyo", 2026, 4, 1, 23, 59)).size(), 2);
    EXPECT_TRUE(m_state->eventsOnDay(at("Asia/Tokyo", 2026, 4, 2, 0, 0)).isEmpty());
}

}  // namespace

}  // namespace loaded_events_log_test
