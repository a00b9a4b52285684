/*
 * Answers HTTP requests as a small booking service whose whole state is a table of accounts keyed
 * by e-mail address. A request first meets the queue of injected failures, then the registration
 * route, and only then the check that turns an owner token into an account; the remaining routes
 * work on that one account. A test fills the table with a Google connection, the client registers
 * to get an owner token, and its later requests carry that token. Registration and link creation
 * draw their numbers from one shared counter, so no number is issued twice.
 */
#include "support/fake_booking_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

ScriptedResponse json(int status, const QJsonObject& object) {
    ScriptedResponse response;
    response.status = status;
    response.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return response;
}

ScriptedResponse error(int status, const QString& text) {
    return json(status, QJsonObject{{QStringLiteral("error"), text}});
}

// The trailing slash keeps the plain "/api/links" path from matching, and what follows the prefix
// is the link's identifier.
const QString kLinksPrefix = QStringLiteral("/api/links/");

// The ten keys of a link to create, each of its JSON type.
bool isLinkDraft(const QJsonObject& body) {
    const QStringList texts{"ownerName", "meetingTitle", "calId"};
    const QStringList integers{"durationMinutes", "workStartHour", "workEndHour", "daysAhead",
                               "bufferMinutes"};
    // Three texts, five integers, the flag and the list make ten. As each of them is checked by
    // name, the exact size also refuses a body with an additional key.
    if (body.size() != 10 || !body.value(QStringLiteral("weekdaysOnly")).isBool() ||
        !body.value(QStringLiteral("busyCalIds")).isArray()) {
        return false;
    }
    for (const QString& key : texts) {
        if (!body.value(key).isString()) {
            return false;
        }
    }
    for (const QString& key : integers) {
        const QJsonValue value = body.value(key);
        // JSON has one number type, so whole numbers are told apart by value: 30 converts to 30
        // and passes, while 30.5 has no integer form, converts to the default 0 and is refused.
        if (!value.isDouble() || value.toDouble() != static_cast<double>(value.toInteger())) {
            return false;
        }
    }
    // An empty list passes; only an entry that is not a string is refused.
    for (const QJsonValue& id : body.value(QStringLiteral("busyCalIds")).toArray()) {
        if (!id.isString()) {
            return false;
        }
    }
    return true;
}

}  // namespace

BookingLink sampleBookingLink(const QString& id, const QString& meetingTitle) {
    BookingLink link;
    link.id = id;
    link.url = QStringLiteral("https://book.example.test/b/") + id;
    link.ownerName = QStringLiteral("Owner");
    link.meetingTitle = meetingTitle;
    link.durationMinutes = 30;
    link.calId = QStringLiteral("primary");
    link.busyCalIds = {QStringLiteral("primary")};
    link.workStartHour = 9;
    link.workEndHour = 18;
    link.daysAhead = 14;
    link.weekdaysOnly = true;
    link.createdAt = QStringLiteral("2026-04-01T00:00:00Z");
    return link;
}

FakeBookingServer::FakeBookingServer() {
    m_http.setHandler([this](const RecordedRequest& request) { return handle(request); });
}

QUrl FakeBookingServer::root() const {
    return QUrl(m_http.url());
}

void FakeBookingServer::addGoogleConnection(const QString& email, const QString& refreshToken,
                                            const QList<BackendCalendar>& calendars) {
    // For an account already in the table this replaces the refresh token and the calendars but
    // keeps its links and its current owner token.
    Account& account = m_accounts[email];
    account.refreshToken = refreshToken;
    account.calendars = calendars;
}

void FakeBookingServer::addLink(const QString& email, const BookingLink& link) {
    // Creates the account if it is new. Such an account has no refresh token, so it cannot
    // register until a Google connection is added for it.
    m_accounts[email].links.append(link);
}

QList<BookingLink> FakeBookingServer::links(const QString& email) const {
    return m_accounts.value(email).links;
}

QString FakeBookingServer::ownerToken(const QString& email) const {
    return m_accounts.value(email).ownerToken;
}

void FakeBookingServer::revokeOwnerToken(const QString& email) {
    // The refresh token stays, so the client can register again and get a working owner token.
    m_accounts[email].ownerToken.clear();
}

void FakeBookingServer::failNext(const QByteArray& method, const QString& path, int status,
                                 const QByteArray& body) {
    ScriptedResponse response;
    response.status = status;
    response.body = body;
    // Entries are used up one by one: two failures for the same method and path answer the next
    // two such requests, in the order they were added.
    m_failures.append({{method, path}, response});
}

QString FakeBookingServer::ownerOf(const RecordedRequest& request) const {
    const QByteArray header = request.header("Authorization");
    if (!header.startsWith("Bearer ")) {
        return {};
    }
    const QString token = QString::fromUtf8(header.mid(7));
    for (auto it = m_accounts.cbegin(); it != m_accounts.cend(); ++it) {
        // Accounts that never registered or were revoked hold an empty owner token, so without the
        // emptiness test a bare "Bearer " header would match one of them.
        if (!token.isEmpty() && it->ownerToken == token) {
            return it.key();
        }
    }
    return {};
}

