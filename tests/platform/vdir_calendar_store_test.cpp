// The local store's layout, access status and single events, against real files.
#include "platform/vdir_calendar_store.h"
#include "platform/ical_event_edit.h"
#include "support/locale_scopes.h"
#include "support/patience.h"
#include "support/qstring_printer.h"
#include "support/scoped_umask.h"
#include "support/sync_log_messages.h"
#include "vdir_store_fixture.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTest>

#include <functional>
#include <latch>
#include <thread>

#include <unistd.h>

namespace vdir_calendar_store_test {

namespace {

// Drives a local calendar store against real files in a temporary folder and checks both
// directions: what the store writes is read back through the store and as raw bytes, and what the
// tests write as another program would is read through the store. Most tests start from
// grantedCalendar() for a calendar to work in, change something through store() or putFile(), and
// compare what eventsIn(), event() or fileText() then give. reopen() stands for a restart, so a
// check after it covers what was kept on disk. draftOf() builds the input for creating and
// updating events and leaves notes, location and alarms unset, which an update treats differently
// from an empty alarm list.
StoreEventDraft draftOf(const QString& title, const QDateTime& start, const QDateTime& end,
                        bool allDay = false) {
    StoreEventDraft draft;
    draft.title = title;
    draft.start = start;
    draft.end = end;
    draft.isAllDay = allDay;
    return draft;
}

// Events and reminders are granted one at a time with a restart after each grant, so the statuses
// compared come from what was saved, and a grant for one that leaked into the other would show in
// the step between.
TEST_F(VdirStoreTest, AccessIsNotDeterminedUntilRequestedAndSurvivesARestart) {
    EXPECT_EQ(store().eventAccessStatus(), StoreAccessStatus::notDetermined);
    EXPECT_EQ(store().reminderAccessStatus(), StoreAccessStatus::notDetermined);
    EXPECT_FALSE(QDir(root()).exists()) << "reading the status must not create the store";
    // Listing sources before access gives an empty list instead of an error, so callers may ask at
    // any time.
    EXPECT_TRUE(store().sources().isEmpty());

    ASSERT_TRUE(store().requestEventAccess());
    reopen();
    EXPECT_EQ(store().eventAccessStatus(), StoreAccessStatus::fullAccess);
    EXPECT_EQ(store().reminderAccessStatus(), StoreAccessStatus::notDetermined) << "kept apart from events";

    ASSERT_TRUE(store().requestReminderAccess());
    reopen();
    EXPECT_EQ(store().eventAccessStatus(), StoreAccessStatus::fullAccess);
    EXPECT_EQ(store().reminderAccessStatus(), StoreAccessStatus::fullAccess);

    // Asking again makes no second default calendar or list.
    ASSERT_TRUE(store().requestEventAccess());
    ASSERT_TRUE(store().requestReminderAccess());
    // Both requests have now been made twice over the same folder, so a count of 2 would mean that
    // a repeated request creates its default collection again.
    EXPECT_EQ(store().eventCalendars().size(), 1);
    EXPECT_EQ(store().reminderLists().size(), 1);
}

// The state file is plain JSON that a user can edit. The test changes one key and puts the rest of
// the object back as it was read, so the other remembered settings stay valid.
TEST_F(VdirStoreTest, AccessStatusWrittenByHandIsReadBack) {
    ASSERT_TRUE(store().requestEventAccess());
    QFile state(root() + QStringLiteral("/.daymosaic-store.json"));
    ASSERT_TRUE(state.open(QIODevice::ReadOnly));
    QJsonObject object = QJsonDocument::fromJson(state.readAll()).object();
    state.close();
    object.insert(QStringLiteral("eventAccess"), QStringLiteral("denied"));
    // Truncating matters because the new text can be shorter than the old: "denied" has four
    // characters fewer than "fullAccess", and leftover bytes after the closing brace would make
    // the file invalid JSON.
    ASSERT_TRUE(state.open(QIODevice::WriteOnly | QIODevice::Truncate));
    state.write(QJsonDocument(object).toJson());
    state.close();
    reopen();
    EXPECT_EQ(store().eventAccessStatus(), StoreAccessStatus::denied);
}

// Covers the folder layout in both directions: a calendar made through the store must leave
// displayname and color files that other vdir tools read, and a folder made outside must be listed
// as a calendar.
TEST_F(VdirStoreTest, RootIsOneSourceWithVdirCollections) {
    const QString calendarId = grantedCalendar();
    const QList<StoreSource> sources = store().sources();
    ASSERT_EQ(sources.size(), 1);
    EXPECT_EQ(sources.first().title, QStringLiteral("このコンピュータ"));
    EXPECT_EQ(sources.first().type, StoreSourceType::local);

    // The colour is given without an alpha value, so the file checked below holds six digits in
    // capitals and no line end.
    const QString work =
        store().createCalendar(QStringLiteral("仕事"), sources.first().id, QColor(0xFF, 0x80, 0x00));
    EXPECT_FALSE(QUuid::fromString(work).isNull()) << "folders we make are new UUIDs";
    QFile name(root() + QLatin1Char('/') + work + QStringLiteral("/displayname"));
    ASSERT_TRUE(name.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(name.readAll()), QStringLiteral("仕事"));
    QFile color(root() + QLatin1Char('/') + work + QStringLiteral("/color"));
    ASSERT_TRUE(color.open(QIODevice::ReadOnly));
    EXPECT_EQ(color.readAll(), "#FF8000");

    // A collection another tool made, with vdirsyncer's #RRGGBBAA colour.
    QDir(root()).mkpath(QStringLiteral("synced"));
    QFile synced(root() + QStringLiteral("/synced/color"));
    ASSERT_TRUE(synced.open(QIODevice::WriteOnly));
    // Mixed case, an alpha pair at the end and a trailing newline are each accepted. The order of
    // the pairs is the trap: QColor's own parser takes eight digits as alpha first, which would
    // turn this into alpha 1a, red 2b, green 3c and blue ff instead of red 1a, green 2b, blue 3c.
    synced.write("#1a2B3cff\n");
    synced.close();

    const QList<StoreCalendar> calendars = store().eventCalendars();
    // The default calendar from grantedCalendar(), the one made above and the folder "synced". The
    // loop below checks details only for identifiers it meets, so this count is what notices a
    // collection that is absent.
    ASSERT_EQ(calendars.size(), 3);
    for (const StoreCalendar& calendar : calendars) {
        ASSERT_TRUE(calendar.source);
        EXPECT_EQ(calendar.source->title, QStringLiteral("このコンピュータ"));
        EXPECT_TRUE(calendar.allowsContentModifications);
        if (calendar.id == QStringLiteral("synced")) {
            EXPECT_EQ(calendar.title, QStringLiteral("synced")) << "without displayname the folder names it";
            EXPECT_EQ(calendar.color, QColor(0x1A, 0x2B, 0x3C, 0xFF));
        }
        if (calendar.id == work) {
            EXPECT_EQ(calendar.color, QColor(0xFF, 0x80, 0x00));
        }
    }
    // The source identifier is checked even though the store has a single source; an unknown one
    // is an error and does not fall back to the local root.
    EXPECT_THROW(store().createCalendar(QStringLiteral("x"), QStringLiteral("elsewhere"), std::nullopt),
                 CalendarStoreError);
}

// One event goes through the store and comes back by period, by identifier and as file text, so a
// fault in writing cannot hide behind a matching fault in reading.
TEST_F(VdirStoreTest, CreatedEventReadsBackOverAPeriod) {
    const QString calendarId = grantedCalendar();
    StoreEventDraft draft = draftOf(QStringLiteral("歯医者"), tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11));
    // The line break here and the comma in the location are characters that iCalendar text has to
    // escape; unescaped, the break would end the property and the comma could be taken for a
    // separator.
    draft.notes = QStringLiteral("保険証\nを持つ");
    draft.location = QStringLiteral("渋谷, 東京");
    // Offsets are seconds relative to the start, negative before it: -600 is ten minutes before
    // and 0 is at the start itself. Zero is a real alarm and must not be dropped as if it were no
    // value.
    draft.alarmOffsetsSeconds = QList<qint64>{-600, 0};
    const QString id = store().createEvent(calendarId, draft);

