/*
 * Checks the conversion of HTML to plain text. Text without markup comes back as it is, while
 * markup is read, its blocks and line breaks become newlines and the result is trimmed. The reader
 * underneath takes bytes with a named encoding and throws HtmlReadError when it cannot read them.
 */
#include "foundation/html_to_text.h"

#include <gtest/gtest.h>

namespace html_to_text_test {

namespace {

TEST(HtmlToPlainText, PlainTextIsReturnedUntouched) {
    const QString text = QStringLiteral("  Bring slides\n\tand coffee  ");
    EXPECT_EQ(htmlToPlainText(text), text);
}

TEST(HtmlToPlainText, MarkupBecomesTrimmedText) {
    struct Case {
        const char* html;
        const char* text;
    };
    // A "<" that opens no tag stays in the text, but the outer spaces still go, as in "1 < 2".
    const Case cases[] = {
        {"Tom &amp; Jerry", "Tom & Jerry"},
        {"<p>Agenda</p><br>", "Agenda"},
        {"<p>One</p><p>Two</p>", "One\nTwo"},
        {"line<br>next", "line\nnext"},
        {"<b>Bold</b> and <a href=\"https://example.com\">link</a>", "Bold and link"},
        {"  1 < 2  ", "1 < 2"},
        {"I <3 <b>you</b>", "I <3 you"},
        {"&lt;tag&gt; &#x65E5;&#26412;", "<tag> 日本"},
        {"<ul><li>a</li><li>b</li></ul>", "a\nb"},
        {"Tom & Jerry", "Tom & Jerry"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(htmlToPlainText(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
    }
}

TEST(HtmlToPlainText, NoBreakSpaceEntityIsKept) {
    // The expected character is U+00A0, not an ordinary space.
    EXPECT_EQ(htmlToPlainText("a&nbsp;b"), QStringLiteral("a\u00A0b"));
}

TEST(HtmlToPlainText, TextWithoutAUtf8FormIsReturnedUnchanged) {
    QString text = QStringLiteral("<b>x</b>");
    text.append(QChar(0xD800));  // an unpaired surrogate
    EXPECT_EQ(htmlToPlainText(text), text);
}

TEST(AttributedStringFromHTML, ReadsTheGivenEncodingAndRejectsInvalidBytes) {
    const std::unique_ptr<QTextDocument> document =
        attributedStringFromHTML(QByteArray("<p>\x93\xfa\x96\x7b</p>"), "Shift_JIS");
    EXPECT_EQ(document->toPlainText(), QStringLiteral("日本"));
    // The bytes 0xFF and 0xFE never occur in UTF-8.
    EXPECT_THROW((void)attributedStringFromHTML(QByteArray("<p>\xff\xfe</p>"), "UTF-8"), HtmlReadError);
    EXPECT_THROW((void)attributedStringFromHTML(QByteArray("<p>x</p>"), "no-such-encoding"), HtmlReadError);
}

}  // namespace

}  // namespace html_to_text_test
