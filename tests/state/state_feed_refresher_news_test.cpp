// The news of the state over a fake news site: when headlines are read and kept, which previews are
// fetched and kept, and a refresh that is no longer wanted publishing nothing.
#include "behaviour_fakes.h"
#include "state/state_feed_refresher.h"
#include "support/fake_news_server.h"
#include "support/sync_log_messages.h"

#include <QTcpServer>

#include <algorithm>

#include <QSignalSpy>

namespace state_feed_refresher_news_test {

namespace {

// Runs the news refresh against a local fake site and compares what lands in the state (headlines,
// previews and the error) with the requests the site recorded. Each test calls makeStateWith()
// first, because there is no state before it, then serves a feed and pages and awaits the refresh.
// Requests add up over a whole test, so later steps compare with a count taken earlier or with a
// running total. Once the state exists, settings are mostly changed directly on it.
class StateNewsTest : public BehaviourFixture {
protected:
    FakeNewsServer m_site;
    StateFeedRefresher m_feeds;
    // Null until makeStateWith() runs. Declared last, so it is destroyed before the refresher and
    // the site.
    std::unique_ptr<AppState> m_state;

    // The settings go into the store before the state is made, because a new state reads them from
    // there; a later write to the store would not reach this state.
    void makeStateWith(bool showNews, bool detailed, const QString& feedPath = QStringLiteral("/rss")) {
        m_store.setValue(QStringLiteral("showNews"), showNews);
        m_store.setValue(QStringLiteral("newsListDetailed"), detailed);
        m_store.setValue(QStringLiteral("newsFeedURL"), m_site.url(feedPath));
        m_state = makeState();
    }
    // The awaited task covers the previews as well as the headlines, so a test can count page
    // requests as soon as this returns.
    void refresh() { awaitTask(m_feeds.refreshNews(*m_state)); }
    // Pages are numbered from 1 to match the links of rssFeed(): item 12 links to /article/12,
    // whose title is "Page 12".
    void servePages(int count) {
        for (int i = 1; i <= count; ++i) {
            m_site.servePage(QStringLiteral("/article/%1").arg(i),
                             FakeNewsServer::articlePage(QStringLiteral("Page %1").arg(i),
                                                         QStringLiteral("/%1.jpg").arg(i),
                                                         QStringLiteral("Summary %1").arg(i)));
        }
    }
    [[nodiscard]] QStringList titles() const {
        QStringList result;
        for (const NewsItem& item : m_state->news.value()) {
            result.append(item.title);
        }
        return result;
    }
    // Counts every article request since the site started, repeats included. The feed itself and
    // pages such as /google do not count.
    [[nodiscard]] int articleRequests() const {
        int count = 0;
        for (const RecordedRequest& request : m_site.requests()) {
            count += request.path.startsWith(u"/article/") ? 1 : 0;
        }
        return count;
    }
};

TEST_F(StateNewsTest, OffEmptiesTheHeadlinesAndKeepsThePreviews) {
    // The detailed list is on and a feed address is set, so only the news switch can be what
    // prevents the requests.
    makeStateWith(false, true);
    m_state->news =
        QList<NewsItem>{{QStringLiteral("Old"), QStringLiteral("https://example.com/old"), {}, {}}};
    m_state->newsPreviews =
        QHash<QString, NewsPreview>{{QStringLiteral("https://example.com/old"), {QStringLiteral("P")}}};
    // Created after the old headlines and previews are set, so the one signal expected below
    // belongs to the refresh.
    QSignalSpy published(m_state.get(), &AppState::feedsChanged);
    refresh();
    EXPECT_TRUE(m_state->news->isEmpty());
    EXPECT_EQ(m_state->newsPreviews->size(), 1);
    EXPECT_EQ(published.count(), 1);
    EXPECT_TRUE(m_site.requests().isEmpty());
}

TEST_F(StateNewsTest, FailedOrEmptyReadsKeepTheLastHeadlines) {
    makeStateWith(true, false);
    // More items than are kept: of 25, the first 20 stay. Keeping the last 20 would put "Headline
    // 6" in front.
    m_site.serveFeed(QStringLiteral("/rss"), m_site.rssFeed(25));
    refresh();
    ASSERT_EQ(m_state->news->size(), 20);
    EXPECT_EQ(m_state->news->first().title, QStringLiteral("Headline 1"));
    EXPECT_EQ(articleRequests(), 0) << "the compact list reads no pages";

    // The cases build on each other and must run in this order: the second removes the 503 of the
    // first, and the fourth works on the state made for the third.
    const struct {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"error status", [&] { m_site.statuses.insert(QStringLiteral("/rss"), 503); }},
        {"no items",
         [&] {
             m_site.statuses.clear();
             m_site.serveFeed(QStringLiteral("/rss"), "<rss><channel><title>Empty</title></channel></rss>");
         }},
        {"empty address",
         [&] {
             m_store.setValue(QStringLiteral("newsFeedURL"), QString());
             // Dropping the state makes the loop build a new one, which then reads the empty
             // address just stored.
             m_state = nullptr;
         }},
        {"another scheme", [&] { m_state->newsFeedURL = QStringLiteral("file:///etc/passwd"); }},
    };
    for (const auto& c : cases) {
        c.arrange();
        if (!m_state) {  // the stored setting is read by a new state
            m_state = makeState();
            // Gives the new state a known headline, so that losing it would show in the
            // comparison.
            m_state->news = QList<NewsItem>{{QStringLiteral("Kept"), {}, {}, {}}};
        }
        const QList<NewsItem> before = m_state->news.value();
        // Taken after the case is arranged, so the difference is what this refresh alone asked
        // for.
        const qsizetype requests = m_site.requests().size();
        refresh();
        EXPECT_EQ(m_state->news.value(), before) << c.name;
        // Only these two addresses must not lead to a request; the other cases do reach the site.
        // The names are wrapped in QByteArray to compare text, not pointers.
        if (QByteArray(c.name) == "empty address" || QByteArray(c.name) == "another scheme") {
            EXPECT_EQ(m_site.requests().size(), requests) << c.name;
        }
    }
}

// A feed that cannot be read leaves the last headlines and says why, in the state for the section and in
// the sync log with the feed's address; the next good read clears it.
TEST_F(StateNewsTest, AFeedThatCannotBeReadIsReportedAndLogged) {
    const struct {
        const char* name;
        std::function<QString()> feedAddress;
    } cases[] = {
        {"server error",
         [this] {
             m_site.statuses.insert(QStringLiteral("/rss"), 503);
             return m_site.url(QStringLiteral("/rss"));
         }},
        {"nobody listening",
         [] {
             // Listening picks a free port, and the server closes when the lambda returns. The
             // address therefore names a port that was just valid but refuses the connection.
             QTcpServer closed;
             closed.listen(QHostAddress::LocalHost);
             return QStringLiteral("http://127.0.0.1:%1/rss").arg(closed.serverPort());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_site.statuses.clear();
        makeStateWith(true, false);
        const QString address = c.feedAddress();
        m_state->newsFeedURL = address;
        m_state->news = QList<NewsItem>{{QStringLiteral("Kept"), {}, {}, {}}};
        refresh();
        EXPECT_EQ(titles(), QStringList{"Kept"});
        // Has to stop the test on failure, since the next check reads the text inside the
        // optional.
        ASSERT_TRUE(m_state->newsError->has_value());
        EXPECT_TRUE(m_state->newsError.value()->startsWith(QStringLiteral("The news could not be read: ")))
            << m_state->newsError.value()->toStdString();
        // Only the start of the line is compared, because the error text after it differs between
        // the cases.
        const QString logged =
            QStringLiteral("ニュース「") + address + QStringLiteral("」を取得できませんでした: ");
        const QStringList lines = syncLogMessages();
        EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [&](const QString& line) {
            return line.startsWith(logged);
        })) << "the log names the feed and the error";
    }

    // Still the state of the last case, with its error set, so the check below shows that a good
    // read clears it.
    m_site.statuses.clear();
    m_site.serveFeed(QStringLiteral("/rss"), m_site.rssFeed(3));
    m_state->newsFeedURL = m_site.url(QStringLiteral("/rss"));
    refresh();
    EXPECT_FALSE(m_state->newsError->has_value());
    EXPECT_EQ(m_state->news->size(), 3);
}

TEST_F(StateNewsTest, TheDetailedListPreviewsTheFirstEightLinksOnceEach) {
    makeStateWith(true, true);
    m_site.serveFeed(QStringLiteral("/rss"), m_site.rssFeed(25));
    // All 25 links have a page, so a count of eight comes from the refresher's limit and not from
    // missing pages.
    servePages(25);
    QSignalSpy published(m_state.get(), &AppState::feedsChanged);
    refresh();
    EXPECT_EQ(articleRequests(), 8);
    ASSERT_EQ(m_state->newsPreviews->size(), 8);
    const NewsPreview first = m_state->newsPreviews->value(m_site.url(QStringLiteral("/article/1")));
    EXPECT_EQ(first,
              (NewsPreview{QStringLiteral("Page 1"), QStringLiteral("/1.jpg"), QStringLiteral("Summary 1")}));
    EXPECT_FALSE(m_state->newsPreviews->contains(m_site.url(QStringLiteral("/article/9"))));
    // The headlines, then each preview as it arrived.
    EXPECT_EQ(published.count(), 1 + 8);

    // Stored previews are not fetched again, by a refresh or by a hover.
    refresh();
    awaitTask(m_feeds.loadNewsPreview(*m_state, m_site.url(QStringLiteral("/article/2"))));
    EXPECT_EQ(articleRequests(), 8);
    // A hover fetches any link, also past the first eight.
    awaitTask(m_feeds.loadNewsPreview(*m_state, m_site.url(QStringLiteral("/article/12"))));
    EXPECT_EQ(m_state->newsPreviews->value(m_site.url(QStringLiteral("/article/12"))).title,
              QStringLiteral("Page 12"));
}

TEST_F(StateNewsTest, FewHeadlinesEmptyLinksTitleOnlyPagesAndFailures) {
    makeStateWith(true, true);
    m_site.serveFeed(QStringLiteral("/rss"),
                     "<rss><channel>"
                     "<item><title>Google</title><link>" +
                         m_site.url(QStringLiteral("/google")).toUtf8() +
                         "</link></item>"
                         "<item><title>No link</title></item>"
                         "<item><title>Gone</title><link>" +
                         m_site.url(QStringLiteral("/gone")).toUtf8() +
                         "</link></item>"
                         "</channel></rss>");
    // The page offers an image and a summary too, yet the preview expected below holds the title
    // alone.
    m_site.servePage(QStringLiteral("/google"),
                     FakeNewsServer::articlePage(QStringLiteral("Google News"), QStringLiteral("/g.png"),
                                                 QStringLiteral("s")));
    refresh();
    EXPECT_EQ(titles(),
              (QStringList{QStringLiteral("Google"), QStringLiteral("No link"), QStringLiteral("Gone")}));
    // The title-only preview is kept like any other; the failed one leaves no entry.
    EXPECT_EQ(m_state->newsPreviews.value(),
              (QHash<QString, NewsPreview>{
                  {m_site.url(QStringLiteral("/google")), NewsPreview{QStringLiteral("Google News")}}}));
    EXPECT_EQ(m_site.hits(QStringLiteral("/google")), 1);
    EXPECT_EQ(m_site.hits(QStringLiteral("/gone")), 1);
    const qsizetype requests = m_site.requests().size();

    awaitTask(m_feeds.loadNewsPreview(*m_state, QString()));
    // Of the three headlines only /gone leads to a request: /google already has its preview and
    // the second has no link.
    awaitTask(m_feeds.loadNewsPreviews(*m_state));
    EXPECT_EQ(m_site.hits(QStringLiteral("/google")), 1);
    EXPECT_EQ(m_site.hits(QStringLiteral("/gone")), 2) << "a failed preview is tried again";
    awaitTask(m_feeds.loadNewsPreview(*m_state, m_site.url(QStringLiteral("/gone"))));
    EXPECT_EQ(m_site.hits(QStringLiteral("/gone")), 3);
    // The two requests are the retries of /gone, one by the bulk load and one by the single load.
    // The feed is not read again.
    EXPECT_EQ(m_site.requests().size(), requests + 2) << "nothing for the empty link";

    // Neither a bulk load nor a refresh previews anything while the list is compact or news is off.
    m_state->newsListDetailed = false;
    // Compact list with news on, then detailed list with news off, so each condition is tested
    // alone. /gone still has no preview and would be fetched if either were ignored, raising its
    // hits above 3.
    awaitTask(m_feeds.loadNewsPreviews(*m_state));
    m_state->newsListDetailed = true;
    m_state->showNews = false;
    awaitTask(m_feeds.loadNewsPreviews(*m_state));
    EXPECT_EQ(m_site.hits(QStringLiteral("/gone")), 3);
}

TEST_F(StateNewsTest, ARefreshNoLongerWantedPublishesNothing) {
    makeStateWith(true, false);
    // Each case starts a slow refresh of feed A, then does what outdates it while A is on its way.
    const struct {
        const char* name;
        // The lambdas that are coroutines keep using their captures through the closure, so the
        // array has to outlive the tasks they return.
        std::function<QCoro::Task<>()> meanwhile;
        QStringList expected;
    } cases[] = {
        {"a newer refresh",
         [&] {
             // Replaces the feed only after the request for A has arrived, so the newer refresh
             // reads B and ends while A is still on its way.
             m_site.serveFeed(QStringLiteral("/rss"),
                              "<rss><channel><item><title>B</title></item></channel></rss>");
             return m_feeds.refreshNews(*m_state);
         },
         {QStringLiteral("B")}},
        {"news switched off",
         [&]() -> QCoro::Task<> {
             m_state->showNews = false;
             co_return;
         },
         {}},
        {"another feed chosen",
         [&]() -> QCoro::Task<> {
             // No refresh follows the change, so "Before" has to stay: A belongs to the old
             // address and nothing has been read from the new one.
             m_state->newsFeedURL = m_site.url(QStringLiteral("/other"));
             co_return;
         },
         {QStringLiteral("Before")}},
    };
    for (const auto& c : cases) {
        // Undoes what the case before changed, such as the news switch, before the headline is set
        // and the next refresh starts.
        m_state->showNews = true;
        m_state->newsFeedURL = m_site.url(QStringLiteral("/rss"));
        m_state->news = QList<NewsItem>{{QStringLiteral("Before"), {}, {}, {}}};
        m_site.serveFeed(QStringLiteral("/rss"),
                         "<rss><channel><item><title>A</title></item></channel></rss>", 300);
        const qsizetype requests = m_site.requests().size();
        QCoro::Task<> slow = m_feeds.refreshNews(*m_state);
        // Makes sure the site has received the request for A before anything outdates it.
        // Otherwise the first case could swap the feed too early and the older refresh would read
        // B as well.
        ASSERT_TRUE(m_site.waitForRequests(int(requests) + 1)) << c.name;
        QCoro::Task<> other = c.meanwhile();
        awaitTask(std::move(other));
        // The slow refresh is awaited last, so its late answer has had its chance to overwrite the
        // result; "A" in the titles would mean it was published.
        awaitTask(std::move(slow));
        EXPECT_EQ(titles(), c.expected) << c.name;
    }
}

}  // namespace

}  // namespace state_feed_refresher_news_test
