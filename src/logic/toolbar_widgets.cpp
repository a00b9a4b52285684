#include "logic/toolbar_widgets.h"

#include "logic/rounding.h"
#include "logic/weather_symbols.h"

#include <algorithm>
#include <cmath>

namespace {

std::optional<QString> degrees(double value) {
    const std::optional<int> rounded = roundedToInt(value);
    if (!rounded) {
        return std::nullopt;
    }
    return QString::number(*rounded) + QStringLiteral("°");
}

}  // namespace

std::optional<WeatherChipTexts> weatherChipTexts(const WeatherInfo& weather) {
    const std::optional<QString> temperature = degrees(weather.currentTemp);
    if (!temperature) {
        return std::nullopt;
    }
    WeatherChipTexts texts;
    texts.symbolName = weatherSymbolName(weather.currentCode);
    texts.temperature = *temperature;
    const auto today = weather.daily.constFind(weather.todayKey);
    if (today != weather.daily.cend()) {
        const std::optional<QString> high = degrees(today->tempMax);
        const std::optional<QString> low = degrees(today->tempMin);
        if (high && low) {
            texts.high = high;
            texts.low = low;
        }
    }
    texts.humidity = QString::number(weather.currentHumidity) + QStringLiteral("%");
    if (const std::optional<int> wind = roundedToInt(weather.currentWind)) {
        texts.wind = QString::number(*wind) + QStringLiteral("m/s");
    }
    return texts;
}

std::optional<StockChipValue> stockChipValue(const StockQuote& quote) {
    if (!std::isfinite(quote.price)) {
        return std::nullopt;
    }
    const std::optional<double> previous = quote.previousClose;
    if (previous && std::isfinite(*previous) && *previous != 0) {
        const double change = quote.price - *previous;
        const double percent = change / *previous * 100;
        if (std::isfinite(percent)) {
            return StockChipValue{change >= 0 ? StockChipValue::Trend::up : StockChipValue::Trend::down,
                                  QString::asprintf("%+.2f%%", percent)};
        }
    }
    return StockChipValue{StockChipValue::Trend::none, quote.priceText()};
}

QList<StockQuote> toolbarStockQuotes(const QList<StockQuote>& quotes) {
    QList<StockQuote> shown;
    for (const StockQuote& quote : quotes) {
        if (shown.size() == kToolbarStockLimit) {
            break;
        }
        if (stockChipValue(quote)) {
            shown.append(quote);
        }
    }
    return shown;
}

int stockChipsThatFit(const QList<double>& chipWidths, double spacing, double framePadding,
                      double available) {
    const int most = int(std::min<qsizetype>(chipWidths.size(), kToolbarStockLimit));
    for (int count = most; count >= 1; --count) {
        double row = 2 * framePadding + spacing * (count - 1);
        for (int i = 0; i < count; ++i) {
            row += chipWidths[i];
        }
        if (row <= available) {
            return count;
        }
    }
    return 0;
}
