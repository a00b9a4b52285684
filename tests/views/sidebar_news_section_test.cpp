// The sidebar's news section and its preview card offscreen, over a real state with a fixed clock: when
// it shows, its rows in both forms, the meta line, hovering and the card, and what a click opens.
#include "views/sidebar/sidebar_news_section.h"
#include "logic/relative_date_text.h"
#include "state/behaviour_fakes.h"
#include "support/locale_scopes.h"
#include "support/patience.h"
#include "support/recording_url_opener.h"
#include "views/hover/line_limited_label.h"
#include "views/remote_thumbnail.h"
#include "views/sidebar/news_preview_card.h"
#include "views/sidebar/sidebar_view.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace sidebar_news_section_test {

namespace {

NewsItem headline(int number, std::optional<QString> source = std::nullopt,
                  std::optional<QDateTime> date = {}) {
    return NewsItem{QStringLiteral("Headline %1").arg(number),
                    QStringLiteral("https://news.example/%1").arg(number), std::move(source),
                    std::move(date)};
}

class SidebarNewsSectionTest : public BehaviourFixture {
protected:
    InterfaceLanguage m_english{QStringLiteral("en")};
    ApplicationTimeZone m_tokyo{QStringLiteral("Asia/Tokyo")};
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<QScrollArea> m_host;
    SidebarNewsSection* m_section = nullptr;

    void open(bool showNews, QList<NewsItem> news, bool detailed = false) {
        m_store.setValue(QStringLiteral("showNews"), showNews);
        m_store.setValue(QStringLiteral("newsListDetailed"), detailed);
        m_store.setValue(QStringLiteral("newsFeedURL"), QStringLiteral("https://feeds.npr.org/1001/rss.xml"));
        m_state = makeState();
        m_state->news = std::move(news);
        // Inside a scrolled list with margins, as in the sidebar: the section shows and hides itself.
        m_host = std::make_unique<QScrollArea>();
        m_host->setWidgetResizable(true);
        m_host->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto* list = new QWidget();
        auto* layout = new QVBoxLayout(list);
        layout->setContentsMargins(10, 0, 10, 0);
        m_section = new SidebarNewsSection(*m_state, list);
        layout->addWidget(m_section);
        layout->addStretch(1);
        m_host->setWidget(list);
        m_host->resize(260, 600);
        m_host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
    }
    void enter(QWidget* row) {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), row->mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(row, &event);
    }
    void leave(QWidget* row) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(row, &event);
    }
};

TEST_F(SidebarNewsSectionTest, HiddenWhileOffAndTheFirstEightHeadlinesWhenOn) {
    QList<NewsItem> twenty;
    for (int i = 1; i <= 20; ++i) {
        twenty.append(headline(i));
    }
    open(false, twenty);
    EXPECT_FALSE(m_section->isVisible());

    m_state->showNews = true;
    ASSERT_TRUE(m_section->isVisible());
    EXPECT_EQ(m_section->feedName()->text(), QStringLiteral("NPR News"));
    EXPECT_FALSE(m_section->loadingText()->isVisible());
    ASSERT_EQ(m_section->rows().size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(m_section->rows()[i]->item(), twenty[i]);
    }
    EXPECT_EQ(m_section->refreshButton()->toolTip(), QStringLiteral("Refresh news"));
    m_section->refreshButton()->click();
    EXPECT_TRUE(m_subsystems.calls.contains(QStringLiteral("refreshNews")));

    m_state->news = QList<NewsItem>();
    EXPECT_TRUE(m_section->rows().isEmpty());
    EXPECT_TRUE(m_section->loadingText()->isVisible());
    EXPECT_EQ(m_section->loadingText()->text(), QStringLiteral("Loading…"));
}

