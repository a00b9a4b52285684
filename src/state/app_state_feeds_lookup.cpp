// What the views look up in the loaded weather and quotes.
#include "foundation/date_formatting.h"
#include "state/app_state.h"

std::optional<DailyWeather> AppState::dailyWeather(const QDateTime& date) const {
    const std::optional<WeatherInfo>& loaded = weather.value();
    if (!loaded) {
        return std::nullopt;
    }
    // The forecast keys its days at their start where it was made, and the application's zone may start
    // its days at other moments: the two are matched by calendar date, each in its own zone.
    const QDate day = AppCalendar::current().dateOf(date);
    for (auto entry = loaded->daily.constBegin(); entry != loaded->daily.constEnd(); ++entry) {
        if (entry.key().date() == day) {
            return entry.value();
        }
    }
    return std::nullopt;
}

std::optional<StockQuote> AppState::menuBarStockQuote() const {
    const QList<StockQuote>& quotes = stocks.value();
    if (quotes.isEmpty()) {
        return std::nullopt;
    }
    if (const std::optional<QString>& preferred = menuBarStockSymbol.value()) {
        for (const StockQuote& quote : quotes) {
            if (quote.symbol == *preferred) {
                return quote;
            }
        }
    }
    return quotes.first();
}
