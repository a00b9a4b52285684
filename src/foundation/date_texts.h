#pragma once

#include "foundation/clock.h"

#include <QDateTime>
#include <QString>

// Texts about dates shown by several views, in the interface language and the application time zone.

// "Starting soon", "in 5 min", "in 2 hr 30 min", "in 3 days", or "In progress" once the start has passed.
[[nodiscard]] QString countdownText(const QDateTime& start, const QDateTime& now);

// The span of an event; `end` is exclusive (a one-day all-day event ends at the next day's start).
[[nodiscard]] QString eventTimeRangeText(const QDateTime& start, const QDateTime& end, bool isAllDay);

// A time of day to another on one day, "10:30 AM–11:30 AM", read in the interface's direction: in a
// right-to-left language from the right also where the times hold no letter of that language (Hebrew's
// "17:00–18:00"), as a button lays it out, so that a label and a button show it in one order.
[[nodiscard]] QString timeRangeText(const QDateTime& start, const QDateTime& end);

// The heading of a day in the agenda: "Today, ...", "Tomorrow, ..." or the date alone.
[[nodiscard]] QString dayHeadingText(const QDateTime& date, const QDateTime& now = Clock::shared().now());

// The span of the week that begins at `weekStart`: the start with its year, the end without.
[[nodiscard]] QString weekRangeText(const QDateTime& weekStart);

// The separator between the two ends of a span, with its surrounding spaces.
[[nodiscard]] QString spanSeparator();
