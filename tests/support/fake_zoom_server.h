#pragma once

#include "support/fake_http_server.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// Zoom and the product's relay for Zoom on one fake server (point DAYMOSAIC_ZOOM_OAUTH_URL,
// DAYMOSAIC_ZOOM_API_URL and DAYMOSAIC_ZOOM_RELAY_URL at url()). It holds its state and answers in the
// shapes and with the errors of the real services:
// - "GET /oauth/authorize": Zoom's consent page; checks the app, the registered redirect address and the
//   S256 challenge, then answers at once with a 302 to the relay's callback carrying a fresh one-time
//   "code" and the "state" (or "error=access_denied" when consent is refused).
// - "GET /zoom/callback": the relay's page, a 302 to the application's listener on 127.0.0.1 with the
//   items it received.
// - "POST /api/zoom/exchange" (code and verifier, checked against the challenge; a code works once),
//   "redeem" (hand-off and verifier, checked against the challenge of the sign-in the hand-off came from; a
//   hand-off works once), "import" (a legacy refresh token works once), and with a bearer
//   session "disconnect", "GET me", "POST meetings", "DELETE meetings/<id>". An unknown session gets
//   401 {"error": "invalid_grant"}.
// - "POST /oauth/token?grant_type=account_credentials&account_id=...": Basic authentication of a
//   server-to-server app, an empty body; Zoom's {"reason", "error"} on failure.
// - "/v2/users/me", "/v2/users/me/meetings", "/v2/meetings/<id>" with a bearer access token; Zoom's
//   {"code", "message"} on failure (124 "Invalid access token.", 3001 for an unknown meeting).
// Any method and path can be made to fail with a scripted answer.
class FakeZoomServer {
public:
    // The application's registered app (22 letters and digits, as Zoom issues them).
    static inline const QString kClientId = QStringLiteral("FakeZoomApp0123456789a");
    static constexpr int kExpiresInSeconds = 3599;

    struct Meeting {
        qint64 id = 0;
        QString owner;        // the account's e-mail
        QJsonObject request;  // the body that created it
    };

    FakeZoomServer();

    [[nodiscard]] FakeHttpServer& http() { return m_http; }
    [[nodiscard]] QString url(const QString& path = {}) const { return m_http.url(path); }

    // --- Browser sign-in ------------------------------------------------------------------------------
    // Where the relay's callback page sends the browser (the application's listener).
    void setListenerPort(quint16 port) { m_listenerPort = port; }
    // The user who consents on the next consent pages.
    void setSigningInUser(const QString& email) { m_signingInUser = email; }
    void refuseNextConsent() { m_refuseNextConsent = true; }
    // The decoded queries the consent page received, in order.
    [[nodiscard]] const QList<QList<std::pair<QString, QString>>>& authorizations() const {
        return m_authorizations;
    }

    // --- Relay sessions -------------------------------------------------------------------------------
    // A hand-off value as the relay hands it to the browser after a sign-in of `email` that began with the
    // PKCE `challenge` (the consent page's "code_challenge"): redeemed only with its verifier.
    QString issueHandoff(const QString& email, const QString& challenge);
    // A session as a completed sign-in of `email` leaves it.
    QString grantSession(const QString& email);
    // A refresh token as an earlier version of the application kept it.
    QString grantLegacyRefreshToken(const QString& email);
    void revokeSession(const QString& session) { m_sessions.remove(session); }
    [[nodiscard]] bool isSessionValid(const QString& session) const { return m_sessions.contains(session); }
    [[nodiscard]] QString sessionUser(const QString& session) const { return m_sessions.value(session); }
    // Every secret value this server handed out or received as one (for checks that none leaked).
    [[nodiscard]] QStringList secretsSeen() const;

    // --- Server-to-server -----------------------------------------------------------------------------
    void addServerToServerApp(const QString& accountId, const QString& clientId, const QString& clientSecret,
                              const QString& email);
    // Access tokens handed out by the token endpoint, in order.
    [[nodiscard]] const QStringList& accessTokensIssued() const { return m_accessTokensIssued; }
    void revokeAccessToken(const QString& token) { m_accessTokens.remove(token); }
    // Whether the account answers "/v2/users/me" without an "email".
    void setHidesEmail(bool hides) { m_hidesEmail = hides; }

    // --- Meetings -------------------------------------------------------------------------------------
    [[nodiscard]] const QMap<qint64, Meeting>& meetings() const { return m_meetings; }
    // The next created meeting answers with this body as it stands (and is still recorded).
    void answerNextMeetingWith(const QByteArray& body) { m_nextMeetingAnswer = body; }
    qint64 addMeeting(const QString& owner);

    // --- Failures -------------------------------------------------------------------------------------
    // Requests for `method` and `path` get `response` (the next `times` of them; -1: all).
    void failPath(const QByteArray& method, const QString& path, ScriptedResponse response, int times = -1);
    void clearFailures() { m_failures.clear(); }

    [[nodiscard]] QList<RecordedRequest> requestsTo(const QByteArray& method, const QString& path) const {
        return m_http.requestsTo(method, path);
    }

private:
    struct Failure {
        QByteArray method;
        QString path;
        ScriptedResponse response;
        int times = -1;
    };
    struct IssuedCode {
        QString email;
        QString challenge;
        bool used = false;
    };

    std::optional<ScriptedResponse> handle(const RecordedRequest& request);
    ScriptedResponse authorize(const RecordedRequest& request);
    ScriptedResponse callback(const RecordedRequest& request);
    ScriptedResponse relay(const RecordedRequest& request, const QString& operation);
    ScriptedResponse token(const RecordedRequest& request);
    ScriptedResponse api(const RecordedRequest& request);
    ScriptedResponse createMeeting(const QString& owner, const QJsonObject& body, bool fromRelay);
    ScriptedResponse deleteMeeting(const QString& owner, const QString& idText, bool fromRelay);
    QString newSecret(const QString& prefix);

    FakeHttpServer m_http;
    quint16 m_listenerPort = 0;
    QString m_signingInUser = QStringLiteral("zoom.user@example.com");
    bool m_refuseNextConsent = false;
    QList<QList<std::pair<QString, QString>>> m_authorizations;
    QHash<QString, IssuedCode> m_codes;
    struct IssuedHandoff {
        QString email;
        QString challenge;
    };
    QHash<QString, IssuedHandoff> m_handoffs;  // unused hand-offs
    QHash<QString, QString> m_sessions;        // session -> e-mail
    QHash<QString, QString> m_legacyTokens;    // unused refresh token -> e-mail
    QSet<QString> m_spent;                     // codes, hand-offs and refresh tokens used once
    struct App {
        QString clientId;
        QString clientSecret;
        QString email;
    };
    QHash<QString, App> m_apps;              // by account id
    QHash<QString, QString> m_accessTokens;  // token -> e-mail
    QStringList m_accessTokensIssued;
    bool m_hidesEmail = false;
    QMap<qint64, Meeting> m_meetings;
    std::optional<QByteArray> m_nextMeetingAnswer;
    qint64 m_nextMeetingId = 85012345678;
    QList<Failure> m_failures;
    QStringList m_secretsSeen;
    int m_serial = 0;
};
