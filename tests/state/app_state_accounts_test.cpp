// Google accounts: the list and the repair of the account settings, adding, reconnecting and removing,
// hiding an account and choosing the one shown.
#include "state_fakes.h"
#include "support/await_task.h"
#include "support/temp_home.h"

namespace app_state_accounts_test {

namespace {

const QString kAlice = QStringLiteral("alice@example.com");
const QString kBob = QStringLiteral("bob@example.com");
const QString kCarol = QStringLiteral("carol@example.com");

class AccountsTest : public StateFixture {
protected:
    // Declared before the state, so the temporary home exists when the state is built and is
    // removed only after the state has been destroyed.
    TempHome m_home;
    std::unique_ptr<AppState> m_state = makeState();

    void SetUp() override {
        // Each address has a calendar list ready, but an account counts as connected only when a
        // test puts it into storedAccounts. Bob has a second calendar, so removing or loading him
        // involves more than one key.
        m_api.lists.insert(kAlice, QList<CalendarInfo>{googleCalendar(kAlice, kAlice, true, true)});
        m_api.lists.insert(
            kBob, QList<CalendarInfo>{googleCalendar(kBob, kBob, true, true), googleCalendar(kBob, "team")});
        m_api.lists.insert(kCarol, QList<CalendarInfo>{googleCalendar(kCarol, kCarol, true, true)});
    }
    [[nodiscard]] QStringList emails() const {
        QStringList list;
        for (const GoogleAccount& a : m_state->accounts.value()) {
            list.append(a.email);
        }
        return list;
    }
};

TEST_F(AccountsTest, LoadingRepairsTheDefaultViewedAndHiddenAccounts) {
    m_oauth.storedAccounts = {kAlice, kBob};
    m_state->defaultAccount = QStringLiteral("gone@example.com");
    m_state->hiddenAccounts = QSet<QString>{kBob, "gone@example.com"};

    awaitTask(m_state->loadAccounts());

    EXPECT_EQ(m_state->accounts.value(), (QList<GoogleAccount>{{kAlice, kAlice}, {kBob, kBob}}));
    // The unknown default is replaced by the first connected account, and the viewed account,
    // which was not set here, gets the same one.
    EXPECT_EQ(m_state->defaultAccount.value(), kAlice);
    EXPECT_EQ(m_state->viewingAccount.value(), kAlice);
    EXPECT_EQ(m_state->hiddenAccounts.value(), QSet<QString>{kBob});
    EXPECT_TRUE(storedAs(m_store, "defaultAccount", QVariant(kAlice)));
    EXPECT_TRUE(storedAs(m_store, "viewingAccount", QVariant(kAlice)));
    EXPECT_TRUE(storedAs(m_store, "hiddenAccounts", textList({kBob})));

    // Valid settings stay; the hidden set is saved again on every load.
    m_state->defaultAccount = kBob;
    m_state->viewingAccount = kBob;
    // The saved entry is deleted so that its return can only come from the next load. The value in
    // memory does not change and would prove nothing.
    m_store.remove("hiddenAccounts");
    awaitTask(m_state->loadAccounts());
    EXPECT_EQ(m_state->defaultAccount.value(), kBob);
    EXPECT_EQ(m_state->viewingAccount.value(), kBob);
    EXPECT_TRUE(storedAs(m_store, "hiddenAccounts", textList({kBob})));

    // Every token gone: nothing is left set.
    m_oauth.storedAccounts.clear();
    awaitTask(m_state->loadAccounts());
    EXPECT_TRUE(m_state->accounts->isEmpty());
    EXPECT_FALSE(m_state->defaultAccount->has_value());
    EXPECT_FALSE(m_state->viewingAccount->has_value());
    EXPECT_TRUE(m_state->hiddenAccounts->isEmpty());
    // The two single settings leave the store altogether when no account remains, while the hidden
    // set stays there as an empty list.
    EXPECT_FALSE(m_store.contains("defaultAccount"));
    EXPECT_FALSE(m_store.contains("viewingAccount"));
    EXPECT_TRUE(storedAs(m_store, "hiddenAccounts", textList({})));
}

TEST_F(AccountsTest, AddingMakesTheAccountTheDefaultAndLoadsEverything) {
    m_oauth.storedAccounts = {kAlice, kBob};
    awaitTask(m_state->loadAccounts());
    ASSERT_EQ(m_state->defaultAccount.value(), kAlice);

    // An account that is already connected: it becomes the default, the list does not grow.
    m_oauth.signInResults.push_back(kBob);
    awaitTask(m_state->addGoogleAccount());
    // Adding passes no address as a hint, whereas a reconnection passes the one to be reconnected.
    EXPECT_EQ(m_oauth.signInHints, QList<std::optional<QString>>{std::nullopt});
    EXPECT_EQ(emails(), (QStringList{kAlice, kBob}));
    EXPECT_EQ(m_state->defaultAccount.value(), kBob);
    // loadAccounts() asks for no calendar lists, so both requests come from the adding. It loads
    // the lists of all connected accounts, not only that of the one just signed in.
    EXPECT_EQ(m_api.listRequests, (QStringList{kAlice, kBob}));
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{false});

