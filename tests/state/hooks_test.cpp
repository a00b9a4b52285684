// What assigning a setting starts: one row per setting and situation, with the value held before the
// assignment, what happens before the assignment returns, and what the task it starts calls afterwards.
#include "behaviour_fakes.h"
#include "support/recording_notifications.h"

#include <functional>

namespace hooks_test {

namespace {

// Runs the settings hooks of AppState against recording fakes and tells apart what an assignment
// does before it returns from what its queued task does once the event loop runs. A table holds
// the independent cases; one test walks it, building a new state for each row, seeding it with
// sample weather, quotes, news and previews, assigning, and comparing the recorded calls before
// and after draining events. Seeding has to follow creation and precede the assignment, so that a
// hook which clears data has something to clear. Two further tests cover settings that act only on
// a real change, and tasks whose state is destroyed first.
const WeatherInfo kWeather{21.5, 3, 60, 4.0, at("Asia/Tokyo", 2026, 4, 15, 0), {}};
const QList<StockQuote> kQuotes{
    {QStringLiteral("AAPL"), QStringLiteral("Apple"), 190.0, 188.0, QStringLiteral("USD")}};
const QList<NewsItem> kNews{{QStringLiteral("Headline"), QStringLiteral("https://news.example/1"), {}, {}}};
// Keyed by the link of the one item in kNews, so the previews belong to the seeded news and their
// survival can be checked apart from it.
const QHash<QString, NewsPreview> kPreviews{
    {QStringLiteral("https://news.example/1"), NewsPreview{QStringLiteral("Headline"), {}, {}}}};

// Rows fill this by position, so the order of the fields is part of the table: a new field in the
// middle would shift the values of every row. The two call lists stand next to each other and have
// the same type, so swapping them compiles and shows only as a failing row.
struct HookCase {
    const char* name;
    // A key left out means that the state starts with its own default, and several rows rely on
    // that: the one that hides the weather "while the menu bar shows the date" stores no icon at
    // all.
    QVariantMap stored;  // the settings as the state reads them at creation (no hook runs then)
    std::function<void(AppState&)> assign;
    // Compared as a whole list, so order and repeats count, and an empty list asserts that nothing
    // was called yet.
    QStringList atOnce;     // calls made before the assignment returned
    // Only the additional calls: the test appends them to atOnce and compares the sum with
    // everything recorded, so a call already listed there must not be repeated here.
    QStringList afterward;  // further calls, made by the task the hook started
    // Runs last, after the started tasks have finished. The default does nothing, for rows where
    // the calls alone tell the result.
    std::function<void(const AppState&)> check = [](const AppState&) {};
};

// Builds the table anew on each call. The shared checks capture nothing and are copied into the
// rows, so they stay valid after this function returns. For weather and quotes, which can show in
// the window and in the menu bar, the rows switch off one place with the other on and then with
// the other off: the data may go only when neither place needs it.
QList<HookCase> hookCases() {
    // The wrapper's value is itself an optional here, so cleared weather compares unequal to
    // kWeather and fails the expectation instead of throwing.
    const auto weatherKept = [](const AppState& s) { EXPECT_EQ(s.weather.value(), kWeather); };
    const auto weatherGone = [](const AppState& s) { EXPECT_FALSE(s.weather->has_value()); };
    const auto quotesKept = [](const AppState& s) { EXPECT_EQ(s.stocks.value(), kQuotes); };
    const auto quotesGone = [](const AppState& s) { EXPECT_TRUE(s.stocks->isEmpty()); };
    // Leaves showWeather unset, so the weather starts out shown in both places and either one can
    // be switched off alone.
    const QVariantMap weatherIcon{{QStringLiteral("menuBarIcon"), QStringLiteral("weather")}};
    // Both places are on, so switching either off leaves the other still needing the quotes.
    const QVariantMap bothStockPlaces{{QStringLiteral("showStocks"), true},
                                      {QStringLiteral("menuBarShowsStocks"), true}};
    const QVariantMap newsShown{{QStringLiteral("showNews"), true}};
    // Starts with travel mode already on. Creation runs no hook, so enterTravelMode is not among
    // the calls expected of these rows.
    const QVariantMap travelling{{QStringLiteral("travelModeEnabled"), true}};

    // In a row the two lists after the assignment are atOnce and afterward; where both are {}, the
    // row asserts that the setting starts nothing, and the check, if there is one, looks at the
    // data.
    return {
        {"showReminders: the same value reloads again",
         {},
         [](AppState& s) { s.showReminders = true; },
         {},
         {"refreshReminders"}},
        {"showReminders off reloads too (the reload empties them)",
         {},
         [](AppState& s) { s.showReminders = false; },
         {},
         {"refreshReminders"}},

        {"showWeather on",
         {{QStringLiteral("showWeather"), false}},
         [](AppState& s) { s.showWeather = true; },
         {},
         {"refreshWeather"}},
        {"showWeather off while the menu bar shows the date clears the weather",
         {},
         [](AppState& s) { s.showWeather = false; },
         {},
         {},
         weatherGone},
        {"showWeather off while the menu bar shows the weather keeps it",
         weatherIcon,
         [](AppState& s) { s.showWeather = false; },
         {},
         {},
         weatherKept},

        {"menuBarIcon to weather while the window shows it refreshes anyway",
         {},
         [](AppState& s) { s.menuBarIconRaw = QStringLiteral("weather"); },
         {},
         {"refreshWeather"}},
        {"menuBarIcon to date while the window shows the weather keeps it",
         weatherIcon,
         [](AppState& s) { s.menuBarIconRaw = QStringLiteral("date"); },
         {},
         {},
         weatherKept},
        {"menuBarIcon to date while the window hides the weather clears it",
         {{QStringLiteral("menuBarIcon"), QStringLiteral("weather")}, {QStringLiteral("showWeather"), false}},
         [](AppState& s) { s.menuBarIconRaw = QStringLiteral("date"); },
         {},
         {},
         weatherGone},

        {"menuBarShowsStocks on",
         {},
         [](AppState& s) { s.menuBarShowsStocks = true; },
         {},
         {"refreshStocks"}},
        {"menuBarShowsStocks off while the window shows quotes keeps them",
         bothStockPlaces,
         [](AppState& s) { s.menuBarShowsStocks = false; },
         {},
         {},
         quotesKept},
        {"menuBarShowsStocks off with the window's quotes off empties them",
         {{QStringLiteral("menuBarShowsStocks"), true}},
         [](AppState& s) { s.menuBarShowsStocks = false; },
         {},
         {},
         quotesGone},
        {"showStocks on", {}, [](AppState& s) { s.showStocks = true; }, {}, {"refreshStocks"}},
        {"showStocks off while the menu bar shows quotes keeps them",
         bothStockPlaces,
         [](AppState& s) { s.showStocks = false; },
         {},
         {},
         quotesKept},
        {"showStocks off with the menu bar's quote off empties them",
         {{QStringLiteral("showStocks"), true}},
         [](AppState& s) { s.showStocks = false; },
         {},
         {},
         quotesGone},

        {"stockSymbols while no place shows quotes starts nothing",
         {},
         [](AppState& s) { s.stockSymbols = QStringList{QStringLiteral("MSFT")}; },
         {},
         {},
         quotesKept},
        {"stockSymbols while the menu bar shows a quote",
         {{QStringLiteral("menuBarShowsStocks"), true}},
         [](AppState& s) { s.stockSymbols = QStringList(); },
         {},
         {"refreshStocks"},
         quotesKept},

        {"newsListDetailed on loads the previews",
         {},
         [](AppState& s) { s.newsListDetailed = true; },
         {},
         {"loadNewsPreviews"}},
        {"newsListDetailed off keeps the previews",
         {{QStringLiteral("newsListDetailed"), true}},
         [](AppState& s) { s.newsListDetailed = false; },
         {},
         {},
         [](const AppState& s) { EXPECT_EQ(s.newsPreviews.value(), kPreviews); }},
        {"showNews on", {}, [](AppState& s) { s.showNews = true; }, {}, {"refreshNews"}},
        {"showNews off empties the news at once and keeps the previews",
         newsShown,
         [](AppState& s) { s.showNews = false; },
         {},
         {},
         [](const AppState& s) {
             // The refreshes are only recorded, so the list is emptied by the hook itself and not
             // by a reload that found nothing.
             EXPECT_TRUE(s.news->isEmpty());
             EXPECT_EQ(s.newsPreviews.value(), kPreviews);
         }},
        {"newsFeedURL while the news is shown",
         newsShown,
         [](AppState& s) { s.newsFeedURL = QStringLiteral("https://feed.example/rss"); },
         {},
         {"refreshNews"}},
        {"newsFeedURL while the news is hidden starts nothing",
         {},
         [](AppState& s) { s.newsFeedURL = QStringLiteral("https://feed.example/rss"); },
         {},
         {},
         [](const AppState& s) { EXPECT_EQ(s.news.value(), kNews); }},

        {"globalQuickEntryEnabled off",
         {},
         [](AppState& s) { s.globalQuickEntryEnabled = false; },
         {"disable"},
         {}},
        {"globalQuickEntryEnabled on registers Control-Option-Space",
         {{QStringLiteral("globalQuickEntryEnabled"), false}},
         [](AppState& s) { s.globalQuickEntryEnabled = true; },
         {"registerHotKey 49 6144"},
         {}},
        {"globalQuickEntryEnabled off and on again registers again",
         {},
         [](AppState& s) {
             // Each assignment acts before it returns, so the pair is not reduced to its final
             // value: both calls are expected, in this order.
             s.globalQuickEntryEnabled = false;
             s.globalQuickEntryEnabled = true;
         },
         {"disable", "registerHotKey 49 6144"},
         {}},

        {"leaveNotificationsEnabled schedules the events of the moment of the change",
         {},
         [](AppState& s) {
             // Two events are loaded when the setting changes and none when the task runs. The
             // expected count of 2 therefore proves that the hook takes the list along at the
             // assignment; a task reading the state later would report 0.
             s.events = QList<CalendarEvent>{eventAt("a", "A", at("Asia/Tokyo", 2026, 4, 15, 13)),
                                             eventAt("b", "B", at("Asia/Tokyo", 2026, 4, 15, 15))};
             s.leaveNotificationsEnabled = true;
             s.events = QList<CalendarEvent>();  // changed before the task runs
         },
         {},
         {"scheduleLeaveNotifications 2"}},
        {"leaveNotificationsEnabled off reschedules as well",
         {{QStringLiteral("leaveNotificationsEnabled"), true}},
         [](AppState& s) { s.leaveNotificationsEnabled = false; },
         {},
         {"scheduleLeaveNotifications 0"}},
        {"dailySummaryEnabled",
         {},
         [](AppState& s) { s.dailySummaryEnabled = true; },
         {},
         {"scheduleDailySummary 8:0"}},
        {"dailySummaryHour then dailySummaryMinute: two reschedules, both for the final time",
         {},
         [](AppState& s) {
             // Unlike the leave notifications, the time is read when the task runs. Both tasks
             // start after hour and minute are set, so both report 7:45; taking the values at the
             // assignment would give the first one the old minute.
             s.dailySummaryHour = 7;
             s.dailySummaryMinute = 45;
         },
         {},
         {"scheduleDailySummary 7:45", "scheduleDailySummary 7:45"}},

        {"themeId applies the theme's scheme",
         {},
         [](AppState& s) { s.themeId = QStringLiteral("sakura"); },
         {"applyAppearance light"},
         {}},
        {"themeId with its current value applies it again",
         {},
         [](AppState& s) { s.themeId = QStringLiteral("tokyo-night"); },
         {"applyAppearance dark"},
         {}},
        {"themeId of the system theme follows the desktop",
         {},
         [](AppState& s) { s.themeId = QStringLiteral("system"); },
         {"applyAppearance system"},
         {}},
        {"fontFamilyId",
         {},
         [](AppState& s) { s.fontFamilyId = QStringLiteral("rounded"); },
         {"setFontFamily rounded"},
         {}},
        {"backgroundImagePath",
         {},
         [](AppState& s) { s.backgroundImagePath = QStringLiteral("bg-1.jpg"); },
         {"loadBackgroundImage bg-1.jpg"},
         {}},
        {"backgroundImagePath cleared",
         {{QStringLiteral("backgroundImagePath"), QStringLiteral("bg-1.jpg")}},
         [](AppState& s) { s.backgroundImagePath = std::nullopt; },
         {"loadBackgroundImage none"},
         {}},

        {"travelModeEnabled false to true enters, then picks a background by force",
         {},
         [](AppState& s) { s.travelModeEnabled = true; },
         {"enterTravelMode"},
         {"refreshAutoBackground force=yes"}},
        {"travelModeEnabled true to true does nothing",
         travelling,
         [](AppState& s) { s.travelModeEnabled = true; },
         {},
         {}},
        {"travelModeEnabled true twice in a row enters once",
         {},
         [](AppState& s) {
             // The first assignment makes the held value true, so the second finds no change and
             // adds neither a call nor a task.
             s.travelModeEnabled = true;
             s.travelModeEnabled = true;
         },
         {"enterTravelMode"},
         {"refreshAutoBackground force=yes"}},
        {"travelModeEnabled true to false leaves",
         travelling,
         [](AppState& s) { s.travelModeEnabled = false; },
         {"leaveTravelMode"},
         {}},
        {"travelModeEnabled false to false does nothing",
         {},
         [](AppState& s) { s.travelModeEnabled = false; },
         {},
         {}},
    };
}

class Hooks : public BehaviourFixture {};

TEST_F(Hooks, EachSettingStartsWhatItsRowNames) {
    // One test covers the whole table; the trace names the failing row, and EXPECT rather than
    // ASSERT lets the remaining rows run.
    for (const HookCase& row : hookCases()) {
        SCOPED_TRACE(row.name);
        // A store for each row, so nothing stored for one reaches the next. It is declared before
        // the state, which holds a pointer to it, and so is destroyed after it.
        InMemoryPreferencesStore store;
        for (auto it = row.stored.cbegin(); it != row.stored.cend(); ++it) {
            store.setValue(it.key(), it.value());
        }
        AppStateServices rowServices = services();
        rowServices.preferences = &store;
        // The recorder is shared by all rows. Clearing it before the state is created means that a
        // call made during creation would fail the row as well.
        m_subsystems.calls.clear();
        const auto state = std::make_unique<AppState>(rowServices);
        state->weather = kWeather;
        state->stocks = kQuotes;
        state->news = kNews;
        state->newsPreviews = kPreviews;

        // No events are processed between this and the first comparison, so what has been recorded
        // by then was called directly by the hook.
        row.assign(*state);
        EXPECT_EQ(m_subsystems.calls, row.atOnce);
        drainEvents();
        EXPECT_EQ(m_subsystems.calls, row.atOnce + row.afterward);
        row.check(*state);
    }
}

// Whoever writes the notification lead or the display method (the settings window, the palette, a
// restore), the alerts move and the events reload once for each real change and never for the value
// already held.
TEST_F(Hooks, TheLeadAndTheDisplayMethodActOncePerRealChange) {
    // Declared before the state that points to it, so that it outlives the state.
    RecordingNotifications alerts;
    AppStateServices withAlerts = services();
    withAlerts.notifications = &alerts;
    AppState state(withAlerts);
    state.events = QList<CalendarEvent>{eventAt("a", "A", at("Asia/Tokyo", 2026, 4, 15, 13)),
                                        eventAt("b", "B", at("Asia/Tokyo", 2026, 4, 15, 15))};

    // Both assignments write what the state already holds, and even after draining there is
    // neither a reschedule nor a reload.
    state.notificationLead = 10;  // the default, as held
    state.accountDisplayMode = AccountDisplayMode::all;
    drainEvents();
    EXPECT_TRUE(alerts.rescheduledCounts().isEmpty());
    EXPECT_TRUE(m_refresher.refreshes.isEmpty());

    state.notificationLead = 30;
    // The line above already made 30 the held value, so this one must add nothing: the expected
    // list has a single entry.
    state.notificationLead = 30;
    state.events = QList<CalendarEvent>();  // changed before the task runs: the events of the change count
    state.accountDisplayMode = AccountDisplayMode::single;
    state.accountDisplayMode = AccountDisplayMode::single;
    drainEvents();
    // Each pair is the number of events and the lead. The 2 comes from the list at the moment of
    // the change, although it was emptied before the task ran.
    EXPECT_EQ(alerts.rescheduledCounts(), (QList<std::pair<qsizetype, int>>{{2, 30}}));
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{false}) << "a reload without force";

    // A negative lead counts as a change like any other and is handed on as it is. The events were
    // emptied above, hence the pair {0, -1}.
    state.notificationLead = -1;
    state.accountDisplayMode = AccountDisplayMode::all;
    drainEvents();
    // The recorders are not cleared between the steps, so the lists hold the earlier entries too
    // and show that each change added exactly one.
    EXPECT_EQ(alerts.rescheduledCounts(), (QList<std::pair<qsizetype, int>>{{2, 30}, {0, -1}}));
    EXPECT_EQ(m_refresher.refreshes, (QList<bool>{false, false}));
}

// A task started by a hook belongs to the state; when the state is gone before the task runs, the task
// does not run.
TEST_F(Hooks, TasksOfAStateThatIsGoneDoNotRun) {
    auto state = makeState();
    // Only queues a task: the "showNews on" row shows that refreshNews is called after the
    // assignment has returned. Resetting the state before draining therefore destroys it while the
    // task is still pending.
    state->showNews = true;
    state.reset();
    drainEvents();
    EXPECT_TRUE(m_subsystems.calls.isEmpty());
}

}  // namespace

}  // namespace hooks_test
