/*
 * Plays three parties on one HTTP server: Zoom's sign-in and token endpoints, the relay that
 * trades a sign-in for a session, and the REST interface for meetings. Every request passes
 * through handle(), which tries scripted failures first and then chooses by path. A browser
 * sign-in runs through authorize, callback, exchange and redeem and ends in a relay session, while
 * server-to-server credentials end in an access token. Sessions and access tokens both stand for
 * an email, and that email owns meetings in a table which the relay and the REST interface share.
 */
#include "support/fake_zoom_server.h"

#include "logic/pkce.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kRelayPrefix = QStringLiteral("/api/zoom/");

ScriptedResponse redirect(const QByteArray& location) {
    ScriptedResponse response;
    response.status = 302;
    response.body = "Found";
    response.contentType = "text/plain";
    response.headers.append({"Location", location});
    return response;
}

// A 204 has no body, so the content type is cleared as well.
ScriptedResponse emptyZoomAnswer() {
    ScriptedResponse response;
    response.status = 204;
    response.contentType = {};
    return response;
}

// The relay's error shape (an OAuth-style error word).
ScriptedResponse relayError(int status, const QString& error) {
    return jsonAnswer(status, {{QStringLiteral("error"), error}});
}

// The REST interface's error shape.
ScriptedResponse apiError(int status, int code, const QString& message) {
    return jsonAnswer(status, {{QStringLiteral("code"), code}, {QStringLiteral("message"), message}});
}

// The token endpoint's error shape.
ScriptedResponse tokenError(const QString& error, const QString& reason) {
    return jsonAnswer(400, {{QStringLiteral("reason"), reason}, {QStringLiteral("error"), error}});
}

// Gives a value only for a JSON object sent as JSON. A wrong content type, broken JSON and an
// array all come back empty, so callers need one check. The prefix test lets "application/json;
// charset=utf-8" pass.
std::optional<QJsonObject> jsonBody(const RecordedRequest& request) {
    if (!request.header("Content-Type").startsWith("application/json")) {
        return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    return document.isObject() ? std::optional<QJsonObject>(document.object()) : std::nullopt;
}

std::optional<QString> bearerOf(const RecordedRequest& request) {
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer ")) {
        return std::nullopt;
    }
    // Skips the 7 characters of "Bearer ". The token itself is not checked here; callers look it
    // up in the sessions or the access tokens.
    return QString::fromUtf8(authorization.mid(7));
}

bool isDigits(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

// The members a meeting request must carry, with their types.
bool isMeetingRequest(const QJsonObject& body) {
    // A local time without zone or offset: "2026-12-12T23:15:00" matches, the same with a trailing
    // "Z" does not. The zone travels in its own member.
    static const QRegularExpression wallClock(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}$"));
    return body.value(QStringLiteral("topic")).isString() &&
           wallClock.match(body.value(QStringLiteral("start_time")).toString()).hasMatch() &&
           body.value(QStringLiteral("duration")).toVariant().typeId() == QMetaType::LongLong &&
           body.value(QStringLiteral("timezone")).isString();
}

}  // namespace

FakeZoomServer::FakeZoomServer() {
    m_http.setHandler([this](const RecordedRequest& request) { return handle(request); });
}

QString FakeZoomServer::newSecret(const QString& prefix) {
    // The serial number makes each secret unique whatever the random part is, and the prefix tells
    // its kind: the first one made might begin "code-1-". Each is also recorded for secretsSeen().
    const QString secret =
        prefix + QLatin1Char('-') + QString::number(++m_serial) + QLatin1Char('-') + pkceRandomString(24);
    m_secretsSeen.append(secret);
    return secret;
}

QStringList FakeZoomServer::secretsSeen() const {
    return m_secretsSeen;
}

