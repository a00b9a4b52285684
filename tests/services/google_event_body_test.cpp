// The JSON body of a Google event insert or update, read back as JSON.
#include "foundation/app_time_zone.h"
#include "platform/preferences_store.h"
#include "services/google_calendar_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace google_event_body_test {

namespace {

// Fills EventDraft values, has GoogleCalendarAPI::makeEventBody turn them into bytes, and compares
// the parsed result with the expected JSON. Most checks go through bodyOf, which also verifies
// that the bytes are compact, valid JSON. The fixture fixes the application zone to Tokyo before
// each test, because that zone decides both the "timeZone" text and the calendar day of all-day
// events. Several tests change one draft step by step, so the order of their statements matters.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// Tokyo is nine hours ahead of UTC all year, so tokyo(2024, 5, 1) is 2024-04-30T15:00Z, an instant
// whose UTC date is the day before.
QDateTime tokyo(int y, int mo, int d, int h = 0, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone("Asia/Tokyo")).toUTC();
}

// Text that does not parse yields an empty object, so a typing error in an expected literal shows
// up as a mismatch against {}.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

// With no second argument the draft's own recurrence is written; a given list, even an empty one,
// takes its place. Comparing parsed objects keeps the tests independent of key order.
QJsonObject bodyOf(const EventDraft& draft, const std::optional<QStringList>& recurrence = std::nullopt) {
    const QByteArray bytes = GoogleCalendarAPI::makeEventBody(draft, recurrence);
    // JSON escapes line breaks inside strings, so a raw newline could come only from indented
    // output.
    EXPECT_FALSE(bytes.contains('\n'));  // compact
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // ASSERT_EQ needs a function returning void, so a parse error is recorded here and the test
    // goes on with an empty object.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << bytes.toStdString();
    return document.object();
}

// 01:00 to 02:00 UTC, which is 10:00 to 11:00 in Tokyo. Everything else keeps its default, so a
// key that appears in a later test comes from what that test set.
EventDraft timedDraft() {
    EventDraft draft;
    draft.start = utc(2024, 5, 1, 1);
    draft.end = utc(2024, 5, 1, 2);
    return draft;
}

// The application zone is shared by the whole process, so TearDown resets it and removes the
// stored identifier; otherwise one test's zone could reach the next.
class GoogleEventBodyTest : public ::testing::Test {
protected:
    void SetUp() override { setAppTimeZone(QStringLiteral("Asia/Tokyo")); }
    void TearDown() override {
        resetAppTimeZoneForTesting();
        PreferencesStore::shared().remove(QStringLiteral("timeZoneIdentifier"));
    }
};

// The whole object is compared, so an additional key for an unset field fails as well as a missing
// one. The empty summary is written, not left out.
TEST_F(GoogleEventBodyTest, BareTimedDraftHasExactlyTheFourKeys) {
    EventDraft draft = timedDraft();
    draft.end = utc(2024, 5, 1, 2, 0, 59, 999);  // fractions are cut, not rounded
    EXPECT_EQ(bodyOf(draft), json(R"({
        "summary": "",
        "start": {"dateTime": "2024-05-01T01:00:00Z", "timeZone": "Asia/Tokyo"},
        "end": {"dateTime": "2024-05-01T02:00:59Z", "timeZone": "Asia/Tokyo"},
        "reminders": {"useDefault": true}
    })"));
}

// 10:00 in Tokyo is 01:00Z and 21:00 of the previous day in Santiago. The zone name changes with
// the setting, while the instant stays in UTC.
TEST_F(GoogleEventBodyTest, TimesAreUtcWhateverTheApplicationZone) {
    setAppTimeZone(QStringLiteral("America/Santiago"));
    EventDraft draft = timedDraft();
    draft.start = tokyo(2024, 5, 1, 10);
    const QJsonObject body = bodyOf(draft);
    EXPECT_EQ(body.value("start").toObject(),
              json(R"({"dateTime": "2024-05-01T01:00:00Z", "timeZone": "America/Santiago"})"));
}

