// Writes to the local calendars through the state, connecting them, and the reminders in the state,
// over a real store in a temporary folder.
#include "loading_fakes.h"

#include "foundation/date_formatting.h"
#include "state/pending_google_writes.h"
#include "support/event_builder.h"
#include "support/recording_url_opener.h"

#include <QSignalSpy>

#include <functional>

namespace local_writes_test {

namespace {

// The fixture adds three helpers to the store in a temporary folder: the text of a weekly series,
// a run of connecting the local calendars beside a foreign to-do list, and a filter of the loaded
// titles. The tests write files or call the state, then compare what the state, the services and
// the undo record show.
class LocalWritesTest : public LoadingFixture {
protected:
    // Four Mondays from 4 to 25 March 2024, 09:00 to 10:00 in Tokyo. Both values go into one arg()
    // call, which fills the places in a single pass, so a percent sign in the UID is not taken for
    // the place of the title.
    static QByteArray weeklySeries(const QString& uid, const QString& title) {
        return QStringLiteral(
                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:%1\r\n"
                   "DTSTAMP:20240101T000000Z\r\nDTSTART;TZID=Asia/Tokyo:20240304T090000\r\n"
                   "DTEND;TZID=Asia/Tokyo:20240304T100000\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n"
                   "SUMMARY:%2\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
            .arg(uid, title)
            .toUtf8();
    }
    // What connecting the local calendars shows beside a to-do list that another program left in the
    // calendar folder (without this application's kind file, read by nothing yet), and a folder of events
    // listed after it when `eventsBeside`: the local calendars, the default one and the reminders.
    struct Connected {
        // The error the state shows after connecting; empty when connecting went through.
        std::optional<QString> message;
        QStringList calendars;
        std::optional<QString> defaultCalendar;
        QStringList reminders;
    };
    // The folder names set the order the tests rely on: "a-tasks" sorts before "b-trips", so code
    // that simply took the first folder as the default would pick the to-do list.
    Connected connectBesideAToDoList(bool eventsBeside) {
        useLanguage(QStringLiteral("en"));
        makeCollection(QStringLiteral("a-tasks"));
        putFile(QStringLiteral("a-tasks"), QStringLiteral("milk.ics"),
                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\nBEGIN:VTODO\r\nUID:milk\r\n"
                "DTSTAMP:20240101T000000Z\r\nSUMMARY:Buy milk\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
        if (eventsBeside) {
            makeCollection(QStringLiteral("b-trips"));
            putFile(QStringLiteral("b-trips"), QStringLiteral("displayname"), "Trips");
            putFile(QStringLiteral("b-trips"), QStringLiteral("kyoto.ics"),
                    weeklySeries(QStringLiteral("kyoto"), QStringLiteral("Kyoto")));
        }
        // The state starts without calendars, so the local ones found below come from connecting.
        auto state = makeState({});
        awaitTask(state->requestCalendarAccess());
        Connected connected;
        connected.message = state->errorMessage.value();
        for (const CalendarInfo& calendar : state->calendars.value()) {
            if (calendar.provider == CalendarProvider::eventKit) {
                connected.calendars.append(calendar.summary);
                // The default is looked up among the listed local calendars, so defaultCalendar
                // stays empty when the default id belongs to none of them.
                if (calendar.id == state->localDefaultCalendarId) {
                    connected.defaultCalendar = calendar.summary;
                }
            }
        }
        // Access to reminders is asked for apart from access to calendars. The lists are read from
        // the service itself, so the state's own reminder settings play no part.
        EXPECT_TRUE(awaitTask(m_reminderService.requestAccess()));
        for (const ReminderItem& item : awaitTask(m_reminderService.fetch())) {
            connected.reminders.append(item.title + QStringLiteral(" in ") + item.listName);
        }
        return connected;
    }

    // Keeps the order of the state's events, which the expected lists of the repeat scopes depend
    // on. The prefix is needed because the files of earlier cases stay in the same calendar: the
    // state of the second case also loads the "S0" series.
    static QStringList titlesStartingWith(const AppState& state, const QString& prefix) {
        QStringList titles;
        for (const CalendarEvent& event : state.events.value()) {
            if (event.summary.startsWith(prefix)) {
                titles.append(event.summary);
            }
        }
        return titles;
    }
};

TEST_F(LocalWritesTest, UpdatesReachTheOccurrencesOfEachRepeatScope) {
    const CalendarInfo local = grantedLocalCalendar();
    struct Case {
        int scope;
        QStringList titles;
    };
    // Each list stands for 4, 11, 18 and 25 March, and the change is made on the third. Scope 0
    // renames that one alone, scope 1 the third and fourth, scope 2 all four.
    const Case cases[] = {
        {0, {"S0 old", "S0 old", "S0 new", "S0 old"}},
        {1, {"S1 old", "S1 old", "S1 new", "S1 new"}},
        {2, {"S2 new", "S2 new", "S2 new", "S2 new"}},
    };
    for (const Case& c : cases) {
        const QString prefix = QStringLiteral("S%1 ").arg(c.scope);
        SCOPED_TRACE(prefix.toStdString());
        putFile(local.id, prefix.trimmed() + QStringLiteral(".ics"),
                weeklySeries(QStringLiteral("series-%1").arg(c.scope), prefix + QStringLiteral("old")));
        auto state = makeState({local});
        awaitTask(state->refresh(true));
        const QList<CalendarEvent> events = state->events.value();
        std::optional<CalendarEvent> third;
        for (const CalendarEvent& event : events) {
            // The start picks the third occurrence, two weeks after 4 March; the title alone would
            // fit all four.
            if (event.summary.startsWith(prefix) && event.start == tokyo(2024, 3, 18, 9)) {
                third = event;
            }
        }
        ASSERT_TRUE(third.has_value());
        // The times stay as they are and only the title changes, so the titles show exactly which
        // occurrences the update reached.
        EventDraft draft = timedDraft(prefix + QStringLiteral("new"), third->start, third->end);
        // A record of another kind is planted first. If the update left it in place, the check for
        // LocalFiles at the end of the round would fail.
        state->lastUndo = UndoAction{UndoAction::Deleted{*third}};
        const EventWriteOutcome outcome = awaitTask(state->updateEventKitEvent(*third, draft, c.scope));
        EXPECT_TRUE(outcome.wroteAll());
        EXPECT_EQ(titlesStartingWith(*state, prefix), c.titles);
        // Only the split makes a later half: the series of the changed occurrences, named in the outcome.
        std::optional<QString> laterSeries;
        for (const CalendarEvent& event : state->events.value()) {
            if (c.scope == 1 && event.summary == draft.summary) {
                laterSeries = event.recurringEventId;
            }
        }
        // For scopes 0 and 2 laterSeries stays empty, so this also demands that the outcome names
        // no later half where nothing was split.
        EXPECT_EQ(outcome.laterHalfId, laterSeries);
        EXPECT_EQ(outcome.laterHalfId.has_value(), c.scope == 1);
        ASSERT_TRUE(state->lastUndo->has_value());
        EXPECT_TRUE(std::holds_alternative<UndoAction::LocalFiles>(state->lastUndo.value()->change))
            << "the record made before gives way to this update's own";
    }
}

TEST_F(LocalWritesTest, CreateAndDeleteRecordUndoRefusalsShowTheMessageAndRefreshNothing) {
    useLanguage(QStringLiteral("en"));
    const CalendarInfo local = grantedLocalCalendar();
    auto state = makeState({local});
    EventDraft draft = timedDraft(QStringLiteral("Gym"), tokyo(2024, 3, 5, 18), tokyo(2024, 3, 5, 19));

    // Only this copy is read-only and called "Work"; the id is still that of the writable
    // calendar. The refusal and the name in its message therefore come from the calendar info
    // passed in.
    CalendarInfo readOnly = local;
    readOnly.summary = QStringLiteral("Work");
    readOnly.isMutable = false;
    awaitTask(state->createEventKitEvent(readOnly, draft));
    EXPECT_EQ(state->errorMessage.value(), QStringLiteral("“Work” is a read-only calendar."));
    EXPECT_TRUE(state->events->isEmpty());

    awaitTask(state->createEventKitEvent(local, draft));
    ASSERT_EQ(state->events->size(), 1);
    const CalendarEvent created = state->events->first();
    // The whole record is compared, including the id the store gave the new event, since undoing a
    // creation has to find that event again.
    EXPECT_EQ(state->lastUndo.value(),
              (UndoAction{UndoAction::Created{local.accountEmail, local.id, created.id, QStringLiteral("Gym"),
                                              CalendarProvider::eventKit, std::nullopt}}));

    // An event the store does not know: its own error, and no load follows.
    const qsizetype loads = linesStartingWith(QStringLiteral("取得 ")).size();
    // A copy of the real event with only its id changed, so the refusal can have no other cause
    // than the unknown id.
    CalendarEvent unknown = created;
    unknown.id = QStringLiteral("no-such-event");
    // The message of the read-only calendar is cleared, so the check after the update sees a
    // message of that update.
    state->errorMessage = std::nullopt;
    EXPECT_EQ(awaitTask(state->updateEventKitEvent(unknown, draft, 0)), EventWriteOutcome::nothing());
    EXPECT_TRUE(state->errorMessage->has_value());
    EXPECT_EQ(linesStartingWith(QStringLiteral("取得 ")).size(), loads);

    awaitTask(state->deleteEventKitEvent(created, 0));
    ASSERT_TRUE(state->lastUndo->has_value());
    // The record of the creation gives way to one of files: a deletion is undone by writing the
    // file back, as an update is.
    EXPECT_TRUE(std::holds_alternative<UndoAction::LocalFiles>(state->lastUndo.value()->change));
    EXPECT_TRUE(state->events->isEmpty());
}

// Quitting waits for every local write the user asks for, from the moment it is asked for until its
// file is written, and hears whether it went through.
TEST_F(LocalWritesTest, EachLocalWriteIsPendingUntilItHasEnded) {
    const CalendarInfo home = grantedLocalCalendar();
    // A second calendar is the target of the move below. It is found again as the one whose id
    // differs from the first.
    m_localService.createCalendar(QStringLiteral("Trips"), m_localService.sources().first().id,
                                  QStringLiteral("#FF0000"));
    std::optional<CalendarInfo> trips;
    for (const CalendarInfo& calendar : awaitTask(m_localService.calendars())) {
        if (calendar.id != home.id) {
            trips = calendar;
        }
    }
    ASSERT_TRUE(trips.has_value());
    auto state = makeState({home, *trips});
    // The two to-do writes at the end of the table need this access.
    ASSERT_TRUE(awaitTask(state->requestRemindersAccess()));
    PendingGoogleWrites& pending = PendingGoogleWrites::of(*state);
    // A spy counts only signals sent after it was made, so it has to exist before the first write
    // starts.
    QSignalSpy failures(&pending, &PendingGoogleWrites::writeFailed);
    // Looks the event up at the moment a write starts, because the writes before it change it.
    // ADD_FAILURE is used since the fatal assertions of GoogleTest cannot stand in a function that
    // returns a value; the test goes on with an empty event.
    const auto event = [](const AppState& s, const QString& title) {
        for (const CalendarEvent& loaded : s.events.value()) {
            if (loaded.summary == title) {
                return loaded;
            }
        }
        ADD_FAILURE() << "not loaded: " << title.toStdString();
        return CalendarEvent();
    };
    const auto reminder = [](const AppState& s, const QString& title) {
        for (const ReminderItem& item : s.reminders.value()) {
            if (item.title == title) {
                return item;
            }
        }
        ADD_FAILURE() << "not listed: " << title.toStdString();
        return ReminderItem();
    };
    const QDateTime six = tokyo(2024, 3, 5, 18);
    const struct {
        const char* name;
        // Makes the coroutine and starts it. The captures live in the function object and not in
        // the coroutine, so the table must outlive each task; it does, as each task is awaited
        // within its round of the loop.
        std::function<QCoro::Task<>(AppState&)> start;
        QString title;
    } writes[] = {
        {"create",
         [&](AppState& s) -> QCoro::Task<> {
             // The rows build on each other and cannot be reordered: the change, the move and the
             // deletion look for the "Gym" made here, and the undo takes back the change before
             // it, not this creation.
             co_await s.createEventKitEvent(home, timedDraft(QStringLiteral("Gym"), six, six.addSecs(3600)));
         },
         QStringLiteral("Gym")},
        {"change",
         [&](AppState& s) -> QCoro::Task<> {
             const EventDraft later = timedDraft(QStringLiteral("Gym"), six.addSecs(3600), six.addSecs(7200));
             co_await s.updateEventKitEvent(event(s, QStringLiteral("Gym")), later, 0);
         },
         QStringLiteral("Gym")},
        {"undo", [](AppState& s) -> QCoro::Task<> { co_await s.undo(); }, QStringLiteral("Gym")},
        {"move to another calendar",
         [&](AppState& s) -> QCoro::Task<> {
             // The event is copied into the coroutine before the move starts, because the event
             // and the draft made from it are both needed for the call.
             const CalendarEvent gym = event(s, QStringLiteral("Gym"));
             co_await s.moveEventToCalendar(gym, *trips, draftFromEvent(gym), false, false);
         },
         QStringLiteral("Gym")},
        {"delete",
         [&](AppState& s) -> QCoro::Task<> {
             // Looked up again by title, since the event now lies in the other calendar and the
             // copy taken for the move describes the old place.
             co_await s.deleteEventKitEvent(event(s, QStringLiteral("Gym")), 0);
         },
         QStringLiteral("Gym")},
        {"new to-do",
         [](AppState& s) -> QCoro::Task<> {
             co_await s.createReminder(QStringLiteral("Call"), std::nullopt, false);
         },
         QStringLiteral("Call")},
        {"to-do done",
         [&](AppState& s) -> QCoro::Task<> {
             co_await s.setReminderCompleted(reminder(s, QStringLiteral("Call")));
         },
         QStringLiteral("Call")},
    };
    for (const auto& each : writes) {
        SCOPED_TRACE(each.name);
        // A QCoro task runs at once up to its first suspension. The write is therefore under way
        // here but not awaited, and the next line sees whether it was registered before control
        // came back to the caller.
        QCoro::Task<> write = each.start(*state);
        // Exactly one title: the write before has left the list and this one is listed once.
        EXPECT_EQ(pending.titles(PendingGoogleWrites::Kind::local), QStringList{each.title});
        EXPECT_TRUE(pending.titles(PendingGoogleWrites::Kind::google).isEmpty());
        awaitTask(std::move(write));
        EXPECT_TRUE(pending.isEmpty());
        // The text after the check is evaluated only when the check fails, which is just when
        // there is a message to read.
        EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
    }
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_TRUE(state->events->isEmpty()) << "created, moved and deleted";

    // Refused by the store: the write ends as failed.
    CalendarEvent unknown;
    // The account and the calendar are real and only the event is unknown, so it is the store that
    // refuses the write.
    unknown.id = QStringLiteral("no-such-event");
    unknown.calendarId = home.id;
    unknown.accountEmail = home.accountEmail;
    unknown.provider = CalendarProvider::eventKit;
    QCoro::Task<EventWriteOutcome> refused =
        state->updateEventKitEvent(unknown, timedDraft(QStringLiteral("Gone"), six, six.addSecs(3600)), 0);
    // Checked before awaiting: a write that is going to fail is pending like any other until it
    // has ended.
    EXPECT_FALSE(pending.isEmpty());
    EXPECT_EQ(awaitTask(std::move(refused)), EventWriteOutcome::nothing());
    EXPECT_TRUE(pending.isEmpty());
    // The spy had counted nothing after the writes above, so this one signal belongs to the
    // refused update.
    EXPECT_EQ(failures.size(), 1);
}

TEST_F(LocalWritesTest, ConnectingAndDisconnectingTheLocalCalendars) {
    useLanguage(QStringLiteral("en"));
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    auto state = makeState({work});
    // This test does not take a granted calendar from the fixture, because the question for access
    // is what it is about.
    EXPECT_EQ(m_localService.eventAuthorizationStatus(), StoreAccessStatus::notDetermined);
    int activations = 0;
    // Counts how often the window is brought forward, which stands for how often the user is
    // asked.
    state->activateMainWindow = [&activations] { ++activations; };

    awaitTask(state->requestCalendarAccess());
    EXPECT_EQ(activations, 1) << "brought to the front before asking";
    EXPECT_TRUE(state->showSystemCalendars.value());
    EXPECT_TRUE(state->eventKitAuthorized.value());
    EXPECT_FALSE(state->calendarAccessDenied.value());
    EXPECT_TRUE(std::any_of(state->calendars->begin(), state->calendars->end(),
                            [](const CalendarInfo& c) { return c.provider == CalendarProvider::eventKit; }));

    awaitTask(state->requestCalendarAccess());
    EXPECT_EQ(activations, 1) << "granted access is not asked again";

    awaitTask(state->disconnectSystemCalendars());
    EXPECT_FALSE(state->showSystemCalendars.value());
    EXPECT_EQ(keysOf(state->calendars.value()),
              (QStringList{work.calendarKey(), QStringLiteral("b@example.com::b@example.com")}))
        << "the Google calendars keep their order";
    EXPECT_TRUE(state->eventKitSources->isEmpty());

    RecordingUrlOpener opener;
    UrlOpener::setShared(&opener);
    state->openCalendarPrivacySettings();
    // The opener is a local object behind a shared pointer, so it is taken out again before the
    // assertions: a failing ASSERT leaves the test at once and would leave the pointer to a
    // destroyed object.
    UrlOpener::setShared(nullptr);
    ASSERT_EQ(opener.opened().size(), 1);
    EXPECT_TRUE(opener.opened().first().isLocalFile());
}

// With nothing but a folder of to-dos, connecting has no calendar that could take events. It makes
// one, called "Calendar", which becomes the default, and the foreign folder shows up among the
// reminders only.
TEST_F(LocalWritesTest, BesideOnlyAnotherProgramsToDoListConnectingMakesACalendarOfEvents) {
    const Connected connected = connectBesideAToDoList(false);
    EXPECT_FALSE(connected.message.has_value()) << connected.message->toStdString();
    EXPECT_EQ(connected.calendars, QStringList{"Calendar"});
    EXPECT_EQ(connected.defaultCalendar, QStringLiteral("Calendar"));
    EXPECT_EQ(connected.reminders, QStringList{"Buy milk in a-tasks"}) << "the to-do list is a list";
}

// Here a folder with an event exists as well, so none is made. "Trips" is the name in that
// folder's displayname file, and it becomes the default although "a-tasks" comes first.
TEST_F(LocalWritesTest, AToDoListListedBeforeACalendarIsNeverTheDefaultCalendar) {
    const Connected connected = connectBesideAToDoList(true);
    EXPECT_FALSE(connected.message.has_value()) << connected.message->toStdString();
    EXPECT_EQ(connected.calendars, QStringList{"Trips"}) << "no calendar made beside one of events";
    EXPECT_EQ(connected.defaultCalendar, QStringLiteral("Trips"));
    EXPECT_EQ(connected.reminders, QStringList{"Buy milk in a-tasks"});
}

TEST_F(LocalWritesTest, RemindersReadCompletedCreatedAndOrdered) {
    auto state = makeState({});
    awaitTask(state->refreshRemindersAuthorization());
    EXPECT_FALSE(state->remindersAuthorized.value());
    EXPECT_TRUE(state->remindersNotDetermined.value());

    // Access is granted through the service, behind the state's back, so the state learns of it
    // only with the refresh that follows.
    ASSERT_TRUE(awaitTask(m_reminderService.requestAccess()));
    awaitTask(state->refreshRemindersAuthorization());
    EXPECT_TRUE(state->remindersAuthorized.value());
    EXPECT_FALSE(state->remindersNotDetermined.value());

    // "Nine" is created before "Eight" on purpose: the overdue list expected below has them by due
    // time, not in the order of creation.
    awaitTask(state->createReminder(QStringLiteral("Nine"), tokyo(2024, 3, 1, 9), true));
    awaitTask(state->createReminder(QStringLiteral("Eight"), tokyo(2024, 3, 1, 8), true));
    awaitTask(state->createReminder(QStringLiteral("Evening"), tokyo(2024, 3, 1, 20), true));
    awaitTask(state->addReminderFromText(QStringLiteral(" \tBuy milk tomorrow\t ")));
    // Text of blanks alone makes no reminder, which is why four are counted after five calls.
    awaitTask(state->addReminderFromText(QStringLiteral(" \t ")));
    ASSERT_EQ(state->reminders->size(), 4);

    QStringList dueToday;
    // The argument chooses the day and the clock decides what has passed: "Evening" at 20:00 is
    // still due at noon, though the argument is 23:00.
    for (const ReminderItem& item : state->remindersDueOnDay(tokyo(2024, 3, 1, 23))) {
        dueToday.append(item.title);
    }
    EXPECT_EQ(dueToday, QStringList{"Evening"}) << "the clock stands at noon in Tokyo";
    QStringList overdue;
    for (const ReminderItem& item : state->overdueReminders()) {
        overdue.append(item.title);
    }
    EXPECT_EQ(overdue, (QStringList{"Eight", "Nine"}));
    const auto milk =
        std::find_if(state->reminders->begin(), state->reminders->end(),
                     [](const ReminderItem& r) { return r.title == QStringLiteral("Buy milk"); });
    ASSERT_NE(milk, state->reminders->end()) << "the day word leaves the title";
    ASSERT_TRUE(milk->due.has_value());
    // "tomorrow" is counted from the test's clock on 1 March and becomes 2 March without a time of
    // day.
    EXPECT_EQ(AppCalendar::current().dateOf(*milk->due), QDate(2024, 3, 2));
    EXPECT_FALSE(milk->hasTime);

    // Copied out of the list, since completing the reminder removes it from there.
    const ReminderItem eight = state->overdueReminders().first();
    awaitTask(state->setReminderCompleted(eight));
    EXPECT_EQ(state->reminders->size(), 3);
    // Read from the store again, so the count would go back to four if the completion had changed
    // only the list in memory.
    awaitTask(state->refreshReminders());
    EXPECT_EQ(state->reminders->size(), 3) << "the store holds it as done";

    // A reminder the store does not know comes back with the reload.
    ReminderItem ghost = state->reminders->first();
    // A copy of a real reminder under an unknown id. Three are left afterwards as before, so the
    // failed completion costs the list nothing.
    ghost.id = QStringLiteral("no-such-reminder");
    awaitTask(state->setReminderCompleted(ghost));
    EXPECT_EQ(state->reminders->size(), 3);
    EXPECT_EQ(state->errorMessage.value(), QStringLiteral("The task could not be saved."));

    // A task of a file in another encoding, which the store keeps as it is: its own message names the file.
    // Written into the list's folder as the other program left it.
    const std::unique_ptr<VdirCalendarStore> store = newStore();
    // The file goes into the default list's folder, and the list's id is also the first part of
    // the path in the message expected below.
    const QString list = store->defaultReminderList().value().id;
    QFile olderFile(store->rootPath() + QLatin1Char('/') + list + QStringLiteral("/older-9d1e.ics"));
    ASSERT_TRUE(olderFile.open(QIODevice::WriteOnly));
    // The byte C4 is "Ä" in Latin-1. In UTF-8 it would need a continuation byte after it, and the
    // "r" that follows is none, so the file is not valid UTF-8.
    olderFile.write(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Older tool//DE\r\nBEGIN:VTODO\r\n"
        "UID:older-9d1e@older.example\r\nDTSTAMP:20240201T000000Z\r\nSUMMARY:\xC4rzte anrufen\r\n"
        "END:VTODO\r\nEND:VCALENDAR\r\n");
    olderFile.close();
    awaitTask(state->refreshReminders());
    // Found under its proper title: such a file can be read and shown, and only writing to it is
    // refused.
    const auto older =
        std::find_if(state->reminders->begin(), state->reminders->end(),
                     [](const ReminderItem& r) { return r.title == QStringLiteral("Ärzte anrufen"); });
    ASSERT_NE(older, state->reminders->end());
    // The message about the unknown reminder is cleared, so the next one must come from this file.
    state->errorMessage = std::nullopt;
    awaitTask(state->setReminderCompleted(*older));
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral("“") + list +
                  QStringLiteral("/older-9d1e.ics” is not a UTF-8 file, so the change was not saved and the "
                                 "file was left as it is."));
    EXPECT_EQ(state->reminders->size(), 4) << "the task is back, open";

    // With reminders switched off, a refresh empties the list instead of leaving the four loaded
    // ones in place.
    state->showReminders = false;
    awaitTask(state->refreshReminders());
    EXPECT_TRUE(state->reminders->isEmpty());
}

// Each open task is in one list: one with a time leaves Today for Overdue when its time passes, one with
// only a date stays in Today until its day ends.
TEST_F(LocalWritesTest, TheTaskListsAroundMidnight) {
    const struct {
        const char* name;
        // A date-only task is due at 00:00 of its day. Compared by the clock alone it would be
        // overdue at 00:00:01, the first row; hasTime is what keeps it in Today until the day
        // ends.
        QDateTime due;
        bool hasTime;
        QDateTime now;
        bool today;
        bool overdue;
    } cases[] = {
        {"date only, just after midnight", tokyo(2024, 3, 1), false, tokyo(2024, 3, 1, 0, 0, 1), true, false},
        {"date only, just before midnight", tokyo(2024, 3, 1), false, tokyo(2024, 3, 1, 23, 59), true, false},
        {"date only, the day after", tokyo(2024, 3, 1), false, tokyo(2024, 3, 2), false, true},
        {"timed, before its time", tokyo(2024, 3, 1, 8), true, tokyo(2024, 3, 1, 7, 59), true, false},
        {"timed, after its time", tokyo(2024, 3, 1, 8), true, tokyo(2024, 3, 1, 8, 1), false, true},
        {"timed late last night", tokyo(2024, 2, 29, 23, 30), true, tokyo(2024, 3, 1, 0, 10), false, true},
    };
    auto state = makeState({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock must be set as well as passed on below: overdueReminders() takes no time, so
        // the present moment can reach it only through the clock.
        m_clock.set(c.now);
        // The list is set directly, without a store, so each row tests the sorting into lists
        // alone.
        state->reminders = QList<ReminderItem>{dueTask(QStringLiteral("Task"), c.due, c.hasTime)};
        EXPECT_EQ(state->remindersDueOnDay(c.now).size(), c.today ? 1 : 0);
        // In the last row the task was due at 23:30 on 29 February and it is 00:10 on 1 March:
        // forty minutes late, but already another day, so it is in Overdue and not in Today.
        EXPECT_EQ(state->overdueReminders().size(), c.overdue ? 1 : 0);
    }
}

}  // namespace

}  // namespace local_writes_test
