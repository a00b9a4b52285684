#pragma once

#include "foundation/app_error.h"
#include "foundation/async_mutex.h"
#include "models/booking_link.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class SecretStore;

// A failure reported by the booking service, or a request that could not be made.
class BookingError : public AppError {
public:
    enum class Kind {
        http,            // a status outside 200..299, with the service's message
        decode,          // a reply that does not hold what it must
        notEnabled,      // no owner token for the account: its booking page is off
        noRefreshToken,  // the account has no Google refresh token to register
        noService,       // the build has no booking service address
    };

    static BookingError http(int status, QString message);
    static BookingError decode(QString message);
    static BookingError notEnabled();
    static BookingError noRefreshToken();
    static BookingError noService();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int status() const { return m_status; }
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] bool isStatus(int status) const { return m_kind == Kind::http && m_status == status; }

private:
    BookingError(Kind kind, int status, QString message, QString japanese, QString english,
                 QList<FormatArg> arguments = {});

    Kind m_kind;
    int m_status;
    QString m_message;
};

// The client of the product's booking service: registers a Google account's connection and keeps the
// owner token the service hands back, then lists the account's calendars and creates, lists and deletes
// its booking links. Owner tokens live in one keyring item, a JSON object from account to token, read
// anew by every operation. Lives on the main thread; its requests run side by side, but the read, change
// and write of the token map runs one at a time. Every request fails at once with
// BookingError::noService when the build has no service address.
class BookingLinkService {
public:
    // A registration as the service answers it.
    struct Registration {
        bool ok = false;
        QString ownerId;
        QString email;
        QString ownerToken;
    };

    static inline const QString kKeychainService = QStringLiteral("com.kesuno.daymosaic.booking");
    static inline const QString kKeychainAccount = QStringLiteral("owner-tokens");
    static constexpr std::chrono::milliseconds kRequestTimeout{60000};
    static constexpr qint64 kMaxReplyBytes = 4 * 1024 * 1024;

    // `base`: the service's root address (no trailing "/" needed); by default the "BOOKING" endpoint's
    // root when it is https (or http on a loopback host), else none. `secrets`: the shared keyring unless
    // given.
    explicit BookingLinkService(std::optional<QUrl> base = defaultBase(), SecretStore* secrets = nullptr);
    ~BookingLinkService();
    BookingLinkService(const BookingLinkService&) = delete;
    BookingLinkService& operator=(const BookingLinkService&) = delete;

    static BookingLinkService& shared();
    static void setShared(BookingLinkService* service);
    [[nodiscard]] static std::optional<QUrl> defaultBase();

    [[nodiscard]] bool hasService() const { return m_base.has_value(); }
    // The service's host name, empty without a service.
    [[nodiscard]] QString host() const;

    // Registers the account's Google refresh token and stores the owner token of the reply under the
    // account, keeping every other account's token. Throws BookingError, NetworkError, and
    // SecretStoreError when the stored tokens cannot be read (nothing is written then) or the new map
    // cannot be saved.
    QCoro::Task<> registerAccount(QString account, QString refreshToken);
    // Forgets the account's owner token (the service is not told). Throws SecretStoreError when the
    // stored tokens cannot be read (nothing is written then) or saved.
    QCoro::Task<> removeOwnerToken(QString account);
    // Account to owner token; empty when nothing is stored or the stored data is not a JSON object of
    // texts. Throws SecretStoreError when the keyring cannot be read.
    QCoro::Task<QMap<QString, QString>> ownerTokens();
    // The accounts whose booking page is on, in the order of the stored map (ascending text).
    QCoro::Task<QStringList> enabledAccounts();

    // The reply body of a request without authorisation. Throws BookingError::http for a status outside
    // 200..299 (the reply's "error" text, else its whole text, as the message), NetworkError when no
    // answer came, BookingError::decode for a reply over kMaxReplyBytes.
    QCoro::Task<QByteArray> publicRequest(QByteArray method, QString path, std::optional<QByteArray> body);
    // The same with the account's owner token; BookingError::notEnabled without one (nothing is sent).
    QCoro::Task<QByteArray> authorizedRequest(QByteArray method, QString path, QString account,
                                              std::optional<QByteArray> body);
    // The account's calendars and links as the service lists them, a new link, a deletion: the
    // authorised requests with their replies decoded.
    QCoro::Task<QList<BackendCalendar>> listCalendars(QString account);
    QCoro::Task<QList<BookingLink>> listLinks(QString account);
    QCoro::Task<BookingLink> createLink(QString account, BookingLinkDraft draft);
    QCoro::Task<> deleteLink(QString account, QString linkId);
    // Deletes every link the service lists for the account; a link already gone (404) counts as deleted.
    // Throws the first other failure.
    QCoro::Task<> deleteAllLinks(QString account);

    // "/api/links/" and the identifier as one percent-encoded path segment.
    [[nodiscard]] static QString linkPath(const QString& linkId);

    // The replies of the four requests; each throws BookingError::decode with what was wrong.
    [[nodiscard]] static Registration decodeRegisterResponse(const QByteArray& body);
    [[nodiscard]] static BookingLink decodeLinkResponse(const QByteArray& body);
    [[nodiscard]] static QList<BackendCalendar> decodeCalendarsResponse(const QByteArray& body);
    [[nodiscard]] static QList<BookingLink> decodeLinksResponse(const QByteArray& body);

private:
    QCoro::Task<QByteArray> send(QByteArray method, QString path, std::optional<QString> ownerToken,
                                 std::optional<QByteArray> body);
    QCoro::Task<> saveOwnerTokens(QMap<QString, QString> tokens);
    [[nodiscard]] SecretStore& secrets() const;
    QNetworkAccessManager& network();

    std::optional<QUrl> m_base;
    SecretStore* m_secrets;
    QPointer<QNetworkAccessManager> m_network;
    AsyncMutex m_tokenMapLock;
};
