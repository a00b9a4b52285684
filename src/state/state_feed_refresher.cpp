#include "state/state_feed_refresher.h"

#include "foundation/replaceable_shared.h"

FeedRefresher& FeedRefresher::shared() {
    return ReplaceableShared<FeedRefresher, StateFeedRefresher>::get();
}

void FeedRefresher::setShared(FeedRefresher* refresher) {
    ReplaceableShared<FeedRefresher, StateFeedRefresher>::set(refresher);
}
