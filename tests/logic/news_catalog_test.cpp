#include "logic/news_catalog.h"

#include <gtest/gtest.h>

namespace {

TEST(NewsCatalog, DefaultFeedFollowsTheSystemLocale) {
    qunsetenv("DAYMOSAIC_NEWS_URL");
    const struct {
        const char* locale;
        const char* expected;
    } cases[] = {
        {"ja_JP", "https://news.google.com/rss?hl=ja&gl=JP&ceid=JP:ja"},
        {"en_US", "https://news.google.com/rss?hl=en&gl=US&ceid=US:en"},
        {"de_AT", "https://news.google.com/rss?hl=de&gl=AT&ceid=AT:de"},
        {"C", "https://news.google.com/rss?hl=en&gl=US&ceid=US:en"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(defaultNewsFeedURL(QLocale(QString::fromLatin1(c.locale))).toStdString(), c.expected)
            << c.locale;
    }
}

TEST(NewsCatalog, DefaultFeedUsesTheOverriddenRoot) {
    qputenv("DAYMOSAIC_NEWS_URL", "http://127.0.0.1:9/news");
    EXPECT_EQ(defaultNewsFeedURL(QLocale(QStringLiteral("ja_JP"))).toStdString(),
              "http://127.0.0.1:9/news/rss?hl=ja&gl=JP&ceid=JP:ja");
    qunsetenv("DAYMOSAIC_NEWS_URL");
}

}  // namespace
