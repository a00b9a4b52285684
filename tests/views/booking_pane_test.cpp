// The booking pane on screen against the fake booking service: turning pages on and off, choosing the
// managed account, loads that overlap, the conflict calendars of a new link, creating, copying and
// deleting links, and a build without a booking service.
#include "views/settings/booking_pane.h"
#include "support/patience.h"

#include "services/booking_link_service.h"
#include "state/behaviour_fakes.h"
#include "support/fake_booking_server.h"
#include "support/locale_scopes.h"
#include "support/named_child.h"
#include "support/slow_secret_store.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace booking_pane_test {

namespace {

using namespace std::chrono_literals;

// Drives a real BookingPane through its child widgets, found by object name, and compares the
// pane's state(), what the widgets show and what the fake server holds or was asked. A
// BookingLinkService stands between pane and server and keeps its tokens in a SlowSecretStore. The
// work runs through the event loop, so a test acts, waits with waitUntil for a state, and only
// then looks. What the server should refuse or delay is set before the action that meets it, and
// accounts that should already be on are registered before the pane is shown.
const QString kAlice = QStringLiteral("alice@example.com");
const QString kBob = QStringLiteral("bob@example.com");

// Passing nullopt gives a token with an access part but no refresh part, which is the case where a
// booking page cannot be turned on.
OAuthToken googleToken(std::optional<QString> refreshToken) {
    OAuthToken token;
    token.access_token = QStringLiteral("access");
    token.refresh_token = std::move(refreshToken);
    return token;
}

// Keeps the order of the list, so comparisons also check the order in which the calendars arrived.
QStringList ids(const QList<BackendCalendar>& calendars) {
    QStringList result;
    for (const BackendCalendar& calendar : calendars) {
        result.append(calendar.id);
    }
    return result;
}

// Waits for the condition, then lets the pane redraw (it does on the next turn of the event loop).
bool waitUntil(const std::function<bool()>& condition) {
    // The result is kept across the drain, since the condition is about state while the checks
    // that follow often look at widgets. Without the drain a test could see the rows as they were
    // before the change. On a timeout the result is false and the events are drained all the same.
    const bool met = QTest::qWaitFor(condition, kTestPatienceMs);
    drainEvents();
    return met;
}

// Two Google accounts; the service knows both, with two calendars and one link each.
class BookingPaneTest : public BehaviourFixture {
protected:
    // Sets up the Google side and the links only. No booking page is on yet: a test calls
    // enableOnService or clicks "Turn On" for that.
    BookingPaneTest() {
        m_server.addGoogleConnection(
            kAlice, QStringLiteral("rt-alice"),
            {{QStringLiteral("primary"), QStringLiteral("Alice"), true, QStringLiteral("#33AA55")},
             {QStringLiteral("team"), QStringLiteral("Team & Co"), false, std::nullopt}});
        // Bob's primary calendar is second in his list, so a test can tell a choice of the primary
        // calendar from a choice of the first.
        m_server.addGoogleConnection(
            kBob, QStringLiteral("rt-bob"),
            {{QStringLiteral("bob-side"), QStringLiteral("Side"), false, QStringLiteral("#AA3355")},
             {QStringLiteral("bob-main"), QStringLiteral("Bob"), true, std::nullopt}});
        m_server.addLink(kAlice, sampleBookingLink(QStringLiteral("a1"), QStringLiteral("Alice's intro")));
        m_server.addLink(kBob, sampleBookingLink(QStringLiteral("b1"), QStringLiteral("Bob's intro")));
        m_state->accounts = {{kAlice, QStringLiteral("Alice")}, {kBob, QStringLiteral("Bob")}};
        // The refresh token must be the same text the server was given for this account above.
        m_oauth.storedTokens.insert(kAlice, googleToken(QStringLiteral("rt-alice")));
        m_oauth.storedTokens.insert(kBob, googleToken(QStringLiteral("rt-bob")));
    }
    // The pane goes first, because it works on m_state and m_booking. Then the keyring is given
    // time to finish calls still in flight, so that none of them ends after the members it needs
    // are gone.
    ~BookingPaneTest() override {
        m_pane.reset();
        waitUntil([this] { return m_keyring.callsInFlight() == 0; });
        drainEvents();
    }

