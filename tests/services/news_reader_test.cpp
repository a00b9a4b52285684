// The feed and link-preview readers against a fake news site: the request, the answers that fail,
// the body limits, the schemes never fetched and the redirects a preview may follow.
#include "services/news_reader.h"
#include "services/feed_errors.h"
#include "services/network_error.h"
#include "support/await_task.h"
#include "support/fake_news_server.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace news_reader_test {

namespace {

class NewsReaderTest : public ::testing::Test {
protected:
    // Each test gets a new server, so its counts of requests, connections and hits start from
    // nothing.
    FakeNewsServer m_server;

    QList<NewsItem> feed(const QString& path, int limit = 20) {
        return awaitTask(fetchNewsFeed(m_server.url(path), limit));
    }
    NewsPreview preview(const QString& path) { return awaitTask(fetchLinkPreview(m_server.url(path))); }
};

// A template, since the feed and the preview tasks give different results. The task is taken by
// value and moved into the wait, so it can be awaited just once. Finishing without an error, or
// with an error of another type, is recorded as a failure under the given label, and the test goes
// on to its next case.
template <typename Task>
void expectBadResponse(Task task, const char* what) {
    try {
        awaitTask(std::move(task));
        ADD_FAILURE() << what << ": no error";
    } catch (const NewsError& error) {
        EXPECT_EQ(error.kind(), NewsError::Kind::badResponse) << what;
    } catch (const std::exception& error) {
        ADD_FAILURE() << what << ": " << error.what();
    }
}

TEST_F(NewsReaderTest, ReadsTheFeedWithTheBrowserAgentAndTheLimit) {
    // The feed has 25 headlines and the helper's limit is 20, so the last five are dropped and the
    // order of the feed is kept.
    m_server.serveFeed(QStringLiteral("/rss"), m_server.rssFeed(25));
    const QList<NewsItem> items = feed(QStringLiteral("/rss"));
    // The size is asserted before the items are indexed, since reading past the end of a QList is
    // not allowed.
    ASSERT_EQ(items.size(), 20);
    EXPECT_EQ(items[0].title, QStringLiteral("Headline 1"));
    EXPECT_EQ(items[0].link, m_server.url(QStringLiteral("/article/1")));
    EXPECT_EQ(items[0].source, QStringLiteral("Fake Times"));
    ASSERT_EQ(m_server.requests().size(), 1);
    const RecordedRequest& request = m_server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("User-Agent"),
              "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15");

    // A page that is not a feed gives no items and no error.
    m_server.servePage(QStringLiteral("/html"),
                       "<!DOCTYPE html><html><body><p>Maintenance<br></p></body></html>");
    EXPECT_TRUE(feed(QStringLiteral("/html")).isEmpty());
}

TEST_F(NewsReaderTest, FailedAnswersAndLongBodiesAreBadResponses) {
    // HTTP does not class 304 as an error, yet it must fail here just as 404 and 500 do. No page
    // is set up for the missing path, which stands for the 404.
    m_server.statuses.insert(QStringLiteral("/unchanged"), 304);
    m_server.statuses.insert(QStringLiteral("/broken"), 500);
    // Past the feed's 8 MiB, and a page past its 4 MiB; a 5 MiB feed is still read.
    QByteArray longFeed = m_server.rssFeed(1);
    // The padding alone is as long as the limit, so the feed's own bytes push the body over it.
    // Blanks before the channel leave the XML well formed, which means the length is the only
    // reason to refuse it.
    longFeed.insert(longFeed.indexOf("<channel>"), QByteArray(NewsReader::kFeedLimit, ' '));
    m_server.serveFeed(QStringLiteral("/long"), longFeed);
    QByteArray fiveMiB = m_server.rssFeed(1);
    // 5 MiB is 5,242,880 bytes: more than the 4,194,304 allowed for a page and less than the
    // 8,388,608 allowed for a feed. Reading it shows that the two readers keep separate limits.
    fiveMiB.insert(fiveMiB.indexOf("<channel>"), QByteArray(5 * 1024 * 1024, ' '));
    m_server.serveFeed(QStringLiteral("/five"), fiveMiB);
    QByteArray longPage = FakeNewsServer::articlePage(QStringLiteral("T"), {}, {});
    // Blanks after the end of the page change nothing but its length.
    longPage.append(QByteArray(NewsReader::kPageLimit, ' '));
    m_server.servePage(QStringLiteral("/long-page"), longPage);

    expectBadResponse(fetchNewsFeed(m_server.url(QStringLiteral("/unchanged")), 20), "304");
    expectBadResponse(fetchNewsFeed(m_server.url(QStringLiteral("/missing")), 20), "404");
    expectBadResponse(fetchNewsFeed(m_server.url(QStringLiteral("/broken")), 20), "500");
    expectBadResponse(fetchNewsFeed(m_server.url(QStringLiteral("/long")), 20), "long feed");
    expectBadResponse(fetchLinkPreview(m_server.url(QStringLiteral("/long-page"))), "long page");
    expectBadResponse(fetchLinkPreview(m_server.url(QStringLiteral("/missing"))), "404 page");
    EXPECT_EQ(feed(QStringLiteral("/five")).size(), 1);
}

