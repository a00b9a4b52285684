#pragma once

#include "models/calendar_view_mode.h"

// What the main window's own shortcuts may do at a moment. The editor and the command palette in front
// stop the arrows, undo and the history steps; the text size always works.
struct WindowShortcutInputs {
    bool editorShown = false;
    bool paletteShown = false;
    CalendarViewMode viewMode = CalendarViewMode::month;
    bool hasUndo = false;
    bool canGoBack = false;
    bool canGoForward = false;
};

struct WindowShortcutStates {
    bool arrows = false;  // the four arrow keys, month and week views only
    bool undo = false;
    bool back = false;
    bool forward = false;
};

[[nodiscard]] WindowShortcutStates windowShortcutStates(const WindowShortcutInputs& inputs);
