#pragma once

#include "foundation/endpoints.h"
#include "services/google_calendar_api.h"

#include <QPointer>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

// Root of the Calendar interface: scheme, host and "/calendar/v3", without a closing "/".
inline const Endpoint kGoogleCalendarEndpoint{QStringLiteral("GOOGLE_CALENDAR"),
                                              QStringLiteral("https://www.googleapis.com/calendar/v3")};

// The real Calendar client over HTTPS. Lives on the main thread; its requests run concurrently, each
// with its own reply, through one network access manager so connections to the host are reused.
class GoogleCalendarRestClient final : public GoogleCalendarAPI {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{60000};
    // Pages read at most per list, so that one call stays bounded in time and memory.
    static constexpr int kMaxPages = 20;

    // `base` defaults to the endpoint's root (DAYMOSAIC_GOOGLE_CALENDAR_URL overrides it); `timeout` is how
    // long a request may go without any data moving.
    explicit GoogleCalendarRestClient(std::optional<QString> base = std::nullopt,
                                      std::chrono::milliseconds timeout = kDefaultTimeout);
    ~GoogleCalendarRestClient() override;
    GoogleCalendarRestClient(const GoogleCalendarRestClient&) = delete;
    GoogleCalendarRestClient& operator=(const GoogleCalendarRestClient&) = delete;

    [[nodiscard]] const QString& base() const { return m_base; }

    QCoro::Task<QByteArray> sendRequest(QString accountEmail, Request request) override;

    QCoro::Task<QList<CalendarInfo>> listCalendars(QString accountEmail) override;
    QCoro::Task<QString> createCalendar(QString accountEmail, QString name, QString colorHex) override;
    QCoro::Task<QList<GEvent>> listEvents(QString accountEmail, CalendarInfo calendar, QDateTime timeMin,
                                          QDateTime timeMax, std::optional<QDateTime> updatedMin,
                                          bool showDeleted) override;
    QCoro::Task<RawEvent> getRawEvent(QString accountEmail, QString calendarId, QString eventId) override;
    QCoro::Task<> setResponseStatus(QString accountEmail, QString calendarId, QString eventId,
                                    QList<Attendee> attendees, std::optional<QString> sendUpdates) override;
    QCoro::Task<> deleteEvent(QString accountEmail, QString calendarId, QString eventId) override;
    QCoro::Task<> moveEvent(QString accountEmail, QString calendarId, QString eventId, QString destination,
                            std::optional<QString> sendUpdates) override;
    QCoro::Task<QList<PropertyMatch>> eventIdsWithPrivateProperty(QString accountEmail, QString calendarId,
                                                                  QString key, QString value,
                                                                  QString roleKey) override;

private:
    QNetworkAccessManager& network();
    QNetworkReply* start(const Request& request, const QString& accessToken);

    QString m_base;
    std::chrono::milliseconds m_timeout;
    // Made on first use and owned by the application object, so that the process-wide client never
    // outlives it; deleted with the client otherwise.
    QPointer<QNetworkAccessManager> m_network;
};
