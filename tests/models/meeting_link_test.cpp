/*
 * Checks how a meeting link is found in an event's notes, place and conference address, how an
 * address is assigned to a provider, and how a Zoom meeting number is read from a link. A usable
 * conference address comes first; otherwise the notes and place are searched provider by provider,
 * so the provider's rank counts for more than the field the link stands in. Classifying a single
 * address follows a different order, and the tests pin both.
 */
#include "models/meeting_link.h"

#include "model_test_support.h"

#include <gtest/gtest.h>

namespace meeting_link_test {

namespace {

// The three texts stand in the order detect takes them. A row without a provider expects no link,
// and its url is then not compared.
struct DetectCase {
    const char* name;
    std::optional<QString> description;
    std::optional<QString> location;
    std::optional<QString> conference;
    std::optional<MeetingProvider> provider;
    QString url;
};

TEST(MeetingLinkDetect, ProvidersOrderAndBoundaries) {
    // Links in notes and place are matched by case and run up to a space, quote, angle bracket or
    // full-width bracket. A conference address is instead classified ignoring case, and one of no
    // known provider counts as Meet. If it is empty or cannot be read as a URL, the search goes on
    // in the other texts.
    const DetectCase cases[] = {
        {"zoom in notes",
         QStringLiteral("Join: https://us02web.zoom.us/j/12345678901?pwd=abc thanks"),
         {},
         {},
         MeetingProvider::zoom,
         "https://us02web.zoom.us/j/12345678901?pwd=abc"},
        {"meet in notes",
         QStringLiteral("https://meet.google.com/abc-defg-hij"),
         {},
         {},
         MeetingProvider::googleMeet,
         "https://meet.google.com/abc-defg-hij"},
        {"teams",
         QStringLiteral("<https://teams.microsoft.com/l/meetup-join/19%3ameeting>"),
         {},
         {},
         MeetingProvider::teams,
         "https://teams.microsoft.com/l/meetup-join/19%3ameeting"},
        {"webex subdomain",
         {},
         QStringLiteral("http://acme.my.webex.com/meet/taro"),
         {},
         MeetingProvider::webex,
         "http://acme.my.webex.com/meet/taro"},
        {"zoom in place beats meet in notes",
         QStringLiteral("https://meet.google.com/aaa-bbbb-ccc"),
         QStringLiteral("https://zoom.us/j/999"),
         {},
         MeetingProvider::zoom,
         "https://zoom.us/j/999"},
        {"upper-case zoom in notes is not found",
         QStringLiteral("HTTPS://ZOOM.US/J/1"),
         {},
         {},
         std::nullopt,
         ""},
        {"ends before full-width parenthesis",
         QStringLiteral("（https://zoom.us/j/123）です"),
         {},
         {},
         MeetingProvider::zoom,
         "https://zoom.us/j/123"},
        {"ends before lenticular bracket",
         QStringLiteral("【https://zoom.us/j/456】"),
         {},
         {},
         MeetingProvider::zoom,
         "https://zoom.us/j/456"},
        {"ends before quote",
         QStringLiteral("href=\"https://meet.google.com/x-y-z\">"),
         {},
         {},
         MeetingProvider::googleMeet,
         "https://meet.google.com/x-y-z"},
        {"host needs a path",
         QStringLiteral("https://zoom.us/ and https://meet.google.com"),
         {},
         {},
         std::nullopt,
         ""},
        {"meet host must be exact", QStringLiteral("https://xmeet.google.com/abc"), {}, {}, std::nullopt, ""},
        {"joined with one space",
         QStringLiteral("https://zoom.us/j/1"),
         QStringLiteral("Room"),
         {},
         MeetingProvider::zoom,
         "https://zoom.us/j/1"},
        {"nothing", {}, {}, {}, std::nullopt, ""},
        {"empty texts", QString(), QString(), {}, std::nullopt, ""},
        {"unknown conference is a Meet link and wins over notes",
         QStringLiteral("https://zoom.us/j/1"),
         {},
         QStringLiteral("https://video.example.com/room"),
         MeetingProvider::googleMeet,
         "https://video.example.com/room"},
        {"conference classified ignoring case",
         {},
         {},
         QStringLiteral("HTTPS://ZOOM.US/J/77"),
         MeetingProvider::zoom,
         "HTTPS://ZOOM.US/J/77"},
        {"teams conference",
         {},
         {},
         QStringLiteral("https://teams.microsoft.us/l/x"),
         MeetingProvider::teams,
         "https://teams.microsoft.us/l/x"},
        {"empty conference is ignored",
         QStringLiteral("https://zoom.us/j/5"),
         {},
         QString(),
         MeetingProvider::zoom,
         "https://zoom.us/j/5"},
        {"unreadable conference is ignored",
         {},
         QStringLiteral("https://meet.google.com/q-r-s"),
         QStringLiteral("http://exa mple.com/x"),
         MeetingProvider::googleMeet,
         "https://meet.google.com/q-r-s"},
    };
    for (const DetectCase& c : cases) {
        const std::optional<MeetingLink> link = MeetingLink::detect(c.description, c.location, c.conference);
        if (!c.provider) {
            EXPECT_FALSE(link.has_value()) << c.name;
            continue;
        }
        // The checks after this read the link, so a missing one has to end the test here; the
        // remaining rows are then not run.
        ASSERT_TRUE(link.has_value()) << c.name;
        EXPECT_EQ(link->provider, *c.provider) << c.name;
        // Both sides go through QUrl, which lower-cases scheme and host. The upper-case conference
        // row therefore matches however the link was built, while the case of its path still
        // counts.
        EXPECT_EQ(link->url, QUrl(c.url)) << c.name;
    }
}

TEST(MeetingLinkDetect, UnreadableMatchPassesToTheNextProvider) {
    // The Zoom match is no address (its host holds an invalid port), so the Teams link is taken.
    const std::optional<MeetingLink> link = MeetingLink::detect(
        QStringLiteral("https://a.zoom.us:99999999/j/1 https://teams.microsoft.com/l/m"), {}, {});
    // A port cannot exceed 65535, so 99999999 makes the Zoom match invalid. The search must carry
    // on after such a match and not give up.
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->provider, MeetingProvider::teams);
}

TEST(MeetingProviderForURLText, OrderOfHostTests) {
    EXPECT_EQ(meetingProviderForURLText("https://Meet.Google.com/x"), MeetingProvider::googleMeet);
    // Meet is tested before Zoom, and against the whole text: the name in the query is enough,
    // although the host is zoom.us. In notes and place, Zoom comes first.
    EXPECT_EQ(meetingProviderForURLText("https://zoom.us/j/1?next=meet.google.com"),
              MeetingProvider::googleMeet);
    EXPECT_EQ(meetingProviderForURLText("https://x.zoom.us/j/1"), MeetingProvider::zoom);
    EXPECT_EQ(meetingProviderForURLText("https://teams.microsoft.us/x"), MeetingProvider::teams);
    EXPECT_EQ(meetingProviderForURLText("https://a.webex.com/x"), MeetingProvider::webex);
    // An unknown address gets no provider here; falling back to Meet belongs to detect, for the
    // conference address.
    EXPECT_EQ(meetingProviderForURLText("https://example.com"), std::nullopt);
}

TEST(MeetingLinkZoomId, PieceAfterJOrW) {
    struct Case {
        MeetingProvider provider;
        const char* url;
        std::optional<QString> expected;
    };
    // The path is split at slashes with empty pieces skipped, so "//j//42" gives 42. The first j
    // or w decides: in "/j/abc/w/123" the piece after j is not a number, and the later w is not
    // tried. The piece must be digits throughout, though full-width digits count and are returned
    // as they stand. With nothing after the j, as in "/s/j", there is no number.
    const Case cases[] = {
        {MeetingProvider::zoom, "https://zoom.us/j/12345678901?pwd=x", QStringLiteral("12345678901")},
        {MeetingProvider::zoom, "https://us02web.zoom.us/w/987/x", QStringLiteral("987")},
        {MeetingProvider::zoom, "https://zoom.us//j//42", QStringLiteral("42")},
        {MeetingProvider::zoom, "https://zoom.us/j/１２３", QStringLiteral("１２３")},
        {MeetingProvider::zoom, "https://zoom.us/my/room", std::nullopt},
        {MeetingProvider::zoom, "https://zoom.us/s/j", std::nullopt},
        {MeetingProvider::zoom, "https://zoom.us/j/123a5", std::nullopt},
        {MeetingProvider::zoom, "https://zoom.us/j/abc/w/123", std::nullopt},
        {MeetingProvider::googleMeet, "https://zoom.us/j/123", std::nullopt},
    };
    for (const Case& c : cases) {
        // Built directly, without detect, so the last row can pair a Zoom address with the Meet
        // provider and show that the provider is checked too.
        const MeetingLink link{c.provider, QUrl(QString::fromUtf8(c.url))};
        EXPECT_EQ(link.zoomMeetingId(), c.expected) << c.url;
    }
}

TEST(MeetingProvider, RawValuesAndBrandColours) {
    // The order matters to whoever lists the providers, so it is compared along with the members.
    EXPECT_EQ(allMeetingProviders(),
              (QList<MeetingProvider>{MeetingProvider::zoom, MeetingProvider::googleMeet,
                                      MeetingProvider::teams, MeetingProvider::webex}));
    EXPECT_EQ(fromRaw<MeetingProvider>("googleMeet"), MeetingProvider::googleMeet);
    // Raw names must match in full; a shortened one gives no provider.
    EXPECT_EQ(fromRaw<MeetingProvider>("meet"), std::nullopt);
    EXPECT_EQ(brandColor(MeetingProvider::teams), (RgbColor{0.32, 0.31, 0.79, 1}));
    // Colour parts are fractions from 0 to 1, while the hex text has two digits each for red,
    // green and blue and so leaves the fourth part out.
    EXPECT_EQ(hexString(brandColor(MeetingProvider::googleMeet)), "#00872E");
}

}  // namespace

}  // namespace meeting_link_test
