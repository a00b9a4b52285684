#pragma once

#include "logic/mirror_planner.h"
#include "models/calendar_event.h"
#include "models/calendar_info.h"
#include "models/event_draft.h"
#include "models/event_write_outcome.h"
#include "models/repeat_scope.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class AppState;

// The changes of the application state that the event editor asks for. Each shows its own failures
// in the state's error message; what it returns tells the editor whether anything was written, so
// that an editor whose change went nowhere can stay open with the user's edits.
class EventEditorActions {
public:
    virtual ~EventEditorActions() = default;

    // True once the event itself is saved (a copy that failed does not count).
    virtual QCoro::Task<bool> createEventWithMirrors(CalendarInfo calendar, EventDraft draft,
                                                     QList<MirrorPlanner::Target> targets, bool addZoom,
                                                     bool notifyGuests) = 0;
    virtual QCoro::Task<EventWriteOutcome> updateEvent(CalendarEvent event, EventDraft draft, bool addZoom,
                                                       RepeatScope scope, bool notifyGuests) = 0;
    virtual QCoro::Task<EventWriteOutcome> moveEventToCalendar(CalendarEvent event, CalendarInfo target,
                                                               EventDraft draft, bool addZoom,
                                                               bool notifyGuests) = 0;
    // False: nothing was deleted. `scope` reaches over the series of an occurrence.
    virtual QCoro::Task<bool> deleteEvent(CalendarEvent event, RepeatScope scope) = 0;
    virtual QCoro::Task<bool> addAutomaticTravelTime(QDateTime eventStart, QString place,
                                                     CalendarInfo calendar) = 0;
    virtual QCoro::Task<bool> createTravelTimeEvent(QDateTime eventStart, int minutes,
                                                    std::optional<QString> place, CalendarInfo calendar) = 0;
    // The user's own reply to an invitation; false: it was not sent.
    virtual QCoro::Task<bool> respondToEvent(CalendarEvent event, AttendeeResponse response) = 0;
};

// The editor's changes carried out by the application state.
class AppStateEditorActions final : public EventEditorActions {
public:
    explicit AppStateEditorActions(AppState& app) : m_app(app) {}

    QCoro::Task<bool> createEventWithMirrors(CalendarInfo calendar, EventDraft draft,
                                             QList<MirrorPlanner::Target> targets, bool addZoom,
                                             bool notifyGuests) override;
    QCoro::Task<EventWriteOutcome> updateEvent(CalendarEvent event, EventDraft draft, bool addZoom,
                                               RepeatScope scope, bool notifyGuests) override;
    QCoro::Task<EventWriteOutcome> moveEventToCalendar(CalendarEvent event, CalendarInfo target,
                                                       EventDraft draft, bool addZoom,
                                                       bool notifyGuests) override;
    QCoro::Task<bool> deleteEvent(CalendarEvent event, RepeatScope scope) override;
    QCoro::Task<bool> addAutomaticTravelTime(QDateTime eventStart, QString place,
                                             CalendarInfo calendar) override;
    QCoro::Task<bool> createTravelTimeEvent(QDateTime eventStart, int minutes, std::optional<QString> place,
                                            CalendarInfo calendar) override;
    QCoro::Task<bool> respondToEvent(CalendarEvent event, AttendeeResponse response) override;

private:
    AppState& m_app;
};
