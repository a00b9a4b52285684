// The quote services' answers: the chart answer of one quote, the CSV answer and the chart history.
#include "fuzz_target.h"
#include "services/feed_errors.h"
#include "services/feed_providers.h"
#include "services/stock_chart_fetcher.h"

DAYMOSAIC_FUZZ_TARGET(quotes) {
    try {
        (void)YahooFinanceProvider::decodeChartQuote(QStringLiteral("AAPL"), input);
    } catch (const FeedDecodingError&) {
    } catch (const StockQuoteError&) {
    }
    try {
        (void)YahooFinanceProvider::decodeCsvQuote(QStringLiteral("^N225"), input);
    } catch (const StockQuoteError&) {
    }
    try {
        (void)StockChartFetcher::decodeHistory(input);
    } catch (const FeedDecodingError&) {
    } catch (const StockQuoteError&) {
    }
}
