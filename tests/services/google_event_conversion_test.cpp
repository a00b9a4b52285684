// A Google event becoming the application's CalendarEvent: times, drops, alerts, guests, links, mirrors.
#include "foundation/app_time_zone.h"
#include "foundation/locale_settings.h"
#include "platform/preferences_store.h"
#include "services/google_calendar_api.h"
#include "services/google_calendar_json.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace google_event_conversion_test {

namespace {

using GEvent = GoogleCalendarAPI::GEvent;
using GDate = GoogleCalendarAPI::GDate;

// Decodes Google event JSON with GoogleCalendarJson and checks what GoogleCalendarAPI makes of it,
// either as a finished CalendarEvent or through the helpers for dates, reminders and conference
// links. The convert helper runs the full path with a fixed account and calendar, and an empty
// optional from it means the event was dropped. Results depend on the application zone and
// language, which are process-wide, so a test sets them before converting and the fixture resets
// them afterwards.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// startOfDay gives the first instant that exists on that date. In Santiago the clocks skip from
// 00:00 to 01:00 on 2024-09-08, so that day begins at 01:00 local time, 04:00Z; asking for
// QTime(0, 0) would name a time that does not exist.
QDateTime midnightIn(const char* zone, int y, int mo, int d) {
    return QDate(y, mo, d).startOfDay(QTimeZone(zone)).toUTC();
}

// The calendar id and the account address differ, so a mix-up of the two in a converted event is
// noticed.
CalendarInfo teamCalendar() {
    CalendarInfo calendar;
    calendar.id = QStringLiteral("team@group.calendar.google.com");
    calendar.accountEmail = QStringLiteral("me@example.com");
    calendar.summary = QStringLiteral("Team");
    calendar.backgroundColorHex = QStringLiteral("#9FE1E7");
    return calendar;
}

// Going through the real decoder means these tests also depend on how it treats missing and empty
// keys.
GEvent event(const QByteArray& json) {
    return GoogleCalendarJson::decodeEvent(json);
}

// Zone and language are both reset, and their stored keys removed, so that no test depends on
// which one ran before it.
class GoogleEventConversionTest : public ::testing::Test {
protected:
    void SetUp() override { setAppTimeZone(QStringLiteral("Asia/Tokyo")); }
    void TearDown() override {
        resetAppTimeZoneForTesting();
        LocaleSettings::resetForTesting();
        PreferencesStore::shared().remove(QStringLiteral("appLanguage"));
        PreferencesStore::shared().remove(QStringLiteral("timeZoneIdentifier"));
    }
    // Resets before selecting, so a second call within one test starts from the same state as the
    // first. TearDown undoes the selection.
    static void useLanguage(const QString& code) {
        LocaleSettings::resetForTesting();
        LocaleSettings::shared().setSelection(code);
    }
    // The result is empty for a dropped event, so check it before reading fields unless the JSON
    // is sure to convert.
    static std::optional<CalendarEvent> convert(const QByteArray& json) {
        return GoogleCalendarAPI::makeCalendarEvent(event(json), QStringLiteral("me@example.com"),
                                                    teamCalendar());
    }
};

// One event carries many oddities at once, and the result is compared as a whole, so a field not
// set in the expected value must keep its default.
TEST_F(GoogleEventConversionTest, TimedEventWithEverything) {
    const std::optional<CalendarEvent> converted = convert(R"({
        "id": "m1", "status": "confirmed", "summary": "Design review", "description": "Agenda", "location": "4F",
        "htmlLink": "https://www.google.com/calendar/event?eid=bTE", "colorId": "11",
        "start": {"dateTime": "2024-05-01T10:00:00.250+09:00", "timeZone": "Europe/Berlin"},
        "end": {"dateTime": "2024-05-01T02:00:00Z"},
        "recurringEventId": "series1",
        "reminders": {"useDefault": false, "overrides": [{"method": "popup", "minutes": 30}, {"method": "email", "minutes": 10},
                                                          {"method": "popup", "minutes": 30}, {"method": "popup"}]},
        "attendees": [{"email": "me@example.com", "self": true, "organizer": true, "responseStatus": "accepted"},
                      {"email": "ana@example.org", "displayName": "Ana", "optional": true, "responseStatus": "ACCEPTED"},
                      {"displayName": "No address"}, {"email": ""},
                      {"email": "bo@example.org", "responseStatus": "declined"}],
        "conferenceData": {"entryPoints": [{"entryPointType": "video", "uri": "https://meet.google.com/x"}]},
        "extendedProperties": {"private": {"daymosaicMirrorGroup": "g1", "daymosaicMirrorRole": "copy"}}
    })");
    // ASSERT ends the test here, before an empty optional would be dereferenced below.
    ASSERT_TRUE(converted);
    CalendarEvent expected;
    expected.id = QStringLiteral("m1");
    expected.calendarId = QStringLiteral("team@group.calendar.google.com");
    expected.accountEmail = QStringLiteral("me@example.com");
    expected.summary = QStringLiteral("Design review");
    expected.description = QStringLiteral("Agenda");
    expected.location = QStringLiteral("4F");
    // 10:00:00.250 at +09:00 is 01:00:00.250Z. Reading keeps the milliseconds, while writing an
    // event body cuts them.
    expected.start = utc(2024, 5, 1, 1, 0, 0, 250);  // the offset decides, not "timeZone"
    expected.end = utc(2024, 5, 1, 2);
    expected.isAllDay = false;
    expected.htmlLink = QStringLiteral("https://www.google.com/calendar/event?eid=bTE");
    expected.colorHex = QStringLiteral("#9FE1E7");  // the calendar's, whatever the event's own colour
    expected.recurringEventId = QStringLiteral("series1");
    // The overrides hold 30, 10, 30 and one without minutes. The method is ignored, the incomplete
    // entry is skipped, duplicates are merged and the rest is sorted.
    expected.reminderMinutes = QList<qint64>{10, 30};
    // The guest without an address and the one with an empty address are left out. Response texts
    // match exactly, so "ACCEPTED" in capitals falls back to needsAction.
    expected.attendees = {
        {QStringLiteral("me@example.com"), std::nullopt, AttendeeResponse::accepted, false, true, true},
        {QStringLiteral("ana@example.org"), QStringLiteral("Ana"), AttendeeResponse::needsAction, true, false,
         false},
        {QStringLiteral("bo@example.org"), std::nullopt, AttendeeResponse::declined, false, false, false}};
    // The event has no hangoutLink, so the link comes from the video entry point.
    expected.conferenceUrl = QStringLiteral("https://meet.google.com/x");
    expected.mirrorGroup = QStringLiteral("g1");
    expected.provider = CalendarProvider::google;
    EXPECT_EQ(*converted, expected);
    // QDateTime equality compares instants and would accept the same moment in another zone, so
    // the UTC form needs its own check.
    EXPECT_EQ(converted->start.timeSpec(), Qt::UTC);
}

