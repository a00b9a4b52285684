/*
 * Checks the news feed catalogue: the default address made from a locale, the name shown for an
 * address, and the guides to feeds that users add themselves. The default address also depends on
 * DAYMOSAIC_NEWS_URL, which belongs to the whole process, so the tests that rely on its root set
 * or clear it first. Names and guide texts follow the interface language instead, which an
 * InterfaceLanguage object sets for its scope.
 */
#include "logic/news_catalog.h"
#include "support/locale_scopes.h"

#include <gtest/gtest.h>

namespace news_catalog_test {

namespace {

// The language fills hl and ends ceid, while the territory fills gl and starts ceid: de_AT gives
// gl=AT and ceid=AT:de, not DE. The C locale has no real language or territory, so it must fall
// back to en and US.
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
    // The override stands for everything before "/rss", its own path included; the locale's query
    // is still appended.
    qputenv("DAYMOSAIC_NEWS_URL", "http://127.0.0.1:9/news");
    EXPECT_EQ(defaultNewsFeedURL(QLocale(QStringLiteral("ja_JP"))).toStdString(),
              "http://127.0.0.1:9/news/rss?hl=ja&gl=JP&ceid=JP:ja");
    // The variable would outlast this test within the process. EXPECT_EQ carries on after a
    // failure, so the cleanup is reached either way.
    qunsetenv("DAYMOSAIC_NEWS_URL");
}

}  // namespace

namespace {

// A preset needs the whole address to match, so scheme and final slash count. Google News
// addresses differ in path and query, so just their start is compared, but that includes https.
TEST(NewsCatalog, DisplayNamesRecognisePresetsExactlyAndGoogleNewsByPrefix) {
    qunsetenv("DAYMOSAIC_NEWS_URL");
    InterfaceLanguage english{QStringLiteral("en")};
    const struct {
        const char* address;
        const char* expected;
    } cases[] = {
        {"https://feeds.bbci.co.uk/news/world/rss.xml", "BBC News (World)"},
        {"http://rss.cnn.com/rss/edition.rss", "CNN (Top Stories)"},  // the preset keeps http
        {"https://techcrunch.com/feed/", "TechCrunch"},
        {"https://techcrunch.com/feed", "Custom"},  // a slash less is another address
        {"https://feeds.bbci.co.uk/news/world/rss.xml/", "Custom"},
        {"https://rss.cnn.com/rss/edition.rss", "Custom"},
        {"https://news.google.com/rss?hl=en&gl=US&ceid=US:en", "Google News"},
        {"https://news.google.com/rss/topics/abc?hl=de&gl=DE&ceid=DE:de", "Google News"},
        {"http://news.google.com/rss?hl=ja", "Custom"},
        {"https://news.yahoo.co.jp/rss/topics/top-picks.xml", "Custom"},  // a guide's feed
        {"", "Custom"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(newsFeedDisplayName(QString::fromLatin1(c.address)).toStdString(), c.expected) << c.address;
    }
    // The English scope is still alive here, so the newer one must win. C++ ends them in reverse
    // order.
    InterfaceLanguage japanese{QStringLiteral("ja")};
    EXPECT_EQ(newsFeedDisplayName(QStringLiteral("https://news.google.com/rss")),
              QStringLiteral("Google ニュース"));
    EXPECT_EQ(newsFeedDisplayName(QStringLiteral("https://example.com/rss")), QStringLiteral("カスタム"));
}

TEST(NewsCatalog, GuidesHoldTheirFeedsAndFollowTheLanguage) {
    for (const char* language : {"ja", "en"}) {
        InterfaceLanguage scope{QString::fromLatin1(language)};
        const QList<NewsCatalog::FeedGuide> guides = NewsCatalog::buildFeedGuides();
        // Stops the test on a wrong size, as the indexing below would run past a shorter list.
        ASSERT_EQ(guides.size(), 2);
        EXPECT_EQ(guides[0].key, QStringLiteral("guide:yahoo"));
        EXPECT_EQ(guides[0].officialPage, QStringLiteral("https://news.yahoo.co.jp/rss"));
        ASSERT_EQ(guides[0].feeds.size(), 7);
        EXPECT_EQ(guides[0].feeds[6].url,
                  QStringLiteral("https://news.yahoo.co.jp/rss/topics/entertainment.xml"));
        EXPECT_EQ(guides[1].key, QStringLiteral("guide:aljazeera"));
        ASSERT_EQ(guides[1].feeds.size(), 1);
        EXPECT_EQ(guides[1].feeds[0],
                  (NewsCatalog::Feed{QStringLiteral("All News"),
                                     QStringLiteral("https://www.aljazeera.com/xml/rss/all.xml")}));
        // Wrapped in QByteArray to compare characters; == between two const char* would compare
        // addresses.
        const bool japanese = QByteArray(language) == "ja";
        EXPECT_EQ(guides[0].feeds[0].name, japanese ? QStringLiteral("主要") : QStringLiteral("Top stories"));
        EXPECT_EQ(guides[1].name, japanese ? QStringLiteral("Al Jazeera（自分で追加）")
                                           : QStringLiteral("Al Jazeera (add it yourself)"));
    }
    // The shared table follows a change of language; a guide held from before keeps its texts.
    const NewsCatalog::FeedGuide* english = nullptr;
    {
        InterfaceLanguage language{QStringLiteral("en")};
        // Keeps a pointer, not a copy. It is read again after the table was fetched in Japanese,
        // so the English entries must stay in memory unchanged.
        english = &NewsCatalog::feedGuides()[0];
    }
    InterfaceLanguage japanese{QStringLiteral("ja")};
    EXPECT_EQ(NewsCatalog::feedGuides()[0].name, QStringLiteral("Yahoo!ニュース（自分で追加）"));
    EXPECT_EQ(english->name, QStringLiteral("Yahoo! News (add it yourself)"));
    ASSERT_NE(NewsCatalog::feedGuide(QStringLiteral("guide:aljazeera")), nullptr);
    EXPECT_EQ(NewsCatalog::feedGuide(QStringLiteral("guide:aljazeera"))->key,
              QStringLiteral("guide:aljazeera"));
    // An unknown key gives null, so a result must be checked before it is dereferenced.
    EXPECT_EQ(NewsCatalog::feedGuide(QStringLiteral("guide:none")), nullptr);
}

}  // namespace

}  // namespace news_catalog_test
