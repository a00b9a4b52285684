#pragma once

#include <QString>

// What the user is told while access to the calendars on this computer is refused: the error of a
// refused request and the note of the no-calendar card.
[[nodiscard]] QString calendarAccessDeniedText();

// The refusal of a write to a calendar the user cannot write, naming it.
[[nodiscard]] QString readOnlyCalendarText(const QString& calendarName);

// Why an event of a local file that is not UTF-8 cannot be changed (the store keeps such a file as it
// is), naming the file.
[[nodiscard]] QString readOnlyFileText(const QString& fileName);
