/*
 * Passes each change the editor asks for straight on to the AppState it was built with and hands
 * that call's task back unchanged. No function here is a coroutine itself: the arguments, taken by
 * value, are moved into the state's call, and the task returned is the state's own, so it does not
 * refer to this object. The only member is a reference to the state, which must therefore outlive
 * this object. EventEditorModel makes one of these for itself when it is given no other actions.
 */
#include "state/event_editor_actions.h"

#include "state/app_state.h"

QCoro::Task<bool> AppStateEditorActions::createEventWithMirrors(CalendarInfo calendar, EventDraft draft,
                                                                QList<MirrorPlanner::Target> targets,
                                                                bool addZoom, bool notifyGuests) {
    // The two flags are plain bools side by side: swapped, they would still compile, and guests
    // would be notified by the Zoom switch.
    return m_app.createEventWithMirrors(std::move(calendar), std::move(draft), std::move(targets), addZoom,
                                        notifyGuests);
}

QCoro::Task<EventWriteOutcome> AppStateEditorActions::updateEvent(CalendarEvent event, EventDraft draft,
                                                                  bool addZoom, RepeatScope scope,
                                                                  bool notifyGuests) {
    return m_app.updateEvent(std::move(event), std::move(draft), addZoom, scope, notifyGuests);
}

QCoro::Task<EventWriteOutcome> AppStateEditorActions::moveEventToCalendar(CalendarEvent event,
                                                                          CalendarInfo target,
                                                                          EventDraft draft, bool addZoom,
                                                                          bool notifyGuests) {
    return m_app.moveEventToCalendar(std::move(event), std::move(target), std::move(draft), addZoom,
                                     notifyGuests);
}

QCoro::Task<bool> AppStateEditorActions::deleteEvent(CalendarEvent event, RepeatScope scope) {
    return m_app.deleteEvent(std::move(event), scope);
}

QCoro::Task<bool> AppStateEditorActions::addAutomaticTravelTime(QDateTime eventStart, QString place,
                                                                CalendarInfo calendar) {
    return m_app.addAutomaticTravelTime(std::move(eventStart), std::move(place), std::move(calendar));
}

// An empty place is passed on as none, not turned into empty text here.
QCoro::Task<bool> AppStateEditorActions::createTravelTimeEvent(QDateTime eventStart, int minutes,
                                                               std::optional<QString> place,
                                                               CalendarInfo calendar) {
    return m_app.createTravelTimeEvent(std::move(eventStart), minutes, std::move(place), std::move(calendar));
}

QCoro::Task<bool> AppStateEditorActions::respondToEvent(CalendarEvent event, AttendeeResponse response) {
    return m_app.respondToEvent(std::move(event), response);
}
