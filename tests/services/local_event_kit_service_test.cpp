// The calendar service over a real local store: access, calendars and sources, events with their alarms
// and guests, all-day days, writes with each span and the errors of writes that would go nowhere.
#include "services/local_event_kit_service.h"

#include "local_store_service_fixture.h"
#include "platform/calendar_store_error.h"
#include "support/await_task.h"
#include "support/event_builder.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QHash>

#include <algorithm>

namespace local_event_kit_service_test {

namespace {

// Runs the service over stores that share one folder. Tests also put calendar files straight into
// that folder, which covers data from other tools as well as what the service writes itself.
class LocalEventKitServiceTest : public LocalStoreServiceTest {
protected:
    LocalEventKitService& service() { return *m_service; }

    // A restart: a new service and store over the same folder.
    void reopen() { m_service = std::make_unique<LocalEventKitService>(newStore()); }

    // Grants access and returns the default calendar's identifier.
    QString grantedCalendar() {
        // The first grant in an empty folder creates the default calendar. Call this before adding
        // calendars, as it expects to find exactly one.
        EXPECT_TRUE(QCoro::waitFor(service().requestAccess()));
        const QList<CalendarInfo> calendars = awaitTask(service().calendars());
        EXPECT_EQ(calendars.size(), 1);
        // An empty list gives an empty identifier, because first() on an empty list is not
        // allowed.
        return calendars.isEmpty() ? QString() : calendars.first().id;
    }

