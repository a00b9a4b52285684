/*
 * Finds the loaded events that clash with a time span and words the warning's count. Events are
 * sorted by start, filtered, and then reduced to one per appointment by a key, so the sort decides
 * which copy is reported.
 */
#include "logic/overlap_finder.h"

#include "foundation/text_chooser.h"

#include <QSet>

#include <algorithm>

namespace {

bool declinedByUser(const CalendarEvent& event) {
    const std::optional<Attendee> self = event.selfAttendee();
    return self && self->responseStatus == AttendeeResponse::declined;
}

// Mirrored copies share their group. Otherwise the start is part of the key, so that events with
// one id at different times stay apart.
QString appointmentKey(const CalendarEvent& event) {
    if (event.mirrorGroup) {
        return *event.mirrorGroup;
    }
    return event.id + QLatin1Char('|') + QString::number(event.start.toSecsSinceEpoch());
}

}  // namespace

QList<CalendarEvent> findOverlappingEvents(const QDateTime& start, const QDateTime& end,
                                           const std::optional<QString>& excludedId,
                                           const std::optional<QString>& excludedMirrorGroup,
                                           const QList<CalendarEvent>& events) {
    // An empty or reversed span clashes with nothing.
    if (end <= start) {
        return {};
    }
    QList<CalendarEvent> sorted = events;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
    QList<CalendarEvent> clashes;
    QSet<QString> seen;
    for (const CalendarEvent& event : sorted) {
        // For a span from 11:00 to 12:00, an event ending at 11:00 or starting at 12:00 is passed
        // over. The test that excludedMirrorGroup is set matters: two absent groups compare equal,
        // and every event without a group would be dropped.
        if (event.isAllDay || declinedByUser(event) || (excludedId && event.id == *excludedId) ||
            (excludedMirrorGroup && event.mirrorGroup == excludedMirrorGroup) || event.start >= end ||
            event.end <= start) {
            continue;
        }
        const QString key = appointmentKey(event);
        if (seen.contains(key)) {
            continue;
        }
        // Recorded only after the filters, so a declined copy does not hide another that counts.
        seen.insert(key);
        clashes.append(event);
    }
    return clashes;
}

QString overlapCountText(qint64 count) {
    return formatPrintf(
        Lplural(QStringLiteral("%d件の予定と重複しています"), QStringLiteral("Overlaps %d other event"),
                QStringLiteral("Overlaps %d other events"), count),
        {count});
}
