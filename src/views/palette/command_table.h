#pragma once

#include "models/calendar_event.h"
#include "models/parsed_event.h"
#include "views/palette/palette_row.h"

#include <QList>

#include <functional>
#include <optional>

class AppState;

// What the palette's owner gives it: open the event editor (filled from a parsed sentence when one is
// given), open a loaded event, hide the palette, and open the settings window.
struct PaletteActions {
    std::function<void(const std::optional<ParsedEvent>&)> openEditor;
    std::function<void(const CalendarEvent&)> openExistingEvent;
    std::function<void()> close;
    std::function<void()> openSettings;
};

// Every command the palette offers, built afresh from the state of this moment: the 22 fixed commands,
// one per calendar, and one per account when there are two or more. Each command's action works on
// `state` and `actions`, which must outlive the list.
[[nodiscard]] QList<AppCommand> paletteCommands(AppState& state, const PaletteActions& actions);

// The web calendar's address opened by "open-gcal": "<root>/calendar/r", with "authuser" naming the
// viewed account, else the first account, else no query.
[[nodiscard]] QUrl paletteWebCalendarAddress(const AppState& state);
