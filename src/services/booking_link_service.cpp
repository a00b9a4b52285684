/*
 * Talks to the booking backend over HTTP and keeps one owner token per account in the secret
 * store. registerAccount() trades a refresh token for an owner token and stores it; the calls on
 * calendars and links look that token up and send it as a bearer header. All requests go through
 * send(), which returns the body of a 2xx reply and throws otherwise, and the decode functions
 * then turn bodies into records or throw. Tokens are stored as one JSON object, so changes to it
 * run under m_tokenMapLock from load to save.
 */
#include "services/booking_link_service.h"

#include "foundation/endpoints.h"
#include "foundation/replaceable_shared.h"
#include "models/strict_json.h"
#include "platform/secret_store.h"
#include "services/capped_download.h"
#include "services/http_answer.h"
#include "services/network_error.h"
#include "services/reply_timeout.h"
#include "services/service_network.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

// --- Errors ---------------------------------------------------------------------------------------------

BookingError::BookingError(Kind kind, int status, QString message, QString japanese, QString english,
                           QList<FormatArg> arguments)
    : AppError(std::move(japanese), std::move(english), std::move(arguments)),
      m_kind(kind),
      m_status(status),
      m_message(std::move(message)) {}

// A 401 gets a text that tells the user how to obtain a new owner token. Other statuses show the
// number and the server's message, passed in the order of the numbered placeholders.
BookingError BookingError::http(int status, QString message) {
    if (status == 401) {
        return BookingError(
            Kind::http, status, std::move(message),
            QStringLiteral("認証に失敗しました。予約ページを一度無効にして再度有効化してください。"),
            QStringLiteral("Authentication failed. Turn the booking page off and on again."));
    }
    // `message` is copied, not moved, because the same call uses it twice: as the stored message
    // and as a format argument.
    return BookingError(Kind::http, status, message, QStringLiteral("サーバエラー(%1$d): %2$@"),
                        QStringLiteral("Server error (%1$d): %2$@"), {status, message});
}

// send() also uses this kind for a reply over the size cap and for an invalid request address. The
// status is 0 because no HTTP status caused the error.
BookingError BookingError::decode(QString message) {
    return BookingError(Kind::decode, 0, message, QStringLiteral("応答の解析に失敗しました: %@"),
                        QStringLiteral("The response could not be read: %@"), {message});
}

// Thrown by authorizedRequest() when the store has no owner token for the account.
BookingError BookingError::notEnabled() {
    return BookingError(Kind::notEnabled, 0, {},
                        QStringLiteral("このアカウントで予約ページが有効になっていません。"),
                        QStringLiteral("The booking page is not turned on for this account."));
}

BookingError BookingError::noRefreshToken() {
    return BookingError(Kind::noRefreshToken, 0, {},
                        QStringLiteral("このアカウントのGoogle接続が見つかりません。再接続してください。"),
                        QStringLiteral("No Google connection was found for this account. Connect it again."));
}

// Thrown when the service was constructed without a base address.
BookingError BookingError::noService() {
    return BookingError(Kind::noService, 0, {}, QStringLiteral("このビルドには予約サービスがありません。"),
                        QStringLiteral("This build has no booking service."));
}

// --- Decoding -------------------------------------------------------------------------------------------

namespace {

// Common entry of the decode functions: a syntax error is reported with its offset, and valid JSON
// that is not an object is refused too.
QJsonObject topLevelObject(const QByteArray& body) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw BookingError::decode(QStringLiteral("the data is not valid JSON (%1 at offset %2)")
                                       .arg(parseError.errorString())
                                       .arg(parseError.offset));
    }
    if (!document.isObject()) {
        throw BookingError::decode(QStringLiteral("expected an object at the top level"));
    }
    return document.object();
}

// `path` only serves the error text, to tell which element failed, as in "links"[2]. A value that
// is no object and an object that does not fit the record give the same error.
template <typename Record>
Record recordAt(const QJsonValue& value, const QString& path) {
    std::optional<Record> record;
    if (value.isObject()) {
        record = fromJson<Record>(value.toObject());
    }
    if (!record) {
        throw BookingError::decode(path + QStringLiteral(": a key is missing or has the wrong type"));
    }
    return *record;
}

