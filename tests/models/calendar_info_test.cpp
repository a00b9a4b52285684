/*
 * Checks calendars and accounts as JSON, the raw names of their enums, the calendar key, the
 * sidebar group and hashing. Most JSON cases for calendars start from one full object and change
 * or remove keys: a required key must be present with the right type, while an optional one may be
 * missing or null. The enum names link the parts, since the same raw text is written to JSON, read
 * back and used for the provider's hash.
 */
#include "models/calendar_info.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace calendar_info_test {

namespace {

QJsonObject parse(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// All three optional keys have a value here, so removing one or setting it to null makes a visible
// difference.
const char* const kFullCalendar = R"({"id":"cal-1","accountEmail":"a@example.com","summary":"Work",
    "backgroundColorHex":"#EA4335","primary":true,"selected":false,"provider":"eventKit","isMutable":true,
    "eventKitSourceKind":"iCloud","accessRole":"owner","unknownKey":42})";

TEST(CalendarInfoJson, FullObjectDecodesEveryField) {
    const std::optional<CalendarInfo> calendar = fromJson<CalendarInfo>(parse(kFullCalendar));
    ASSERT_TRUE(calendar.has_value());
    // The fields are given by position. primary and selected are neighbours of the same type and
    // have opposite values, so swapping them in decoding would fail.
    const CalendarInfo expected{"cal-1",
                                "a@example.com",
                                "Work",
                                QStringLiteral("#EA4335"),
                                true,
                                false,
                                CalendarProvider::eventKit,
                                true,
                                EventKitSourceKind::iCloud,
                                QStringLiteral("owner")};
    EXPECT_EQ(*calendar, expected);
}

TEST(CalendarInfoJson, EachRequiredKeyMissingFails) {
    for (const char* key :
         {"id", "accountEmail", "summary", "primary", "selected", "provider", "isMutable"}) {
        QJsonObject object = parse(kFullCalendar);
        object.remove(QString::fromLatin1(key));
        EXPECT_FALSE(fromJson<CalendarInfo>(object).has_value()) << key;
    }
}

TEST(CalendarInfoJson, WrongTypesAndUnknownRawValuesFail) {
    // Raw names are matched exactly, so "Google" and "icloud" fail. A wrong value under an
    // optional key also fails the whole calendar and is not read as absent, which is the
    // difference from null.
    const QList<QPair<const char*, QJsonValue>> cases{
        {"id", 5},
        {"summary", QJsonValue::Null},
        {"primary", 1},
        {"selected", "true"},
        {"provider", "Google"},
        {"provider", "ical"},
        {"eventKitSourceKind", "icloud"},
        {"eventKitSourceKind", 3},
        {"backgroundColorHex", false},
        {"accessRole", QJsonArray{"owner"}},
    };
    for (const auto& [key, value] : cases) {
        QJsonObject object = parse(kFullCalendar);
        object.insert(QString::fromLatin1(key), value);
        // The value is wrapped in an array for the message because a QJsonDocument holds only an
        // array or an object at its top level.
        EXPECT_FALSE(fromJson<CalendarInfo>(object).has_value())
            << key << " = " << QJsonDocument(QJsonArray{value}).toJson().constData();
    }
}

TEST(CalendarInfoJson, OptionalKeysAbsentOrNullDecodeAsAbsent) {
    QJsonObject missing = parse(kFullCalendar);
    QJsonObject nulls = parse(kFullCalendar);
    for (const char* key : {"backgroundColorHex", "eventKitSourceKind", "accessRole"}) {
        missing.remove(QString::fromLatin1(key));
        nulls.insert(QString::fromLatin1(key), QJsonValue::Null);
    }
    // Both shapes must give the same result, and the summary check shows that the other fields
    // survive.
    for (const QJsonObject& object : {missing, nulls}) {
        const std::optional<CalendarInfo> calendar = fromJson<CalendarInfo>(object);
        ASSERT_TRUE(calendar.has_value());
        EXPECT_FALSE(calendar->backgroundColorHex.has_value());
        EXPECT_FALSE(calendar->eventKitSourceKind.has_value());
        EXPECT_FALSE(calendar->accessRole.has_value());
        EXPECT_EQ(calendar->summary, "Work");
    }
}

TEST(CalendarInfoJson, EncodingLeavesAbsentOptionalsOutAndRoundTrips) {
    const CalendarInfo bare{"c",  "me@example.com",         "Mine", std::nullopt, false,
                            true, CalendarProvider::google, true,   std::nullopt, std::nullopt};
    const QJsonObject object = toJson(bare);
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in field
    // order. The three absent optionals must not appear, not even as null.
    EXPECT_EQ(object.keys(),
              (QStringList{"accountEmail", "id", "isMutable", "primary", "provider", "selected", "summary"}));
    EXPECT_EQ(object.value("provider").toString(), "google");
    EXPECT_EQ(fromJson<CalendarInfo>(object), bare);

    const std::optional<CalendarInfo> full = fromJson<CalendarInfo>(parse(kFullCalendar));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(toJson(*full).value("eventKitSourceKind").toString(), "iCloud");
    EXPECT_EQ(fromJson<CalendarInfo>(toJson(*full)), full);
}

