// The calendar list: merging the accounts' lists with failures, the local store's calendars, the
// selection flags across reloads and overlapping loads, visibility and the sidebar's group order.
#include "foundation/sync_log.h"
#include "platform/vdir_calendar_store.h"
#include "state_fakes.h"
#include "support/await_task.h"
#include "support/temp_home.h"

#include <QFile>

namespace app_state_calendars_test {

namespace {

const QString kAlice = QStringLiteral("alice@example.com");
const QString kBob = QStringLiteral("bob@example.com");
const QString kCarol = QStringLiteral("carol@example.com");
const QString kDave = QStringLiteral("dave@example.com");

// Waits for the log's pending writes, then returns the whole file. A log that cannot be opened
// gives an empty text, so a check for an expected line fails plainly.
QString syncLogText() {
    SyncLog::waitForIdle();
    QFile log(SyncLog::filePath());
    if (!log.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(log.readAll());
}

// Drives loadCalendars() with fake account lists, each either a list of calendars or an error.
// Tests that need a load in progress hold one answer back with a gate and keep the task themselves
// instead of calling load().
class CalendarListTest : public StateFixture {
protected:
    // Declared before the state, so the temporary home exists while the state is built and is
    // removed after it.
    TempHome m_home;
    std::unique_ptr<AppState> m_state = makeState();

    void load() { awaitTask(m_state->loadCalendars()); }
};

// The complete entry expected for an account whose list failed. The id is the fixed word
// "primary", so the key becomes address::primary and not address::address. The access role stays
// unset, and the comparisons cover the whole object.
CalendarInfo placeholder(const QString& email) {
    CalendarInfo calendar;
    calendar.id = QStringLiteral("primary");
    calendar.accountEmail = email;
    calendar.summary = email;
    calendar.backgroundColorHex = QStringLiteral("#4285F4");
    calendar.primary = true;
    calendar.selected = true;
    calendar.provider = CalendarProvider::google;
    calendar.isMutable = true;
    return calendar;
}

TEST_F(CalendarListTest, AccountsAreMergedInOrderAndFailedAccountsGetAPlaceholder) {
    const CalendarInfo alicePrimary = googleCalendar(kAlice, kAlice, true, true);
    const CalendarInfo aliceHolidays = googleCalendar(kAlice, "holidays", false, false, false);
    const CalendarInfo davePrimary = googleCalendar(kDave, kDave, true, true);
    // The server's answer is passed as raw JSON, so "invalid_grant" has to be recognised inside a
    // longer text.
    const OAuthError invalidGrant =
        OAuthError::tokenRefreshFailed(R"({"error":"invalid_grant","error_description":"Bad Request"})");
    m_api.lists.insert(kAlice, QList<CalendarInfo>{alicePrimary, aliceHolidays});
    m_api.lists.insert(kBob, errorOf(CalendarAPIError::http(403, "insufficientPermissions")));
    m_api.lists.insert(kCarol, errorOf(invalidGrant));
    m_api.lists.insert(kDave, QList<CalendarInfo>{davePrimary});
    // This order decides both the order of the requests and the order of the merged list.
    m_state->accounts = QList<GoogleAccount>{account(kAlice), account(kBob), account(kCarol), account(kDave)};

    load();

    // Bob's and Carol's failures must not end the load: Dave, who comes after them, is still
    // asked.
    EXPECT_EQ(m_api.listRequests, (QStringList{kAlice, kBob, kCarol, kDave}));
    EXPECT_EQ(m_state->calendars.value(), (QList<CalendarInfo>{alicePrimary, aliceHolidays, placeholder(kBob),
                                                               placeholder(kCarol), davePrimary}));
    // The two failures ask for different remedies: a 403 puts Bob among those needing full
    // authorisation, a rejected grant puts Carol among those who must sign in again.
    EXPECT_EQ(m_state->needsFullAuth.value(), QSet<QString>{kBob});
    EXPECT_EQ(m_state->needsReauth.value(), QSet<QString>{kCarol});
    EXPECT_TRUE(m_state->didLoadCalendars.value());
    EXPECT_TRUE(m_state->eventKitSources->isEmpty());
    EXPECT_FALSE(m_state->errorMessage->has_value()) << "an account's failure is no error of the state";

    // One line, for the rejected sign-in only.
    const QString log = syncLogText();
    EXPECT_TRUE(log.contains("接続切れ " + kCarol + ": " + invalidGrant.description())) << log.toStdString();
    EXPECT_EQ(log.count("接続切れ"), 1) << log.toStdString();

    // The accounts work again: both sets describe the last load only.
    m_api.lists.insert(kBob, QList<CalendarInfo>{googleCalendar(kBob, kBob, true, true)});
    m_api.lists.insert(kCarol, QList<CalendarInfo>{googleCalendar(kCarol, kCarol, true, true)});
    load();
    EXPECT_TRUE(m_state->needsFullAuth->isEmpty());
    EXPECT_TRUE(m_state->needsReauth->isEmpty());
    EXPECT_EQ(keysOf(m_state->calendars),
              (QStringList{kAlice + "::" + kAlice, kAlice + "::holidays", kBob + "::" + kBob,
                           kCarol + "::" + kCarol, kDave + "::" + kDave}));
}

TEST_F(CalendarListTest, ErrorsAreClassifiedByKind) {
    // The error is held as an exception_ptr so that OAuth errors, API errors and a plain
    // runtime_error fit one table.
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool reauth;
        bool fullAuth;
    };
    // A new sign-in is needed for invalid_grant, a missing refresh token or HTTP 401, and full
    // authorisation for HTTP 403. The rest may pass by themselves and set neither flag. Two rows
    // share the kind tokenRefreshFailed, so there the text decides: "invalid_grant" counts,
    // "temporarily_unavailable" does not.
    const Case cases[] = {
        {"invalid grant", errorOf(OAuthError::tokenRefreshFailed("invalid_grant")), true, false},
        {"no refresh token", errorOf(OAuthError::noRefreshToken()), true, false},
        {"HTTP 401", errorOf(CalendarAPIError::http(401, "unauthorized")), true, false},
        {"other refresh failure", errorOf(OAuthError::tokenRefreshFailed("temporarily_unavailable")), false,
         false},
        {"HTTP 403", errorOf(CalendarAPIError::http(403, "forbidden")), false, true},
        {"HTTP 500", errorOf(CalendarAPIError::http(500, "backend")), false, false},
        {"no answer", errorOf(CalendarAPIError::noResponse()), false, false},
        {"undecodable", errorOf(CalendarAPIError::decode("bad json")), false, false},
        {"anything else", errorOf(std::runtime_error("socket")), false, false},
    };
    m_state->accounts = QList<GoogleAccount>{account(kAlice)};
    // The state is reused from case to case, which works because each load replaces both sets. The
    // placeholder is expected for every kind of error, classified or not.
    for (const Case& c : cases) {
        m_api.lists.insert(kAlice, c.error);
        load();
        EXPECT_EQ(m_state->needsReauth->contains(kAlice), c.reauth) << c.name;
        EXPECT_EQ(m_state->needsFullAuth->contains(kAlice), c.fullAuth) << c.name;
        EXPECT_EQ(m_state->calendars.value(), QList<CalendarInfo>{placeholder(kAlice)}) << c.name;
    }
}

TEST_F(CalendarListTest, NoAccountsAndNoLocalCalendarsGiveAnEmptyLoadedList) {
    // The stale values matter: on a fresh state these checks would pass without the load clearing
    // anything.
    m_state->calendars = QList<CalendarInfo>{googleCalendar(kAlice, kAlice)};
    m_state->eventKitSources = QList<EventKitSource>{{"src", "On My Mac", EventKitSourceKind::onThisMac}};
    m_state->needsReauth = QSet<QString>{kAlice};
    load();
    EXPECT_TRUE(m_state->calendars->isEmpty());
    EXPECT_TRUE(m_state->eventKitSources->isEmpty());
    EXPECT_TRUE(m_state->needsReauth->isEmpty());
    EXPECT_TRUE(m_state->needsFullAuth->isEmpty());
    EXPECT_TRUE(m_state->didLoadCalendars.value());
    EXPECT_EQ(m_eventKit.calendarsCalls, 0) << "the local store is not asked while it is turned off";
}

TEST_F(CalendarListTest, ASwitchedFlagSurvivesReloadsAndNewCalendarsTakeTheSourcesFlag) {
    m_api.lists.insert(kAlice,
                       QList<CalendarInfo>{googleCalendar(kAlice, "a1"), googleCalendar(kAlice, "a2")});
    m_state->accounts = QList<GoogleAccount>{account(kAlice)};
    load();
    m_state->toggleCalendar(kAlice + "::a1");
    // The source still reports a1 as selected, so its flag and the user's now disagree, and a3
    // arrives switched off.
    m_api.lists.insert(kAlice, QList<CalendarInfo>{googleCalendar(kAlice, "a1"), googleCalendar(kAlice, "a2"),
                                                   googleCalendar(kAlice, "a3", false)});
    load();
    // The second reload catches a flag that survives one load but is then taken from the source
    // again.
    load();
    // a1 stays off by the user's choice, a2 stays on, and a3, which the state has not seen before,
    // takes its source's flag.
    EXPECT_EQ(selectedKeysOf(m_state->calendars), QStringList{kAlice + "::a2"});
    EXPECT_EQ(keysOf(m_state->calendars), (QStringList{kAlice + "::a1", kAlice + "::a2", kAlice + "::a3"}));
}

// Toggling a calendar while the list loads must not be undone by the load's end.
TEST_F(CalendarListTest, AToggleWhileTheListLoadsIsKept) {
    m_api.lists.insert(kAlice,
                       QList<CalendarInfo>{googleCalendar(kAlice, "a1"), googleCalendar(kAlice, "a2")});
    m_api.lists.insert(kBob, QList<CalendarInfo>{googleCalendar(kBob, "b1")});
    m_state->accounts = QList<GoogleAccount>{account(kAlice), account(kBob)};
    load();
    // Every calendar must start switched on, or the toggles below would turn things the wrong way.
    ASSERT_EQ(selectedKeysOf(m_state->calendars).size(), 3);

    // Keeps Bob's answer back, so the load is still under way while the calendars are toggled.
    // hasWaiter() confirms that it has reached that request.
    const auto gate = m_api.holdNextList(kBob);
    auto loading = m_state->loadCalendars();
    ASSERT_TRUE(gate->hasWaiter());
    m_state->toggleCalendar(kAlice + "::a1");  // off
    m_state->toggleCalendar(kBob + "::b1");    // off
    // Toggled twice, b1 ends where it began. The load must therefore take the flag as it stands
    // when it finishes, not treat a touched calendar as switched off.
    m_state->toggleCalendar(kBob + "::b1");    // and on again
    m_state->toggleCalendar(kAlice + "::a2");  // off
    gate->open();
    awaitTask(std::move(loading));

    EXPECT_EQ(selectedKeysOf(m_state->calendars), QStringList{kBob + "::b1"});
}

TEST_F(CalendarListTest, ACalendarSetAppliedWhileTheListLoadsIsKept) {
    m_api.lists.insert(kAlice,
                       QList<CalendarInfo>{googleCalendar(kAlice, "a1"), googleCalendar(kAlice, "a2")});
    m_state->accounts = QList<GoogleAccount>{account(kAlice)};
    load();

    const auto gate = m_api.holdNextList(kAlice);
    auto loading = m_state->loadCalendars();
    // Applying the set turns a1 off while the load still waits for a list in which a1 is on.
    m_state->applyCalendarSet(CalendarSet{"s", "Work", "briefcase", {kAlice + "::a2"}});
    gate->open();
    awaitTask(std::move(loading));

    EXPECT_EQ(selectedKeysOf(m_state->calendars), QStringList{kAlice + "::a2"});
}

// Two loads overlap and the older one finishes last: it must not bring back what the newer one dropped.
TEST_F(CalendarListTest, AnOlderLoadFinishingLastDoesNotOverwriteTheNewerOne) {
    m_api.lists.insert(kAlice, QList<CalendarInfo>{googleCalendar(kAlice, "a1")});
    m_api.lists.insert(kBob, QList<CalendarInfo>{googleCalendar(kBob, "b1")});
    m_state->accounts = QList<GoogleAccount>{account(kAlice), account(kBob)};

    // The gate holds only the next request for Alice. The newer load below asks for her too and
    // gets its answer at once, so it can overtake the older one.
    const auto gate = m_api.holdNextList(kAlice);
    auto older = m_state->loadCalendars();
    ASSERT_TRUE(gate->hasWaiter());

    // Meanwhile Bob is removed and Carol added; a newer load runs to its end.
    m_api.lists.insert(kCarol, errorOf(CalendarAPIError::http(403, "forbidden")));
    m_state->accounts = QList<GoogleAccount>{account(kAlice), account(kCarol)};
    load();
    // Kept for comparison once the older load has finished as well.
    const QList<CalendarInfo> newer = m_state->calendars.value();
    EXPECT_EQ(keysOf(newer), (QStringList{kAlice + "::a1", kCarol + "::primary"}));
    EXPECT_EQ(m_state->needsFullAuth.value(), QSet<QString>{kCarol});

    gate->open();
    awaitTask(std::move(older));
    // The older load started with Alice and Bob, so its result would bring back b1 and drop
    // Carol's placeholder. It must leave the list alone, and also needsFullAuth, which would
    // otherwise lose Carol.
    EXPECT_EQ(m_state->calendars.value(), newer);
    EXPECT_EQ(m_state->needsFullAuth.value(), QSet<QString>{kCarol});
    EXPECT_TRUE(m_state->didLoadCalendars.value());
}

TEST_F(CalendarListTest, ALoadOutlivedByItsStateEndsQuietly) {
    m_state->accounts = QList<GoogleAccount>{account(kAlice)};
    const auto gate = m_api.holdNextList(kAlice);
    auto loading = m_state->loadCalendars();
    // Destroys the state while its load is suspended. When the gate opens, the load resumes
    // without a state to write to and must end without touching it or throwing.
    m_state.reset();
    gate->open();
    EXPECT_NO_THROW(awaitTask(std::move(loading)));
}

// Adds a local store to the list tests: two internet accounts, one iCloud calendar, one on this
// machine and one without a source. Alice's Google list stays present, so the order of the two
// origins can be checked too.
class LocalCalendarsTest : public CalendarListTest {
protected:
    const CalendarInfo m_home1 = localCalendar("On My Mac", "home", EventKitSourceKind::onThisMac);
    const CalendarInfo m_exchange = localCalendar("Exchange", "ex", EventKitSourceKind::internetAccount);
    const CalendarInfo m_family = localCalendar("iCloud", "family", EventKitSourceKind::iCloud);
    const CalendarInfo m_caldav = localCalendar("Work CalDAV", "dav", EventKitSourceKind::internetAccount);
    // Has neither a source nor a kind and no entry in storeSources below, which tests that filters
    // by kind let it through.
    const CalendarInfo m_loose = localCalendar(kCalendarWithoutSourceTitle, "loose", std::nullopt);

