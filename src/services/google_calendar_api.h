#pragma once

#include "foundation/replaceable_shared.h"
#include "models/calendar_info.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

// The client of Google's Calendar REST interface (version 3), on behalf of one account per call.
// Failures of the remote side throw CalendarAPIError; token failures throw OAuthError.
class GoogleCalendarAPI {
public:
    virtual ~GoogleCalendarAPI() = default;

    // The account's calendars (readers and above), in the order Google lists them.
    virtual QCoro::Task<QList<CalendarInfo>> listCalendars(QString accountEmail) = 0;
    // Creates a calendar named `name` and gives it the list colour `colorHex` ("#RRGGBB"); returns its id.
    virtual QCoro::Task<QString> createCalendar(QString accountEmail, QString name, QString colorHex) = 0;

    static GoogleCalendarAPI& shared();
    static void setShared(GoogleCalendarAPI* api);
};

// Until the REST client is built: every request fails as if no answer came.
class UnavailableGoogleCalendarAPI final : public GoogleCalendarAPI {
public:
    QCoro::Task<QList<CalendarInfo>> listCalendars(QString accountEmail) override;
    QCoro::Task<QString> createCalendar(QString accountEmail, QString name, QString colorHex) override;
};