    const QList<StoreEvent> found = eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1));
    ASSERT_EQ(found.size(), 1);
    const StoreEvent& event = found.first();
    EXPECT_EQ(event.id, id);
    EXPECT_EQ(event.calendarId, calendarId);
    EXPECT_EQ(event.title, QStringLiteral("歯医者"));
    EXPECT_EQ(event.notes, QStringLiteral("保険証\nを持つ"));
    EXPECT_EQ(event.location, QStringLiteral("渋谷, 東京"));
    EXPECT_EQ(event.start, tokyo(2024, 3, 5, 10));
    EXPECT_EQ(event.end, tokyo(2024, 3, 5, 11));
    EXPECT_FALSE(event.isAllDay);
    EXPECT_EQ(event.timeZoneId, QStringLiteral("Asia/Tokyo"));
    ASSERT_TRUE(event.alarms);
    EXPECT_EQ(*event.alarms, (QList<StoreAlarm>{{-600, std::nullopt}, {0, std::nullopt}}));
    // An event without recurrence belongs to no series.
    EXPECT_FALSE(event.seriesId);
    // Both ways of reading must build the same value, so the whole event is compared and a field
    // filled in by one way alone would fail here.
    EXPECT_EQ(store().event(id), event);

    // The file is a vdir item: one VCALENDAR with the VTIMEZONE its TZID needs.
    const QStringList files = icsFiles(calendarId);
    ASSERT_EQ(files.size(), 1);
    const QByteArray text = fileText(calendarId, files.first());
    EXPECT_TRUE(text.contains("DTSTART;TZID=Asia/Tokyo:20240305T100000"));
    EXPECT_TRUE(text.contains("BEGIN:VTIMEZONE"));

    // Periods that only touch it, or miss it, do not list it.
    EXPECT_TRUE(eventsIn(calendarId, tokyo(2024, 3, 5, 11), tokyo(2024, 3, 6)).isEmpty());
    EXPECT_TRUE(eventsIn(calendarId, tokyo(2024, 3, 4), tokyo(2024, 3, 5, 10)).isEmpty());
    EXPECT_EQ(eventsIn(calendarId, tokyo(2024, 3, 5, 10, 30), tokyo(2024, 3, 5, 10, 31)).size(), 1);
    // Reading an unknown calendar gives nothing and does not throw, unlike creating an event in
    // one.
    EXPECT_TRUE(store().events({QStringLiteral("no-such")}, tokyo(2024, 3, 1), tokyo(2024, 4, 1)).isEmpty());
}

// An unset alarm list in a draft means "leave the alarms", while an empty list means "remove
// them". The first half runs with the list unset and the second with it empty.
TEST_F(VdirStoreTest, UpdateKeepsAlarmsUnlessGivenAndDeleteRemovesTheFile) {
    const QString calendarId = grantedCalendar();
    StoreEventDraft draft = draftOf(QStringLiteral("a"), tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11));
    draft.alarmOffsetsSeconds = QList<qint64>{-900};
    const QString id = store().createEvent(calendarId, draft);

    StoreEventDraft changed = draftOf(QStringLiteral("b"), tokyo(2024, 3, 6, 9), tokyo(2024, 3, 6, 9, 30));
    // The three spans must act alike on an event that does not recur. Each round writes the same
    // draft over the last result, so the alarm at -900 has to survive three updates in a row.
    for (const StoreSpan span : {StoreSpan::thisEvent, StoreSpan::futureEvents, StoreSpan::allEvents}) {
        store().updateEvent(id, changed, span);
        const std::optional<StoreEvent> event = store().event(id);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->title, QStringLiteral("b"));
        EXPECT_EQ(event->start, tokyo(2024, 3, 6, 9));
        EXPECT_EQ(event->end, tokyo(2024, 3, 6, 9, 30));
        EXPECT_EQ(event->alarms, (QList<StoreAlarm>{{-900, std::nullopt}}));
        EXPECT_FALSE(event->notes);
    }
    // This engages the optional with an empty list; leaving it unset would keep the alarm from
    // before.
    changed.alarmOffsetsSeconds = QList<qint64>{};
    store().updateEvent(id, changed, StoreSpan::thisEvent);
    // Having no alerts is reported as a list with one marker entry, not as an empty or unset list,
    // so code that counts alarms has to look at marksNoAlerts.
    StoreAlarm noAlerts;
    noAlerts.marksNoAlerts = true;
    EXPECT_EQ(store().event(id)->alarms, QList<StoreAlarm>{noAlerts})
        << "an empty list removes every alarm and marks the event as having none";

    // The file held this one event, so removing the event removes the file and leaves no empty
    // calendar behind. Removing it a second time is accepted, so a repeated delete needs no check
    // beforehand.
    store().removeEvent(id, StoreSpan::thisEvent);
    EXPECT_TRUE(icsFiles(calendarId).isEmpty());
    EXPECT_FALSE(store().event(id));
    EXPECT_NO_THROW(store().removeEvent(id, StoreSpan::thisEvent)) << "already gone is nothing to do";
}

// An alarm list speaks of the alarms at or before the start, by the whole minutes they read as; each of
// those it keeps stays as written, and every other alarm of the file is left alone.
TEST_F(VdirStoreTest, AnAlarmListKeepsTheAlarmsItNamesAsWrittenAndLeavesThoseItCannotName) {
    // The event runs from 01:00 to 02:00 UTC. Its alarms read as 1 minute before the start (90
    // seconds, cut to whole minutes), 15 twice, 30 (90 minutes before the end is 00:30), and one
    // without a trigger that no minute can name.
    const QByteArray written =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\nBEGIN:VEVENT\r\nUID:talk\r\n"
        "DTSTART:20240305T010000Z\r\nDTEND:20240305T020000Z\r\nSUMMARY:Talk\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:ninety seconds\r\nTRIGGER:-PT1M30S\r\nEND:VALARM\r\n"
        "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:fifteen\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:before the end\r\nTRIGGER;RELATED=END:-PT90M\r\n"
        "END:VALARM\r\n"
        "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:no trigger\r\nEND:VALARM\r\n"
        "END:VEVENT\r\nEND:VCALENDAR\r\n";
    // One case: the minutes before the start that the draft lists, and the alarms that must then
    // stand in the file.
    struct Row {
        const char* name;
        QList<qint64> minutes;
        QStringList alarms;  // each alarm's description (or action) and trigger, in file order
    };
    // In the third row the first 1 is met by the 90 second alarm and the second 1 finds no alarm
    // left, so a new -PT1M is added with the event's title as its text. The single 15 keeps both
    // alarms of that minute, and the unlisted 30 goes. In the last row 45 matches nothing and
    // becomes a new alarm.
    const QList<Row> rows{
        {"every minute kept",
         {1, 15, 30},
         {"ninety seconds -PT1M30S", "AUDIO -PT15M", "fifteen -PT15M", "before the end -PT90M",
          "no trigger"}},
        {"none: only what a list cannot name stays, beside the mark of no alerts",
         {},
         {"no trigger", "NONE 19760401T005545Z"}},
        {"a minute twice over one alarm adds one, two alarms of one minute both stay",
         {1, 1, 15},
         {"ninety seconds -PT1M30S", "AUDIO -PT15M", "fifteen -PT15M", "no trigger", "Talk -PT1M"}},
        {"an end-related alarm before the start goes as its minute does",
         {15, 45},
         {"AUDIO -PT15M", "fifteen -PT15M", "no trigger", "Talk -PT45M"}},
    };
    const QString calendarId = grantedCalendar();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Writing the original text again gives each row the same five alarms to start from;
        // otherwise a row would work on what the row before it left.
        putFile(calendarId, QStringLiteral("talk.ics"), written);
        const QList<StoreEvent> found = eventsIn(calendarId, tokyo(2024, 3, 5), tokyo(2024, 3, 6));
        ASSERT_EQ(found.size(), 1);
        StoreEventDraft draft = draftOf(QStringLiteral("Talk"), found.first().start, found.first().end);
        // The list is engaged before anything is appended, so the row without minutes sends an
        // empty list and not an unset one, which would keep all the alarms.
        draft.alarmOffsetsSeconds = QList<qint64>();
        for (const qint64 minutes : row.minutes) {
            // Minutes before the start become negative seconds: 15 becomes -900.
            draft.alarmOffsetsSeconds->append(-minutes * 60);
        }
        store().updateEvent(found.first().id, draft, StoreSpan::thisEvent);

        // The file is parsed here with libical instead of being read through the store, because
        // the exact triggers matter and the store reads -PT1M30S as a whole minute. The pointer
        // owns the tree; the components and properties taken from it below are borrowed and end
        // with it.
        IcalComponentPtr calendar = parseIcalCalendar(fileText(calendarId, QStringLiteral("talk.ics")));
        ASSERT_TRUE(calendar);
        icalcomponent* event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
        QStringList alarms;
        // libical keeps the position of this walk inside the event component, so no other walk
        // over the event's components may start within the loop. The property lookups use each
        // alarm's own position and do not disturb it.
        for (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT); alarm;
             alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
            icalproperty* description = icalcomponent_get_first_property(alarm, ICAL_DESCRIPTION_PROPERTY);
            icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
            // An alarm without a description is shown by its action, as with the AUDIO alarm and
            // the NONE marker. This counts on such an alarm having an ACTION.
            QString shown = description ? QString::fromUtf8(icalproperty_get_description(description))
                                        : QString::fromUtf8(icalproperty_get_value_as_string(
                                              icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY)));
            if (trigger) {
                shown += QLatin1Char(' ') + QString::fromUtf8(icalproperty_get_value_as_string(trigger));
            }
            alarms.append(shown);
        }
        // The lists are compared in file order, so kept alarms must hold their places and added
        // ones must follow them.
        EXPECT_EQ(alarms, row.alarms);
    }
}

