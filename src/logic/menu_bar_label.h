#pragma once

#include "models/calendar_event.h"
#include "models/feed_records.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

// What the tray shows for the menu-bar extra: an icon (today's day, or the current weather) and up to
// three texts (the temperature, the next event with its countdown, one stock quote). The tray shows
// the icon part as its icon and the texts as its tooltip.

// Everything the label is made of, read from the state by the caller.
struct MenuBarLabelInput {
    QString iconSetting;  // `menuBarIconRaw`: "weather" shows the weather, anything else the day
    std::optional<WeatherInfo> weather;  // only the current temperature and code are read
    bool showsNextEvent = true;          // `menuBarShowsNextEvent`
    std::optional<CalendarEvent> nextEvent;
    bool showsStocks = false;         // `menuBarShowsStocks`
    std::optional<StockQuote> quote;  // `AppState::menuBarStockQuote()`
    QDateTime now;
    int dayOfMonth = 1;  // today's day of the month in the application time zone
};

// The day image of `makeDayIcon`.
struct MenuBarDayImage {
    int day = 1;
    bool operator==(const MenuBarDayImage&) const = default;
};

// A weather symbol (for `symbolIcon`) followed by the temperature, "23°".
struct MenuBarWeatherSymbol {
    QString symbolName;
    QString temperatureText;
    bool operator==(const MenuBarWeatherSymbol&) const = default;
};

// An arrow symbol, green when `up` and red otherwise (the text keeps the default colour), then the
// symbol cut to 6 characters, a space and the change ("+1.25%") or else the price.
struct MenuBarStock {
    QString arrowSymbolName;
    bool up = true;
    QString text;
    bool operator==(const MenuBarStock&) const = default;
};

struct MenuBarLabel {
    using DayImage = MenuBarDayImage;
    using WeatherSymbol = MenuBarWeatherSymbol;
    using Stock = MenuBarStock;

    std::variant<DayImage, WeatherSymbol> icon;
    std::optional<QString> eventText;  // present only when shown and there is a next event
    std::optional<Stock> stock;        // present only when shown and a quote is loaded

    // The text parts in the label's order (temperature, next event, quote), one per line; empty when
    // the label is the day image alone.
    [[nodiscard]] QString tooltipText() const;

    bool operator==(const MenuBarLabel&) const = default;
};

// The label for the state's current values at `input.now`. Call it again at every tick: the countdown
// and the day move on.
[[nodiscard]] MenuBarLabel makeMenuBarLabel(const MenuBarLabelInput& input);

// "Title · in 5 min": the title cut to 22 characters and "…" when it has 23 or more, " · " and the
// countdown to the start. Shown as it is, on one line.
[[nodiscard]] QString nextEventText(const CalendarEvent& event, const QDateTime& now);
