#pragma once

#include "models/feed_records.h"

#include <QList>
#include <QString>

#include <optional>

// What the toolbar's weather chip and stock chips show, and how the header fits its width.

// The header is one row from this width on (exactly 1080 included), two rows below it.
inline constexpr double kToolbarOneRowWidth = 1080;
[[nodiscard]] constexpr bool toolbarFitsOneRow(double width) {
    return width >= kToolbarOneRowWidth;
}

// The weather chip's texts. Each temperature and the wind are rounded to a whole number (halves away
// from zero) before they are written, so -0.4 reads "0°".
struct WeatherChipTexts {
    QString symbolName;                // the symbol of the current conditions
    QString temperature;               // "23°"
    std::optional<QString> high, low;  // today's "25°" and "18°": both, or neither
    QString humidity;                  // "65%"
    std::optional<QString> wind;       // "4m/s"; none for a wind that is not a finite number
};

// None when the current temperature is not a finite whole number (the chip is left out). The high/low
// line needs today's entry (exact key) with finite values.
[[nodiscard]] std::optional<WeatherChipTexts> weatherChipTexts(const WeatherInfo& weather);

// The value part of a stock chip: the change from the previous close, or the price alone.
struct StockChipValue {
    enum class Trend { none, up, down };
    Trend trend = Trend::none;  // none: the price in the muted colour, no arrow
    QString text;               // "+5.00%", "-1.00%" or the formatted price
    bool operator==(const StockChipValue&) const = default;
};

// None for a quote without a finite price (it is skipped). A previous close that is missing, zero or not
// finite gives the price; so does a change too large to be a finite percentage.
[[nodiscard]] std::optional<StockChipValue> stockChipValue(const StockQuote& quote);

// The quotes the toolbar can show, in their order: those with a value, at most five.
inline constexpr qsizetype kToolbarStockLimit = 5;
[[nodiscard]] QList<StockQuote> toolbarStockQuotes(const QList<StockQuote>& quotes);

// How many of the chips (widths in order, at most five) fit `available` in one row with `spacing` between
// them and `framePadding` around them: the most from five down to one whose row fits, else none.
[[nodiscard]] int stockChipsThatFit(const QList<double>& chipWidths, double spacing, double framePadding,
                                    double available);
