#include "support/fake_google_server.h"

#include "support/fake_google_records.h"

#include "foundation/clock.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using fake_google::GoogleError;

namespace {

const QByteArray kApiRoot = "/calendar/v3";

QList<std::pair<QString, QString>> parseQuery(const QByteArray& rawQuery) {
    QList<std::pair<QString, QString>> items;
    for (const QByteArray& item : rawQuery.split('&')) {
        if (item.isEmpty()) {
            continue;
        }
        // Google reads the query as a form: "+" is a space, so a client must encode a literal plus sign.
        const auto decode = [](QByteArray text) {
            return QString::fromUtf8(QByteArray::fromPercentEncoding(text.replace('+', ' ')));
        };
        const qsizetype equals = item.indexOf('=');
        items.append({decode(item.left(equals < 0 ? item.size() : equals)),
                      equals < 0 ? QString() : decode(item.mid(equals + 1))});
    }
    return items;
}

}  // namespace

FakeGoogleServer::FakeGoogleServer()
    : m_oauth([this](const QString& email, const QString& accessToken) {
          if (accountByEmail(email)) {
              setAccessToken(email, accessToken);
          }
      }) {
    m_http.setHandler([this](const RecordedRequest& request) { return handle(request); });
}

QString FakeGoogleServer::apiRoot() const {
    return m_http.url(QString::fromLatin1(kApiRoot));
}

QList<RecordedRequest> FakeGoogleServer::requestsTo(const QByteArray& method, const QString& apiPath) const {
    return m_http.requestsTo(method, QString::fromLatin1(kApiRoot) + apiPath);
}

// --- State ----------------------------------------------------------------------------------------------

void FakeGoogleServer::addAccount(const QString& email, const QString& accessToken, const QString& timeZone) {
    if (m_accounts.contains(email)) {
        ADD_FAILURE() << "FakeGoogleServer: account " << email.toStdString() << " added twice";
        return;
    }
    Account account;
    account.email = email;
    account.accessToken = accessToken;
    account.timeZone = timeZone;
    Calendar primary;
    primary.entry = completeCalendarEntry(
        account, QJsonObject{{QStringLiteral("id"), email},
                             {QStringLiteral("primary"), true},
                             {QStringLiteral("selected"), true},
                             {QStringLiteral("defaultReminders"),
                              QJsonArray{QJsonObject{{QStringLiteral("method"), QStringLiteral("popup")},
                                                     {QStringLiteral("minutes"), 10}}}}});
    account.calendars.append(primary);
    m_accounts.insert(email, account);
}

void FakeGoogleServer::setAccessToken(const QString& email, const QString& accessToken) {
    if (Account* account = accountByEmail(email)) {
        account->accessToken = accessToken;
    } else {
        ADD_FAILURE() << "FakeGoogleServer: no account " << email.toStdString();
    }
}

void FakeGoogleServer::addCalendar(const QString& email, QJsonObject entry) {
    Account* account = accountByEmail(email);
    const QString id = entry.value(QStringLiteral("id")).toString();
    if (!account || id.isEmpty() || findCalendar(*account, id)) {
        ADD_FAILURE() << "FakeGoogleServer: cannot add calendar " << id.toStdString() << " to "
                      << email.toStdString();
        return;
    }
    Calendar calendar;
    calendar.entry = completeCalendarEntry(*account, std::move(entry));
    account->calendars.append(calendar);
}

QString FakeGoogleServer::addEvent(const QString& email, const QString& calendarId, QJsonObject event) {
    Account* account = accountByEmail(email);
    if (!account || !findCalendar(*account, calendarId)) {
        ADD_FAILURE() << "FakeGoogleServer: no calendar " << calendarId.toStdString() << " in "
                      << email.toStdString();
        return {};
    }
    try {
        const QJsonObject stored = createEvent(*account, calendarFor(*account, calendarId), event, 1, true);
        return stored.value(QStringLiteral("id")).toString();
    } catch (const GoogleError& error) {
        ADD_FAILURE() << "FakeGoogleServer: event refused (" << error.status
                      << "): " << error.message.toStdString();
        return {};
    }
}

std::optional<QJsonObject> FakeGoogleServer::event(const QString& email, const QString& calendarId,
                                                   const QString& eventId) const {
    const Account* account = accountByEmail(email);
    const Calendar* calendar = account ? findCalendar(*account, calendarId) : nullptr;
    if (!calendar) {
        return std::nullopt;
    }
    const auto found = resolveEvent(*calendar, eventId);
    if (!found) {
        return std::nullopt;
    }
    return fake_google::renderEvent(*found, fake_google::calendarZone(calendar->entry));
}