    void SetUp() override {
        m_eventKit.storeCalendars = {m_home1, m_exchange, m_family, m_caldav, m_loose};
        m_eventKit.storeSources = {
            {"s-local", "On My Mac", EventKitSourceKind::onThisMac},
            {"s-ex", "Exchange", EventKitSourceKind::internetAccount},
            {"s-icloud", "iCloud", EventKitSourceKind::iCloud},
            {"s-dav", "Work CalDAV", EventKitSourceKind::internetAccount},
        };
        m_api.lists.insert(kAlice, QList<CalendarInfo>{googleCalendar(kAlice, kAlice, true, true)});
        m_state->accounts = QList<GoogleAccount>{account(kAlice)};
        m_state->showSystemCalendars = true;
    }
};

TEST_F(LocalCalendarsTest, InternetAccountsAreLeftOutUnlessIncluded) {
    load();
    EXPECT_TRUE(m_state->eventKitAuthorized.value());
    // Google calendars come first, then the local ones in the store's order. Exchange and Work
    // CalDAV drop out; the calendar without a kind stays.
    EXPECT_EQ(m_state->calendars.value(),
              (QList<CalendarInfo>{googleCalendar(kAlice, kAlice, true, true), m_home1, m_family, m_loose}));
    EXPECT_EQ(m_state->eventKitSources.value(),
              (QList<EventKitSource>{{"s-local", "On My Mac", EventKitSourceKind::onThisMac},
                                     {"s-icloud", "iCloud", EventKitSourceKind::iCloud}}));
    // The names of what was left out are kept, in the order of the sources.
    EXPECT_EQ(m_state->hiddenInternetAccounts.value(), (QStringList{"Exchange", "Work CalDAV"}));

    // Writing the switch also starts a reload of its own; the explicit load() makes the test wait
    // for a finished list.
    m_state->includeInternetAccounts = true;
    load();
    EXPECT_EQ(keysOf(m_state->calendars),
              (QStringList{kAlice + "::" + kAlice, "On My Mac::home", "Exchange::ex", "iCloud::family",
                           "Work CalDAV::dav", kCalendarWithoutSourceTitle + "::loose"}));
    EXPECT_EQ(m_state->eventKitSources.value(), m_eventKit.storeSources);
    EXPECT_TRUE(m_state->hiddenInternetAccounts->isEmpty());
}

// Any writer of the switch gets the reload: the list is read again, then every event by force, once.
TEST_F(LocalCalendarsTest, SwitchingInternetAccountsReloadsTheListThenTheEventsOncePerChange) {
    load();
    // Clears the record so that the checks below count only what the switch causes.
    m_refresher.refreshes.clear();
    // Writing the value it already holds is no change, so nothing is reloaded.
    m_state->includeInternetAccounts = false;  // as held
    drainEvents();
    EXPECT_TRUE(m_refresher.refreshes.isEmpty());

    // The second write repeats the value just set, so the two together count as one change and
    // give one forced refresh.
    m_state->includeInternetAccounts = true;
    m_state->includeInternetAccounts = true;
    drainEvents();
    EXPECT_TRUE(m_state->hiddenInternetAccounts->isEmpty());
    EXPECT_TRUE(keysOf(m_state->calendars).contains(QStringLiteral("Exchange::ex")));
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{true});

