#pragma once

#include "models/undo_action.h"

#include <QString>

#include <optional>

// What the last change is called where the user can take it back.

// The kind of change an undo record holds; `plain` with no record.
enum class UndoKind {
    plain,
    newEvent,
    edit,
    move,  // new times of the same length, nothing else changed
    deletion,
};

[[nodiscard]] UndoKind undoKind(const UndoAction& action);

// Whether a change from `before` to `after` only gave the event new times of the same length.
[[nodiscard]] bool isTimeShift(const EventDraft& before, EventDraft after);

// The Edit menu's item: "Undo Delete", "Undo Move", ...; "Undo" with nothing to undo.
[[nodiscard]] QString undoCommandTitle(const std::optional<UndoAction>& action);

// The title of the event (or series) the change was made to.
[[nodiscard]] QString undoneEventTitle(const UndoAction& action);
