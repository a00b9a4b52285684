// Reading the Calendar interface's documents: real-shaped answers, and documents that fail as a whole.
#include "services/google_calendar_json.h"
#include "services/calendar_api_error.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace google_calendar_json_test {

namespace {

using namespace GoogleCalendarJson;

// One page as Google sends it for a calendar in Tokyo: a timed meeting with guests, a Meet link and
// private properties; an all-day event; a deleted occurrence shown because of showDeleted.
const QByteArray kEventsPage = R"({
  "kind": "calendar#events",
  "etag": "\"p32c9v1j6ai4f20o\"",
  "summary": "me@example.com",
  "updated": "2024-05-01T03:12:45.127Z",
  "timeZone": "Asia/Tokyo",
  "accessRole": "owner",
  "defaultReminders": [{"method": "popup", "minutes": 10}],
  "nextPageToken": "CigKGjNxb2k1bTE2dWVz+Z2Ntb29hdDY=",
  "items": [
    {
      "kind": "calendar#event",
      "etag": "\"3426001234567000\"",
      "id": "7kq3vb2h0d8m1c6o4u5t9s3r1a",
      "status": "confirmed",
      "htmlLink": "https://www.google.com/calendar/event?eid=N2txM3ZiMmgwZDhtMWM2bzR1NXQ5czNyMWEgbWVAZXhhbXBsZS5jb20",
      "created": "2024-04-20T02:00:00.000Z",
      "updated": "2024-04-28T08:30:12.511Z",
      "summary": "Design review",
      "description": "Agenda:\n1. Layout",
      "location": "Room 4F",
      "creator": {"email": "me@example.com", "self": true},
      "organizer": {"email": "me@example.com", "self": true},
      "start": {"dateTime": "2024-05-01T10:00:00+09:00", "timeZone": "Asia/Tokyo"},
      "end": {"dateTime": "2024-05-01T11:00:00+09:00", "timeZone": "Asia/Tokyo"},
      "iCalUID": "7kq3vb2h0d8m1c6o4u5t9s3r1a@google.com",
      "sequence": 2,
      "attendees": [
        {"email": "me@example.com", "organizer": true, "self": true, "responseStatus": "accepted"},
        {"email": "ana@example.org", "displayName": "Ana", "optional": true, "responseStatus": "tentative"},
        {"email": "room@resource.calendar.google.com", "resource": true, "responseStatus": "needsAction"}
      ],
      "hangoutLink": "https://meet.google.com/abc-defg-hij",
      "conferenceData": {
        "entryPoints": [
          {"entryPointType": "video", "uri": "https://meet.google.com/abc-defg-hij", "label": "meet.google.com/abc-defg-hij"},
          {"entryPointType": "phone", "uri": "tel:+81-3-4567-8901", "pin": "123456789"}
        ],
        "conferenceSolution": {"key": {"type": "hangoutsMeet"}, "name": "Google Meet"},
        "conferenceId": "abc-defg-hij"
      },
      "extendedProperties": {
        "private": {"daymosaicMirrorGroup": "g1", "daymosaicMirrorRole": "source"},
        "shared": {"other": "x"}
      },
      "reminders": {"useDefault": false, "overrides": [{"method": "popup", "minutes": 30}, {"method": "email", "minutes": 10}]},
      "eventType": "default"
    },
    {
      "kind": "calendar#event",
      "id": "holiday20240503",
      "status": "confirmed",
      "summary": "Constitution Day",
      "start": {"date": "2024-05-03"},
      "end": {"date": "2024-05-04"},
      "transparency": "transparent",
      "visibility": "public",
      "reminders": {"useDefault": true}
    },
    {
      "kind": "calendar#event",
      "etag": "\"3426001234999000\"",
      "id": "5r8series_20240502T010000Z",
      "status": "cancelled",
      "recurringEventId": "5r8series",
      "originalStartTime": {"dateTime": "2024-05-02T10:00:00+09:00", "timeZone": "Asia/Tokyo"}
    }
  ]
})";

