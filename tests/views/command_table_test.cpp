// The palette's command table over a real state: which commands exist for the accounts and calendars,
// their titles and subtitles, and what running them does.
#include "state/behaviour_fakes.h"
#include "support/locale_scopes.h"
#include "support/recording_url_opener.h"

#include "views/palette/command_table.h"
#include "views/style/symbol_icons.h"

namespace command_table_test {

namespace {

// Builds the palette's command list from an AppState, looks commands up by id, runs them and
// checks the state, the settings store or the recorded calls. The fixture's table() asks
// paletteCommands for a new list at each call, so a test changes the state first and then sees the
// commands that follow from it. A command found earlier is a copy and keeps its old title,
// subtitle and icon, so tests look it up again after running it. Openings of the editor and of the
// settings arrive through m_actions, which counts or collects them in the fixture.
class CommandTable : public BehaviourFixture {
protected:
    std::unique_ptr<AppState> m_state = makeState();
    QList<std::optional<ParsedEvent>> m_editorOpenings;
    int m_settingsOpenings = 0;
    PaletteActions m_actions{
        [this](const std::optional<ParsedEvent>& parsed) { m_editorOpenings.append(parsed); },
        [](const CalendarEvent&) {}, [] {}, [this] { ++m_settingsOpenings; }};
    // Titles and subtitles are compared as English text, so the language is fixed here before each
    // test body runs.
    const InterfaceLanguage m_english{QStringLiteral("en")};