QList<QJsonObject> FakeGoogleServer::storedEvents(const QString& email, const QString& calendarId) const {
    const Account* account = accountByEmail(email);
    const Calendar* calendar = account ? findCalendar(*account, calendarId) : nullptr;
    QList<QJsonObject> events;
    if (calendar) {
        for (const QJsonObject& stored : calendar->events) {
            // An exception as it shows: with what its series holds now in all but its own fields.
            const std::optional<QJsonObject> shown =
                stored.contains(QStringLiteral("recurringEventId"))
                    ? resolveEvent(*calendar, stored.value(QStringLiteral("id")).toString())
                    : stored;
            events.append(
                fake_google::renderEvent(shown.value_or(stored), fake_google::calendarZone(calendar->entry)));
        }
    }
    return events;
}

std::optional<QJsonObject> FakeGoogleServer::calendarListEntry(const QString& email,
                                                               const QString& calendarId) const {
    const Account* account = accountByEmail(email);
    const Calendar* calendar = account ? findCalendar(*account, calendarId) : nullptr;
    if (!calendar) {
        return std::nullopt;
    }
    return calendar->entry;
}

QStringList FakeGoogleServer::calendarIds(const QString& email) const {
    QStringList ids;
    if (const Account* account = accountByEmail(email)) {
        for (const Calendar& calendar : account->calendars) {
            ids.append(calendar.entry.value(QStringLiteral("id")).toString());
        }
    }
    return ids;
}

void FakeGoogleServer::changeDirectly(const QByteArray& method, const QString& email,
                                      const QStringList& segments, const QJsonObject& body) {
    ApiRequest request;
    request.method = method;
    request.segments = segments;
    request.body = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.account = accountByEmail(email);
    if (!request.account) {
        ADD_FAILURE() << "FakeGoogleServer: no account " << email.toStdString();
        return;
    }
    const ScriptedResponse answer = route(request);
    if (answer.status >= 300) {
        ADD_FAILURE() << "FakeGoogleServer: " << method.constData() << ' ' << segments.join('/').toStdString()
                      << " refused: " << answer.body.constData();
    }
}

void FakeGoogleServer::changeAsAnotherDevice(const QString& email, const QString& calendarId,
                                             const QString& eventId, const QJsonObject& fields) {
    changeDirectly("PATCH", email,
                   {QStringLiteral("calendars"), calendarId, QStringLiteral("events"), eventId}, fields);
}

void FakeGoogleServer::deleteAsAnotherDevice(const QString& email, const QString& calendarId,
                                             const QString& eventId) {
    changeDirectly("DELETE", email,
                   {QStringLiteral("calendars"), calendarId, QStringLiteral("events"), eventId}, {});
}

// --- Faults ---------------------------------------------------------------------------------------------

void FakeGoogleServer::failNext(const GoogleRequestMatch& match, int status, int times) {
    failNext(match, fake_google::standardError(status), times);
}

void FakeGoogleServer::failNext(const GoogleRequestMatch& match, const GoogleError& error, int times) {
    answerNext(match, fake_google::errorResponse(error), times);
}

void FakeGoogleServer::answerNext(const GoogleRequestMatch& match, ScriptedResponse response, int times) {
    m_faults.append({match, std::move(response), times, false});
}

void FakeGoogleServer::loseAnswerOfNext(const GoogleRequestMatch& match) {
    m_faults.append({match, {}, 1, true});
}

void FakeGoogleServer::answerLateAfterDoingNext(const GoogleRequestMatch& match, int milliseconds) {
    Fault fault{match, {}, 1, true};
    fault.answerAfterMs = milliseconds;
    m_faults.append(fault);
}

void FakeGoogleServer::dropConnectionAfterDoingNext(const GoogleRequestMatch& match) {
    Fault fault{match, {}, 1, true};
    fault.dropAfter = true;
    m_faults.append(fault);
}

void FakeGoogleServer::answerLateNext(const GoogleRequestMatch& match) {
    Fault fault{match, {}, 1, false};
    fault.late = true;
    m_faults.append(fault);
}

void FakeGoogleServer::holdAnswersOf(const GoogleRequestMatch& match) {
    m_holds.append(match);
}

void FakeGoogleServer::holdRequestsOf(const GoogleRequestMatch& match) {
    m_requestHolds.append(match);
}

void FakeGoogleServer::afterDoingNext(const GoogleRequestMatch& match, std::function<void()> elsewhere) {
    m_interposed.append({match, std::move(elsewhere)});
}

void FakeGoogleServer::setDelay(const GoogleRequestMatch& match, int milliseconds) {
    m_delays.append({match, milliseconds});
}

void FakeGoogleServer::clearFaults() {
    m_faults.clear();
    m_delays.clear();
    m_holds.clear();
    m_requestHolds.clear();
    m_interposed.clear();
}

