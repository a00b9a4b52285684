// Creating a calendar, and the calendar that receives an event when the user has not chosen one.
#include "state_fakes.h"
#include "support/await_task.h"
#include "support/temp_home.h"

namespace app_state_calendar_creation_test {

namespace {

const QString kAlice = QStringLiteral("alice@example.com");
const QString kBob = QStringLiteral("bob@example.com");

// Runs createCalendar() against the fakes with one Google account, Alice, and one local source,
// "s-local". Alice's list is seeded with her primary calendar, so a reload after a creation has an
// answer to merge.
class CreateCalendarTest : public StateFixture {
protected:
    // Members are built in declaration order and destroyed in reverse, so the temporary home and
    // the interface language are in place before makeState() runs and outlive the state.
    TempHome m_home;
    // The error texts below are compared as literal English, so the language must not depend on
    // the machine running the test.
    InterfaceLanguage m_english{"en"};
    std::unique_ptr<AppState> m_state = makeState();

    void SetUp() override {
        m_api.lists.insert(kAlice, QList<CalendarInfo>{googleCalendar(kAlice, kAlice, true, true)});
        m_state->accounts = QList<GoogleAccount>{account(kAlice)};
        m_eventKit.storeSources = {{"s-local", "On My Mac", EventKitSourceKind::onThisMac}};
    }
    // Waits for the whole creation, including the list reload it leads to, so checks can follow
    // directly. The colour is fixed because no test here varies it.
    void create(const QString& name, std::optional<QString> google, std::optional<QString> source) {
        awaitTask(m_state->createCalendar(name, std::move(google), std::move(source), "#33B679"));
    }
};

TEST_F(CreateCalendarTest, ABlankNameOrNoPlaceDoesNothing) {
    // The name holds a tab and a newline besides spaces, so a check for spaces alone would let it
    // through. The second call has a good name but neither an account nor a source.
    create(" \t\n ", kAlice, std::nullopt);
    create("Trips", std::nullopt, std::nullopt);
    // Lets queued work run first; otherwise a reload started by mistake could still be pending and
    // the checks for absence would pass too early.
    drainEvents();
    EXPECT_TRUE(m_api.created.isEmpty());
    EXPECT_TRUE(m_eventKit.created.isEmpty());
    EXPECT_FALSE(m_state->errorMessage->has_value());
    EXPECT_TRUE(m_api.listRequests.isEmpty());
    EXPECT_TRUE(m_refresher.idle());
}

TEST_F(CreateCalendarTest, AGoogleCalendarIsCreatedWithTheTrimmedNameAndTheListReloaded) {
    // Both destinations are given on purpose: the Google account must win and the local store must
    // stay untouched.
    create("  Trips\n", kAlice, QStringLiteral("s-local"));
    EXPECT_EQ(m_api.created, (QList<FakeCalendarAPI::Created>{{kAlice, "Trips", "#33B679"}}));
    EXPECT_TRUE(m_eventKit.created.isEmpty()) << "the Google account wins when both are given";
    EXPECT_EQ(m_api.listRequests, QStringList{kAlice});
    // A key is the account address, "::" and the calendar's id. The second key can be here only
    // because the list was read again after the creation.
    EXPECT_EQ(keysOf(m_state->calendars),
              (QStringList{kAlice + "::" + kAlice, kAlice + "::new-1@group.calendar.google.com"}));
    // The recorded flag is whether the refresh was forced; a creation asks for one forced refresh.
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{true});
    EXPECT_FALSE(m_state->errorMessage->has_value());
}

TEST_F(CreateCalendarTest, AGoogleFailureIsReportedAndNothingIsReloaded) {
    const CalendarAPIError refused =
        CalendarAPIError::http(403, "The user must be signed up for Google Calendar.");
    m_api.createError = errorOf(refused);
    create("Trips", kAlice, std::nullopt);
    EXPECT_EQ(m_state->errorMessage.value(), "The calendar could not be added: " + refused.description());
    // The reload hangs on success: after a refusal neither the list nor the events are asked for
    // again.
    EXPECT_TRUE(m_api.listRequests.isEmpty());
    EXPECT_TRUE(m_refresher.refreshes.isEmpty());

    // A second failure of another kind must replace the first message rather than leave it
    // standing.
    m_api.createError = errorOf(CalendarAPIError::noResponse());
    create("Trips", kAlice, std::nullopt);
    EXPECT_EQ(m_state->errorMessage.value(),
              "The calendar could not be added: " + CalendarAPIError::noResponse().description());
}

TEST_F(CreateCalendarTest, ALocalCalendarGoesToItsSource) {
    m_state->showSystemCalendars = true;
    create("Garden", std::nullopt, QStringLiteral("s-local"));
    EXPECT_EQ(m_eventKit.created, (QList<FakeEventKitService::Created>{{"Garden", "s-local", "#33B679"}}));
    EXPECT_FALSE(m_state->errorMessage->has_value());
    // Creating a local calendar still reloads the complete list, so Alice's Google list is
    // requested once as well.
    EXPECT_EQ(m_api.listRequests, QStringList{kAlice});
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{true});

    // An unknown source fails with a message of its own. The fake keeps its record across both
    // calls, so the single refresh below is still the one from the first creation.
    create("Garden", std::nullopt, QStringLiteral("s-missing"));
    EXPECT_EQ(m_state->errorMessage.value(),
              "The calendar could not be added: There is no source to add the calendar to.");
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{true});
}

// Checks which calendar defaultTargetCalendar() picks, mostly by writing the list, the default
// account and the store's default straight into the state, without a load.
class DefaultTargetTest : public StateFixture {
protected:
    std::unique_ptr<AppState> m_state = makeState();