TEST(GoogleAccountJson, RequiresBothKeys) {
    EXPECT_EQ(fromJson<GoogleAccount>(parse(R"({"email":"a@b.c","displayName":"a@b.c","x":1})")),
              (GoogleAccount{"a@b.c", "a@b.c"}));
    EXPECT_FALSE(fromJson<GoogleAccount>(parse(R"({"email":"a@b.c"})")).has_value());
    // Neither account field is optional, so null fails just as a missing key does.
    EXPECT_FALSE(fromJson<GoogleAccount>(parse(R"({"email":"a@b.c","displayName":null})")).has_value());
    EXPECT_EQ(toJson(GoogleAccount{"x@y.z", "X"}), parse(R"({"email":"x@y.z","displayName":"X"})"));
}

TEST(CalendarRawValues, ConvertExactly) {
    EXPECT_EQ(fromRaw<CalendarProvider>("eventKit"), CalendarProvider::eventKit);
    EXPECT_EQ(fromRaw<CalendarProvider>("EventKit"), std::nullopt);
    // The round trip shows that each kind has a name which leads back to it alone, but it would
    // pass with misspelt names too. The literal check after the loop fixes one spelling.
    for (const EventKitSourceKind kind :
         {EventKitSourceKind::onThisMac, EventKitSourceKind::iCloud, EventKitSourceKind::internetAccount,
          EventKitSourceKind::subscribed, EventKitSourceKind::birthdays}) {
        EXPECT_EQ(fromRaw<EventKitSourceKind>(toRaw(kind)), kind);
    }
    EXPECT_EQ(toRaw(EventKitSourceKind::internetAccount), "internetAccount");
    EXPECT_EQ(fromRaw<EventKitSourceKind>(""), std::nullopt);
}

TEST(CalendarKey, JoinsAccountAndIdentifierWithoutEscaping) {
    // Account and id are joined with "::" as they are. An id that itself contains "::" gives a key
    // with two separators, so a key cannot be reliably split back into its parts.
    CalendarInfo calendar{"id", "a@example.com",          "S",  {}, false,
                          true, CalendarProvider::google, true, {}, {}};
    EXPECT_EQ(calendar.calendarKey(), "a@example.com::id");
    calendar.id = "x::y";
    EXPECT_EQ(calendar.calendarKey(), "a@example.com::x::y");
    calendar.id = "";
    EXPECT_EQ(calendar.calendarKey(), "a@example.com::");
    // The id is still empty from the step before, so the key is the constant's text followed by
    // the bare separator.
    calendar.accountEmail = kCalendarWithoutSourceTitle;
    EXPECT_EQ(calendar.calendarKey(), "カレンダー::");
}

TEST(SidebarGroup, FirstMatchingRuleDecides) {
    using Group = CalendarInfo::SidebarGroup;
    struct Case {
        const char* id;
        std::optional<QString> accessRole;
        bool writable;
        Group expected;
    };
    // The rows fit this order. A matching group, contacts or holiday identifier gives subscribedTo
    // whatever the role and write access say. Next, a role other than exactly "owner" gives
    // sharedWithMe, which includes "Owner". With "owner" or no role, write access decides:
    // writable is own, read-only is subscribedTo. The last row shows that the group address is
    // matched with its case too.
    const Case cases[] = {
        {"abc@group.calendar.google.com", QStringLiteral("owner"), true, Group::subscribedTo},
        {"abc@group.calendar.google.com", std::nullopt, true, Group::subscribedTo},
        {"addressbook#contacts@group.v.calendar.google.com", QStringLiteral("reader"), false,
         Group::subscribedTo},
        {"ja.japanese#holiday@group.v.calendar.google.com", QStringLiteral("owner"), true,
         Group::subscribedTo},
        // Rule 3 is case-sensitive: a capital H falls through to the access role.
        {"ja.japanese#Holiday@group.v.calendar.google.com", QStringLiteral("owner"), true, Group::own},
        {"ja.japanese#Holiday@group.v.calendar.google.com", QStringLiteral("reader"), false,
         Group::sharedWithMe},
        {"colleague@example.com", QStringLiteral("writer"), true, Group::sharedWithMe},
        {"colleague@example.com", QStringLiteral("reader"), false, Group::sharedWithMe},
        {"colleague@example.com", QStringLiteral("Owner"), true, Group::sharedWithMe},
        {"me@example.com", QStringLiteral("owner"), true, Group::own},
        {"me@example.com", QStringLiteral("owner"), false, Group::subscribedTo},
        {"LOCAL-UUID", std::nullopt, true, Group::own},
        {"BIRTHDAYS-UUID", std::nullopt, false, Group::subscribedTo},
        {"x@GROUP.CALENDAR.GOOGLE.COM", std::nullopt, true, Group::own},
    };
    for (const Case& c : cases) {
        // The message prints "-" for an absent role, which keeps such rows apart from those with a
        // role.
        EXPECT_EQ(CalendarInfo::sidebarGroup(QString::fromUtf8(c.id), c.accessRole, c.writable), c.expected)
            << c.id << " " << c.accessRole.value_or("-").toStdString() << " " << c.writable;
    }
}

TEST(CalendarRecordsHash, EqualRecordsHashEquallyAndAbsentDiffersFromEmpty) {
    const CalendarInfo a{"c", "e", "s", std::nullopt, false, true, CalendarProvider::google, true, {}, {}};
    CalendarInfo b = a;
    EXPECT_EQ(qHash(a), qHash(b));
    // The optional now holds a string, though an empty one, so it no longer equals an absent role.
    // The hash must take in whether a value is present, or both would hash alike.
    b.accessRole = QString();
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
    // The provider hashes as its raw text does. Both calls pass the seed 0, because different
    // seeds would give unrelated results.
    EXPECT_EQ(qHash(CalendarProvider::google, 0), qHash(QStringLiteral("google"), 0));
}

}  // namespace

}  // namespace calendar_info_test
