// Navigation: period steps, view switches, today, moving the selection, the back/forward history with
// its menu texts, and the timing line of slow view switches.
#include "behaviour_fakes.h"
#include "foundation/sync_log.h"
#include "support/sync_log_messages.h"
#include "support/temp_home.h"

#include <QFile>

namespace navigation_test {

namespace {

// A moment as wall-clock text in the application time zone.
QString wallClock(const QDateTime& moment) {
    // Seconds are dropped, and the first ten characters are the date alone, which the tests below
    // cut out with left(10).
    return moment.toTimeZone(appTimeZone()).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The reverse of wallClock for text such as "2026-04-15 09:00": characters 0 to 9 are the date and
// the time starts at 11. The text is read in the application time zone of the moment, so an
// AppZone has to be in place before the call.
QDateTime wallClockMoment(const QString& text) {
    return QDateTime(QDate::fromString(text.left(10), Qt::ISODate),
                     QTime::fromString(text.mid(11), QStringLiteral("HH:mm")), appTimeZone())
        .toUTC();
}

// Holds one state that starts in month mode on 15 April 2026 at 12:00 with a single history entry.
// The tests drive it through its navigation methods and read the result from the history, the two
// dates and the calls recorded by m_refresher.
class Navigation : public BehaviourFixture {
protected:
    // The base class is complete before this initializer runs, so services() can already be used.
    std::unique_ptr<AppState> m_state = makeState();

    // One text per entry, oldest first, such as "月 2026-04-15": the raw value of the mode and the
    // day of the anchor. The time of day is left out, so entries that differ only in their time
    // look the same.
    [[nodiscard]] QStringList historyText() const {
        QStringList entries;
        for (const AppState::NavState& entry : m_state->navHistory) {
            entries.append(toRaw(entry.viewMode) + QLatin1Char(' ') + wallClock(entry.anchorDate).left(10));
        }
        return entries;
    }
    // Reduces menu entries to their positions in navHistory, so that the order of a menu can be
    // checked without its labels.
    [[nodiscard]] QList<int> indices(const QList<AppState::HistoryEntry>& entries) const {
        QList<int> result;
        for (const AppState::HistoryEntry& entry : entries) {
            result.append(entry.index);
        }
        return result;
    }
    void expectButtons(bool back, bool forward) const {
        EXPECT_EQ(m_state->canGoBack.value(), back);
        EXPECT_EQ(m_state->canGoForward.value(), forward);
    }
};

// One row is one call of stepPeriod(direction) from `anchor`, with `expected` read as wall-clock
// time in the same zone.
struct StepCase {
    const char* zone;
    CalendarViewMode mode;
    const char* anchor;  // wall-clock time in `zone`
    int direction;
    const char* expected;
};

// Steps follow the calendar, not a fixed number of hours. A day missing in the target month
// becomes its last one: 31 January plus a month is 28 February, and 29 February 2024 plus a year
// is 28 February 2025. An agenda step is 14 days, from 15 to 29 April.
TEST_F(Navigation, StepPeriodAddsTheModesUnitKeepingTheTimeOfDay) {
    const StepCase cases[] = {
        {"Asia/Tokyo", CalendarViewMode::month, "2026-01-31 10:00", 1, "2026-02-28 10:00"},
        {"Asia/Tokyo", CalendarViewMode::month, "2026-03-31 10:00", -1, "2026-02-28 10:00"},
        {"Asia/Tokyo", CalendarViewMode::month, "2026-12-15 23:30", 1, "2027-01-15 23:30"},
        {"Asia/Tokyo", CalendarViewMode::week, "2026-04-15 09:00", 1, "2026-04-22 09:00"},
        {"Asia/Tokyo", CalendarViewMode::week, "2026-04-15 09:00", -1, "2026-04-08 09:00"},
        {"Asia/Tokyo", CalendarViewMode::day, "2026-04-30 09:00", 1, "2026-05-01 09:00"},
        {"Asia/Tokyo", CalendarViewMode::year, "2024-02-29 09:00", 1, "2025-02-28 09:00"},
        {"Asia/Tokyo", CalendarViewMode::year, "2026-04-15 09:00", -1, "2025-04-15 09:00"},
        {"Asia/Tokyo", CalendarViewMode::agenda, "2026-04-15 09:00", 1, "2026-04-29 09:00"},
        {"Asia/Tokyo", CalendarViewMode::agenda, "2026-04-15 09:00", -1, "2026-04-01 09:00"},
        // Clocks go forward on 29 March 2026 in Berlin: a calendar week is 167 hours there.
        {"Europe/Berlin", CalendarViewMode::week, "2026-03-25 10:00", 1, "2026-04-01 10:00"},
        {"Europe/Berlin", CalendarViewMode::week, "2026-04-01 10:00", -1, "2026-03-25 10:00"},
        {"Europe/Berlin", CalendarViewMode::month, "2026-03-20 10:00", 1, "2026-04-20 10:00"},
        // A time the clocks skip that day moves forward by the gap.
        {"Europe/Berlin", CalendarViewMode::day, "2026-03-28 02:30", 1, "2026-03-29 03:30"},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + toRaw(c.mode).toStdString() + " " + c.anchor);
        // Must come before the state and the anchor, because wallClockMoment and wallClock both
        // use the application zone. It lasts until the end of the row.
        const AppZone zone(QString::fromLatin1(c.zone));
        AppState state(services());
        state.viewMode = c.mode;
        state.anchorDate = wallClockMoment(QString::fromLatin1(c.anchor));
        const QDateTime selected = state.selectedDate.value();
        // Clears what the set-up may have recorded, so that the checks below count the step alone.
        m_refresher.refreshes.clear();
        m_refresher.yearLoads.clear();

        state.stepPeriod(c.direction);

        EXPECT_EQ(wallClock(state.anchorDate.value()), QString::fromLatin1(c.expected));
        // A step moves the anchor only; the selected day stays where it was, even outside the new
        // period.
        EXPECT_EQ(state.selectedDate.value(), selected);
        EXPECT_EQ(state.viewMode.value(), c.mode);
        // A new state has one entry and the step adds the second. The direct assignments above add
        // none.
        EXPECT_EQ(state.navHistory.size(), 2);
        EXPECT_EQ(state.navHistory.last(), (AppState::NavState{c.mode, state.anchorDate.value()}));
        EXPECT_EQ(state.navIndex, 1);
        // Comparing with a list of one element checks the number of calls and their argument at
        // once.
        EXPECT_EQ(m_refresher.yearLoads, QList<bool>{false});
        EXPECT_EQ(m_refresher.refreshes, QList<bool>{false});
    }
}

TEST_F(Navigation, StepsChangeTheStateAtOnceAndDoNotWaitForTheRefresh) {
    // While the gate is closed, a refresh is recorded as started but cannot finish, which
    // separates the change of state from the loading.
    m_refresher.holdRefreshes = std::make_shared<Gate>();
    m_state->stepPeriod(1);

    EXPECT_EQ(wallClock(m_state->anchorDate.value()), QStringLiteral("2026-05-15 12:00"));
    EXPECT_EQ(m_refresher.refreshes.size(), 1);
    EXPECT_EQ(m_refresher.finishedRefreshes, 0);
    m_refresher.holdRefreshes->open();
    // The event loop has not run in between, so opening the gate resumes the waiting refresh
    // directly.
    EXPECT_EQ(m_refresher.finishedRefreshes, 1);
}

struct SelectionCase {
    CalendarViewMode mode;
    bool weekStartsMonday;
    const char* selected;  // the anchor starts on the same moment
    int days;
    // True if the anchor moves to the newly selected moment, false if it stays at the start.
    bool anchorFollows;
};

// A month follows when the selection leaves it: 30 April plus a day does, 15 April plus seven does
// not. For weeks the first weekday decides: from Sunday 19 April to Monday 20 is a new week if
// weeks start on Monday, but the same week if they start on Sunday. In the year row the anchor
// stays, although the selection goes from 31 December into 2027.
TEST_F(Navigation, MovingTheSelectionMovesTheAnchorOnlyOutOfTheShownPeriod) {
    const SelectionCase cases[] = {
        {CalendarViewMode::month, true, "2026-04-30 12:00", 1, true},
        {CalendarViewMode::month, true, "2026-04-15 12:00", 7, false},
        {CalendarViewMode::month, true, "2026-04-01 12:00", -1, true},
        // 19 April 2026 is a Sunday.
        {CalendarViewMode::week, true, "2026-04-19 12:00", 1, true},
        {CalendarViewMode::week, false, "2026-04-19 12:00", 1, false},
        {CalendarViewMode::week, false, "2026-04-18 12:00", 1, true},
        {CalendarViewMode::week, true, "2026-04-18 12:00", 1, false},
        {CalendarViewMode::week, true, "2026-04-15 12:00", 7, true},
        {CalendarViewMode::day, true, "2026-04-15 12:00", 1, true},
        {CalendarViewMode::day, true, "2026-04-15 12:00", -1, true},
        {CalendarViewMode::year, true, "2026-12-31 12:00", 1, false},
        {CalendarViewMode::agenda, true, "2026-04-15 12:00", 7, false},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(toRaw(c.mode).toStdString() + " " + c.selected +
                     (c.weekStartsMonday ? " Monday" : " Sunday"));
        // Each row has its own store, so the week start of one row cannot reach the next. It is
        // declared before the state, which uses it through a pointer, and is therefore destroyed
        // after it.
        InMemoryPreferencesStore store;
        store.setValue(QStringLiteral("weekStartsMonday"), c.weekStartsMonday);
        AppStateServices rowServices = services();
        rowServices.preferences = &store;
        AppState state(rowServices);
        const QDateTime start = wallClockMoment(QString::fromLatin1(c.selected));
        state.viewMode = c.mode;
        state.anchorDate = start;
        state.selectedDate = start;
        m_refresher.refreshes.clear();
        m_refresher.yearLoads.clear();

        state.moveSelection(c.days);

        const QDateTime moved = AppCalendar::current().addDays(start, c.days);
        EXPECT_EQ(state.selectedDate.value(), moved);
        EXPECT_EQ(state.anchorDate.value(), c.anchorFollows ? moved : start);
        // The history and the refresh depend on the anchor: a selection that stays within the
        // shown period adds no entry and loads nothing.
        EXPECT_EQ(state.navHistory.size(), c.anchorFollows ? 2 : 1);
        EXPECT_EQ(m_refresher.refreshes.size(), c.anchorFollows ? 1 : 0);
        // The check for an empty list comes first, because first() must not be called on one.
        EXPECT_TRUE(m_refresher.refreshes.isEmpty() || !m_refresher.refreshes.first());
        // Here moveSelection differs from stepPeriod, which also asks for a year load.
        EXPECT_TRUE(m_refresher.yearLoads.isEmpty());
    }
}

TEST_F(Navigation, SwitchingToTheShownModeDoesNothing) {
    m_state->switchViewMode(CalendarViewMode::month);

    // No start time may be left behind, or the next finishViewSwitch would measure a switch that
    // never took place.
    EXPECT_FALSE(m_state->viewSwitchStartedAt.has_value());
    EXPECT_EQ(m_state->navHistory.size(), 1);
    EXPECT_TRUE(m_refresher.refreshes.isEmpty());
    EXPECT_TRUE(m_refresher.yearLoads.isEmpty());
}

TEST_F(Navigation, SwitchingTheModeKeepsTheDatesRecordsAndReloads) {
    const QDateTime anchor = m_state->anchorDate.value();
    // Three days away from the anchor, so that a switch which copied one date onto the other would
    // be noticed.
    const QDateTime selected = anchor.addDays(3);
    m_state->selectedDate = selected;

    m_state->switchViewMode(CalendarViewMode::year);

    EXPECT_EQ(m_state->viewMode.value(), CalendarViewMode::year);
    EXPECT_EQ(m_state->anchorDate.value(), anchor);
    EXPECT_EQ(m_state->selectedDate.value(), selected);
    EXPECT_EQ(historyText(), (QStringList{"月 2026-04-15", "年 2026-04-15"}));
    // The start is kept in seconds as a floating-point number, hence the division of the
    // milliseconds by 1000.0.
    EXPECT_DOUBLE_EQ(*m_state->viewSwitchStartedAt, m_clock.now().toMSecsSinceEpoch() / 1000.0);
    EXPECT_EQ(m_refresher.yearLoads, QList<bool>{false});
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{false});
    expectButtons(true, false);
}

// An entry is added only if the mode or the day differs from the current one. The second call
// comes at a later moment of the same day, so it moves both dates to that moment without a new
// entry.
TEST_F(Navigation, GoingToTodayTwiceOnTheSameDayAddsOneEntry) {
    m_state->stepPeriod(1);
    m_clock.advance(60);
    m_state->goToToday();
    m_clock.advance(60);
    m_state->goToToday();

    EXPECT_EQ(historyText(), (QStringList{"月 2026-04-15", "月 2026-05-15", "月 2026-04-15"}));
    EXPECT_EQ(m_state->anchorDate.value(), m_clock.now());
    EXPECT_EQ(m_state->selectedDate.value(), m_clock.now());
    // One for the step and one for each call of goToToday, so the second call refreshes although
    // it records nothing.
    EXPECT_EQ(m_refresher.refreshes.size(), 3);
}

// Stepping by -1 is a new move and not a return in the history: it appends a third entry, whereas
// goBack would only lower navIndex.
TEST_F(Navigation, ForwardThenBackRecordsTheEarlierDayAgain) {
    m_state->stepPeriod(1);
    m_state->stepPeriod(-1);

    EXPECT_EQ(historyText(), (QStringList{"月 2026-04-15", "月 2026-05-15", "月 2026-04-15"}));
    EXPECT_EQ(m_state->navIndex, 2);
    expectButtons(true, false);
}

TEST_F(Navigation, TheHistoryKeepsTheLatestHundredEntries) {
    m_state->switchViewMode(CalendarViewMode::day);
    // The first entry, the switch to day mode and 98 steps make exactly 100 entries, the last that
    // fit without dropping one.
    for (int step = 0; step < 98; ++step) {
        m_state->stepPeriod(1);
    }
    ASSERT_EQ(m_state->navHistory.size(), 100);
    EXPECT_EQ(historyText().first(), QStringLiteral("月 2026-04-15"));

    m_state->stepPeriod(1);  // the 101st entry pushes out the oldest

    EXPECT_EQ(m_state->navHistory.size(), 100);
    // The index stays at 99, because dropping the oldest entry shifts all others down by one. The
    // newest day is 15 April plus 99 steps, 23 July.
    EXPECT_EQ(m_state->navIndex, 99);
    EXPECT_EQ(historyText().first(), QStringLiteral("日 2026-04-15"));
    EXPECT_EQ(historyText().last(), QStringLiteral("日 2026-07-23"));
    expectButtons(true, false);
}

TEST_F(Navigation, BackTwiceThenAStepDropsTheForwardEntries) {
    m_state->switchViewMode(CalendarViewMode::day);
    m_state->stepPeriod(1);
    m_state->stepPeriod(1);  // 月 15, 日 15, 日 16, 日 17
    m_refresher.refreshes.clear();

    // Four entries have the indices 0 to 3, so going back twice leads from 3 to 1. Restoring an
    // entry also sets the selected date to its anchor.
    m_state->goBack();
    m_state->goBack();

    EXPECT_EQ(m_state->navIndex, 1);
    EXPECT_EQ(wallClock(m_state->anchorDate.value()).left(10), QStringLiteral("2026-04-15"));
    EXPECT_EQ(m_state->selectedDate.value(), m_state->anchorDate.value());
    EXPECT_EQ(m_state->navHistory.size(), 4);  // restoring adds nothing
    EXPECT_EQ(m_refresher.refreshes.size(), 2);
    expectButtons(true, true);
    // Both menus list the nearest entry first, so this one counts upwards while the back menu
    // counts downwards.
    EXPECT_EQ(indices(m_state->forwardHistory()), (QList<int>{2, 3}));
    EXPECT_EQ(indices(m_state->backHistory()), QList<int>{0});

    // A new step from index 1 first drops entries 2 and 3 and then appends its own, which becomes
    // the new index 2.
    m_state->stepPeriod(-1);

    EXPECT_EQ(historyText(), (QStringList{"月 2026-04-15", "日 2026-04-15", "日 2026-04-14"}));
    EXPECT_EQ(m_state->navIndex, 2);
    expectButtons(true, false);
    EXPECT_TRUE(m_state->forwardHistory().isEmpty());
}

// Today falls on the mode and day of entry 0, so nothing is recorded. Recording is what cuts off
// the later entries, so the way forward stays open.
TEST_F(Navigation, TodayOnTheCurrentEntryKeepsTheForwardEntries) {
    m_state->stepPeriod(1);
    m_state->goBack();
    ASSERT_EQ(m_state->navIndex, 0);

    m_state->goToToday();

    EXPECT_EQ(m_state->navHistory.size(), 2);
    EXPECT_EQ(m_state->navIndex, 0);
    expectButtons(false, true);
}

TEST_F(Navigation, HistoryMovesOutOfBoundsDoNothing) {
    m_state->stepPeriod(1);
    m_state->stepPeriod(1);
    m_state->goToHistoryEntry(0);
    m_refresher.refreshes.clear();

    // None of these four calls has anywhere to go: there is nothing before index 0, 0 is already
    // current, 3 is one past the last entry and -1 is below the first. None may trigger a refresh
    // either.
    m_state->goBack();
    m_state->goToHistoryEntry(0);
    m_state->goToHistoryEntry(3);
    m_state->goToHistoryEntry(-1);

    EXPECT_EQ(m_state->navIndex, 0);
    EXPECT_TRUE(m_refresher.refreshes.isEmpty());
    EXPECT_EQ(indices(m_state->forwardHistory()), (QList<int>{1, 2}));
    EXPECT_TRUE(m_state->backHistory().isEmpty());

    // The jump to the last entry gives the single refresh counted below; goForward from there has
    // no further entry and does nothing.
    m_state->goToHistoryEntry(2);
    m_state->goForward();

    EXPECT_EQ(m_state->navIndex, 2);
    EXPECT_EQ(wallClock(m_state->anchorDate.value()).left(10), QStringLiteral("2026-06-15"));
    EXPECT_EQ(indices(m_state->backHistory()), (QList<int>{1, 0}));
    EXPECT_EQ(m_refresher.refreshes.size(), 1);
}

// One row is the label of the same moment for a language, a mode and a first day of the week.
struct LabelCase {
    const char* language;
    CalendarViewMode mode;
    bool weekStartsMonday;
    const char* label;
};

// The mode and the period are joined by "・". For Wednesday 15 April the week runs from Monday 13
// to Sunday 19, or from Sunday 12 to Saturday 18 if weeks start on Sunday. The agenda has no
// period of its own, so its name stands on both sides.
TEST_F(Navigation, HistoryLabelsNameTheModeAndThePeriod) {
    // Wednesday 15 April 2026.
    const LabelCase cases[] = {
        {"ja", CalendarViewMode::month, true, "月・2026年4月"},
        {"en", CalendarViewMode::month, true, "Month・April 2026"},
        {"ja", CalendarViewMode::week, true, "週・2026年4月13日 〜 4月19日"},
        {"en", CalendarViewMode::week, true, "Week・Apr 13, 2026 – Apr 19"},
        {"en", CalendarViewMode::week, false, "Week・Apr 12, 2026 – Apr 18"},
        {"ja", CalendarViewMode::day, true, "日・4月15日(水)"},
        {"en", CalendarViewMode::day, true, "Day・Wed, Apr 15"},
        {"ja", CalendarViewMode::year, true, "年・2026年"},
        {"en", CalendarViewMode::year, true, "Year・2026"},
        {"ja", CalendarViewMode::agenda, true, "予定リスト・予定リスト"},
        {"en", CalendarViewMode::agenda, true, "Agenda・Agenda"},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.label);
        const InterfaceLanguage language(QString::fromLatin1(c.language));
        // The store is shared by all rows, so each row writes the setting anew, before it creates
        // the state that uses it.
        m_store.setValue(QStringLiteral("weekStartsMonday"), c.weekStartsMonday);
        const AppState state(services());
        // The entry is passed in directly, so the mode the state itself shows does not matter. The
        // labels contain characters beyond Latin-1 and have to be read as UTF-8.
        EXPECT_EQ(state.navStateLabel({c.mode, m_clock.now()}), QString::fromUtf8(c.label));
    }
}

