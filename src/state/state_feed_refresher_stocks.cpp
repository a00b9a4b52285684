// The quotes of the user's symbols, loaded into the state.
#include "services/feed_providers.h"
#include "state/app_state.h"
#include "state/state_feed_refresher.h"

#include <QPointer>

#include <exception>

namespace {

// Empties the quotes, publishing only when there were some; any refresh under way is outdated.
void clearQuotes(AppState& state) {
    ++state.stockRefreshGeneration;
    if (!state.stocks->isEmpty()) {
        state.stocks = QList<StockQuote>();
    }
}

}  // namespace

QCoro::Task<> StateFeedRefresher::refreshStocks(AppState& stateObject) {
    if (!stateObject.showStocks.value() && !stateObject.menuBarShowsStocks.value()) {
        clearQuotes(stateObject);
        co_return;
    }
    const QStringList symbols = stateObject.stockSymbols.value();
    if (symbols.isEmpty()) {
        clearQuotes(stateObject);
        co_return;
    }
    QPointer<AppState> state(&stateObject);
    const quint64 generation = ++stateObject.stockRefreshGeneration;
    QList<StockQuote> quotes;
    try {
        quotes = co_await stateObject.stockProvider->quotes(symbols);
    } catch (const std::exception&) {
        co_return;
    }
    if (!state || state->stockRefreshGeneration != generation) {
        co_return;
    }
    if (!quotes.isEmpty()) {
        state->stocks = quotes;
        co_return;
    }
    // Every symbol failed: the earlier quotes stay, but not those of symbols no longer listed.
    QList<StockQuote> kept;
    for (const StockQuote& quote : state->stocks.value()) {
        if (symbols.contains(quote.symbol)) {
            kept.append(quote);
        }
    }
    if (kept.size() != state->stocks->size()) {
        state->stocks = kept;
    }
}
