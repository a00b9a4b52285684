#pragma once

#include "models/calendar_event.h"
#include "models/calendar_info.h"
#include "models/event_draft.h"
#include "platform/calendar_store.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

// The last event change that the user can undo.
struct UndoAction {
    // Undo deletes the event named by account, calendar and event identifier (a whole series, for a
    // repeating event) from the store it was created in, and the mirrored copies of its group.
    struct Created {
        QString account;
        QString calendarId;
        QString eventId;
        QString title;
        CalendarProvider provider = CalendarProvider::google;
        std::optional<QString> mirrorGroup;
        bool operator==(const Created&) const = default;
    };
    // Undo writes this earlier version back over the event: the fields in which `sent` differs from it
    // (all of them when nothing was recorded), and moves the mirrored copies of its group back with it.
    // `etag` is the version the update left; undo is refused when the event changed again since.
    struct Updated {
        CalendarEvent before;
        std::optional<EventDraft> sent;
        std::optional<QString> etag;
        bool operator==(const Updated&) const = default;
    };
    // An event that undo creates again: the calendar it goes back to and what is sent there.
    struct Recreation {
        CalendarInfo calendar;
        EventDraft draft;
        // The event deleted, when Google did not answer its deletion and it could not be looked up:
        // undo creates it again only when that event is gone by then.
        std::optional<QString> uncertainEventId;
        bool operator==(const Recreation&) const = default;
    };
    // Undo creates the event again, then every member of its mirror group that was deleted with it.
    struct Deleted {
        CalendarEvent event;
        // What undo sends for the event when the deletion knew more than the loaded fields (a group
        // member's mirror tags and visibility); absent: the draft of `event`.
        std::optional<EventDraft> restore;
        QList<Recreation> mirrorCopies;
        // The event as Google stored it just before the deletion, every key: undo brings that record
        // back under its own identifier (empty: it could not be read).
        QJsonObject stored;
        // Google did not answer the deletion and the event could not be looked up: undo brings it back
        // only when it is gone by then.
        bool outcomeUnknown = false;
        // The identifier the event is created anew under, chosen when its undo is first tried: a try
        // again after a lost answer finds what an earlier one made instead of making a second event.
        std::optional<QString> recreationId{};
        bool operator==(const Deleted&) const = default;
    };

    // A change of a local event (an update or a deletion, of one occurrence or of a series): undo writes
    // every file it touched back as it was, the event's own UID and file name included, and removes
    // those it made. Refused when any of them no longer holds what the change left (another program
    // wrote it since).
    struct LocalFiles {
        // What the change did, as the Edit menu names it.
        enum class Kind {
            edit,
            move,  // new times of the same length, nothing else changed
            deletion,
        };
        QString title;
        QList<StoreItemFile> before;
        QList<StoreItemFile> after;
        Kind kind = Kind::edit;
        bool operator==(const LocalFiles&) const = default;
    };
    // Undo gives a Google series the rule lines it had before "this and following" were deleted, and
    // brings back the exception records that went with them.
    struct SeriesEnded {
        CalendarEvent series;  // `id` names the series
        QStringList rules;
        std::optional<QString> etag;  // the version the deletion left
        QList<QJsonObject> removedExceptions;
        // Deleted without an answer and not found out since: brought back only when gone by then.
        QList<QJsonObject> maybeRemovedExceptions;
        // The rules are back already (an undo done in part): undo brings back only the occurrences
        // still listed.
        bool rulesRestored = false;
        bool operator==(const SeriesEnded&) const = default;
    };

    std::variant<Created, Updated, Deleted, LocalFiles, SeriesEnded> change;

    bool operator==(const UndoAction&) const = default;
};