// --- Dispatch -------------------------------------------------------------------------------------------

std::optional<QString> FakeGoogleServer::ApiRequest::queryValue(const QString& name) const {
    for (const auto& [key, value] : query) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

QStringList FakeGoogleServer::ApiRequest::queryValues(const QString& name) const {
    QStringList values;
    for (const auto& [key, value] : query) {
        if (key == name) {
            values.append(value);
        }
    }
    return values;
}

bool FakeGoogleServer::ApiRequest::queryFlag(const QString& name) const {
    const auto value = queryValue(name);
    if (!value || *value == QLatin1String("false")) {
        return false;
    }
    if (*value == QLatin1String("true")) {
        return true;
    }
    throw fake_google::invalidParameter(name);
}

FakeGoogleServer::ApiRequest FakeGoogleServer::apiRequest(const RecordedRequest& recorded,
                                                          const QByteArray& rawPath) {
    ApiRequest request;
    request.method = recorded.method;
    // Segments are decoded one by one, so an identifier holding an encoded "/" stays one segment.
    for (const QByteArray& segment : rawPath.mid(kApiRoot.size() + 1).split('/')) {
        request.segments.append(QString::fromUtf8(QByteArray::fromPercentEncoding(segment)));
    }
    const qsizetype questionMark = recorded.target.indexOf('?');
    if (questionMark >= 0) {
        request.query = parseQuery(recorded.target.mid(questionMark + 1));
    }
    request.body = recorded.body;
    request.ifMatch = recorded.header("if-match");
    request.account = accountByToken(recorded.header("authorization"));
    return request;
}

std::optional<ScriptedResponse> FakeGoogleServer::handle(const RecordedRequest& recorded) {
    const qsizetype questionMark = recorded.target.indexOf('?');
    const QByteArray rawPath = questionMark < 0 ? recorded.target : recorded.target.left(questionMark);
    if (!rawPath.startsWith(kApiRoot + '/')) {
        return m_oauth.handle(recorded);
    }
    ApiRequest request = apiRequest(recorded, rawPath);
    for (const GoogleRequestMatch& hold : m_requestHolds) {
        if (matches(hold, request)) {
            ScriptedResponse waiting;
            waiting.held = true;
            waiting.madeWhenReleased = [this, recorded, rawPath] {
                ApiRequest arrived = apiRequest(recorded, rawPath);
                return route(arrived);
            };
            return waiting;
        }
    }

    std::optional<ScriptedResponse> response;
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        if (!matches(m_faults[i].match, request)) {
            continue;
        }
        const Fault fault = m_faults[i];
        if (m_faults[i].remaining > 0 && --m_faults[i].remaining == 0) {
            m_faults.removeAt(i);
        }
        if (fault.late) {
            // Carried out once the client has closed the connection, as the routes would have then.
            response = ScriptedResponse();
            response->hang = true;
            response->afterClientGaveUp = [this, recorded, rawPath] {
                ApiRequest late = apiRequest(recorded, rawPath);
                (void)route(late);
            };
        } else if (fault.applyFirst) {
            // The change is made and no answer follows. (A connection closed before the answer's headers
            // are complete would make Qt send the request again, and the change would be made twice.)
            if (fault.answerAfterMs > 0) {
                response = route(request);
                response->delayMs = fault.answerAfterMs;
            } else if (fault.dropAfter) {
                (void)route(request);
                response = ScriptedResponse();
                response->dropConnection = true;
            } else {
                (void)route(request);
                response = ScriptedResponse();
                response->hang = true;
            }
        } else {
            response = fault.response;
        }
        break;
    }
    if (!response) {
        response = route(request);
        for (qsizetype i = 0; i < m_interposed.size(); ++i) {
            if (matches(m_interposed[i].match, request)) {
                const std::function<void()> elsewhere = m_interposed.takeAt(i).elsewhere;
                elsewhere();
                break;
            }
        }
    }
    for (const GoogleRequestMatch& hold : m_holds) {
        if (matches(hold, request)) {
            response->held = true;
            break;
        }
    }
    for (auto delay = m_delays.crbegin(); delay != m_delays.crend(); ++delay) {
        if (matches(delay->match, request)) {
            response->delayMs = delay->milliseconds;
            break;
        }
    }
    return response;
}

bool FakeGoogleServer::matches(const GoogleRequestMatch& match, const ApiRequest& request) const {
    if (!match.method.isEmpty() && match.method != request.method) {
        return false;
    }
    if (!match.account.isEmpty() && (!request.account || request.account->email != match.account)) {
        return false;
    }
    if (!match.bodyContains.isEmpty() && !request.body.contains(match.bodyContains)) {
        return false;
    }
    const QString path = request.path();
    return match.path.isEmpty() || (match.pathIsPrefix ? path.startsWith(match.path) : path == match.path);
}

