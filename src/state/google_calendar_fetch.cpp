#include "state/google_calendar_fetch.h"

#include <memory>
#include <vector>

namespace {

QCoro::Task<> listOne(GoogleCalendarAPI* api, CalendarInfo calendar, QDateTime timeMin, QDateTime timeMax,
                      std::optional<QDateTime> updatedMin, bool showDeleted,
                      std::shared_ptr<QList<CalendarListing>> arrivals) {
    CalendarListing listing{calendar, {}, nullptr};
    try {
        listing.records = co_await api->listEvents(calendar.accountEmail, calendar, timeMin, timeMax,
                                                   updatedMin, showDeleted);
    } catch (...) {
        listing.error = std::current_exception();
    }
    arrivals->append(std::move(listing));
}

}  // namespace

QCoro::Task<QList<CalendarListing>> listCalendarsConcurrently(GoogleCalendarAPI& api,
                                                              QList<CalendarInfo> calendars,
                                                              QDateTime timeMin, QDateTime timeMax,
                                                              std::optional<QDateTime> updatedMin,
                                                              bool showDeleted) {
    auto arrivals = std::make_shared<QList<CalendarListing>>();
    std::vector<QCoro::Task<>> children;
    children.reserve(static_cast<size_t>(calendars.size()));
    // Each child starts at once and runs up to its first request, so all requests are out together.
    for (const CalendarInfo& calendar : calendars) {
        children.push_back(listOne(&api, calendar, timeMin, timeMax, updatedMin, showDeleted, arrivals));
    }
    for (QCoro::Task<>& child : children) {
        co_await std::move(child);
    }
    QList<CalendarListing> result = std::move(*arrivals);
    co_return result;
}

QList<CalendarEvent> convertedEvents(const CalendarListing& listing) {
    QList<CalendarEvent> events;
    events.reserve(listing.records.size());
    for (const GoogleCalendarAPI::GEvent& record : listing.records) {
        if (auto event = GoogleCalendarAPI::makeCalendarEvent(record, listing.calendar.accountEmail,
                                                              listing.calendar)) {
            events.append(std::move(*event));
        }
    }
    return events;
}

QList<CalendarInfo> calendarsOf(const QList<CalendarInfo>& calendars, CalendarProvider provider) {
    QList<CalendarInfo> matching;
    for (const CalendarInfo& calendar : calendars) {
        if (calendar.provider == provider) {
            matching.append(calendar);
        }
    }
    return matching;
}