// The draft's end lies within the last day, whereas the body's end date is exclusive. An end at
// 23:30 on May 3 therefore gives 2024-05-04, and a draft that starts and ends at the same instant
// still covers one day.
TEST_F(GoogleEventBodyTest, AllDayEndIsTheDayAfterTheLastDay) {
    const struct {
        const char* name;
        QDateTime start;
        QDateTime end;
        const char* startDate;
        const char* endDate;
    } cases[] = {
        {"one day", tokyo(2024, 5, 1), tokyo(2024, 5, 1), "2024-05-01", "2024-05-02"},
        {"three days, the end's time of day ignored", tokyo(2024, 5, 1), tokyo(2024, 5, 3, 23, 30),
         "2024-05-01", "2024-05-04"},
        {"the day of the application zone, not of UTC", utc(2024, 4, 30, 15), utc(2024, 4, 30, 15),
         "2024-05-01", "2024-05-02"},
        {"across the year end", tokyo(2024, 12, 31), tokyo(2024, 12, 31), "2024-12-31", "2025-01-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventDraft draft;
        draft.isAllDay = true;
        draft.start = c.start;
        draft.end = c.end;
        const QJsonObject body = bodyOf(draft);
        // Comparing the whole object also rules out a "dateTime" or "timeZone" beside "date". The
        // parentheses keep the macro from splitting its arguments at the comma inside the braces.
        EXPECT_EQ(body.value("start").toObject(), (QJsonObject{{"date", c.startDate}}));
        EXPECT_EQ(body.value("end").toObject(), (QJsonObject{{"date", c.endDate}}));
    }
}

TEST_F(GoogleEventBodyTest, OptionalTextsAlertsAndVisibility) {
    EventDraft draft = timedDraft();
    draft.summary = QStringLiteral("Lunch");
    draft.description = QString();
    draft.location = QStringLiteral("Cafe");
    draft.visibility = QString();
    // The repeated 10 is deliberate: writing keeps duplicates and their order.
    draft.reminderMinutes = QList<qint64>{10, 10, 30};
    QJsonObject body = bodyOf(draft);
    EXPECT_FALSE(body.contains("description"));
    EXPECT_EQ(body.value("location").toString(), QStringLiteral("Cafe"));
    // A missing key would read as an undefined value, which differs from an empty string. This
    // shows that an empty visibility is written, unlike the empty description.
    EXPECT_EQ(body.value("visibility"), QJsonValue(QString()));
    EXPECT_EQ(body.value("reminders").toObject(), json(R"({"useDefault": false, "overrides": [
        {"method": "popup", "minutes": 10}, {"method": "popup", "minutes": 10}, {"method": "popup", "minutes": 30}]})"));
    EXPECT_TRUE(GoogleCalendarAPI::makeEventBody(draft).contains("\"minutes\":10"));  // integers, not 10.0

    // An empty list means no alerts at all and must stay distinct from an unset one, which gives
    // "useDefault": true.
    draft.reminderMinutes = QList<qint64>{};
    draft.visibility = QStringLiteral("private");
    body = bodyOf(draft);
    EXPECT_EQ(body.value("reminders").toObject(), json(R"({"useDefault": false, "overrides": []})"));
    EXPECT_EQ(body.value("visibility").toString(), QStringLiteral("private"));
}

// Only the address, a non-empty name and a true optional flag reach the body; the responses
// accepted and declined do not. A guest with an empty address is still written, and the order of
// guests is kept.
TEST_F(GoogleEventBodyTest, Guests) {
    EventDraft draft = timedDraft();
    draft.attendees = {
        {QStringLiteral("ana@example.org"), QStringLiteral("Ana"), AttendeeResponse::accepted, true, true,
         true},
        {QStringLiteral("bo@example.org"), QString(), AttendeeResponse::declined, false, false, false},
        {QString(), std::nullopt, AttendeeResponse::needsAction, false, false, false}};
    EXPECT_EQ(bodyOf(draft).value("attendees").toArray(), QJsonDocument::fromJson(R"([
        {"email": "ana@example.org", "displayName": "Ana", "optional": true},
        {"email": "bo@example.org"},
        {"email": ""}])")
                                                              .array());
}