// The index in an entry is its position in navHistory, the number goToHistoryEntry takes. From
// entry 0 the forward menu therefore starts at 1.
TEST_F(Navigation, HistoryEntriesCarryTheirIndexAndLabel) {
    const InterfaceLanguage language(QStringLiteral("en"));
    m_state->switchViewMode(CalendarViewMode::agenda);
    m_state->switchViewMode(CalendarViewMode::year);
    m_state->goToHistoryEntry(0);

    EXPECT_EQ(m_state->forwardHistory(), (QList<AppState::HistoryEntry>{{1, QStringLiteral("Agenda・Agenda")},
                                                                        {2, QStringLiteral("Year・2026")}}));
}

TEST_F(Navigation, ReloadEventsAwaitsTheRefresh) {
    m_refresher.holdRefreshes = std::make_shared<Gate>();
    // Has to be queued before awaitTask, which blocks until the task is done while the event loop
    // runs. Without it the gate would stay closed and the wait would not end normally. The lambda
    // holds its own reference to the gate.
    QTimer::singleShot(0, [gate = m_refresher.holdRefreshes] { gate->open(); });

    awaitTask(m_state->reloadEvents());

    EXPECT_EQ(m_refresher.refreshes, QList<bool>{false});
    EXPECT_EQ(m_refresher.finishedRefreshes, 1);
}