// A failed lookup must be told by kind, so that callers can tell an absent calendar from an absent
// event. Each call uses a valid value for the other argument, which leaves one possible reason for
// the error.
TEST_F(VdirStoreTest, UnknownCalendarsAndEventsAreTypedErrors) {
    const QString calendarId = grantedCalendar();
    const StoreEventDraft draft = draftOf(QStringLiteral("a"), tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11));
    // Returns the kind of the error thrown, or nothing when the call succeeds, so a call that
    // wrongly goes through fails the comparison as well. It also checks that each error carries a
    // text in both languages. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    const auto kindOf = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const CalendarStoreError& error) {
            EXPECT_FALSE(error.japanese().isEmpty());
            EXPECT_FALSE(error.english().isEmpty());
            return std::optional(error.kind());
        }
        return std::optional<CalendarStoreError::Kind>();
    };
    using Kind = CalendarStoreError::Kind;
    EXPECT_EQ(kindOf([&] { store().createEvent(QStringLiteral("missing"), draft); }), Kind::calendarNotFound);
    // A calendar identifier is also a folder name below the root. One that climbs out must count
    // as unknown, even though the folder it would lead to exists.
    EXPECT_EQ(kindOf([&] { store().createEvent(QStringLiteral("../.."), draft); }), Kind::calendarNotFound);
    const QString id = store().createEvent(calendarId, draft);
    EXPECT_EQ(kindOf([&] { store().moveEvent(id, QStringLiteral("missing")); }), Kind::calendarNotFound);
    EXPECT_EQ(kindOf([&] { store().updateEvent(QStringLiteral("nothing"), draft, StoreSpan::thisEvent); }),
              Kind::eventNotFound);
    EXPECT_EQ(kindOf([&] { store().moveEvent(QStringLiteral("nothing"), calendarId); }), Kind::eventNotFound);
    // An occurrence is addressed by the event's identifier, a slash and its date. The part before
    // the slash is valid here, so the store must not fall back to the event itself and change
    // that.
    EXPECT_EQ(
        kindOf([&] { store().updateEvent(id + QStringLiteral("/20240306"), draft, StoreSpan::thisEvent); }),
        Kind::eventNotFound)
        << "an occurrence a single event does not have";
    EXPECT_EQ(store().event(id)->title, QStringLiteral("a")) << "nothing changed";
}

TEST_F(VdirStoreTest, AllDayEventsKeepTheirDays) {
    const QString calendarId = grantedCalendar();
    // Drafts give the last day inclusive; reads end at midnight after it.
    const QString id = store().createEvent(
        calendarId, draftOf(QStringLiteral("旅行"), tokyo(2024, 3, 3), tokyo(2024, 3, 4, 23, 59), true));
    // The draft ran from 3 March to 23:59 on 4 March. Reading gives midnight on 5 March as the
    // end, the same exclusive end that DTEND has in the file.
    StoreEvent event = *store().event(id);
    EXPECT_TRUE(event.isAllDay);
    EXPECT_EQ(event.start, tokyo(2024, 3, 3));
    EXPECT_EQ(event.end, tokyo(2024, 3, 5));
    // An all-day event is a matter of dates, so no time zone is reported for it.
    EXPECT_FALSE(event.timeZoneId);
    EXPECT_TRUE(fileText(calendarId, icsFiles(calendarId).first()).contains("DTEND;VALUE=DATE:20240305"));

    // Written back as the service does (end moved into the last day), the days stay.
    for (int round = 0; round < 3; ++round) {
        // Taking a second off turns the exclusive end, midnight on 5 March, into 23:59:59 on 4
        // March, the inclusive last day that drafts use. Without it 5 March would count as a day
        // of the event and each round would make the event a day longer; three rounds make such a
        // drift plain.
        store().updateEvent(id, draftOf(QStringLiteral("旅行"), event.start, event.end.addSecs(-1), true),
                            StoreSpan::thisEvent);
        event = *store().event(id);
        EXPECT_EQ(event.start, tokyo(2024, 3, 3));
        EXPECT_EQ(event.end, tokyo(2024, 3, 5));
    }
    // A one-day event whose draft ends at its own start.
    const QString single = store().createEvent(
        calendarId, draftOf(QStringLiteral("祝日"), tokyo(2024, 3, 20), tokyo(2024, 3, 20), true));
    // A start and end both at midnight on 20 March still cover that whole day, so the end reads as
    // 21 March and the event does not appear in the period that begins then.
    EXPECT_EQ(store().event(single)->end, tokyo(2024, 3, 21));
    EXPECT_EQ(eventsIn(calendarId, tokyo(2024, 3, 21), tokyo(2024, 3, 22)).size(), 0);
}

// A move gives the event a new identifier and ends the old one, so callers have to go on with the
// returned value. The file counts on both sides show that the event was neither copied nor lost.
TEST_F(VdirStoreTest, MoveTakesTheEventToAnotherCalendar) {
    const QString home = grantedCalendar();
    const QString work =
        store().createCalendar(QStringLiteral("仕事"), VdirCalendarStore::sourceId(), std::nullopt);
    const QString id =
        store().createEvent(home, draftOf(QStringLiteral("a"), tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11)));
    const QString moved = store().moveEvent(id, work);
    EXPECT_TRUE(icsFiles(home).isEmpty());
    EXPECT_EQ(icsFiles(work).size(), 1);
    EXPECT_FALSE(store().event(id));
    ASSERT_TRUE(store().event(moved));
    EXPECT_EQ(store().event(moved)->calendarId, work);
    EXPECT_EQ(store().event(moved)->title, QStringLiteral("a"));
}