// All or nothing: one bad element throws and the good ones are dropped. An empty array gives an
// empty list, but a missing key is an error, since its undefined value is no array.
template <typename Record>
QList<Record> recordsAt(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (!value.isArray()) {
        throw BookingError::decode(QStringLiteral("\"%1\": expected an array").arg(key));
    }
    QList<Record> records;
    const QJsonArray array = value.toArray();
    for (qsizetype index = 0; index < array.size(); ++index) {
        records.append(recordAt<Record>(array.at(index), QStringLiteral("\"%1\"[%2]").arg(key).arg(index)));
    }
    return records;
}

// The body as UTF-8 text, or empty when it is not valid UTF-8; a JSON object's "error" text instead
// when it has one.
QString errorMessage(const QByteArray& body) {
    QString message = utf8TextOrEmpty(body);
    // A body that does not parse gives a null document, which is no object, so the plain text
    // stands.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        const QJsonValue error = document.object().value(QStringLiteral("error"));
        if (error.isString()) {
            message = error.toString();
        }
    }
    return message;
}

// Missing data, or data that is no JSON object, counts as no tokens. One value that is not a
// string voids the whole map: {"a": "x", "b": 1} gives an empty map, not one with "a".
QMap<QString, QString> tokenMapOf(const std::optional<QByteArray>& data) {
    QMap<QString, QString> tokens;
    if (!data) {
        return tokens;
    }
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject()) {
        return tokens;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString()) {
            return {};
        }
        tokens.insert(it.key(), it.value().toString());
    }
    return tokens;
}

}  // namespace

// The four fields are read first and the reader is asked once at the end, so the error names all
// of them and not the one that failed.
BookingLinkService::Registration BookingLinkService::decodeRegisterResponse(const QByteArray& body) {
    StrictJsonReader reader(topLevelObject(body));
    Registration registration{reader.flag(QStringLiteral("ok")), reader.text(QStringLiteral("ownerId")),
                              reader.text(QStringLiteral("email")),
                              reader.text(QStringLiteral("ownerToken"))};
    if (!reader.ok()) {
        throw BookingError::decode(QStringLiteral(
            "\"ok\", \"ownerId\", \"email\" or \"ownerToken\" is missing or has the wrong type"));
    }
    return registration;
}

// A reply without "link" yields an undefined value, which recordAt() reports as a decoding error.
BookingLink BookingLinkService::decodeLinkResponse(const QByteArray& body) {
    const QJsonObject object = topLevelObject(body);
    if (!object.value(QStringLiteral("ok")).isBool()) {
        throw BookingError::decode(QStringLiteral("\"ok\": expected a boolean"));
    }
    return recordAt<BookingLink>(object.value(QStringLiteral("link")), QStringLiteral("\"link\""));
}

QList<BackendCalendar> BookingLinkService::decodeCalendarsResponse(const QByteArray& body) {
    return recordsAt<BackendCalendar>(topLevelObject(body), QStringLiteral("calendars"));
}

QList<BookingLink> BookingLinkService::decodeLinksResponse(const QByteArray& body) {
    return recordsAt<BookingLink>(topLevelObject(body), QStringLiteral("links"));
}

// --- The client -----------------------------------------------------------------------------------------

using SharedBookingLinkService = ReplaceableShared<BookingLinkService, BookingLinkService>;

BookingLinkService& BookingLinkService::shared() {
    return SharedBookingLinkService::get();
}

void BookingLinkService::setShared(BookingLinkService* service) {
    SharedBookingLinkService::set(service);
}

std::optional<QUrl> BookingLinkService::defaultBase() {
    return Endpoints::secureRoot(bookingEndpoint());
}

// Request paths start with a slash, so one trailing slash of the base is cut: "/booking/" joined
// with "/api/links" would otherwise contain "//". Without a base the object still works for
// reading and changing stored tokens, but requests throw noService.
BookingLinkService::BookingLinkService(std::optional<QUrl> base, SecretStore* secrets) : m_secrets(secrets) {
    if (base) {
        QString text = base->toString(QUrl::FullyEncoded);
        if (text.endsWith(QLatin1Char('/'))) {
            text.chop(1);
        }
        m_base = QUrl(text);
    }
}

// network() creates the manager on first use. If no request was made this deletes null, which does
// nothing.
BookingLinkService::~BookingLinkService() {
    delete m_network.data();
}

