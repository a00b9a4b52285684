#pragma once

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
    // The preview of one headline's link, unless one is stored already.
    virtual QCoro::Task<> loadNewsPreview(AppState& state, QString link) = 0;

    // The process-wide refresher: a StateFeedRefresher unless replaced. setShared does not take
    // ownership; nullptr restores the default.
    static FeedRefresher& shared();
    static void setShared(FeedRefresher* refresher);
};
