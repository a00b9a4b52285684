#pragma once

#include "foundation/replaceable_shared.h"

#include <QCoro/QCoroTask>

class AppState;

// Loads the information feeds into the state: the weather, the stock quotes, the news and its link
// previews. Each operation decides from the state's settings whether anything is shown at all.
class FeedRefresher {
public:
    virtual ~FeedRefresher() = default;
    virtual QCoro::Task<> refreshWeather(AppState& state) = 0;
    virtual QCoro::Task<> refreshStocks(AppState& state) = 0;
    virtual QCoro::Task<> refreshNews(AppState& state) = 0;
    virtual QCoro::Task<> loadNewsPreviews(AppState& state) = 0;

    static FeedRefresher& shared();
    static void setShared(FeedRefresher* refresher);
};

// Until the feeds are built: nothing is loaded.
class IdleFeedRefresher final : public FeedRefresher {
public:
    QCoro::Task<> refreshWeather(AppState&) override { co_return; }
    QCoro::Task<> refreshStocks(AppState&) override { co_return; }
    QCoro::Task<> refreshNews(AppState&) override { co_return; }
    QCoro::Task<> loadNewsPreviews(AppState&) override { co_return; }
};

inline FeedRefresher& FeedRefresher::shared() {
    return ReplaceableShared<FeedRefresher, IdleFeedRefresher>::get();
}

inline void FeedRefresher::setShared(FeedRefresher* refresher) {
    ReplaceableShared<FeedRefresher, IdleFeedRefresher>::set(refresher);
}