// Supplies the figures that end a timing line: two events in total and one calendar, as the second
// of the two calendars is hidden and not counted.
class ViewSwitchTiming : public Navigation {
protected:
    TempHome m_home;  // a sync log of this test's own

    ViewSwitchTiming() {
        m_state->calendars = QList<CalendarInfo>{
            googleCalendar(QStringLiteral("me@example.com"), QStringLiteral("primary")),
            googleCalendar(QStringLiteral("me@example.com"), QStringLiteral("hidden"), false)};
        m_state->events =
            QList<CalendarEvent>{eventAt("a", "A", m_clock.now()), eventAt("b", "B", m_clock.now())};
    }

    [[nodiscard]] static QStringList logLines() { return syncLogMessages(); }
};

// Both times count from the switch. The view reports after 41 ms, the building time; the clock
// then moves on by 222 ms before the loop runs, so the second figure is 41 + 222 = 263 ms. The
// first report uses up the start time, which is why the second one logs nothing.
TEST_F(ViewSwitchTiming, ASlowSwitchIsLoggedOnceMeasuredOnTheNextTurnOfTheLoop) {
    m_state->switchViewMode(CalendarViewMode::week);
    m_clock.set(m_clock.now().addMSecs(41));
    m_state->finishViewSwitch(QStringLiteral("週"), 18);
    // The clock moves only when it is set, so this has to come after the report and before
    // drainEvents, where the second time is taken.
    m_clock.set(m_clock.now().addMSecs(222));
    drainEvents();
    m_state->finishViewSwitch(QStringLiteral("月"), 3);  // a second view after the first reported
    drainEvents();

    EXPECT_EQ(logLines(),
              QStringList{QStringLiteral(
                  "表示切替 週: 組み立て41ms 画面反映263ms 表示中の予定18件 ／全2件 カレンダー1個")});
}

