// The feed guide sheet offscreen: its rows, Copy and Copied, Use, the official page and the ways out.
#include "views/news/news_feed_guide_view.h"
#include "support/locale_scopes.h"
#include "support/recording_url_opener.h"
#include "views/elided_label.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace news_feed_guide_view_test {

namespace {

// Opens the guide sheet for guides taken from the real catalogue and presses its own buttons. What
// the sheet reports through its two callbacks is kept in the fixture: addresses given to Use are
// appended to m_used, and dismissals are counted in m_dismissed. The tests compare these records,
// the clipboard and the visible texts with the expected addresses. Both callbacks capture the
// fixture, so a sheet has to stay within the test that opened it.
class NewsFeedGuideViewTest : public ::testing::Test {
protected:
    InterfaceLanguage m_english{QStringLiteral("en")};
    QStringList m_used;
    int m_dismissed = 0;

    std::unique_ptr<NewsFeedGuideView> open(const QString& key) {
        const NewsCatalog::FeedGuide* guide = nullptr;
        for (const NewsCatalog::FeedGuide& each : m_guides) {
            if (each.key == key) {
                guide = &each;
            }
        }
        EXPECT_NE(guide, nullptr);
        auto view = std::make_unique<NewsFeedGuideView>(
            *guide, [this](const QString& address) { m_used.append(address); }, [this] { ++m_dismissed; });
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    // Kept as a member because open() passes one of its elements by reference: the guide then
    // lives as long as the sheet held in a test's body.
    QList<NewsCatalog::FeedGuide> m_guides = NewsCatalog::buildFeedGuides();
};

TEST_F(NewsFeedGuideViewTest, CopyMarksOnlyTheLastCopiedRowAndUseHandsTheAddressOver) {
    auto view = open(QStringLiteral("guide:yahoo"));
    EXPECT_EQ(view->size(), QSize(460, 460));
    EXPECT_EQ(view->copyButton(0)->text(), QStringLiteral("Copy"));
    // A known text first, so that the address found after the click can only have been put there
    // by Copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    QTest::mouseClick(view->copyButton(1), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("https://news.yahoo.co.jp/rss/topics/domestic.xml"));
    EXPECT_EQ(view->copyButton(1)->text(), QStringLiteral("Copied"));
    QTest::mouseClick(view->copyButton(3), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("https://news.yahoo.co.jp/rss/topics/world.xml"));
    // Rows count from 0. Copying row 3 has turned row 1 back to "Copy", so one button of the seven
    // carries the mark.
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(view->copyButton(row)->text(), row == 3 ? QStringLiteral("Copied") : QStringLiteral("Copy"))
            << row;
    }
    EXPECT_TRUE(m_used.isEmpty());

    QTest::mouseClick(view->useButton(4), Qt::LeftButton);
    EXPECT_EQ(m_used, QStringList{QStringLiteral("https://news.yahoo.co.jp/rss/topics/it.xml")});
    EXPECT_EQ(m_dismissed, 0);  // closing is the presenter's business
    EXPECT_TRUE(view->isVisible());
}

TEST_F(NewsFeedGuideViewTest, SevenFeedsScrollWithinTheListAndOneFeedShowsOneRow) {
    auto yahoo = open(QStringLiteral("guide:yahoo"));
    EXPECT_LE(yahoo->feedList()->height(), NewsFeedGuideView::kFeedListMaxHeight);
    // The content is taller than the area that shows it, so the seven rows can be reached only by
    // scrolling.
    EXPECT_GT(yahoo->feedList()->widget()->height(), yahoo->feedList()->height());
    EXPECT_EQ(yahoo->findChildren<ElidedLabel*>(QStringLiteral("feedAddress")).size(), 7);

    auto aljazeera = open(QStringLiteral("guide:aljazeera"));
    const QList<ElidedLabel*> addresses =
        aljazeera->findChildren<ElidedLabel*>(QStringLiteral("feedAddress"));
    ASSERT_EQ(addresses.size(), 1);
    EXPECT_EQ(addresses[0]->text(), QStringLiteral("https://www.aljazeera.com/xml/rss/all.xml"));
}

TEST_F(NewsFeedGuideViewTest, LongAddressIsShortenedInTheMiddle) {
    // A copy, so that replacing its feeds leaves m_guides as it was. The single address has 34 +
    // 200 + 8 = 242 characters, too many for the row.
    NewsCatalog::FeedGuide guide = m_guides[1];
    const QString address = QStringLiteral("https://www.aljazeera.com/xml/rss/") +
                            QString(200, QLatin1Char('x')) + QStringLiteral("/end.xml");
    guide.feeds = {{QStringLiteral("Long"), address}};
    // No button is pressed here, so empty callbacks are enough.
    NewsFeedGuideView view(guide, {}, {});
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QString shown = view.findChild<ElidedLabel*>(QStringLiteral("feedAddress"))->shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("https://www.al"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/end.xml"))) << shown.toStdString();
    // U+2026 is the ellipsis that stands for the cut middle, while both ends stay readable.
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
}

TEST_F(NewsFeedGuideViewTest, OfficialPageOpensInTheBrowserAndEscapeOrCloseDismissOnce) {
    RecordingUrlOpener opener;
    auto view = open(QStringLiteral("guide:aljazeera"));
    QTest::mouseClick(view->officialPageButton(), Qt::LeftButton);
    EXPECT_EQ(opener.opened(), QList<QUrl>{QUrl(QStringLiteral("https://www.aljazeera.com/xml/rss/"))});

    QTest::keyClick(view.get(), Qt::Key_Escape);
    // The count runs on across both sheets: Escape brings it to 1 and the close button of the
    // second sheet to 2, one call for each way out.
    EXPECT_EQ(m_dismissed, 1);
    EXPECT_FALSE(view->isVisible());

    auto again = open(QStringLiteral("guide:aljazeera"));
    QTest::mouseClick(again->closeButton(), Qt::LeftButton);
    EXPECT_EQ(m_dismissed, 2);
    EXPECT_FALSE(again->isVisible());
    EXPECT_TRUE(m_used.isEmpty());
}

}  // namespace

}  // namespace news_feed_guide_view_test