QString FakeZoomServer::issueHandoff(const QString& email, const QString& challenge) {
    const QString handoff = newSecret(QStringLiteral("handoff"));
    // The handoff keeps the challenge of the sign-in, so whoever redeems it must know the matching
    // verifier.
    m_handoffs.insert(handoff, IssuedHandoff{email, challenge});
    return handoff;
}

QString FakeZoomServer::grantSession(const QString& email) {
    const QString session = newSecret(QStringLiteral("relay-session"));
    m_sessions.insert(session, email);
    return session;
}

QString FakeZoomServer::grantLegacyRefreshToken(const QString& email) {
    const QString token = newSecret(QStringLiteral("legacy-refresh"));
    m_legacyTokens.insert(token, email);
    return token;
}

void FakeZoomServer::addServerToServerApp(const QString& accountId, const QString& clientId,
                                          const QString& clientSecret, const QString& email) {
    m_apps.insert(accountId, App{clientId, clientSecret, email});
    // This secret comes from the test and not from newSecret(), so it has to be recorded here.
    m_secretsSeen.append(clientSecret);
}

qint64 FakeZoomServer::addMeeting(const QString& owner) {
    // Takes its id from the same counter as createMeeting(), so meetings added by a test and those
    // made by requests never share one.
    const qint64 id = m_nextMeetingId++;
    m_meetings.insert(id, Meeting{id, owner, {}});
    return id;
}

void FakeZoomServer::failPath(const QByteArray& method, const QString& path, ScriptedResponse response,
                              int times) {
    // Failures are tried in the order they were added. Two for the same method and path follow
    // each other: the second takes effect once the first is used up.
    m_failures.append(Failure{method, path, std::move(response), times});
}

std::optional<ScriptedResponse> FakeZoomServer::handle(const RecordedRequest& request) {
    for (qsizetype i = 0; i < m_failures.size(); ++i) {
        Failure& failure = m_failures[i];
        if (failure.method == request.method && failure.path == request.path) {
            // Copied before the entry may be removed, since `failure` refers into the list and is
            // no longer valid after removeAt.
            const ScriptedResponse response = failure.response;
            // A positive `times` counts down and the entry goes with its last use: with 2, two
            // requests fail and the third is handled normally. With 0 or less the entry stays and
            // keeps failing.
            if (failure.times > 0 && --failure.times == 0) {
                m_failures.removeAt(i);
            }
            return response;
        }
    }
    if (request.path == QLatin1String("/oauth/authorize") && request.method == "GET") {
        return authorize(request);
    }
    if (request.path == QLatin1String("/zoom/callback") && request.method == "GET") {
        return callback(request);
    }
    if (request.path.startsWith(kRelayPrefix)) {
        return relay(request, request.path.mid(kRelayPrefix.size()));
    }
    // Unlike the two sign-in paths, this one is passed on for every method, because token()
    // answers a wrong method itself with 405.
    if (request.path == QLatin1String("/oauth/token")) {
        return token(request);
    }
    if (request.path.startsWith(QLatin1String("/v2/"))) {
        return api(request);
    }
    return std::nullopt;
}

// --- Sign-in --------------------------------------------------------------------------------------------

