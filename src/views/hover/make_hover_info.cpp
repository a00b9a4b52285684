/*
 * Gathers what the card shows from the application state into one record that holds its own copy
 * of the event.
 */
#include "views/hover/make_hover_info.h"

#include "logic/overlap_finder.h"
#include "state/app_state.h"

EventHoverInfo makeHoverInfo(const CalendarEvent& event, const AppState& state, double fontScale) {
    EventHoverInfo info;
    info.event = event;
    info.fontScale = fontScale;
    for (const CalendarInfo& calendar : state.calendars.value()) {
        // Id and account must both match, so an equal id under another account lends no name.
        // Without a match the name stays unset.
        if (calendar.id == event.calendarId && calendar.accountEmail == event.accountEmail) {
            info.calendarName = calendar.summary;
            break;
        }
    }
    if (!event.isAllDay) {
        info.conflictCount = int(
            findOverlappingEvents(event.start, event.end, event.id, event.mirrorGroup, state.events.value())
                .size());
    }
    if (state.showWeather.value()) {
        info.weather = state.dailyWeather(event.start);
    }
    return info;
}