    // Sorted by start so that tests can pick events by index. Events that start together have no
    // fixed order here, and the order of the service is hidden, so tests of that order call
    // events() directly.
    QList<CalendarEvent> eventsIn(const QString& calendarId, const QDateTime& from, const QDateTime& to) {
        QList<CalendarEvent> found = awaitTask(service().events({calendarId}, from, to));
        std::sort(found.begin(), found.end(),
                  [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
        return found;
    }

    static QStringList summaries(const QList<CalendarEvent>& events) {
        QStringList found;
        for (const CalendarEvent& event : events) {
            found.append(event.summary);
        }
        return found;
    }

    // Six weekly occurrences on Mondays at 10:00 Tokyo from 2024-03-04, written by another tool.
    QList<CalendarEvent> weeklySeries(const QString& calendarId) {
        // Putting the file again under the same name gives the same series, so a test may call
        // this more than once. The last occurrence is on April 8, well inside the range read
        // below.
        putFile(calendarId, QStringLiteral("weekly.ics"),
                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
                "BEGIN:VEVENT\r\nUID:weekly-1@example.com\r\nDTSTAMP:20240101T000000Z\r\n"
                "DTSTART;TZID=Asia/Tokyo:20240304T100000\r\nDTEND;TZID=Asia/Tokyo:20240304T110000\r\n"
                "RRULE:FREQ=WEEKLY;COUNT=6\r\nSUMMARY:Standup\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        return eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 5, 1));
    }

    // Initialised after the base class, whose newStore() it calls. Each test gets its own service.
    std::unique_ptr<LocalEventKitService> m_service = std::make_unique<LocalEventKitService>(newStore());
};

// The event file is there from the start, so the empty results before the grant come from the
// missing access and not from an empty store.
TEST_F(LocalEventKitServiceTest, WithoutFullAccessReadsAreEmptyAndAccessSurvivesARestart) {
    makeCollection(QStringLiteral("other"));
    putFile(QStringLiteral("other"), QStringLiteral("a.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:20240305T010000Z\r\n"
            "DTEND:20240305T020000Z\r\nSUMMARY:A\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    EXPECT_EQ(service().eventAuthorizationStatus(), StoreAccessStatus::notDetermined);
    EXPECT_TRUE(awaitTask(service().calendars()).isEmpty());
    EXPECT_TRUE(service().sources().isEmpty());
    EXPECT_TRUE(awaitTask(service().events({QStringLiteral("other")}, tokyo(2024, 3, 1), tokyo(2024, 4, 1)))
                    .isEmpty());

    EXPECT_TRUE(QCoro::waitFor(service().requestAccess()));
    // The new service and store share nothing in memory with the old ones, so the access seen next
    // must have been kept on disk.
    reopen();
    EXPECT_EQ(service().eventAuthorizationStatus(), StoreAccessStatus::fullAccess);
    EXPECT_EQ(eventsIn(QStringLiteral("other"), tokyo(2024, 3, 1), tokyo(2024, 4, 1)).size(), 1);
}

TEST_F(LocalEventKitServiceTest, CalendarsAndSourcesOfTheStore) {
    const QString defaultId = grantedCalendar();
    // Given without "#" and in small letters; it must read back as "#33B679".
    service().createCalendar(QStringLiteral("Garden"), VdirCalendarStore::sourceId(),
                             QStringLiteral("33b679"));
    // A colour that cannot be read does not stop the creation: the calendar is made and simply has
    // no colour.
    service().createCalendar(QStringLiteral("Plain"), VdirCalendarStore::sourceId(), QStringLiteral("#abc"));
    makeCollection(QStringLiteral("synced"), "#1a2B3cff\n");  // vdirsyncer's #RRGGBBAA

    const QList<CalendarInfo> calendars = awaitTask(service().calendars());
    // The default calendar, Garden, Plain and synced.
    ASSERT_EQ(calendars.size(), 4);
    // Only for titles known to exist, since the iterator found is dereferenced directly.
    auto named = [&](const QString& summary) {
        return *std::find_if(calendars.cbegin(), calendars.cend(),
                             [&](const CalendarInfo& calendar) { return calendar.summary == summary; });
    };
    for (const CalendarInfo& calendar : calendars) {
        // Local calendars have no mail address, so the title of their source stands in this field.
        EXPECT_EQ(calendar.accountEmail, QStringLiteral("このコンピュータ"));
        EXPECT_FALSE(calendar.primary);
        EXPECT_TRUE(calendar.selected);
        EXPECT_EQ(calendar.provider, CalendarProvider::eventKit);
        EXPECT_TRUE(calendar.isMutable);
        EXPECT_EQ(calendar.eventKitSourceKind, EventKitSourceKind::onThisMac);
        EXPECT_EQ(calendar.accessRole, std::nullopt);
    }
    EXPECT_EQ(named(QStringLiteral("Garden")).backgroundColorHex, QStringLiteral("#33B679"));
    EXPECT_EQ(named(QStringLiteral("Plain")).backgroundColorHex, std::nullopt)
        << "three digits give no colour";
    // The last two digits are the alpha part and are dropped, the line end is ignored and the
    // letters become capitals.
    EXPECT_EQ(named(QStringLiteral("synced")).backgroundColorHex, QStringLiteral("#1A2B3C"));
    EXPECT_TRUE(std::any_of(calendars.cbegin(), calendars.cend(),
                            [&](const CalendarInfo& calendar) { return calendar.id == defaultId; }));

    EXPECT_EQ(service().sources(),
              (QList<EventKitSource>{{VdirCalendarStore::sourceId(), QStringLiteral("このコンピュータ"),
                                      EventKitSourceKind::onThisMac}}))
        << "four calendars of one source give one source";
}

TEST_F(LocalEventKitServiceTest, AStoreWhoseCalendarsWereAllDeletedKeepsItsSource) {
    const QString only = grantedCalendar();
    // Removes the folder behind the back of the service, so the next read has to notice it from
    // the disk.
    ASSERT_TRUE(QDir(root() + QLatin1Char('/') + only).removeRecursively());

    EXPECT_TRUE(awaitTask(service().calendars()).isEmpty());
    // Sources therefore cannot be derived from the calendars alone, because an empty list of
    // calendars would then give no source.
    EXPECT_EQ(service().sources(),
              (QList<EventKitSource>{{VdirCalendarStore::sourceId(), QStringLiteral("このコンピュータ"),
                                      EventKitSourceKind::onThisMac}}))
        << "the first new calendar needs a place to go";
}

TEST_F(LocalEventKitServiceTest, CreatingACalendarInAnUnknownSourceMakesNothing) {
    (void)grantedCalendar();
    // The error text depends on the language, so it is fixed before the text is compared.
    useLanguage(QStringLiteral("en"));
    // An identifier that matches no source and an absent one must end in the same error.
    for (const std::optional<QString>& source :
         {std::optional<QString>(QStringLiteral("icloud")), std::optional<QString>()}) {
        try {
            service().createCalendar(QStringLiteral("Lost"), source, QStringLiteral("#112233"));
            // Reached only when the call returns normally, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const CalendarStoreError& error) {
            EXPECT_EQ(error.kind(), CalendarStoreError::Kind::sourceNotFound);
            EXPECT_EQ(error.description(), QStringLiteral("There is no source to add the calendar to."));
        }
    }
    // Just the default calendar: neither failed attempt left a folder behind that would be read as
    // a calendar.
    EXPECT_EQ(awaitTask(service().calendars()).size(), 1);
}

// One file covers the conversion of an event: its plain fields, alarms of several kinds and guests
// with several roles and answers. A second event without a title or a usable alarm covers the
// fallbacks.
TEST_F(LocalEventKitServiceTest, EventsCarryTheirCalendarAlarmsAndGuests) {
    const QString calendarId = grantedCalendar();
    makeCollection(QStringLiteral("team"), "#FF8000");
    putFile(QStringLiteral("team"), QStringLiteral("review.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
            "BEGIN:VEVENT\r\nUID:review@example.com\r\nDTSTAMP:20240101T000000Z\r\n"
            "DTSTART:20240305T010000Z\r\nDTEND:20240305T020000Z\r\nSUMMARY:Review\r\n"
            "DESCRIPTION:Agenda\r\nLOCATION:4F\r\nURL:https://example.com/r?x=1\r\n"
            "ORGANIZER;CN=Boss:mailto:boss@example.com\r\n"
            "ATTENDEE;CN=Boss;ROLE=CHAIR;PARTSTAT=ACCEPTED:mailto:boss@example.com\r\n"
            "ATTENDEE;ROLE=OPT-PARTICIPANT;PARTSTAT=TENTATIVE:mailto:ann@example.com\r\n"
            "ATTENDEE;PARTSTAT=DECLINED:MAILTO:bob@example.com\r\n"
            "ATTENDEE;PARTSTAT=DELEGATED:mailto:carol@example.com\r\n"
            "ATTENDEE;CN=Room:urn:uuid:room-4f\r\n"
            "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
            "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
            "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:PT5M\r\nEND:VALARM\r\n"
            "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT90S\r\nEND:VALARM\r\n"
            "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER;VALUE=DATE-TIME:20240304T000000Z\r\nEND:VALARM\r\n"
            "END:VEVENT\r\n"
            "BEGIN:VEVENT\r\nUID:fixed-alarm@example.com\r\nDTSTAMP:20240101T000000Z\r\n"
            "DTSTART:20240306T010000Z\r\nDTEND:20240306T020000Z\r\n"
            "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER;VALUE=DATE-TIME:20240305T000000Z\r\nEND:VALARM\r\n"
            "END:VEVENT\r\n"
            "END:VCALENDAR\r\n");

    // Sets the language for the title given to the event that has none.
    useLanguage(QStringLiteral("en"));
    // An unknown calendar gives no events instead of an error, and an empty list of calendars
    // means none, not all of them.
    EXPECT_TRUE(awaitTask(service().events({QStringLiteral("nowhere")}, tokyo(2024, 3, 1), tokyo(2024, 4, 1)))
                    .isEmpty());
    EXPECT_TRUE(awaitTask(service().events({}, tokyo(2024, 3, 1), tokyo(2024, 4, 1))).isEmpty());
    EXPECT_TRUE(eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1)).isEmpty()) << "other calendar";

    const QList<CalendarEvent> events =
        eventsIn(QStringLiteral("team"), tokyo(2024, 3, 1), tokyo(2024, 4, 1));
    ASSERT_EQ(events.size(), 2);
    const CalendarEvent& review = events[0];
    EXPECT_FALSE(review.id.isEmpty());
    EXPECT_EQ(review.calendarId, QStringLiteral("team"));
    EXPECT_EQ(review.accountEmail, QStringLiteral("このコンピュータ")) << "the same as the calendar's key";
    EXPECT_EQ(review.summary, QStringLiteral("Review"));
    EXPECT_EQ(review.description, QStringLiteral("Agenda"));
    EXPECT_EQ(review.location, QStringLiteral("4F"));
    EXPECT_EQ(review.start, QDateTime(QDate(2024, 3, 5), QTime(1, 0), Qt::UTC));
    EXPECT_EQ(review.end, QDateTime(QDate(2024, 3, 5), QTime(2, 0), Qt::UTC));
    EXPECT_FALSE(review.isAllDay);
    EXPECT_EQ(review.htmlLink, QStringLiteral("https://example.com/r?x=1"));
    EXPECT_EQ(review.colorHex, QStringLiteral("#FF8000"));
    EXPECT_EQ(review.recurringEventId, std::nullopt);
    // Of the five alarms, the two at -PT15M merge into 15, and -PT90S is 1.5 minutes, cut to 1.
    // The fixed time lies 25 hours before the start but is not turned into 1500 minutes. The
    // result is in ascending order.
    EXPECT_EQ(review.reminderMinutes, (QList<qint64>{1, 15}))
        << "repeats once, after the start and at a fixed time give none, 90 s before gives 1";
    EXPECT_EQ(review.conferenceUrl, std::nullopt);
    EXPECT_EQ(review.provider, CalendarProvider::eventKit);
    // Guests keep the order of the file. The last flag is set only for the address that ORGANIZER
    // names. DELEGATED has no answer of its own in the service and reads as needsAction.
    EXPECT_EQ(review.attendees, (QList<Attendee>{
                                    {QStringLiteral("boss@example.com"), QStringLiteral("Boss"),
                                     AttendeeResponse::accepted, false, false, true},
                                    // OPT-PARTICIPANT: an optional guest.
                                    {QStringLiteral("ann@example.com"), std::nullopt,
                                     AttendeeResponse::tentative, true, false, false},
                                    // "MAILTO:" in capitals is not the prefix that is removed.
                                    {QStringLiteral("MAILTO:bob@example.com"), std::nullopt,
                                     AttendeeResponse::declined, false, false, false},
                                    {QStringLiteral("carol@example.com"), std::nullopt,
                                     AttendeeResponse::needsAction, false, false, false},
                                }))
        << "the room has no address with @";

    EXPECT_EQ(events[1].summary, QStringLiteral("(No title)"));
    EXPECT_EQ(events[1].reminderMinutes, std::nullopt) << "only an alarm at a fixed time";
    EXPECT_TRUE(events[1].attendees.isEmpty());
    useLanguage(QStringLiteral("ja"));
    // The same file gives another title now: the fallback is chosen when the event is read and is
    // not stored with it.
    EXPECT_EQ(eventsIn(QStringLiteral("team"), tokyo(2024, 3, 6), tokyo(2024, 3, 7)).value(0).summary,
              QStringLiteral("(タイトルなし)"));
}

// Two conventions for the end of an all-day event meet here. A draft names the last day itself,
// while a stored or read event ends at the midnight after it. Every conversion between them moves
// the end by one day, and the test checks that a round trip cancels out.
TEST_F(LocalEventKitServiceTest, AllDayEventsKeepTheirDaysThroughWritesAndReads) {
    const QString calendarId = grantedCalendar();
    EventDraft draft = timedDraft(QStringLiteral("Trip"), tokyo(2024, 3, 5), tokyo(2024, 3, 7));
    draft.isAllDay = true;  // the 5th to the 7th, last day inclusive
    // The draft ends on the 7th, so the event has to cover the 5th, 6th and 7th.
    const QString id = awaitTask(service().createEvent(draft, calendarId));
    EXPECT_FALSE(id.isEmpty());

    QList<CalendarEvent> events = eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].id, id);
    EXPECT_TRUE(events[0].isAllDay);
    EXPECT_EQ(events[0].start, tokyo(2024, 3, 5));
    EXPECT_EQ(events[0].end, tokyo(2024, 3, 8)) << "the midnight after the last day";
    // In iCalendar a DTEND is exclusive, so a last day of the 7th is written as the 8th.
    EXPECT_TRUE(filesText(calendarId).contains("DTEND;VALUE=DATE:20240308"));

    // Written back unchanged, the way undo and the editor make a draft from a stored event.
    awaitTask(service().updateEvent(id, draftFromEvent(events[0]), StoreSpan::thisEvent, std::nullopt));
    events = eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].start, tokyo(2024, 3, 5));
    EXPECT_EQ(events[0].end, tokyo(2024, 3, 8));