    // Registers through the service alone, so the account is already on when the pane appears. The
    // account needs a stored refresh token: value() throws on an empty optional.
    void enableOnService(const QString& account) {
        awaitTask(
            m_booking.registerAccount(account, m_oauth.storedTokens.value(account).refresh_token.value()));
    }
    // Call this after the accounts, registrations, failures and delays that the pane's first load
    // should meet.
    void showPane() {
        m_pane = std::make_unique<BookingPane>(*m_state, &m_booking);
        m_pane->resize(900, 1000);
        m_pane->show();
    }
    [[nodiscard]] const BookingPane::State& state() const { return m_pane->state(); }
    // Waits until the pane lists the links the service holds for the managed account.
    void waitForLinksOf(const QString& account) {
        // All three conditions are needed: the selected account alone does not show that its
        // calendars and links have arrived. Comparing with the server's links also keeps leftovers
        // of another account from passing. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        ASSERT_TRUE(waitUntil([&] {
            return state().bookingSelectedAccount == account && !state().backendCalendars.isEmpty() &&
                   state().bookingLinks == m_server.links(account);
        })) << account.toStdString();
    }

    [[nodiscard]] QWidget* row(const QString& account) const {
        // All rows share one object name and are told apart by their "account" property. The
        // search is made anew on each call, so a row replaced by a redraw is not held on to.
        for (QWidget* candidate : m_pane->findChildren<QWidget*>(QStringLiteral("bookingAccountRow"))) {
            if (candidate->property("account").toString() == account) {
                return candidate;
            }
        }
        return nullptr;
    }
    template <typename W = QPushButton>
    [[nodiscard]] W* inRow(const QString& account, const char* name) const {
        QWidget* accountRow = row(account);
        // Null means that either the row or the named widget in it is absent. Tests use this to
        // check which buttons an account is offered, for example "turnOnBooking" against
        // "turnOffBooking".
        return accountRow ? accountRow->findChild<W*>(QLatin1String(name)) : nullptr;
    }
    template <typename W>
    [[nodiscard]] W& child(const char* name) const {
        return requiredChild<W>(*m_pane, name);
    }
    [[nodiscard]] QCheckBox* conflictToggle(const QString& calendarId) const {
        // The same search as for rows, by the "calendarId" property. Null means the calendar has
        // no checkbox.
        for (QCheckBox* toggle : m_pane->findChildren<QCheckBox*>(QStringLiteral("conflictCalendar"))) {
            if (toggle->property("calendarId").toString() == calendarId) {
                return toggle;
            }
        }
        return nullptr;
    }
    [[nodiscard]] QString errorLine() const {
        const auto& error = child<QLabel>("bookingError");
        // A hidden label counts as no error, whatever text it still carries. isVisibleTo asks
        // about the label within the pane, so the answer does not depend on the pane itself being
        // on screen.
        return error.isVisibleTo(m_pane.get()) ? error.text() : QString();
    }
    void confirmTurnOff() {
        QMessageBox* question = m_pane->turnOffQuestion();
        ASSERT_NE(question, nullptr);
        // The button is found by its role, and its text is checked separately. Clicking it ends
        // the search, so the failure at the bottom is reached only when no button has the
        // destructive role.
        for (QAbstractButton* button : question->buttons()) {
            if (question->buttonRole(button) == QMessageBox::DestructiveRole) {
                EXPECT_EQ(button->text(), QStringLiteral("Turn Off"));
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no Turn Off button";
    }
    [[nodiscard]] QJsonObject lastCreationBody() const {
        // The body of the latest creation request, or an empty object when none was sent, so that
        // checks on its fields fail as plain mismatches.
        const QList<RecordedRequest> posts = m_server.requestsTo("POST", QStringLiteral("/api/links"));
        return posts.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(posts.last().body).object();
    }
    [[nodiscard]] std::optional<QJsonObject> storedTokens() {
        // Reads the keychain item directly instead of asking the service. It is one JSON object
        // that maps each account to its owner token. No item at all gives nullopt, which is not
        // the same as an item holding an empty object.
        const std::optional<QByteArray> item = m_keyring.items().item(BookingLinkService::kKeychainService,
                                                                      BookingLinkService::kKeychainAccount);
        return item ? std::optional(QJsonDocument::fromJson(*item).object()) : std::nullopt;
    }

    InterfaceLanguage m_english{QStringLiteral("en")};
    // The order of these members matters. m_booking takes the server's root and a pointer to the
    // keyring, so both stand above it, and m_pane stands last because it uses m_state and
    // m_booking. Destruction runs the other way round.
    FakeBookingServer m_server;
    SlowSecretStore m_keyring{2ms};
    BookingLinkService m_booking{m_server.root(), &m_keyring};
    std::unique_ptr<AppState> m_state = makeState();
    std::unique_ptr<BookingPane> m_pane;
};

TEST_F(BookingPaneTest, WithoutAccountsOnlyAsksToConnectOne) {
    // Replaces the fixture's two accounts before the pane is built, so the pane never sees them.
    m_state->accounts = {};
    showPane();
    EXPECT_TRUE(child<QLabel>("bookingNoAccounts").isVisible());
    EXPECT_EQ(child<QLabel>("bookingNoAccounts").text(),
              QStringLiteral("Connect a Google account in the Accounts tab first."));
    EXPECT_EQ(row(kAlice), nullptr);
    EXPECT_FALSE(child<QGroupBox>("newBookingLink").isVisible());
    EXPECT_FALSE(child<QGroupBox>("bookingLinks").isVisible());
    EXPECT_TRUE(
        child<QLabel>("bookingAccountsFooter").text().contains(QStringLiteral("booking page (127.0.0.1).")));
}

TEST_F(BookingPaneTest, TurningOnWithoutARefreshTokenSaysSoAndLeavesThePageOff) {
    // Takes the place of the complete token the fixture stored for Alice.
    m_oauth.storedTokens.insert(kAlice, googleToken(std::nullopt));
    showPane();
    ASSERT_TRUE(waitUntil([&] { return inRow(kAlice, "turnOnBooking") != nullptr; }));
    inRow(kAlice, "turnOnBooking")->click();
    ASSERT_TRUE(waitUntil([&] { return !state().bookingWorking; }));
    EXPECT_EQ(errorLine(),
              QStringLiteral("No Google connection was found for “alice@example.com”. Reconnect it in the "
                             "Accounts tab."));
    // The account stays selected although turning it on failed, but it does not count as enabled,
    // so the form for new links stays hidden.
    EXPECT_EQ(state().bookingSelectedAccount, kAlice);
    EXPECT_TRUE(state().bookingEnabledAccounts.isEmpty());
    // The missing token is noticed before the service is asked, so no registration goes out.
    EXPECT_TRUE(m_server.requestsTo("POST", QStringLiteral("/api/register")).isEmpty());
    EXPECT_NE(inRow(kAlice, "turnOnBooking"), nullptr);
    EXPECT_FALSE(child<QGroupBox>("newBookingLink").isVisible());
}

TEST_F(BookingPaneTest, TurningOnRegistersLoadsAndManagesTheAccount) {
    // Holds the registration open for 200 ms, long enough to look at the pane while it works.
    m_server.delayRegistrations(200);
    showPane();
    ASSERT_TRUE(waitUntil([&] { return inRow(kAlice, "turnOnBooking") != nullptr; }));
    inRow(kAlice, "turnOnBooking")->click();
    drainEvents();
    // While it runs: a progress indicator in its row, every other "Turn On" disabled.
    EXPECT_TRUE(state().bookingWorking);
    EXPECT_NE(inRow<QWidget>(kAlice, "bookingRowProgress"), nullptr);
    ASSERT_NE(inRow(kBob, "turnOnBooking"), nullptr);
    EXPECT_FALSE(inRow(kBob, "turnOnBooking")->isEnabled());

    ASSERT_TRUE(waitUntil([&] { return !state().bookingWorking; }));
    EXPECT_EQ(errorLine(), QString());
    EXPECT_EQ(state().bookingEnabledAccounts, QStringList{kAlice});
    // Compares the whole object, so a token stored for any other account would fail here too.
    EXPECT_EQ(storedTokens(), (QJsonObject{{kAlice, m_server.ownerToken(kAlice)}}));
    EXPECT_EQ(ids(state().backendCalendars), (QStringList{"primary", "team"}));
    EXPECT_EQ(state().bookingLinks, m_server.links(kAlice));
    EXPECT_EQ(state().newLinkOwner, kAlice) << "an empty display name becomes the address";
    EXPECT_EQ(state().newLinkCalId, QStringLiteral("primary"));
    EXPECT_NE(inRow<QLabel>(kAlice, "bookingManaging"), nullptr);
    EXPECT_NE(inRow(kAlice, "turnOffBooking"), nullptr);
    EXPECT_TRUE(inRow(kBob, "turnOnBooking")->isEnabled());

    // The form of the managed account: outside texts as they stand.
    EXPECT_TRUE(child<QGroupBox>("newBookingLink").isVisible());
    EXPECT_EQ(child<QGroupBox>("newBookingLink").title(),
              QStringLiteral("New booking link (alice@example.com)"));
    EXPECT_EQ(child<QComboBox>("newLinkCalendar").currentText(), QStringLiteral("Alice (main)"));
    ASSERT_NE(conflictToggle(QStringLiteral("team")), nullptr);
    // A single ampersand in a button's text marks a shortcut letter in Qt and is not drawn. The
    // pane therefore doubles it, and the user reads "Team & Co".
    EXPECT_EQ(conflictToggle(QStringLiteral("team"))->text(), QStringLiteral("Team && Co"));
    EXPECT_FALSE(conflictToggle(QStringLiteral("team"))->isChecked());
    // The calendar that receives the bookings is ticked and locked, so it always counts for
    // conflicts.
    EXPECT_EQ(conflictToggle(QStringLiteral("primary"))->text(),
              QStringLiteral("Alice (booking target, required)"));
    EXPECT_TRUE(conflictToggle(QStringLiteral("primary"))->isChecked());
    EXPECT_FALSE(conflictToggle(QStringLiteral("primary"))->isEnabled());
    const QList<QLabel*> summaries = m_pane->findChildren<QLabel*>(QStringLiteral("bookingLinkSummary"));
    ASSERT_EQ(summaries.size(), 1);
    EXPECT_EQ(summaries[0]->text(), QStringLiteral("30 min · Weekdays 09:00–18:00"));
}

TEST_F(BookingPaneTest, ARefusedLoadShowsTheServiceError) {
    enableOnService(kAlice);
    // Set before the pane is shown, so that its first load meets the refusal. For a 401 the pane
    // shows its own advice and not the "unauthorized" from the body.
    m_server.failNext("GET", QStringLiteral("/api/calendars"), 401, R"({"error":"unauthorized"})");
    showPane();
    ASSERT_TRUE(waitUntil([&] { return !errorLine().isEmpty(); }));
    EXPECT_EQ(errorLine(), QStringLiteral("Authentication failed. Turn the booking page off and on again."));
    EXPECT_TRUE(state().backendCalendars.isEmpty());
    EXPECT_TRUE(m_server.requestsTo("GET", QStringLiteral("/api/links")).isEmpty())
        << "a failed first step stops";
}

TEST_F(BookingPaneTest, ManageSwitchesAccountAndForgetsTheOtherAccountsTicks) {
    enableOnService(kAlice);
    enableOnService(kBob);
    showPane();
    waitForLinksOf(kAlice);
    // Leaves a tick that belongs to Alice's calendars, to be forgotten when the account changes.
    conflictToggle(QStringLiteral("team"))->click();
    EXPECT_TRUE(state().newLinkBusyIds.contains(QStringLiteral("team")));

    ASSERT_NE(inRow(kBob, "manageBooking"), nullptr);
    inRow(kBob, "manageBooking")->click();
    waitForLinksOf(kBob);
    EXPECT_EQ(ids(state().backendCalendars), (QStringList{"bob-side", "bob-main"}));
    EXPECT_EQ(state().newLinkCalId, QStringLiteral("bob-main")) << "the primary calendar, not the first";
    // Compares the whole set: neither the ticked "team" nor Alice's "primary" may remain, and
    // Bob's target calendar is in it without a click.
    EXPECT_EQ(state().newLinkBusyIds, QSet<QString>{QStringLiteral("bob-main")});
    EXPECT_NE(inRow<QLabel>(kBob, "bookingManaging"), nullptr);
    EXPECT_NE(inRow(kAlice, "manageBooking"), nullptr);

    // What goes out with Bob's next link names Bob's calendars only.
    child<QPushButton>("createBookingLink").click();
    ASSERT_TRUE(waitUntil([&] { return !state().creatingLink; }));
    EXPECT_EQ(errorLine(), QString());
    EXPECT_EQ(lastCreationBody().value("busyCalIds").toArray(), (QJsonArray{"bob-main"}));
}

TEST_F(BookingPaneTest, ALoadThatEndsAfterASwitchChangesNothing) {
    enableOnService(kAlice);
    enableOnService(kBob);
    showPane();
    waitForLinksOf(kAlice);

    // Alice's second load answers late; Bob is managed by then.
    m_server.delayRequestsOf(kAlice, 300);
    // A QCoro task starts running when it is called, so Alice's request is on its way before Bob
    // is selected. Only her requests are delayed, so Bob's answers arrive first.
    QCoro::Task<> late = m_pane->loadBackendCalendars();
    awaitTask(m_pane->selectBookingAccount(kBob));
    EXPECT_EQ(state().bookingLinks, m_server.links(kBob));
    // Waits until the late answer has been dealt with. Without this the checks below could pass
    // merely because Alice's lists had not arrived yet. The task can only be moved, not copied.
    awaitTask(std::move(late));
    EXPECT_EQ(state().bookingSelectedAccount, kBob);
    EXPECT_EQ(ids(state().backendCalendars), (QStringList{"bob-side", "bob-main"}));
    EXPECT_EQ(state().bookingLinks, m_server.links(kBob));
    EXPECT_EQ(state().newLinkCalId, QStringLiteral("bob-main"));
}

TEST_F(BookingPaneTest, TurningOffAsksThenDeletesTheLinksBeforeForgettingTheToken) {
    // With the link from the fixture Alice now has two, and the refusal further down can be aimed
    // at this one.
    m_server.addLink(kAlice, sampleBookingLink(QStringLiteral("a2"), QStringLiteral("Second")));
    enableOnService(kAlice);
    enableOnService(kBob);
    showPane();
    waitForLinksOf(kAlice);

    inRow(kAlice, "turnOffBooking")->click();
    QMessageBox* question = m_pane->turnOffQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(),
              QStringLiteral("Turn off the booking page of “alice@example.com”? Its booking links are "
                             "deleted from the server."));
    // The escape button is what closing the question or pressing Escape amounts to, so this stands
    // for those ways out too.
    question->escapeButton()->click();
    drainEvents();
    EXPECT_EQ(m_server.links(kAlice).size(), 2) << "Cancel changes nothing";
    EXPECT_TRUE(state().bookingEnabledAccounts.contains(kAlice));

    // A deletion the service refuses keeps the page on, with its token.
    m_server.failNext("DELETE", QStringLiteral("/api/links/a2"), 500, R"({"error":"busy"})");
    inRow(kAlice, "turnOffBooking")->click();
    confirmTurnOff();
    // An empty turningOff alone would not show that the attempt has ended, as it is also empty
    // when nothing has been started. The error line is the sign that the refusal came back.
    ASSERT_TRUE(waitUntil([&] { return state().turningOff.isEmpty() && !errorLine().isEmpty(); }));
    EXPECT_EQ(errorLine(), QStringLiteral("Server error (500): busy"));
    EXPECT_TRUE(state().bookingEnabledAccounts.contains(kAlice));
    EXPECT_TRUE(storedTokens()->contains(kAlice));

    // Slows the second attempt down so that the progress indicator can be seen. No refusal is set
    // this time, so this attempt goes through.
    m_server.delayRequestsOf(kAlice, 200);
    inRow(kAlice, "turnOffBooking")->click();
    confirmTurnOff();
    drainEvents();
    EXPECT_NE(inRow<QWidget>(kAlice, "bookingRowProgress"), nullptr);
    // With Alice's page off, the pane goes over by itself to Bob, whose page is still on, and
    // loads his calendars and links.
    waitForLinksOf(kBob);
    EXPECT_TRUE(m_server.links(kAlice).isEmpty());
    // Only Alice's entry is gone from the shared item. Bob's token must survive, or his links
    // could no longer be managed.
    EXPECT_EQ(storedTokens(), (QJsonObject{{kBob, m_server.ownerToken(kBob)}}));
    EXPECT_EQ(state().bookingEnabledAccounts, QStringList{kBob});
    EXPECT_NE(inRow(kAlice, "turnOnBooking"), nullptr);
    EXPECT_EQ(state().newLinkCalId, QStringLiteral("bob-main"));
}

