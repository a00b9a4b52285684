#pragma once

#include <QDateTime>
#include <QString>

// The date lines of the command palette's event rows, in the interface language and the application
// time zone.

// A loaded event, from its start alone: "Apr 16 Thu 10:00 AM", or "All day · Apr 16 Thu".
[[nodiscard]] QString paletteEventDateText(const QDateTime& start, bool isAllDay);

// A proposed new event: "Apr 16 Thu  10:00 AM–11:00 AM" on one day (two spaces, and in Japanese the wave
// dash), "Apr 16 Thu 11:00 PM – Apr 17 1:00 AM" across days, "All day · Apr 16 Thu" for an all-day one.
[[nodiscard]] QString paletteProposalDateText(const QDateTime& start, const QDateTime& end, bool isAllDay);