    m_state->includeInternetAccounts = false;
    drainEvents();
    // Switching back hides the same two accounts again and adds exactly one more refresh.
    EXPECT_EQ(m_state->hiddenInternetAccounts.value(), (QStringList{"Exchange", "Work CalDAV"}));
    EXPECT_EQ(m_refresher.refreshes, (QList<bool>{true, true}));
}

TEST_F(LocalCalendarsTest, WithoutAccessOrTurnedOffThereAreNoLocalCalendars) {
    load();
    // The list of hidden accounts must hold something here, or the later checks that it is kept
    // would prove nothing.
    ASSERT_FALSE(m_state->hiddenInternetAccounts->isEmpty());
    const QStringList hidden = m_state->hiddenInternetAccounts.value();

    m_eventKit.status = StoreAccessStatus::denied;
    load();
    // Denied and not yet asked are told apart: both give no local calendars, but only the second
    // sets eventKitNotDetermined.
    EXPECT_FALSE(m_state->eventKitAuthorized.value());
    EXPECT_FALSE(m_state->eventKitNotDetermined.value());
    EXPECT_EQ(keysOf(m_state->calendars), QStringList{kAlice + "::" + kAlice});
    EXPECT_TRUE(m_state->eventKitSources->isEmpty());
    EXPECT_EQ(m_state->hiddenInternetAccounts.value(), hidden) << "kept when the local store is not read";

    m_eventKit.status = StoreAccessStatus::notDetermined;
    load();
    EXPECT_TRUE(m_state->eventKitNotDetermined.value());
    EXPECT_TRUE(m_state->eventKitSources->isEmpty());

    // Access is back but the switch is off, so the same result now has another cause. The hidden
    // names survive this case as well.
    m_eventKit.status = StoreAccessStatus::fullAccess;
    m_state->showSystemCalendars = false;
    load();
    EXPECT_EQ(keysOf(m_state->calendars), QStringList{kAlice + "::" + kAlice});
    EXPECT_TRUE(m_state->eventKitSources->isEmpty());
    EXPECT_EQ(m_state->hiddenInternetAccounts.value(), hidden);
}

TEST_F(LocalCalendarsTest, TheLocalSourceStaysWithoutCalendarsOtherSourcesGo) {
    // This source carries the id and title of the vdir store, unlike the made-up "s-local" in
    // SetUp. Neither source has a calendar, so the one that remains is kept for what it is.
    const EventKitSource local{VdirCalendarStore::sourceId(), VdirCalendarStore::sourceTitle(),
                               EventKitSourceKind::onThisMac};
    m_eventKit.storeSources = {local, {"s-icloud", "iCloud", EventKitSourceKind::iCloud}};
    m_eventKit.storeCalendars.clear();
    load();
    EXPECT_EQ(m_state->eventKitSources.value(), QList<EventKitSource>{local});
}

TEST_F(LocalCalendarsTest, LocalCalendarsKeepTheirSwitchedFlag) {
    load();
    // A local calendar's key starts with its source title. The fake store still reports the
    // calendar as selected, so the flag has to come from the state.
    m_state->toggleCalendar("iCloud::family");
    load();
    EXPECT_EQ(selectedKeysOf(m_state->calendars), (QStringList{kAlice + "::" + kAlice, "On My Mac::home",
                                                               kCalendarWithoutSourceTitle + "::loose"}));
}

TEST(CalendarFilters, DisabledCalendarKeysReadTextsListsAndMaps) {
    // The value may be a text, a list or a map whose values are again texts or lists. Only texts
    // are collected: the number 3 in the list is skipped and a bare number gives nothing. In the
    // map, "x" and "y" are just names, and c1 and c2 come from their values. A missing domain and
    // a missing key both give an empty set.
    const QList<std::pair<std::optional<QVariantMap>, QSet<QString>>> cases{
        {std::nullopt, {}},
        {QVariantMap{}, {}},
        {QVariantMap{{"DisabledCalendars", QVariantList{"c1", "c2", qlonglong(3)}}}, {"c1", "c2"}},
        {QVariantMap{{"DisabledCalendars", "c1"}}, {"c1"}},
        {QVariantMap{{"DisabledCalendars", QVariantMap{{"x", QVariantList{"c1"}}, {"y", "c2"}}}},
         {"c1", "c2"}},
        {QVariantMap{{"DisabledCalendars", qlonglong(1)}}, {}},
        {QVariantMap{{"OtherKey", QVariantList{"c1"}}}, {}},
    };
    for (const auto& [domain, expected] : cases) {
        EXPECT_EQ(disabledCalendarKeys(domain), expected);
    }
}

TEST(CalendarFilters, InternetAccountFiltersKeepCalendarsWithoutAKind) {
    // The Google calendar has no kind, so a filter that kept only known local kinds would wrongly
    // drop it.
    const QList<CalendarInfo> calendars{
        localCalendar("Exchange", "ex", EventKitSourceKind::internetAccount),
        googleCalendar(kAlice, "a1"),
        localCalendar("Birthdays", "bd", EventKitSourceKind::birthdays),
    };
    EXPECT_EQ(filterInternetAccounts(calendars, true), calendars);
    EXPECT_EQ(filterInternetAccounts(calendars, false), (QList<CalendarInfo>{calendars[1], calendars[2]}));

    // Two sources share a title on purpose: the titles are returned one per source, duplicates
    // included. A subscribed source does not count as an internet account.
    const QList<EventKitSource> sources{{"1", "Exchange", EventKitSourceKind::internetAccount},
                                        {"2", "Subscribed", EventKitSourceKind::subscribed},
                                        {"3", "Exchange", EventKitSourceKind::internetAccount}};
    EXPECT_EQ(filterInternetAccounts(sources, false), QList<EventKitSource>{sources[1]});
    EXPECT_EQ(filterInternetAccounts(sources, true), sources);
    EXPECT_EQ(internetAccountSourceTitles(sources), (QStringList{"Exchange", "Exchange"}));
}

// Covers what is shown and in which order, on a list written straight into the state. The last
// calendar is local but its source title is Bob's address, so it can be taken for one of his.
class VisibilityTest : public StateFixture {
protected:
    std::unique_ptr<AppState> m_state = makeState();

