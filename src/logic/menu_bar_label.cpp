/*
 * Turns one snapshot of state into the tray's label, and that label into its tooltip. The icon is
 * settled first: the weather when it is asked for and its reading is usable, otherwise the day
 * image. The event and stock texts are then filled in independently of each other, so a missing
 * one just leaves its field empty. The tooltip reads the finished label alone, not the input.
 */
#include "logic/menu_bar_label.h"

#include "foundation/date_texts.h"
#include "foundation/printf_format.h"
#include "foundation/user_characters.h"
#include "logic/weather_symbols.h"

#include <cmath>

namespace {

// Beyond any temperature on Earth; a reading out there is a fault, and its conversion to a whole
// number would be undefined.
constexpr double kSaneTemperatureLimit = 200;

std::optional<MenuBarLabel::WeatherSymbol> weatherPart(const MenuBarLabelInput& input) {
    if (input.iconSetting != QLatin1String("weather") || !input.weather) {
        return std::nullopt;
    }
    const double temperature = input.weather->currentTemp;
    // NaN compares false with everything, so the limit alone would let it through to the rounding;
    // the finiteness test stops it. After a rejected reading the label falls back to the day
    // image.
    if (!std::isfinite(temperature) || std::abs(temperature) > kSaneTemperatureLimit) {
        return std::nullopt;
    }
    // Halves away from zero: 22.5 shows 23, -0.5 shows -1.
    const auto degrees = static_cast<long long>(std::round(temperature));
    return MenuBarLabel::WeatherSymbol{weatherSymbolName(input.weather->currentCode),
                                       formatPrintf(QStringLiteral("%lld°"), {FormatArg(degrees)})};
}

MenuBarLabel::Stock stockPart(const StockQuote& quote) {
    const bool up = !quote.previousClose || quote.price - *quote.previousClose >= 0;
    QString value;
    // A close of 0 would mean dividing by zero, so it shows the price, as a missing close does.
    // With a close of 80 and a price of 82, 2 / 80 * 100 gives "+2.50%".
    if (quote.previousClose && *quote.previousClose != 0) {
        const double change = (quote.price - *quote.previousClose) / *quote.previousClose * 100;
        value = formatPrintf(QStringLiteral("%+.2f%%"), {FormatArg(change)});
    } else {
        value = quote.priceText();
    }
    return {up ? QStringLiteral("arrowtriangle.up.fill") : QStringLiteral("arrowtriangle.down.fill"), up,
            prefixCharacters(quote.symbol, 6) + QLatin1Char(' ') + value};
}

}  // namespace

QString nextEventText(const CalendarEvent& event, const QDateTime& now) {
    constexpr qsizetype kShownCharacters = 22;
    QString title = event.summary;
    if (characterCount(title) > kShownCharacters) {
        title = prefixCharacters(title, kShownCharacters) + QStringLiteral("…");
    }
    return title + QStringLiteral(" · ") + countdownText(event.start, now);
}

MenuBarLabel makeMenuBarLabel(const MenuBarLabelInput& input) {
    MenuBarLabel label;
    if (auto weather = weatherPart(input)) {
        label.icon = *weather;
    } else {
        label.icon = MenuBarLabel::DayImage{input.dayOfMonth};
    }
    if (input.showsNextEvent && input.nextEvent) {
        label.eventText = nextEventText(*input.nextEvent, input.now);
    }
    if (input.showsStocks && input.quote) {
        label.stock = stockPart(*input.quote);
    }
    return label;
}

QString MenuBarLabel::tooltipText() const {
    QStringList parts;
    // Null when the icon is the day image, which therefore adds no line.
    if (const auto* weather = std::get_if<WeatherSymbol>(&icon)) {
        parts.append(weather->temperatureText);
    }
    if (eventText) {
        parts.append(*eventText);
    }
    if (stock) {
        parts.append(stock->text);
    }
    return parts.join(QLatin1Char('\n'));
}