TEST_F(BookingPaneTest, ARefusedTokenOnTurnOffIsForgottenWithAWarning) {
    enableOnService(kAlice);
    showPane();
    waitForLinksOf(kAlice);
    // From here the service refuses Alice's token. Unlike the 500 in the test before, this does
    // not keep the page on: the token is dropped and the user is warned that the links may remain.
    m_server.revokeOwnerToken(kAlice);
    inRow(kAlice, "turnOffBooking")->click();
    confirmTurnOff();
    ASSERT_TRUE(
        waitUntil([&] { return state().bookingEnabledAccounts.isEmpty() && state().turningOff.isEmpty(); }));
    EXPECT_EQ(errorLine(), QStringLiteral("The booking links could not be deleted and may still work."));
    // The item is still in the keychain but names no account, so an empty object is expected and
    // not nullopt.
    EXPECT_EQ(storedTokens(), QJsonObject());
    EXPECT_TRUE(state().bookingSelectedAccount.isEmpty());
    EXPECT_FALSE(child<QGroupBox>("newBookingLink").isVisible());
}

TEST_F(BookingPaneTest, ACreatedLinkIsShownCopiedListedAndDeletable) {
    enableOnService(kAlice);
    showPane();
    waitForLinksOf(kAlice);
    EXPECT_EQ(child<QLineEdit>("newLinkTitle").text(), QStringLiteral("Meeting"));
    EXPECT_EQ(child<QComboBox>("newLinkDuration").currentText(), QStringLiteral("30 min"));
    EXPECT_EQ(child<QComboBox>("newLinkWorkStart").currentText(), QStringLiteral("10:00"));
    EXPECT_EQ(child<QComboBox>("newLinkWorkEnd").currentText(), QStringLiteral("17:00"));
    EXPECT_EQ(child<QComboBox>("newLinkDays").currentText(), QStringLiteral("Next 14 days"));

    // Hours that close before they open cannot be sent; 23 to 24 can.
    auto& create = child<QPushButton>("createBookingLink");
    // These references are used across several redraws, so the test relies on the form keeping its
    // widgets instead of building new ones.
    auto& start = child<QComboBox>("newLinkWorkStart");
    auto& end = child<QComboBox>("newLinkWorkEnd");
    const auto pick = [](QComboBox& picker, const QString& text) {
        picker.setCurrentIndex(picker.findText(text));
        // setCurrentIndex does not emit activated, which Qt sends only when a user picks an entry.
        // The signal is sent by hand so that the pane takes the choice for a user's.
        Q_EMIT picker.activated(picker.currentIndex());
        drainEvents();
    };
    // The end is still 17:00, so the day would run from 17 to 17 and hold no time at all. Equal
    // hours are refused just like reversed ones.
    pick(start, QStringLiteral("17:00"));
    EXPECT_FALSE(create.isEnabled());
    pick(start, QStringLiteral("23:00"));
    pick(end, QStringLiteral("24:00"));
    EXPECT_TRUE(create.isEnabled());

    child<QLineEdit>("newLinkTitle").clear();
    // clear() does not emit textEdited, which is meant for typing, so the edit is announced by
    // hand.
    Q_EMIT child<QLineEdit>("newLinkTitle").textEdited(QString());
    // Delays the creation so that the disabled button and the progress widget can be checked while
    // it runs.
    m_server.delayRequestsOf(kAlice, 200);
    create.click();
    drainEvents();
    EXPECT_TRUE(state().creatingLink);
    EXPECT_FALSE(create.isEnabled()) << "disabled while it runs";
    EXPECT_TRUE(child<QWidget>("creatingBookingLink").isVisible());
    ASSERT_TRUE(waitUntil([&] { return !state().creatingLink; }));
    EXPECT_EQ(errorLine(), QString());
    const QJsonObject body = lastCreationBody();
    EXPECT_EQ(body.value("meetingTitle").toString(), QStringLiteral("Meeting"))
        << "an empty title falls back";
    EXPECT_EQ(body.value("ownerName").toString(), kAlice) << "so does an empty display name";
    EXPECT_EQ(body.value("busyCalIds").toArray(), (QJsonArray{"primary"}));
    EXPECT_EQ(body.value("workStartHour").toInt(), 23);
    EXPECT_EQ(body.value("workEndHour").toInt(), 24);
    EXPECT_EQ(body.value("bufferMinutes").toInt(), 0);

    // New links go to the end of the server's list, so the last one is the link just created. Its
    // address must appear in the state, on the clipboard and in the label.
    const BookingLink created = m_server.links(kAlice).last();
    EXPECT_EQ(state().lastCreatedURL, created.url);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), created.url);
    EXPECT_TRUE(child<QWidget>("createdBookingLink").isVisible());
    EXPECT_EQ(child<QLabel>("createdBookingLinkUrl").text(), created.url);
    EXPECT_EQ(child<QLabel>("createdBookingLinkNote").text(),
              QStringLiteral("URL copied. Send it to someone and they can book an open slot."));
    EXPECT_EQ(state().bookingLinks, m_server.links(kAlice));

    // Delete both links with their trash buttons: no question, the list follows the service.
    m_server.delayRequestsOf(kAlice, 0);
    // Starts with Alice's first link and the created one. The buttons are looked up again in each
    // round, because the list is redrawn after a deletion. The rounds wait for 1 link and then for
    // none.
    for (int left = 2; left > 0; --left) {
        QList<QToolButton*> trash = m_pane->findChildren<QToolButton*>(QStringLiteral("deleteBookingLink"));
        ASSERT_EQ(trash.size(), left);
        trash.first()->click();
        ASSERT_TRUE(waitUntil([&] { return state().bookingLinks.size() == left - 1; }));
    }
    EXPECT_TRUE(m_server.links(kAlice).isEmpty());
    EXPECT_EQ(child<QLabel>("noBookingLinks").text(), QStringLiteral("You have not created any links yet."));
}

