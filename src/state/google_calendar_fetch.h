#pragma once

#include "models/calendar_info.h"
#include "services/google_calendar_api.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>

#include <exception>
#include <optional>

// What one Google calendar answered to a listing: its records, or the error that ended it.
struct CalendarListing {
    CalendarInfo calendar;
    QList<GoogleCalendarAPI::GEvent> records;
    std::exception_ptr error;  // set when the listing failed; then `records` is empty
};

// Lists every calendar at the same time, one request sequence each, and returns the answers in the
// order in which the calendars finished. Never fails.
QCoro::Task<QList<CalendarListing>> listCalendarsConcurrently(GoogleCalendarAPI& api,
                                                              QList<CalendarInfo> calendars,
                                                              QDateTime timeMin, QDateTime timeMax,
                                                              std::optional<QDateTime> updatedMin,
                                                              bool showDeleted);

// The listing's records as events; deleted records and those without usable times are dropped.
[[nodiscard]] QList<CalendarEvent> convertedEvents(const CalendarListing& listing);

[[nodiscard]] QList<CalendarInfo> calendarsOf(const QList<CalendarInfo>& calendars,
                                              CalendarProvider provider);
