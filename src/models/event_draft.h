#pragma once

#include "models/calendar_event.h"
#include "models/parsed_event.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// What is sent to create or update an event in a Google or local calendar.
struct EventDraft {
    QString summary;
    std::optional<QString> description;
    std::optional<QString> location;
    QDateTime start;  // all-day: the start of the first day
    // All-day: the start of the last day (inclusive), one day less than a stored event's `end`; the
    // writers add the day back when they send it.
    QDateTime end;
    bool isAllDay = false;
    std::optional<QStringList> recurrence;         // rule lines; absent for an event that does not repeat
    std::optional<QList<qint64>> reminderMinutes;  // absent: the calendar's default alerts
    QList<Attendee> attendees;
    bool addGoogleMeet = false;
    std::optional<QString> visibility;  // "private" for masked mirrored copies; absent: calendar default
    std::optional<QMap<QString, QString>> privateProps;  // private extended properties
    // A new Google event's identifier, chosen by this application once per event and kept across save
    // attempts, so that an attempt whose answer was lost is not made twice.
    std::optional<QString> id;

    bool operator==(const EventDraft&) const = default;
};

// A draft that writes a stored event back as it is (undo, duplicates). It keeps the event's own alerts
// (absent stays absent: the calendar's defaults); recurrence, visibility and private properties stay
// absent. An all-day event's exclusive end becomes the inclusive last day in the application time zone.
[[nodiscard]] EventDraft draftFromEvent(const CalendarEvent& event);

// The draft of a parsed sentence: its title (`untitledSummary` when that is empty), place, start, end
// (never before the start), all-day flag, repeat rule as its one rule line and alerts. Guests and the
// wish for a meeting are not carried over.
[[nodiscard]] EventDraft draftFromParsed(const ParsedEvent& parsed, const QString& untitledSummary);
