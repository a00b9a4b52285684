#include "services/feed_providers.h"

#include "foundation/endpoints.h"
#include "services/unavailable_service_error.h"

namespace {
const Endpoint kStockQuotesPrimary{QStringLiteral("STOCK_QUOTES_PRIMARY"),
                                   QStringLiteral("https://query1.finance.yahoo.com")};
const Endpoint kStockQuotesSecondary{QStringLiteral("STOCK_QUOTES_SECONDARY"),
                                     QStringLiteral("https://query2.finance.yahoo.com")};
}  // namespace

// The feeds are fetched by a later part of the application; until then asking fails.
QCoro::Task<WeatherInfo> OpenMeteoProvider::forecast(Coordinate) {
    throw UnavailableServiceError();
    co_return WeatherInfo();
}

YahooFinanceProvider::YahooFinanceProvider()
    : hosts{Endpoints::root(kStockQuotesPrimary).toString(),
            Endpoints::root(kStockQuotesSecondary).toString()} {}

QCoro::Task<QList<StockQuote>> YahooFinanceProvider::quotes(QStringList) {
    throw UnavailableServiceError();
    co_return QList<StockQuote>();
}