    // Reduces the choice to its key, so a mismatch shows up as text and "no calendar" stays
    // distinct as nullopt.
    [[nodiscard]] std::optional<QString> target() const {
        const std::optional<CalendarInfo> calendar = m_state->defaultTargetCalendar();
        return calendar ? std::optional<QString>(calendar->calendarKey()) : std::nullopt;
    }
};

TEST_F(DefaultTargetTest, TheRulesApplyToWritableCalendarsOnly) {
    // The three flags after the id are selected, primary and writable, in that order; the first
    // defaults to true as the lists in these tests rely on.
    const CalendarInfo aliceHolidays = googleCalendar(kAlice, "holidays", true, false, false);
    const CalendarInfo alicePrimary = googleCalendar(kAlice, kAlice, true, true);
    const CalendarInfo aliceTeam = googleCalendar(kAlice, "team");
    const CalendarInfo bobPrimary = googleCalendar(kBob, kBob, false, true);
    const CalendarInfo bobReadOnlyPrimary = googleCalendar(kBob, kBob, true, true, false);
    // Mimics the entry an account gets when its list cannot be read: the id is "primary" and there
    // is no access role. A missing role must still count as writable, or a failed default account
    // would lose its target.
    const CalendarInfo bobPlaceholder = [] {
        CalendarInfo calendar = googleCalendar(kBob, "primary", true, true);
        calendar.accessRole = std::nullopt;
        return calendar;
    }();
    const CalendarInfo birthdays = localCalendar("Birthdays", "bd", EventKitSourceKind::birthdays, false);
    const CalendarInfo home = localCalendar("On My Mac", "home", EventKitSourceKind::onThisMac);
    const CalendarInfo garden = localCalendar("On My Mac", "garden", EventKitSourceKind::onThisMac);
    const CalendarInfo readOnlyGarden =
        localCalendar("On My Mac", "garden", EventKitSourceKind::onThisMac, false);

    struct Case {
        const char* name;
        QList<CalendarInfo> calendars;
        std::optional<QString> defaultAccount;
        std::optional<QString> expected;
        std::optional<QString> localDefault = std::nullopt;  // the store's calendar for new events
    };
    // Order of choice: the default account's writable primary, the first writable primary in the
    // list, then the first writable calendar. Only if that last one is local does the store's
    // default replace it, provided it is writable. With holidays (read-only), home, team, garden
    // and the default "garden", the first writable is home, which is local, so garden is chosen;
    // with team in front, team stays.
    const Case cases[] = {
        {"the default account's primary, selected or not",
         {alicePrimary, bobPrimary},
         kBob,
         bobPrimary.calendarKey()},
        {"the placeholder of a failed default account",
         {alicePrimary, bobPlaceholder},
         kBob,
         kBob + "::primary"},
        {"default account without a primary: the first primary",
         {aliceTeam, alicePrimary},
         kBob,
         alicePrimary.calendarKey()},
        {"no default account: the first primary",
         {aliceTeam, bobPrimary, alicePrimary},
         std::nullopt,
         bobPrimary.calendarKey()},
        {"a read-only primary of the default account is passed over",
         {alicePrimary, bobReadOnlyPrimary},
         kBob,
         alicePrimary.calendarKey()},
        {"no primary: the first writable calendar",
         {aliceHolidays, birthdays, home, aliceTeam},
         kAlice,
         home.calendarKey()},
        {"only local calendars", {birthdays, home}, std::nullopt, home.calendarKey()},
        {"local calendars: the store's default, not the first by name",
         {home, garden},
         std::nullopt,
         garden.calendarKey(),
         "garden"},
        {"no primary, a local calendar first: the store's default",
         {aliceHolidays, home, aliceTeam, garden},
         kAlice,
         garden.calendarKey(),
         "garden"},
        {"a Google calendar first keeps its place",
         {aliceTeam, home, garden},
         kAlice,
         aliceTeam.calendarKey(),
         "garden"},
        {"a read-only default: the first writable local calendar",
         {readOnlyGarden, home},
         std::nullopt,
         home.calendarKey(),
         "garden"},
        {"a primary wins over the local default",
         {home, garden, bobPrimary},
         kBob,
         bobPrimary.calendarKey(),
         "garden"},
        {"nothing writable", {aliceHolidays, birthdays, bobReadOnlyPrimary}, kBob, std::nullopt},
        {"no calendars", {}, kAlice, std::nullopt},
    };
    // One state serves all the cases, so each pass sets all three inputs and nothing carries over
    // from the case before.
    for (const Case& c : cases) {
        m_state->calendars = c.calendars;
        m_state->defaultAccount = c.defaultAccount;
        m_state->localDefaultCalendarId = c.localDefault;
        EXPECT_EQ(target(), c.expected) << c.name;
    }
}

// The store's calendar for new events comes with the calendar list.
TEST_F(DefaultTargetTest, TheLocalStoresDefaultComesWithTheCalendarList) {
    m_state->showSystemCalendars = true;
    // The store's default is the second calendar, so a pick by position would give "extra" and
    // fail.
    m_eventKit.storeCalendars = {localCalendar("On My Mac", "extra", EventKitSourceKind::onThisMac),
                                 localCalendar("On My Mac", "made-here", EventKitSourceKind::onThisMac)};
    m_eventKit.storeDefaultCalendar = QStringLiteral("made-here");
    awaitTask(m_state->loadCalendars());
    EXPECT_EQ(target(), QStringLiteral("On My Mac::made-here"));
    // A load with the local store turned off must clear the default's id, not keep the one from
    // the previous load.
    m_state->showSystemCalendars = false;
    awaitTask(m_state->loadCalendars());
    EXPECT_EQ(m_state->localDefaultCalendarId, std::nullopt);
}

}  // namespace

}  // namespace app_state_calendar_creation_test
