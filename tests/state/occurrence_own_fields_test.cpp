// What an occurrence has of its own against its series, decided the same way by both stores: a weekly
// meeting whose second occurrence has one field of its own, in a local calendar file and on the fake
// Google server, changed in every field and moved a day later for all events from its first occurrence.
// The field of its own stays; every field it shares with the series takes the series' change.
#include "event_changes_fixture.h"

#include "support/fake_google_records.h"
#include "support/qstring_printer.h"

#include <QDir>

#include <algorithm>

namespace occurrence_own_fields_test {

namespace {

// Each table row seeds one meeting twice, as iCalendar text from `localFile` and as JSON from
// `googleSeries` plus an exception record, so the two seeds must describe the same meeting. The
// test then loads both calendars into one state, edits the first occurrence of each in turn for
// all events and refreshes. `occurrence` finds events by calendar and Tokyo day, and `describe`
// flattens them to one line, so a single expected string serves both stores. The calendars outlive
// a row, so each row first removes what the previous one left.
const QTimeZone kTokyo("Asia/Tokyo");

// Title, notes, place, alerts, guests (lower-cased) and start in Tokyo.
QString describe(const CalendarEvent& event) {
    QStringList minutes;
    for (const qint64 each : event.reminderMinutes.value_or(QList<qint64>())) {
        minutes.append(QString::number(each));
    }
    QStringList guests;
    for (const Attendee& guest : event.attendees) {
        guests.append(guest.email.toLower());
    }
    // Sorted, so the order in which a store returns the guests cannot decide a comparison.
    guests.sort();
    return QStringList{event.summary,
                       event.description.value_or(QString()),
                       event.location.value_or(QString()),
                       event.reminderMinutes ? minutes.join(',') : QStringLiteral("default"),
                       guests.join(','),
                       event.start.toTimeZone(kTokyo).toString("HH:mm")}
        .join(" | ");
}

// The second occurrence's own field, as each store writes it.
struct OwnField {
    // More than a trace label: `localFile` and the checks at the end of the test compare it with
    // literal texts, so a renamed row needs those changed too.
    const char* name;
    // Each line ends in CRLF, and the name of the first one decides which of the series' lines are
    // left out. Empty for a row whose difference is not among those lines.
    QByteArray icalLines;      // the override's lines in place of the series' for that field
    // When empty, no exception record is stored and Google has the series alone.
    QJsonObject googleFields;  // the exception's fields
};

// A local file of the meeting: Mondays 10:00-11:00 in Tokyo from 4 March 2024, three times, with its 11
// March occurrence as an override holding the series' values but for `own`.
QByteArray localFile(const OwnField& own) {
    // These lines go into the series as they are and into the override after `overrideFields` has
    // exchanged the row's own field.
    QByteArray fields =
        "SUMMARY:Meeting\r\nDESCRIPTION:Agenda\r\nLOCATION:Hall\r\n"
        "ATTENDEE;CN=Ann;PARTSTAT=ACCEPTED:mailto:ann@example.com\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Meeting\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n";
    const auto overrideFields = [&]() {
        // The override is still written, with the series' values repeated; having a record of its
        // own must not count as having a field of its own.
        if (own.icalLines.isEmpty()) {
            return fields;
        }
        QByteArray changed;
        // The property name without parameters or value: "LOCATION;LANGUAGE=en:Room 7" is cut at
        // the colon to "LOCATION;LANGUAGE=en", then at the semicolon to "LOCATION". An alarm block
        // gives "BEGIN".
        const QByteArray key = own.icalLines.left(own.icalLines.indexOf(':')).split(';').first();
        bool inAlarm = false;
        // Splitting at the line feed leaves the carriage return on each piece, so adding '\n' back
        // below restores CRLF. The text ends in a line feed, which yields the empty last piece
        // skipped here.
        for (const QByteArray& line : fields.split('\n')) {
            if (line.isEmpty()) {
                continue;
            }
            inAlarm = inAlarm || line.startsWith("BEGIN:VALARM");
            // Worked out after BEGIN:VALARM sets the flag and before END:VALARM clears it, so a
            // replaced alarm loses both of its delimiters along with its contents.
            const bool replacedAlarm = key == "BEGIN" && inAlarm;
            if (line.startsWith("END:VALARM")) {
                inAlarm = false;
            }
            // The name must be followed by ':' or ';', which matches a property with or without
            // parameters but not a longer name that merely begins the same.
            if (!replacedAlarm && !line.startsWith(key + ':') && !line.startsWith(key + ';')) {
                changed += line + '\n';
            }
        }
        return changed + own.icalLines;
    };
    // The times are not part of `fields`, so this row is recognised by its name. The QByteArray
    // operand makes the comparison one of text, not of pointers.
    const QByteArray times =
        own.name == QByteArrayLiteral("its times")
            ? "DTSTART;TZID=Asia/Tokyo:20240311T140000\r\nDTEND;TZID=Asia/Tokyo:20240311T150000\r\n"
            : "DTSTART;TZID=Asia/Tokyo:20240311T100000\r\nDTEND;TZID=Asia/Tokyo:20240311T110000\r\n";
    // Both events carry one UID; RECURRENCE-ID marks the second as the replacement for the 11
    // March 10:00 occurrence, and stays at 10:00 even where the override itself starts at 14:00.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//Test//EN\r\n"
           "BEGIN:VTIMEZONE\r\nTZID:Asia/"
           "Tokyo\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\n"
           "TZNAME:JST\r\nDTSTART:19700101T000000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
           "BEGIN:VEVENT\r\nUID:meeting-1@example.com\r\nDTSTAMP:20240301T000000Z\r\n"
           "DTSTART;TZID=Asia/Tokyo:20240304T100000\r\nDTEND;TZID=Asia/Tokyo:20240304T110000\r\n"
           "RRULE:FREQ=WEEKLY;COUNT=3\r\n" +
           fields +
           "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:meeting-1@example.com\r\nDTSTAMP:20240301T000000Z\r\n"
           "RECURRENCE-ID;TZID=Asia/Tokyo:20240311T100000\r\n" +
           times + overrideFields() + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// Must agree with the series in `localFile` value for value, the 15-minute alert included, since
// both are held to the same expected text.
QJsonObject googleSeries() {
    return {
        {"summary", "Meeting"},
        {"description", "Agenda"},
        {"location", "Hall"},
        {"attendees", QJsonArray{QJsonObject{{"email", "ann@example.com"}, {"responseStatus", "accepted"}}}},
        {"start", QJsonObject{{"dateTime", "2024-03-04T10:00:00"}, {"timeZone", "Asia/Tokyo"}}},
        {"end", QJsonObject{{"dateTime", "2024-03-04T11:00:00"}, {"timeZone", "Asia/Tokyo"}}},
        {"recurrence", QJsonArray{"RRULE:FREQ=WEEKLY;COUNT=3"}},
        {"reminders",
         QJsonObject{{"useDefault", false},
                     {"overrides", QJsonArray{QJsonObject{{"method", "popup"}, {"minutes", 15}}}}}}};
}

class OccurrenceOwnFieldsTest : public EventChangesFixture {
protected:
    [[nodiscard]] QString folder(const CalendarInfo& local) const {
        return root() + QLatin1Char('/') + local.id;
    }

    // A day is enough to identify an occurrence because the meeting falls once a week in each
    // calendar. It returns a copy, or nothing when no event of that calendar starts on the day in
    // Tokyo.
    static std::optional<CalendarEvent> occurrence(const AppState& state, const QString& calendarId,
                                                   const QDate& day) {
        for (const CalendarEvent& event : state.events.value()) {
            if (event.calendarId == calendarId && event.start.toTimeZone(kTokyo).date() == day) {
                return event;
            }
        }
        return std::nullopt;
    }
};

TEST_F(OccurrenceOwnFieldsTest, BothStoresKeepAFieldOfItsOwnAndGiveTheSeriesChangeToTheRest) {
    // The start is left off so that rows can add their own: 10:00 for most, 14:00 where the
    // occurrence has its own times.
    const QString changed = "Team sync | New agenda | Annex | 30 | ann@example.com,bob@example.com";
    const struct {
        OwnField own;
        QString second;  // the second occurrence afterwards, in both stores
    } rows[] = {
        {{"nothing of its own", {}, {}}, changed + " | 10:00"},
        {{"its title", "SUMMARY:Kickoff\r\n", {{"summary", "Kickoff"}}},
         "Kickoff | New agenda | Annex | 30 | ann@example.com,bob@example.com | 10:00"},
        {{"its notes", "DESCRIPTION:Bring slides\r\n", {{"description", "Bring slides"}}},
         "Team sync | Bring slides | Annex | 30 | ann@example.com,bob@example.com | 10:00"},
        {{"its place", "LOCATION;LANGUAGE=en:Room 7\r\n", {{"location", "Room 7"}}},
         "Team sync | New agenda | Room 7 | 30 | ann@example.com,bob@example.com | 10:00"},
        {{"its alert",
          "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Meeting\r\nTRIGGER:-PT1H\r\nEND:VALARM\r\n",
          {{"reminders",
            QJsonObject{{"useDefault", false},
                        {"overrides", QJsonArray{QJsonObject{{"method", "popup"}, {"minutes", 60}}}}}}}},
         "Team sync | New agenda | Annex | 60 | ann@example.com,bob@example.com | 10:00"},
        {{"its guests",
          "ATTENDEE;CN=Ann;PARTSTAT=ACCEPTED:mailto:ann@example.com\r\nATTENDEE:mailto:carol@example.com\r\n",
          {{"attendees", QJsonArray{QJsonObject{{"email", "ann@example.com"}},
                                    QJsonObject{{"email", "carol@example.com"}}}}}},
         "Team sync | New agenda | Annex | 30 | ann@example.com,carol@example.com | 10:00"},
        // The same address in capitals is the same guest: the occurrence shares the series' guests.
        {{"the series' guest in capitals",
          "ATTENDEE;CN=Ann;PARTSTAT=ACCEPTED:mailto:ANN@EXAMPLE.COM\r\n",
          {{"attendees", QJsonArray{QJsonObject{{"email", "ANN@EXAMPLE.COM"}}}}}},
         changed + " | 10:00"},
        {{"its times",
          {},
          {{"start", QJsonObject{{"dateTime", "2024-03-11T14:00:00+09:00"}}},
           {"end", QJsonObject{{"dateTime", "2024-03-11T15:00:00+09:00"}}}}},
         changed + " | 14:00"},
    };
    const CalendarInfo local = grantedLocalCalendar();
    const CalendarInfo google = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    const QDate first(2024, 3, 4);
    const QDate movedFirst(2024, 3, 5);
    const QDate movedSecond(2024, 3, 12);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.own.name);
        // Removes every calendar file, whatever its name, so that no event of the previous row is
        // counted in this one.
        for (const QString& name : QDir(folder(local)).entryList({QStringLiteral("*.ics")})) {
            QFile::remove(folder(local) + QLatin1Char('/') + name);
        }
        putFile(local.id, QStringLiteral("meeting.ics"), localFile(row.own));
        for (const QJsonObject& stored : m_google.storedEvents(kA, kA)) {
            // Passes over records already cancelled and exceptions, which carry
            // `recurringEventId`; only a live series is deleted.
            if (!fake_google::isCancelled(stored) && !stored.contains("recurringEventId")) {
                m_google.deleteAsAnotherDevice(kA, kA, stored.value("id").toString());
            }
        }
        const QString seriesId = m_google.addEvent(kA, kA, googleSeries());
        // Google keeps a record of an occurrence only where something of it was changed.
        if (!row.own.googleFields.isEmpty()) {
            QJsonObject exception = row.own.googleFields;
            exception.insert("recurringEventId", seriesId);
            // Names the slot in the series, not the present start: the row with its own times has
            // start 14:00 but still 10:00 here.
            exception.insert("originalStartTime", QJsonObject{{"dateTime", "2024-03-11T10:00:00+09:00"}});
            m_google.addEvent(kA, kA, exception);
        }
        auto state = makeChangingState({local, google});
        awaitTask(state->refresh(true));

        for (const CalendarInfo& calendar : {local, google}) {
            SCOPED_TRACE(calendar.provider == CalendarProvider::google ? "Google" : "local file");
            // The first occurrence has nothing of its own in any row, so the draft begins with the
            // series' values.
            const std::optional<CalendarEvent> shown = occurrence(*state, calendar.id, first);
            ASSERT_TRUE(shown.has_value());
            EventDraft draft = draftFromEvent(*shown);
            draft.summary = QStringLiteral("Team sync");
            draft.description = QStringLiteral("New agenda");
            draft.location = QStringLiteral("Annex");
            draft.reminderMinutes = QList<qint64>{30};
            Attendee bob;
            bob.email = QStringLiteral("bob@example.com");
            // Added to the guests already there, so the series ends with Ann and Bob. The
            // occurrence that has Carol keeps its own list and does not gain Bob.
            draft.attendees.append(bob);
            // Start and end move together, which keeps the hour's length: 4 March 10:00-11:00
            // becomes 5 March 10:00-11:00.
            draft.start = draft.start.addDays(1);
            draft.end = draft.end.addDays(1);
            EXPECT_TRUE(
                awaitTask(state->updateEvent(*shown, draft, false, RepeatScope::allEvents, false)).wroteAll())
                << state->errorMessage.value().value_or(QString()).toStdString();
            // Loads the events again, so the checks below do not rest on what the state held
            // before the write.
            awaitTask(state->refresh(true));
            const std::optional<CalendarEvent> changedFirst = occurrence(*state, calendar.id, movedFirst);
            ASSERT_TRUE(changedFirst.has_value());
            EXPECT_EQ(describe(*changedFirst), changed + " | 10:00") << "the series";
            // Looked up on 12 March, so finding it also shows that the occurrence moved with the
            // series. In the row with its own times it moves by the day and keeps 14:00.
            const std::optional<CalendarEvent> changedSecond = occurrence(*state, calendar.id, movedSecond);
            ASSERT_TRUE(changedSecond.has_value());
            EXPECT_EQ(describe(*changedSecond), row.second);
            // Expected on 5, 12 and 19 March. An override that lost its link to the series would
            // appear beside the regular occurrence and make four.
            EXPECT_EQ(
                std::count_if(state->events->cbegin(), state->events->cend(),
                              [&](const CalendarEvent& event) { return event.calendarId == calendar.id; }),
                3)
                << "each occurrence once";
        }
        // The local file keeps the lines that say what the rule asks as they were written.
        const QByteArray text = filesText(local.id);
        if (row.own.name == QByteArrayLiteral("its place")) {
            EXPECT_TRUE(text.contains("LOCATION;LANGUAGE=en:Room 7")) << text.constData();
        }
        // `describe` lower-cases addresses, so only the file's text can show that the capitals
        // were kept.
        if (row.own.name == QByteArrayLiteral("the series' guest in capitals")) {
            EXPECT_TRUE(text.contains("ATTENDEE;CN=Ann;PARTSTAT=ACCEPTED:mailto:ANN@EXAMPLE.COM"))
                << text.constData();
        }
    }
}

}  // namespace

}  // namespace occurrence_own_fields_test