ScriptedResponse FakeZoomServer::authorize(const RecordedRequest& request) {
    const QList<std::pair<QString, QString>> items = request.query.queryItems(QUrl::FullyDecoded);
    // Recorded before the checks, so a refused request can be inspected too.
    m_authorizations.append(items);
    const auto value = [&request](const char* name) {
        return request.query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    };
    if (value("response_type") != QLatin1String("code") || value("client_id") != kClientId) {
        return jsonAnswer(
            400, {{QStringLiteral("reason"), QStringLiteral("Invalid client_id: ") + value("client_id")},
                  {QStringLiteral("errorCode"), 4700}});
    }
    if (value("redirect_uri") != url(QStringLiteral("/zoom/callback"))) {
        return jsonAnswer(
            400, {{QStringLiteral("reason"), QStringLiteral("Invalid redirect: ") + value("redirect_uri")},
                  {QStringLiteral("errorCode"), 4700}});
    }
    // An S256 challenge is the 32 bytes of a SHA-256 hash in base64url without padding, which
    // makes 43 characters.
    if (value("code_challenge_method") != QLatin1String("S256") || value("code_challenge").size() != 43) {
        return jsonAnswer(400, {{QStringLiteral("reason"), QStringLiteral("Invalid code_challenge")},
                                {QStringLiteral("errorCode"), 4700}});
    }
    QByteArray location = url(QStringLiteral("/zoom/callback")).toUtf8() + '?';
    if (m_refuseNextConsent) {
        // The refusal holds for one sign-in. It issues no code, and the next request is granted
        // again.
        m_refuseNextConsent = false;
        location += "error=access_denied";
    } else {
        const QString code = newSecret(QStringLiteral("code"));
        // The code is tied to the user set at this moment and to the challenge; exchange looks at
        // both later.
        m_codes.insert(code, IssuedCode{m_signingInUser, value("code_challenge"), false});
        location += "code=" + QUrl::toPercentEncoding(code);
    }
    // Goes back after a consent and after a refusal alike, so the client can match either answer
    // to its request. A request without "state" gets none back.
    if (request.query.hasQueryItem(QStringLiteral("state"))) {
        location += "&state=" + QUrl::toPercentEncoding(value("state"));
    }
    return redirect(location);
}

ScriptedResponse FakeZoomServer::callback(const RecordedRequest& request) {
    // The items go on to the listener as they came.
    const qsizetype questionMark = request.target.indexOf('?');
    // Cut from the raw target and not rebuilt from parsed items, so the percent-encoding stays
    // exactly as it was. A target without "?" passes on an empty query.
    const QByteArray query = questionMark < 0 ? QByteArray() : request.target.mid(questionMark + 1);
    return redirect("http://127.0.0.1:" + QByteArray::number(m_listenerPort) + "/?" + query);
}

// --- Relay ----------------------------------------------------------------------------------------------

ScriptedResponse FakeZoomServer::relay(const RecordedRequest& request, const QString& operation) {
    const std::optional<QJsonObject> body = jsonBody(request);
    // A missing body, a missing member and a member that is no string all read as empty text,
    // which then fails the lookups below.
    const auto text = [&body](const char* key) {
        return body ? body->value(QLatin1String(key)).toString() : QString();
    };

    if (request.method == "POST" && operation == QLatin1String("exchange")) {
        const QString code = text("code");
        const QString verifier = text("code_verifier");
        m_secretsSeen.append(verifier);
        const auto issued = m_codes.find(code);
        // The end check must come before `issued` is read. A wrong verifier does not use up the
        // code, so a later exchange with the right one still works.
        if (!body || issued == m_codes.end() || issued->used ||
            Pkce::codeChallengeS256(verifier) != issued->challenge) {
            return relayError(400, QStringLiteral("invalid_grant"));
        }
        // The code stays in the map, marked as used, and a second exchange gets "invalid_grant".
        // The handoff takes over the same challenge, so the client proves its verifier again at
        // redeem.
        issued->used = true;
        return jsonAnswer(200, {{QStringLiteral("handoff"), issueHandoff(issued->email, issued->challenge)}});
    }
    if (request.method == "POST" && operation == QLatin1String("redeem")) {
        const QString handoff = text("handoff");
        const QString verifier = text("code_verifier");
        if (!verifier.isEmpty()) {
            m_secretsSeen.append(verifier);
        }
        const auto issued = m_handoffs.constFind(handoff);
        if (!body || issued == m_handoffs.cend() || Pkce::codeChallengeS256(verifier) != issued->challenge) {
            return relayError(400, QStringLiteral("invalid_grant"));
        }
        // Taken out only after the checks: a handoff works once, but a failed attempt leaves it in
        // place.
        const QString email = m_handoffs.take(handoff).email;
        return jsonAnswer(200, {{QStringLiteral("session"), grantSession(email)}});
    }
    if (request.method == "POST" && operation == QLatin1String("import")) {
        const QString refreshToken = text("refresh_token");
        if (!body || !m_legacyTokens.contains(refreshToken)) {
            return relayError(400, QStringLiteral("invalid_grant"));
        }
        // An old refresh token can be imported once; taking it out makes a second import fail with
        // "invalid_grant".
        const QString email = m_legacyTokens.take(refreshToken);
        return jsonAnswer(200, {{QStringLiteral("session"), grantSession(email)}});
    }

    // The three operations above create a session and so need none; those below do. An unknown
    // operation therefore gives 401 without a valid session and 404 with one.
    const std::optional<QString> session = bearerOf(request);
    if (!session || !m_sessions.contains(*session)) {
        return relayError(401, QStringLiteral("invalid_grant"));
    }
    const QString owner = m_sessions.value(*session);
    if (request.method == "POST" && operation == QLatin1String("disconnect")) {
        // The session ends here, and its next use gets 401. The owner's meetings stay in the
        // table.
        m_sessions.remove(*session);
        return jsonAnswer(200, {{QStringLiteral("ok"), true}});
    }
    if (request.method == "GET" && operation == QLatin1String("me")) {
        return jsonAnswer(200, {{QStringLiteral("email"), owner}});
    }
    if (request.method == "POST" && operation == QLatin1String("meetings")) {
        if (!body || !isMeetingRequest(*body)) {
            return relayError(400, QStringLiteral("invalid_request"));
        }
        return createMeeting(owner, *body, true);
    }
    if (request.method == "DELETE" && operation.startsWith(QLatin1String("meetings/"))) {
        // Skips the 9 characters of "meetings/", so "meetings/85" hands on "85".
        return deleteMeeting(owner, operation.mid(9), true);
    }
    return relayError(404, QStringLiteral("not_found"));
}