    m_oauth.signInResults.push_back(kCarol);
    awaitTask(m_state->addGoogleAccount());
    EXPECT_EQ(emails(), (QStringList{kAlice, kBob, kCarol}));
    EXPECT_EQ(m_state->defaultAccount.value(), kCarol);
    EXPECT_EQ(keysOf(m_state->calendars), (QStringList{kAlice + "::" + kAlice, kBob + "::" + kBob,
                                                       kBob + "::team", kCarol + "::" + kCarol}));
    EXPECT_FALSE(m_state->errorMessage->has_value());
}

TEST_F(AccountsTest, AFailedSignInShowsItsDescriptionAndChangesNothing) {
    InterfaceLanguage english("en");
    m_oauth.storedAccounts = {kAlice};
    awaitTask(m_state->loadAccounts());
    const OAuthError denied = OAuthError::badResponse("access_denied");
    m_oauth.signInResults.push_back(errorOf(denied));

    awaitTask(m_state->addGoogleAccount());

    EXPECT_EQ(m_state->errorMessage.value(), "The server response was not valid: access_denied");
    EXPECT_EQ(m_state->defaultAccount.value(), kAlice);
    EXPECT_TRUE(m_api.listRequests.isEmpty());
    EXPECT_TRUE(m_refresher.refreshes.isEmpty());

    // The message is cleared so that the same text further down can only come from the
    // reconnection.
    m_state->errorMessage = std::nullopt;
    m_state->needsReauth = QSet<QString>{kAlice};
    m_oauth.signInResults.push_back(errorOf(denied));
    awaitTask(m_state->reconnectAccount(kAlice));
    EXPECT_EQ(m_oauth.signInHints.last(), kAlice);
    EXPECT_EQ(m_state->errorMessage.value(), "The server response was not valid: access_denied");
    // A failed sign-in must leave the flag set, since the account still needs to be reconnected.
    EXPECT_EQ(m_state->needsReauth.value(), QSet<QString>{kAlice});
    EXPECT_TRUE(m_api.listRequests.isEmpty());
}

TEST_F(AccountsTest, ReconnectingWithAnotherAccountSaysSoAndKeepsBoth) {
    InterfaceLanguage english("en");
    m_oauth.storedAccounts = {kAlice};
    // The refused token refresh makes Alice's calendar load fail, and loadCalendars() then marks
    // her as needing a new sign-in. The ASSERT below makes sure of this starting point.
    m_api.lists.insert(kAlice, errorOf(OAuthError::tokenRefreshFailed("invalid_grant")));
    awaitTask(m_state->loadAccounts());
    awaitTask(m_state->loadCalendars());
    ASSERT_EQ(m_state->needsReauth.value(), QSet<QString>{kAlice});

    m_oauth.signInResults.push_back(kBob);
    awaitTask(m_state->reconnectAccount(kAlice));

    EXPECT_EQ(
        m_state->errorMessage.value(),
        "You set out to reconnect “alice@example.com” but signed in as “bob@example.com”. Try again and "
        "choose alice@example.com.");
    // Bob did sign in, so he is kept as a further account. Alice's flag stays, because nothing
    // about her own connection has changed.
    EXPECT_EQ(emails(), (QStringList{kAlice, kBob}));
    EXPECT_EQ(m_state->needsReauth.value(), QSet<QString>{kAlice});
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{true});
}

TEST_F(AccountsTest, ReconnectingTheSameAddressInOtherLetterCaseLeavesNeedsReauth) {
    m_oauth.storedAccounts = {kAlice};
    // The calendar list still fails in this load, so only the direct removal clears the flag.
    m_api.lists.insert(kAlice, errorOf(OAuthError::noRefreshToken()));
    awaitTask(m_state->loadAccounts());
    awaitTask(m_state->loadCalendars());
    ASSERT_EQ(m_state->needsReauth.value(), QSet<QString>{kAlice});

    m_oauth.signInResults.push_back(QStringLiteral("Alice@Example.com"));
    awaitTask(m_state->reconnectAccount(kAlice));

    EXPECT_FALSE(m_state->errorMessage->has_value());
    EXPECT_TRUE(m_state->needsReauth->isEmpty());
    EXPECT_EQ(emails(), QStringList{kAlice});
    // One request comes from the loadCalendars() call above and one from the reconnection. The
    // second fails like the first, and the flag is gone all the same.
    EXPECT_EQ(m_api.listRequests, (QStringList{kAlice, kAlice}));
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{true});
}

