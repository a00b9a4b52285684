// The news headlines and their link previews, loaded into the state. Previews are kept per link for the
// rest of the run, whatever they hold: a link with an entry is never fetched again.
#include "foundation/app_error.h"
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "services/news_reader.h"
#include "state/app_state.h"
#include "state/state_feed_refresher.h"

#include <QPointer>

#include <exception>
#include <vector>

namespace {

// Fetches one preview and stores it when it came and the state is still there.
QCoro::Task<> fetchAndStorePreview(QPointer<AppState> state, QString link) {
    NewsPreview preview;
    try {
        preview = co_await fetchLinkPreview(link);
    } catch (const std::exception&) {
        co_return;  // no entry: the next load tries again
    }
    if (state) {
        state->newsPreviews.modify(
            [&](QHash<QString, NewsPreview>& previews) { previews.insert(link, preview); });
    }
}

}  // namespace

QCoro::Task<> StateFeedRefresher::refreshNews(AppState& stateObject) {
    if (!stateObject.showNews.value()) {
        stateObject.clearNews();
        co_return;
    }
    QPointer<AppState> state(&stateObject);
    const quint64 generation = ++stateObject.newsRefreshGeneration;
    const QString address = stateObject.newsFeedURL.value();
    QList<NewsItem> items;
    std::exception_ptr failure;
    try {
        items = co_await fetchNewsFeed(address, kNewsLimit);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // A newer refresh, news switched off or another feed chosen meanwhile: this feed is no longer wanted.
    if (!state || state->newsRefreshGeneration != generation) {
        co_return;
    }
    if (failure) {
        // The last headlines stay; the section says why none came.
        const QString reason = errorDescription(failure);
        SyncLog::log(QStringLiteral("ニュース「") + address + QStringLiteral("」を取得できませんでした: ") +
                     reason);
        state->newsError = Lf(QStringLiteral("ニュースを読み込めませんでした：%@"),
                              QStringLiteral("The news could not be read: %@"), reason);
        co_return;
    }
    if (state->newsError->has_value()) {
        state->newsError = std::nullopt;
    }
    if (!items.isEmpty()) {
        state->news = items;
    }
    if (state->newsListDetailed.value()) {
        co_await loadNewsPreviews(*state);
    }
}

QCoro::Task<> StateFeedRefresher::loadNewsPreviews(AppState& stateObject) {
    if (!stateObject.showNews.value() || !stateObject.newsListDetailed.value()) {
        co_return;
    }
    QStringList links;
    for (const NewsItem& item : stateObject.news->mid(0, kPreviewedHeadlines)) {
        if (!item.link.isEmpty() && !stateObject.newsPreviews->contains(item.link)) {
            links.append(item.link);
        }
    }
    // All start at once (the tasks run as soon as they are made); each stores its preview as it comes.
    std::vector<QCoro::Task<>> fetches;
    fetches.reserve(std::size_t(links.size()));
    for (const QString& link : links) {
        fetches.push_back(fetchAndStorePreview(QPointer<AppState>(&stateObject), link));
    }
    for (QCoro::Task<>& fetch : fetches) {
        co_await fetch;
    }
}

QCoro::Task<> StateFeedRefresher::loadNewsPreview(AppState& stateObject, QString link) {
    if (link.isEmpty() || stateObject.newsPreviews->contains(link)) {
        co_return;
    }
    co_await fetchAndStorePreview(QPointer<AppState>(&stateObject), link);
}
