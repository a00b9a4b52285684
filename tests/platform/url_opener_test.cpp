#include "platform/url_opener.h"

#include "logic/web_page_address.h"

#include "support/recording_url_opener.h"

#include <gtest/gtest.h>

namespace url_opener_test {

namespace {

struct WebLinkCase {
    const char* address;
    bool opened;
};

TEST(OpenWebLinkTest, OpensOnlyHttpAndHttpsAddresses) {
    const WebLinkCase cases[] = {
        {"https://example.com/article", true},
        {"http://example.com/", true},
        {"HTTPS://Example.com/a", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"zoommtg://zoom.us/join?confno=1", false},
        {"data:text/html,hi", false},
        {"qrc:/icons/x.png", false},
        {"ftp://example.com/file", false},
        {"https://", false},
        {"", false},
    };
    for (const WebLinkCase& c : cases) {
        RecordingUrlOpener opener;
        const QUrl url(QString::fromLatin1(c.address));
        EXPECT_EQ(openWebLink(url), c.opened) << c.address;
        EXPECT_EQ(opener.opened().size(), c.opened ? 1 : 0) << c.address;
        EXPECT_EQ(isWebLink(url), c.opened) << c.address;
    }
}

TEST(OpenWebLinkTest, ReportsABrowserThatDidNotTakeTheAddress) {
    RecordingUrlOpener opener;
    opener.setSucceeds(false);
    EXPECT_FALSE(openWebLink(QUrl(QStringLiteral("https://example.com/"))));
    EXPECT_EQ(opener.opened().size(), 1);
}

}  // namespace

}  // namespace url_opener_test
