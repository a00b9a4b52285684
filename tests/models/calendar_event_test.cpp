/*
 * Checks the records around a calendar event: guests and event templates as JSON, guest labels,
 * the reply mark, event keys, and equality with hashing. The JSON failure cases start from one
 * valid text and change a single key, then expect an empty optional. The event cases start from
 * one fixed sample event and vary a field or the guest list, so a different result comes from that
 * change.
 */
#include "models/calendar_event.h"

#include "model_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

namespace calendar_event_test {

namespace {

// QJsonDocument returns a null document for malformed text, and its object is empty, so a broken
// literal fails in decoding instead of crashing.
QJsonObject parse(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// The comment key is not part of the record, so decoding this text also shows that unknown keys
// are ignored.
const char* const kAttendee =
    R"({"email":"g@example.com","displayName":"Guest","responseStatus":"accepted","optional":false,
        "isSelf":true,"organizer":false,"comment":"ignored"})";

TEST(AttendeeJson, DecodesAndRequiresEveryKeyButDisplayName) {
    const std::optional<Attendee> attendee = fromJson<Attendee>(parse(kAttendee));
    ASSERT_TRUE(attendee.has_value());
    EXPECT_EQ(*attendee, (Attendee{"g@example.com", QStringLiteral("Guest"), AttendeeResponse::accepted,
                                   false, true, false}));

    // displayName is not in this list because a guest without it must still decode, which the next
    // loop checks.
    for (const char* key : {"email", "responseStatus", "optional", "isSelf", "organizer"}) {
        QJsonObject object = parse(kAttendee);
        object.remove(QString::fromLatin1(key));
        EXPECT_FALSE(fromJson<Attendee>(object).has_value()) << key;
    }
    for (const QJsonValue& absent : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null)}) {
        QJsonObject object = parse(kAttendee);
        object.remove("displayName");
        // Only null is inserted, since the key has already been removed and the Undefined round
        // tests exactly that absence.
        if (absent.isNull()) {
            object.insert("displayName", absent);
        }
        const std::optional<Attendee> decoded = fromJson<Attendee>(object);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_FALSE(decoded->displayName.has_value());
    }
}

TEST(AttendeeJson, UnknownReplyAndWrongTypesFail) {
    // Reply names are matched with their case, so "Accepted" fails where "accepted" decodes.
    // displayName may be missing or null, but a number there fails the whole guest instead of
    // being read as no name.
    const QList<QPair<const char*, QJsonValue>> cases{
        {"responseStatus", "maybe"}, {"responseStatus", "Accepted"},
        {"optional", "false"},       {"isSelf", 0},
        {"email", QJsonValue::Null}, {"displayName", 7},
    };
    for (const auto& [key, value] : cases) {
        QJsonObject object = parse(kAttendee);
        // insert replaces the existing value, so the key set stays complete and only the value is
        // wrong.
        object.insert(QString::fromLatin1(key), value);
        EXPECT_FALSE(fromJson<Attendee>(object).has_value()) << key;
    }
}

TEST(AttendeeJson, EncodingLeavesAbsentNameOut) {
    const Attendee attendee{"g@example.com", std::nullopt, AttendeeResponse::needsAction, true, false, true};
    const QJsonObject object = toJson(attendee);
    // An absent name is written as no key at all, not as null.
    EXPECT_FALSE(object.contains("displayName"));
    EXPECT_EQ(object.value("responseStatus").toString(), "needsAction");
    EXPECT_EQ(fromJson<Attendee>(object), attendee);
}