    // A one-day event whose draft ends late on its only day.
    EventDraft oneDay =
        timedDraft(QStringLiteral("Holiday"), tokyo(2024, 3, 20), tokyo(2024, 3, 20, 23, 59, 59));
    // Only the date of the end counts: 23:59:59 on the 20th still means the 20th as the last day,
    // so the event ends at midnight on the 21st.
    oneDay.isAllDay = true;
    const QString holiday = awaitTask(service().createEvent(oneDay, calendarId));
    // This narrow range leaves out the trip from above.
    events = eventsIn(calendarId, tokyo(2024, 3, 20), tokyo(2024, 3, 21));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].id, holiday);
    EXPECT_EQ(events[0].end, tokyo(2024, 3, 21));
}

// In a draft, absent reminders and an empty list differ. Absent means that the draft says nothing
// about alerts or asks for the calendar's default, depending on the previous draft passed along;
// an empty list means no alerts at all.
TEST_F(LocalEventKitServiceTest, AlertsOfADraft) {
    const QString calendarId = grantedCalendar();
    EventDraft draft = timedDraft(QStringLiteral("Call"), tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11));
    // Given out of order to show that they are read back sorted. Zero is a real alert, at the
    // start itself, and not a sign for none.
    draft.reminderMinutes = QList<qint64>{10, 0};
    const QString id = awaitTask(service().createEvent(draft, calendarId));
    // Reads through the service on each call, so each check sees what is stored at that moment.
    auto minutes = [&] {
        return eventsIn(calendarId, tokyo(2024, 3, 5), tokyo(2024, 3, 6)).value(0).reminderMinutes;
    };
    EXPECT_EQ(minutes(), (QList<qint64>{0, 10}));
    EXPECT_TRUE(filesText(calendarId).contains("TRIGGER:-PT10M"));

    draft.summary = QStringLiteral("Call again");
    // With no previous draft to compare with, the service cannot tell that the alerts were
    // changed, so it leaves them alone.
    draft.reminderMinutes = std::nullopt;
    awaitTask(service().updateEvent(id, draft, StoreSpan::thisEvent, std::nullopt));
    EXPECT_EQ(minutes(), (QList<qint64>{0, 10})) << "absent keeps the alarms";

    draft.reminderMinutes = QList<qint64>{};
    awaitTask(service().updateEvent(id, draft, StoreSpan::thisEvent, std::nullopt));
    EXPECT_EQ(minutes(), QList<qint64>{}) << "an empty list removes them and reads back as no alerts";
    // The old alarms are gone, and the mark that takes their place has no trigger relative to the
    // start that could be taken for an alert.
    EXPECT_FALSE(filesText(calendarId).contains("TRIGGER:-PT"));
    EXPECT_EQ(filesText(calendarId).count("BEGIN:VALARM\r\nACTION:NONE\r\n"), 1);

    // Repeats the same write, since adding a mark on each save would let the file grow.
    awaitTask(service().updateEvent(id, draft, StoreSpan::thisEvent, std::nullopt));
    EXPECT_EQ(filesText(calendarId).count("ACTION:NONE"), 1) << "said once";

    // The calendar's default chosen in the editor over no alerts.
    const CalendarEvent shown = eventsIn(calendarId, tokyo(2024, 3, 5), tokyo(2024, 3, 6)).value(0);
    draft.reminderMinutes = std::nullopt;
    // The previous draft makes the difference: its list was empty and the new one is absent, so
    // the user has moved from no alerts to the default. The mark has to go, or the event would
    // still read as having no alerts.
    awaitTask(service().updateEvent(id, draft, StoreSpan::thisEvent, draftFromEvent(shown)));
    EXPECT_EQ(minutes(), std::nullopt);
    EXPECT_FALSE(filesText(calendarId).contains("VALARM"));

    EventDraft quiet = timedDraft(QStringLiteral("Quiet"), tokyo(2024, 3, 7, 10), tokyo(2024, 3, 7, 11));
    quiet.reminderMinutes = QList<qint64>{};
    const QString quietId = awaitTask(service().createEvent(quiet, calendarId));
    // The range covers the 7th only, which keeps the event from the first part of the test out.
    const auto quietShown = [&] {
        return eventsIn(calendarId, tokyo(2024, 3, 7), tokyo(2024, 3, 8)).value(0);
    };
    EXPECT_EQ(quietShown().id, quietId);
    EXPECT_EQ(quietShown().reminderMinutes, QList<qint64>{}) << "a new event without alerts";
    const CalendarEvent before = quietShown();
    quiet.reminderMinutes = QList<qint64>{5};
    awaitTask(service().updateEvent(quietId, quiet, StoreSpan::thisEvent, draftFromEvent(before)));
    EXPECT_EQ(quietShown().reminderMinutes, QList<qint64>{5});
    // This looks through all files of the calendar. The other event lost its mark earlier, so a
    // match could only come from this one.
    EXPECT_FALSE(filesText(calendarId).contains("ACTION:NONE")) << "an alert takes the mark away";
}