// An unset list and an empty list both leave the key out. Otherwise the lines pass through
// unchanged, EXDATE included.
TEST_F(GoogleEventBodyTest, Recurrence) {
    EventDraft draft = timedDraft();
    EXPECT_FALSE(bodyOf(draft).contains("recurrence"));
    draft.recurrence = QStringList();
    EXPECT_FALSE(bodyOf(draft).contains("recurrence"));
    draft.recurrence = QStringList{QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO,WE"),
                                   QStringLiteral("EXDATE:20240506T010000Z")};
    EXPECT_EQ(bodyOf(draft).value("recurrence").toArray(),
              QJsonArray({"RRULE:FREQ=WEEKLY;BYDAY=MO,WE", "EXDATE:20240506T010000Z"}));
    // A replacement wins; an empty replacement removes the rule.
    EXPECT_EQ(
        bodyOf(draft, QStringList{QStringLiteral("RRULE:FREQ=DAILY;COUNT=3")}).value("recurrence").toArray(),
        QJsonArray({"RRULE:FREQ=DAILY;COUNT=3"}));
    // The draft still holds its weekly rule here, so the missing key proves that an empty
    // replacement is not taken for no replacement.
    EXPECT_FALSE(bodyOf(draft, QStringList()).contains("recurrence"));
}

// Two bodies are built from the same draft: the request ids must differ, and the rest must be
// equal.
TEST_F(GoogleEventBodyTest, MeetRequestGetsAFreshUpperCaseUuid) {
    EventDraft draft = timedDraft();
    draft.addGoogleMeet = true;
    QJsonObject first = bodyOf(draft);
    QJsonObject second = bodyOf(draft);
    const QJsonObject request = first.value("conferenceData").toObject().value("createRequest").toObject();
    EXPECT_EQ(request.value("conferenceSolutionKey").toObject(), json(R"({"type": "hangoutsMeet"})"));
    const QString requestId = request.value("requestId").toString();
    // The anchors reject surrounding braces and the character class rejects lower case, both of
    // which QUuid::toString() produces by default.
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(uuid.match(requestId).hasMatch()) << requestId.toStdString();

    const QString otherId = second.value("conferenceData")
                                .toObject()
                                .value("createRequest")
                                .toObject()
                                .value("requestId")
                                .toString();
    EXPECT_NE(requestId, otherId);
    // The ids differ by design, so conferenceData has to go before the remaining keys can be
    // compared.
    first.remove("conferenceData");
    second.remove("conferenceData");
    EXPECT_EQ(first, second);
}

// An empty map leaves extendedProperties out. The expected JSON spells the key names as text, so a
// changed value of either constant fails here instead of silently changing what is written to
// events.
TEST_F(GoogleEventBodyTest, PrivateProperties) {
    EventDraft draft = timedDraft();
    draft.privateProps = QMap<QString, QString>();
    EXPECT_FALSE(bodyOf(draft).contains("extendedProperties"));
    draft.privateProps = QMap<QString, QString>{{GoogleCalendarAPI::kMirrorGroupKey, QStringLiteral("g1")},
                                                {GoogleCalendarAPI::kMirrorRoleKey, QStringLiteral("copy")}};
    EXPECT_EQ(bodyOf(draft).value("extendedProperties").toObject(),
              json(R"({"private": {"daymosaicMirrorGroup": "g1", "daymosaicMirrorRole": "copy"}})"));
    EXPECT_FALSE(bodyOf(draft).contains("id"));
}

}  // namespace

}  // namespace google_event_body_test
