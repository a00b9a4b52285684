// What the stored Zoom connection reads as, and the relay's rules for forgetting it, against the fake Zoom
// and relay and a keyring in memory.
#include "services/network_error.h"
#include "services/oauth_error.h"
#include "support/await_task.h"
#include "support/locale_scopes.h"
#include "support/zoom_rig.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace zoom_connection_test {

namespace {

// Legacy tokens that decode: an access token, a refresh token that is not empty, and an expiry.
const QByteArray kLegacy = R"({"accessToken":"a","refreshToken":"r","expiry":1})";

TEST(ZoomConnection, TheStoredItemsReadAsTheirConnection) {
    // An absent optional leaves the item out of the keyring, while an empty byte array stores an
    // item with nothing in it. The two are different inputs, though an empty session must read
    // like none.
    struct Case {
        const char* name;
        std::optional<QByteArray> session;
        std::optional<QByteArray> legacy;
        std::optional<QByteArray> credentials;
        bool userConnection;
        bool configured;
        bool completeCredentials;
    };
    const QByteArray complete = R"({"accountId":"a","clientId":"c","clientSecret":"s"})";
    const QByteArray oneEmpty = R"({"accountId":"a","clientId":"","clientSecret":"s"})";
    // In each row, configured is true when there is a user connection or complete credentials. An
    // empty session does not hide legacy tokens stored next to it, and an unreadable item counts
    // as absent instead of raising an error.
    const QList<Case> cases{
        {"nothing", {}, {}, {}, false, false, false},
        {"a session", QByteArray("sess"), {}, {}, true, true, false},
        {"an empty session", QByteArray(""), {}, {}, false, false, false},
        {"an empty session with legacy tokens", QByteArray(""), kLegacy, {}, true, true, false},
        {"a session that is no UTF-8", QByteArray("\xff\xfe", 2), {}, {}, false, false, false},
        {"expired legacy tokens still count",
         {},
         R"({"accessToken":"a","refreshToken":"r","expiry":-5})",
         {},
         true,
         true,
         false},
        {"legacy tokens without a refresh token",
         {},
         R"({"accessToken":"a","refreshToken":"","expiry":1})",
         {},
         false,
         false,
         false},
        {"legacy tokens that do not decode", {}, R"({"refreshToken":"r"})", {}, false, false, false},
        {"complete credentials", {}, {}, complete, false, true, true},
        {"credentials with an empty member", {}, {}, oneEmpty, false, false, false},
        {"credentials that do not decode", {}, {}, QByteArray(R"({"accountId":1})"), false, false, false},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so items stored by one case cannot answer for the next.
        ZoomRig rig;
        if (c.session) {
            rig.setItem(NetworkZoomService::kRelaySessionAccount, *c.session);
        }
        if (c.legacy) {
            rig.setItem(NetworkZoomService::kLegacyTokensAccount, *c.legacy);
        }
        if (c.credentials) {
            rig.setItem(NetworkZoomService::kCredentialsAccount, *c.credentials);
        }
        EXPECT_EQ(awaitTask(rig.service.hasUserConnection()), c.userConnection) << c.name;
        EXPECT_EQ(awaitTask(rig.service.isConfigured()), c.configured) << c.name;
        // credentials() gives only a set whose members are all filled in. storedCredentials(),
        // checked below, also gives the incomplete one.
        EXPECT_EQ(awaitTask(rig.service.credentials()).has_value(), c.completeCredentials) << c.name;
    }

    // Incomplete credentials are still given to the settings as stored.
    ZoomRig rig;
    rig.setItem(NetworkZoomService::kCredentialsAccount, oneEmpty);
    EXPECT_EQ(awaitTask(rig.service.storedCredentials()),
              (ZoomCredentials{QStringLiteral("a"), QString(), QStringLiteral("s")}));
    // A keyring that cannot be read reads as nothing stored.
    rig.keyring.setAvailable(false);
    EXPECT_EQ(awaitTask(rig.service.storedCredentials()), std::nullopt);
    // Only reading fails here; the item saved above was not removed. The service must answer "not
    // configured" and not let the keyring's failure through.
    EXPECT_FALSE(awaitTask(rig.service.isConfigured()));
}

TEST(ZoomConnection, SavingCredentialsForgetsTheTokenAndARefusedSaveKeepsTheOldOnes) {
    ZoomRig rig;
    const ZoomCredentials stored = rig.addStoredApp();
    // Fetches a token so that there is one in the cache to forget.
    EXPECT_FALSE(awaitTask(rig.service.serverToServerToken()).isEmpty());
    // Without a cached token at this point, the check after the save would prove nothing.
    ASSERT_TRUE(rig.service.cachedToken());
    awaitTask(rig.service.saveCredentials(stored));
    EXPECT_EQ(rig.service.cachedToken(), std::nullopt) << "even when they are the same";
    EXPECT_EQ(decodeZoomCredentials(*rig.item(NetworkZoomService::kCredentialsAccount)), stored);

    // Stays on to the end of the test, so fetching a token and removing the credentials must both
    // work without a successful save.
    rig.keyring.setRefusesSaves(true);
    const ZoomCredentials other{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    // The caller gets the keyring's own error, and the next check shows that the previous
    // credentials are still in place.
    EXPECT_THROW(awaitTask(rig.service.saveCredentials(other)), SecretStoreError);
    EXPECT_EQ(awaitTask(rig.service.storedCredentials()), stored);

    // The save emptied the cache, so it is filled again; otherwise the check after
    // removeCredentials() would hold without that call doing anything.
    awaitTask(rig.service.serverToServerToken());
    awaitTask(rig.service.removeCredentials());
    EXPECT_EQ(rig.service.cachedToken(), std::nullopt);
    EXPECT_EQ(rig.item(NetworkZoomService::kCredentialsAccount), std::nullopt);
}

// When a relay answer forgets the stored user connection: only a 401 naming "invalid_grant" exactly, to a
// request that carried a session.
TEST(ZoomConnection, OnlyAnUnauthorisedInvalidGrantWithABearerForgetsTheConnection) {
    struct Case {
        int status;
        QByteArray body;
        bool withBearer;
        bool forgets;
    };
    // Rows two to five each change one thing from the first: the bearer, the status, the letter
    // case, the error word. The last has the right word, but as bare text under a 500.
    const QList<Case> cases{
        {401, R"({"error":"invalid_grant"})", true, true},
        {401, R"({"error":"invalid_grant"})", false, false},
        {400, R"({"error":"invalid_grant"})", true, false},
        {401, R"({"error":"INVALID_GRANT"})", true, false},
        {401, R"({"error":"expired"})", true, false},
        {500, "invalid_grant", true, false},
    };
    for (const Case& c : cases) {
        ZoomRig rig;
        // Both items are stored, so each case also shows that session and legacy tokens are
        // forgotten together or kept together.
        rig.storeSession(QStringLiteral("sess"));
        rig.storeLegacyTokens(QStringLiteral("r"));
        rig.zoom.failPath("GET", "/api/zoom/me", ScriptedResponse{c.status, c.body});
        try {
            // The bearer passed here is what counts, not the stored session. In the second row
            // "sess" is in the keyring but not sent, and it must survive the 401.
            awaitTask(rig.service.relayRequest(
                "GET", QStringLiteral("me"),
                c.withBearer ? std::optional<QString>(QStringLiteral("sess")) : std::nullopt, std::nullopt));
            ADD_FAILURE() << "no failure for " << c.status;
        } catch (const ZoomError& error) {
            EXPECT_EQ(error.kind(), ZoomError::Kind::http);
            EXPECT_EQ(error.status(), c.status);
            // The error carries the relay's body unchanged, so callers can look for the error word
            // in it.
            EXPECT_EQ(error.text(), QString::fromUtf8(c.body));
        }
        // Reads as "gone equals forgets": the session must be absent in the first row and present
        // in the other five.
        EXPECT_EQ(!rig.session().has_value(), c.forgets) << c.status << " " << c.body.constData();
        EXPECT_EQ(!rig.item(NetworkZoomService::kLegacyTokensAccount).has_value(), c.forgets);
    }
}

TEST(ZoomConnection, ARelayRequestSendsItsOperationBearerAndJsonBody) {
    ZoomRig rig;
    // failPath also scripts answers that succeed: a 201 here, whose body must come back to the
    // caller untouched.
    rig.zoom.failPath("POST", "/api/zoom/meetings", ScriptedResponse{201, R"({"ok":1})"});
    const QByteArray answer =
        awaitTask(rig.service.relayRequest("POST", QStringLiteral("meetings"), QStringLiteral("s e s s"),
                                           QJsonObject{{"topic", "T"}, {"duration", 30}}));
    EXPECT_EQ(answer, QByteArray(R"({"ok":1})"));
    const RecordedRequest sent = rig.zoom.requestsTo("POST", "/api/zoom/meetings").first();
    // The spaces show that the session is put into the header as it is, without escaping or
    // trimming.
    EXPECT_EQ(sent.header("Authorization"), QByteArray("Bearer s e s s"));
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/json"));
    // Compared as parsed objects, so key order and white space in the sent JSON do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(), (QJsonObject{{"topic", "T"}, {"duration", 30}}));

    // A body that is no UTF-8 gives the empty text; no answer at all is a network failure.
    rig.zoom.failPath("GET", "/api/zoom/me", ScriptedResponse{503, QByteArray("\xff\xfe", 2)}, 1);
    try {
        awaitTask(rig.service.relayRequest("GET", QStringLiteral("me"), std::nullopt, std::nullopt));
        ADD_FAILURE();
    } catch (const ZoomError& error) {
        // The status survives even when the body cannot be read as text.
        EXPECT_EQ(error.status(), 503);
        EXPECT_EQ(error.text(), QString());
    }
    ScriptedResponse dropped;
    // Qt repeats a request whose connection was dropped, so the drop has to hold for the repeat
    // too. With no HTTP status to report, the failure is a NetworkError and not a ZoomError.
    dropped.dropConnection = true;
    rig.zoom.failPath("GET", "/api/zoom/me", dropped);
    EXPECT_THROW(awaitTask(rig.service.relayRequest("GET", QStringLiteral("me"), std::nullopt, std::nullopt)),
                 NetworkError);
}

TEST(ZoomConnection, LegacyTokensBecomeASessionOnceAndAreForgottenOnlyWhenRefused) {
    {
        ZoomRig rig;
        const QString refreshToken = rig.zoom.grantLegacyRefreshToken(QStringLiteral("old@example.com"));
        rig.storeLegacyTokens(refreshToken);
        // One call does two steps: it trades the refresh token for a session at the import
        // address, then asks for the address of the account with that session.
        EXPECT_EQ(awaitTask(rig.service.fetchAccountEmail()), QStringLiteral("old@example.com"));
        // The old tokens go only once a session is stored in their place, so the user is not left
        // without a connection.
        EXPECT_EQ(rig.item(NetworkZoomService::kLegacyTokensAccount), std::nullopt);
        ASSERT_TRUE(rig.session());
        EXPECT_TRUE(rig.zoom.isSessionValid(QString::fromUtf8(*rig.session())));
        const QList<RecordedRequest> imports = rig.zoom.requestsTo("POST", "/api/zoom/import");
        ASSERT_EQ(imports.size(), 1);
        // The relay wants "refresh_token", while the stored item spells it "refreshToken". Only
        // that token is sent, not the access token or the expiry.
        EXPECT_EQ(QJsonDocument::fromJson(imports.first().body).object(),
                  (QJsonObject{{"refresh_token", refreshToken}}));
        // There is no session yet at this point, so the import goes out without a bearer.
        EXPECT_TRUE(imports.first().header("Authorization").isEmpty());
        awaitTask(rig.service.fetchAccountEmail());
        EXPECT_EQ(rig.zoom.requestsTo("POST", "/api/zoom/import").size(), 1) << "never sent again";
    }
    {
        // Refused in mixed case: the test of a lost connection ignores case.
        ZoomRig rig;
        rig.storeLegacyTokens(QStringLiteral("refused"));
        // A refused import is judged more loosely than the relay requests tested above: a 400
        // without a bearer and in another letter case is enough to forget the tokens.
        rig.zoom.failPath("POST", "/api/zoom/import", ScriptedResponse{400, R"({"error":"Invalid_Grant"})"});
        EXPECT_THROW(awaitTask(rig.service.fetchAccountEmail()), ZoomError);
        EXPECT_EQ(rig.item(NetworkZoomService::kLegacyTokensAccount), std::nullopt);
        EXPECT_FALSE(awaitTask(rig.service.hasUserConnection()));
    }
    {
        // Offline, or an answer without a session: kept for the next try, and no fall-back to credentials.
        ZoomRig rig;
        // Usable credentials are stored on purpose: with them a fall-back would succeed, and the
        // last check of this block would see the token it asked for.
        rig.addStoredApp();
        rig.storeLegacyTokens(QStringLiteral("kept"));
        ScriptedResponse dropped;
        dropped.dropConnection = true;
        rig.zoom.failPath("POST", "/api/zoom/import", dropped);  // Qt tries a dropped request twice
        EXPECT_THROW(awaitTask(rig.service.fetchAccountEmail()), NetworkError);
        // Lifts the dropped connection, so the next try reaches the fake and gets its scripted
        // 200.
        rig.zoom.clearFailures();
        rig.zoom.failPath("POST", "/api/zoom/import", ScriptedResponse{200, R"({"sess":"x"})"}, 1);
        EXPECT_THROW(awaitTask(rig.service.fetchAccountEmail()), ZoomError);
        // Checked after both failures, so neither the network error nor the useless 200 may have
        // removed the tokens.
        EXPECT_TRUE(rig.item(NetworkZoomService::kLegacyTokensAccount));
        EXPECT_TRUE(rig.zoom.accessTokensIssued().isEmpty());
    }
}

TEST(ZoomConnection, ConnectionLostIsJudgedFromTheErrorAlone) {
    // Holding exception pointers lets one table mix ZoomError, OAuthError, NetworkError and no
    // error at all.
    struct Case {
        std::exception_ptr error;
        bool lost;
    };
    // An HTTP error is lost only with both a fitting status and a fitting text. 401 with
    // "unauthorised" has no such text, and 403 with "invalid_grant" has the wrong status. The same
    // word inside a decode or OAuth error does not count either, while notConfigured is lost
    // without any text.
    const QList<Case> cases{
        {std::make_exception_ptr(ZoomError::notConfigured()), true},
        {std::make_exception_ptr(ZoomError::http(401, R"({"error":"invalid_grant"})")), true},
        {std::make_exception_ptr(ZoomError::http(400, "Invalid_Grant")), true},
        {std::make_exception_ptr(ZoomError::http(401, R"({"code":124,"message":"Invalid access token."})")),
         true},
        {std::make_exception_ptr(ZoomError::http(401, "Invalid Token")), true},
        {std::make_exception_ptr(ZoomError::http(403, "invalid_grant")), false},
        {std::make_exception_ptr(ZoomError::http(401, "unauthorised")), false},
        {std::make_exception_ptr(ZoomError::decode("invalid_grant")), false},
        {std::make_exception_ptr(ZoomError::noRelay()), false},
        {std::make_exception_ptr(OAuthError::badResponse("invalid_grant")), false},
        {std::make_exception_ptr(NetworkError(NetworkError::Kind::timedOut)), false},
        {nullptr, false},
    };
    // One rig serves all the cases: nothing is stored in it, and the answer must come from the
    // error passed in.
    ZoomRig rig;
    for (qsizetype i = 0; i < cases.size(); ++i) {
        // An exception pointer has no readable form to print, so a failing case is named by its
        // index.
        EXPECT_EQ(rig.service.isConnectionLost(cases[i].error), cases[i].lost) << "case " << i;
    }
}

}  // namespace

}  // namespace zoom_connection_test
