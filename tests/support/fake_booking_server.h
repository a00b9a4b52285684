#pragma once

#include "models/booking_link.h"
#include "support/fake_http_server.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

// A link as the service stores it: 30 minutes on weekdays from 9 to 18, 14 days ahead, booked into and
// checked against "primary".
[[nodiscard]] BookingLink sampleBookingLink(const QString& id,
                                            const QString& meetingTitle = QStringLiteral("Meeting"));

// The product's booking service on 127.0.0.1, holding its state:
// - "POST /api/register" trades a Google refresh token it knows for a new owner token of that account
//   (the account's earlier owner token stops working); an unknown refresh token gets 401.
// - "GET /api/calendars", "GET /api/links", "POST /api/links" and "DELETE /api/links/<id>" need
//   "Authorization: Bearer <owner token>" (401 otherwise) and act on that account's calendars and links
//   only. A new link must name the account's own calendars and hours that open before they close (400
//   otherwise); deleting a link that is not the account's gives 404.
// Errors carry {"error": text}. Failures and delays can be injected per request.
class FakeBookingServer {
public:
    FakeBookingServer();

    // The root address of the service ("http://127.0.0.1:<port>").
    [[nodiscard]] QUrl root() const;
    [[nodiscard]] FakeHttpServer& http() { return m_http; }
    [[nodiscard]] const QList<RecordedRequest>& requests() const { return m_http.requests(); }
    [[nodiscard]] QList<RecordedRequest> requestsTo(const QByteArray& method, const QString& path) const {
        return m_http.requestsTo(method, path);
    }

    // A Google account whose refresh token the service accepts, with its calendars.
    void addGoogleConnection(const QString& email, const QString& refreshToken,
                             const QList<BackendCalendar>& calendars);
    // A link the account already has on the service.
    void addLink(const QString& email, const BookingLink& link);
    [[nodiscard]] QList<BookingLink> links(const QString& email) const;
    // The owner token that works for the account now; empty when it never registered or was revoked.
    [[nodiscard]] QString ownerToken(const QString& email) const;
    // The account's owner tokens stop working (401).
    void revokeOwnerToken(const QString& email);

    // The next request for exactly this method and path (decoded) gets this answer instead.
    void failNext(const QByteArray& method, const QString& path, int status, const QByteArray& body);
    // Every authorised request of the account is answered after this delay.
    void delayRequestsOf(const QString& email, int milliseconds) { m_delays.insert(email, milliseconds); }
    // Every registration is answered after this delay.
    void delayRegistrations(int milliseconds) { m_registerDelayMs = milliseconds; }

private:
    struct Account {
        QString refreshToken;
        QString ownerToken;
        QList<BackendCalendar> calendars;
        QList<BookingLink> links;
    };

    std::optional<ScriptedResponse> handle(const RecordedRequest& request);
    ScriptedResponse registerConnection(const RecordedRequest& request);
    ScriptedResponse createLink(const QString& email, const RecordedRequest& request);
    [[nodiscard]] QString ownerOf(const RecordedRequest& request) const;

    FakeHttpServer m_http;
    QHash<QString, Account> m_accounts;  // by e-mail address
    QList<std::pair<std::pair<QByteArray, QString>, ScriptedResponse>> m_failures;
    QHash<QString, int> m_delays;
    int m_registerDelayMs = 0;
    int m_issued = 0;
};