    void SetUp() override {
        m_state->accounts = QList<GoogleAccount>{account(kAlice), account(kBob)};
        m_state->calendars = QList<CalendarInfo>{
            googleCalendar(kAlice, "a1"),
            googleCalendar(kAlice, "a2", false),
            googleCalendar(kBob, "b1"),
            localCalendar("On My Mac", "home", EventKitSourceKind::onThisMac),
            localCalendar(kBob, "same-title", EventKitSourceKind::onThisMac),
        };
    }
    [[nodiscard]] QStringList visible() const { return keysOf(m_state->visibleCalendarKeys()); }
};

TEST_F(VisibilityTest, SelectedFlagsHiddenAccountsAndTheDisplayMode) {
    // a2 is missing because its flag is off; the rest keep the order of the list.
    EXPECT_EQ(visible(),
              (QStringList{kAlice + "::a1", kBob + "::b1", "On My Mac::home", kBob + "::same-title"}));

    m_state->hiddenAccounts = QSet<QString>{kBob};
    // Hiding Bob also removes the local calendar titled with his address, so the match is made on
    // the text and not on the provider.
    EXPECT_EQ(visible(), (QStringList{kAlice + "::a1", "On My Mac::home"}));

    m_state->hiddenAccounts = QSet<QString>();
    m_state->accountDisplayMode = AccountDisplayMode::single;
    // No viewed account: the first account is shown.
    EXPECT_EQ(visible(), QStringList{kAlice + "::a1"});
    // A local calendar shows in single mode only when its source title is the shown address.
    m_state->viewingAccount = kBob;
    EXPECT_EQ(visible(), (QStringList{kBob + "::b1", kBob + "::same-title"}));
    // Hiding still applies in single mode: the viewed account is itself hidden, so nothing is
    // left.
    m_state->hiddenAccounts = QSet<QString>{kBob};
    EXPECT_TRUE(visible().isEmpty());

    // No accounts at all: nothing is visible, not even the local calendars.
    m_state->hiddenAccounts = QSet<QString>();
    m_state->viewingAccount = std::nullopt;
    m_state->accounts = QList<GoogleAccount>();
    EXPECT_TRUE(visible().isEmpty());
    m_state->accountDisplayMode = AccountDisplayMode::all;
    // Showing all accounts does not require that any is connected. The four selected calendars
    // return, b1 among them, although Bob is no longer in the list.
    EXPECT_EQ(visible().size(), 4);
}

TEST_F(VisibilityTest, ToggleFlipsOneFlagAndStartsTheReloads) {
    int calendarChanges = 0;
    // Connected after SetUp has filled the list, so the count starts with the toggle.
    QObject::connect(m_state.get(), &AppState::calendarsChanged, [&] { ++calendarChanges; });
    m_state->toggleCalendar(kAlice + "::a2");
    drainEvents();
    EXPECT_EQ(selectedKeysOf(m_state->calendars),
              (QStringList{kAlice + "::a1", kAlice + "::a2", kBob + "::b1", "On My Mac::home",
                           kBob + "::same-title"}));
    EXPECT_EQ(calendarChanges, 1);
    // A toggle forces the year load but not the refresh; applying a calendar set forces both.
    EXPECT_EQ(m_refresher.yearLoads, QList<bool>{true});
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{false});

