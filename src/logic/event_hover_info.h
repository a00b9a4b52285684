#pragma once

#include "models/calendar_event.h"
#include "models/feed_records.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the hover card of an event is built from.
struct EventHoverInfo {
    CalendarEvent event;
    std::optional<QString> calendarName;
    double fontScale = 1;                 // every size of the card is scaled by it
    int conflictCount = 0;                // other events overlapping this one
    std::optional<DailyWeather> weather;  // the forecast of the event's start day

    bool operator==(const EventHoverInfo&) const = default;
};

// One small chip of the card's extras row: a symbol and a short text.
struct HoverExtraItem {
    QString symbol;
    QString text;

    bool operator==(const HoverExtraItem&) const = default;
};

// The texts of the hover card, in the interface language and the application time zone.
namespace EventHoverTexts {

// The card is 320 points wide, growing with text scales above 1 up to 1.4 times.
[[nodiscard]] double cardWidth(double fontScale);

// The title without surrounding blanks and line breaks, or "(no title yet)".
[[nodiscard]] QString title(const CalendarEvent& event);

// "Ended", "In progress" or a countdown for an event starting within a day; none for all-day events
// and later starts.
[[nodiscard]] std::optional<QString> statusText(const CalendarEvent& event, const QDateTime& now);

// The length in at most two abbreviated units: days for an all-day event, hours and minutes otherwise
// ("1 hr, 30 min", "1 時間 30 分"); none for an empty or negative span.
[[nodiscard]] std::optional<QString> durationText(const CalendarEvent& event);

// The span, "All day" for an all-day event, and the length, joined by "・".
[[nodiscard]] QString timeText(const CalendarEvent& event);

// Repeat, the first alert and the day's temperatures, in this order, each when there is one.
[[nodiscard]] QList<HoverExtraItem> extraItems(const EventHoverInfo& info);

// The notes as plain text, links shortened and blank lines collapsed; none when nothing is left.
[[nodiscard]] std::optional<QString> descriptionPreview(const CalendarEvent& event);

// Links of 45 characters or more become "link to <host>"; each line is trimmed of spaces and tabs,
// leading blank lines go and runs of blank lines become one; every line-break character (a CR LF pair
// is two) ends a line.
[[nodiscard]] QString cleanDescriptionPreview(const QString& text);

}  // namespace EventHoverTexts