TEST_F(VdirStoreTest, HostileUidNamesNoPath) {
    const QString calendarId = grantedCalendar();
    // The UID comes from outside and looks like a relative path. It must not shape the identifier
    // in a way that could lead out of the folder, nor the name of the file that an update writes.
    putFile(calendarId, QStringLiteral("evil.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:../../x\r\n"
            "DTSTART:20240305T010000Z\r\nDTEND:20240305T020000Z\r\nSUMMARY:evil\r\nEND:VEVENT\r\nEND:"
            "VCALENDAR\r\n");
    const QList<StoreEvent> found = eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1));
    ASSERT_EQ(found.size(), 1);
    EXPECT_FALSE(found.first().id.contains(QStringLiteral("..")));
    const QString id = found.first().id;

    StoreEventDraft draft = draftOf(QStringLiteral("tamed"), tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11));
    // The update has to find its way back to evil.ics, the file the event was read from, and not
    // to a file named after the UID.
    store().updateEvent(id, draft, StoreSpan::allEvents);
    EXPECT_EQ(icsFiles(calendarId), QStringList{QStringLiteral("evil.ics")}) << "rewritten in place";
    // These are two places above the calendar folder where a path built from the UID could have
    // ended up.
    EXPECT_FALSE(QFile::exists(m_dir.path() + QStringLiteral("/x")));
    EXPECT_FALSE(QFile::exists(root() + QStringLiteral("/x")));
    // The UID itself stays as it was written, because other programs know the event by it.
    EXPECT_TRUE(fileText(calendarId, QStringLiteral("evil.ics")).contains("UID:../../x"));

    // Identifiers that try to climb out find nothing.
    EXPECT_THROW(store().updateEvent(QStringLiteral("../../x"), draft, StoreSpan::thisEvent),
                 CalendarStoreError);
    // This names a file that really exists, by a path through the parent folder. Since it matches
    // no event it counts as already gone: nothing is thrown, unlike for the update above, and the
    // file has to remain.
    EXPECT_NO_THROW(store().removeEvent(QStringLiteral("../") + calendarId + QStringLiteral("/evil.ics"),
                                        StoreSpan::allEvents));
    EXPECT_EQ(icsFiles(calendarId).size(), 1);
    store().removeEvent(id, StoreSpan::allEvents);
    EXPECT_TRUE(icsFiles(calendarId).isEmpty());
}

// The same item may lie in two collections, for instance as a copy. The identifier therefore has
// to tell the collections apart, or removing one copy could hit the other.
TEST_F(VdirStoreTest, SameUidInTwoCollectionsGivesTwoIdentifiers) {
    const QString home = grantedCalendar();
    const QString work =
        store().createCalendar(QStringLiteral("w"), VdirCalendarStore::sourceId(), std::nullopt);
    const QByteArray text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:shared@example.com\r\n"
        "DTSTART:20240305T010000Z\r\nDTEND:20240305T020000Z\r\nSUMMARY:s\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    putFile(home, QStringLiteral("a.ics"), text);
    putFile(work, QStringLiteral("a.ics"), text);
    const QList<StoreEvent> found = store().events({home, work}, tokyo(2024, 3, 1), tokyo(2024, 4, 1));
    ASSERT_EQ(found.size(), 2);
    EXPECT_NE(found[0].id, found[1].id);
    // One of the two copies must still be listed after this, which shows that the identifier led
    // to a single file.
    store().removeEvent(found[0].id, StoreSpan::allEvents);
    EXPECT_EQ(store().events({home, work}, tokyo(2024, 3, 1), tokyo(2024, 4, 1)).size(), 1);
}

// Nothing tells the store about these writes and it is not reopened; each read has to notice a
// file that was replaced or removed since the last one. The second text is longer than the first,
// so here the file size changes too.
TEST_F(VdirStoreTest, ChangesByOtherToolsShowAtTheNextRead) {
    const QString calendarId = grantedCalendar();
    const auto fileWith = [](const QByteArray& summary) {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:u1\r\n"
               "DTSTART:20240305T010000Z\r\nDTEND:20240305T020000Z\r\nSUMMARY:" +
               summary + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    };
    putFile(calendarId, QStringLiteral("u1.ics"), fileWith("first"));
    EXPECT_EQ(eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1)).first().title,
              QStringLiteral("first"));
    putFile(calendarId, QStringLiteral("u1.ics"), fileWith("second, longer"));
    EXPECT_EQ(eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1)).first().title,
              QStringLiteral("second, longer"));
    QFile::remove(root() + QLatin1Char('/') + calendarId + QStringLiteral("/u1.ics"));
    EXPECT_TRUE(eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1)).isEmpty());
}

TEST_F(VdirStoreTest, FilesThatCannotBeReadAreSkippedAndNamedOncePerVersion) {
    const QString calendarId = grantedCalendar();
    putFile(calendarId, QStringLiteral("good.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:good\r\n"
            "DTSTART:20240305T010000Z\r\nSUMMARY:good\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    // The text stops in the middle of a UID line with no END, as after an interrupted write. The
    // sound file beside it must still be read.
    putFile(calendarId, QStringLiteral("broken-7c1e.ics"), "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:cut off");
    // Counts the log messages that contain the file name. The log can hold lines from before this
    // point, so the checks below compare with the count taken first; the unusual name keeps other
    // files from matching.
    const auto namings = [] { return syncLogMessages().filter(QStringLiteral("broken-7c1e.ics")).size(); };
    const int before = namings();
    for (int read = 0; read < 3; ++read) {
        const QList<StoreEvent> found = eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1));
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first().title, QStringLiteral("good"));
    }
    EXPECT_EQ(namings(), before + 1) << "named once, not at every read";
    const QStringList lines = syncLogMessages().filter(QStringLiteral("broken-7c1e.ics"));
    // The line names the calendar folder as well as the file, since the same file name can occur
    // in several calendars.
    EXPECT_TRUE(lines.last().contains(calendarId + QStringLiteral("/broken-7c1e.ics")))
        << lines.last().toStdString();

    // The new content cannot be read either, but it is another version of the file, so it is due
    // exactly one more message. Both calls that follow may meet the file and must not add one
    // each.
    putFile(calendarId, QStringLiteral("broken-7c1e.ics"), "still not a calendar, but another one");
    (void)eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1));
    (void)store().eventCalendars();
    EXPECT_EQ(namings(), before + 2) << "named again once it changed";

    if (geteuid() != 0) {  // root reads any file
        putFile(calendarId, QStringLiteral("locked-7c1e.ics"), "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
        // Empty permissions take reading away from the owner as well, so opening the file fails
        // before its content matters. Two reads must again give one message.
        QFile::setPermissions(root() + QLatin1Char('/') + calendarId + QStringLiteral("/locked-7c1e.ics"),
                              {});
        (void)eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1));
        (void)eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1));
        EXPECT_EQ(syncLogMessages().filter(QStringLiteral("locked-7c1e.ics")).size(), 1);
    }
}

// A file another program wrote in Latin-1 reads as a feed in Latin-1 does, on every read of the store;
// the sync log names the file and the charset.
TEST_F(VdirStoreTest, AFileInLatin1IsReadAsLatin1) {
    // The fixture's letters outside ASCII are not valid UTF-8 as they stand, so the title, notes
    // and location each show whether the charset was recognised for the whole file.
    const QString calendarId = grantedCalendar();
    putFixture(calendarId, QStringLiteral("latin1_event.ics"));
    // Both filters apply to the same line, so a message that names the file without the charset
    // does not count.
    const auto namings = [] {
        return syncLogMessages()
            .filter(QStringLiteral("latin1_event.ics"))
            .filter(QStringLiteral("ISO-8859-1"));
    };
    const qsizetype before = namings().size();
    const QList<StoreEvent> found = eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1));
    ASSERT_EQ(found.size(), 1);
    const StoreEvent& event = found.first();
    EXPECT_EQ(event.title, QStringLiteral("Café Müller"));
    EXPECT_EQ(event.notes, QStringLiteral("Grüße aus Köln"));
    EXPECT_EQ(event.location, QStringLiteral("Hauptstraße 5"));
    // The charset is reported for the one read above, so the count goes up by one.
    ASSERT_EQ(namings().size(), before + 1);
    EXPECT_TRUE(namings().last().contains(calendarId + QStringLiteral("/latin1_event.ics")))
        << namings().last().toStdString();
}