// --- Zoom -----------------------------------------------------------------------------------------------

ScriptedResponse FakeZoomServer::token(const RecordedRequest& request) {
    if (request.method != "POST") {
        return jsonAnswer(405, {{QStringLiteral("reason"), QStringLiteral("Method Not Allowed")}});
    }
    // The parameters are read from the query alone, so a form sent in the body is refused and not
    // ignored.
    if (!request.body.isEmpty()) {
        return tokenError(QStringLiteral("invalid_request"), QStringLiteral("The request must have no body"));
    }
    if (request.query.queryItemValue(QStringLiteral("grant_type")) != QLatin1String("account_credentials")) {
        return tokenError(QStringLiteral("unsupported_grant_type"), QStringLiteral("Unsupported grant type"));
    }
    const QString accountId = request.query.queryItemValue(QStringLiteral("account_id"), QUrl::FullyDecoded);
    const QByteArray authorization = request.header("Authorization");
    // Skips "Basic " and decodes the rest to "id:secret". Any other scheme leaves this empty,
    // which cannot equal the text below because that contains a colon.
    const QString basic = authorization.startsWith("Basic ")
                              ? QString::fromUtf8(QByteArray::fromBase64(authorization.mid(6)))
                              : QString();
    const auto app = m_apps.constFind(accountId);
    if (app == m_apps.constEnd() || basic != app->clientId + QLatin1Char(':') + app->clientSecret) {
        // Zoom names the client first; an unknown account with a good client reads the same here.
        return tokenError(QStringLiteral("invalid_client"),
                          QStringLiteral("Invalid client_id or client_secret"));
    }
    // Each successful call issues a new token and leaves earlier ones in the map, so they keep
    // working.
    const QString accessToken = newSecret(QStringLiteral("access"));
    m_accessTokens.insert(accessToken, app->email);
    m_accessTokensIssued.append(accessToken);
    return jsonAnswer(200,
                      {{QStringLiteral("access_token"), accessToken},
                       {QStringLiteral("token_type"), QStringLiteral("bearer")},
                       {QStringLiteral("expires_in"), kExpiresInSeconds},
                       {QStringLiteral("scope"), QStringLiteral("meeting:write:admin user:read:admin")}});
}

