// The feed reader over small hand-written feeds: RSS 2.0, Atom, a Google News item, a feed cut short and
// an HTML page; and the two date forms.
#include "logic/news_feed_parser.h"
#include "support/qstring_printer.h"
#include "support/source_tree.h"

#include <QFile>

#include <gtest/gtest.h>

namespace news_feed_parser_test {

namespace {

QByteArray feedFixture(const QString& name) {
    QFile file(sourceTreePath(QStringLiteral("tests/logic/fixtures/news/")) + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

std::optional<QDateTime> utc(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toUTC();
}

NewsItem item(const char* title, const char* link, std::optional<QDateTime> date = std::nullopt,
              std::optional<QString> source = std::nullopt) {
    return NewsItem{QString::fromUtf8(title), QString::fromUtf8(link), std::move(source), std::move(date)};
}

void PrintTo(const NewsItem& value, std::ostream* out) {
    *out << "{" << value.title.toStdString() << " | " << value.link.toStdString() << " | "
         << value.source.value_or(QStringLiteral("-")).toStdString() << " | "
         << (value.date ? value.date->toString(Qt::ISODate).toStdString() : std::string("-")) << "}";
}

TEST(NewsFeedParser, FixturesGiveTheirItemsInDocumentOrder) {
    const struct {
        const char* fixture;
        int limit;
        QList<NewsItem> expected;
    } cases[] = {
        {"rss2.xml",
         20,
         {
             // Trimmed title; of pubDate and dc:date the first one counts.
             item("Plain item", "https://example.com/a", utc("2024-01-01T18:04:05Z")),
             // A prefixed Atom link is not "link"; an empty pubDate leaves room for "updated".
             item("Only a prefixed link", "", utc("2024-01-01T18:04:05Z")),
             // The untitled item is skipped. A child element's end drops the title's earlier words; an
             // empty source is none; fractions of a second give no date.
             item("words", "https://example.com/c"),
             // The link text wins over an Atom href; a date in neither form is none.
             item("Text link wins", "https://example.com/text"),
         }},
        // The untitled item does not count toward the limit.
        {"rss2.xml",
         3,
         {item("Plain item", "https://example.com/a", utc("2024-01-01T18:04:05Z")),
          item("Only a prefixed link", "", utc("2024-01-01T18:04:05Z")),
          item("words", "https://example.com/c")}},
        {"atom.xml",
         20,
         {
             // The alternate link, not the enclosure; "updated" comes before "published" here.
             item("Atom draft-07 snapshot", "http://example.org/2005/04/02/atom",
                  utc("2005-07-31T12:29:29Z")),
             // Of two links without a relation the later wins; a time without a zone is no date.
             item("Two plain links", "http://example.org/second"),
         }},
        // CDATA is taken as it stands ("&amp;" stays), trimmed; the source by its text; "GMT" parses.
        {"google_news.xml",
         20,
         {item("首相、記者会見で新方針を表明 &amp; 質疑 - 朝日新聞",
               "https://news.google.com/rss/articles/CBMiABC?oc=5", utc("2026-12-12T23:15:00Z"),
               QStringLiteral("朝日新聞"))}},
        // The items completed before the document breaks off.
        {"cut.xml",
         20,
         {item("First whole item", "https://example.com/1"),
          item("Second whole item", "https://example.com/2")}},
        {"page.html", 20, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseNewsFeed(feedFixture(QString::fromLatin1(c.fixture)), c.limit), c.expected)
            << c.fixture << " limit " << c.limit;
    }
}

TEST(NewsFeedParser, ReadsOnlyTheFirstItemsUpToTheLimitAndNothingFromNonXml) {
    QByteArray feed = "<rss><channel>";
    for (int i = 1; i <= 25; ++i) {
        feed += "<item><title>Item " + QByteArray::number(i) + "</title></item>";
    }
    feed += "</channel></rss>";
    const QList<NewsItem> items = parseNewsFeed(feed, 20);
    ASSERT_EQ(items.size(), 20);
    EXPECT_EQ(items.first().title, QStringLiteral("Item 1"));
    EXPECT_EQ(items.last().title, QStringLiteral("Item 20"));

    EXPECT_TRUE(parseNewsFeed("", 20).isEmpty());
    EXPECT_TRUE(parseNewsFeed("{\"items\": [{\"title\": \"json\"}]}", 20).isEmpty());
    EXPECT_TRUE(parseNewsFeed("<rss><channel><item><title>x</title></item></channel></rss>", 0).isEmpty());
}

TEST(NewsFeedParser, EntityExpansionStaysBounded) {
    // A "billion laughs" document: the reader refuses to expand past its limit and keeps what came before.
    QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\">";
    QByteArray previous = "a";
    for (const char name : QByteArray("bcdefghij")) {
        bomb +=
            "<!ENTITY " + QByteArray(1, name) + " \"" + QByteArray("&" + previous + ";").repeated(10) + "\">";
        previous = QByteArray(1, name);
    }
    bomb +=
        "]><rss><channel><item><title>Before</title></item><item><title>&j;</title></item></channel></rss>";
    const QList<NewsItem> items = parseNewsFeed(bomb, 20);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().title, QStringLiteral("Before"));
}

TEST(NewsFeedParser, FeedDatesInBothFormsAndNothingElse) {
    const struct {
        const char* text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"Tue, 02 Jan 2024 03:04:05 +0900", utc("2024-01-01T18:04:05Z")},
        {"Sat, 12 Dec 2026 23:15:00 GMT", utc("2026-12-12T23:15:00Z")},
        {"Mon, 01 Jul 2024 12:00:00 -0400", utc("2024-07-01T16:00:00Z")},
        {"2024-01-02T03:04:05Z", utc("2024-01-02T03:04:05Z")},
        {"2024-01-02T03:04:05+09:00", utc("2024-01-01T18:04:05Z")},
        {"2024-01-02T03:04:05.250Z", std::nullopt},
        {"2024-01-02T03:04:05", std::nullopt},
        {"2024-01-02", std::nullopt},
        {"Tue, 02 Jan 2024 03:04:05 +0900 trailing", std::nullopt},
        {"02 Jan 2024", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseFeedDate(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

}  // namespace

}  // namespace news_feed_parser_test
