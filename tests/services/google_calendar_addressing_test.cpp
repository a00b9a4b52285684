// Path escaping, query encoding and time stamps of the Calendar requests.
#include "services/google_calendar_addressing.h"

#include <QTimeZone>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace google_calendar_addressing_test {

namespace {

using namespace GoogleCalendarAddressing;

// Checks how ids, query items and times become the text of a Calendar request. Two escapers are
// pinned down by the characters they change and leave alone, the item builder by what it omits,
// and the query encoder both by its exact bytes and by decoding them again. Time stamps must come
// out in UTC whatever zone the input carries.
TEST(GoogleCalendarAddressing, PathSegmentEscaping) {
    // A slash or # left as it is would split the path or start a fragment. Non-ASCII text is
    // escaped per UTF-8 byte, so ä gives two escapes, C3 and A4.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral("a/b"), QStringLiteral("a%2Fb")},
        {QStringLiteral("a b"), QStringLiteral("a%20b")},
        {QStringLiteral("ja.japanese#holiday@group.v.calendar.google.com"),
         QStringLiteral("ja.japanese%23holiday@group.v.calendar.google.com")},
        {QStringLiteral("ä"), QStringLiteral("%C3%A4")},
        {QStringLiteral("%;?[]\"<>\\^`{|}"), QStringLiteral("%25%3B%3F%5B%5D%22%3C%3E%5C%5E%60%7B%7C%7D")},
        {QStringLiteral("AZaz09-_.~:@!$&'()*+,="), QStringLiteral("AZaz09-_.~:@!$&'()*+,=")},
        {QStringLiteral("5r8series_20240502T010000Z"), QStringLiteral("5r8series_20240502T010000Z")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(GoogleCalendarAPI::escapePathSegment(c.in), c.out);
    }
}

TEST(GoogleCalendarAddressing, HostSetEscapingOfCalendarListIds) {
    // The opposite choice to escapePathSegment for some characters: here @ is escaped while ; and
    // the brackets stay, so the two functions are not interchangeable.
    EXPECT_EQ(escapeHostSegment(QStringLiteral("abc123@group.calendar.google.com")),
              QStringLiteral("abc123%40group.calendar.google.com"));
    EXPECT_EQ(escapeHostSegment(QStringLiteral("a;b[c]=d/e#f ä")),
              QStringLiteral("a;b[c]=d%2Fe%23f%20%C3%A4"));
}

TEST(GoogleCalendarAddressing, WriteQueryItems) {
    using Items = GoogleCalendarAPI::QueryItems;
    // An absent first argument drops sendUpdates, and false drops conferenceDataVersion instead of
    // sending 0.
    EXPECT_EQ(GoogleCalendarAPI::writeQueryItems(QStringLiteral("none"), true),
              (Items{{QStringLiteral("sendUpdates"), QStringLiteral("none")},
                     {QStringLiteral("conferenceDataVersion"), QStringLiteral("1")}}));
    EXPECT_EQ(GoogleCalendarAPI::writeQueryItems(QStringLiteral("all"), false),
              (Items{{QStringLiteral("sendUpdates"), QStringLiteral("all")}}));
    EXPECT_EQ(GoogleCalendarAPI::writeQueryItems(std::nullopt, true),
              (Items{{QStringLiteral("conferenceDataVersion"), QStringLiteral("1")}}));
    EXPECT_EQ(GoogleCalendarAPI::writeQueryItems(std::nullopt, false), Items());
}

TEST(GoogleCalendarAddressing, QueryValuesArriveIntact) {
    const GoogleCalendarAPI::QueryItems items{
        {QStringLiteral("privateExtendedProperty"), QStringLiteral("daymosaicMirrorGroup=a+b&c")},
        {QStringLiteral("pageToken"), QStringLiteral("Ci+/x=#1 ;ä")},
        {QStringLiteral("destination"), QStringLiteral("team@group.calendar.google.com")},
    };
    const QByteArray encoded = encodeQuery(items);
    // Inside a value, & would end it and + may be read as a space, so both are escaped; / and @
    // stay.
    EXPECT_EQ(encoded,
              "privateExtendedProperty=daymosaicMirrorGroup%3Da%2Bb%26c&pageToken=Ci%2B/x%3D%231%20%3B%C3%A4&"
              "destination=team@group.calendar.google.com");
    // Decoded again, every value comes back as it was.
    const QUrlQuery read(QString::fromLatin1(encoded));
    for (const auto& [name, value] : items) {
        EXPECT_EQ(read.queryItemValue(name, QUrl::FullyDecoded), value);
    }
    EXPECT_EQ(encodeQuery({}), QByteArray());
}

TEST(GoogleCalendarAddressing, TimestampsAreUtcWithoutFraction) {
    // Tokyo is nine hours ahead, so 09:30:15.999 becomes 00:30:15. The milliseconds are cut, not
    // rounded up to 16.
    const QDateTime tokyo(QDate(2026, 12, 10), QTime(9, 30, 15, 999), QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(formatTimestamp(tokyo), QStringLiteral("2026-12-10T00:30:15Z"));
    EXPECT_EQ(formatTimestamp(tokyo.toTimeZone(QTimeZone("America/Santiago"))),
              QStringLiteral("2026-12-10T00:30:15Z"));
}

}  // namespace

}  // namespace google_calendar_addressing_test