// An alarm of action NONE never goes off, whatever its trigger; without another alarm it says the event
// has no alerts. An event without any alarm still has the calendar's default.
TEST_F(LocalEventKitServiceTest, AnAlarmOfActionNoneMarksAnEventWithoutAlerts) {
    const QString calendarId = grantedCalendar();
    // Uses the identifier as the title too, so that the results can be looked up by name. The day
    // is two digits of March 2024.
    const auto event = [](const char* uid, const char* day, const QByteArray& alarms) {
        return QByteArray("BEGIN:VEVENT\r\nUID:") + uid + "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:202403" +
               day + "T010000Z\r\nDTEND:202403" + day + "T020000Z\r\nSUMMARY:" + uid + "\r\n" + alarms +
               "END:VEVENT\r\n";
    };
    // Four cases: a mark with a fixed time, a mark in small letters with a relative trigger, a
    // mark beside a real alarm, and no alarm at all.
    putFile(calendarId, QStringLiteral("marks.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n" +
                event("apple", "05",
                      "BEGIN:VALARM\r\nACTION:NONE\r\nTRIGGER;VALUE=DATE-TIME:19760401T005545Z\r\n"
                      "END:VALARM\r\n") +
                event("relative", "06", "BEGIN:VALARM\r\nACTION:none\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n") +
                event("beside", "07",
                      "BEGIN:VALARM\r\nACTION:NONE\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
                      "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n") +
                event("plain", "08", {}) + "END:VCALENDAR\r\n");
    // Keeps the optional itself as the value, because an empty list and nullopt mean different
    // things here.
    QHash<QString, std::optional<QList<qint64>>> minutes;
    for (const CalendarEvent& read : eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1))) {
        minutes.insert(read.summary, read.reminderMinutes);
    }
    EXPECT_EQ(minutes.value(QStringLiteral("apple")), QList<qint64>{});
    EXPECT_EQ(minutes.value(QStringLiteral("relative")), QList<qint64>{}) << "never fifteen minutes before";
    // The real alarm counts and the mark beside it has no effect: neither 15 nor an empty result.
    EXPECT_EQ(minutes.value(QStringLiteral("beside")), QList<qint64>{5});
    // Needed before the next check: value() also gives nullopt for a missing key, so an event that
    // was never read would pass as one without alarms.
    EXPECT_TRUE(minutes.contains(QStringLiteral("plain")));
    EXPECT_EQ(minutes.value(QStringLiteral("plain")), std::nullopt);
}