// Feeds sample Calendar answers to the decoders and compares the records that come back. One full
// events page is decoded field by field, and later written out and decoded again; smaller
// documents pin down which keys may be missing, which must be present and how a failure is worded.
// An optional key that is missing or null becomes nullopt, which stays distinct from an empty list
// or map. One bad element fails the whole document with a CalendarAPIError, so no partial page
// comes back.
TEST(GoogleCalendarJson, RealEventsPageDecodesKeyByKey) {
    const EventsResponse page = decodeEventsResponse(kEventsPage);
    // The + and = inside the token must survive decoding unchanged, because the token is opaque
    // and has to go back to the server exactly as received.
    EXPECT_EQ(page.nextPageToken, QStringLiteral("CigKGjNxb2k1bTE2dWVz+Z2Ntb29hdDY="));
    ASSERT_TRUE(page.items);
    // Fatal on purpose: the at() calls below index up to 2, which is out of range on a shorter
    // list.
    ASSERT_EQ(page.items->size(), 3);

    const GEvent& meeting = page.items->at(0);
    EXPECT_EQ(meeting.id, QStringLiteral("7kq3vb2h0d8m1c6o4u5t9s3r1a"));
    EXPECT_EQ(meeting.summary, QStringLiteral("Design review"));
    EXPECT_EQ(meeting.description, QStringLiteral("Agenda:\n1. Layout"));
    EXPECT_EQ(meeting.location, QStringLiteral("Room 4F"));
    EXPECT_EQ(meeting.status, QStringLiteral("confirmed"));
    EXPECT_TRUE(meeting.htmlLink->startsWith(QStringLiteral("https://www.google.com/calendar/event?eid=")));
    // The record holds date, dateTime and timeZone in that order. A timed event leaves date
    // absent, and dateTime stays the text that was sent, with its +09:00 offset, instead of being
    // converted to an instant.
    EXPECT_EQ(meeting.start, (GDate{std::nullopt, QStringLiteral("2024-05-01T10:00:00+09:00"),
                                    QStringLiteral("Asia/Tokyo")}));
    EXPECT_EQ(meeting.end, (GDate{std::nullopt, QStringLiteral("2024-05-01T11:00:00+09:00"),
                                  QStringLiteral("Asia/Tokyo")}));
    EXPECT_EQ(meeting.recurringEventId, std::nullopt);
    // Overrides keep the order of the document, popup at 30 before email at 10; they are not
    // sorted by minutes.
    EXPECT_EQ(
        meeting.reminders,
        (GReminders{false, QList<GOverride>{{QStringLiteral("popup"), 30}, {QStringLiteral("email"), 10}}}));
    ASSERT_TRUE(meeting.attendees);
    // A flag the document leaves out is nullopt, not false: Ana has optional set, yet her last two
    // flags are absent. The room's resource key leaves no trace in the expected record.
    EXPECT_EQ(*meeting.attendees,
              (QList<GAttendee>{{QStringLiteral("me@example.com"), std::nullopt, QStringLiteral("accepted"),
                                 std::nullopt, true, true},
                                {QStringLiteral("ana@example.org"), QStringLiteral("Ana"),
                                 QStringLiteral("tentative"), true, std::nullopt, std::nullopt},
                                {QStringLiteral("room@resource.calendar.google.com"), std::nullopt,
                                 QStringLiteral("needsAction"), std::nullopt, std::nullopt, std::nullopt}}));
    EXPECT_EQ(meeting.hangoutLink, QStringLiteral("https://meet.google.com/abc-defg-hij"));
    // An entry point is reduced to its type and address. The label, the pin, the conference id and
    // the solution are in the document but not in the record, so both entry points compare equal
    // without them.
    EXPECT_EQ(meeting.conferenceData,
              (GConferenceData{QList<GEntryPoint>{
                  {QStringLiteral("video"), QStringLiteral("https://meet.google.com/abc-defg-hij")},
                  {QStringLiteral("phone"), QStringLiteral("tel:+81-3-4567-8901")}}}));
    // Only the private properties are kept.
    EXPECT_EQ(meeting.extendedProperties,
              (GExtendedProperties{QMap<QString, QString>{
                  {QStringLiteral("daymosaicMirrorGroup"), QStringLiteral("g1")},
                  {QStringLiteral("daymosaicMirrorRole"), QStringLiteral("source")}}}));

    const GEvent& holiday = page.items->at(1);
    // An all-day event fills date and leaves dateTime and timeZone absent. The end is exclusive,
    // so this one-day holiday ends on the following day.
    EXPECT_EQ(holiday.start, (GDate{QStringLiteral("2024-05-03"), std::nullopt, std::nullopt}));
    EXPECT_EQ(holiday.end, (GDate{QStringLiteral("2024-05-04"), std::nullopt, std::nullopt}));
    // The missing overrides key gives nullopt, not an empty list.
    EXPECT_EQ(holiday.reminders, (GReminders{true, std::nullopt}));
    EXPECT_EQ(holiday.attendees, std::nullopt);

    const GEvent& cancelled = page.items->at(2);
    EXPECT_EQ(cancelled.status, QStringLiteral("cancelled"));
    EXPECT_EQ(cancelled.recurringEventId, QStringLiteral("5r8series"));
    // A deleted occurrence arrives with little more than its id, its status and its series. Its
    // originalStartTime must not be used to fill start, so callers have to expect events without
    // times.
    EXPECT_EQ(cancelled.start, std::nullopt);
    EXPECT_EQ(cancelled.end, std::nullopt);
    EXPECT_EQ(cancelled.summary, std::nullopt);
}