    const QList<CalendarInfo> before = m_state->calendars.value();
    // An unknown key leaves the list as it is and emits no change, yet the two reloads start all
    // the same.
    m_state->toggleCalendar("nobody::nothing");
    drainEvents();
    EXPECT_EQ(m_state->calendars.value(), before);
    EXPECT_EQ(calendarChanges, 1);
    EXPECT_EQ(m_refresher.yearLoads, (QList<bool>{true, true}));
    EXPECT_EQ(m_refresher.refreshes, (QList<bool>{false, false}));
}

TEST(SidebarOrder, MoveKeyBefore) {
    const QStringList list{"first", "second", "third"};
    // The target's place counts after the key is taken out: "first" leaves, "third" moves up to
    // index 1, and "first" goes in there, giving second, first, third. A key or target that is not
    // in the list, or a key dropped on itself, leaves the order alone.
    const QList<std::tuple<QString, QString, QStringList>> cases{
        {"third", "first", {"third", "first", "second"}},
        {"first", "third", {"second", "first", "third"}},
        {"second", "third", {"first", "second", "third"}},
        {"second", "second", list},
        {"absent", "first", list},
        {"first", "absent", list},
    };
    for (const auto& [key, target, expected] : cases) {
        EXPECT_EQ(moveKeyBefore(key, target, list), expected)
            << key.toStdString() << " " << target.toStdString();
    }
    // With duplicates only the first occurrence moves. In a, b, a, c the first a is taken out,
    // leaving b, a, c, and goes back in before c: b, a, a, c.
    EXPECT_EQ(moveKeyBefore("a", "b", {"a", "b", "a"}), (QStringList{"a", "b", "a"}));
    EXPECT_EQ(moveKeyBefore("a", "c", {"a", "b", "a", "c"}), (QStringList{"b", "a", "a", "c"}));
}

