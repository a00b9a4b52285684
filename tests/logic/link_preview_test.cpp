// Link previews read from pages: the meta-tag patterns, entity decoding and the short cases.
#include "logic/link_preview.h"
#include "support/qstring_printer.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace link_preview_test {

namespace {

// A missing picture or summary is written as "-", while an empty one leaves nothing between the
// bars, so the two states stay apart in the output.
void PrintTo(const NewsPreview& value, std::ostream* out) {
    *out << "{" << value.title.toStdString() << " | "
         << value.imageURL.value_or(QStringLiteral("-")).toStdString() << " | "
         << value.summary.value_or(QStringLiteral("-")).toStdString() << "}";
}

// std::nullopt stays an absent value and "" becomes a present but empty string. The two compare
// unequal, and the cases rely on that: a page with a title but no description is expected to give
// "", a page without a title std::nullopt.
NewsPreview preview(const char* title, std::optional<const char*> image, std::optional<const char*> summary) {
    return NewsPreview{QString::fromUtf8(title),
                       image ? std::optional<QString>(QString::fromUtf8(*image)) : std::nullopt,
                       summary ? std::optional<QString>(QString::fromUtf8(*summary)) : std::nullopt};
}

TEST(LinkPreview, PagesGiveTitlePictureAndSummary) {
    // Entities are decoded in one pass and not all of them: &amp;lt; becomes &lt; and stops there,
    // &#39; becomes an apostrophe, and &#8217; stays as written. A value ends at either kind of
    // quote, whichever opened it, so "It's cut" gives "It". Blank content does not block a
    // fallback: the og:description of one space yields to the description meta, whose text is
    // trimmed to "fallback".
    const struct {
        const char* name;
        const char* page;
        NewsPreview expected;
    } cases[] = {
        {"property first",
         R"(<head><meta property="og:title" content="Title"><meta property="og:image" content="https://i.example/p.jpg">
            <meta property="og:description" content="Summary"></head>)",
         preview("Title", "https://i.example/p.jpg", "Summary")},
        {"content first, upper case, single quotes",
         R"(<META CONTENT='Upper' PROPERTY='OG:TITLE'><Meta Content="x.png" Property='og:image'>)",
         preview("Upper", "x.png", "")},
        {"description meta as the fallback summary",
         "<meta property=\"og:title\" content=\"T\">\n<meta\nname=\"description\"\ncontent=\"Plain "
         "description\">",
         preview("T", std::nullopt, "Plain description")},
        {"og:description wins over description",
         R"(<meta name="description" content="plain"><meta property="og:title" content="T"><meta property="og:description" content="og">)",
         preview("T", std::nullopt, "og")},
        {"og:title by name is no title",
         R"(<meta name="og:title" content="Named"><meta name="description" content="d">)",
         preview("", std::nullopt, std::nullopt)},
        {"Google News stops the reading",
         R"(<meta property="og:title" content="Google News"><meta property="og:image" content="https://i.example/g.png"><meta name="description" content="d">)",
         preview("Google News", std::nullopt, std::nullopt)},
        {"entities decoded in title and summary, not in the picture",
         R"(<meta property="og:title" content="A &amp; B&#39;s &#8217;x&#8217; &amp;lt;"><meta property="og:image" content="/p?a=1&amp;b=2"><meta property="og:description" content="&lt;b&gt;&nbsp;&quot;q&quot;">)",
         preview("A & B's &#8217;x&#8217; &lt;", "/p?a=1&amp;b=2", "<b> \"q\"")},
        {"a double-quoted value ends at an apostrophe",
         R"(<meta property="og:title" content="T"><meta property="og:description" content="It's cut">)",
         preview("T", std::nullopt, "It")},
        {"blank values count as absent",
         R"(<meta property="og:title" content="T"><meta property="og:image" content="   "><meta property="og:description" content=" "><meta name="description" content="  fallback ">)",
         preview("T", std::nullopt, "fallback")},
        {"the first tag anywhere wins",
         R"(<body><meta property="og:title" content="Body one"></body><meta property="og:title" content="Later">)",
         preview("Body one", std::nullopt, "")},
        {"no meta at all", "<html><head><title>Only a title</title></head></html>",
         preview("", std::nullopt, std::nullopt)},
    };
    for (const auto& c : cases) {
        // The result is an optional, so this also demands that one was returned: a page without
        // meta tags gives a preview with an empty title, not std::nullopt.
        EXPECT_EQ(extractLinkPreview(QByteArray(c.page)), c.expected) << c.name;
    }
}

TEST(LinkPreview, OnlyUtf8PagesAreRead) {
    // The title has to be Japanese for this check, because the ASCII markup alone has the same
    // bytes in Shift_JIS and in UTF-8.
    const QString page = QStringLiteral("<meta property=\"og:title\" content=\"日本語の見出し\">");
    QStringEncoder toShiftJis("Shift_JIS");
    const QByteArray shiftJis = toShiftJis.encode(page);
    ASSERT_FALSE(toShiftJis.hasError());
    EXPECT_EQ(extractLinkPreview(shiftJis), std::nullopt);
    EXPECT_EQ(extractLinkPreview(page.toUtf8())->title, QStringLiteral("日本語の見出し"));
    // The bytes 0xFF and 0xFE occur nowhere in valid UTF-8, so the whole page is refused although
    // the rest is ASCII. The length 8 is those two bytes and the six of <meta>.
    EXPECT_EQ(extractLinkPreview(QByteArray("\xff\xfe<meta>", 8)), std::nullopt);
}

