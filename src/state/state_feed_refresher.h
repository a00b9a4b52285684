#pragma once

#include "platform/locator.h"
#include "state/feed_refresher.h"

// The information feeds loaded into the state through its own providers and locator. Of overlapping
// refreshes of one feed only the newest started one publishes, and switching a feed off (which empties
// it) counts as newer than every refresh under way, so a late answer never brings back what the user
// hid or removed. Failures are swallowed: the last good data stays.
class StateFeedRefresher final : public FeedRefresher {
public:
    // Where the weather is shown when the computer's place is not known.
    static constexpr Coordinate kFallbackLocation{35.6785, 139.6823};

    // Does nothing while neither the window nor the menu bar shows the weather. The place comes from
    // the locator, else the fallback place, and then `weather.locationFallback` is set.
    QCoro::Task<> refreshWeather(AppState& state) override;
    // Empties the quotes while no place shows them or no symbol is listed. A refresh in which every
    // symbol failed keeps the earlier quotes of the symbols still listed.
    QCoro::Task<> refreshStocks(AppState& state) override;
    // Empties the headlines while news is off. A failed read, or one without headlines, keeps those shown;
    // in the detailed list the previews of the first ones follow.
    QCoro::Task<> refreshNews(AppState& state) override;
    // The missing previews of the first kPreviewedHeadlines headlines, fetched at once and each stored as
    // it arrives; only while news is shown as the detailed list.
    QCoro::Task<> loadNewsPreviews(AppState& state) override;
    QCoro::Task<> loadNewsPreview(AppState& state, QString link) override;

    static constexpr int kNewsLimit = 20;
    static constexpr int kPreviewedHeadlines = 8;
};
