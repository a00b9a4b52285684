// The Zoom pane offscreen, over the state's Zoom operations, the network service, the fake Zoom and relay
// and a keyring in memory.
#include "views/settings/zoom_pane.h"
#include "state/zoom_state.h"
#include "support/locale_scopes.h"
#include "support/named_child.h"
#include "views/settings_window.h"
#include "views/style/busy_indicator.h"
#include "views/style/named_colors.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace zoom_pane_test {

namespace {

// T defaults to QWidget, which is enough for asking whether a widget is visible or enabled;
// callers that read text or click name the concrete type. The helpers below use the result without
// a null check, so the name must belong to a widget of that type inside the pane.
template <typename T = QWidget>
T* child(const ZoomPane& pane, const char* name) {
    return namedChild<T>(pane, name);
}

QString text(const ZoomPane& pane, const char* label) {
    return child<QLabel>(pane, label)->text();
}

// isVisible() is true only when the widget and all its ancestors are showing, so a widget inside a
// closed group counts as not shown even if nobody hid it. A check on the widget's own flag alone
// needs isHidden() instead, as the removeButton check in the table test does.
bool shown(const ZoomPane& pane, const char* name) {
    return child(pane, name)->isVisible();
}

bool enabled(const ZoomPane& pane, const char* name) {
    return child(pane, name)->isEnabled();
}

// The press and release are delivered before this returns, so a test can look at what the click
// handler changed at once. Whatever depends on a network answer still has to be waited for.
void click(const ZoomPane& pane, const char* name) {
    QTest::mouseClick(child<QAbstractButton>(pane, name), Qt::LeftButton);
}

// The order is account ID, client ID, client secret; the expected lists in the removal test rely
// on it.
QStringList fields(const ZoomPane& pane) {
    return {pane.zoomAccountId(), pane.zoomClientId(), pane.zoomClientSecret()};
}

// A pane on screen over `zoom`'s state.
std::unique_ptr<ZoomPane> showPane(ZoomState& zoom) {
    // The pane works on the caller's state, so it must go first. The tests hold the pane in a
    // local declared after the state, or beside a fixture that outlives the test body, which gives
    // that order.
    auto pane = std::make_unique<ZoomPane>(*zoom.state);
    pane->resize(1040, 640);
    pane->show();
    return pane;
}

// Deriving from ZoomState lets a test pass *this to showPane and reach rig and state directly.
// GoogleTest builds a new fixture for each test, so stored credentials and sessions don't carry
// over.
class ZoomPaneTest : public ::testing::Test, public ZoomState {
protected:
    // The tests compare English texts. As a member this is set before the test body builds its
    // pane and lasts until after the pane is gone.
    InterfaceLanguage english{QStringLiteral("en")};
};

// A plain TEST, because each row needs a ZoomState of its own, where the fixture would share one
// among the rows.
TEST(ZoomPane, ShowsEachStateOfTheConnection) {
    InterfaceLanguage english{QStringLiteral("en")};
    struct Case {
        const char* name;
        bool userConnection;
        bool credentials;
        QString status;
        QString signIn;
    };
    // With both kinds stored the user connection wins: the last row expects relay.user's address,
    // not s2s.owner's, and the button says Reconnect.
    const QList<Case> cases{
        {"nothing", false, false, "Not connected", "Connect Zoom"},
        {"credentials", false, true, "Connected (s2s.owner@example.com)", "Connect Zoom"},
        {"a user connection", true, false, "Connected (relay.user@example.com)", "Reconnect Zoom"},
        {"both", true, true, "Connected (relay.user@example.com)", "Reconnect Zoom"},
    };
    for (const Case& c : cases) {
        ZoomState zoom;
        // The keyring is filled before the pane is built, so the row tests what a pane finds on
        // opening.
        if (c.credentials) {
            zoom.rig.addStoredApp();
        }
        if (c.userConnection) {
            zoom.rig.storeSession(zoom.rig.zoom.grantSession(QStringLiteral("relay.user@example.com")));
        }
        const std::unique_ptr<ZoomPane> pane = showPane(zoom);
        // The address comes from a request, so the status is awaited first and the checks below
        // read a settled pane. EXPECT rather than ASSERT lets the remaining rows run after a
        // failure.
        EXPECT_TRUE(waitUntil([&] { return text(*pane, "statusText") == c.status; })) << c.name;
        const bool configured = c.userConnection || c.credentials;
        EXPECT_EQ(
            text(*pane, "statusCaption"),
            configured
                ? QStringLiteral("Using the credentials you registered on this computer.")
                : QStringLiteral("Register your own Zoom to create a meeting at the same time as an event."))
            << c.name;
        EXPECT_EQ(child<QAbstractButton>(*pane, "signInButton")->text(), c.signIn) << c.name;
        // Disconnect belongs to the user connection alone. In the credentials row the status is
        // connected, yet this button stays away and only removeButton is offered.
        EXPECT_EQ(shown(*pane, "disconnectButton"), c.userConnection) << c.name;
        // Offered inside the credentials group, open or not.
        EXPECT_EQ(!child(*pane, "removeButton")->isHidden(), configured) << c.name;
        EXPECT_EQ(pane->zoomShowOverride(), c.credentials) << "the group opens for stored credentials";
        EXPECT_EQ(shown(*pane, "credentialsGroup"), c.credentials) << c.name;
        EXPECT_FALSE(shown(*pane, "signInProgress"));
        EXPECT_TRUE(enabled(*pane, "signInButton"));
    }
}

TEST_F(ZoomPaneTest, ShowsTheAccountAsPlainTextAndTheSecretMasked) {
    rig.addStoredApp(QStringLiteral("<b>bold</b>@example.com"));
    const std::unique_ptr<ZoomPane> pane = showPane(*this);
    ASSERT_TRUE(waitUntil([&] { return state->zoomAccountEmail.value().has_value(); }));
    const QLabel* status = child<QLabel>(*pane, "statusText");
    // The format is what proves the point: QLabel::text() returns the same string with its tags
    // whether they are rendered or not, so the next check alone would pass for rich text too.
    EXPECT_EQ(status->textFormat(), Qt::PlainText);
    EXPECT_EQ(status->text(), QStringLiteral("Connected (<b>bold</b>@example.com)"));
    EXPECT_EQ(child<QLabel>(*pane, "zoomError")->textFormat(), Qt::PlainText);
    EXPECT_EQ(child<QLineEdit>(*pane, "clientSecretField")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QLabel>(*pane, "statusCaption")->palette().color(QPalette::WindowText),
              mutedTextColor(pane.get()));
}

TEST_F(ZoomPaneTest, BlankFieldsCanBeSavedAndAreRefusedWithTheValidationText) {
    const std::unique_ptr<ZoomPane> pane = showPane(*this);
    EXPECT_FALSE(shown(*pane, "credentialsGroup"));
    // The spy has to exist before the click, or the one signal expected from it would be missed.
    QSignalSpy opened(pane.get(), &ZoomPane::zoomShowOverrideChanged);
    click(*pane, "credentialsDisclosure");
    EXPECT_EQ(opened.count(), 1);
    EXPECT_TRUE(pane->zoomShowOverride());
    EXPECT_TRUE(shown(*pane, "credentialsGroup"));

    EXPECT_FALSE(enabled(*pane, "saveButton")) << "every field empty";
    // One space goes into each of the first two fields. Saving stays disabled until the third has
    // content as well, and spaces count as content for the button though not for the validation
    // after the click.
    QTest::keyClicks(child(*pane, "accountIdField"), QStringLiteral(" "));
    QTest::keyClicks(child(*pane, "clientIdField"), QStringLiteral(" "));
    EXPECT_FALSE(enabled(*pane, "saveButton"));
    QTest::keyClicks(child(*pane, "clientSecretField"), QStringLiteral("  "));
    EXPECT_TRUE(enabled(*pane, "saveButton")) << "tested as typed";
    click(*pane, "saveButton");
    ASSERT_TRUE(waitUntil([&] { return !pane->zoomTesting(); }));
    EXPECT_EQ(pane->zoomError(), QStringLiteral("Enter the Account ID, Client ID and Client Secret."));
    EXPECT_TRUE(shown(*pane, "zoomError"));
    EXPECT_EQ(text(*pane, "zoomError"), *pane->zoomError());
    EXPECT_EQ(child<QLabel>(*pane, "zoomError")->palette().color(QPalette::WindowText),
              namedColor(NamedColor::systemRed, pane.get()));
    // Refused values must not reach the keyring.
    EXPECT_EQ(rig.item(NetworkZoomService::kCredentialsAccount), std::nullopt);
}

TEST_F(ZoomPaneTest, WhileATestRunsBothButtonsWaitAndBothIndicatorsTurn) {
    // The fake knows these credentials, so the first save fails only through the scripted answer
    // and the second can succeed with the same input.
    rig.zoom.addServerToServerApp(QStringLiteral("acct"), QStringLiteral("cid"), QStringLiteral("secret"),
                                  QStringLiteral("owner@example.com"));
    ScriptedResponse slow;
    // Long enough for the checks on the running test to finish before the answer arrives.
    slow.delayMs = 1500;
    // The final 1 limits the scripted answer to one request; the second save gets the ordinary
    // token.
    rig.zoom.failPath("POST", "/oauth/token", slow, 1);
    const std::unique_ptr<ZoomPane> pane = showPane(*this);
    pane->setZoomShowOverride(true);
    QTest::keyClicks(child(*pane, "accountIdField"), QStringLiteral("acct"));
    QTest::keyClicks(child(*pane, "clientIdField"), QStringLiteral("cid"));
    QTest::keyClicks(child(*pane, "clientSecretField"), QStringLiteral("secret"));
    click(*pane, "saveButton");

    // Nothing is waited for here: the click itself must mark the test as running, before any
    // answer. Saving and signing in share that mark, so saving also holds back the sign-in button.
    EXPECT_TRUE(pane->zoomTesting());
    EXPECT_FALSE(enabled(*pane, "saveButton"));
    EXPECT_FALSE(enabled(*pane, "signInButton"));
    EXPECT_TRUE(shown(*pane, "saveProgress"));
    EXPECT_TRUE(shown(*pane, "signInProgress"));
    EXPECT_TRUE(child<BusyIndicator>(*pane, "signInProgress")->isSpinning());

    // The slow answer was an empty 200: the test fails and says why; the credentials stay stored.
    ASSERT_TRUE(waitUntil([&] { return !pane->zoomTesting(); }));
    EXPECT_TRUE(enabled(*pane, "saveButton"));
    EXPECT_TRUE(enabled(*pane, "signInButton"));
    EXPECT_FALSE(shown(*pane, "saveProgress"));
    EXPECT_FALSE(shown(*pane, "signInProgress"));
    EXPECT_EQ(pane->zoomError(), QStringLiteral("Zoom response could not be read: access_token, expires_in"));
    // Credentials are stored but no account answered, so the status has no address in brackets.
    EXPECT_EQ(text(*pane, "statusText"), QStringLiteral("Connected"));

    // Tested again: the account shows.
    click(*pane, "saveButton");
    ASSERT_TRUE(waitUntil([&] { return !pane->zoomTesting(); }));
    EXPECT_EQ(pane->zoomError(), std::nullopt);
    EXPECT_EQ(text(*pane, "statusText"), QStringLiteral("Connected (owner@example.com)"));
}

TEST_F(ZoomPaneTest, RemovingEmptiesTheFieldsLeavesTheGroupOpenAndTheSignInInPlace) {
    rig.addStoredApp();
    rig.storeSession(rig.zoom.grantSession(QStringLiteral("relay.user@example.com")));
    const std::unique_ptr<ZoomPane> pane = showPane(*this);
    ASSERT_TRUE(waitUntil([&] { return text(*pane, "statusText") == "Connected (relay.user@example.com)"; }));
    // The pane filled these from the stored app, which makes the empty fields after removal a real
    // change.
    EXPECT_EQ(fields(*pane), (QStringList{"acct-Xy12", "s2sClientId", "s2s-client-secret-value"}));

    click(*pane, "removeButton");
    ASSERT_TRUE(waitUntil([&] { return text(*pane, "statusText") == QStringLiteral("Connected"); }))
        << "the sign-in still counts after the refresh";
    EXPECT_EQ(fields(*pane), (QStringList{"", "", ""}));
    // Removing doesn't fold the group, although a new pane without stored credentials would start
    // with it closed.
    EXPECT_TRUE(pane->zoomShowOverride());
    EXPECT_TRUE(shown(*pane, "credentialsGroup"));
    // Credentials and session are kept apart: removal deletes the first and leaves the second,
    // which is why Disconnect is still offered.
    EXPECT_EQ(rig.item(NetworkZoomService::kCredentialsAccount), std::nullopt);
    EXPECT_TRUE(rig.session());
    EXPECT_TRUE(shown(*pane, "disconnectButton"));

    // Only now is nothing left. Had the credentials still been stored, the status would have
    // stayed connected after this click.
    click(*pane, "disconnectButton");
    ASSERT_TRUE(waitUntil([&] { return text(*pane, "statusText") == QStringLiteral("Not connected"); }));
    EXPECT_FALSE(shown(*pane, "disconnectButton"));
    EXPECT_EQ(child<QAbstractButton>(*pane, "signInButton")->text(), QStringLiteral("Connect Zoom"));
}

TEST_F(ZoomPaneTest, AfterASignInThePaneShowsWhoseZoomWasConnected) {
    const std::unique_ptr<ZoomPane> pane = showPane(*this);
    click(*pane, "signInButton");
    // The browser opens some time after the click, and last() below needs a non-empty list, so a
    // failed wait must end the test.
    ASSERT_TRUE(waitUntil([&] { return !rig.browser.opened().isEmpty(); }));
    // Plays the user's part in the browser, following the redirects until the sign-in is complete.
    browseFollowingRedirects(rig.browser.opened().last());
    ASSERT_TRUE(waitUntil([&] {
        return text(*pane, "statusText") == QStringLiteral("Connected (zoom.user@example.com)");
    })) << text(*pane, "statusText").toStdString();
    EXPECT_TRUE(shown(*pane, "disconnectButton"));
}

TEST_F(ZoomPaneTest, AFailedSignInShowsItsTextBesideTheButton) {
    // Declared before the pane, so it holds while the pane is built, during the sign-in and until
    // the pane is destroyed.
    ScopedEnvironmentVariable withoutRelay{"DAYMOSAIC_ZOOM_RELAY_URL", QString()};
    const std::unique_ptr<ZoomPane> pane = showPane(*this);
    click(*pane, "signInButton");
    ASSERT_TRUE(waitUntil([&] { return pane->zoomConnectError().has_value() && !pane->zoomTesting(); }));
    const QString expected =
        QStringLiteral("This build has no Zoom sign-in service. Register credentials by hand instead.");
    EXPECT_EQ(pane->zoomConnectError(), expected);
    EXPECT_TRUE(shown(*pane, "zoomConnectError")) << "with the credentials' group closed";
    EXPECT_EQ(text(*pane, "zoomConnectError"), expected);
    EXPECT_EQ(pane->zoomError(), std::nullopt) << "the credentials' own error stays for their save";
    // Opening the group must not bring up the credentials' error label, since the failure belongs
    // to the sign-in.
    pane->setZoomShowOverride(true);
    EXPECT_FALSE(shown(*pane, "zoomError"));
}

TEST_F(ZoomPaneTest, WhatTheAccountAnswersAfterThePaneIsHiddenIsDropped) {
    rig.addStoredApp();
    ScriptedResponse slow;
    slow.delayMs = 300;
    rig.zoom.failPath("GET", "/v2/users/me", slow, 1);
    const std::unique_ptr<ZoomPane> pane = showPane(*this);
    // Two requests received means the account lookup is under way but its answer is still held
    // back, so hiding the pane now falls between the two.
    ASSERT_TRUE(rig.zoom.http().waitForRequests(2));  // the token, then the account
    pane->hide();
    // Twice the 300 ms delay, with the event loop running, so the late answer has had its chance
    // to be handled.
    QTest::qWait(600);  // the account's answer comes meanwhile
    EXPECT_EQ(state->zoomAccountEmail.value(), std::nullopt);

    // Showing the pane asks again. The scripted delay was for one request only, so this lookup
    // gets the normal answer.
    pane->show();
    EXPECT_TRUE(waitUntil(
        [&] { return state->zoomAccountEmail.value() == QStringLiteral("s2s.owner@example.com"); }));
}

TEST_F(ZoomPaneTest, IsTheSettingsWindowsZoomTab) {
    SettingsWindow window(*state);
    // Index 3 is the fourth tab; pane() and tabText() must agree on that position, so reordering
    // the tabs means changing both.
    QWidget* tab = window.pane(3);
    EXPECT_EQ(window.tabs().tabText(3), QStringLiteral("Zoom"));
    EXPECT_NE(qobject_cast<ZoomPane*>(tab), nullptr);
    EXPECT_EQ(tab->objectName(), QStringLiteral("zoom"));
}

}  // namespace

}  // namespace zoom_pane_test
