#pragma once

#include "services/calendar_api_error.h"
#include "services/google_calendar_api.h"

// A base for test fakes of the Calendar client: every request fails as if no answer came, so a fake
// overrides only what its test scripts, and new operations of the client need no change here but one.
class UnscriptedCalendarAPI : public GoogleCalendarAPI {
public:
    QCoro::Task<QByteArray> sendRequest(QString, Request) override {
        throw CalendarAPIError::noResponse();
        co_return QByteArray();
    }
    QCoro::Task<QList<CalendarInfo>> listCalendars(QString) override {
        throw CalendarAPIError::noResponse();
        co_return QList<CalendarInfo>();
    }
    QCoro::Task<QString> createCalendar(QString, QString, QString) override {
        throw CalendarAPIError::noResponse();
        co_return QString();
    }
    QCoro::Task<QList<GEvent>> listEvents(QString, CalendarInfo, QDateTime, QDateTime,
                                          std::optional<QDateTime>, bool) override {
        throw CalendarAPIError::noResponse();
        co_return QList<GEvent>();
    }
    QCoro::Task<RawEvent> getRawEvent(QString, QString, QString) override {
        throw CalendarAPIError::noResponse();
        co_return RawEvent();
    }
    QCoro::Task<> setResponseStatus(QString, QString, QString, QList<Attendee>,
                                    std::optional<QString>) override {
        throw CalendarAPIError::noResponse();
        co_return;
    }
    QCoro::Task<> deleteEvent(QString, QString, QString) override {
        throw CalendarAPIError::noResponse();
        co_return;
    }
    QCoro::Task<> moveEvent(QString, QString, QString, QString, std::optional<QString>) override {
        throw CalendarAPIError::noResponse();
        co_return;
    }
    QCoro::Task<QList<PropertyMatch>> eventIdsWithPrivateProperty(QString, QString, QString, QString,
                                                                  QString) override {
        throw CalendarAPIError::noResponse();
        co_return QList<PropertyMatch>();
    }
};