// Capitals with a doubled "Ä" are also one kanji in EUC-JP ("ÄÄ" is 陳): the title reads as written.
TEST_F(VdirStoreTest, ALatin1TitleInCapitalsWithADoubledVowelIsReadAsLatin) {
    const QString calendarId = grantedCalendar();
    putFixture(calendarId, QStringLiteral("latin1_capital_title.ics"));
    const QList<StoreEvent> found = eventsIn(calendarId, tokyo(2024, 1, 1), tokyo(2024, 2, 1));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().title, QStringLiteral("ÄÄNESTYS 2024"));
}

// Short titles whose marked letters or signs stand together are valid as Chinese or Japanese too: in a
// file of three such events, "§§" is one Big5 hanzi and "ü" before "f" a Big5 pair of the user-defined
// area. They read as the Latin they are.
TEST_F(VdirStoreTest, AFileOfShortTitlesWithSignsTogetherIsReadAsLatin) {
    const QString calendarId = grantedCalendar();
    putFixture(calendarId, QStringLiteral("windows1252_paragraph_signs.ics"));
    const QList<StoreEvent> found = eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1));
    // The titles are joined into one string so that a single comparison covers their number, order
    // and text, and a failure shows the three side by side.
    QStringList titles;
    for (const StoreEvent& event : found) {
        titles.append(event.title.value_or(QString()));
    }
    EXPECT_EQ(titles.join(QStringLiteral(" | ")),
              QStringLiteral("§§ 1-3 besprechen | Vertrag prüfen | Frist"));
    const QStringList namings = syncLogMessages().filter(QStringLiteral("windows1252_paragraph_signs.ics"));
    ASSERT_FALSE(namings.isEmpty());
    // The log says ISO-8859-1 although the fixture is named after Windows-1252. "§" and "ü" have
    // the same byte in both, so the titles read the same.
    EXPECT_TRUE(namings.last().contains(QStringLiteral("ISO-8859-1"))) << namings.last().toStdString();
}

// What is read of a file that is not UTF-8 is a guess: a change would write every event of the file
// back as guessed. Every change to such a file is refused with its name, and it stays byte for byte.
TEST_F(VdirStoreTest, AFileThatIsNotUtf8IsReadButNeverRewritten) {
    // Two files in different charsets go through the same three changes: a new time, a removal and
    // a move. Their bytes are kept at the start, because comparing what the store reads would not
    // show a file that had been written again in another encoding.
    const QString calendarId = grantedCalendar();
    // The target for the move. It must stay empty, which shows that a refused move does not leave
    // a copy behind.
    const QString other =
        store().createCalendar(QStringLiteral("other"), store().sources().first().id, std::nullopt);
    putFixture(calendarId, QStringLiteral("shift_jis_events.ics"));
    putFixture(calendarId, QStringLiteral("latin1_event.ics"));
    const QByteArray shiftJis = fileText(calendarId, QStringLiteral("shift_jis_events.ics"));
    const QByteArray latin1 = fileText(calendarId, QStringLiteral("latin1_event.ics"));

    // QMap sorts by key, so the titles can be compared with a fixed list whatever order the store
    // lists the events in.
    QMap<QString, StoreEvent> found;  // by title
    for (const StoreEvent& event : eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1))) {
        found.insert(event.title.value_or(QString()), event);
    }
    ASSERT_EQ(found.keys(),
              (QStringList{QStringLiteral("Café Müller"), QStringLiteral("会議"), QStringLiteral("歯医者")}));
    const StoreEvent meeting = found.value(QStringLiteral("会議"));
    EXPECT_EQ(meeting.location, QStringLiteral("本社３階 第２会議室"));
    EXPECT_EQ(found.value(QStringLiteral("歯医者")).notes, QStringLiteral("保険証を持っていく"));
    const QStringList logged = syncLogMessages().filter(calendarId + QStringLiteral("/shift_jis_events.ics"));
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_TRUE(logged.last().contains(QStringLiteral("Shift_JIS"))) << logged.last().toStdString();

    // Its events say so, before any change is tried, also after a restart (such a file keeps no digest);
    // the events of UTF-8 files beside them do not.
    const QString written = store().createEvent(
        calendarId, draftOf(QStringLiteral("Written here"), tokyo(2024, 3, 6, 9), tokyo(2024, 3, 6, 10)));
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "as found" : "after a restart");
        QMap<QString, std::optional<QString>> readOnlyFiles;
        // Each event carries the file that keeps it from being changed, given as calendar folder,
        // slash and file name, or nothing when it can be changed. Both events of the Shift_JIS
        // file name the same file.
        for (const StoreEvent& event : eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1))) {
            readOnlyFiles.insert(event.title.value_or(QString()), event.readOnlyFile);
        }
        const QMap<QString, std::optional<QString>> expected{
            {QStringLiteral("Café Müller"), calendarId + QStringLiteral("/latin1_event.ics")},
            {QStringLiteral("会議"), calendarId + QStringLiteral("/shift_jis_events.ics")},
            {QStringLiteral("歯医者"), calendarId + QStringLiteral("/shift_jis_events.ics")},
            {QStringLiteral("Written here"), std::nullopt},
        };
        EXPECT_EQ(readOnlyFiles, expected);
        // A lookup by identifier has to give the same mark as the listing, because a caller may
        // hold nothing but the identifier.
        EXPECT_EQ(store().event(meeting.id).value().readOnlyFile,
                  calendarId + QStringLiteral("/shift_jis_events.ics"));
        EXPECT_EQ(store().event(written).value().readOnlyFile, std::nullopt);
        // Reopening at the end of a round makes the second one run on a store that has read
        // nothing yet. It runs after the second round too, so the changes below also meet a fresh
        // store.
        reopen();
    }
    // The UTF-8 event can be removed as usual although it shares the folder with files that cannot
    // be changed. It also has to go for the count of three further down.
    store().removeEvent(written, StoreSpan::thisEvent);

    StoreEventDraft anHourLater;
    anHourLater.title = *meeting.title;
    anHourLater.location = meeting.location;
    anHourLater.start = meeting.start.addSecs(3600);
    anHourLater.end = meeting.end.addSecs(3600);
    // The changes are kept as functions with a name for the trace, so each file goes through the
    // same list and a failure tells which file and which change it was.
    const std::pair<const char*, std::function<void(const QString& eventId)>> changes[] = {
        {"an hour later",
         [&](const QString& id) { (void)store().updateEvent(id, anHourLater, StoreSpan::thisEvent); }},
        {"removed", [&](const QString& id) { store().removeEvent(id, StoreSpan::thisEvent); }},
        {"to another calendar", [&](const QString& id) { (void)store().moveEvent(id, other); }},
    };
    for (const StoreEvent& event : {meeting, found.value(QStringLiteral("Café Müller"))}) {
        const QString fileName = event.title == QStringLiteral("会議")
                                     ? QStringLiteral("shift_jis_events.ics")
                                     : QStringLiteral("latin1_event.ics");
        for (const auto& [name, change] : changes) {
            SCOPED_TRACE(fileName.toStdString() + ", " + name);
            try {
                change(event.id);
                // Reached only when the change went through. An exception of another type is not
                // caught here and fails the test as well.
                ADD_FAILURE() << "not refused";
            } catch (const CalendarStoreError& error) {
                EXPECT_EQ(error.kind(), CalendarStoreError::Kind::notUtf8);
                const QString shown = calendarId + QLatin1Char('/') + fileName;
                {
                    // description() follows the interface language in force when it is called.
                    // Each scope ends with its braces, so the Japanese setting is gone before the
                    // English one begins.
                    InterfaceLanguage japanese(QStringLiteral("ja"));
                    EXPECT_EQ(error.description(),
                              QStringLiteral("「") + shown +
                                  QStringLiteral("」は UTF-8 のファイルではないため、変更を保存"
                                                 "せず、ファイルをそのままにしました。"));
                }
                {
                    InterfaceLanguage english(QStringLiteral("en"));
                    EXPECT_EQ(error.description(),
                              QStringLiteral("“") + shown +
                                  QStringLiteral("” is not a UTF-8 file, so the change was "
                                                 "not saved and the file was left as it is."));
                }
            }
            // Both files are compared after each change, not just the one aimed at, so a change
            // that touched the neighbouring file would be noticed at once.
            EXPECT_EQ(fileText(calendarId, QStringLiteral("shift_jis_events.ics")), shiftJis);
            EXPECT_EQ(fileText(calendarId, QStringLiteral("latin1_event.ics")), latin1);
            EXPECT_TRUE(icsFiles(other).isEmpty());
        }
    }
    // Two events of the Shift_JIS file and one of the Latin-1 file are all still listed after the
    // six refused changes.
    EXPECT_EQ(eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1)).size(), 3);

    // A to-do of such a file is not completed either.
    ASSERT_TRUE(store().requestReminderAccess());
    // Asking for reminder access provides the list that the to-do fixture is put into.
    const QString list = store().defaultReminderList()->id;
    putFixture(list, QStringLiteral("shift_jis_todo.ics"));
    const QByteArray todo = fileText(list, QStringLiteral("shift_jis_todo.ics"));
    const QList<StoreReminder> open = store().incompleteReminders();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.first().title, QStringLiteral("資料を送る"));
    try {
        // Completing a to-do would write its file again, so the same refusal applies, and the
        // bytes are compared afterwards.
        store().setReminderCompleted(open.first().id, true);
        ADD_FAILURE() << "not refused";
    } catch (const CalendarStoreError& error) {
        EXPECT_EQ(error.kind(), CalendarStoreError::Kind::notUtf8);
    }
    EXPECT_EQ(fileText(list, QStringLiteral("shift_jis_todo.ics")), todo);
}