QString BookingLinkService::host() const {
    return m_base ? m_base->host() : QString();
}

// Without a store given at construction, the shared one is looked up anew at each call.
SecretStore& BookingLinkService::secrets() const {
    return m_secrets ? *m_secrets : SecretStore::shared();
}

// The manager is created once and reused; the redirect policy is set at that moment, before any
// request can use it.
QNetworkAccessManager& BookingLinkService::network() {
    if (!m_network) {
        serviceNetworkManager(m_network);
        // A redirect would carry the owner token elsewhere: a 3xx fails like any other status.
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *m_network;
}

// Reads the store on each call and keeps no copy, so a token saved or removed earlier is seen by
// the next request.
QCoro::Task<QMap<QString, QString>> BookingLinkService::ownerTokens() {
    const std::optional<QByteArray> data = co_await secrets().load(kKeychainService, kKeychainAccount);
    co_return tokenMapOf(data);
}

// The accounts come out sorted, because QMap keeps its keys in order.
QCoro::Task<QStringList> BookingLinkService::enabledAccounts() {
    const QMap<QString, QString> tokens = co_await ownerTokens();
    co_return tokens.keys();
}

// Replaces the whole stored map. A caller that changes the map must hold m_tokenMapLock from
// loading it until this has finished, or it may overwrite another caller's change.
QCoro::Task<> BookingLinkService::saveOwnerTokens(QMap<QString, QString> tokens) {
    QJsonObject object;
    for (auto it = tokens.cbegin(); it != tokens.cend(); ++it) {
        object.insert(it.key(), it.value());
    }
    co_await secrets().save(kKeychainService, kKeychainAccount,
                            QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The arguments are taken by value because the coroutine goes on after suspensions, when the
// caller's own strings may be gone. Registering an account again replaces its token.
QCoro::Task<> BookingLinkService::registerAccount(QString account, QString refreshToken) {
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("refreshToken"), refreshToken}})
                                .toJson(QJsonDocument::Compact);
    // The request runs before the lock is taken, so a slow server does not hold up other token
    // changes. If it or the decoding throws, the stored map is untouched.
    const QByteArray reply = co_await publicRequest("POST", QStringLiteral("/api/register"), body);
    const Registration registration = decodeRegisterResponse(reply);
    // Registrations answered together would otherwise both start from the old map.
    const AsyncMutex::Lock lock = co_await m_tokenMapLock.lock();
    QMap<QString, QString> tokens = co_await ownerTokens();
    tokens.insert(account, registration.ownerToken);
    co_await saveOwnerTokens(tokens);
}

// Changes only the local store; no request is sent. An account without a token is no error: the
// map is saved back as it was.
QCoro::Task<> BookingLinkService::removeOwnerToken(QString account) {
    const AsyncMutex::Lock lock = co_await m_tokenMapLock.lock();
    QMap<QString, QString> tokens = co_await ownerTokens();
    tokens.remove(account);
    co_await saveOwnerTokens(tokens);
}

// Sends without an owner token. Registration needs this, since its reply is what delivers the
// token.
QCoro::Task<QByteArray> BookingLinkService::publicRequest(QByteArray method, QString path,
                                                          std::optional<QByteArray> body) {
    QByteArray reply = co_await send(method, path, std::nullopt, body);
    co_return reply;
}

QCoro::Task<QByteArray> BookingLinkService::authorizedRequest(QByteArray method, QString path,
                                                              QString account,
                                                              std::optional<QByteArray> body) {
    // send() checks this as well, but testing here first reports noService instead of notEnabled
    // and spares the read of the secret store.
    if (!m_base) {
        throw BookingError::noService();
    }
    const QMap<QString, QString> tokens = co_await ownerTokens();
    const auto token = tokens.constFind(account);
    if (token == tokens.cend()) {
        throw BookingError::notEnabled();
    }
    // `token` points into `tokens`, which the coroutine keeps alive until the request is done.
    QByteArray reply = co_await send(method, path, *token, body);
    co_return reply;
}

QCoro::Task<QList<BackendCalendar>> BookingLinkService::listCalendars(QString account) {
    const QByteArray reply =
        co_await authorizedRequest("GET", QStringLiteral("/api/calendars"), account, std::nullopt);
    co_return decodeCalendarsResponse(reply);
}