    QList<AppCommand> table() { return paletteCommands(*m_state, m_actions); }
    // Gives std::nullopt for an unknown id. Tests that dereference the result directly rely on the
    // command being in the table.
    std::optional<AppCommand> command(const QString& id) {
        for (const AppCommand& command : table()) {
            if (command.id == id) {
                return command;
            }
        }
        return std::nullopt;
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's later
    // checks still run.
    void run(const char* id) {
        const std::optional<AppCommand> found = command(QString::fromUtf8(id));
        ASSERT_TRUE(found) << id;
        found->run();
    }
    static QList<GoogleAccount> accounts(std::initializer_list<const char*> emails) {
        QList<GoogleAccount> list;
        for (const char* email : emails) {
            list.append(GoogleAccount{QString::fromLatin1(email), QString()});
        }
        return list;
    }
};

TEST_F(CommandTable, FixedCommandsThenCalendarsThenAccountsWhenThereAreTwo) {
    // The order matters, since the whole list is compared. The view ids stay Japanese even though
    // the interface language is English.
    const QStringList fixed{"new-event", "paste-to-event", "today",       "next",         "prev",
                            "view-月",   "view-週",        "view-日",     "view-年",      "view-予定リスト",
                            "sync",      "import-doc",     "open-gcal",   "settings",     "font-up",
                            "font-down", "font-reset",     "hour-taller", "hour-shorter", "hour-reset",
                            "weather",   "weekstart"};
    const auto ids = [this] {
        QStringList result;
        for (const AppCommand& command : table()) {
            result.append(command.id);
        }
        return result;
    };
    EXPECT_EQ(ids(), fixed);

    m_state->accounts = accounts({"a@example.com"});
    CalendarInfo hidden = googleCalendar(QStringLiteral("a@example.com"), QStringLiteral("work"), false);
    hidden.summary = QStringLiteral("Work");
    m_state->calendars = QList<CalendarInfo>{
        googleCalendar(QStringLiteral("a@example.com"), QStringLiteral("primary")), hidden};
    // With a single account the calendars are added but no default-account commands, as there is
    // nothing to choose between.
    EXPECT_EQ(ids(), fixed + QStringList({"cal-a@example.com::primary", "cal-a@example.com::work"}));

    m_state->accounts = accounts({"a@example.com", "b+x@example.com"});
    m_state->defaultAccount = QStringLiteral("b+x@example.com");
    // Skips the 22 fixed commands and the two calendars, which leaves one command for each
    // account.
    EXPECT_EQ(ids().mid(24), (QStringList{"default-a@example.com", "default-b+x@example.com"}));
    EXPECT_EQ(command(QStringLiteral("default-a@example.com"))->subtitle,
              QStringLiteral("Create new events in this account"));
    EXPECT_EQ(command(QStringLiteral("default-b+x@example.com"))->subtitle,
              QStringLiteral("Current default"));
    run("default-a@example.com");
    EXPECT_EQ(m_state->defaultAccount.value(), QStringLiteral("a@example.com"));
    EXPECT_EQ(m_store.value(QStringLiteral("defaultAccount")), QVariant(QStringLiteral("a@example.com")));

    const AppCommand work = *command(QStringLiteral("cal-a@example.com::work"));
    EXPECT_EQ(work.title, QStringLiteral("Calendar: Work"));
    EXPECT_EQ(work.subtitle, QStringLiteral("Hidden \u00B7 a@example.com"));
    EXPECT_EQ(work.icon, QStringLiteral("square"));
    work.run();
    EXPECT_TRUE(m_state->calendars->at(1).selected);
    // The copy in work still says Hidden, so the command is fetched again to see its new subtitle
    // and icon.
    const AppCommand shown = *command(QStringLiteral("cal-a@example.com::work"));
    EXPECT_EQ(shown.subtitle, QStringLiteral("Shown \u00B7 a@example.com"));
    EXPECT_EQ(shown.icon, QStringLiteral("checkmark.square"));
}

TEST_F(CommandTable, ViewCommandsNameTheModeAndMarkTheOneShowing) {
    m_state->viewMode = CalendarViewMode::week;
    const AppCommand week = *command(QStringLiteral("view-週"));
    EXPECT_EQ(week.title, QStringLiteral("Switch to Week view"));
    EXPECT_EQ(week.subtitle, QStringLiteral("Showing now"));
    EXPECT_EQ(week.shortcut, QStringLiteral("Ctrl+2"));
    // A view that isn't showing has no subtitle at all, rather than an empty one.
    EXPECT_EQ(command(QStringLiteral("view-月"))->subtitle, std::nullopt);
    run("view-予定リスト");
    EXPECT_EQ(m_state->viewMode.value(), CalendarViewMode::agenda);
    EXPECT_EQ(command(QStringLiteral("paste-to-event"))->shortcut, QStringLiteral("Ctrl+Shift+V"));
}

TEST_F(CommandTable, TextSizeAndHourHeightStopAtTheirBounds) {
    const struct {
        const char* id;
        bool fontScale;
        double before;
        // The font scale moves by 0.1 between 0.7 and 2.0, and the hour height by 8 between 40 and
        // 160. A step that would pass a bound lands on it: 1.95 + 0.1 gives 2.0, and 44 - 8 gives
        // 40. The resets go to 1.0 and 96.
        double after;
    } cases[] = {
        {"font-up", true, 1.95, 2.0},    {"font-up", true, 2.0, 2.0},     {"font-down", true, 0.75, 0.7},
        {"font-down", true, 1.0, 0.9},   {"font-reset", true, 1.4, 1.0},  {"hour-taller", false, 156, 160},
        {"hour-taller", false, 96, 104}, {"hour-shorter", false, 44, 40}, {"hour-reset", false, 130, 96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " from " + std::to_string(c.before));
        // A reference into the state, so the value read after the run is the one the command left,
        // not a copy taken before it.
        auto& setting = c.fontScale ? m_state->fontScale : m_state->hourHeight;
        setting = c.before;
        run(c.id);
        EXPECT_DOUBLE_EQ(setting.value(), c.after);
        // The store has to hold the clamped value, not the one the step would have reached.
        EXPECT_DOUBLE_EQ(
            m_store.value(QString::fromLatin1(c.fontScale ? "fontScale" : "hourHeight"))->toDouble(),
            c.after);
    }
}

// Each title says what running the command would do, so it is the opposite of the present setting
// and flips after the run.
TEST_F(CommandTable, WeatherAndWeekStartNameTheOppositeAndInvertIt) {
    m_state->showWeather = true;
    EXPECT_EQ(command(QStringLiteral("weather"))->title, QStringLiteral("Turn the weather off"));
    run("weather");
    EXPECT_FALSE(m_state->showWeather.value());
    EXPECT_EQ(command(QStringLiteral("weather"))->title, QStringLiteral("Turn the weather on"));

    m_state->weekStartsMonday = true;
    EXPECT_EQ(command(QStringLiteral("weekstart"))->title, QStringLiteral("Start the week on Sunday"));
    // Drops refreshes recorded so far, so that the final check sees just those that follow the
    // week start change.
    m_refresher.refreshes.clear();
    run("weekstart");
    EXPECT_FALSE(m_state->weekStartsMonday.value());
    EXPECT_EQ(m_store.value(QStringLiteral("weekStartsMonday")), QVariant(false));
    EXPECT_EQ(command(QStringLiteral("weekstart"))->title, QStringLiteral("Start the week on Monday"));
    // Lets pending events run before the recorded refreshes are read. The list must then hold
    // exactly one entry.
    drainEvents();
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{false});  // an incremental reload
}

TEST_F(CommandTable, OpenGoogleCalendarNamesTheViewedOrFirstAccount) {
    // Created before the first run so that it records all three openings, which are compared in
    // order below.
    const RecordingUrlOpener opener;
    run("open-gcal");
    m_state->accounts = accounts({"first+tag@example.com", "second@example.com"});
    run("open-gcal");
    m_state->viewingAccount = QStringLiteral("second@example.com");
    run("open-gcal");
    // Without accounts the address has no authuser. With accounts it names the first one, until a
    // viewed account takes precedence. A plus sign is written as %2B, because a plus in a query
    // can be read as a space.
    EXPECT_EQ(
        opener.opened(),
        (QList<QUrl>{
            QUrl(QStringLiteral("https://calendar.google.com/calendar/r")),
            QUrl(QStringLiteral("https://calendar.google.com/calendar/r?authuser=first%2Btag@example.com")),
            QUrl(QStringLiteral("https://calendar.google.com/calendar/r?authuser=second@example.com"))}));
}

TEST_F(CommandTable, EditorAndSettingsGoThroughTheOwnersActions) {
    run("new-event");
    // One opening without a parsed event, which differs from no opening at all.
    EXPECT_EQ(m_editorOpenings, QList<std::optional<ParsedEvent>>{std::nullopt});
    run("settings");
    EXPECT_EQ(m_settingsOpenings, 1);
    run("paste-to-event");
    // Paste and import don't use the owner's actions: they leave a request in the state, a number
    // that is 1 after the first run and a flag for the import sheet.
    EXPECT_EQ(m_state->pasteToEventRequest.value(), 1);
    run("import-doc");
    EXPECT_TRUE(m_state->showImportSheet.value());
}

TEST_F(CommandTable, EverySymbolIsKnown) {
    // Two accounts bring in the default-account commands, and one shown and one hidden calendar
    // bring in both checkbox symbols, so the icons of these conditional rows are covered too.
    m_state->accounts = accounts({"a@example.com", "b@example.com"});
    m_state->calendars =
        QList<CalendarInfo>{googleCalendar(QStringLiteral("a@example.com"), QStringLiteral("primary")),
                            googleCalendar(QStringLiteral("a@example.com"), QStringLiteral("x"), false)};
    // These names are checked whether or not a command in the table uses them.
    QStringList symbols{"sparkles",           "magnifyingglass", "clock",      "calendar",
                        "mappin.and.ellipse", "repeat",          "video.fill", "bell.fill"};
    for (const AppCommand& command : table()) {
        symbols.append(command.icon);
    }
    for (const QString& symbol : symbols) {
        EXPECT_TRUE(isKnownSymbol(symbol)) << symbol.toStdString();
    }
}

}  // namespace

}  // namespace command_table_test