TEST(SidebarOrder, SavedKeysFirstByTheirFirstPositionThenTheRestInOrder) {
    const QStringList items{"a", "b", "c", "d"};
    // The items are their own keys here; the function takes a key function so that it can order
    // other types as well.
    const auto same = [](const QString& key) { return key; };
    // The first position of a repeated key counts: c, b, c puts c before b, where the last
    // position would put b first. "gone" matches no item and adds nothing.
    const QList<std::pair<QStringList, QStringList>> cases{
        {{}, {"a", "b", "c", "d"}},
        {{"c"}, {"c", "a", "b", "d"}},
        {{"d", "gone", "b"}, {"d", "b", "a", "c"}},
        {{"b", "c", "b"}, {"b", "c", "a", "d"}},
        {{"c", "b", "c"}, {"c", "b", "a", "d"}},
    };
    for (const auto& [saved, expected] : cases) {
        EXPECT_EQ(sidebarOrdered(items, saved, same), expected) << saved.join(",").toStdString();
    }
}

TEST_F(VisibilityTest, SidebarGroupsFollowTheSavedOrderAndADropSavesIt) {
    m_state->accounts = QList<GoogleAccount>{account(kAlice), account(kBob), account(kCarol)};
    m_state->eventKitSources = QList<EventKitSource>{{"1", "On My Mac", EventKitSourceKind::onThisMac},
                                                     {"2", "iCloud", EventKitSourceKind::iCloud}};
    // The saved order names one account only, so the others must follow in their own order.
    m_state->sidebarAccountOrder = QStringList{kCarol};
    EXPECT_EQ(m_state->sidebarGroupOrder(), (QStringList{kCarol, kAlice, kBob, "On My Mac", "iCloud"}));

    // The order shown is first completed with the groups it lacks, giving Carol, Alice, Bob, On My
    // Mac, iCloud; then iCloud is taken out and put before Alice.
    m_state->moveSidebarGroup("iCloud", kAlice);
    EXPECT_EQ(m_state->sidebarAccountOrder.value(),
              (QStringList{kCarol, "iCloud", kAlice, kBob, "On My Mac"}));
    EXPECT_TRUE(storedAs(m_store, "sidebarAccountOrder", textList(m_state->sidebarAccountOrder.value())));
    // The saved order mixes accounts and sources, but the groups shown keep accounts first and
    // sources after them. The drop is therefore visible only among the sources, where iCloud now
    // precedes On My Mac.
    EXPECT_EQ(m_state->sidebarGroupOrder(), (QStringList{kCarol, kAlice, kBob, "iCloud", "On My Mac"}));

    // A drop onto itself changes and saves nothing.
    m_store.remove("sidebarAccountOrder");
    m_state->moveSidebarGroup(kBob, kBob);
    EXPECT_FALSE(m_store.contains("sidebarAccountOrder"));

    // A drop while one account is shown keeps the saved places of the others.
    m_state->sidebarAccountOrder = QStringList{kCarol, kAlice, kBob};
    m_state->accountDisplayMode = AccountDisplayMode::single;
    m_state->viewingAccount = kBob;
    EXPECT_EQ(m_state->sidebarAccounts(), QList<GoogleAccount>{account(kBob)});
    EXPECT_EQ(m_state->sidebarGroupOrder(), (QStringList{kBob, "On My Mac", "iCloud"}));
    // The move works on the whole saved order, not on the three groups shown. Carol, Alice, Bob is
    // completed with On My Mac and iCloud, then On My Mac goes before Bob. Saving only the visible
    // groups would lose Carol and Alice.
    m_state->moveSidebarGroup("On My Mac", kBob);
    EXPECT_EQ(m_state->sidebarAccountOrder.value(),
              (QStringList{kCarol, kAlice, "On My Mac", kBob, "iCloud"}));
    m_state->accountDisplayMode = AccountDisplayMode::all;
    EXPECT_EQ(m_state->sidebarGroupOrder(), (QStringList{kCarol, kAlice, kBob, "On My Mac", "iCloud"}));

    // The key of an account no longer connected leaves the saved order at the next drop.
    m_state->accounts = QList<GoogleAccount>{account(kAlice), account(kBob)};
    m_state->moveSidebarGroup(kBob, kAlice);
    EXPECT_EQ(m_state->sidebarAccountOrder.value(), (QStringList{kBob, kAlice, "On My Mac", "iCloud"}));

    // Without a viewed account, single mode falls back to the first one, and with no accounts at
    // all it gives an empty list.
    m_state->accountDisplayMode = AccountDisplayMode::single;
    m_state->viewingAccount = std::nullopt;
    EXPECT_EQ(m_state->sidebarAccounts(), QList<GoogleAccount>{account(kAlice)});
    m_state->accounts = QList<GoogleAccount>();
    EXPECT_TRUE(m_state->sidebarAccounts().isEmpty());
}

}  // namespace

}  // namespace app_state_calendars_test
