// Google's event answers: a page of the event list with each event made into a calendar event, one
// event, its series data and the lookup by a private property.
#include "fuzz_target.h"
#include "services/calendar_api_error.h"
#include "services/google_calendar_api.h"
#include "services/google_calendar_json.h"

#include <QDateTime>

// The same bytes go through five readers in turn, each in a try block of its own, so that a
// CalendarAPIError from one still lets the next ones run. Any other exception leaves the function
// and counts as a fault.
DAYMOSAIC_FUZZ_TARGET(google_events) {
    static const CalendarInfo calendar{QStringLiteral("primary"),
                                       QStringLiteral("user@example.com"),
                                       QStringLiteral("Work"),
                                       QStringLiteral("#3366CC"),
                                       true,
                                       true,
                                       CalendarProvider::google,
                                       true,
                                       std::nullopt,
                                       QStringLiteral("owner")};
    // Fixed rather than read from the clock, so that a saved input takes the same path on every
    // run.
    static const QDateTime now(QDate(2025, 6, 1), QTime(9, 0), Qt::UTC);
    try {
        const GoogleCalendarJson::EventsResponse page = GoogleCalendarJson::decodeEventsResponse(input);
        // A page without items gives an empty list and no pass through the loop. A
        // CalendarAPIError thrown while converting one event would end the loop, leaving the
        // page's later events unconverted.
        for (const GoogleCalendarJson::GEvent& event :
             page.items.value_or(QList<GoogleCalendarJson::GEvent>())) {
            (void)GoogleCalendarAPI::makeCalendarEvent(event, calendar.accountEmail, calendar);
        }
    } catch (const CalendarAPIError&) {
    }
    // An input that decodeEvent refuses never reaches the conversion.
    try {
        (void)GoogleCalendarAPI::makeCalendarEvent(GoogleCalendarJson::decodeEvent(input),
                                                   calendar.accountEmail, calendar);
    } catch (const CalendarAPIError&) {
    }
    try {
        (void)GoogleCalendarJson::decodeFullEvent(input);
    } catch (const CalendarAPIError&) {
    }
    try {
        (void)GoogleCalendarJson::decodePropertyLookup(input);
    } catch (const CalendarAPIError&) {
    }
    try {
        (void)GoogleCalendarAPI::readRawEvent(input, now);
    } catch (const CalendarAPIError&) {
    }
}