TEST_F(VdirStoreTest, FolderLinksBackToTheRootOrAboveAreNoCalendars) {
    const QString calendarId = grantedCalendar();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir(elsewhere.path()).mkpath(QStringLiteral("shared")));
    // QFile::link takes the target first and the name of the link second. The three links "loop",
    // "parent" and "top" lead to the root itself, to a folder above it and to the top of the file
    // system; taken as calendars, they would let the store reach its own root again from inside.
    ASSERT_TRUE(QFile::link(root(), root() + QStringLiteral("/loop")));
    ASSERT_TRUE(QFile::link(m_dir.path(), root() + QStringLiteral("/parent")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/"), root() + QStringLiteral("/top")));
    // This link leaves the root too but leads to a folder that does not contain it, so it stays a
    // calendar like any other.
    ASSERT_TRUE(
        QFile::link(elsewhere.path() + QStringLiteral("/shared"), root() + QStringLiteral("/shared")));

    QStringList ids;
    for (const StoreCalendar& calendar : store().eventCalendars()) {
        ids.append(calendar.id);
    }
    // The default calendar's folder is named by a UUID, so its place relative to "shared" is not
    // known in advance; sorting both lists takes the order out of the comparison.
    ids.sort();
    QStringList expected{calendarId, QStringLiteral("shared")};
    expected.sort();
    EXPECT_EQ(ids, expected) << "a linked collection elsewhere is still one";
}

// The store keeps what it read of a folder until the folder changes; whatever another program does
// there must still show at the next read, also a rewrite in place that keeps the size and the time.
TEST_F(VdirStoreTest, WhatOtherProgramsDoInAFolderShowsAtTheNextRead) {
    const QString calendarId = grantedCalendar();
    const QString folder = root() + QLatin1Char('/') + calendarId + QLatin1Char('/');
    const auto fileWith = [](const QByteArray& uid, const QByteArray& summary) {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:" + uid +
               "\r\nDTSTART:20240305T010000Z\r\nDTEND:20240305T020000Z\r\nSUMMARY:" + summary +
               "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    };
    // Reads the folder again at each call and sorts the titles, so the checks depend on what is
    // listed and not on the order of the files.
    const auto titles = [&] {
        QStringList found;
        for (const StoreEvent& event : eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1))) {
            found.append(event.title.value_or(QString()));
        }
        found.sort();
        return found;
    };
    putFile(calendarId, QStringLiteral("u1.ics"), fileWith("u1", "first"));
    EXPECT_EQ(titles(), QStringList{"first"});
    // This read may be answered from what the store kept, and the rewrite below must then undo
    // that.
    EXPECT_EQ(titles(), QStringList{"first"}) << "a second read of an unchanged folder";

    // Rewritten in place (no new entry in the folder), same size, its old modification time put back.
    const QDateTime modified = QFileInfo(folder + QStringLiteral("u1.ics")).lastModified();
    {
        // ReadWrite opens the file without emptying it, so the new text goes over the old one byte
        // for byte: "first" and "fir2t" have the same length. The flush has to come before the
        // time is set back, since a later write to the disk would set a new one. Size and
        // modification time then say nothing about the change.
        QFile file(folder + QStringLiteral("u1.ics"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(fileWith("u1", "fir2t"));
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(titles(), QStringList{"fir2t"});

    putFile(calendarId, QStringLiteral("u2.ics"), fileWith("u2", "added"));
    EXPECT_EQ(titles(), (QStringList{"added", "fir2t"}));
    // After a rename the event must show once, under neither both names nor none. The text is the
    // same, so the file name alone has changed.
    ASSERT_TRUE(QFile::rename(folder + QStringLiteral("u2.ics"), folder + QStringLiteral("renamed.ics")));
    EXPECT_EQ(titles(), (QStringList{"added", "fir2t"}));
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("u1.ics")));
    EXPECT_EQ(titles(), QStringList{"added"});

    // The whole collection replaced by another of the same name.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(folder));
    putFile(calendarId, QStringLiteral("u3.ics"), fileWith("u3", "anew"));
    EXPECT_EQ(titles(), QStringList{"anew"});
}

// Floating times and dates are placed in the application time zone; a new zone places them anew.
TEST_F(VdirStoreTest, AChangedTimeZonePlacesFloatingTimesAnew) {
    const QString calendarId = grantedCalendar();
    // The times have neither a Z nor a TZID, which makes them floating. The rule gives three daily
    // occurrences, so the zone has to apply to the expanded ones as well as to the first.
    putFile(calendarId, QStringLiteral("f.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:f\r\n"
            "DTSTART:20240305T100000\r\nDTEND:20240305T110000\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
            "SUMMARY:floating\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    const auto starts = [&] {
        QList<QDateTime> found;
        for (const StoreEvent& event : eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1))) {
            found.append(event.start.toUTC());
        }
        return found;
    };
    // 10:00 in Tokyo is 01:00 UTC.
    const QDateTime utc(QDate(2024, 3, 5), QTime(1, 0), Qt::UTC);
    EXPECT_EQ(starts(), (QList<QDateTime>{utc, utc.addDays(1), utc.addDays(2)}));
    // No file changes and the store is not reopened, so occurrences worked out for the old zone
    // must be dropped because of the zone alone.
    setAppTimeZone(QStringLiteral("Europe/Berlin"));
    // Berlin is one hour ahead of UTC in early March, so the same 10:00 is now 09:00 UTC.
    const QDateTime berlin(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC);
    EXPECT_EQ(starts(), (QList<QDateTime>{berlin, berlin.addDays(1), berlin.addDays(2)}));
    // Goes back to the zone that the first half of the test ran in.
    setAppTimeZone(QStringLiteral("Asia/Tokyo"));
}

// A file that a sync tool wrote, readable by its group ("SUMMARY:shared" on 5 March 2024); its path.
class SharedFileTest : public VdirStoreTest {
protected:
    // Writes the file and sets its mode to 0640 outright, so the result does not depend on the
    // umask in force. A failed chmod is reported with EXPECT, since ASSERT cannot be used in a
    // function that returns a value.
    QString putSharedFile(const QString& calendarId) {
        putFile(calendarId, QStringLiteral("synced.ics"),
                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:synced\r\n"
                "DTSTART:20240305T010000Z\r\nDTEND:20240305T020000Z\r\nSUMMARY:shared\r\nEND:VEVENT\r\n"
                "END:VCALENDAR\r\n");
        const QString path = root() + QLatin1Char('/') + calendarId + QStringLiteral("/synced.ics");
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        return path;
    }
};

