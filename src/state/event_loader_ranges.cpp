// The loads beside the visible window: the year view's busy days and the events of any span of days.
#include "foundation/date_formatting.h"
#include "logic/day_index.h"
#include "logic/event_window.h"
#include "services/event_kit_service.h"
#include "state/app_state.h"
#include "state/carried_occurrences.h"
#include "state/event_loader.h"
#include "state/google_calendar_fetch.h"

#include <QPointer>

namespace {

// The events of the visible calendars over [from, to): Google's in the order the calendars answered,
// then the local store's. A Google calendar that fails gives nothing and is named among the failed ones.
QCoro::Task<RangeEvents> visibleEventsBetween(QPointer<AppState> state, QList<CalendarInfo> visible,
                                              QDateTime from, QDateTime to) {
    const QList<CalendarListing> listings = co_await listCalendarsConcurrently(
        state->calendarAPI(), calendarsOf(visible, CalendarProvider::google), from, to, std::nullopt, false);
    RangeEvents found;
    if (!state) {
        co_return found;
    }
    for (const CalendarListing& listing : listings) {
        if (listing.error) {
            found.failedCalendarKeys.append(listing.calendar.calendarKey());
        } else {
            found.events.append(CarriedOccurrences::of(*state).shown(convertedEvents(listing)));
        }
    }
    const QList<CalendarInfo> local = calendarsOf(visible, CalendarProvider::eventKit);
    if (!local.isEmpty()) {
        QList<CalendarEvent> localEvents = co_await state->eventKit().events(identifiersOf(local), from, to);
        if (!state) {
            co_return found;
        }
        found.events.append(std::move(localEvents));
    }
    co_return found;
}

QCoro::Task<> loadYear(QPointer<AppState> state, int year, QString key) {
    const AppCalendar calendar = AppCalendar::current();
    const QDateTime start = calendar.startOfDay(QDate(year, 1, 1));
    const QDateTime end = calendar.startOfDay(QDate(year + 1, 1, 1));
    if (!state || !start.isValid() || !end.isValid()) {
        co_return;
    }
    const RangeEvents found = co_await visibleEventsBetween(state, state->visibleCalendarKeys(), start, end);
    // A load with another key has started since: its result is the one to show.
    if (state && state->loadedYearKey && *state->loadedYearKey == key) {
        state->yearEventDays = busyDays(found.events);
    }
}

}  // namespace

void EventLoader::loadYearEventDays(AppState& state, bool force) {
    if (state.viewMode.value() != CalendarViewMode::year) {
        return;
    }
    const QList<CalendarInfo> visible = state.visibleCalendarKeys();
    if (visible.isEmpty()) {
        return;
    }
    const int year = AppCalendar::current().dateOf(state.anchorDate.value()).year();
    const QString key = QString::number(year) + QLatin1Char('|') + sortedCalendarKeys(visible);
    if (!force && state.loadedYearKey && *state.loadedYearKey == key) {
        return;
    }
    state.loadedYearKey = key;
    // Marked at once from the window already loaded; the year's own events replace these.
    state.yearEventDays = busyDays(state.events.value());
    loadYear(&state, year, key);
}

QCoro::Task<RangeEvents> EventLoader::fetchEventsInRange(AppState& state, QDate first, QDate last) {
    const QList<CalendarInfo> visible = state.visibleCalendarKeys();
    if (visible.isEmpty()) {
        co_return RangeEvents();
    }
    const AppCalendar calendar = AppCalendar::current();
    const QDateTime from = calendar.startOfDay(first);
    const QDateTime to = calendar.startOfDay(last.addDays(1));
    if (!from.isValid() || !to.isValid()) {
        co_return RangeEvents();
    }
    RangeEvents found = co_await visibleEventsBetween(&state, visible, from, to);
    co_return found;
}