ScriptedResponse FakeGoogleServer::route(ApiRequest& request) {
    try {
        if (!request.account) {
            throw fake_google::standardError(401);
        }
        const QStringList& path = request.segments;
        const QByteArray& method = request.method;
        if (path.size() >= 3 && path[0] == QLatin1String("users") && path[1] == QLatin1String("me") &&
            path[2] == QLatin1String("calendarList")) {
            if (path.size() == 3 && method == "GET") {
                return listCalendarList(request);
            }
            if (path.size() == 4 && method == "GET") {
                return getCalendarListEntry(request, path[3]);
            }
            if (path.size() == 4 && method == "PATCH") {
                return patchCalendarListEntry(request, path[3]);
            }
        }
        if (path.size() == 1 && path[0] == QLatin1String("calendars") && method == "POST") {
            return insertCalendar(request);
        }
        if (path.size() >= 3 && path[0] == QLatin1String("calendars") && path[2] == QLatin1String("events")) {
            Calendar& calendar = calendarFor(*request.account, path[1]);
            if (path.size() == 3 && method == "GET") {
                return listEvents(request, calendar);
            }
            if (path.size() == 3 && method == "POST") {
                return insertEvent(request, calendar);
            }
            if (path.size() == 4 && method == "GET") {
                return getEvent(request, calendar, path[3]);
            }
            if (path.size() == 4 && (method == "PUT" || method == "PATCH")) {
                return writeEvent(request, calendar, path[3]);
            }
            if (path.size() == 4 && method == "DELETE") {
                return deleteEvent(request, calendar, path[3]);
            }
            if (path.size() == 4 && path[3] == QLatin1String("import") && method == "POST") {
                return importEvent(request, calendar);
            }
            if (path.size() == 5 && path[4] == QLatin1String("move") && method == "POST") {
                return moveEvent(request, calendar, path[3]);
            }
            if (path.size() == 5 && path[4] == QLatin1String("instances") && method == "GET") {
                return listInstances(request, calendar, path[3]);
            }
        }
        throw fake_google::standardError(404);
    } catch (const GoogleError& error) {
        return fake_google::errorResponse(error);
    }
}

FakeGoogleServer::Account* FakeGoogleServer::accountByToken(const QByteArray& authorization) {
    static const QByteArray scheme = "bearer ";
    if (!authorization.toLower().startsWith(scheme)) {
        return nullptr;
    }
    const QString token = QString::fromUtf8(authorization.mid(scheme.size()).trimmed());
    for (Account& account : m_accounts) {
        if (!token.isEmpty() && account.accessToken == token) {
            return &account;
        }
    }
    return nullptr;
}

FakeGoogleServer::Account* FakeGoogleServer::accountByEmail(const QString& email) {
    const auto found = m_accounts.find(email);
    return found == m_accounts.end() ? nullptr : &found.value();
}

const FakeGoogleServer::Account* FakeGoogleServer::accountByEmail(const QString& email) const {
    const auto found = m_accounts.find(email);
    return found == m_accounts.end() ? nullptr : &found.value();
}

namespace {

template <typename AccountType>
auto* calendarIn(AccountType& account, const QString& calendarId) {
    for (auto& calendar : account.calendars) {
        const bool isPrimary = calendar.entry.value(QStringLiteral("primary")).toBool();
        if (calendar.entry.value(QStringLiteral("id")).toString() == calendarId ||
            (calendarId == QLatin1String("primary") && isPrimary)) {
            return &calendar;
        }
    }
    return static_cast<decltype(&account.calendars.first())>(nullptr);
}

}  // namespace

const FakeGoogleServer::Calendar* FakeGoogleServer::findCalendar(const Account& account,
                                                                 const QString& calendarId) const {
    return calendarIn(account, calendarId);
}

FakeGoogleServer::Calendar& FakeGoogleServer::calendarFor(Account& account, const QString& calendarId) {
    Calendar* found = calendarIn(account, calendarId);
    if (!found) {
        throw fake_google::standardError(404);
    }
    return *found;
}

void FakeGoogleServer::stamp(QJsonObject& record) {
    record.insert(QStringLiteral("updated"), fake_google::formatStamp(Clock::shared().now()));
    record.insert(QStringLiteral("etag"), newEtag());
}

QString FakeGoogleServer::newEventId() {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuv";  // base32hex, as Google's ids
    QString id;
    for (int i = 0; i < 26; ++i) {
        id.append(QLatin1Char(digits[m_random.bounded(32)]));
    }
    return id;
}

QString FakeGoogleServer::newEtag() {
    return QStringLiteral("\"%1\"").arg(3400000000000000LL + (++m_etagCounter) * 1000);
}