TEST_F(SharedFileTest, AFileOfAnotherToolKeepsItsModeAndOurNewFilesAreTheUsersAlone) {
    // Under umask 022 a file created the usual way gets 0644, so a mode of 0600 below can come
    // only from the store asking for it. The optional lets the test end the wide mask before it
    // reaches its checks.
    std::optional<ScopedUmask> wide(std::in_place, 022);
    const QString calendarId = grantedCalendar();
    const QString synced = putSharedFile(calendarId);
    const QString id = eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1)).first().id;

    // An update writes the other tool's file anew, which is where its mode could get lost. The
    // created event after it is the opposite case, a file that had no mode before.
    store().updateEvent(id, draftOf(QStringLiteral("edited"), tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11)),
                        StoreSpan::allEvents);
    const QString created = store().createEvent(
        calendarId, draftOf(QStringLiteral("new"), tokyo(2024, 3, 6, 10), tokyo(2024, 3, 6, 11)));
    wide.reset();

    const auto modeOf = [this, &calendarId](const QString& fileName) {
        return fileModeOf(root() + QLatin1Char('/') + calendarId + QLatin1Char('/') + fileName);
    };
    EXPECT_TRUE(fileText(calendarId, QStringLiteral("synced.ics")).contains("SUMMARY:edited"));
    EXPECT_EQ(modeOf(QStringLiteral("synced.ics")), 0640u);
    // The name of the new file is the store's own choice, so it is found as the one that remains
    // once synced.ics is taken out.
    QStringList ours = icsFiles(calendarId);
    ours.removeAll(QStringLiteral("synced.ics"));
    ASSERT_EQ(ours.size(), 1) << "the new event " << created.toStdString();
    EXPECT_EQ(modeOf(ours.first()), 0600u);
    // The files that describe the calendar follow the same rule as the events.
    EXPECT_EQ(modeOf(QStringLiteral("displayname")), 0600u);
}

// Other programs add and remove calendar folders: the listener hears that the calendar list changed.
// Hidden entries (temporary files, the store's own state) are nobody's calendars and tell nothing.
TEST_F(VdirStoreTest, CalendarFoldersThatOtherProgramsAddOrRemoveAreTold) {
    const QString calendarId = grantedCalendar();
    QList<StoreChanges> told;
    store().watchChanges([&told](const StoreChanges& changes) { told.append(changes); });
    // Runs the event loop until a notice has arrived or the patience is used up. The changes come
    // in through that loop, so waiting without it would never see them.
    const auto waitForNews = [&told] {
        return QTest::qWaitFor([&told] { return !told.isEmpty(); }, kTestPatienceMs);
    };

    ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/synced")));
    ASSERT_TRUE(waitForNews());
    EXPECT_TRUE(told.last().calendarListChanged);
    EXPECT_TRUE(store().eventCalendars().size() == 2);

    // Emptied before each new change, as the wait would otherwise end at once on the notice from
    // the step before.
    told.clear();
    ASSERT_TRUE(QDir(root() + QStringLiteral("/synced")).removeRecursively());
    ASSERT_TRUE(waitForNews());
    EXPECT_TRUE(told.last().calendarListChanged);
    EXPECT_EQ(store().eventCalendars().size(), 1);

    told.clear();
    (void)eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1));  // a folder is watched once read
    ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/.partial")));
    // A visible change is made together with the hidden folder, so there is a notice to wait for;
    // with the hidden folder alone the test could show nothing but silence up to the time limit.
    putFile(calendarId, QStringLiteral("new.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:new\r\n"
            "DTSTART:20240305T010000Z\r\nDTEND:20240305T020000Z\r\nSUMMARY:new\r\nEND:VEVENT\r\n"
            "END:VCALENDAR\r\n");
    ASSERT_TRUE(waitForNews());
    // The whole list is compared: one notice that names the calendar of the new file and says that
    // the calendar list is unchanged.
    EXPECT_EQ(told, (QList<StoreChanges>{{{calendarId}, false}})) << "the hidden folder is no calendar";
}

