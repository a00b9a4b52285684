// From the settings window to the sidebar over a real state and a fake news site: a custom feed address
// typed in bursts is read only once typing ends, and a feed stored halfway (a pause inside the address)
// whose answer comes late never replaces the headlines of the address finally typed.
#include "state/behaviour_fakes.h"
#include "state/state_feed_refresher.h"
#include "support/fake_news_server.h"
#include "support/locale_scopes.h"
#include "support/patience.h"
#include "views/settings/general_pane.h"
#include "views/settings_window.h"
#include "views/sidebar/sidebar_news_section.h"

#include <QLineEdit>
#include <QTest>

namespace news_feed_address_flow_test {

namespace {

// The real news of the state, counting the refreshes under way.
class CountedFeeds final : public FeedRefresher {
public:
    StateFeedRefresher real;
    int newsRefreshesStarted = 0;
    int newsRefreshesEnded = 0;
    QCoro::Task<> refreshWeather(AppState&) override { co_return; }
    QCoro::Task<> refreshStocks(AppState&) override { co_return; }
    QCoro::Task<> refreshNews(AppState& state) override {
        ++newsRefreshesStarted;
        co_await real.refreshNews(state);
        ++newsRefreshesEnded;
    }
    QCoro::Task<> loadNewsPreviews(AppState& state) override { return real.loadNewsPreviews(state); }
    QCoro::Task<> loadNewsPreview(AppState& state, QString link) override {
        return real.loadNewsPreview(state, std::move(link));
    }
};

class NewsFeedAddressFlowTest : public BehaviourFixture {
protected:
    InterfaceLanguage m_english{QStringLiteral("en")};
    FakeNewsServer m_site;
    CountedFeeds m_feeds;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<SettingsWindow> m_settings;
    std::unique_ptr<QWidget> m_sidebar;
    SidebarNewsSection* m_section = nullptr;

    void SetUp() override {
        m_store.setValue(QStringLiteral("showNews"), true);
        m_store.setValue(QStringLiteral("newsFeedURL"), QString());
        AppStateServices all = services();
        all.feeds = &m_feeds;
        m_state = std::make_unique<AppState>(all);
        m_settings = std::make_unique<SettingsWindow>(*m_state);
        m_settings->show();
        m_sidebar = std::make_unique<QWidget>();
        m_section = new SidebarNewsSection(*m_state, m_sidebar.get());
        m_sidebar->resize(260, 600);
        m_section->resize(260, 600);
        m_sidebar->show();
    }
    [[nodiscard]] QStringList shownTitles() const {
        QStringList titles;
        for (const NewsHeadlineRow* row : m_section->rows()) {
            titles.append(row->item().title);
        }
        return titles;
    }
    [[nodiscard]] QByteArray feedOf(const char* name) const {
        return m_site.rssFeed(3).replace("Headline", name);
    }
};

TEST_F(NewsFeedAddressFlowTest, TheAddressTypedLastIsTheFeedLeftShown) {
    // "/news" is a feed of its own, and it answers slowly.
    m_site.serveFeed(QStringLiteral("/news"), feedOf("Partial"), 1500);
    m_site.serveFeed(QStringLiteral("/news2"), feedOf("Final"));
    auto* field = m_settings->pane(0)->findChild<QLineEdit*>(QStringLiteral("customFeed"));
    ASSERT_NE(field, nullptr);
    field->setFocus();

    // Bursts of keys. (A slow machine may take a pause between them for the end of typing and read a
    // shorter address too: what is left shown in the end must not depend on it.)
    for (const QString& burst : {m_site.url(), QStringLiteral("/ne"), QStringLiteral("ws")}) {
        QTest::keyClicks(field, burst);
        drainEvents();
    }
    // A pause: the address so far is stored and read.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return m_state->newsFeedURL.value() == m_site.url(QStringLiteral("/news")); },
                        kTestPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_site.hits(QStringLiteral("/news")) == 1; }, kTestPatienceMs));

    QTest::keyClicks(field, QStringLiteral("2"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(m_state->newsFeedURL.value(), m_site.url(QStringLiteral("/news2")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_feeds.newsRefreshesEnded == m_feeds.newsRefreshesStarted; },
                                kTestPatienceMs));

    // The partial feed's late answer came and was dropped.
    EXPECT_EQ(shownTitles(), (QStringList{"Final 1", "Final 2", "Final 3"}));
    EXPECT_EQ(m_site.hits(QStringLiteral("/news2")), 1);
    EXPECT_EQ(m_state->newsFeedURL.value(), m_site.url(QStringLiteral("/news2")));
}

}  // namespace

}  // namespace news_feed_address_flow_test
