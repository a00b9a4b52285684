// Meetings and the account through the relay and directly with server-to-server credentials, against the
// fake Zoom and relay; and the texts a meeting leaves in an event's notes.
#include "foundation/locale_settings.h"
#include "support/await_task.h"
#include "support/locale_scopes.h"
#include "support/settable_clock.h"
#include "support/zoom_rig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace zoom_meetings_test {

namespace {

// In New York the same moment is 21:30 on 2 June, so there a wrong conversion shows in the date as
// well as in the hour.
const QDateTime kStart(QDate(2024, 6, 3), QTime(1, 30), QTimeZone::utc());  // 10:30 in Tokyo

// The clock is declared above the rig, so it exists before the service is built and outlives it.
// Each test starts with a new rig, with no session, credentials or cached token from another.
class ZoomMeetingsTest : public ::testing::Test {
protected:
    // Gives an empty object when nothing was sent, so a test fails on its comparison instead of
    // calling last() on an empty list.
    QJsonObject lastMeetingRequest(const QString& path) const {
        const QList<RecordedRequest> requests = rig.zoom.requestsTo("POST", path);
        return requests.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(requests.last().body).object();
    }

    InterfaceLanguage english{QStringLiteral("en")};
    SettableClock clock{QDateTime(QDate(2024, 6, 1), QTime(0, 0), QTimeZone::utc())};
    ZoomRig rig;
};

TEST_F(ZoomMeetingsTest, DirectlyAMeetingCostsOneTokenWhileMoreThanAMinuteOfItIsLeft) {
    const ZoomCredentials app = rig.addStoredApp();
    const ZoomMeeting meeting = awaitTask(
        rig.service.createMeeting(QStringLiteral("Review"), kStart, 45, QStringLiteral("Asia/Tokyo")));
    // Zoom sends the number as a JSON integer; the meeting keeps it as text.
    EXPECT_EQ(meeting.meetingID, QStringLiteral("85012345678"));
    EXPECT_EQ(meeting.joinURL, QStringLiteral("https://us05web.zoom.us/j/85012345678?pwd=fake"));
    EXPECT_EQ(meeting.passcode, QStringLiteral("x7Yq2p"));

    // The token request: the account in the query, the app in Basic authentication, no body.
    const QList<RecordedRequest> tokens = rig.zoom.requestsTo("POST", "/oauth/token");
    // Guards the first() calls below, and shows that creating a meeting asks for exactly one
    // token.
    ASSERT_EQ(tokens.size(), 1);
    EXPECT_EQ(tokens.first().target,
              QByteArray("/oauth/token?grant_type=account_credentials&account_id=acct-Xy12"));
    // HTTP Basic authentication: the id and the secret joined by a colon, then Base64.
    EXPECT_EQ(tokens.first().header("Authorization"),
              "Basic " + (app.clientId + ":" + app.clientSecret).toUtf8().toBase64());
    EXPECT_EQ(tokens.first().header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    EXPECT_TRUE(tokens.first().body.isEmpty());

    // start_time is the wall clock in the given zone, without an offset: 01:30 UTC plus nine hours
    // is 10:30. It only means the right moment together with the timezone member, so the two must
    // be sent together.
    EXPECT_EQ(lastMeetingRequest("/v2/users/me/meetings"),
              (QJsonObject{
                  {"topic", "Review"},
                  {"type", 2},
                  {"start_time", "2024-06-03T10:30:00"},
                  {"duration", 45},
                  {"timezone", "Asia/Tokyo"},
                  {"settings",
                   QJsonObject{{"join_before_host", true}, {"waiting_room", false}, {"approval_type", 2}}}}));
    // The meeting request carries the token just issued, not the Basic header of the token
    // request.
    EXPECT_EQ(rig.zoom.requestsTo("POST", "/v2/users/me/meetings").last().header("Authorization"),
              "Bearer " + rig.zoom.accessTokensIssued().first().toUtf8());

    // Reused with 61 seconds left, fetched anew with 59 left.
    clock.advance(FakeZoomServer::kExpiresInSeconds - 61);
    awaitTask(rig.service.fetchAccountEmail());
    // The address is fetched with the token that createMeeting obtained, so the cache is shared
    // between operations.
    EXPECT_EQ(rig.zoom.accessTokensIssued().size(), 1);
    // Two seconds take the time left from 61 to 59, across the one-minute limit. The token itself
    // has not run out yet, but it must already be replaced.
    clock.advance(2);
    EXPECT_EQ(awaitTask(rig.service.fetchAccountEmail()), QStringLiteral("s2s.owner@example.com"));
    EXPECT_EQ(rig.zoom.accessTokensIssued().size(), 2);
}

TEST_F(ZoomMeetingsTest, ASessionWinsOverCredentialsAndSendsTheRelaysBody) {
    rig.addStoredApp();
    // Both kinds of connection are now usable, so the checks below show which one is chosen.
    rig.storeSession(rig.zoom.grantSession(QStringLiteral("relay.user@example.com")));
    const ZoomMeeting meeting = awaitTask(
        rig.service.createMeeting(QStringLiteral("Sync"), kStart, 10, QStringLiteral("America/New_York")));
    // The relay's body has no type and no settings, unlike the direct one. The 10 minutes asked
    // for are raised to 15, and the start falls on the evening before in New York.
    EXPECT_EQ(lastMeetingRequest("/api/zoom/meetings"), (QJsonObject{{"topic", "Sync"},
                                                                     {"start_time", "2024-06-02T21:30:00"},
                                                                     {"duration", 15},
                                                                     {"timezone", "America/New_York"}}));
    // The owner is the user of the session, which shows that the meeting was not made with the
    // app's account.
    EXPECT_EQ(rig.zoom.meetings().value(meeting.meetingID.toLongLong()).owner,
              QStringLiteral("relay.user@example.com"));
    EXPECT_EQ(awaitTask(rig.service.fetchAccountEmail()), QStringLiteral("relay.user@example.com"));
    awaitTask(rig.service.deleteMeeting(meeting.meetingID));
    EXPECT_TRUE(rig.zoom.meetings().isEmpty());
    // Checked last, so it covers creating, reading the address and deleting: none of the three
    // touched the credentials.
    EXPECT_TRUE(rig.zoom.accessTokensIssued().isEmpty()) << "no token asked for";
    EXPECT_TRUE(rig.zoom.requestsTo("POST", "/v2/users/me/meetings").isEmpty());
}

TEST_F(ZoomMeetingsTest, TopicDurationAndZoneAreSentAsTheRulesSay) {
    rig.storeSession(rig.zoom.grantSession(QStringLiteral("u@example.com")));
    struct Case {
        QString topic;
        int minutes;
        QString zone;
        QString sentTopic;
        int sentMinutes;
        QString sentStart;
    };
    // An unknown zone falls back to the zone of the machine, so this expected value has to be
    // worked out where the test runs.
    const QString systemWallClock =
        kStart.toTimeZone(QTimeZone::systemTimeZone()).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    // Only an empty topic gets the default; three spaces are sent as they are. 15 minutes is a
    // lower limit and not a step: 0, -5 and 14 become 15, but 16 stays 16. Berlin is two hours
    // ahead of UTC in June, hence 03:30.
    const QList<Case> cases{
        {QString(), 0, "Asia/Tokyo", "Zoom meeting", 15, "2024-06-03T10:30:00"},
        {"   ", -5, "Asia/Tokyo", "   ", 15, "2024-06-03T10:30:00"},
        {"a", 14, "UTC", "a", 15, "2024-06-03T01:30:00"},
        {"b", 16, "Europe/Berlin", "b", 16, "2024-06-03T03:30:00"},
        {"c", 60, "Mars/Olympus_Mons", "c", 60, systemWallClock},
    };
    for (const Case& c : cases) {
        awaitTask(rig.service.createMeeting(c.topic, kStart, c.minutes, c.zone));
        const QJsonObject sent = lastMeetingRequest("/api/zoom/meetings");
        EXPECT_EQ(sent.value("topic").toString(), c.sentTopic);
        EXPECT_EQ(sent.value("duration").toInt(), c.sentMinutes) << c.minutes;
        EXPECT_EQ(sent.value("start_time").toString(), c.sentStart) << c.zone.toStdString();
        // Holds for the unknown zone too: only the start time falls back, not the name that is
        // sent.
        EXPECT_EQ(sent.value("timezone").toString(), c.zone) << "the identifier as passed";
    }
    // Laid over the English of the fixture until the test ends. The default topic has to follow
    // the language at the time of the call, with the same service object.
    InterfaceLanguage japanese{QStringLiteral("ja")};
    awaitTask(rig.service.createMeeting(QString(), kStart, 30, QStringLiteral("Asia/Tokyo")));
    EXPECT_EQ(lastMeetingRequest("/api/zoom/meetings").value("topic").toString(),
              QStringLiteral("Zoomミーティング"));
}

TEST_F(ZoomMeetingsTest, WithoutAConnectionEveryOperationIsNotConfigured) {
    // Credentials are stored, but the empty secret makes them incomplete, so they must count as no
    // connection.
    rig.storeCredentials({QStringLiteral("a"), QStringLiteral("c"), QString()});
    // Generic because the three operations return tasks of different types. The task is moved on
    // into awaitTask.
    const auto expectNotConfigured = [](auto task) {
        try {
            awaitTask(std::move(task));
            ADD_FAILURE() << "it succeeded";
        } catch (const ZoomError& error) {
            EXPECT_EQ(error.kind(), ZoomError::Kind::notConfigured);
        }
    };
    expectNotConfigured(rig.service.fetchAccountEmail());
    expectNotConfigured(rig.service.createMeeting(QStringLiteral("x"), kStart, 30, QStringLiteral("UTC")));
    expectNotConfigured(rig.service.deleteMeeting(QStringLiteral("85012345678")));
    // The operations are refused before anything is sent, so not even a token request may appear
    // in the log.
    EXPECT_TRUE(rig.zoom.http().requests().isEmpty());
}

TEST_F(ZoomMeetingsTest, DeletionSendsOnlyDigitsAndCountsAMissingMeetingAsDeleted) {
    rig.addStoredApp();
    const qint64 id = rig.zoom.addMeeting(QStringLiteral("s2s.owner@example.com"));
    // Whatever surrounds the number never reaches the path.
    awaitTask(rig.service.deleteMeeting(QStringLiteral("../%1?x=y").arg(id)));
    // The path must hold the bare number: from "../<id>?x=y" neither the dots and the slash nor
    // the query may remain.
    EXPECT_EQ(rig.zoom.requestsTo("DELETE", QStringLiteral("/v2/meetings/%1").arg(id)).size(), 1);
    EXPECT_TRUE(rig.zoom.meetings().isEmpty());

    // Gone already: 404 counts as deleted. Refused: 403 fails.
    EXPECT_NO_THROW(awaitTask(rig.service.deleteMeeting(QString::number(id))));
    // Unlike the 404, a 403 means that the meeting still exists, so the caller has to hear of it.
    rig.zoom.failPath("DELETE", "/v2/meetings/123",
                      ScriptedResponse{403, R"({"code":200,"message":"No permission."})"});
    try {
        awaitTask(rig.service.deleteMeeting(QStringLiteral("123")));
        ADD_FAILURE();
    } catch (const ZoomError& error) {
        EXPECT_EQ(error.kind(), ZoomError::Kind::http);
        EXPECT_EQ(error.status(), 403);
    }

    // No digit at all (also through the relay): nothing is sent.
    const qsizetype before = rig.zoom.http().requests().size();
    // Ends without an error although nothing was deleted; the count taken above is what shows that
    // no request was made.
    awaitTask(rig.service.deleteMeeting(QStringLiteral("abc")));
    // From here on the session takes precedence, so the remaining deletions go through the relay.
    rig.storeSession(rig.zoom.grantSession(QStringLiteral("u@example.com")));
    awaitTask(rig.service.deleteMeeting(QStringLiteral("١٢٣")));  // Arabic-Indic digits are not ASCII
    EXPECT_EQ(rig.zoom.http().requests().size(), before);
    const qint64 relayed = rig.zoom.addMeeting(QStringLiteral("u@example.com"));
    awaitTask(rig.service.deleteMeeting(QStringLiteral("%1-x").arg(relayed)));
    // The relay path gets the same treatment: "-x" is dropped and only the number follows the last
    // slash.
    EXPECT_EQ(rig.zoom.requestsTo("DELETE", QStringLiteral("/api/zoom/meetings/%1").arg(relayed)).size(), 1);
}

TEST_F(ZoomMeetingsTest, AnAccountWithoutAnAddressReadsAsConnected) {
    rig.addStoredApp();
    rig.zoom.setHidesEmail(true);
    // An answer without an address is no failure: the caller gets a text to show instead.
    EXPECT_EQ(awaitTask(rig.service.fetchAccountEmail()), QStringLiteral("Connected"));
    InterfaceLanguage japanese{QStringLiteral("ja")};
    // The same service gives the other text as soon as the language changes, so it must not be
    // kept from the first call.
    EXPECT_EQ(awaitTask(rig.service.fetchAccountEmail()), QStringLiteral("接続済み"));
}

// --- Meeting answers and texts ---------------------------------------------------------------------------

TEST(ZoomMeetingAnswer, IsReadStrictly) {
    InterfaceLanguage english{QStringLiteral("en")};
    struct Case {
        QByteArray body;
        // An absent number reads as an empty meetingID, while an absent password stays
        // std::nullopt, so the two are told apart differently.
        std::optional<ZoomMeeting> meeting;  // none: ZoomError::decode with `failure`
        QString failure;
    };
    // Only join_url is required. The number may be absent, but if present it must be a whole JSON
    // number: text and 1.5 are refused, and so is 12345678901234567890, which is above the 64-bit
    // limit of 9223372036854775807. The error text is the body itself, except for the absent
    // join_url, which has its own message, and for bytes that are not UTF-8, which give an empty
    // text.
    const QList<Case> cases{
        {R"({"join_url":"https://z/j/1","id":85012345678,"password":"p"})",
         ZoomMeeting{"https://z/j/1", "85012345678", QStringLiteral("p")},
         {}},
        {R"({"join_url":"https://z/j/1"})", ZoomMeeting{"https://z/j/1", "", std::nullopt}, {}},
        {R"({"join_url":"https://z/j/1","id":"85012345678"})", std::nullopt,
         R"({"join_url":"https://z/j/1","id":"85012345678"})"},
        {R"({"join_url":"https://z/j/1","id":1.5})", std::nullopt,
         R"({"join_url":"https://z/j/1","id":1.5})"},
        // A whole number is an integer however it is written.
        {R"({"join_url":"https://z/j/1","id":2.0})", ZoomMeeting{"https://z/j/1", "2", std::nullopt}, {}},
        {R"({"join_url":"https://z/j/1","id":12345678901234567890})", std::nullopt,
         R"({"join_url":"https://z/j/1","id":12345678901234567890})"},
        {R"({"join_url":7})", std::nullopt, R"({"join_url":7})"},
        {R"({"id":1})", std::nullopt, QStringLiteral("The response had no join_url")},
        {"[]", std::nullopt, "[]"},
        {QByteArray("\xff", 1), std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        try {
            const ZoomMeeting meeting = parseMeetingResponse(c.body);
            // Wrapped in an optional so that a body which should have been refused, but parsed,
            // differs from std::nullopt and fails here.
            EXPECT_EQ(std::optional<ZoomMeeting>(meeting), c.meeting) << c.body.constData();
        } catch (const ZoomError& error) {
            EXPECT_FALSE(c.meeting) << c.body.constData();
            EXPECT_EQ(error.kind(), ZoomError::Kind::decode);
            EXPECT_EQ(error.text(), c.failure) << c.body.constData();
        }
    }
}

TEST(ZoomMeetingText, GroupsTheNumberAndAddsWhatTheMeetingHas) {
    InterfaceLanguage english{QStringLiteral("en")};
    // Ten and eleven digits are split into three, four and the rest, and separators already typed
    // are dropped first. Nine digits, or none, come back unchanged.
    const QList<std::pair<QString, QString>> grouped{
        {"85012345678", "850 1234 5678"},
        {"8501234567", "850 1234 567"},
        {"850-1234-5678", "850 1234 5678"},
        {"123456789", "123456789"},
        {"abc", "abc"},
        {"", ""},
    };
    for (const auto& [input, output] : grouped) {
        EXPECT_EQ(formatZoomMeetingID(input), output) << input.toStdString();
    }

    const ZoomMeeting full{"https://z/j/85012345678", "85012345678", QStringLiteral("p4ss")};
    EXPECT_EQ(
        zoomJoinText(full),
        QStringLiteral(
            "Join the Zoom meeting\nhttps://z/j/85012345678\n\nMeeting ID: 850 1234 5678\nPasscode: p4ss"));
    // An empty number and an empty passcode leave out their lines and also the blank line before
    // them, so the text ends with the link.
    EXPECT_EQ(zoomJoinText({"https://z/j/1", "", QStringLiteral("")}),
              QStringLiteral("Join the Zoom meeting\nhttps://z/j/1"));
    // Notes of nothing but white space count as no notes, so the text does not start with blank
    // lines.
    EXPECT_EQ(zoomInvitationText(full, QStringLiteral(" \n\t ")), zoomJoinText(full));
    EXPECT_EQ(zoomInvitationText(full, std::nullopt), zoomJoinText(full));
    // Other notes are kept to the letter, including the space at the end, and a blank line
    // separates them from the join text.
    EXPECT_EQ(zoomInvitationText(full, QStringLiteral("Agenda ")),
              QStringLiteral("Agenda \n\n") + zoomJoinText(full));
    InterfaceLanguage japanese{QStringLiteral("ja")};
    // Only the words change with the language; the order of the lines and the grouping of the
    // number stay the same.
    EXPECT_EQ(zoomJoinText(full),
              QStringLiteral("Zoomミーティングに参加する\nhttps://z/j/85012345678\n\nミーティングID: 850 "
                             "1234 5678\nパスコード: p4ss"));
}

}  // namespace

}  // namespace zoom_meetings_test