// A feed that could not be read says so in place of "Loading…" (beside the headlines kept, when there
// are some), with a button that reads it again.
TEST_F(SidebarNewsSectionTest, AFeedThatCouldNotBeReadSaysSoWithARetry) {
    open(true, {});
    EXPECT_TRUE(m_section->loadingText()->isVisible());
    EXPECT_FALSE(m_section->errorText()->isVisible());

    const QString reason = QStringLiteral("The news could not be read: The server could not be reached.");
    m_state->newsError = reason;
    EXPECT_FALSE(m_section->loadingText()->isVisible());
    ASSERT_TRUE(m_section->errorText()->isVisible());
    EXPECT_EQ(m_section->errorText()->text(), reason);
    EXPECT_TRUE(m_section->retryButton()->isVisible());
    EXPECT_EQ(m_section->retryButton()->text(), QStringLiteral("Retry"));
    m_subsystems.calls.clear();
    m_section->retryButton()->click();
    EXPECT_TRUE(m_subsystems.calls.contains(QStringLiteral("refreshNews")));

    m_state->news = QList<NewsItem>{headline(1)};
    EXPECT_TRUE(m_section->errorText()->isVisible()) << "the headlines kept are older than the failure";
    m_state->newsError = std::nullopt;
    EXPECT_FALSE(m_section->errorText()->isVisible());
    EXPECT_EQ(m_section->rows().size(), 1);
}

TEST_F(SidebarNewsSectionTest, WhileOffTheSidebarLeavesNoRoomForTheSection) {
    m_store.setValue(QStringLiteral("showNews"), false);
    m_state = makeState();
    m_state->news = QList<NewsItem>{headline(1)};
    SidebarView sidebar(*m_state, [] {});
    sidebar.placeSection(SidebarView::Slot::news, new SidebarNewsSection(*m_state, &sidebar));
    sidebar.resize(260, 700);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    QWidget* place = sidebar.slotWidget(SidebarView::Slot::news);
    EXPECT_FALSE(place->isVisible());

    m_state->showNews = true;
    EXPECT_TRUE(place->isVisible());
    // Another feed's change (the weather's) leaves it as it is; news off hides the place again.
    m_state->weather = std::nullopt;
    EXPECT_TRUE(place->isVisible());
    m_state->showNews = false;
    EXPECT_FALSE(place->isVisible());
}

TEST_F(SidebarNewsSectionTest, TheMetaLineJoinsSourceAndAge) {
    open(true, {});
    const QDateTime threeHoursAgo = m_clock.now().addSecs(-3 * 3600);
    const QString age = relativeDateText(threeHoursAgo, m_clock.now());
    EXPECT_EQ(age, QStringLiteral("3 時間前"));
    const struct {
        std::optional<QString> source;
        std::optional<QDateTime> date;
        std::optional<QString> expected;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {QString(), std::nullopt, std::nullopt},
        {QStringLiteral("NHK"), std::nullopt, QStringLiteral("NHK")},
        {std::nullopt, threeHoursAgo, age},
        {QString(), threeHoursAgo, age},
        {QStringLiteral("NHK"), threeHoursAgo, QStringLiteral("NHK・") + age},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_section->relativeTime(headline(1, c.source, c.date)), c.expected)
            << c.source.value_or(QStringLiteral("-")).toStdString();
    }
    m_state->news = QList<NewsItem>{headline(1, QStringLiteral("NHK"), threeHoursAgo), headline(2)};
    ASSERT_EQ(m_section->rows().size(), 2);
    ASSERT_NE(m_section->rows()[0]->meta(), nullptr);
    EXPECT_EQ(m_section->rows()[0]->meta()->text(), QStringLiteral("NHK・3 時間前"));
    EXPECT_EQ(m_section->rows()[1]->meta(), nullptr);
}