std::optional<ScriptedResponse> FakeBookingServer::handle(const RecordedRequest& request) {
    // Comes before the token check and the routes, so an injected answer needs no authorisation,
    // changes no account and takes none of the configured delays.
    for (qsizetype i = 0; i < m_failures.size(); ++i) {
        if (m_failures.at(i).first == std::pair(request.method, request.path)) {
            return m_failures.takeAt(i).second;
        }
    }
    // Handled ahead of the token check because a client that registers has no owner token yet.
    if (request.method == "POST" && request.path == u"/api/register") {
        // The token is exchanged here, and only the answer is held back: during the delay the
        // account's earlier owner token has already stopped working.
        ScriptedResponse response = registerConnection(request);
        response.delayMs = m_registerDelayMs;
        return response;
    }
    const QString email = ownerOf(request);
    ScriptedResponse response;
    // An unknown path without a valid token therefore gets 401, and 404 only once the request is
    // authorised.
    if (email.isEmpty()) {
        response = error(401, QStringLiteral("unauthorized"));
    } else if (request.method == "GET" && request.path == u"/api/calendars") {
        QJsonArray calendars;
        for (const BackendCalendar& calendar : m_accounts.value(email).calendars) {
            calendars.append(toJson(calendar));
        }
        response = json(200, QJsonObject{{QStringLiteral("calendars"), calendars}});
    } else if (request.method == "GET" && request.path == u"/api/links") {
        QJsonArray links;
        for (const BookingLink& link : m_accounts.value(email).links) {
            links.append(toJson(link));
        }
        response = json(200, QJsonObject{{QStringLiteral("links"), links}});
    } else if (request.method == "POST" && request.path == u"/api/links") {
        response = createLink(email, request);
    } else if (request.method == "DELETE" && request.path.startsWith(kLinksPrefix)) {
        const QString id = request.path.mid(kLinksPrefix.size());
        QList<BookingLink>& links = m_accounts[email].links;
        // Searches this account's links alone, so the identifier of another account's link removes
        // nothing and gives the 404.
        const qsizetype removed = links.removeIf([&id](const BookingLink& link) { return link.id == id; });
        response = removed > 0 ? json(200, QJsonObject{{QStringLiteral("ok"), true}})
                               : error(404, QStringLiteral("link not found"));
    } else {
        response = error(404, QStringLiteral("not found"));
    }
    response.delayMs = m_delays.value(email);
    return response;
}

ScriptedResponse FakeBookingServer::registerConnection(const RecordedRequest& request) {
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QJsonValue refreshToken = body.value(QStringLiteral("refreshToken"));
    if (!refreshToken.isString() || request.header("Content-Type") != "application/json") {
        return error(400, QStringLiteral("refreshToken is required"));
    }
    for (auto it = m_accounts.begin(); it != m_accounts.end(); ++it) {
        // Accounts without a refresh token are skipped; otherwise a request with an empty string
        // would register as one of them.
        if (!it->refreshToken.isEmpty() && it->refreshToken == refreshToken.toString()) {
            it->ownerToken = QStringLiteral("owner-%1-%2").arg(it.key()).arg(++m_issued);
            return json(200, QJsonObject{{QStringLiteral("ok"), true},
                                         {QStringLiteral("ownerId"), QStringLiteral("id-") + it.key()},
                                         {QStringLiteral("email"), it.key()},
                                         {QStringLiteral("ownerToken"), it->ownerToken}});
        }
    }
    return error(401, QStringLiteral("invalid_grant"));
}

ScriptedResponse FakeBookingServer::createLink(const QString& email, const RecordedRequest& request) {
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    const QJsonObject body = document.object();
    // A body that is not a JSON object is refused here, so the reads below can rely on the keys
    // and types that the draft check has established.
    if (!document.isObject() || !isLinkDraft(body) || request.header("Content-Type") != "application/json") {
        return error(400, QStringLiteral("invalid link"));
    }
    Account& account = m_accounts[email];
    const auto known = [&account](const QString& id) {
        return std::any_of(account.calendars.cbegin(), account.calendars.cend(),
                           [&id](const BackendCalendar& calendar) { return calendar.id == id; });
    };
    QStringList busy;
    for (const QJsonValue& id : body.value(QStringLiteral("busyCalIds")).toArray()) {
        busy.append(id.toString());
    }
    const QString calId = body.value(QStringLiteral("calId")).toString();
    // The copy leaves the busy list as the client sent it: with busy "a" and target "b", both are
    // checked but the stored link lists only "a". The target comes last, so an unknown busy
    // calendar is the one reported first.
    const QStringList named = QStringList(busy) << calId;
    for (const QString& id : named) {
        if (!known(id)) {
            return error(400, QStringLiteral("unknown calendar: ") + id);
        }
    }
    // Equal hours are refused too: 9 to 9 gives 400, 9 to 10 passes.
    if (body.value(QStringLiteral("workStartHour")).toInteger() >=
        body.value(QStringLiteral("workEndHour")).toInteger()) {
        return error(400, QStringLiteral("the hours close before they open"));
    }
    BookingLink link;
    // Numbered only after all checks have passed, so a refused draft uses up no number and leaves
    // the account unchanged.
    link.id = QStringLiteral("link-%1").arg(++m_issued);
    link.url = QStringLiteral("https://book.example.test/b/") + link.id;
    link.ownerName = body.value(QStringLiteral("ownerName")).toString();
    link.meetingTitle = body.value(QStringLiteral("meetingTitle")).toString();
    link.durationMinutes = body.value(QStringLiteral("durationMinutes")).toInteger();
    link.calId = calId;
    link.busyCalIds = busy;
    link.workStartHour = body.value(QStringLiteral("workStartHour")).toInteger();
    link.workEndHour = body.value(QStringLiteral("workEndHour")).toInteger();
    link.daysAhead = body.value(QStringLiteral("daysAhead")).toInteger();
    link.weekdaysOnly = body.value(QStringLiteral("weekdaysOnly")).toBool();
    link.createdAt = QStringLiteral("2026-04-15T03:00:00.000Z");
    account.links.append(link);
    return json(200, QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("link"), toJson(link)}});
}
