// The state's Zoom operations over the network service, the fake Zoom and relay and a keyring in memory:
// what each one leaves in the published state, and the meeting a draft asks for.
#include "services/google_calendar_api.h"
#include "state/zoom_state.h"
#include "support/await_task.h"
#include "support/locale_scopes.h"
#include "support/zoom_rig.h"

#include <QJsonObject>
#include <QTimeZone>

#include <functional>

namespace zoom_operations_test {

namespace {

// These two stand for whatever an earlier operation published. Each table row starts from them, so
// an operation that leaves a value alone is told apart from one that clears it.
const QString kEarlierEmail = QStringLiteral("earlier@example.com");
const QString kEarlierError = QStringLiteral("an earlier error");
// Expected both when nothing is stored to connect with and when the stored session is refused.
const QString kLost = QStringLiteral(
    "The connection to Zoom has expired, so the event is saved without a Zoom meeting. Reconnect Zoom in "
    "Settings.");

// A hand-off of the relay for a sign-in of `email` that began with the given challenge.
std::function<QString(ZoomState&, QString)> handoffOf(const QString& email) {
    // The address is captured by copy because the returned function outlives the argument, which
    // is often a temporary in the table below.
    return
        [email](ZoomState& t, const QString& challenge) { return t.rig.zoom.issueHandoff(email, challenge); };
}

// Deriving from ZoomState lets the test bodies use the state, the rig and the draft helper
// directly, with a new set for each test.
class ZoomOperationsTest : public ::testing::Test, public ZoomState {
protected:
    InterfaceLanguage english{QStringLiteral("en")};
};

// Unchanged values are written as std::nullopt in the expectations.
struct Effect {
    const char* name;
    // Written straight into the published flag, whatever setUp stored. "refresh" starts at false
    // with an app in place, so the expected true can only come from the operation.
    bool configuredBefore;
    // May be empty. It runs before the earlier values are planted, so it prepares the rig and not
    // the published state.
    std::function<void(ZoomState&)> setUp;
    // Gives back the operation's own error text, or none on success. Operations without such a
    // result return none too, and their failures show only in the published error.
    std::function<std::optional<QString>(ZoomState&)> run;
    std::optional<QString> returned;
    // Has no "unchanged" form: a row whose operation leaves the flag alone repeats
    // configuredBefore here.
    bool configured;
    // Two levels: an empty outer value means the earlier address stays, while an outer value
    // holding an empty inner one, written std::optional<QString>(), means the address was cleared.
    std::optional<std::optional<QString>> email;  // none: unchanged
    // One level only, so a row can expect a new message or the earlier one, but not a cleared one.
    std::optional<QString> error;                 // none: unchanged
};

// Each row gets its own ZoomState, is prepared, has the earlier values planted, runs one operation
// and is then compared on the returned text and the three published values.
TEST(ZoomOperations, EachOperationLeavesThePublishedStateAsItsTableSays) {
    InterfaceLanguage english{QStringLiteral("en")};
    const auto withApp = [](ZoomState& t) { t.rig.addStoredApp(); };
    const auto withSession = [](ZoomState& t) {
        t.rig.storeSession(t.rig.zoom.grantSession(QStringLiteral("relay.user@example.com")));
    };
    // The returned draft is dropped here, since these rows look only at the published state. The
    // draft itself is checked in the last test.
    const auto meeting = [](ZoomState& t) {
        const EventDraft asked =
            ZoomState::draft(QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc().addSecs(1800));
        awaitTask(t.state->addZoomMeeting(asked, true));
        return std::optional<QString>();
    };
    // The whole text counts: status code and response body are both passed on to the caller.
    const QString invalidClient = QStringLiteral(
        R"(Zoom API error (400): {"error":"invalid_client","reason":"Invalid client_id or client_secret"})");
    const QList<Effect> effects{
        {"refresh", false, withApp,
         [](ZoomState& t) {
             // Only the flag is expected to change; the earlier address and error survive a
             // refresh.
             awaitTask(t.state->refreshZoomStatus());
             return std::optional<QString>();
         },
         std::nullopt, true, std::nullopt, std::nullopt},
        {"connect, success",
         false,
         {},
         [](ZoomState& t) { return t.signInThroughTheBrowser(true); },
         std::nullopt,
         true,
         std::optional<QString>(QStringLiteral("zoom.user@example.com")),
         std::nullopt},
        {"connect, failure",
         true,
         {},
         [](ZoomState& t) { return t.signInThroughTheBrowser(false); },
         QStringLiteral("The server response was not valid: oauth error: access_denied"),
         false,
         std::nullopt,
         std::nullopt},
        {"hand-off, success",
         false,
         {},
         [](ZoomState& t) { return t.handOverThroughTheAddress(handoffOf(QStringLiteral("h@example.com"))); },
         std::nullopt,
         true,
         std::optional<QString>(QStringLiteral("h@example.com")),
         std::nullopt},
        {"hand-off, success, account unreadable", false,
         [](ZoomState& t) {
             // The sign-in itself still succeeds when the account can't be read. The address then
             // becomes empty, so the earlier account's address is not left beside a new
             // connection.
             t.rig.zoom.failPath("GET", "/api/zoom/me", ScriptedResponse{503, "busy"});
         },
         [](ZoomState& t) { return t.handOverThroughTheAddress(handoffOf(QStringLiteral("h@example.com"))); },
         std::nullopt, true, std::optional<QString>(), std::nullopt},
        {"hand-off, failure", false, withApp,
         [](ZoomState& t) {
             // A hand-off the relay never issued. The flag still goes from false to true, because
             // the stored app is found even though the sign-in failed.
             return t.handOverThroughTheAddress(
                 [](ZoomState&, const QString&) { return QStringLiteral("unknown"); });
         },
         QStringLiteral(R"(Zoom API error (400): {"error":"invalid_grant"})"), true, std::nullopt,
         std::nullopt},
        {"hand-off, keyring refuses", false,
         [](ZoomState& t) {
             // The app goes in while the keyring still accepts saves. The flag is expected to stay
             // at the planted false, although a refresh with the same app would turn it to true.
             t.rig.addStoredApp();
             t.rig.keyring.setRefusesSaves(true);
         },
         [](ZoomState& t) { return t.handOverThroughTheAddress(handoffOf(QStringLiteral("h@example.com"))); },
         QStringLiteral("The keyring operation failed."), false, std::nullopt, std::nullopt},
        {"disconnect, credentials stay", false,
         [&](ZoomState& t) {
             // With both an app and a session stored, disconnecting clears the address, but the
             // app alone keeps Zoom configured.
             withApp(t);
             withSession(t);
         },
         [](ZoomState& t) {
             awaitTask(t.state->disconnectZoom());
             return std::optional<QString>();
         },
         std::nullopt, true, std::optional<QString>(), std::nullopt},
        {"disconnect, nothing else", true, withSession,
         [](ZoomState& t) {
             // With no app to fall back on, the same call takes the flag from true to false.
             awaitTask(t.state->disconnectZoom());
             return std::optional<QString>();
         },
         std::nullopt, false, std::optional<QString>(), std::nullopt},
        {"save, a blank text",
         false,
         {},
         [](ZoomState& t) {
             // A space and a tab count as blank. The call ends with the message and leaves the
             // published values as they were.
             return awaitTask(t.state->saveZoomCredentials(QStringLiteral("a"), QStringLiteral("c"),
                                                           QStringLiteral(" \t")));
         },
         QStringLiteral("Enter the Account ID, Client ID and Client Secret."),
         false,
         std::nullopt,
         std::nullopt},
        {"save, test succeeds", false,
         [](ZoomState& t) {
             // Registered with the fake under the bare texts, so the padded ones saved below pass
             // their test only if they are trimmed first.
             t.rig.zoom.addServerToServerApp(QStringLiteral("acct"), QStringLiteral("cid"),
                                             QStringLiteral("secret"), QStringLiteral("owner@example.com"));
         },
         [](ZoomState& t) {
             return awaitTask(t.state->saveZoomCredentials(
                 QStringLiteral(" acct\n"), QStringLiteral("\tcid "), QStringLiteral("secret\r\n")));
         },
         std::nullopt, true, std::optional<QString>(QStringLiteral("owner@example.com")), std::nullopt},
        {"save, test fails",
         false,
         {},
         [](ZoomState& t) {
             // A failed test does not undo the save: the flag becomes true and the address empty.
             // The reason goes to the caller, not into the published error.
             return awaitTask(t.state->saveZoomCredentials(QStringLiteral("acct"), QStringLiteral("cid"),
                                                           QStringLiteral("wrong")));
         },
         invalidClient,
         true,
         std::optional<QString>(),
         std::nullopt},
        {"save, keyring refuses", false, [](ZoomState& t) { t.rig.keyring.setRefusesSaves(true); },
         [](ZoomState& t) {
             // Unlike a failed test, a failed save leaves the flag and the address untouched.
             return awaitTask(t.state->saveZoomCredentials(QStringLiteral("acct"), QStringLiteral("cid"),
                                                           QStringLiteral("s")));
         },
         QStringLiteral("The keyring operation failed."), false, std::nullopt, std::nullopt},
        {"remove, a session remains", true, withSession,
         [](ZoomState& t) {
             // The flag and the address are expected to be cleared even though a session was
             // stored beforehand.
             awaitTask(t.state->removeZoomCredentials());
             return std::optional<QString>();
         },
         std::nullopt, false, std::optional<QString>(), std::nullopt},
        {"meeting, not wanted",
         true,
         {},
         [](ZoomState& t) {
             // Nothing is stored to connect with, yet no error appears: an unwanted meeting needs
             // no connection. The "connection lost" row has the same start but wants the meeting.
             awaitTask(t.state->addZoomMeeting(EventDraft(), false));
             return std::optional<QString>();
         },
         std::nullopt,
         true,
         std::nullopt,
         std::nullopt},
        {"meeting, success", false, withSession, meeting, std::nullopt, false, std::nullopt, std::nullopt},
        {"meeting, connection lost", true, {}, meeting, std::nullopt, false, std::optional<QString>(), kLost},
        {"meeting, session refused", true,
         [](ZoomState& t) { t.rig.storeSession(QStringLiteral("revoked")); }, meeting, std::nullopt, false,
         std::optional<QString>(), kLost},
        {"meeting, another failure", true,
         [&](ZoomState& t) {
             withSession(t);
             // A server error is not a lost connection, so the flag and the address stay and only
             // the message changes.
             t.rig.zoom.failPath("POST", "/api/zoom/meetings", ScriptedResponse{500, "busy"});
         },
         meeting, std::nullopt, true, std::nullopt,
         QStringLiteral(
             "The Zoom meeting could not be created, so the event is saved without it: Zoom API error "
             "(500): busy")},
    };
    for (const Effect& effect : effects) {
        ZoomState test;
        // Calling an empty std::function would throw std::bad_function_call.
        if (effect.setUp) {
            effect.setUp(test);
        }
        // Planted after setUp, so that nothing done there can replace the starting values.
        test.state->zoomConfigured = effect.configuredBefore;
        test.state->zoomAccountEmail = kEarlierEmail;
        test.state->errorMessage = kEarlierError;

        // The operation runs inside this check, so it has to stay ahead of the three that read its
        // results.
        EXPECT_EQ(effect.run(test), effect.returned) << effect.name;
        EXPECT_EQ(test.state->zoomConfigured.value(), effect.configured) << effect.name;
        // value_or unwraps only the outer level, so an expected empty address is compared as empty
        // and not replaced by the earlier one.
        EXPECT_EQ(test.state->zoomAccountEmail.value(), effect.email.value_or(kEarlierEmail)) << effect.name;
        EXPECT_EQ(test.state->errorMessage.value(), effect.error.value_or(kEarlierError)) << effect.name;
    }
}

TEST_F(ZoomOperationsTest, SavedCredentialsAreTrimmedAndStayWhenTheirTestFails) {
    // The fake knows no such app: the test fails.
    EXPECT_TRUE(awaitTask(state->saveZoomCredentials(QStringLiteral(" acct \n"), QStringLiteral("c i d"),
                                                     QStringLiteral("\tsecret\n"))));
    // Only the ends are trimmed: the spaces inside "c i d" are kept.
    EXPECT_EQ(awaitTask(rig.service.storedCredentials()),
              (ZoomCredentials{QStringLiteral("acct"), QStringLiteral("c i d"), QStringLiteral("secret")}));

    // Nothing stored for a blank text.
    EXPECT_TRUE(awaitTask(
        state->saveZoomCredentials(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("   "))));
    // The secret from the first save is still there, so the refused save did not overwrite it.
    EXPECT_EQ(awaitTask(rig.service.storedCredentials())->clientSecret, QStringLiteral("secret"));
}

TEST_F(ZoomOperationsTest, AMeetingIsAsLongAsTheEventAndItsJoinTextGoesIntoTheNotes) {
    rig.storeSession(rig.zoom.grantSession(QStringLiteral("u@example.com")));
    const QDateTime start(QDate(2024, 6, 3), QTime(1, 0), QTimeZone::utc());
    struct Case {
        const char* name;
        EventDraft draft;
        // The length expected in the request: whole minutes, rounded down, and at least 15. 1799
        // seconds give 29, while 600 and -600 seconds both give 15.
        int minutes;
    };
    // Three days would be 4320 minutes; an all-day event asks for 60 instead.
    EventDraft allDay = draft(start, start.addDays(3));
    allDay.isAllDay = true;
    const QList<Case> cases{
        {"10 minutes", draft(start, start.addSecs(600)), 15},
        {"90 minutes", draft(start, start.addSecs(5400)), 90},
        {"29:59", draft(start, start.addSecs(1799)), 29},
        {"ends before it starts", draft(start, start.addSecs(-600)), 15},
        {"three days all day", allDay, 60},
    };
    for (const Case& c : cases) {
        const EventDraft made = awaitTask(state->addZoomMeeting(c.draft, true));
        // Read after the await, when the newest meeting is the one this case has just created.
        const FakeZoomServer::Meeting& meeting = rig.zoom.meetings().last();
        EXPECT_EQ(meeting.request.value("duration").toInt(), c.minutes) << c.name;
        // The zone comes from the state's setting, not from the UTC start time of the draft.
        EXPECT_EQ(meeting.request.value("timezone").toString(), state->timeZoneIdentifier.value());
        EXPECT_EQ(meeting.request.value("topic").toString(), QStringLiteral("Planning"));
        // These drafts have no notes, so the join text must be the entire description. The link
        // and the number are rebuilt from the id the fake gave out.
        EXPECT_EQ(
            made.description,
            zoomJoinText(ZoomMeeting{QStringLiteral("https://us05web.zoom.us/j/%1?pwd=fake").arg(meeting.id),
                                     QString::number(meeting.id), QStringLiteral("x7Yq2p")}))
            << c.name;
        // A draft without private properties falls back to an empty map, so a missing id fails the
        // comparison instead of throwing.
        EXPECT_EQ(
            made.privateProps.value_or(QMap<QString, QString>()).value(GoogleCalendarAPI::kZoomMeetingIdKey),
            QString::number(meeting.id));
        EXPECT_EQ(made.start, c.draft.start);
        EXPECT_EQ(made.summary, c.draft.summary);
    }

    const EventDraft withNotes =
        awaitTask(state->addZoomMeeting(draft(start, start.addSecs(3600), "Agenda"), true));
    // Existing notes come first, with a blank line between them and the join text.
    EXPECT_TRUE(withNotes.description->startsWith(QStringLiteral("Agenda\n\nJoin the Zoom meeting\n")));
    EXPECT_EQ(state->errorMessage.value(), std::nullopt);
}

}  // namespace

}  // namespace zoom_operations_test