TEST_F(LocalEventKitServiceTest, NotesAndPlaceOfADraftAreSetAndCleared) {
    const QString calendarId = grantedCalendar();
    EventDraft draft = timedDraft(QStringLiteral("Lunch"), tokyo(2024, 3, 5, 12), tokyo(2024, 3, 5, 13));
    draft.description = QStringLiteral("with Ann");
    draft.location = QStringLiteral("Cafe");
    const QString id = awaitTask(service().createEvent(draft, calendarId));
    CalendarEvent read = eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1)).value(0);
    EXPECT_EQ(read.description, QStringLiteral("with Ann"));
    EXPECT_EQ(read.location, QStringLiteral("Cafe"));

    // Unlike absent reminders, absent notes and an absent place are not kept: they clear what is
    // stored.
    draft.description = std::nullopt;
    draft.location = std::nullopt;
    // The time changes in the same write. The count below shows that the event was moved and no
    // second one was left on the old day.
    draft.start = tokyo(2024, 3, 6, 12);
    draft.end = tokyo(2024, 3, 6, 14);
    awaitTask(service().updateEvent(id, draft, StoreSpan::thisEvent, std::nullopt));
    const QList<CalendarEvent> events = eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].description, std::nullopt);
    EXPECT_EQ(events[0].location, std::nullopt);
    EXPECT_EQ(events[0].start, tokyo(2024, 3, 6, 12));
    EXPECT_EQ(events[0].end, tokyo(2024, 3, 6, 14));
}

// Each occurrence needs an identifier of its own, or an edit could not say which one it means,
// while recurringEventId ties the six together.
TEST_F(LocalEventKitServiceTest, OccurrencesOfASeriesHaveTheirOwnIdentifiers) {
    const QString calendarId = grantedCalendar();
    const QList<CalendarEvent> series = weeklySeries(calendarId);
    ASSERT_EQ(series.size(), 6);
    QStringList ids;
    for (const CalendarEvent& occurrence : series) {
        ids.append(occurrence.id);
        EXPECT_TRUE(occurrence.recurringEventId.has_value());
        EXPECT_EQ(occurrence.recurringEventId, series[0].recurringEventId);
    }
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 6);
    // weeklySeries() puts the file again before it reads, so the identifiers compared next also
    // survive a rewrite with the same content.
    EXPECT_EQ(summaries(weeklySeries(calendarId)), summaries(series));
    EXPECT_EQ(weeklySeries(calendarId)[3].id, series[3].id) << "stable across reads";
}

