/*
 * Brings a deleted Google event back in up to two requests. The stored JSON, stripped of the keys
 * Google sets itself, goes out as a PATCH that sets the status to confirmed. When that is answered
 * with 404 or 410 and the event is no occurrence, the same fields are posted to the calendar's
 * import path instead. Any other failure goes to the caller.
 */
#include "state/google_undelete.h"

#include "state/event_write_support.h"

using namespace EventWrites;

namespace {

// Keys Google sets itself; it refuses or ignores them in a client's body.
const QStringList kGoogleOwnKeys = {QStringLiteral("kind"),
                                    QStringLiteral("etag"),
                                    QStringLiteral("id"),
                                    QStringLiteral("htmlLink"),
                                    QStringLiteral("created"),
                                    QStringLiteral("updated"),
                                    QStringLiteral("creator"),
                                    QStringLiteral("organizer"),
                                    QStringLiteral("sequence"),
                                    QStringLiteral("hangoutLink"),
                                    QStringLiteral("iCalUID"),
                                    QStringLiteral("recurringEventId"),
                                    QStringLiteral("originalStartTime")};

}  // namespace

QCoro::Task<> undeleteGoogleEvent(GoogleCalendarAPI& api, CalendarEvent event, QJsonObject stored) {
    QJsonObject fields = stored;
    for (const QString& key : kGoogleOwnKeys) {
        fields.remove(key);
    }
    fields.insert(QStringLiteral("status"), QStringLiteral("confirmed"));
    // The failure is carried out of the handler because co_await is not allowed inside a catch
    // block, and the import below has to be awaited.
    std::exception_ptr failure;
    try {
        co_await api.sendRequest(
            event.accountEmail, request("PATCH", GoogleCalendarAPI::eventPath(event.calendarId, event.id), {},
                                        compactJson(fields)));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // An occurrence shares its series' iCalUID: importing it would overwrite the series.
    if (event.recurringEventId || (!hasStatus(failure, 404) && !hasStatus(failure, 410))) {
        std::rethrow_exception(failure);
    }
    // `stored` was left untouched, so the iCalUID stripped from `fields` can still be read from
    // it. The import needs it to tie the new event to the old one.
    fields.remove(QStringLiteral("status"));
    fields.insert(QStringLiteral("iCalUID"), stored.value(QStringLiteral("iCalUID")));
    co_await api.sendRequest(
        event.accountEmail,
        request("POST", GoogleCalendarAPI::eventsPath(event.calendarId) + QStringLiteral("/import"), {},
                compactJson(fields)));
}