// The meta tags are read one tag at a time; on any page with tags of ordinary length that gives what
// the two patterns give over the whole page.
TEST(LinkPreview, TagAtATimeReadingFindsWhatTheWholePageSearchFinds) {
    // Serves as the reference result. It searches the whole page for a tag with the property
    // first, and only if that gives nothing for one with the content first, so a later
    // property-first tag beats an earlier content-first one. [^>]+ cannot cross a bracket between
    // attributes, but the captured value may hold one, as in "a > b".
    const auto wholePage = [](const QString& html, const QString& property) {
        const QString before =
            QStringLiteral(R"(<meta[^>]+property=["']%1["'][^>]+content=["']([^"']*)["'])").arg(property);
        if (std::optional<QString> content = firstRegexCapture(html, before)) {
            return content;
        }
        // A blank capture counts as none, so this is also reached when the first pattern matched:
        // the page with "earlier" followed by a content of one space gives "earlier".
        return firstRegexCapture(
            html,
            QStringLiteral(R"(<meta[^>]+content=["']([^"']*)["'][^>]+property=["']%1["'])").arg(property));
    };
    const char* const pages[] = {
        R"(<meta property="og:title" content="a > b"><meta property="og:title" content="second">)",
        R"(<meta name="x" <meta property="og:title" content="inner"> <meta property="og:title" content="outer">)",
        R"(<META PROPERTY='og:title' CONTENT='Upper'>)",
        R"(<meta data-x="1>2" property="og:title" content="after a bracket"><meta content="B" property="og:title">)",
        R"(<meta property="og:title" content="it's">)",
        R"(<meta content="first" property="og:image"><meta property="og:title" content="t" extra='y'>)",
        R"(<meta property="og:title" content="no closing quote>)",
        R"(<meta property="og:title" content="open end)",
        R"(<meta property="og:title" content="x"<meta content="y" property="og:title">)",
        R"(<meta property="og:title"><meta content="z"><meta property="og:title" content="  spaced  ">)",
        R"(text > <meta > <meta property=og:title content="unquoted"> <meta property="og:title" content="">)",
        "<meta\nproperty=\"og:title\"\ncontent=\"lines\">",
        R"(<meta content="" property="og:title"><meta content="later" property="og:title">)",
        R"(<meta property="og:title" content=" "><meta property="og:title" content="later">)",
        R"(<meta content="earlier" property="og:title"><meta property="og:title" content=" ">)",
        R"(<meta content="x>y" property="og:title"><meta content="z" property='og:title'>)",
        R"(<meta property="og:title" content="a" content="b>)",
    };
    for (const char* page : pages) {
        const QString html = QString::fromUtf8(page);
        for (const QString& property : {QStringLiteral("og:title"), QStringLiteral("og:image")}) {
            EXPECT_EQ(metaPropertyContent(html, property), wholePage(html, property))
                << page << " " << property.toStdString();
        }
    }
}

TEST(LinkPreview, AnOverlongTagIsPassedOverAndTheNextOneRead) {
    // This makes 40,006 characters with 2000 properties and neither a content nor a closing
    // bracket. Each property is one more place from which a backtracking pattern would search on
    // for content=.
    const QString endless =
        QStringLiteral("<meta ") + QString(QStringLiteral("property=\"og:title\" ")).repeated(2000);
    EXPECT_EQ(metaPropertyContent(endless + QStringLiteral("><meta property=\"og:title\" content=\"Kept\">"),
                                  QStringLiteral("og:title")),
              QStringLiteral("Kept"));
    EXPECT_EQ(metaPropertyContent(endless, QStringLiteral("og:title")), std::nullopt);
}

TEST(LinkPreview, RegexCaptureRules) {
    // Matching ignores case and lets the dot match a line break: a matches A, the dot the newline,
    // B matches b.
    EXPECT_EQ(firstRegexCapture(QStringLiteral("A\nb"), QStringLiteral("(a.B)")), QStringLiteral("A\nb"));
    // The pattern matches here but its group takes no part, which counts as no capture rather than
    // an empty one.
    EXPECT_EQ(firstRegexCapture(QStringLiteral("abc"), QStringLiteral("a(x)?bc")), std::nullopt);
    EXPECT_EQ(firstRegexCapture(QStringLiteral("abc"), QStringLiteral("abc")), std::nullopt);
    EXPECT_EQ(firstRegexCapture(QStringLiteral("abc"), QStringLiteral("(a")), std::nullopt);
    EXPECT_EQ(firstRegexCapture(QStringLiteral("a  b"), QStringLiteral("a(\\s+)b")), std::nullopt);
}

}  // namespace

}  // namespace link_preview_test