TEST(GoogleCalendarJson, OptionalKeysMissingOrNullAreAbsent) {
    // Even items is optional: an answer with no known key decodes to an empty record instead of
    // failing.
    EXPECT_EQ(decodeEventsResponse(R"({"kind": "calendar#events"})"), (EventsResponse{}));
    // An empty list stays an empty list, while the null token is treated like a missing one. Code
    // that reads items therefore has to tell "no list" from "a list with nothing in it".
    EXPECT_EQ(decodeEventsResponse(R"({"items": [], "nextPageToken": null})"),
              (EventsResponse{QList<GEvent>{}, std::nullopt}));

    // One document mixes null values, missing keys and unknown keys at several depths, to show
    // that the tolerance holds in nested objects as well as at the top. Only id is needed for the
    // event itself.
    const GEvent event = decodeEvent(R"({
        "id": "e1", "summary": null,
        "reminders": {"overrides": [{"method": "popup"}]},
        "attendees": [{"email": "a@example.com", "self": null, "comment": {"any": ["thing"]}}],
        "extendedProperties": {"shared": {"k": "v"}},
        "conferenceData": {"entryPoints": null, "createRequest": {"status": {"statusCode": "success"}}},
        "start": {"dateTime": "2024-05-01T01:00:00Z", "unknown": 1}
    })");
    EXPECT_EQ(event.summary, std::nullopt);
    // Neither useDefault nor minutes falls back to false or 0; both stay absent, so a reader can
    // tell "not sent" from a real value.
    EXPECT_EQ(event.reminders,
              (GReminders{std::nullopt, QList<GOverride>{{QStringLiteral("popup"), std::nullopt}}}));
    // The unknown comment key holds an object with a list in it, and is skipped whatever its
    // shape.
    EXPECT_EQ(event.attendees, (QList<GAttendee>{{QStringLiteral("a@example.com"), std::nullopt, std::nullopt,
                                                  std::nullopt, std::nullopt, std::nullopt}}));
    // The outer record is present because the key was sent, but its inner map is absent because
    // only shared properties were in it.
    EXPECT_EQ(event.extendedProperties, (GExtendedProperties{std::nullopt}));
    EXPECT_EQ(event.conferenceData, (GConferenceData{std::nullopt}));
    EXPECT_EQ(event.start, (GDate{std::nullopt, QStringLiteral("2024-05-01T01:00:00Z"), std::nullopt}));

    // The counterpart to the case above: an empty private object gives an empty map, not nullopt.
    EXPECT_EQ(decodeEvent(R"({"id": "e2", "extendedProperties": {"private": {}}})").extendedProperties,
              (GExtendedProperties{QMap<QString, QString>{}}));
}

TEST(GoogleCalendarJson, DocumentsThatFailAsAWholeNameTheFault) {
    struct Case {
        const char* name;
        QByteArray body;
        QString failure;  // the decoder's text
    };
    // Each expected text is the path to the fault, with list positions counted from 0, then what
    // was wanted and what was found. In the first row element 0 is fine and element 1 lacks its
    // id, hence items[1].id. Values are not converted: "10" is no number and 1.5 no whole number.
    // A required id that is null is reported differently from one that is missing, whereas a null
    // optional key is accepted. A fault at the top level has no path.
    const Case cases[] = {
        {"an event without id in the page", R"({"items": [{"id": "a"}, {"summary": "no id"}]})",
         QStringLiteral("items[1].id: the key is missing")},
        {"an id that is null", R"({"items": [{"id": null}]})",
         QStringLiteral("items[0].id: expected a string, found null")},
        {"minutes as text", R"({"items": [{"id": "a", "reminders": {"overrides": [{"minutes": "10"}]}}]})",
         QStringLiteral("items[0].reminders.overrides[0].minutes: expected a whole number, found a string")},
        {"minutes with a fraction",
         R"({"items": [{"id": "a", "reminders": {"overrides": [{"minutes": 1.5}]}}]})",
         QStringLiteral("items[0].reminders.overrides[0].minutes: expected a whole number, found a number")},
        {"a flag as text", R"({"items": [{"id": "a", "attendees": [{"self": "true"}]}]})",
         QStringLiteral("items[0].attendees[0].self: expected a boolean, found a string")},
        {"an object where a list belongs", R"({"items": {"id": "a"}})",
         QStringLiteral("items: expected an array, found an object")},
        {"a list element that is no object", R"({"items": ["a"]})",
         QStringLiteral("items[0]: expected an object, found a string")},
        {"a private value that is no text",
         R"({"items": [{"id": "a", "extendedProperties": {"private": {"k": 1}}}]})",
         QStringLiteral("items[0].extendedProperties.private.k: expected a string, found a number")},
        {"a page token that is a number", R"({"nextPageToken": 5})",
         QStringLiteral("nextPageToken: expected a string, found a number")},
        {"a list at the top", R"([{"id": "a"}])",
         QStringLiteral("expected an object at the top level, found an array")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)decodeEventsResponse(c.body);
            // Reached only when decoding returned normally. The failure is recorded without ending
            // the loop, so the remaining rows still run.
            ADD_FAILURE() << "decoded";
        } catch (const CalendarAPIError& error) {
            EXPECT_EQ(error.kind(), CalendarAPIError::Kind::decode);
            // The whole text is compared, so rewording a decoder message means changing this table
            // too.
            EXPECT_EQ(error.text(), c.failure);
        }
    }
}