QCoro::Task<QList<BookingLink>> BookingLinkService::listLinks(QString account) {
    const QByteArray reply =
        co_await authorizedRequest("GET", QStringLiteral("/api/links"), account, std::nullopt);
    co_return decodeLinksResponse(reply);
}

// Returns the link as the server describes it, not the draft, so the caller gets the id that
// deleteLink() needs.
QCoro::Task<BookingLink> BookingLinkService::createLink(QString account, BookingLinkDraft draft) {
    const QByteArray body = QJsonDocument(draft.requestBody()).toJson(QJsonDocument::Compact);
    const QByteArray reply = co_await authorizedRequest("POST", QStringLiteral("/api/links"), account, body);
    co_return decodeLinkResponse(reply);
}

// The reply's body is ignored; a failure arrives as an exception from send().
QCoro::Task<> BookingLinkService::deleteLink(QString account, QString linkId) {
    co_await authorizedRequest("DELETE", linkPath(linkId), account, std::nullopt);
}

// Deletes one link after the other. With links a, b and c, a 404 on b means it is already gone and
// c is next; a 500 on b is thrown on, with a deleted and c left. Network errors are not caught
// here and also end the loop. A repeated call lists afresh and so takes up what remains.
QCoro::Task<> BookingLinkService::deleteAllLinks(QString account) {
    const QList<BookingLink> links = co_await listLinks(account);
    for (const BookingLink& link : links) {
        try {
            co_await deleteLink(account, link.id);
        } catch (const BookingError& error) {
            if (!error.isStatus(404)) {
                throw;
            }
        }
    }
}

// Encoding keeps an id inside one path segment: "a/b" becomes "a%2Fb" and cannot address another
// route. The encoded form is pure ASCII, so Latin-1 loses nothing.
QString BookingLinkService::linkPath(const QString& linkId) {
    return QStringLiteral("/api/links/") + QString::fromLatin1(QUrl::toPercentEncoding(linkId));
}

// The one place where requests leave. The checks on the reply run in a fixed order: size, then
// whether there was an HTTP status at all, then the status itself.
QCoro::Task<QByteArray> BookingLinkService::send(QByteArray method, QString path,
                                                 std::optional<QString> ownerToken,
                                                 std::optional<QByteArray> body) {
    if (!m_base) {
        throw BookingError::noService();
    }
    // The parts are joined as encoded bytes, so escapes in `path` are not encoded twice and a path
    // in the base is kept; resolving "/api/links" against the base would drop it. Strict mode
    // makes malformed input an invalid URL, caught below.
    QNetworkRequest request(QUrl::fromEncoded(m_base->toEncoded() + path.toUtf8(), QUrl::StrictMode));
    if (!request.url().isValid()) {
        throw BookingError::decode(QStringLiteral("the address of the request is not valid"));
    }
    if (ownerToken) {
        request.setRawHeader("Authorization", "Bearer " + ownerToken->toUtf8());
    }
    // GET and DELETE calls come without a body and so carry no content type; they pass an empty
    // array below.
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    }
    // The timeout is armed on the reply as soon as it has started, so that a silent server cannot
    // keep the coroutine waiting.
    const CappedDownload reply =
        co_await cappedRequest(network(), method, request, body.value_or(QByteArray()), kMaxReplyBytes,
                               [](QNetworkReply& started) { ReplyTimeout::arm(&started, kRequestTimeout); });
    // Tested before the status, so an oversized error page is also reported as too large and its
    // body is not parsed.
    if (reply.tooLarge) {
        throw BookingError::decode(QStringLiteral("the reply is larger than %1 bytes").arg(kMaxReplyBytes));
    }
    // Without a status there was no HTTP answer to judge, so this becomes a NetworkError, which
    // also tells a timeout apart. Handlers for BookingError alone do not see it.
    if (!reply.status) {
        throw NetworkError(NetworkError::kindOf(reply.error, reply.timedOut), reply.errorText);
    }
    // Redirects end up here too, because the manager does not follow them.
    if (*reply.status < 200 || *reply.status > 299) {
        throw BookingError::http(*reply.status, errorMessage(reply.body));
    }
    co_return reply.body;
}
