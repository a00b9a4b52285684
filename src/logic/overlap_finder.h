#pragma once

#include "models/calendar_event.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The loaded events that clash with [start, end), earlier starts first (equal starts in input order).
// All-day events, events the user declined, events that only touch the span, the event named by
// `excludedId` and the members of `excludedMirrorGroup` never count; an appointment loaded several times
// (the same mirror group, or the same id and start) is reported once, by its first copy in start order.
[[nodiscard]] QList<CalendarEvent> findOverlappingEvents(const QDateTime& start, const QDateTime& end,
                                                         const std::optional<QString>& excludedId,
                                                         const std::optional<QString>& excludedMirrorGroup,
                                                         const QList<CalendarEvent>& events);

// "Overlaps 2 other events": the title of an overlap warning, in the language's plural form.
[[nodiscard]] QString overlapCountText(qint64 count);
