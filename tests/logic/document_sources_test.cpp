// Which files the document import reads and how large they may be, and which typed addresses it loads.
#include "logic/document_kind.h"
#include "logic/web_page_address.h"

#include <gtest/gtest.h>

namespace document_sources_test {

namespace {

// A path gives a kind by the extension of its file name, whatever the letter case. The dot in
// "/home/u.pdf/file" belongs to a folder, so that path has no kind, just like a name without a
// dot.
TEST(DocumentKind, ExtensionsAreReadInAnyCase) {
    struct Case {
        const char* path;
        std::optional<DocumentKind> kind;
        // Rows without a kind carry 0 as a filler; it is not compared, because the limit is looked
        // up only once a kind was found.
        int limitMegabytes;
    };
    const Case cases[] = {
        {"/home/u/Report.PDF", DocumentKind::pdf, 200},
        {"/tmp/scan.HeIc", DocumentKind::image, 50},
        {"photo.jpeg", DocumentKind::image, 50},
        {"/a.b/plan.xlsx", DocumentKind::spreadsheet, 50},
        {"notes.doc", DocumentKind::wordProcessor, 50},
        {"notes.docx", DocumentKind::wordProcessor, 50},
        {"letter.rtfd", DocumentKind::richText, 20},
        {"page.htm", DocumentKind::html, 20},
        {"README.md", DocumentKind::plainText, 20},
        {"archive.zip", std::nullopt, 0},
        {"old.xls", std::nullopt, 0},
        {"/home/u/Makefile", std::nullopt, 0},
        {"/home/u.pdf/file", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<DocumentKind> kind = documentKindOf(QString::fromUtf8(c.path));
        EXPECT_EQ(kind, c.kind);
        if (kind) {
            EXPECT_EQ(documentSizeLimitMegabytes(*kind), c.limitMegabytes);
            // The cast comes before the product, so it is computed in 64 bits. For a PDF, 200
            // megabytes are 200 * 1024 * 1024 = 209715200 bytes.
            EXPECT_EQ(documentSizeLimit(*kind), qint64(c.limitMegabytes) * 1024 * 1024);
        }
    }
    // The table reaches nine supported extensions, and this count covers the rest: adding or
    // dropping one fails here until the number is changed.
    EXPECT_EQ(supportedDocumentExtensions().size(), 17);
}

// A missing scheme becomes https, and a scheme other than http or https is refused. The colon in
// "localhost:8080" introduces a port and must not be taken for the end of a scheme.
TEST(WebPageAddress, TypedAddresses) {
    struct Case {
        const char* typed;
        const char* url;  // nullptr: not valid
    };
    const Case cases[] = {
        {"example.com/schedule", "https://example.com/schedule"},
        {" \t example.com \t", "https://example.com"},
        {"http://example.com/a", "http://example.com/a"},    // stays unencrypted
        {"HTTPS://Example.com/a", "https://example.com/a"},  // no second scheme in front
        {"Http://example.com", "http://example.com"},
        {"httpbin.org/html", "https://httpbin.org/html"},  // a host that merely begins with "http"
        {"localhost:8080/x?y=1", "https://localhost:8080/x?y=1"},
        {"ftp://example.com/file", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript://x", nullptr},
        {"https://", nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {"exa mple.com", nullptr},
        {"http://exa mple.com", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<QUrl> url = webPageAddress(QString::fromUtf8(c.typed));
        if (c.url) {
            // ASSERT leaves the test here, since the next line would dereference an empty
            // optional; the remaining rows are then not run.
            ASSERT_TRUE(url.has_value());
            EXPECT_EQ(url->toString(), QString::fromUtf8(c.url));
        } else {
            // The message prints the address that was wrongly accepted.
            EXPECT_FALSE(url.has_value()) << url.value_or(QUrl()).toString().toStdString();
        }
    }
}

}  // namespace

}  // namespace document_sources_test
