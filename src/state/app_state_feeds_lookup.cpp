// What the views look up in the loaded weather and quotes.
#include "foundation/date_formatting.h"
#include "state/app_state.h"

std::optional<DailyWeather> AppState::dailyWeather(const QDateTime& date) const {
    const std::optional<WeatherInfo>& loaded = weather.value();
    if (!loaded) {
        return std::nullopt;
    }
    // The forecast keys its days at midnight where it was made; a day whose midnight differs in the
    // application time zone is not found.
    const auto found = loaded->daily.constFind(AppCalendar::current().startOfDay(date));
    if (found == loaded->daily.constEnd()) {
        return std::nullopt;
    }
    return found.value();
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