TEST_F(NewsReaderTest, OnlyWebAddressesAreFetched) {
    // Connections are counted as well as requests, so that even a connection opened without a
    // request would show.
    const int before = m_server.connectionCount();
    // The first two have no scheme and the last has a web scheme but no host. The data address
    // holds a complete small feed, so it would yield an item if it were ever handed on to be read.
    for (const char* address : {"", "not an address", "file:///etc/passwd", "qrc:/symbols/globe.svg",
                                "data:text/xml,<rss><channel><item><title>x</title></item></channel></rss>",
                                "ftp://127.0.0.1/feed", "javascript:alert(1)", "http://"}) {
        expectBadResponse(fetchNewsFeed(QString::fromLatin1(address), 20), address);
        expectBadResponse(fetchLinkPreview(QString::fromLatin1(address)), address);
    }
    EXPECT_EQ(m_server.connectionCount(), before);
    EXPECT_TRUE(m_server.requests().isEmpty());

    // The scheme counts whatever its case.
    m_server.serveFeed(QStringLiteral("/rss"), m_server.rssFeed(2));
    EXPECT_EQ(awaitTask(fetchNewsFeed(m_server.url(QStringLiteral("/rss"))
                                          .replace(QStringLiteral("http:"), QStringLiteral("HTTP:")),
                                      20))
                  .size(),
              2);
}

TEST_F(NewsReaderTest, PreviewsReadUtf8PagesOnly) {
    m_server.servePage(QStringLiteral("/article/1"),
                       FakeNewsServer::articlePage(QStringLiteral("記事 & 見出し"),
                                                   QStringLiteral("/img.png"), QStringLiteral("要約")));
    // The image address comes back as the page wrote it, a path without a host. The reader does
    // not resolve it against the address of the page.
    EXPECT_EQ(
        preview(QStringLiteral("/article/1")),
        (NewsPreview{QStringLiteral("記事 & 見出し"), QStringLiteral("/img.png"), QStringLiteral("要約")}));
    EXPECT_EQ(m_server.requests().last().header("User-Agent"),
              "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15");

    QStringEncoder toShiftJis("Shift_JIS");
    // The page is built as UTF-8, decoded to text and encoded again. In Shift_JIS the first
    // character of the title starts with the byte 0x93, which cannot begin a character in UTF-8.
    const QByteArray shiftJis =
        toShiftJis.encode(QString::fromUtf8(FakeNewsServer::articlePage(QStringLiteral("日本語"), {}, {})));
    // The header names the charset correctly, so the page is refused for its encoding and not for
    // a wrong label.
    m_server.servePage(QStringLiteral("/sjis"), shiftJis, "text/html; charset=Shift_JIS");
    expectBadResponse(fetchLinkPreview(m_server.url(QStringLiteral("/sjis"))), "Shift_JIS page");
}

TEST_F(NewsReaderTest, PreviewsFollowFiveWebRedirectsAndNoMore) {
    m_server.servePage(QStringLiteral("/final"),
                       FakeNewsServer::articlePage(QStringLiteral("Arrived"), {}, {}));
    // Each hop leads to the one below it and the first leads to the page. From hop 5 the way is 5,
    // 4, 3, 2, 1, final: five redirects. From hop 6 it is six.
    for (int hop = 1; hop <= 6; ++hop) {
        m_server.redirects.insert(
            QStringLiteral("/hop%1").arg(hop),
            hop == 1 ? QStringLiteral("/final") : QStringLiteral("/hop%1").arg(hop - 1));
    }
    // The first address is an ordinary web address and passes the check made at the start, so the
    // scheme has to be checked again at each redirect.
    m_server.redirects.insert(QStringLiteral("/to-file"), QStringLiteral("file:///etc/passwd"));
    m_server.redirects.insert(QStringLiteral("/to-custom"), QStringLiteral("daymosaic://zoom?handoff=x"));

    EXPECT_EQ(preview(QStringLiteral("/hop5")).title, QStringLiteral("Arrived"));  // five redirects
    EXPECT_EQ(m_server.hits(QStringLiteral("/final")), 1);
    expectBadResponse(fetchLinkPreview(m_server.url(QStringLiteral("/hop6"))), "six redirects");
    // The count stays at the one hit from hop 5: the chain of six is given up before the page is
    // asked for.
    EXPECT_EQ(m_server.hits(QStringLiteral("/final")), 1);
    expectBadResponse(fetchLinkPreview(m_server.url(QStringLiteral("/to-file"))), "redirect to file:");
    expectBadResponse(fetchLinkPreview(m_server.url(QStringLiteral("/to-custom"))),
                      "redirect to a custom scheme");
}

TEST_F(NewsReaderTest, NoAnswerIsTheTransportsError) {
    QString address;
    {
        // The server is destroyed at the end of the block and only its address is kept, so nothing
        // listens there any more. With no answer to judge, the error is NetworkError and not
        // NewsError.
        FakeNewsServer gone;
        address = gone.url(QStringLiteral("/rss"));
    }
    EXPECT_THROW(awaitTask(fetchNewsFeed(address, 20)), NetworkError);
}

}  // namespace

}  // namespace news_reader_test
