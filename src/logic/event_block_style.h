#pragma once

#include "models/calendar_event.h"

#include <QColor>

#include <optional>

// How much of an event's colour its items show: a timed block of the time grid shows it whole, an
// all-day chip a pale wash, a timed chip of the month view a paler one.
inline constexpr double kTimedBlockColorShare = 1.0;
inline constexpr double kAllDayChipColorShare = 0.34;
inline constexpr double kMonthTimedChipColorShare = 0.2;

// The event's own colour, or the default blue when it has none.
[[nodiscard]] QColor eventBaseColor(const CalendarEvent& event);

// The opaque mix of `background` towards `eventColor` by t = clamp(fillStrength, 0.15, 1) × share: an
// item never shows less than 15 % of its share of the event colour.
[[nodiscard]] QColor eventFillColor(const QColor& eventColor, const QColor& background, double fillStrength,
                                    double share);

// The fill of a timed block of the time grid.
[[nodiscard]] QColor blockFillColor(const QColor& eventColor, const QColor& background, double fillStrength);
// White on fills that white stands out from by a contrast ratio of at least 3.5, else the dark ink.
[[nodiscard]] QColor blockTextColor(const QColor& fill);
[[nodiscard]] QColor blockDarkInk();
// The event colour, darkened or lightened until it stands out from the fill by a ratio of 2.2.
[[nodiscard]] QColor blockStripeColor(const QColor& eventColor, const QColor& fill);

// Title lines that fit above the time line in a text area `textHeight` high (1 to 4), or none when
// even one title line and the time line do not fit (the block then shows one compact line).
[[nodiscard]] std::optional<int> blockTitleLineCount(double textHeight, double fontScale);