TEST_F(BookingPaneTest, ABuildWithoutBookingServiceSaysSoAtOnce) {
    // nullopt stands where the server's root is otherwise given, which is how the service knows it
    // has nothing to talk to.
    BookingLinkService none(std::nullopt, &m_keyring);
    // Built here and not with showPane, which would hand over m_booking.
    m_pane = std::make_unique<BookingPane>(*m_state, &none);
    m_pane->show();
    ASSERT_TRUE(waitUntil([&] { return inRow(kAlice, "turnOnBooking") != nullptr; }));
    inRow(kAlice, "turnOnBooking")->click();
    ASSERT_TRUE(waitUntil([&] { return !state().bookingWorking; }));
    EXPECT_EQ(errorLine(), QStringLiteral("This build has no booking service."));
    // The fixture's server is running but must not be contacted by this pane.
    EXPECT_TRUE(m_server.requests().isEmpty());
    const QString footer = child<QLabel>("bookingAccountsFooter").text();
    EXPECT_TRUE(footer.contains(QStringLiteral("booking page (—).")));
    EXPECT_TRUE(footer.endsWith(QStringLiteral("\nThis build has no booking service.")))
        << "the dash is explained where it stands, before any click";
    // The pane points to the local service, which is gone when this test body ends. The fixture
    // destroys its pane only later, so the pane has to go now.
    m_pane.reset();
}

}  // namespace

}  // namespace booking_pane_test
