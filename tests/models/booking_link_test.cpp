/*
 * Checks booking links, backend calendars and link drafts as JSON, and the one-line summary of a
 * link. The cases for a link's keys parse the same valid text afresh and remove or replace one
 * key, so a failure points at that key alone. Reading gives an empty optional when a required key
 * is missing or has the wrong type, and a link that is written and read again must come back
 * equal. The summary follows the interface language, so a language object is created before the
 * text is asked for.
 */
#include "models/booking_link.h"

#include "model_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace booking_link_test {

namespace {

// Malformed text or a non-object gives an empty object, so a typo in a literal shows up as missing
// keys.
QJsonObject parse(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

const char* const kLink = R"({"id":"l1","url":"https://book.example.com/l1","ownerName":"Taro",
    "meetingTitle":"Chat","durationMinutes":30,"calId":"primary","busyCalIds":["primary","team"],
    "workStartHour":9,"workEndHour":18,"daysAhead":14,"weekdaysOnly":true,"createdAt":"2024-05-01T00:00:00Z",
    "bufferMinutes":10})";

TEST(BookingLinkJson, EveryKeyRequired) {
    const std::optional<BookingLink> link = fromJson<BookingLink>(parse(kLink));
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->busyCalIds, (QStringList{"primary", "team"}));
    EXPECT_EQ(link->createdAt, "2024-05-01T00:00:00Z");
    EXPECT_EQ(fromJson<BookingLink>(toJson(*link)), link);
    // The source text has bufferMinutes, but the record does not carry it, so it is gone after
    // writing.
    EXPECT_FALSE(toJson(*link).contains("bufferMinutes"));
    // The keys are taken from the written record, so a key added to toJson is tested as required
    // without a change here.
    for (const QString& key : toJson(*link).keys()) {
        QJsonObject object = parse(kLink);
        object.remove(key);
        EXPECT_FALSE(fromJson<BookingLink>(object).has_value()) << key.toStdString();
    }
    // Values are not converted: a single text is not a list, "30" is not a number, 9.5 is not cut
    // to 9, and 1 is not true.
    const QList<QPair<const char*, QJsonValue>> wrong{
        {"busyCalIds", "primary"}, {"durationMinutes", "30"}, {"workStartHour", 9.5}, {"weekdaysOnly", 1}};
    for (const auto& [key, value] : wrong) {
        QJsonObject object = parse(kLink);
        object.insert(QString::fromLatin1(key), value);
        EXPECT_FALSE(fromJson<BookingLink>(object).has_value()) << key;
    }
}

TEST(BackendCalendarJson, ColourOptional) {
    const std::optional<BackendCalendar> bare =
        fromJson<BackendCalendar>(parse(R"({"id":"c","summary":"S","primary":false})"));
    ASSERT_TRUE(bare.has_value());
    EXPECT_FALSE(bare->backgroundColor.has_value());
    EXPECT_FALSE(toJson(*bare).contains("backgroundColor"));
    // A null colour reads the same as a missing one.
    EXPECT_EQ(
        fromJson<BackendCalendar>(parse(R"({"id":"c","summary":"S","primary":true,"backgroundColor":null})")),
        (BackendCalendar{"c", "S", true, std::nullopt}));
    EXPECT_EQ(fromJson<BackendCalendar>(
                  parse(R"({"id":"c","summary":"S","primary":true,"backgroundColor":"#112233"})")),
              (BackendCalendar{"c", "S", true, QStringLiteral("#112233")}));
    EXPECT_FALSE(fromJson<BackendCalendar>(parse(R"({"id":"c","summary":"S"})")).has_value());
}

TEST(BookingLinkSummary, HoursAndDaysInBothLanguages) {
    BookingLink link = *fromJson<BookingLink>(parse(kLink));
    {
        // The inner block ends this object's life before the English one is created.
        const InterfaceLanguage japanese("ja");
        EXPECT_EQ(link.summaryText(), "30分・平日 09:00〜18:00");
    }
    const InterfaceLanguage english("en");
    EXPECT_EQ(link.summaryText(), QString::fromUtf8("30 min \u00B7 Weekdays 09:00\u201318:00"));
    link.weekdaysOnly = false;
    link.workStartHour = 0;
    // Hour 24 is printed as 24:00 and does not wrap to 00:00.
    link.workEndHour = 24;
    EXPECT_EQ(link.summaryText(), QString::fromUtf8("30 min \u00B7 Every day 00:00\u201324:00"));
    // The summary prints the hours as they stand, so an end before the start is neither swapped
    // nor refused.
    link.workStartHour = 10;
    link.workEndHour = 9;
    EXPECT_EQ(link.summaryText(), QString::fromUtf8("30 min \u00B7 Every day 10:00\u201309:00"));
}

TEST(BookingLinkDraft, RequestBodyHasExactlyTenEntries) {
    const BookingLinkDraft draft{"Taro", "Chat", 45, "primary", {}, 9, 17, 7, false, 15};
    const QJsonObject body = draft.requestBody();
    // Comparing whole objects also catches an extra key. The empty calendar list must be sent as
    // an empty array, not left out.
    EXPECT_EQ(body, parse(R"({"ownerName":"Taro","meetingTitle":"Chat","durationMinutes":45,"calId":"primary",
        "busyCalIds":[],"workStartHour":9,"workEndHour":17,"daysAhead":7,"weekdaysOnly":false,"bufferMinutes":15})"));
    EXPECT_TRUE(body.value("busyCalIds").isArray());
}

}  // namespace

}  // namespace booking_link_test
