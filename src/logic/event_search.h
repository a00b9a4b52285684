#pragma once

#include "models/calendar_event.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Finding events by the words the user types: every word must occur in the event's text, nearest in
// time first.

inline constexpr int kSearchResultLimit = 20;

// The query without leading and trailing tabs and space separators (the ideographic space among them).
// Line breaks stay: they are not blanks of a one-line query.
[[nodiscard]] QString trimSearchQuery(const QString& query);

// The event's title, place, notes (without markup) and guests, joined by spaces and lower-cased.
[[nodiscard]] QString searchableText(const CalendarEvent& event);

// The events whose text holds every word of `query` (split at spaces and ideographic spaces, case
// ignored), nearest to `reference` first, each event (account, calendar, identifier) once, at most
// `limit` of them.
[[nodiscard]] QList<CalendarEvent> searchEvents(const QList<CalendarEvent>& events, const QString& query,
                                                const QDateTime& reference, int limit);
