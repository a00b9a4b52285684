#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

// One alert choice of the editor.
struct EventAlert {
    struct MinutesBefore {
        qint64 minutes = 0;
        bool operator==(const MinutesBefore&) const = default;
    };
    struct CalendarDefault {
        bool operator==(const CalendarDefault&) const = default;
    };
    struct NoAlert {
        bool operator==(const NoAlert&) const = default;
    };

    std::variant<MinutesBefore, CalendarDefault, NoAlert> kind;

    [[nodiscard]] static EventAlert minutes(qint64 minutes) { return EventAlert{MinutesBefore{minutes}}; }
    [[nodiscard]] static EventAlert calendarDefault() { return EventAlert{CalendarDefault{}}; }
    [[nodiscard]] static EventAlert none() { return EventAlert{NoAlert{}}; }

    bool operator==(const EventAlert&) const = default;

    // "m15" for fifteen minutes, "default", "none".
    [[nodiscard]] QString id() const;

    // The choice a reminder list shows: the calendar's default without a list, none for an empty one,
    // else the earliest alert (the most minutes before the start).
    [[nodiscard]] static EventAlert forReminderMinutes(const std::optional<QList<qint64>>& minutes);
    // The reminder list the choice saves: none for the calendar's default, empty for no alert.
    [[nodiscard]] std::optional<QList<qint64>> reminderMinutes() const;
    // The same for an event whose list is `current`: a number of minutes takes the place of the earliest
    // alert (the one the list shows), every other alert stays.
    [[nodiscard]] std::optional<QList<qint64>> reminderMinutesReplacingShown(
        const std::optional<QList<qint64>>& current) const;
};

[[nodiscard]] size_t qHash(const EventAlert& alert, size_t seed = 0);

// The alert offset of a timed event: "At start time", "%d days before", "%d hr before", "%d min before".
[[nodiscard]] QString reminderOffsetLabel(qint64 minutes);

// The alert offset of an all-day event, counted in minutes before the start of the event's day:
// "On the day at ...", "The day before at ...", "%d days before at ...".
[[nodiscard]] QString allDayReminderLabel(qint64 minutes);

// The time of day `minutes` after midnight in the interface language (12- or 24-hour as the language
// writes it).
[[nodiscard]] QString minuteOfDayText(qint64 minutes);
