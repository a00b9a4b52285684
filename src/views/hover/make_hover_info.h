#pragma once

#include "logic/event_hover_info.h"

class AppState;

// The card's record for an event as the state holds it now: its calendar's name, the number of other
// loaded events it overlaps (none for an all-day event) and the forecast of its start day while the
// weather is shown. Called only when a card really comes on screen.
[[nodiscard]] EventHoverInfo makeHoverInfo(const CalendarEvent& event, const AppState& state,
                                           double fontScale);