// The limit applies to the total time and includes 250 itself: 249 ms is not logged, while 5 + 245
// = 250 ms is, although building the view took just 5 ms.
TEST_F(ViewSwitchTiming, SwitchesBelow250MillisecondsAreNotLogged) {
    m_state->switchViewMode(CalendarViewMode::week);
    m_clock.set(m_clock.now().addMSecs(249));
    m_state->finishViewSwitch(QStringLiteral("週"), 18);
    // Completes the first measurement at 249 ms. Without it, that measurement would still be
    // pending when the clock moves on for the second switch.
    drainEvents();
    m_state->switchViewMode(CalendarViewMode::day);
    m_clock.set(m_clock.now().addMSecs(5));
    m_state->finishViewSwitch(QStringLiteral("日"), 1);
    m_clock.set(m_clock.now().addMSecs(245));
    drainEvents();

    EXPECT_EQ(logLines(),
              QStringList{QStringLiteral(
                  "表示切替 日: 組み立て5ms 画面反映250ms 表示中の予定1件 ／全2件 カレンダー1個")});
}

// Five seconds would be far above the limit, but without switchViewMode there is no start time to
// measure from.
TEST_F(ViewSwitchTiming, AViewAppearingWithoutASwitchLogsNothing) {
    m_clock.set(m_clock.now().addSecs(5));
    m_state->finishViewSwitch(QStringLiteral("月"), 3);
    drainEvents();

    EXPECT_TRUE(logLines().isEmpty());
}

}  // namespace

}  // namespace navigation_test
