#include "services/google_calendar_api.h"

#include "services/calendar_api_error.h"

using SharedGoogleCalendarAPI = ReplaceableShared<GoogleCalendarAPI, UnavailableGoogleCalendarAPI>;

GoogleCalendarAPI& GoogleCalendarAPI::shared() {
    return SharedGoogleCalendarAPI::get();
}

void GoogleCalendarAPI::setShared(GoogleCalendarAPI* api) {
    SharedGoogleCalendarAPI::set(api);
}

QCoro::Task<QList<CalendarInfo>> UnavailableGoogleCalendarAPI::listCalendars(QString) {
    throw CalendarAPIError::noResponse();
    co_return QList<CalendarInfo>();
}

QCoro::Task<QString> UnavailableGoogleCalendarAPI::createCalendar(QString, QString, QString) {
    throw CalendarAPIError::noResponse();
    co_return QString();
}