TEST_F(AccountsTest, AReconnectionWhileOneForTheAddressRunsStartsNoSecondSignIn) {
    m_oauth.storedAccounts = {kAlice, kBob};
    awaitTask(m_state->loadAccounts());
    m_state->defaultAccount = kBob;
    m_state->needsReauth = QSet<QString>{kAlice, kBob};
    // The gate holds the sign-ins open, so the later calls arrive while the first is still
    // running. The results are handed out in order: Alice, Bob, and Alice again for the last call.
    m_oauth.signInGate = std::make_shared<Gate>();
    m_oauth.signInResults = {kAlice, kBob, kAlice};

    auto first = m_state->reconnectAccount(kAlice);
    // The spelling differs only in letter case, so it counts as the same address. Bob's call after
    // it does start a sign-in: the block holds per address, not for reconnections as a whole.
    auto again = m_state->reconnectAccount(QStringLiteral("ALICE@example.com"));
    EXPECT_TRUE(again.isReady()) << "returns at once";
    auto other = m_state->reconnectAccount(kBob);
    EXPECT_EQ(m_oauth.signInHints, (QList<std::optional<QString>>{kAlice, kBob}));

    m_oauth.signInGate->open();
    awaitTask(std::move(first));
    awaitTask(std::move(other));
    EXPECT_TRUE(m_state->needsReauth->isEmpty());
    EXPECT_EQ(m_state->defaultAccount.value(), kBob) << "a reconnection keeps the default account";

    // Once it has ended, the address can be reconnected again.
    awaitTask(m_state->reconnectAccount(kAlice));
    // Two hints from the overlapping calls and one from this call make three. A mark for the
    // running sign-in that was never cleared would leave it at two.
    EXPECT_EQ(m_oauth.signInHints.size(), 3);
}

TEST_F(AccountsTest, RemovingDropsTheCalendarsAtOnceAndRepairsTheSettings) {
    m_oauth.storedAccounts = {kAlice, kBob};
    awaitTask(m_state->loadAccounts());
    awaitTask(m_state->loadCalendars());
    m_state->defaultAccount = kBob;
    m_state->viewingAccount = kBob;
    m_state->hiddenAccounts = QSet<QString>{kBob};
    m_state->sidebarAccountOrder = QStringList{kBob, kAlice};

    // The gate is set after the first calendar load, so it stops the load that the removal itself
    // starts.
    const auto gate = m_api.holdNextList(kAlice);
    auto removing = m_state->removeAccount(kBob);
    // The event loop has not run since the call, so what is checked next was done before the
    // removal first had to wait. The user sees the account leave without waiting for the network.
    ASSERT_TRUE(gate->hasWaiter()) << "waits in the calendar load";
    EXPECT_EQ(keysOf(m_state->calendars), QStringList{kAlice + "::" + kAlice});
    EXPECT_EQ(emails(), QStringList{kAlice});
    gate->open();
    awaitTask(std::move(removing));

    EXPECT_EQ(m_oauth.deletedTokens, QStringList{kBob});
    EXPECT_EQ(m_state->defaultAccount.value(), kAlice);
    EXPECT_EQ(m_state->viewingAccount.value(), kAlice);
    EXPECT_TRUE(m_state->hiddenAccounts->isEmpty());
    EXPECT_EQ(keysOf(m_state->calendars), QStringList{kAlice + "::" + kAlice});
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{true});
    EXPECT_EQ(m_state->sidebarAccountOrder.value(), (QStringList{kBob, kAlice})) << "the saved order stays";
    EXPECT_FALSE(m_state->errorMessage->has_value());

    // A token that is already gone: still no message.
    awaitTask(m_state->removeAccount(kBob));
    // The second removal still asks for the token to be deleted. That the account is no longer in
    // the list does not cut the call short.
    EXPECT_EQ(m_oauth.deletedTokens, (QStringList{kBob, kBob}));
    EXPECT_FALSE(m_state->errorMessage->has_value());
}