TEST_F(SidebarNewsSectionTest, CompactRowsShowTheTitleAndDetailedRowsThePreview) {
    const QList<NewsItem> news{headline(1), headline(2), headline(3), headline(4)};
    open(true, news);
    m_state->newsPreviews = QHash<QString, NewsPreview>{
        {news[0].link,
         {QStringLiteral("P1"), QStringLiteral("http://127.0.0.1:9/1.jpg"), QStringLiteral("Summary 1")}},
        {news[1].link, {QStringLiteral("P2"), std::nullopt, QStringLiteral("Summary 2")}},
        {news[2].link, {QStringLiteral("P3"), QStringLiteral("/relative.png"), QString()}},
        {news[3].link, {QStringLiteral("P4"), QStringLiteral("file:///etc/passwd"), std::nullopt}},
    };
    const NewsHeadlineRow* first = m_section->rows()[0];
    EXPECT_EQ(m_section->rows()[0]->image(), nullptr);
    EXPECT_EQ(m_section->rows()[0]->summary(), nullptr);
    EXPECT_EQ(m_section->rows()[0]->title()->linesFor(1).size(), 2)
        << "a narrow row cuts the title at 2 lines";

    m_state->newsListDetailed = true;
    EXPECT_EQ(m_section->rows()[0], first) << "rows are updated in place";
    ASSERT_NE(m_section->rows()[0]->image(), nullptr);
    EXPECT_EQ(m_section->rows()[0]->image()->url(), QUrl(QStringLiteral("http://127.0.0.1:9/1.jpg")));
    EXPECT_EQ(m_section->rows()[0]->image()->maxPixel(), 640);
    EXPECT_EQ(m_section->rows()[0]->image()->height(), 96);
    EXPECT_EQ(m_section->rows()[0]->summary()->text(), QStringLiteral("Summary 1"));
    EXPECT_EQ(m_section->rows()[0]->title()->linesFor(1).size(), 3);
    EXPECT_EQ(m_section->rows()[1]->image(), nullptr);
    ASSERT_NE(m_section->rows()[1]->summary(), nullptr);
    EXPECT_EQ(m_section->rows()[2]->image(), nullptr) << "a relative picture address";
    EXPECT_EQ(m_section->rows()[2]->summary(), nullptr) << "an empty summary";
    EXPECT_EQ(m_section->rows()[3]->image(), nullptr) << "not a web address";
    // The picture's load (refused at once) ends before the test does.
    RemoteThumbnail* image = m_section->rows()[0]->image();
    EXPECT_TRUE(QTest::qWaitFor([image] { return !image->isLoading(); }, kTestPatienceMs));
}

TEST_F(SidebarNewsSectionTest, HoverOpensTheCardAndANewRowKeepsItThroughTheOldRowsLeave) {
    const QList<NewsItem> news{headline(1, QStringLiteral("Source A")), headline(2)};
    open(true, news);
    NewsHeadlineRow* a = m_section->rows()[0];
    NewsHeadlineRow* b = m_section->rows()[1];

    enter(a);
    EXPECT_EQ(m_section->hovered(), news[0].link);
    ASSERT_NE(m_section->card(), nullptr);
    EXPECT_EQ(m_section->card()->item(), news[0]);
    EXPECT_NE(m_section->card()->placeholder(), nullptr) << "no preview yet";
    EXPECT_TRUE(m_section->cardWindow()->windowFlags().testFlag(Qt::ToolTip));
    EXPECT_TRUE(m_section->cardWindow()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(m_subsystems.calls.contains(QStringLiteral("loadNewsPreview ") + news[0].link));

    enter(b);
    leave(a);  // A reports its leave late
    EXPECT_EQ(m_section->hovered(), news[1].link);
    ASSERT_NE(m_section->card(), nullptr);
    EXPECT_EQ(m_section->card()->item(), news[1]);

    // The preview arrives while the card is open: the card shows it.
    m_state->newsPreviews = QHash<QString, NewsPreview>{{news[1].link, {QStringLiteral("Page two")}}};
    ASSERT_NE(m_section->card(), nullptr);
    EXPECT_EQ(m_section->card()->placeholder(), nullptr);
    EXPECT_EQ(m_section->card()->headline()->text(), QStringLiteral("Page two"));

    leave(b);
    EXPECT_EQ(m_section->hovered(), std::nullopt);
    EXPECT_EQ(m_section->card(), nullptr);
}

TEST_F(SidebarNewsSectionTest, TheCardWindowHoldsTheWholeCardBesideTheSidebar) {
    // Long texts wrap: the window must take the height of every wrapped line, under the picture.
    const QString longText =
        QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ").repeated(6);
    NewsItem item = headline(1, QStringLiteral("Source"));
    open(true, {item});
    m_state->newsPreviews = QHash<QString, NewsPreview>{
        {item.link, {longText, QStringLiteral("http://127.0.0.1:9/p.jpg"), longText}}};
    enter(m_section->rows()[0]);
    NewsPreviewCard* card = m_section->card();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(card->image(), nullptr);
    ASSERT_NE(card->summary(), nullptr);
    ASSERT_GT(card->summary()->linesFor(card->summary()->width()).size(), 1);
    EXPECT_GE(m_section->cardWindow()->height(), card->heightForWidth(card->width()));
    EXPECT_GE(card->image()->y(), card->headline()->geometry().bottom());
    EXPECT_GE(card->summary()->y(), card->image()->geometry().bottom()) << "the summary overlaps the picture";
    EXPECT_GE(card->source()->y(), card->summary()->geometry().bottom());
    EXPECT_LE(card->source()->geometry().bottom(), card->height());
    // Beside the sidebar: right of everything that holds the section.
    EXPECT_GE(m_section->cardWindow()->x(), m_host->mapToGlobal(QPoint(m_host->width(), 0)).x());
    RemoteThumbnail* image = card->image();
    EXPECT_TRUE(QTest::qWaitFor([image] { return !image->isLoading(); }, kTestPatienceMs));
}

TEST_F(SidebarNewsSectionTest, AClickOpensOnlyWebLinks) {
    RecordingUrlOpener opener;
    QList<NewsItem> news{headline(1), headline(2), headline(3), headline(4)};
    news[1].link = QStringLiteral("file:///etc/passwd");
    news[2].link = QStringLiteral("javascript:x");
    news[3].link = QString();
    open(true, news);
    for (NewsHeadlineRow* row : m_section->rows()) {
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, 5));
    }
    EXPECT_EQ(opener.opened(), QList<QUrl>{QUrl(QStringLiteral("https://news.example/1"))});
}