TEST(AttendeeDisplayLabel, NameElseAddressBeforeFirstAt) {
    struct Case {
        std::optional<QString> name;
        QString email;
        QString expected;
    };
    // A present but empty name counts as no name. The label is then the first non-empty part of
    // the address between the @ signs: "a@b@c" gives "a", and "@example.com" has nothing before
    // the @ and gives "example.com". "@" has no such part, so the address itself is used.
    const Case cases[] = {
        {QStringLiteral("Hanako"), "h@example.com", "Hanako"},
        {QString(), "taro@example.com", "taro"},
        {std::nullopt, "no-at-sign", "no-at-sign"},
        {std::nullopt, "@example.com", "example.com"},
        {std::nullopt, "a@b@c", "a"},
        {std::nullopt, "@", "@"},
        {std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        const Attendee attendee{c.email, c.name, AttendeeResponse::needsAction, false, false, false};
        EXPECT_EQ(attendee.displayLabel(), c.expected) << c.email.toStdString();
    }
}

TEST(AttendeeResponseLabel, JapaneseAndEnglish) {
    {
        // The Japanese object goes out of scope with this block, before the English one is made.
        const InterfaceLanguage japanese("ja");
        EXPECT_EQ(label(AttendeeResponse::needsAction), "未回答");
        EXPECT_EQ(label(AttendeeResponse::tentative), "仮承諾");
    }
    const InterfaceLanguage english("en");
    EXPECT_EQ(label(AttendeeResponse::accepted), "Going");
    EXPECT_EQ(label(AttendeeResponse::declined), "Not going");
    EXPECT_EQ(label(AttendeeResponse::needsAction), "No reply");
    EXPECT_EQ(label(AttendeeResponse::tentative), "Maybe");
}

// The event runs for one hour from 01:00 UTC. Fields not set here keep the record's defaults, and
// tests rely on two of them: there are no guests, and the provider is not eventKit.
CalendarEvent sampleEvent() {
    CalendarEvent event;
    event.id = "ev1";
    event.calendarId = "cal";
    event.accountEmail = "a@example.com";
    event.summary = "Meeting";
    event.start = QDateTime(QDate(2024, 5, 1), QTime(1, 0), Qt::UTC);
    event.end = event.start.addSecs(3600);
    return event;
}

// The two fixed false values are the optional and organizer flags, with isSelf between them, so
// swapping positions would compile and change the meaning.
Attendee guest(const QString& email, AttendeeResponse response, bool isSelf) {
    return Attendee{email, std::nullopt, response, false, isSelf, false};
}

TEST(ResponseStatusMark, FollowsTheFirstOwnEntry) {
    CalendarEvent event = sampleEvent();
    // Without guests there is no mark at all.
    EXPECT_EQ(event.responseStatusMark(), std::nullopt);

    event.attendees = {guest("x@example.com", AttendeeResponse::accepted, false)};
    // With guests but no own entry, the mark only says that others are invited and has no colour.
    EXPECT_EQ(event.responseStatusMark(), (ResponseStatusMark{"person.2.fill", std::nullopt}));

    struct Case {
        AttendeeResponse response;
        const char* symbol;
        const char* color;
    };
    // needsAction and tentative share one colour, so the symbol alone tells them apart.
    const Case cases[] = {
        {AttendeeResponse::needsAction, "exclamationmark.circle.fill", "#FF9500"},
        {AttendeeResponse::accepted, "checkmark.circle.fill", "#34C759"},
        {AttendeeResponse::declined, "xmark.circle.fill", "#FF3B30"},
        {AttendeeResponse::tentative, "questionmark.circle.fill", "#FF9500"},
    };
    for (const Case& c : cases) {
        // The own entry stands between another guest who accepted and a second own entry that
        // declined. The mark must follow the middle one, so taking the first guest or the last own
        // entry would fail.
        event.attendees = {guest("x@example.com", AttendeeResponse::accepted, false),
                           guest("me@example.com", c.response, true),
                           guest("me2@example.com", AttendeeResponse::declined, true)};
        const std::optional<ResponseStatusMark> mark = event.responseStatusMark();
        ASSERT_TRUE(mark.has_value());
        EXPECT_EQ(mark->symbolName, c.symbol);
        ASSERT_TRUE(mark->color.has_value());
        EXPECT_EQ(hexString(*mark->color), c.color);
        EXPECT_EQ(event.selfAttendee()->email, "me@example.com");
    }
}

TEST(CalendarEventKey, DistinguishesCalendarsWithTheSameEventId) {
    CalendarEvent first = sampleEvent();
    CalendarEvent second = first;
    second.calendarId = "other";
    // Both events have the id ev1, so the calendar part is what keeps their keys apart.
    EXPECT_EQ(first.eventKey(), "a@example.com::cal::ev1");
    EXPECT_NE(first.eventKey(), second.eventKey());
}

TEST(CalendarEventEquality, AllFieldsCountAndHashFollows) {
    const CalendarEvent base = sampleEvent();
    CalendarEvent emptyAlerts = base;
    // An empty alert list is a value of its own and differs from having no list set.
    emptyAlerts.reminderMinutes = QList<qint64>{};
    EXPECT_NE(base, emptyAlerts);
    // Hashing in general allows unequal values to collide. The inequality is asked for here to
    // show that this field goes into the hash.
    EXPECT_NE(qHash(base), qHash(emptyAlerts));

    CalendarEvent copy = base;
    EXPECT_EQ(base, copy);
    EXPECT_EQ(qHash(base), qHash(copy));
    copy.provider = CalendarProvider::eventKit;
    EXPECT_NE(base, copy);

    CalendarEvent withGuest = base;
    withGuest.attendees = {guest("x@example.com", AttendeeResponse::accepted, false)};
    CalendarEvent otherReply = withGuest;
    // Changing the copy detaches its list, so withGuest keeps the accepted reply. The two events
    // then differ only inside a guest, which a comparison of list lengths would miss.
    otherReply.attendees[0].responseStatus = AttendeeResponse::declined;
    EXPECT_NE(withGuest, otherReply);
    // Five entries go in, but base is there twice, so four remain: base, the one with the other
    // provider, and the two that differ in the guest's reply.
    EXPECT_EQ(QSet<CalendarEvent>({base, copy, withGuest, otherReply, base}).size(), 4);
}

TEST(EventTemplateJson, LocationOptionalEverythingElseRequired) {
    const char* const json =
        R"({"id":"t1","name":"1on1","title":"1on1","durationMinutes":30,"location":"Room","isAllDay":false,
            "isZoom":true})";
    const std::optional<EventTemplate> decoded = fromJson<EventTemplate>(parse(json));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, (EventTemplate{"t1", "1on1", "1on1", 30, QStringLiteral("Room"), false, true}));

    QJsonObject withoutLocation = parse(json);
    withoutLocation.remove("location");
    const std::optional<EventTemplate> bare = fromJson<EventTemplate>(withoutLocation);
    ASSERT_TRUE(bare.has_value());
    EXPECT_FALSE(bare->location.has_value());
    EXPECT_FALSE(toJson(*bare).contains("location"));

    // Each required key is removed from a fresh copy, so an earlier removal cannot cause a later
    // failure.
    for (const char* key : {"id", "name", "title", "durationMinutes", "isAllDay", "isZoom"}) {
        QJsonObject object = parse(json);
        object.remove(QString::fromLatin1(key));
        EXPECT_FALSE(fromJson<EventTemplate>(object).has_value()) << key;
    }
    QJsonObject fractional = parse(json);
    // A fraction is refused, not cut to 30, and the text "30" below is not parsed as a number.
    fractional.insert("durationMinutes", 30.5);
    EXPECT_FALSE(fromJson<EventTemplate>(fractional).has_value());
    QJsonObject textDuration = parse(json);
    textDuration.insert("durationMinutes", "30");
    EXPECT_FALSE(fromJson<EventTemplate>(textDuration).has_value());
}

}  // namespace

}  // namespace calendar_event_test
