#pragma once

#include <QString>

// What the user is told while access to the calendars on this computer is refused: the error of a
// refused request and the note of the no-calendar card.
[[nodiscard]] QString calendarAccessDeniedText();

// The refusal of a write to a calendar the user cannot write, naming it.
[[nodiscard]] QString readOnlyCalendarText(const QString& calendarName);
