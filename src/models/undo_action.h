#pragma once

#include "models/calendar_event.h"

#include <QString>

#include <variant>

// The last event change that the user can undo.
struct UndoAction {
    // Undo deletes the event named by account, calendar and event identifier.
    struct Created {
        QString account;
        QString calendarId;
        QString eventId;
        QString title;
        bool operator==(const Created&) const = default;
    };
    // Undo writes this earlier version back over the event.
    struct Updated {
        CalendarEvent before;
        bool operator==(const Updated&) const = default;
    };
    // Undo creates the event again from this copy.
    struct Deleted {
        CalendarEvent event;
        bool operator==(const Deleted&) const = default;
    };

    std::variant<Created, Updated, Deleted> change;

    bool operator==(const UndoAction&) const = default;
};
