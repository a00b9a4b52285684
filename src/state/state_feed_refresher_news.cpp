// The news headlines and their link previews. The news feed itself is read by a later part of the
// application; until then nothing is loaded.
#include "state/state_feed_refresher.h"

QCoro::Task<> StateFeedRefresher::refreshNews(AppState&) {
    co_return;
}

QCoro::Task<> StateFeedRefresher::loadNewsPreviews(AppState&) {
    co_return;
}
