/*
 * Checks how calendar sets and subscriptions are read from JSON, how a subscription's address text
 * becomes a URL, what the built-in feed list holds, and which differences change a hash. The JSON
 * tests compare a parsed constant with a record built by hand, then spoil a fresh copy of the
 * object in one place and expect no record at all. The built-in feed goes through the same
 * normalizedURL that the table of addresses tests.
 */
#include "models/calendar_set.h"
#include "models/calendar_subscription.h"

#include "model_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace calendar_set_subscription_test {

namespace {

// Text that is not valid JSON gives an empty object here, so a typing slip in a constant shows up
// as a record that cannot be read.
QJsonObject parse(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// The extra key "x" must be ignored by the reader. It is also why the round trip below compares
// records and not JSON, as the subscription test can.
const char* const kSet =
    R"({"id":"s1","name":"Work","symbol":"briefcase","calendarKeys":["a::b","c::d"],"x":1})";
const char* const kSubscription =
    R"({"id":"u1","name":"Holidays","urlString":"webcal://example.com/h.ics","colorHex":"#EA4335","enabled":true})";

TEST(CalendarSetJson, AllKeysRequired) {
    const std::optional<CalendarSet> set = fromJson<CalendarSet>(parse(kSet));
    ASSERT_TRUE(set.has_value());
    EXPECT_EQ(*set, (CalendarSet{"s1", "Work", "briefcase", {"a::b", "c::d"}}));
    EXPECT_EQ(fromJson<CalendarSet>(toJson(*set)), set);
    for (const char* key : {"id", "name", "symbol", "calendarKeys"}) {
        QJsonObject object = parse(kSet);
        object.remove(QString::fromLatin1(key));
        EXPECT_FALSE(fromJson<CalendarSet>(object).has_value()) << key;
    }
    QJsonObject mixed = parse(kSet);
    // One number among the strings rejects the whole set; the reader does not just drop the 3.
    mixed.insert("calendarKeys", QJsonArray{"a::b", 3});
    EXPECT_FALSE(fromJson<CalendarSet>(mixed).has_value());
    QJsonObject single = parse(kSet);
    single.insert("calendarKeys", "a::b");
    EXPECT_FALSE(fromJson<CalendarSet>(single).has_value());
}

TEST(CalendarSubscriptionJson, AllKeysRequired) {
    const std::optional<CalendarSubscription> subscription =
        fromJson<CalendarSubscription>(parse(kSubscription));
    ASSERT_TRUE(subscription.has_value());
    EXPECT_EQ(*subscription,
              (CalendarSubscription{"u1", "Holidays", "webcal://example.com/h.ics", "#EA4335", true}));
    EXPECT_EQ(toJson(*subscription), parse(kSubscription));
    for (const char* key : {"id", "name", "urlString", "colorHex", "enabled"}) {
        QJsonObject object = parse(kSubscription);
        object.remove(QString::fromLatin1(key));
        EXPECT_FALSE(fromJson<CalendarSubscription>(object).has_value()) << key;
    }
    QJsonObject textFlag = parse(kSubscription);
    // The text "true" is not converted to a flag.
    textFlag.insert("enabled", "true");
    EXPECT_FALSE(fromJson<CalendarSubscription>(textFlag).has_value());
}

TEST(CalendarSubscriptionURL, TrimsSpacesAndTabsAndRewritesWebcal) {
    struct Case {
        const char* text;
        std::optional<QUrl> expected;
    };
    // Spaces and tabs are trimmed but a line break is not, so "a.ics\n" yields nothing. The webcal
    // prefix is matched by case: WEBCAL keeps its scheme, which QUrl merely lower-cases.
    const Case cases[] = {
        {" \twebcal://example.com/cal.ics\t ", QUrl("https://example.com/cal.ics")},
        {"https://example.com/a.ics", QUrl("https://example.com/a.ics")},
        {"WEBCAL://example.com/cal.ics", QUrl("webcal://example.com/cal.ics")},
        {"http://example.com/feed", QUrl("http://example.com/feed")},
        {"https://example.com/a.ics\n", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"https://exa mple.com/a.ics", std::nullopt},
    };
    for (const Case& c : cases) {
        const CalendarSubscription subscription{"id", "n", QString::fromUtf8(c.text), "#000000", true};
        EXPECT_EQ(subscription.normalizedURL(), c.expected) << c.text;
    }
}

TEST(BuiltInSubscriptions, HolidayFeed) {
    const QList<BuiltInSubscription>& subscriptions = builtInSubscriptions();
    ASSERT_EQ(subscriptions.size(), 1);
    EXPECT_EQ(subscriptions.first().colorHex, "#EA4335");
    // No interface language is set in this test, so the name may come in either one.
    EXPECT_TRUE(subscriptions.first().name == "日本の祝日" ||
                subscriptions.first().name == "Japanese Holidays");
    const CalendarSubscription subscription{"id", "n", subscriptions.first().urlString, "#EA4335", true};
    ASSERT_TRUE(subscription.normalizedURL().has_value());
    EXPECT_EQ(subscription.normalizedURL()->host(), "calendar.google.com");
}

TEST(StoredRecordsHash, SetsAndSubscriptionsHashByAllFields) {
    const CalendarSet a{"s", "n", "star", {"k1", "k2"}};
    CalendarSet reordered = a;
    // The same keys in another order make a different set, for equality and for the hash.
    reordered.calendarKeys = {"k2", "k1"};
    EXPECT_NE(a, reordered);
    EXPECT_NE(qHash(a), qHash(reordered));
    const CalendarSubscription s{"u", "n", "https://x", "#000000", true};
    CalendarSubscription disabled = s;
    disabled.enabled = false;
    EXPECT_NE(qHash(s), qHash(disabled));
}

}  // namespace

}  // namespace calendar_set_subscription_test