TEST(GoogleCalendarJson, BodiesThatAreNoJson) {
    // An empty body, a gateway's HTML error page and JSON cut off in the middle must all surface
    // as the same decode error, not as an empty page.
    for (const QByteArray& body :
         {QByteArray(), QByteArray("<html>502 Bad Gateway</html>"), QByteArray("{\"items\": [")}) {
        SCOPED_TRACE(body.toStdString());
        try {
            (void)decodeEventsResponse(body);
            ADD_FAILURE() << "decoded";
        } catch (const CalendarAPIError& error) {
            EXPECT_EQ(error.kind(), CalendarAPIError::Kind::decode);
            // Only the beginning is fixed here; whatever follows it may differ from body to body.
            EXPECT_TRUE(error.text().startsWith(QStringLiteral("the data is not valid JSON")))
                << error.text().toStdString();
        }
    }
}

TEST(GoogleCalendarJson, CalendarListFullEventAndLookupDocuments) {
    const CalendarListResponse list = decodeCalendarList(R"({
        "kind": "calendar#calendarList", "nextPageToken": "page2",
        "items": [
            {"kind": "calendar#calendarListEntry", "id": "me@example.com", "summary": "me@example.com",
             "timeZone": "Asia/Tokyo", "colorId": "14", "backgroundColor": "#9fe1e7", "foregroundColor": "#000000",
             "selected": true, "accessRole": "owner", "primary": true,
             "defaultReminders": [{"method": "popup", "minutes": 10}]},
            {"id": "ja.japanese#holiday@group.v.calendar.google.com"}
        ]})");
    EXPECT_EQ(list.nextPageToken, QStringLiteral("page2"));
    ASSERT_TRUE(list.items);
    // The entry's time zone, colour id, foreground colour and default reminders have no place in
    // the expected record; of the colours only the background is kept.
    EXPECT_EQ(
        list.items->at(0),
        (CalendarListItem{QStringLiteral("me@example.com"), QStringLiteral("me@example.com"), std::nullopt,
                          QStringLiteral("#9fe1e7"), true, true, QStringLiteral("owner")}));
    // An entry with nothing but an id is valid, and its remaining members keep their defaults. The
    // # in the id is plain text here; escaping belongs to building the request.
    EXPECT_EQ(list.items->at(1),
              (CalendarListItem{QStringLiteral("ja.japanese#holiday@group.v.calendar.google.com")}));
    // As with events, one entry without an id fails the entire list.
    EXPECT_THROW((void)decodeCalendarList(R"({"items": [{"summary": "x"}]})"), CalendarAPIError);

    // The start has a time and the end only a date. Both are accepted together, since each is
    // decoded by itself and the two are not checked against each other.
    const FullEvent full = decodeFullEvent(
        R"({"id": "s1", "recurrence": ["RRULE:FREQ=WEEKLY;BYDAY=MO", "EXDATE:20240506T010000Z"],
        "start": {"dateTime": "2024-04-29T10:00:00+09:00", "timeZone": "Asia/Tokyo"}, "end": {"date": "2024-04-30"}})");
    // Recurrence lines stay raw text in the order sent, the rule and its exception date side by
    // side; nothing is parsed or expanded at this stage.
    EXPECT_EQ(full.recurrence, (QStringList{QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO"),
                                            QStringLiteral("EXDATE:20240506T010000Z")}));
    EXPECT_EQ(full.end, (GDate{QStringLiteral("2024-04-30"), std::nullopt, std::nullopt}));
    EXPECT_THROW((void)decodeFullEvent(R"({"recurrence": "RRULE:FREQ=DAILY"})"), CalendarAPIError);

    const PropertyLookupResponse lookup = decodePropertyLookup(
        R"({"items": [{"id": "c1", "status": "cancelled"}, {"id": "c2", "extendedProperties": {"private": {"r": "copy"}}}]})");
    ASSERT_TRUE(lookup.items);
    // A cancelled item is returned with its status, not filtered out, so whoever uses the lookup
    // has to check for it.
    EXPECT_EQ(lookup.items->at(0),
              (PropertyLookupItem{QStringLiteral("c1"), QStringLiteral("cancelled"), std::nullopt}));
    EXPECT_EQ(lookup.items->at(1).extendedProperties->privateProps->value(QStringLiteral("r")),
              QStringLiteral("copy"));
    EXPECT_THROW((void)decodePropertyLookup(R"({"items": [{"status": "confirmed"}]})"), CalendarAPIError);
}

TEST(GoogleCalendarJson, RecordsWriteBackTheSameKeysWithoutNulls) {
    const EventsResponse page = decodeEventsResponse(kEventsPage);
    const QByteArray written = QJsonDocument(toJson(page)).toJson(QJsonDocument::Compact);
    // This searches the whole text, not just the values, so it relies on the sample page having no
    // title or id that contains these letters.
    EXPECT_FALSE(written.contains("null"));
    EXPECT_FALSE(written.contains("\"shared\""));  // never read, so never written
    // Records are compared, not bytes: keys that were never read, such as kind and etag, are gone
    // from the written text, so it cannot equal the sample page.
    EXPECT_EQ(decodeEventsResponse(written), page);
}

}  // namespace

}  // namespace google_calendar_json_test