// A read converts what the occurrences of a series share once and moves the rest out of the store's
// records: every event must still be what its occurrence gives when converted alone, and the occurrences of
// one series hold their guests, alerts and link once.
TEST_F(LocalEventKitServiceTest, AReadConvertsEachSeriesOnceAndEveryOccurrenceAsAlone) {
    grantedCalendar();
    makeCollection(QStringLiteral("team"), "#3366CC");
    // The series and the single event use the same guest text. Equal values are required of both,
    // but the checks on shared storage below cover the series only.
    const QByteArray guests =
        "ATTENDEE;CN=Ann;PARTSTAT=ACCEPTED:mailto:ann@example.com\r\n"
        "ATTENDEE;ROLE=OPT-PARTICIPANT:mailto:bob@example.com\r\n";
    const QByteArray alarm = "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT10M\r\nEND:VALARM\r\n";
    putFile(QStringLiteral("team"), QStringLiteral("mixed.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
            // A daily series with guests, an alert and a link; its third occurrence changed on its own
            // (other guests, no alert, no link, no title).
            "BEGIN:VEVENT\r\nUID:daily@example.com\r\nDTSTAMP:20240101T000000Z\r\n"
            "DTSTART:20240304T010000Z\r\nDTEND:20240304T020000Z\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
            "SUMMARY:Daily\r\nURL:https://example.com/daily\r\n" +
                guests + alarm +
                "END:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:daily@example.com\r\nDTSTAMP:20240101T000000Z\r\n"
                "RECURRENCE-ID:20240306T010000Z\r\nDTSTART:20240306T030000Z\r\nDTEND:20240306T040000Z\r\n"
                "ATTENDEE:mailto:carol@example.com\r\nEND:VEVENT\r\n"
                // A single event between the series, with the same guests written again.
                "BEGIN:VEVENT\r\nUID:single@example.com\r\nDTSTAMP:20240101T000000Z\r\n"
                "DTSTART:20240305T050000Z\r\nDTEND:20240305T060000Z\r\nSUMMARY:Single\r\n" +
                guests +
                "END:VEVENT\r\n"
                // A weekly series without title, link or guests, and another link.
                "BEGIN:VEVENT\r\nUID:weekly@example.com\r\nDTSTAMP:20240101T000000Z\r\n"
                "DTSTART:20240304T070000Z\r\nDTEND:20240304T080000Z\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\n" +
                alarm +
                "END:VEVENT\r\n"
                "BEGIN:VEVENT\r\nUID:linked@example.com\r\nDTSTAMP:20240101T000000Z\r\n"
                "DTSTART:20240304T090000Z\r\nDTEND:20240304T100000Z\r\nRRULE:FREQ=DAILY;COUNT=2\r\n"
                "SUMMARY:Linked\r\nURL:https://example.com/other\r\nEND:VEVENT\r\n"
                "END:VCALENDAR\r\n");
    // Set before either conversion, because untitled events take their title from the current
    // language, and the two lists must agree on it.
    useLanguage(QStringLiteral("en"));

    // Calls the service directly instead of eventsIn(), which would sort the events and hide the
    // order they came in.
    const QList<CalendarEvent> read =
        awaitTask(service().events({QStringLiteral("team")}, tokyo(2024, 3, 1), tokyo(2024, 4, 1)));
    // A second store over the same folder supplies the raw occurrences. Converting them one at a
    // time gives the expected values without the sharing done by a full read.
    const auto store = newStore();
    const StoreCalendar team = [&] {
        for (const StoreCalendar& calendar : store->eventCalendars()) {
            if (calendar.id == QStringLiteral("team")) {
                return calendar;
            }
        }
        // If the calendar were missing, this empty one would make the comparison of the events
        // fail.
        return StoreCalendar();
    }();
    QList<CalendarEvent> alone;
    for (const StoreEvent& occurrence :
         store->events({QStringLiteral("team")}, tokyo(2024, 3, 1), tokyo(2024, 4, 1))) {
        alone.append(LocalEventKitService::calendarEvent(occurrence, team));
    }
    // Start and then identifier give both lists the same order, however their sources returned
    // them.
    const auto byStartAndId = [](const CalendarEvent& a, const CalendarEvent& b) {
        return std::tie(a.start, a.id) < std::tie(b.start, b.id);
    };
    std::stable_sort(alone.begin(), alone.end(), byStartAndId);
    // Five daily occurrences with the changed one, one single event, three weekly and two linked
    // ones.
    ASSERT_EQ(read.size(), 11);
    // The order is checked on the list as it was returned, before a sorted copy is made for the
    // comparison of values.
    EXPECT_TRUE(
        std::is_sorted(read.cbegin(), read.cend(),
                       [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; }));
    QList<CalendarEvent> readSorted = read;
    std::stable_sort(readSorted.begin(), readSorted.end(), byStartAndId);
    EXPECT_EQ(readSorted, alone);

    QList<CalendarEvent> daily;
    for (const CalendarEvent& event : read) {
        if (event.summary == QStringLiteral("Daily")) {
            daily.append(event);
        }
    }
    ASSERT_EQ(daily.size(), 4) << "the changed occurrence has no title";
    for (const CalendarEvent& occurrence : daily) {
        EXPECT_EQ(occurrence.attendees.size(), 2);
        // Compares addresses, not contents: equal guests in separate buffers would fail.
        // constData() is used because data() would detach the list and break the sharing under
        // test.
        EXPECT_EQ(occurrence.attendees.constData(), daily[0].attendees.constData()) << "the guests held once";
        EXPECT_EQ(occurrence.reminderMinutes->constData(), daily[0].reminderMinutes->constData());
        EXPECT_TRUE(occurrence.htmlLink->isSharedWith(*daily[0].htmlLink));
    }
    // Found by its start, as it has no title: the change moved it from 01:00 to 03:00 UTC on March
    // 6.
    const auto changed = std::find_if(read.cbegin(), read.cend(), [](const CalendarEvent& event) {
        return event.start == QDateTime(QDate(2024, 3, 6), QTime(3, 0), Qt::UTC);
    });
    ASSERT_NE(changed, read.cend());
    // Nothing is taken over from the series. The changed occurrence leaves out the title, link and
    // alarm, so it has none of them although the series does.
    EXPECT_EQ(changed->summary, QStringLiteral("(No title)"));
    EXPECT_EQ(changed->attendees.value(0).email, QStringLiteral("carol@example.com"));
    EXPECT_EQ(changed->htmlLink, std::nullopt);
    EXPECT_EQ(changed->reminderMinutes, std::nullopt);
}

// A long read is gathered in parts and sorted across them: thousands of occurrences written out of order,
// many starting together, come in order of start, ties in the store's order, each the same as alone.
TEST_F(LocalEventKitServiceTest, AReadOfThousandsOfOccurrencesComesSortedAndWhole) {
    const QString calendarId = grantedCalendar();
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n";
    const QDateTime first(QDate(2024, 3, 4), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < 2600; ++i) {
        // Spreads the starts over 1700 slots of ten minutes, out of order. For i = 1, 7919 % 1700
        // is 1119, which is March 11 at 18:30 UTC. As 7919 and 1700 share no factor, the first
        // 1700 events fill each slot once and the other 900 start together with an earlier one.
        const QDateTime start = first.addSecs(qint64((i * 7919) % 1700) * 600);
        text += "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(i) + "\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:" +
                start.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toUtf8() + "\r\nDURATION:PT30M\r\n" +
                (i % 3 == 0 ? QByteArray() : "SUMMARY:Event " + QByteArray::number(i) + "\r\n") +
                "END:VEVENT\r\n";
    }
    // Two hundred occurrences on full hours fall on slots already in use, so up to three events
    // start together, from a series as well as from single events.
    text +=
        "BEGIN:VEVENT\r\nUID:hourly\r\nDTSTAMP:20240101T000000Z\r\nDTSTART:20240304T000000Z\r\n"
        "DURATION:PT10M\r\nRRULE:FREQ=HOURLY;COUNT=200\r\nSUMMARY:Hourly\r\nEND:VEVENT\r\n";
    putFile(calendarId, QStringLiteral("many.ics"), text + "END:VCALENDAR\r\n");
    const QDateTime from = tokyo(2024, 3, 1);
    const QDateTime to = tokyo(2024, 4, 1);

    const QList<CalendarEvent> read = awaitTask(service().events({calendarId}, from, to));
    const auto store = newStore();
    const StoreCalendar calendar = store->eventCalendars().value(0);
    // Makes sure that the list below is converted with the calendar that was read.
    ASSERT_EQ(calendar.id, calendarId);
    QList<CalendarEvent> alone;
    for (const StoreEvent& occurrence : store->events({calendarId}, from, to)) {
        alone.append(LocalEventKitService::calendarEvent(occurrence, calendar));
    }
    // The sort must be stable and compare the start alone: ties then stay in the order of the
    // store, which is the order the read has to give.
    std::stable_sort(alone.begin(), alone.end(),
                     [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
    // 2600 single events and 200 occurrences of the series. A part lost or read twice would show
    // here first.
    ASSERT_EQ(read.size(), 2800);
    EXPECT_EQ(read, alone);
}

// Each repeat scope of the editor, through the span it maps to, on the third of six occurrences.
TEST_F(LocalEventKitServiceTest, UpdatesWithEachRepeatScope) {
    struct Case {
        int scope;
        QStringList titles;
        QList<int> startHours;  // Tokyo hour of each occurrence afterwards
    };
    const QString edited = QStringLiteral("Edited");
    const QString standup = QStringLiteral("Standup");
    // The third occurrence is edited each time. Scope 0 changes that one, scope 1 also those after
    // it, and scope 2 the two before it as well.
    const QList<Case> cases{
        {0, {standup, standup, edited, standup, standup, standup}, {10, 10, 11, 10, 10, 10}},
        {1, {standup, standup, edited, edited, edited, edited}, {10, 10, 11, 11, 11, 11}},
        {2, {edited, edited, edited, edited, edited, edited}, {11, 11, 11, 11, 11, 11}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.scope);
        // Each case needs an untouched series, so the folder is removed and made again. The
        // service is opened anew after that, and access is granted again, because both belonged to
        // the old folder.
        m_dir.remove();
        ASSERT_TRUE(QDir().mkpath(m_dir.path()));
        reopen();
        const QString calendarId = grantedCalendar();
        const QList<CalendarEvent> before = weeklySeries(calendarId);
        ASSERT_EQ(before.size(), 6);

        // Moves the occurrence from 10:00 to 11:00 and keeps its length of one hour.
        EventDraft draft = draftFromEvent(before[2]);
        draft.summary = edited;
        draft.start = before[2].start.addSecs(3600);
        draft.end = before[2].end.addSecs(3600);
        awaitTask(
            service().updateEvent(before[2].id, draft, storeSpanForRepeatScope(test.scope), std::nullopt));

        const QList<CalendarEvent> after = eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 5, 1));
        // Changing part of a series must neither drop occurrences nor leave the old ones beside
        // the edited ones.
        ASSERT_EQ(after.size(), 6);
        EXPECT_EQ(summaries(after), test.titles);
        for (qsizetype i = 0; i < after.size(); ++i) {
            // The dates stay weekly from March 4, so i = 4 is April 1. For the whole series, an
            // edit made on March 18 must shift the hour only and not move the first occurrence to
            // that day.
            const QDate day = QDate(2024, 3, 4).addDays(7 * i);
            EXPECT_EQ(after[i].start, tokyo(day.year(), day.month(), day.day(), test.startHours[i])) << i;
            EXPECT_EQ(after[i].end, after[i].start.addSecs(3600)) << i;
        }
    }
}

// All identifiers come from the first read and are used after earlier deletions, so they must keep
// pointing at the same occurrences while the series shrinks.
TEST_F(LocalEventKitServiceTest, DeletesWithEachSpan) {
    const QString calendarId = grantedCalendar();
    QList<CalendarEvent> series = weeklySeries(calendarId);
    ASSERT_EQ(series.size(), 6);

    awaitTask(service().deleteEvent(series[1].id, StoreSpan::thisEvent));
    QList<CalendarEvent> after = eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 5, 1));
    ASSERT_EQ(after.size(), 5);
    // The second place is now taken by what was the third occurrence, so only the chosen one is
    // gone.
    EXPECT_EQ(after[1].start, series[2].start);

    awaitTask(service().deleteEvent(series[1].id, StoreSpan::thisEvent));  // already gone: nothing to do
    EXPECT_EQ(eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 5, 1)).size(), 5);

    // Removes the fifth and sixth. With the second already gone, the first, third and fourth are
    // left.
    awaitTask(service().deleteEvent(series[4].id, StoreSpan::futureEvents));
    after = eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 5, 1));
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.last().start, series[3].start);

    // Any occurrence that is left can stand for the whole series, including those before it.
    awaitTask(service().deleteEvent(series[2].id, StoreSpan::allEvents));
    EXPECT_TRUE(eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 5, 1)).isEmpty());
    // Deleting a series that no longer exists ends quietly, as it does for a single occurrence.
    awaitTask(service().deleteEvent(series[2].id, StoreSpan::allEvents));
}