// A lookup right after another program wrote a file reads the kernel's notices before the listener's
// turn comes; the change is told all the same.
TEST_F(VdirStoreTest, AChangeThatALookupReadsFirstIsStillTold) {
    const QString calendarId = grantedCalendar();
    QList<StoreChanges> told;
    store().watchChanges([&told](const StoreChanges& changes) { told.append(changes); });
    (void)eventsIn(calendarId, tokyo(2024, 3, 1), tokyo(2024, 4, 1));  // a folder is watched once read
    // Looks through all notices received so far, because the one for this calendar need not be the
    // first or the last.
    const auto toldOfTheCalendar = [&] {
        return std::any_of(told.cbegin(), told.cend(), [&](const StoreChanges& changes) {
            return changes.calendarIds.contains(calendarId);
        });
    };

    putFile(calendarId, QStringLiteral("other.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nUID:other\r\n"
            "DTSTART:20240305T010000Z\r\nDTEND:20240305T020000Z\r\nSUMMARY:other\r\nEND:VEVENT\r\n"
            "END:VCALENDAR\r\n");
    (void)store().event(QStringLiteral("other"));  // looks in every calendar
    EXPECT_TRUE(QTest::qWaitFor(toldOfTheCalendar, kTestPatienceMs));
}

// New events go to one calendar of the store: at the first start the one it makes, and the same one while
// it exists, whatever folders other programs add beside it.
TEST_F(VdirStoreTest, TheDefaultCalendarStaysTheOneMadeAtTheFirstStart) {
    // The default must be a remembered choice and not "the first in the list", so folders that
    // sort ahead of it are added and the answer has to stay.
    const QString calendarId = grantedCalendar();
    ASSERT_TRUE(store().defaultEventCalendar());
    EXPECT_EQ(store().defaultEventCalendar().value().id, calendarId);
    makeFolder(QStringLiteral("0-extra"));
    // Makes sure that the new folder really comes first in the list; without that the next check
    // would prove nothing.
    ASSERT_EQ(store().eventCalendars().first().id, QStringLiteral("0-extra"));
    EXPECT_EQ(store().defaultEventCalendar().value().id, calendarId);
    reopen();
    EXPECT_EQ(store().defaultEventCalendar().value().id, calendarId);

    // Removed: the first that remains takes its place, and keeps it when another folder comes first.
    ASSERT_TRUE(QDir(root() + QLatin1Char('/') + calendarId).removeRecursively());
    // The removed calendar gives way to the one that is first now, and that becomes the new
    // remembered choice: "0+later" sorts before "0-extra", as "+" comes before "-", and still does
    // not replace it.
    EXPECT_EQ(store().defaultEventCalendar().value().id, QStringLiteral("0-extra"));
    makeFolder(QStringLiteral("0+later"));
    ASSERT_EQ(store().eventCalendars().first().id, QStringLiteral("0+later"));
    EXPECT_EQ(store().defaultEventCalendar().value().id, QStringLiteral("0-extra"));
    ASSERT_TRUE(QDir(root() + QStringLiteral("/0-extra")).removeRecursively());
    ASSERT_TRUE(QDir(root() + QStringLiteral("/0+later")).removeRecursively());
    // With no calendar left there is no default, and none is made just by asking.
    EXPECT_FALSE(store().defaultEventCalendar());
}

// A store kept from before the default was remembered takes the calendar this application made at its
// first start (the oldest it made), not the folder that comes first; one with none of its own, the first.
TEST_F(VdirStoreTest, AStoreWithoutADefaultAdoptsTheCalendarMadeFirstHere) {
    const QString first = grantedCalendar();
    const QString second = store().createCalendar(QStringLiteral("Later"), VdirCalendarStore::sourceId(), {});
    const QString kind = QLatin1Char('/') + QLatin1String(VdirCalendarStore::kKindFileName);
    // The age of a calendar is taken from its kind file. Both calendars are made within moments of
    // each other, so the second one's file is dated a day ahead to make the order certain.
    QFile laterKind(root() + QLatin1Char('/') + second + kind);
    ASSERT_TRUE(laterKind.open(QIODevice::ReadOnly));
    ASSERT_TRUE(
        laterKind.setFileTime(QDateTime::currentDateTimeUtc().addDays(1), QFileDevice::FileModificationTime));
    laterKind.close();
    makeFolder(QStringLiteral("0-extra"));
    // Takes the remembered default out of the state file and leaves the other keys alone. The
    // ASSERT on the key shows that there was something to forget. An ASSERT that fails in here
    // ends the lambda, not the test.
    const auto forgetDefault = [this] {
        QFile state(root() + QLatin1Char('/') + QLatin1String(VdirCalendarStore::kStateFileName));
        ASSERT_TRUE(state.open(QIODevice::ReadWrite));
        QJsonObject object = QJsonDocument::fromJson(state.readAll()).object();
        ASSERT_TRUE(object.contains(QLatin1String(VdirCalendarStore::kDefaultEventCalendarKey)));
        object.remove(QLatin1String(VdirCalendarStore::kDefaultEventCalendarKey));
        // The new text is shorter by one entry, so the old one is cut away first and writing
        // begins at the start of the file again.
        state.resize(0);
        state.seek(0);
        state.write(QJsonDocument(object).toJson());
    };
    forgetDefault();
    reopen();
    EXPECT_EQ(store().defaultEventCalendar().value().id, first);

    forgetDefault();
    // Without their kind files neither calendar counts as made here, so the first folder in the
    // list is taken. The store is not reopened this time, so it must also notice that its state
    // file was changed while it was running.
    ASSERT_TRUE(QFile::remove(root() + QLatin1Char('/') + first + kind));
    ASSERT_TRUE(QFile::remove(root() + QLatin1Char('/') + second + kind));
    EXPECT_EQ(store().defaultEventCalendar().value().id, QStringLiteral("0-extra"));
}

// The calendar service and the reminders service each keep a store over the same folder, on threads of
// their own: what one writes into the state file never drops what the other wrote, also when the second
// names the folder through a link.
TEST_F(VdirStoreTest, TwoStoresOverOneFolderOnTwoThreadsLoseNoKeyOfTheOther) {
    // Gives an empty object when the file is missing or cannot be opened, so each expected key is
    // then reported as lost.
    const auto stateOf = [](const QString& folder) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(VdirCalendarStore::kStateFileName));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    };
    using Step = std::function<void(VdirCalendarStore&)>;
    const Step eventAccess = [](VdirCalendarStore& store) { EXPECT_TRUE(store.requestEventAccess()); };
    const Step reminderAccess = [](VdirCalendarStore& store) { EXPECT_TRUE(store.requestReminderAccess()); };
    const Step firstDefault = [](VdirCalendarStore& store) { EXPECT_TRUE(store.defaultEventCalendar()); };
    // One way for the two stores to meet: whether the folder is prepared beforehand, whether the
    // second store goes through a link, and what each one does at the same time as the other.
    const struct {
        const char* name;
        bool calendarsOfAnotherTool;  // events allowed before, two calendars, no default remembered yet
        bool secondThroughLink;
        Step first;
        Step second;
    } cases[] = {
        {"event access beside reminder access", false, false, eventAccess, reminderAccess},
        {"the first default calendar beside reminder access", true, false, firstDefault, reminderAccess},
        {"the same through a link to the folder", true, true, firstDefault, reminderAccess},
    };
    // Each case must end with these four keys. In the prepared cases eventAccess is there from the
    // start, so losing it means that a store wrote the file back from an old or empty state.
    const QStringList keys{QStringLiteral("eventAccess"), QStringLiteral("reminderAccess"),
                           QLatin1String(VdirCalendarStore::kDefaultEventCalendarKey),
                           QLatin1String(VdirCalendarStore::kDefaultReminderListKey)};
    constexpr int kRounds = 15;  // the two writes meet in most rounds when nothing keeps them apart
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int lost = 0;
        for (int round = 0; round < kRounds; ++round) {
            // Each round gets a folder of its own, since the first default and the first grant can
            // happen just once per folder.
            const QString folder = m_dir.path() + QStringLiteral("/%1-%2").arg(c.name).arg(round);
            if (c.calendarsOfAnotherTool) {
                // Plain folders without a kind file do not count as made here, so the default has
                // to be the first by name, "b-work".
                ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/b-work")));
                ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/c-home")));
                QFile state(folder + QLatin1Char('/') + QLatin1String(VdirCalendarStore::kStateFileName));
                ASSERT_TRUE(state.open(QIODevice::WriteOnly));
                // The file is closed at the end of this block, which puts the text on disk before
                // a store is made over the folder.
                state.write(R"({"eventAccess": "fullAccess"})");
            }
            QString secondPath = folder;
            if (c.secondThroughLink) {
                secondPath = folder + QStringLiteral("-link");
                ASSERT_TRUE(QFile::link(folder, secondPath));
            }
            // Both threads make their stores first and then wait for each other, so the two steps
            // begin together and not one after the other's setup.
            std::latch start(2);
            // Each store is made, used and ended on its own thread, as each service's is.
            const auto runOn = [&start](const QString& path, const Step& step) {
                // The path is copied into the thread, while the latch and the step are held by
                // reference. That holds because both threads are joined before the latch goes out
                // of scope at the end of the round, and the steps live in the table of cases.
                return std::thread([&start, path, &step] {
                    VdirCalendarStore store(path);
                    start.arrive_and_wait();
                    step(store);
                });
            };
            std::thread first = runOn(folder, c.first);
            std::thread second = runOn(secondPath, c.second);
            // Both joins come before the state file is read, so what is checked is the result of
            // two finished writes.
            first.join();
            second.join();

            const QJsonObject state = stateOf(folder);
            for (const QString& key : keys) {
                if (!state.contains(key)) {
                    ADD_FAILURE() << "round " << round << " lost " << key.toStdString();
                    ++lost;
                }
            }
            if (c.calendarsOfAnotherTool) {
                EXPECT_EQ(state.value(QLatin1String(VdirCalendarStore::kDefaultEventCalendarKey)).toString(),
                          QStringLiteral("b-work"));
            }
            // Lost keys are counted over the rounds of one case; after the fourth the remaining
            // rounds are left out and the next case goes on.
            if (lost > 3) {
                break;  // enough said
            }
        }
    }
}

// A whole file written back (as an undo does) follows the same rule: made again, it is the user's alone;
// put over a file of another tool, that file's mode stays.
TEST_F(SharedFileTest, AFileWrittenBackWholeIsTheUsersAloneOrKeepsTheModeItHad) {
    // The wide mask is on while the files are written, so 0600 has to come from the store and not
    // from the mask.
    std::optional<ScopedUmask> wide(std::in_place, 022);
    const QString calendarId = grantedCalendar();
    const QString created = store().createEvent(
        calendarId, draftOf(QStringLiteral("ours"), tokyo(2024, 3, 6, 10), tokyo(2024, 3, 6, 11)));
    // The file is fetched while the event still exists, because its name and text are what the
    // undo needs later.
    const std::optional<StoreItemFile> ours = store().eventFile(created);
    ASSERT_TRUE(ours && ours->text);
    store().removeEvent(created, StoreSpan::allEvents);
    // Asking for a file that is gone is not an error; it gives a value without text, which shows
    // that the file has to be made anew below.
    ASSERT_FALSE(store().calendarFile(calendarId, ours->fileName).text);
    store().replaceCalendarFile(*ours);

    const QString synced = putSharedFile(calendarId);
    // This one is still on disk when it is written back, so its mode of 0640 must be carried over.
    StoreItemFile shared = store().calendarFile(calendarId, QStringLiteral("synced.ics"));
    shared.text->replace("SUMMARY:shared", "SUMMARY:put back");
    store().replaceCalendarFile(shared);
    wide.reset();

    // The whole value is compared, so the file has come back under its old name with its old text.
    EXPECT_EQ(store().calendarFile(calendarId, ours->fileName), *ours);
    EXPECT_EQ(fileModeOf(root() + QLatin1Char('/') + calendarId + QLatin1Char('/') + ours->fileName), 0600u);
    EXPECT_TRUE(fileText(calendarId, QStringLiteral("synced.ics")).contains("SUMMARY:put back"));
    EXPECT_EQ(fileModeOf(synced), 0640u);
}

}  // namespace

}  // namespace vdir_calendar_store_test
