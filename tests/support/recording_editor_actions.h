#pragma once

#include "state/event_editor_actions.h"
#include "support/gate.h"

#include <QStringList>

#include <memory>
#include <optional>

// Stands in for the application state behind the event editor: records every change asked for and
// answers as the test says. While `hold` is set, each call waits for that gate before it answers, so a
// test decides what happens while a save is under way.
class RecordingEditorActions final : public EventEditorActions {
public:
    struct Call {
        // "create", "update", "move", "delete", "automaticTravel", "travel", "respond"
        QString operation;
        std::optional<CalendarEvent> event;
        std::optional<CalendarInfo> calendar;
        std::optional<EventDraft> draft;
        QList<MirrorPlanner::Target> targets;
        bool addZoom = false;
        bool notifyGuests = false;
        std::optional<RepeatScope> scope;
        QDateTime start;
        int minutes = 0;
        std::optional<QString> place;
        std::optional<AttendeeResponse> response;
    };

    QList<Call> calls;
    bool createAnswer = true;
    EventWriteOutcome updateAnswer = EventWriteOutcome::all();
    EventWriteOutcome moveAnswer = EventWriteOutcome::all();
    bool deleteAnswer = true;
    bool respondAnswer = true;
    std::shared_ptr<Gate> hold;

    [[nodiscard]] QStringList operations() const {
        QStringList names;
        for (const Call& call : calls) {
            names.append(call.operation);
        }
        return names;
    }

    QCoro::Task<bool> createEventWithMirrors(CalendarInfo calendar, EventDraft draft,
                                             QList<MirrorPlanner::Target> targets, bool addZoom,
                                             bool notifyGuests) override {
        Call call{QStringLiteral("create")};
        call.calendar = calendar;
        call.draft = draft;
        call.targets = targets;
        call.addZoom = addZoom;
        call.notifyGuests = notifyGuests;
        return answered(call, createAnswer);
    }
    QCoro::Task<EventWriteOutcome> updateEvent(CalendarEvent event, EventDraft draft, bool addZoom,
                                               RepeatScope scope, bool notifyGuests) override {
        Call call{QStringLiteral("update")};
        call.event = event;
        call.draft = draft;
        call.addZoom = addZoom;
        call.scope = scope;
        call.notifyGuests = notifyGuests;
        return answered(call, updateAnswer);
    }
    QCoro::Task<EventWriteOutcome> moveEventToCalendar(CalendarEvent event, CalendarInfo target,
                                                       EventDraft draft, bool addZoom,
                                                       bool notifyGuests) override {
        Call call{QStringLiteral("move")};
        call.event = event;
        call.calendar = target;
        call.draft = draft;
        call.addZoom = addZoom;
        call.notifyGuests = notifyGuests;
        return answered(call, moveAnswer);
    }
    QCoro::Task<bool> deleteEvent(CalendarEvent event, RepeatScope scope) override {
        Call call{QStringLiteral("delete")};
        call.event = event;
        call.scope = scope;
        return answered(call, deleteAnswer);
    }
    QCoro::Task<bool> addAutomaticTravelTime(QDateTime eventStart, QString place,
                                             CalendarInfo calendar) override {
        Call call{QStringLiteral("automaticTravel")};
        call.start = eventStart;
        call.place = place;
        call.calendar = calendar;
        return answered(call, true);
    }
    QCoro::Task<bool> createTravelTimeEvent(QDateTime eventStart, int minutes, std::optional<QString> place,
                                            CalendarInfo calendar) override {
        Call call{QStringLiteral("travel")};
        call.start = eventStart;
        call.minutes = minutes;
        call.place = place;
        call.calendar = calendar;
        return answered(call, true);
    }

    QCoro::Task<bool> respondToEvent(CalendarEvent event, AttendeeResponse response) override {
        Call call{QStringLiteral("respond")};
        call.event = event;
        call.response = response;
        return answered(call, respondAnswer);
    }

private:
    template <typename Answer>
    QCoro::Task<Answer> answered(Call call, Answer answer) {
        calls.append(std::move(call));
        if (const std::shared_ptr<Gate> gate = hold) {
            co_await gate->wait();
        }
        co_return answer;
    }
};