TEST_F(LocalEventKitServiceTest, MovingTakesTheEventToTheOtherCalendar) {
    const QString home = grantedCalendar();
    service().createCalendar(QStringLiteral("Work"), VdirCalendarStore::sourceId(),
                             QStringLiteral("#0B8043"));
    QString work;
    // Two calendars exist, so the one that is not the default is the new one.
    for (const CalendarInfo& calendar : awaitTask(service().calendars())) {
        work = calendar.id != home ? calendar.id : work;
    }
    const QString id = awaitTask(service().createEvent(
        timedDraft(QStringLiteral("Move me"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 10)), home));
    awaitTask(service().moveEvent(id, work));
    EXPECT_TRUE(eventsIn(home, tokyo(2024, 3, 1), tokyo(2024, 4, 1)).isEmpty());
    const QList<CalendarEvent> moved = eventsIn(work, tokyo(2024, 3, 1), tokyo(2024, 4, 1));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0].summary, QStringLiteral("Move me"));
    EXPECT_EQ(moved[0].calendarId, work);
    // The colour comes from the calendar that holds the event now and does not travel with it.
    EXPECT_EQ(moved[0].colorHex, QStringLiteral("#0B8043"));

    // Both calendars at once, in one read.
    EXPECT_EQ(awaitTask(service().events({home, work}, tokyo(2024, 3, 1), tokyo(2024, 4, 1))).size(), 1);
}

