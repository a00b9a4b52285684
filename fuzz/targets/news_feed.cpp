// A news feed as the sidebar's refresh reads it: at most 20 headlines, each titled, dates in UTC.
#include "fuzz_target.h"
#include "logic/news_feed_parser.h"

DAYMOSAIC_FUZZ_TARGET(news_feed) {
    constexpr int kLimit = 20;
    const QList<NewsItem> items = parseNewsFeed(input, kLimit);
    if (items.size() > kLimit) {
        qFatal("news_feed: more headlines than the limit");
    }
    for (const NewsItem& item : items) {
        if (item.title.trimmed().isEmpty()) {
            qFatal("news_feed: a headline without a title");
        }
        if (item.date && (!item.date->isValid() || item.date->timeSpec() != Qt::UTC)) {
            qFatal("news_feed: a date that is not a valid time in UTC");
        }
    }
}
