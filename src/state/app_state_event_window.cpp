// The loaded window, the day index and the next event.
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "logic/day_index.h"
#include "logic/event_window.h"
#include "state/app_state.h"

EventWindow AppState::visibleWindow() const {
    return visibleEventWindow(anchorDate.value(), weekStartsMonday.value(), Clock::shared().now());
}

QString AppState::visibleWindowKey() const {
    return visibleEventWindowKey(anchorDate.value(), weekStartsMonday.value(), visibleCalendarKeys());
}

void AppState::rebuildDayIndex() {
    dayIndex = buildDayIndex(events.value());
}

void AppState::updateNextEvent() {
    nextEvent = nextEventOf(events.value(), Clock::shared().now());
}

bool AppState::isYearEventDay(const QDateTime& date) const {
    return yearEventDays->contains(AppCalendar::current().startOfDay(date));
}
