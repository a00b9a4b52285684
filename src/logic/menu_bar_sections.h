#pragma once

#include "models/calendar_event.h"
#include "models/feed_records.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The rules of the tray's small window: which events it lists and how its texts read. The texts are in
// the interface language and the application time zone.

// The most events the list shows.
inline constexpr int kMenuBarEventRows = 8;

// The events that have not ended at `now` (an event ending exactly then has), by start; events with the
// same start keep their order.
[[nodiscard]] QList<CalendarEvent> upcomingEvents(const QList<CalendarEvent>& events, const QDateTime& now);

// The list's rows stand this far apart, with this much room above the first and below the last.
inline constexpr int kMenuBarRowSpacing = 2;
inline constexpr int kMenuBarListInset = 6;

// The height of the list's scroll area that holds `rows` rows of `rowHeight` (the row's own measure) whole:
// at most 320, beyond which the rows scroll.
[[nodiscard]] int menuBarEventListHeight(int rows, int rowHeight);

// "All day" for an all-day event; the start's time when it lies today; else its short date and time.
[[nodiscard]] QString menuBarEventTimeText(const CalendarEvent& event, const QDateTime& now);

// "Good morning" from 5 to 10 o'clock, "Good afternoon" from 11 to 16, "Good evening" otherwise.
[[nodiscard]] QString menuBarGreeting(const QDateTime& now);

// "3 events today・1 task. First up: 9:00 AM Standup（Room A）": the day's counts, and the first timed
// event of the day when there is one.
[[nodiscard]] QString menuBarDayLine(qsizetype eventCount, qsizetype taskCount,
                                     const std::optional<CalendarEvent>& firstTimedEvent);

// A quote's change against its previous close: "+1.50%", rising (green, up triangle) when the price is at
// or above the close. Nothing without a usable previous close (none or 0).
struct StockChange {
    QString text;
    bool rising = true;

    bool operator==(const StockChange&) const = default;
};
[[nodiscard]] std::optional<StockChange> stockChange(const StockQuote& quote);

// The anchor `months` months on, in the application calendar (a day the month lacks becomes its last);
// the anchor itself when no such date can be formed.
[[nodiscard]] QDateTime shiftedMonthAnchor(const QDateTime& anchor, int months);