// The end is exclusive: an event on May 1 ends at midnight of May 2. An end that is not after the
// start becomes the day after the start, so May 3 to May 1 turns into May 3 to May 4.
TEST_F(GoogleEventConversionTest, AllDayEventsAreDaysOfTheApplicationZone) {
    struct Case {
        const char* name;
        const char* zone;
        QByteArray json;
        QDateTime start;
        QDateTime end;
    };
    const Case cases[] = {
        {"one day", "Asia/Tokyo",
         R"({"id": "a", "start": {"date": "2024-05-01"}, "end": {"date": "2024-05-02"}})",
         midnightIn("Asia/Tokyo", 2024, 5, 1), midnightIn("Asia/Tokyo", 2024, 5, 2)},
        {"an end on the start day is corrected", "Asia/Tokyo",
         R"({"id": "a", "start": {"date": "2024-05-01"}, "end": {"date": "2024-05-01"}})",
         midnightIn("Asia/Tokyo", 2024, 5, 1), midnightIn("Asia/Tokyo", 2024, 5, 2)},
        {"an end before the start is corrected", "Asia/Tokyo",
         R"({"id": "a", "start": {"date": "2024-05-03"}, "end": {"date": "2024-05-01"}})",
         midnightIn("Asia/Tokyo", 2024, 5, 3), midnightIn("Asia/Tokyo", 2024, 5, 4)},
        {"the event's own zone is ignored", "America/Santiago",
         R"({"id": "a", "start": {"date": "2024-05-01", "timeZone": "Asia/Tokyo"}, "end": {"date": "2024-05-04"}})",
         midnightIn("America/Santiago", 2024, 5, 1), midnightIn("America/Santiago", 2024, 5, 4)},
        {"a day that begins after a skipped midnight", "America/Santiago",
         R"({"id": "a", "start": {"date": "2024-09-08"}, "end": {"date": "2024-09-09"}})",
         midnightIn("America/Santiago", 2024, 9, 8), midnightIn("America/Santiago", 2024, 9, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The zone has to be set before convert, because the dates become instants during the
        // conversion.
        setAppTimeZone(QString::fromLatin1(c.zone));
        const std::optional<CalendarEvent> converted = convert(c.json);
        ASSERT_TRUE(converted);
        EXPECT_TRUE(converted->isAllDay);
        EXPECT_EQ(converted->start, c.start);
        EXPECT_EQ(converted->end, c.end);
    }
}

// The correction of the end applies to all-day events only; a timed event from 12:00 to 11:00
// keeps both of its instants.
TEST_F(GoogleEventConversionTest, TimedEventEndingBeforeItStartsIsKept) {
    const std::optional<CalendarEvent> converted = convert(
        R"({"id": "t", "start": {"dateTime": "2024-05-01T12:00:00Z"}, "end": {"dateTime": "2024-05-01T11:00:00Z"}})");
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->start, utc(2024, 5, 1, 12));
    EXPECT_EQ(converted->end, utc(2024, 5, 1, 11));
}

// An event needs a readable start and end and must not be cancelled. When "dateTime" is present it
// decides alone: an unreadable one drops the event even though "date" beside it is good.
TEST_F(GoogleEventConversionTest, DroppedEvents) {
    const struct {
        const char* name;
        QByteArray json;
    } cases[] = {
        {"cancelled with full times",
         R"({"id": "x", "status": "cancelled", "start": {"dateTime": "2024-05-01T01:00:00Z"}, "end": {"dateTime": "2024-05-01T02:00:00Z"}})"},
        {"no end", R"({"id": "x", "start": {"dateTime": "2024-05-01T01:00:00Z"}})"},
        {"no start", R"({"id": "x", "end": {"dateTime": "2024-05-01T01:00:00Z"}})"},
        {"an unreadable dateTime beside a good date",
         R"({"id": "x", "start": {"date": "2024-05-01", "dateTime": "tomorrow"}, "end": {"date": "2024-05-02"}})"},
        {"an unreadable date",
         R"({"id": "x", "start": {"date": "2024/05/01"}, "end": {"date": "2024-05-02"}})"},
        {"an empty start", R"({"id": "x", "start": {}, "end": {"date": "2024-05-02"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convert(c.json), std::nullopt);
    }
    // The comparison is exact: another spelling is not a deletion.
    EXPECT_TRUE(convert(
        R"({"id": "x", "status": "Cancelled", "start": {"dateTime": "2024-05-01T01:00:00Z"}, "end": {"dateTime": "2024-05-01T02:00:00Z"}})"));
}

// Seconds and a zone, either Z or an offset with a colon, are required, and impossible dates or
// hours are refused, not rolled over. Digits past the milliseconds are lost: .123456789 becomes
// 123 ms. Offsets may move the date, as 20:30 at -04:30 is 01:00Z on the next day and 00:30 at
// +14:00 is 10:30Z on the day before.
TEST_F(GoogleEventConversionTest, DateTimesMustBeWholeRfc3339) {
    const struct {
        const char* text;
        std::optional<QDateTime> instant;
    } cases[] = {
        {"2024-05-01T10:00:00.250+09:00", utc(2024, 5, 1, 1, 0, 0, 250)},
        {"2024-05-01T01:00:00Z", utc(2024, 5, 1, 1)},
        {"2024-05-01T01:00:00.123456789Z", utc(2024, 5, 1, 1, 0, 0, 123)},
        {"2024-04-30T20:30:00-04:30", utc(2024, 5, 1, 1)},
        {"2024-05-01T00:30:00+14:00", utc(2024, 4, 30, 10, 30)},
        {"2024-05-01T10:00+09:00", std::nullopt},    // no seconds
        {"2024-05-01T10:00:00", std::nullopt},       // no zone
        {"2024-05-01T10:00:00+0900", std::nullopt},  // offset without a colon
        {"2024-05-01 10:00:00Z", std::nullopt},
        {"2024-02-30T10:00:00Z", std::nullopt},
        {"2024-05-01T24:00:00Z", std::nullopt},
        {"2024-05-01T10:00:00.Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The first member of GDate is the date and the second the date-time, so only the
        // date-time is given here.
        const GoogleCalendarAPI::ParsedDate parsed =
            GoogleCalendarAPI::parseGDate(GDate{std::nullopt, QString::fromLatin1(c.text), std::nullopt});
        EXPECT_EQ(parsed.instant, c.instant);
        // Holds for the refused texts too: a failed date-time does not turn the value into an
        // all-day one.
        EXPECT_FALSE(parsed.isAllDay);
    }
    // A date that cannot be read still marks the value as all-day; neither key: no instant, not all-day.
    EXPECT_EQ(GoogleCalendarAPI::parseGDate(GDate{QStringLiteral("2024-13-01"), std::nullopt, std::nullopt}),
              (GoogleCalendarAPI::ParsedDate{std::nullopt, true}));
    EXPECT_EQ(GoogleCalendarAPI::parseGDate(GDate{}), (GoogleCalendarAPI::ParsedDate{std::nullopt, false}));
}

// An empty optional stands for the calendar's default alerts and an empty list for no alerts, so
// the two must not be merged.
TEST_F(GoogleEventConversionTest, AlertMinutes) {
    using GReminders = GoogleCalendarAPI::GReminders;
    using GOverride = GoogleCalendarAPI::GOverride;
    EXPECT_EQ(GoogleCalendarAPI::minutesFromReminders(std::nullopt), std::nullopt);
    // A true useDefault wins, and the override of 5 minutes is ignored.
    EXPECT_EQ(GoogleCalendarAPI::minutesFromReminders(GReminders{true, QList<GOverride>{{std::nullopt, 5}}}),
              std::nullopt);
    EXPECT_EQ(GoogleCalendarAPI::minutesFromReminders(GReminders{false, std::nullopt}), QList<qint64>());
    // A missing useDefault counts as not true, so the overrides decide, here an empty list.
    EXPECT_EQ(GoogleCalendarAPI::minutesFromReminders(GReminders{std::nullopt, QList<GOverride>{}}),
              QList<qint64>());
    // 30, 10, 30 becomes 10, 30: sorted, without duplicates, and the missing method does no harm.
    EXPECT_EQ(
        GoogleCalendarAPI::minutesFromReminders(GReminders{
            std::nullopt, QList<GOverride>{{std::nullopt, 30}, {std::nullopt, 10}, {std::nullopt, 30}}}),
        (QList<qint64>{10, 30}));
}

// A non-empty hangoutLink wins; otherwise the first entry point of type "video" is used. If that
// entry has no uri the search stops, even when a later video entry has one. The type is compared
// exactly, so "Video" does not match.
TEST_F(GoogleEventConversionTest, ConferenceLinks) {
    const struct {
        const char* name;
        QByteArray json;
        std::optional<QString> link;
    } cases[] = {
        {"the Meet link first",
         R"({"id": "c", "hangoutLink": "https://meet.google.com/a", "conferenceData": {"entryPoints": [{"entryPointType": "video", "uri": "https://zoom.example/b"}]}})",
         QStringLiteral("https://meet.google.com/a")},
        {"an empty Meet link gives way to the video entry",
         R"({"id": "c", "hangoutLink": "", "conferenceData": {"entryPoints": [{"entryPointType": "phone", "uri": "tel:1"}, {"entryPointType": "video", "uri": "https://zoom.example/b"}]}})",
         QStringLiteral("https://zoom.example/b")},
        {"only the first video entry counts",
         R"({"id": "c", "conferenceData": {"entryPoints": [{"entryPointType": "video"}, {"entryPointType": "video", "uri": "https://zoom.example/b"}]}})",
         std::nullopt},
        {"no video entry",
         R"({"id": "c", "conferenceData": {"entryPoints": [{"entryPointType": "Video", "uri": "https://x"}]}})",
         std::nullopt},
        {"no conference data", R"({"id": "c"})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The link is read from the decoded event directly, so these cases need no start or end;
        // convert would drop them.
        EXPECT_EQ(GoogleCalendarAPI::conferenceLink(event(c.json)), c.link);
    }
}

// Only a missing summary gets the placeholder title, and its language is the one selected when the
// event is converted. An empty summary stays empty.
TEST_F(GoogleEventConversionTest, TitlesAndMirrorGroups) {
    // A fragment without outer braces, spliced into each event below so that it has the times
    // without which it would be dropped.
    const QByteArray times =
        R"("start": {"dateTime": "2024-05-01T01:00:00Z"}, "end": {"dateTime": "2024-05-01T02:00:00Z"})";
    useLanguage(QStringLiteral("ja"));
    EXPECT_EQ(convert("{\"id\": \"a\", " + times + "}")->summary, QStringLiteral("(タイトルなし)"));
    useLanguage(QStringLiteral("en"));
    EXPECT_EQ(convert("{\"id\": \"a\", " + times + "}")->summary, QStringLiteral("(No title)"));
    EXPECT_EQ(convert("{\"id\": \"a\", \"summary\": \"\", " + times + "}")->summary, QString());

    // An empty private map and one with unrelated keys both leave the mirror group unset, not
    // empty.
    EXPECT_EQ(
        convert("{\"id\": \"a\", \"extendedProperties\": {\"private\": {}}, " + times + "}")->mirrorGroup,
        std::nullopt);
    EXPECT_EQ(
        convert("{\"id\": \"a\", \"extendedProperties\": {\"private\": {\"other\": \"g\"}}, " + times + "}")
            ->mirrorGroup,
        std::nullopt);

    // The colour comes from the calendar, so an event in a calendar without one has none either;
    // no default is filled in.
    CalendarInfo colourless = teamCalendar();
    colourless.backgroundColorHex = std::nullopt;
    EXPECT_EQ(GoogleCalendarAPI::makeCalendarEvent(event("{\"id\": \"a\", " + times + "}"),
                                                   QStringLiteral("me@example.com"), colourless)
                  ->colorHex,
              std::nullopt);
}

}  // namespace

}  // namespace google_event_conversion_test