TEST(NewsPreviewCard, SizesFollowTheScale) {
    InterfaceLanguage english{QStringLiteral("en")};
    const NewsItem item{QStringLiteral("Item title"), QStringLiteral("https://news.example/1"),
                        QStringLiteral("The Source"), std::nullopt};
    const NewsPreview preview{QString(), QStringLiteral("http://127.0.0.1:9/p.jpg"),
                              QStringLiteral("Summary")};
    for (const double scale : {1.0, 1.5}) {
        NewsPreviewCard card(item, preview, true, scale);
        card.show();
        EXPECT_EQ(card.width(), qRound(340 * scale)) << scale;
        EXPECT_EQ(card.layout()->contentsMargins().left(), qRound(14 * scale)) << scale;
        ASSERT_NE(card.image(), nullptr);
        EXPECT_EQ(card.image()->size(), QSize(qRound(304 * scale), qRound(304 * scale * 0.56))) << scale;
        EXPECT_EQ(card.image()->maxPixel(), 1200);
        EXPECT_EQ(card.headline()->text(), QStringLiteral("Item title")) << "an empty page title";
        ASSERT_NE(card.source(), nullptr);
        EXPECT_EQ(card.source()->font().pixelSize(), qRound(7 * scale));
        EXPECT_EQ(card.placeholder(), nullptr);
        RemoteThumbnail* image = card.image();
        EXPECT_TRUE(QTest::qWaitFor([image] { return !image->isLoading(); }, kTestPatienceMs));
    }
    // Without a preview: the placeholder and never a picture; without a source no source line.
    NewsPreviewCard loading(NewsItem{QStringLiteral("T"), {}, QString(), {}}, std::nullopt, true, 1.0);
    EXPECT_NE(loading.placeholder(), nullptr);
    EXPECT_EQ(loading.image(), nullptr);
    EXPECT_EQ(loading.source(), nullptr);
    NewsPreviewCard titled(item, NewsPreview{QStringLiteral("Page title")}, true, 1.0);
    EXPECT_EQ(titled.headline()->text(), QStringLiteral("Page title"));
    EXPECT_EQ(titled.image(), nullptr);
    EXPECT_EQ(titled.summary(), nullptr);
    EXPECT_EQ(titled.placeholder(), nullptr);
}

}  // namespace

}  // namespace sidebar_news_section_test