ScriptedResponse FakeZoomServer::api(const RecordedRequest& request) {
    const std::optional<QString> bearer = bearerOf(request);
    if (!bearer || !m_accessTokens.contains(*bearer)) {
        return apiError(401, 124, QStringLiteral("Invalid access token."));
    }
    const QString owner = m_accessTokens.value(*bearer);
    if (request.method == "GET" && request.path == QLatin1String("/v2/users/me")) {
        QJsonObject user{{QStringLiteral("id"), QStringLiteral("KDcuGIm1QgePTO8WbOqwIQ")},
                         {QStringLiteral("first_name"), QStringLiteral("Taro")}};
        if (!m_hidesEmail) {
            user.insert(QStringLiteral("email"), owner);
        }
        return jsonAnswer(200, user);
    }
    if (request.method == "POST" && request.path == QLatin1String("/v2/users/me/meetings")) {
        const std::optional<QJsonObject> body = jsonBody(request);
        // Stricter than the relay's check: the REST interface also requires "type" 2 and a
        // "settings" object, which a relay request may leave out.
        if (!body || !isMeetingRequest(*body) || body->value(QStringLiteral("type")).toInt() != 2 ||
            !body->value(QStringLiteral("settings")).isObject()) {
            return apiError(400, 300, QStringLiteral("Validation Failed."));
        }
        return createMeeting(owner, *body, false);
    }
    if (request.method == "DELETE" && request.path.startsWith(QLatin1String("/v2/meetings/"))) {
        // The prefix "/v2/meetings/" has 13 characters; what follows is the id as text.
        return deleteMeeting(owner, request.path.mid(13), false);
    }
    return apiError(404, 404, QStringLiteral("Not Found"));
}

ScriptedResponse FakeZoomServer::createMeeting(const QString& owner, const QJsonObject& body, bool) {
    const qint64 id = m_nextMeetingId++;
    // Stored before the answer is chosen, so the meeting exists even when the client receives a
    // scripted body it cannot use.
    m_meetings.insert(id, Meeting{id, owner, body});
    if (m_nextMeetingAnswer) {
        ScriptedResponse response = jsonAnswer(201, {});
        // The exchange empties the scripted body as it is used, so it replaces one answer, still
        // with status 201.
        response.body = *std::exchange(m_nextMeetingAnswer, std::nullopt);
        return response;
    }
    // Begins with the request, so its topic, time and settings come back unchanged; the inserts
    // below add to it or overwrite members of the same name.
    QJsonObject answer = body;
    answer.insert(QStringLiteral("id"), id);
    answer.insert(QStringLiteral("type"), 2);
    answer.insert(QStringLiteral("host_email"), owner);
    answer.insert(QStringLiteral("join_url"),
                  QStringLiteral("https://us05web.zoom.us/j/%1?pwd=fake").arg(id));
    answer.insert(QStringLiteral("password"), QStringLiteral("x7Yq2p"));
    return jsonAnswer(201, answer);
}

ScriptedResponse FakeZoomServer::deleteMeeting(const QString& owner, const QString& idText, bool fromRelay) {
    const auto meeting = m_meetings.constFind(idText.toLongLong());
    // The digit check is needed as well as the lookup, because toLongLong also reads text such as
    // "+85". A meeting of another owner is answered like one that does not exist, in the error
    // shape of the interface that was asked.
    if (!isDigits(idText) || meeting == m_meetings.constEnd() || meeting->owner != owner) {
        return fromRelay ? relayError(404, QStringLiteral("not_found"))
                         : apiError(404, 3001, QStringLiteral("Meeting does not exist: %1.").arg(idText));
    }
    m_meetings.remove(meeting.key());
    return emptyZoomAnswer();
}