TEST_F(AccountsTest, HidingAnAccountSavesAndReloads) {
    m_state->setAccountHidden(kBob, true);
    // setAccountHidden() gives back no task to await, so the events are drained to let the reloads
    // it started run.
    drainEvents();
    EXPECT_EQ(m_state->hiddenAccounts.value(), QSet<QString>{kBob});
    EXPECT_TRUE(storedAs(m_store, "hiddenAccounts", textList({kBob})));
    EXPECT_EQ(m_refresher.yearLoads, QList<bool>{true});
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{false});

    // Already hidden: unchanged, but saved again and reloaded again.
    m_store.remove("hiddenAccounts");
    m_state->setAccountHidden(kBob, true);
    drainEvents();
    EXPECT_TRUE(storedAs(m_store, "hiddenAccounts", textList({kBob})));
    EXPECT_EQ(m_refresher.yearLoads, (QList<bool>{true, true}));
    EXPECT_EQ(m_refresher.refreshes, (QList<bool>{false, false}));

    m_state->setAccountHidden(kBob, false);
    EXPECT_TRUE(m_state->hiddenAccounts->isEmpty());
    // Checked without draining events: the set is changed and saved within the call, and only the
    // reloads wait for the event loop.
    EXPECT_TRUE(storedAs(m_store, "hiddenAccounts", textList({})));
}

TEST_F(AccountsTest, ChoosingTheViewedAccountRefreshesOnlyInSingleMode) {
    m_state->viewingAccount = kAlice;
    // The entry is removed so that any save by the next call would show up in the store.
    m_store.remove("viewingAccount");

    m_state->selectViewingAccount(kAlice);
    drainEvents();
    EXPECT_FALSE(m_store.contains("viewingAccount")) << "the same account: nothing happens";
    EXPECT_TRUE(m_refresher.idle());

    m_state->selectViewingAccount(kBob);
    drainEvents();
    EXPECT_TRUE(storedAs(m_store, "viewingAccount", QVariant(kBob)));
    EXPECT_TRUE(m_refresher.idle()) << "all accounts are shown: nothing to reload";

    // Setting the mode is enough to start a refresh. It is drained and counted here, so that the
    // next entry in the list can only belong to the choice of the account.
    m_state->accountDisplayMode = AccountDisplayMode::single;
    drainEvents();
    EXPECT_EQ(m_refresher.refreshes, QList<bool>{false}) << "the switch of the display method reloads";
    m_state->selectViewingAccount(kAlice);
    drainEvents();
    EXPECT_EQ(m_state->viewingAccount.value(), kAlice);
    EXPECT_EQ(m_refresher.refreshes, (QList<bool>{false, false}));
    EXPECT_TRUE(m_refresher.yearLoads.isEmpty());

    awaitTask(m_state->reloadForAccountChange());
    EXPECT_EQ(m_refresher.refreshes, (QList<bool>{false, false, false}));
}

}  // namespace

namespace {

TEST_F(AccountsTest, RemovingAnAccountKeepsALocalCalendarThatCarriesItsAddress) {
    // A local calendar whose source is titled with the address, as a synced account's calendar is.
    CalendarInfo local = googleCalendar(kBob, QStringLiteral("local-bob"));
    // The provider is what tells this calendar from a synced one, since its account field holds
    // Bob's address. A removal that went by the address alone would take it away too.
    local.provider = CalendarProvider::eventKit;
    local.summary = QStringLiteral("Bob's diary");
    m_eventKit.storeCalendars = {local};
    // The local calendars have to be switched on and the authorization read before the load. The
    // ASSERT below confirms that the calendar was really there to be kept.
    m_state->showSystemCalendars = true;
    m_state->refreshEventKitAuthorization();
    m_oauth.storedAccounts = {kAlice, kBob};
    awaitTask(m_state->loadAccounts());
    awaitTask(m_state->loadCalendars());
    ASSERT_TRUE(keysOf(m_state->calendars).contains(local.calendarKey()));

    const auto gate = m_api.holdNextList(kAlice);
    auto removing = m_state->removeAccount(kBob);
    ASSERT_TRUE(gate->hasWaiter());
    QStringList keys = keysOf(m_state->calendars);
    keys.sort();
    EXPECT_EQ(keys, (QStringList{kAlice + "::" + kAlice, local.calendarKey()}))
        << "only the account's Google calendars leave";
    gate->open();
    awaitTask(std::move(removing));
    // Checked again after the reload has finished, since the list is built anew there and could
    // lose the local calendar or bring Bob's back.
    EXPECT_TRUE(keysOf(m_state->calendars).contains(local.calendarKey()));
    EXPECT_FALSE(keysOf(m_state->calendars).contains(kBob + "::" + kBob));
}

}  // namespace

}  // namespace app_state_accounts_test