// Writes that would go nowhere say so instead of reporting success and losing the change.
TEST_F(LocalEventKitServiceTest, WritesToUnknownCalendarsOrEventsRaiseNotFound) {
    const QString calendarId = grantedCalendar();
    const EventDraft draft = timedDraft(QStringLiteral("Kept"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 10));
    const QString id = awaitTask(service().createEvent(draft, calendarId));
    useLanguage(QStringLiteral("en"));

    // Gives the kind of error raised, or nullopt when the write returned normally. Exceptions of
    // other types pass through and fail the test.
    auto kindOf = [](const std::function<void()>& write) -> std::optional<CalendarStoreError::Kind> {
        try {
            write();
        } catch (const CalendarStoreError& error) {
            return error.kind();
        }
        return std::nullopt;
    };
    using Kind = CalendarStoreError::Kind;
    EXPECT_EQ(kindOf([&] { (void)awaitTask(service().createEvent(draft, QStringLiteral("missing"))); }),
              Kind::calendarNotFound);
    EXPECT_EQ(kindOf([&] {
                  awaitTask(service().updateEvent(QStringLiteral("missing"), draft, StoreSpan::thisEvent,
                                                  std::nullopt));
              }),
              Kind::eventNotFound);
    EXPECT_EQ(kindOf([&] { awaitTask(service().moveEvent(QStringLiteral("missing"), calendarId)); }),
              Kind::eventNotFound);
    // The event exists here, so the error concerns the target. A name that climbs out of the
    // folder is treated like a calendar that does not exist.
    EXPECT_EQ(kindOf([&] { awaitTask(service().moveEvent(id, QStringLiteral("../missing"))); }),
              Kind::calendarNotFound);
    // Deleting is the exception: an event that is not there is already in the wanted state, so
    // nothing is raised.
    EXPECT_EQ(
        kindOf([&] { awaitTask(service().deleteEvent(QStringLiteral("missing"), StoreSpan::thisEvent)); }),
        std::nullopt);

    // The same call was shown above to raise, so this one checks only the text.
    try {
        (void)awaitTask(service().createEvent(draft, QStringLiteral("missing")));
    } catch (const CalendarStoreError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("The calendar could not be found."));
    }
    // The event is still in its calendar under its old identifier, so the failed move did not take
    // it away before finding that the target was missing.
    const QList<CalendarEvent> events = eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].id, id);
}

TEST(CalendarColorRule, ComponentsToHexText) {
    // Half of 255 becomes 128, which is 80 in hexadecimal; cutting would give 7F.
    EXPECT_EQ(calendarColorHex(QColor::fromRgbF(1.0, 0.5, 0.0)), QStringLiteral("#FF8000"))
        << "127.5 rounds up";
    EXPECT_EQ(calendarColorHex(QColor(0x1A, 0x2B, 0x3C, 0x80)), QStringLiteral("#1A2B3C")) << "alpha ignored";
    // A colour object that was never set is invalid and counts as no colour, where its components
    // alone would read as black.
    EXPECT_EQ(calendarColorHex(QColor()), std::nullopt);
    EXPECT_EQ(calendarColorHex(std::nullopt), std::nullopt);
}

// Exactly six hexadecimal digits are accepted, with at most one "#" before them. "0x33B6" has six
// characters too, but a number parser that allows the prefix would wrongly take it, and white
// space is not trimmed.
TEST(CalendarColorRule, HexTextOfANewCalendar) {
    const struct {
        const char* text;
        std::optional<QColor> color;
    } cases[] = {
        {"#33B679", QColor(0x33, 0xB6, 0x79)},
        {"33b679", QColor(0x33, 0xB6, 0x79)},
        {"#abc", std::nullopt},
        {"##33B679", std::nullopt},
        {"#33B67G", std::nullopt},
        {"0x33B6", std::nullopt},
        {" 33B679", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(calendarColorFromHex(QString::fromLatin1(test.text)), test.color) << test.text;
    }
}

// For most types the type alone decides here. A calDAV source is told apart by its title: "ICLOUD"
// counts as iCloud whatever the case of its letters, and another title gives an internet account.
TEST(EventKitSourceKinds, BySourceType) {
    const struct {
        StoreSourceType type;
        const char* title;
        EventKitSourceKind kind;
    } cases[] = {
        {StoreSourceType::local, "このコンピュータ", EventKitSourceKind::onThisMac},
        {StoreSourceType::exchange, "Office", EventKitSourceKind::internetAccount},
        {StoreSourceType::calDAV, "ICLOUD", EventKitSourceKind::iCloud},
        {StoreSourceType::calDAV, "Fastmail", EventKitSourceKind::internetAccount},
        {StoreSourceType::mobileMe, "Me", EventKitSourceKind::iCloud},
        {StoreSourceType::subscribed, "Feeds", EventKitSourceKind::subscribed},
        {StoreSourceType::birthdays, "Birthdays", EventKitSourceKind::birthdays},
    };
    for (const auto& test : cases) {
        // The titles are UTF-8 because the local one is Japanese; reading them as Latin-1 would
        // garble it.
        EXPECT_EQ(
            eventKitSourceKind(StoreSource{QStringLiteral("s"), QString::fromUtf8(test.title), test.type}),
            test.kind)
            << test.title;
    }
}

// Pins the numbers themselves: with two of them swapped, an edit meant for one occurrence would
// reach others.
TEST(RepeatScopes, MapToTheStoresSpans) {
    EXPECT_EQ(storeSpanForRepeatScope(0), StoreSpan::thisEvent);
    EXPECT_EQ(storeSpanForRepeatScope(1), StoreSpan::futureEvents);
    EXPECT_EQ(storeSpanForRepeatScope(2), StoreSpan::allEvents);
}

// Without a source there is no title to use as the account, so a fixed text takes its place and
// the kind stays absent.
TEST(CalendarWithoutSource, KeepsTheFixedAccountAndNoKindForItsEvents) {
    const StoreCalendar calendar{QStringLiteral("c"), QStringLiteral("Loose"), std::nullopt, false,
                                 std::nullopt};
    const CalendarInfo info = LocalEventKitService::calendarInfo(calendar);
    EXPECT_EQ(info.accountEmail, QStringLiteral("カレンダー"));
    EXPECT_EQ(info.eventKitSourceKind, std::nullopt);
    EXPECT_FALSE(info.isMutable);
    StoreEvent event;
    event.id = QStringLiteral("e");
    event.title = QStringLiteral("T");
    // The event must fall back to the same text as its calendar, or the two would no longer match
    // by account.
    EXPECT_EQ(LocalEventKitService::calendarEvent(event, calendar).accountEmail,
              QStringLiteral("カレンダー"));
}

}  // namespace

}  // namespace local_event_kit_service_test
