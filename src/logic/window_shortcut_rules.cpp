#include "logic/window_shortcut_rules.h"

WindowShortcutStates windowShortcutStates(const WindowShortcutInputs& inputs) {
    const bool inFront = inputs.editorShown || inputs.paletteShown;
    if (inFront) {
        return {};
    }
    return {
        .arrows = inputs.viewMode == CalendarViewMode::month || inputs.viewMode == CalendarViewMode::week,
        .undo = inputs.hasUndo,
        .back = inputs.canGoBack,
        .forward = inputs.canGoForward,
    };
}
