// The full and incremental refreshes, the year's busy days and the range fetch, against the fake Google
// server and a real local store.
#include "loading_fakes.h"
#include "services/held_reads_store.h"
#include "support/patience.h"

#include "foundation/date_formatting.h"
#include "logic/event_window.h"
#include "logic/ics_parser.h"
#include "platform/lifecycle_events.h"
#include "support/event_builder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

namespace event_loading_test {

namespace {

// Drives an AppState through its event loads and compares what it publishes, logs and hands to the
// notification fake with what was put into the fake Google server and the local store. A case
// seeds calendars and events, builds a state over the calendars it wants, sets faults or delays on
// the server, awaits the refresh and then reads the state. Time comes from the fixture's
// hand-moved clock, so sync times are compared exactly. Log lines serve as counters: "取得 " marks a
// full load and "差分 " an incremental one. Where two loads must overlap, the first task is kept
// unawaited while the second runs.
class EventLoadingTest : public LoadingFixture {
protected:
    // No test here waits for a lost answer. A slow answer under load must not be taken for an unreachable
    // server (which turns "failed" into "offline"): the client waits as long as awaitTask does.
    EventLoadingTest() : LoadingFixture(std::chrono::seconds(10)) {}

    // Two accounts: a has its primary calendar and a team calendar, b its primary calendar.
    void seedTwoAccounts() {
        // A primary calendar has the account's address as its id, so the account constant is
        // passed twice here, and a request match on kA or kB elsewhere means that account's
        // primary calendar and not the whole account.
        m_aPrimary = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
        m_aTeam =
            addGoogleCalendar(kA, QStringLiteral("team@group.calendar.google.com"), QStringLiteral("Team"));
        m_bPrimary = addGoogleCalendar(kB, kB, QStringLiteral("Home"));
        // Each calendar gets exactly one event, on 4, 6 and 5 March in this order. The expected
        // counts per calendar and the sorted lists below rest on that, so another event added here
        // changes the numbers in several tests.
        addGoogleEvent(kA, kA, QStringLiteral("Standup"), tokyo(2024, 3, 4, 9), tokyo(2024, 3, 4, 10));
        addGoogleEvent(kA, m_aTeam.id, QStringLiteral("Retro"), tokyo(2024, 3, 6, 15), tokyo(2024, 3, 6, 16));
        addGoogleEvent(kB, kB, QStringLiteral("Dentist"), tokyo(2024, 3, 5, 11), tokyo(2024, 3, 5, 12));
    }

    // A local calendar, access granted, holding "Yoga" on 5 March 2024 from 7 to 8 in Tokyo.
    CalendarInfo localCalendarWithYoga() {
        const CalendarInfo local = grantedLocalCalendar();
        addLocalEvent(local, QStringLiteral("Yoga"), tokyo(2024, 3, 5, 7), tokyo(2024, 3, 5, 8));
        return local;
    }
    void addLocalEvent(const CalendarInfo& local, const QString& summary, const QDateTime& start,
                       const QDateTime& end) {
        EventDraft draft = timedDraft(summary, start, end);
        // The write is awaited, so the event is in the store before the caller goes on to build a
        // state or start a load.
        awaitTask(m_localService.createEvent(draft, local.id));
    }

    // Builds an event of one hour whose id comes from the uid alone. Two calls with the same uid
    // and different starts therefore give two events with one id, which the incremental test uses
    // on purpose.
    static CalendarEvent subscriptionEvent(const QString& uid, const QDateTime& start) {
        CalendarEvent event;
        event.id = QStringLiteral("sub::") + uid;
        event.calendarId = QStringLiteral("sub::holidays");
        event.accountEmail = QStringLiteral("subscription");
        event.summary = uid;
        event.start = start;
        event.end = start.addSecs(3600);
        return event;
    }

    // Runs the event loop until the condition holds or the time is up. It does not report which of
    // the two happened, so the caller has to check the condition again afterwards.
    static void waitUntil(const std::function<bool()>& condition, int timeoutMs = kTestPatienceMs) {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < timeoutMs) {
            // The 20 ms bound ends a pass even when events keep arriving, so the condition and the
            // time limit are looked at again.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    // Filled by seedTwoAccounts and default-constructed until then; a test that passes one of them
    // to makeState has to seed first or set it itself.
    CalendarInfo m_aPrimary;
    CalendarInfo m_aTeam;
    CalendarInfo m_bPrimary;
};

TEST_F(EventLoadingTest, FullRefreshPublishesEverySourceSortedWithTheDayIndexAndLogs) {
    seedTwoAccounts();
    const CalendarInfo local = localCalendarWithYoga();

    auto state = makeState({m_aPrimary, m_aTeam, m_bPrimary, local});
    // Holiday starts at the same minute as Standup, 4 March 9:00, so the expected order also
    // covers the tie between a Google event and a subscription event.
    state->subscriptionEvents = {subscriptionEvent(QStringLiteral("Holiday"), tokyo(2024, 3, 4, 9))};
    awaitTask(state->refresh(false));

    EXPECT_EQ(summariesOf(state->events.value()),
              (QStringList{"Standup", "Holiday", "Yoga", "Dentist", "Retro"}))
        << "sorted by start; a Google event before a subscription event of the same start";
    // Asked with 23:00, after both events have ended: the lookup goes by the day, not by the time
    // within it.
    EXPECT_EQ(summariesOf(state->eventsOnDay(tokyo(2024, 3, 5, 23))), (QStringList{"Yoga", "Dentist"}));
    EXPECT_EQ(state->loadedWindowKey, state->visibleWindowKey());
    EXPECT_FALSE(state->isLoading.value());
    EXPECT_FALSE(state->isOffline.value());
    EXPECT_EQ(state->lastEventSync, m_clock.now());
    EXPECT_EQ(state->lastCompleteEventSync, m_clock.now());
    ASSERT_TRUE(state->nextEvent->has_value());
    EXPECT_EQ(state->nextEvent.value()->summary, QStringLiteral("Standup"));

    const QStringList fetched = linesStartingWith(QStringLiteral("取得 "));
    ASSERT_EQ(fetched.size(), 1);
    const EventWindow window = state->visibleWindow();
    // The log line lists the Google calendars by name (Home, Team, Work) although the state
    // received them as Work, Team, Home. The total of 4 is three Google events plus the one local
    // event; the subscription event is not part of what was fetched.
    EXPECT_EQ(fetched.first(), QStringLiteral("取得 ") + logTimestamp(window.start) + QStringLiteral("〜") +
                                   logTimestamp(window.end) +
                                   QStringLiteral(" Google Home=1, Team=1, Work=1 / システム1個 合計4件"));
    // Here the count is 5, not 4: the line covers the events that are held, so Holiday is
    // included, and all five lie in March.
    EXPECT_EQ(linesStartingWith(QStringLiteral("保持内訳 ")),
              QStringList{QStringLiteral("保持内訳 2024-03=5")});
    EXPECT_EQ(linesStartingWith(QStringLiteral("表示グリッド ")).size(), 1);

    // The hand-over to the notifications is looked for after the pending events have run, not
    // directly after the awaited refresh.
    drainEvents();
    ASSERT_EQ(m_notifications.reschedules.size(), 1);
    EXPECT_EQ(m_notifications.reschedules.first().events, state->events.value());
    EXPECT_EQ(m_notifications.reschedules.first().lead, 10);

    // Unforced with the same month and calendars: nothing is asked and nothing logged.
    const qsizetype requests = m_google.requests().size();
    // The window key still matches the loaded one, so the unforced call has to end without a
    // request. The request count is taken just before it and compared just after.
    awaitTask(state->refresh(false));
    EXPECT_EQ(m_google.requests().size(), requests);
    EXPECT_EQ(linesStartingWith(QStringLiteral("取得 ")).size(), 1);
}

// Watches the intermediate states of a first load, which the end result cannot show: a partial
// list while the load still runs, then the full one.
TEST_F(EventLoadingTest, AFirstLoadPublishesTheShownMonthsLocalEventsBeforeTheWholeWindow) {
    seedTwoAccounts();
    const CalendarInfo local = localCalendarWithYoga();
    // Concert on 1 September lies outside the March grid but inside the loaded window, so its
    // absence tells the first publication from the second. It is a lambda because the same event
    // is added a second time further down.
    const auto addConcert = [&] {
        addLocalEvent(local, QStringLiteral("Concert"), tokyo(2024, 9, 1, 19), tokyo(2024, 9, 1, 21));
    };
    addConcert();

    auto state = makeState({m_aPrimary, local});
    struct Publication {
        QStringList summaries;
        bool loaded = false;
        bool loading = false;
    };
    QList<Publication> publications;
    QObject::connect(state.get(), &AppState::eventsChanged, state.get(), [&] {
        const QStringList summaries = summariesOf(state->events.value());
        // The signal may come without a change of the events, so an entry is recorded when the
        // list of summaries differs from the last one. The loaded and loading flags are read at
        // that same moment, since they have changed by the time the task ends.
        if (publications.isEmpty() || publications.last().summaries != summaries) {
            publications.append({summaries, state->loadedWindowKey.has_value(), state->isLoading.value()});
        }
    });
    awaitTask(state->refresh(false));

    ASSERT_EQ(publications.size(), 2);
    // Google's Standup is already in the first publication beside the local Yoga; what is missing
    // is Concert.
    EXPECT_EQ(publications[0].summaries, (QStringList{"Standup", "Yoga"})) << "the month grid only";
    // The window key must stay empty while just the month is shown. Otherwise an unforced refresh
    // would take the partial list for a finished load and skip the rest.
    EXPECT_FALSE(publications[0].loaded);
    EXPECT_TRUE(publications[0].loading);
    EXPECT_EQ(publications[1].summaries, (QStringList{"Standup", "Yoga", "Concert"}));
    EXPECT_EQ(state->loadedWindowKey, state->visibleWindowKey());
    EXPECT_EQ(linesStartingWith(QStringLiteral("取得 ")).size(), 1);

    // Once something is loaded, a load publishes once.
    publications.clear();
    // The second Concert gives the forced load something new to publish. With an unchanged list
    // the recorder above would keep no entry and the expected count of one would fail.
    addConcert();
    awaitTask(state->refresh(true));
    ASSERT_EQ(publications.size(), 1);
    EXPECT_EQ(publications[0].summaries, (QStringList{"Standup", "Yoga", "Concert", "Concert"}));
}

// Account b ends up with three calendars: one that loads, one that answers 500 and one that
// answers 401. The first load runs without faults so that there are events to carry over in the
// second.
TEST_F(EventLoadingTest, AFailedCalendarKeepsItsEventsAndOnlyA401MovesTheAccountToReauthorisation) {
    seedTwoAccounts();
    const CalendarInfo failing =
        addGoogleCalendar(kB, QStringLiteral("fail@group.calendar.google.com"), QStringLiteral("Failing"));
    const CalendarInfo unauthorised =
        addGoogleCalendar(kB, QStringLiteral("gone@group.calendar.google.com"), QStringLiteral("Gone"));
    addGoogleEvent(kB, failing.id, QStringLiteral("Board"), tokyo(2024, 3, 7, 9), tokyo(2024, 3, 7, 10));
    addGoogleEvent(kB, unauthorised.id, QStringLiteral("Lunch"), tokyo(2024, 3, 8, 12),
                   tokyo(2024, 3, 8, 13));
    auto state = makeState({m_aPrimary, m_bPrimary, failing, unauthorised});
    awaitTask(state->refresh(true));
    ASSERT_EQ(state->events->size(), 4);
    const QDateTime firstLoad = m_clock.now();

    // The clock has to move between the loads. With equal times, the check that
    // lastCompleteEventSync stayed at the first load could not tell a kept value from a new one.
    m_clock.advance(600);
    // The count of -1 keeps the fault in place until clearFaults, while the incremental test
    // passes 1 to fail a single request.
    m_google.failNext(GoogleRequestMatch::calendar(failing.id), 500, -1);
    m_google.failNext(GoogleRequestMatch::calendar(unauthorised.id), 401, -1);
    awaitTask(state->refresh(true));

    EXPECT_EQ(summariesOf(state->events.value()), (QStringList{"Standup", "Dentist", "Board", "Lunch"}))
        << "the failed calendars' events are carried over";
    EXPECT_EQ(summariesOf(state->eventsOnDay(tokyo(2024, 3, 7))), QStringList{"Board"});
    EXPECT_FALSE(state->isOffline.value());
    EXPECT_FALSE(state->errorMessage->has_value()) << "other calendars loaded";
    // The one 401 is enough to put b into the set, although its primary calendar loaded in the
    // same refresh. Account a had no failure and stays out.
    EXPECT_EQ(state->needsReauth.value(), QSet<QString>{kB});
    // The two sync times part here: lastEventSync moves on with a partly failed load, while
    // lastCompleteEventSync, from which an incremental refresh starts, stays. Moving both would
    // lose changes made in the failed calendars in between.
    EXPECT_EQ(state->lastEventSync, m_clock.now());
    EXPECT_EQ(state->lastCompleteEventSync, firstLoad) << "a load with a failure is not complete";
    const QStringList fetched = linesStartingWith(QStringLiteral("取得 "));
    ASSERT_EQ(fetched.size(), 2);
    // The total of 2 counts what this load fetched, Standup and Dentist. Board and Lunch are still
    // shown, but they were carried over and are not counted.
    EXPECT_TRUE(fetched.last().contains(QStringLiteral(" 合計2件 ★失敗 b@example.com/")));
    EXPECT_TRUE(logText().mid(m_logStart).contains(QStringLiteral(" | b@example.com/")))
        << "two failure texts joined";

    // The calendars load again: the account leaves the set, the carried events are replaced.
    m_google.clearFaults();
    m_clock.advance(600);
    awaitTask(state->refresh(true));
    // A successful load is all that takes the account out of the set again; nothing else is called
    // for it here. The size of 4 shows that the carried events were replaced and not added a
    // second time.
    EXPECT_TRUE(state->needsReauth->isEmpty());
    EXPECT_EQ(state->events->size(), 4);
    EXPECT_EQ(state->lastCompleteEventSync, m_clock.now());
}

// Tells "offline" from "failed". The state may call itself offline, and then without an error
// message, if no calendar got any answer; as soon as one failure has another cause, the message
// appears and the offline flag stays off.
TEST_F(EventLoadingTest, OfflineOnlyWhenEveryCalendarFailedForWantOfANetwork) {
    enum class Fault { network, server, invalidGrant };
    struct Case {
        const char* name;
        Fault work;
        // Holds the fault of the second calendar, which in the loop below is Home of account b,
        // not a team calendar.
        Fault team;
        bool offline;
        bool message;
    };
    const Case cases[] = {
        {"both unreachable", Fault::network, Fault::network, true, false},
        // The unreachable calendar is the later request: Qt fails a request still queued for the host
        // when another connection to it drops, so the other way round the 500 could be lost too.
        {"500 and unreachable", Fault::server, Fault::network, false, true},
        {"unreachable and a revoked token", Fault::network, Fault::invalidGrant, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fakes belong to the fixture and outlive a pass of the loop, so faults and revoked
        // tokens of the case before would otherwise leak into the next one.
        m_google.clearFaults();
        m_tokens.invalidGrant.clear();
        const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
        const CalendarInfo home = addGoogleCalendar(kB, kB, QStringLiteral("Home"));
        // Puts a fault where it arises: a dropped connection and a 500 are set on the server for
        // one calendar, a revoked grant on the token fake for the calendar's whole account.
        const auto inject = [&](const CalendarInfo& calendar, Fault fault) {
            switch (fault) {
                case Fault::network:
                    m_google.answerNext(GoogleRequestMatch::calendar(calendar.id),
                                        ScriptedResponse{.dropConnection = true}, -1);
                    break;
                case Fault::server:
                    m_google.failNext(GoogleRequestMatch::calendar(calendar.id), 500, -1);
                    break;
                case Fault::invalidGrant:
                    m_tokens.invalidGrant.insert(calendar.accountEmail);
                    break;
            }
        };
        inject(work, c.work);
        inject(home, c.team);
        auto state = makeState({work, home});
        awaitTask(state->refresh(true));
        EXPECT_EQ(state->isOffline.value(), c.offline);
        EXPECT_EQ(state->errorMessage->has_value(), c.message);
        if (c.message) {
            EXPECT_TRUE(state->errorMessage.value()->contains(QStringLiteral("@example.com/")));
        }
        // True in the third case alone. A dropped connection or a 500 must not ask the user to
        // sign in again.
        EXPECT_EQ(state->needsReauth->contains(kB), c.team == Fault::invalidGrant);
        EXPECT_EQ(state->loadedWindowKey, state->visibleWindowKey()) << "a failed load counts as a load";
        EXPECT_FALSE(state->isLoading.value());
    }
}

// Lets a March load finish after an April load that started later. The older one must leave the
// events, the window key, the log and the notifications as the newer one set them.
TEST_F(EventLoadingTest, ASlowOlderLoadPublishesNothingOverANewerOne) {
    seedTwoAccounts();
    auto state = makeState({m_aPrimary, m_bPrimary});
    m_google.setDelay(GoogleRequestMatch::calendar(kA), 1500);
    // A QCoro task starts running when it is called, so the load is under way although nothing
    // awaits it yet. It is kept in a variable to be awaited at the end, while the state still
    // exists.
    QCoro::Task<> older = state->refresh(true);
    // Both requests of the older load must have reached the server before the delay is taken off
    // below. Otherwise the older load might be answered at once, and nothing would be superseded.
    ASSERT_TRUE(m_google.http().waitForRequests(2));
    EXPECT_TRUE(state->isLoading.value());

    // The user moves to April while the March load still waits; the new load answers at once.
    m_google.setDelay(GoogleRequestMatch::calendar(kA), 0);
    addGoogleEvent(kA, kA, QStringLiteral("Planning"), tokyo(2024, 4, 2, 9), tokyo(2024, 4, 2, 10));
    // The new anchor gives another window key, which is why an unforced refresh is enough to start
    // a load here.
    state->anchorDate = tokyo(2024, 4, 10, 12);
    awaitTask(state->refresh(false));
    // A copy of the list as the newer load left it, to compare with once the older load has ended.
    const QList<CalendarEvent> newer = state->events.value();
    const QString aprilKey = state->visibleWindowKey();
    EXPECT_TRUE(summariesOf(newer).contains(QStringLiteral("Planning")));
    EXPECT_FALSE(state->isLoading.value());

    // Now the older load gets its delayed answer and runs to its end. The checks after it fail if
    // it writes any of its March results or touches the loading flag.
    awaitTask(std::move(older));
    EXPECT_EQ(state->events.value(), newer);
    EXPECT_EQ(state->loadedWindowKey, aprilKey);
    EXPECT_FALSE(state->isLoading.value());
    EXPECT_EQ(linesStartingWith(QStringLiteral("取得 ")).size(), 1) << "the superseded load logs nothing";
    drainEvents();
    EXPECT_EQ(m_notifications.reschedules.size(), 1);
}

// The counterpart with no second load to win: once the single calendar is hidden there is nothing
// to fetch, yet the load still waiting for its answer must count as outdated.
TEST_F(EventLoadingTest, HidingEveryCalendarSupersedesARunningLoad) {
    seedTwoAccounts();
    auto state = makeState({m_aPrimary});
    state->subscriptionEvents = {subscriptionEvent(QStringLiteral("Holiday"), tokyo(2024, 3, 4, 9))};
    m_google.setDelay(GoogleRequestMatch::calendar(kA), 1000);
    QCoro::Task<> running = state->refresh(true);
    ASSERT_TRUE(m_google.http().waitForRequests(1));

    state->toggleCalendar(m_aPrimary.calendarKey());
    awaitTask(state->refresh(false));
    // With no visible calendar the refresh still publishes the subscription events, and it leaves
    // the window key empty, so that showing a calendar again leads to a real load.
    EXPECT_EQ(summariesOf(state->events.value()), QStringList{"Holiday"});
    EXPECT_FALSE(state->loadedWindowKey.has_value());
    EXPECT_FALSE(state->isLoading.value());

    awaitTask(std::move(running));
    // Had the delayed answer been accepted, Standup would be back in the list although its
    // calendar is hidden.
    EXPECT_EQ(summariesOf(state->events.value()), QStringList{"Holiday"});
    EXPECT_FALSE(state->loadedWindowKey.has_value());
    EXPECT_FALSE(state->isLoading.value());
}

// Makes one change of each kind after a complete load: a deletion and a new title in account a, an
// added event in account b. The first incremental refresh loses b's answer, the second gets all of
// them.
TEST_F(EventLoadingTest, IncrementalRefreshMergesChangesSinceTheLastCompleteLoad) {
    seedTwoAccounts();
    const QString deletedId = addGoogleEvent(kA, kA, QStringLiteral("Cancelled soon"), tokyo(2024, 3, 12, 9),
                                             tokyo(2024, 3, 12, 10));
    const QString changedId = addGoogleEvent(kA, m_aTeam.id, QStringLiteral("Old title"),
                                             tokyo(2024, 3, 13, 9), tokyo(2024, 3, 13, 10));
    const CalendarInfo local = grantedLocalCalendar();
    auto state = makeState({m_aPrimary, m_aTeam, m_bPrimary, local});
    // Two events of one feed that share a UID: they are not the merge's to collapse.
    state->subscriptionEvents = {subscriptionEvent(QStringLiteral("Twice"), tokyo(2024, 3, 20, 9)),
                                 subscriptionEvent(QStringLiteral("Twice"), tokyo(2024, 3, 21, 9))};
    // On the test's clock the seeding now lies an hour before the load, well outside the 180 s of
    // overlap that the incremental refresh adds.
    m_clock.advance(3600);
    awaitTask(state->refresh(true));
    // Seven events: Standup, Retro, Dentist, the two that are about to change, and the two
    // subscription events with one id. The local calendar is empty.
    ASSERT_EQ(state->events->size(), 7);
    const QDateTime complete = state->lastCompleteEventSync;

    m_clock.advance(3600);
    awaitTask(m_client.deleteEvent(kA, kA, deletedId));
    // The title is changed by a request sent directly through the client, not through the state,
    // so the state can learn of it from the server alone. The calendar id contains an @ and is
    // escaped before it goes into the path.
    GoogleCalendarAPI::Request patch{"PATCH",
                                     QStringLiteral("/calendars/") +
                                         GoogleCalendarAPI::escapePathSegment(m_aTeam.id) +
                                         QStringLiteral("/events/") + changedId,
                                     {},
                                     QByteArray(R"({"summary": "New title"})")};
    awaitTask(m_client.sendRequest(kA, patch));
    addGoogleEvent(kB, kB, QStringLiteral("Added"), tokyo(2024, 3, 1, 15), tokyo(2024, 3, 1, 16));
    m_clock.advance(60);

    // One calendar fails: its changes wait, and the time of the last complete load stays.
    m_google.failNext(GoogleRequestMatch::calendar(kB), 503, 1);
    awaitTask(state->refreshIncremental(state->lastCompleteEventSync));
    // Because Home failed, the starting time must not move. If it did, the next refresh would ask
    // for changes since the later time and might never see Added.
    EXPECT_EQ(state->lastCompleteEventSync, complete);
    EXPECT_FALSE(summariesOf(state->events.value()).contains(QStringLiteral("Added")));
    // Of the 7 events held, one is removed and one is replaced in place, which leaves the 6 in the
    // log. Added is missing from the count because its calendar failed.
    EXPECT_TRUE(linesStartingWith(QStringLiteral("差分 "))
                    .last()
                    .startsWith(QStringLiteral("差分 更新1件 削除1件 → 保持6件 ★失敗 Home: ")))
        << "the changed event and the deleted one of account a";

    // Starts from the same time as the attempt before, so account a reports its deletion and its
    // new title a second time. Merging them again must change nothing, while b's Added now
    // arrives.
    awaitTask(state->refreshIncremental(state->lastCompleteEventSync));
    const QList<RecordedRequest> lists =
        m_google.requestsTo("GET", QStringLiteral("/calendars/") + kB + QStringLiteral("/events"));
    ASSERT_FALSE(lists.isEmpty());
    const QDateTime asked = QDateTime::fromString(
        lists.last().query.queryItemValue(QStringLiteral("updatedMin"), QUrl::FullyDecoded), Qt::ISODate);
    EXPECT_EQ(asked, complete.addSecs(-180))
        << "asked for the changes since the last complete load, with 180 s of overlap";
    // Seven again: the earlier 7 less the deleted event plus Added, which on 1 March comes first.
    // New title stands once, in the place of the old one, and both Twice entries are kept.
    EXPECT_EQ(summariesOf(state->events.value()),
              (QStringList{"Added", "Standup", "Dentist", "Retro", "New title", "Twice", "Twice"}));
    // The day index has to follow the merge too; a stale entry would still show the deleted event
    // on 12 March.
    EXPECT_EQ(summariesOf(state->eventsOnDay(tokyo(2024, 3, 12))), QStringList());
    EXPECT_TRUE(state->lastCompleteEventSync > complete);
    EXPECT_FALSE(state->isOffline.value());
}

TEST_F(EventLoadingTest, AFullRefreshHandsOverEveryNotificationAnIncrementalOneOnlyTheAlerts) {
    seedTwoAccounts();
    auto state = makeState({m_aPrimary});
    state->leaveNotificationsEnabled = true;
    state->dailySummaryEnabled = true;
    // Building the state and switching the two settings on may leave work queued. It is run and
    // its steps are dropped, so that the list below holds just what the refresh causes.
    drainEvents();
    m_notifications.steps.clear();

    awaitTask(state->refresh(true));
    drainEvents();
    const qsizetype loaded = state->events->size();
    EXPECT_EQ(m_notifications.steps, (QStringList{QStringLiteral("alerts %1 lead 10").arg(loaded),
                                                  QStringLiteral("leave %1").arg(loaded), "summary"}))
        << "in this order, the alerts first";

    // The summary and "Time to leave" stay as they are after an incremental refresh.
    m_notifications.steps.clear();
    m_clock.advance(600);
    addGoogleEvent(kA, kA, QStringLiteral("Added"), tokyo(2024, 3, 8, 15), tokyo(2024, 3, 8, 16));
    awaitTask(state->refreshIncremental(state->lastCompleteEventSync));
    drainEvents();
    // The whole list is compared, so a "leave" or "summary" step after the incremental refresh
    // would fail here. The count is one higher because of Added.
    EXPECT_EQ(m_notifications.steps, QStringList{QStringLiteral("alerts %1 lead 10").arg(loaded + 1)});
}

// The merge needs a loaded window to merge into. Passing a valid time is not enough: without a
// full load before it, the call returns with no request and no log line.
TEST_F(EventLoadingTest, IncrementalRefreshDoesNothingBeforeAFullLoad) {
    seedTwoAccounts();
    auto state = makeState({m_aPrimary});
    awaitTask(state->refreshIncremental(m_clock.now()));
    EXPECT_TRUE(m_google.requests().isEmpty());
    EXPECT_TRUE(linesStartingWith(QStringLiteral("差分 ")).isEmpty());
}

// The year's marks come in two steps: at once from the events already loaded, then from a fetch of
// the whole year that replaces them. Each step has a day that only it marks, 9 March for the first
// and 10 January for the second.
TEST_F(EventLoadingTest, YearViewMarksTheWindowAtOnceThenTheWholeYear) {
    seedTwoAccounts();
    addGoogleEvent(kA, kA, QStringLiteral("January"), tokyo(2024, 1, 10, 9), tokyo(2024, 1, 10, 10));
    m_google.failNext(GoogleRequestMatch::calendar(kB), 500, -1);
    auto state = makeState({m_aPrimary, m_bPrimary});
    state->subscriptionEvents = {subscriptionEvent(QStringLiteral("Only here"), tokyo(2024, 3, 9, 9))};
    awaitTask(state->refresh(true));
    m_google.clearFaults();
    // The fault for b is set again after the clearing, so b fails in both the window load and the
    // year load, and Dentist on 5 March never gets a mark from either.
    m_google.failNext(GoogleRequestMatch::calendar(kB), 500, -1);

    state->viewMode = CalendarViewMode::year;
    state->loadYearEventDays(false);
    EXPECT_TRUE(state->isYearEventDay(tokyo(2024, 3, 9, 18))) << "marked from the loaded window";
    EXPECT_FALSE(state->isYearEventDay(tokyo(2024, 1, 10)));
    // loadYearEventDays gives nothing to await. 10 January lies outside the loaded window, so its
    // mark is the sign that the year's fetch has arrived.
    waitUntil([&] { return state->isYearEventDay(tokyo(2024, 1, 10)); });
    EXPECT_TRUE(state->isYearEventDay(tokyo(2024, 1, 10, 23)));
    EXPECT_TRUE(state->isYearEventDay(tokyo(2024, 3, 4)));
    EXPECT_FALSE(state->isYearEventDay(tokyo(2024, 3, 9))) << "the year load reads no subscription";
    EXPECT_FALSE(state->isYearEventDay(tokyo(2024, 3, 5))) << "the failed calendar marks nothing";
    // The key is the year, a bar and the keys of the visible calendars. The failed calendar b is
    // named in it as well, so the unforced call below does not try b again.
    EXPECT_EQ(state->loadedYearKey,
              QStringLiteral("2024|a@example.com::a@example.com,b@example.com::b@example.com"));

    // Same key, not forced: nothing is asked.
    const qsizetype requests = m_google.requests().size();
    state->loadYearEventDays(false);
    drainEvents();
    EXPECT_EQ(m_google.requests().size(), requests);
}

// A range fetch answers its caller and leaves the state alone: events, error message and load log
// must be untouched even though one calendar fails.
TEST_F(EventLoadingTest, RangeFetchReadsTheVisibleCalendarsAndNamesFailures) {
    seedTwoAccounts();
    const CalendarInfo local = localCalendarWithYoga();
    m_google.failNext(GoogleRequestMatch::calendar(m_aTeam.id), 500, -1);
    auto state = makeState({m_aPrimary, m_aTeam, m_bPrimary, local});
    state->subscriptionEvents = {subscriptionEvent(QStringLiteral("Holiday"), tokyo(2024, 3, 4, 9))};

    // Both end dates are included, as Dentist on 5 March shows. Holiday on 4 March lies in the
    // range too but is not returned, since subscription events are not part of the answer.
    const RangeEvents found = awaitTask(state->fetchEventsInRange(QDate(2024, 3, 4), QDate(2024, 3, 5)));
    EXPECT_EQ(found.failedCalendarKeys, QStringList{m_aTeam.calendarKey()});
    QStringList summaries = summariesOf(found.events);
    // The last place is checked before the sort below destroys the order. The order between the
    // two Google calendars is not laid down, so the rest is compared sorted.
    EXPECT_EQ(summaries.last(), QStringLiteral("Yoga")) << "the local events after Google's";
    summaries.sort();
    EXPECT_EQ(summaries, (QStringList{"Dentist", "Standup", "Yoga"}));
    EXPECT_TRUE(state->events->isEmpty());
    EXPECT_FALSE(state->errorMessage->has_value());
    EXPECT_TRUE(linesStartingWith(QStringLiteral("取得 ")).isEmpty());
}

// Search over the real loader: started without a network, then with the application's own write
// beyond the window and another program's change within it; navigating leaves the corpus held.
TEST_F(EventLoadingTest, SearchFindsEventsAfterAnOfflineStartAWriteAndAChangeSeenByARefresh) {
    m_aPrimary = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    addGoogleEvent(kA, kA, QStringLiteral("Standup"), tokyo(2024, 3, 4, 9), tokyo(2024, 3, 4, 10));
    const CalendarInfo local = grantedLocalCalendar();
    // The connection is dropped until the faults are cleared, so the refresh and the first search
    // both find no network.
    m_google.answerNext(GoogleRequestMatch::calendar(kA), ScriptedResponse{.dropConnection = true}, -1);
    auto state = makeState({m_aPrimary, local});
    awaitTask(state->refresh(false));
    ASSERT_TRUE(state->isOffline.value());
    const auto searchFor = [&](const QString& query) {
        state->search(query);
        // The search runs as a queued call. Without delivering it here, searchCorpusLoadingKey
        // could still be empty when the wait first looks, and the results of the search before
        // would be returned.
        QCoreApplication::sendPostedEvents(state.get(), QEvent::MetaCall);  // the search's task starts
        waitUntil([&] { return !state->searchCorpusLoadingKey.has_value(); });
        return summariesOf(state->searchResults.value());
    };
    EXPECT_EQ(searchFor(QStringLiteral("standup")), QStringList());

    m_google.clearFaults();
    // The same query as before, with no refresh in between: the search must not keep the corpus
    // that was built while offline, but has to ask the failed calendar again.
    EXPECT_EQ(searchFor(QStringLiteral("standup")), QStringList{"Standup"}) << "the failed calendar again";

    EventDraft far =
        timedDraft(QStringLiteral("Standup offsite"), tokyo(2024, 7, 1, 9), tokyo(2024, 7, 1, 10));
    // Written through the state, not with the fixture's helper, because it is the state's own
    // write that has to reach the corpus.
    ASSERT_TRUE(awaitTask(state->createEventKitEvent(local, far)));
    EXPECT_EQ(searchFor(QStringLiteral("standup")), (QStringList{"Standup", "Standup offsite"}));

    // Another program adds an event to the shown days; the incremental refresh brings it.
    addGoogleEvent(kA, kA, QStringLiteral("Standup retro"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 10));
    m_clock.advance(300);
    awaitTask(state->refreshIncremental(state->lastCompleteEventSync));
    ASSERT_TRUE(summariesOf(state->events.value()).contains(QStringLiteral("Standup retro")));
    // Results come in order of start: 4 March, 5 March, 1 July.
    EXPECT_EQ(searchFor(QStringLiteral("standup")),
              (QStringList{"Standup", "Standup retro", "Standup offsite"}));

    // Navigation loads other days but changes nothing that the corpus holds.
    const qsizetype requests = m_google.requests().size();
    state->stepPeriod(1);
    // stepPeriod returns no task, so the end of its load is read from the state. Both parts are
    // needed: the key shows that the new window is in, the flag that nothing is still running.
    waitUntil(
        [&] { return state->loadedWindowKey == state->visibleWindowKey() && !state->isLoading.value(); });
    EXPECT_TRUE(state->searchCorpusKey.has_value());
    EXPECT_EQ(searchFor(QStringLiteral("retro")), QStringList{"Standup retro"});
    // The count spans the navigation and the search after it. One Google calendar gives one
    // listing for the new window, so the search itself must have been answered from the held
    // corpus.
    const qsizetype lists = m_google.requests().size() - requests;
    EXPECT_EQ(lists, 1) << "the new window's listing only";
}

// Another program writes into a local calendar's folder: the calendar is read again on its own, soon
// after, without a refresh; the application's own write, read back by its refresh, is not read twice.
TEST_F(EventLoadingTest, AFileThatAnotherProgramWritesIntoALocalCalendarShowsWithoutARefresh) {
    const CalendarInfo local = localCalendarWithYoga();
    makeCollection(QStringLiteral("synced"));
    CalendarInfo synced;
    // The state needs the service's own entry for the new folder, so the entry is looked up in the
    // list and not built by hand.
    for (const CalendarInfo& calendar : awaitTask(m_localService.calendars())) {
        if (calendar.id == u"synced") {
            synced = calendar;
        }
    }
    ASSERT_EQ(synced.id, QStringLiteral("synced"));
    // Declared before the state, and therefore destroyed after it, because the state is given a
    // pointer to it. The same order is kept wherever a service is replaced in this way.
    LifecycleEvents lifecycle;
    AppStateServices withLifecycle = services();
    withLifecycle.lifecycle = &lifecycle;
    auto state = makeState({local, synced}, withLifecycle);
    // As the list is loaded: the local calendars shown (a reload of the list, after the folder that was
    // made above, finds the same), no Google account.
    state->accounts = QList<GoogleAccount>{};
    state->showSystemCalendars = true;
    awaitTask(state->refresh(false));
    state->installLifecycleObservers();  // as the start-up does
    ASSERT_TRUE(awaitTask(state->createEventKitEvent(
        local, timedDraft(QStringLiteral("Own"), tokyo(2024, 3, 6, 9), tokyo(2024, 3, 6, 10)))));
    // Taken after the own write, whose refresh also logs a full load. From here on the number must
    // not grow.
    const int fullLoads = int(linesStartingWith(QStringLiteral("取得 ")).size());

    QTemporaryDir elsewhere;
    // The file is written outside the calendar's root first. The inner scope closes it, and so
    // flushes it, before it is copied.
    const QString written = elsewhere.filePath(QStringLiteral("visitor.ics"));
    {
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:visitor\r\n"
            "DTSTART:20240307T010000Z\r\nDTEND:20240307T020000Z\r\nSUMMARY:Visitor\r\n"
            "END:VEVENT\r\nEND:VCALENDAR\r\n");
    }
    // The copy is made by a separate process, so the change really comes from another program. The
    // event starts at 01:00 UTC, which is 10:00 on 7 March in Tokyo.
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {written, root() + QStringLiteral("/synced/")}), 0);

    waitUntil([&] { return summariesOf(state->events.value()).contains(QStringLiteral("Visitor")); });
    // Repeats the condition because waitUntil ends silently when the time is up. On a failure the
    // new log lines are printed with it.
    ASSERT_TRUE(summariesOf(state->events.value()).contains(QStringLiteral("Visitor")))
        << newLogLines().join(u'\n').toStdString();
    EXPECT_EQ(summariesOf(state->eventsOnDay(tokyo(2024, 3, 7))), QStringList{"Visitor"});
    EXPECT_EQ(linesStartingWith(QStringLiteral("取得 ")).size(), fullLoads) << "no refresh";
    // Exactly one line, naming the synced folder. A second line, for the calendar that holds Own,
    // would mean that the application had read its own write again.
    EXPECT_EQ(linesStartingWith(QStringLiteral("ローカルカレンダーの変更を読み込みました")),
              QStringList{QStringLiteral("ローカルカレンダーの変更を読み込みました: synced")})
        << "the own write is not read again";
    EXPECT_EQ(summariesOf(state->events.value()), (QStringList{"Yoga", "Own", "Visitor"}));
}

// Another program adds a calendar folder with an event, then removes it: the calendar list and the
// shown events follow within moments, and new events still go to the calendar made at the first start,
// though the new folder's name puts it first.
TEST_F(EventLoadingTest, ACalendarFolderThatAnotherProgramAddsOrRemovesReachesTheCalendarList) {
    const CalendarInfo local = localCalendarWithYoga();
    LifecycleEvents lifecycle;
    AppStateServices withLifecycle = services();
    withLifecycle.lifecycle = &lifecycle;
    // Starts with no calendars, since here the state has to get the list itself through
    // loadCalendars.
    auto state = makeState({}, withLifecycle);
    state->accounts = QList<GoogleAccount>{};
    state->showSystemCalendars = true;
    awaitTask(state->loadCalendars());
    ASSERT_EQ(keysOf(state->calendars), QStringList{local.calendarKey()});
    awaitTask(state->refresh(false));
    state->installLifecycleObservers();  // as the start-up does

    QTemporaryDir elsewhere;
    // The leading 0 puts the folder before the existing calendar in the list, so a default target
    // chosen simply as the first entry would be noticed.
    const QString made = elsewhere.filePath(QStringLiteral("0-synced"));
    ASSERT_TRUE(QDir().mkpath(made));
    {
        QFile name(made + QStringLiteral("/displayname"));
        ASSERT_TRUE(name.open(QIODevice::WriteOnly));
        name.write("Synced");
        QFile event(made + QStringLiteral("/visitor.ics"));
        ASSERT_TRUE(event.open(QIODevice::WriteOnly));
        event.write(
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:visitor\r\n"
            "DTSTART:20240307T010000Z\r\nDTEND:20240307T020000Z\r\nSUMMARY:Visitor\r\n"
            "END:VEVENT\r\nEND:VCALENDAR\r\n");
    }
    // The folder is completed elsewhere and moved in with one rename, so it appears with its name
    // and event already inside. The scope above has closed both files by then.
    ASSERT_TRUE(QDir().rename(made, root() + QStringLiteral("/0-synced")));
    // The key uses the folder's name; the text in the displayname file plays no part in it.
    const QString synced = VdirCalendarStore::sourceTitle() + QStringLiteral("::0-synced");
    waitUntil([&] { return summariesOf(state->events.value()).contains(QStringLiteral("Visitor")); });
    EXPECT_EQ(keysOf(state->calendars), (QStringList{synced, local.calendarKey()}));
    EXPECT_EQ(summariesOf(state->events.value()), (QStringList{"Yoga", "Visitor"}));
    ASSERT_TRUE(state->defaultTargetCalendar());
    // The new calendar is first in the list by now, yet new events must still go to the one that
    // was there before.
    EXPECT_EQ(state->defaultTargetCalendar()->calendarKey(), local.calendarKey());

    ASSERT_TRUE(QDir(root() + QStringLiteral("/0-synced")).removeRecursively());
    waitUntil([&] { return state->calendars->size() == 1; });
    EXPECT_EQ(keysOf(state->calendars), QStringList{local.calendarKey()});
    // The events are waited for separately, as the calendar may leave the list before its event
    // leaves the shown ones.
    waitUntil([&] { return !summariesOf(state->events.value()).contains(QStringLiteral("Visitor")); });
    EXPECT_EQ(summariesOf(state->events.value()), QStringList{"Yoga"});
}

// The local calendars come from the store's thread, as their events do: the window goes on while the store
// lists them. A folder of to-dos that another program made without a kind file shows as a calendar until a
// load reads it, and then leaves the list.
TEST_F(EventLoadingTest, TheLocalCalendarListArrivesAsATaskAndAFolderOfToDosLeavesItOnceRead) {
    auto held = std::make_unique<HeldReadsStore>(newStore());
    // The service takes over the store on the next line. The reference stays valid as long as that
    // service lives, and it is the way to hold and release the store's work from here.
    HeldReadsStore& store = *held;
    LocalEventKitService local(std::move(held));
    ASSERT_TRUE(awaitTask(local.requestAccess()));
    makeCollection(QStringLiteral("todoman"));
    // The file holds a to-do and no event, and nothing in the folder says so. It takes a read of
    // the file to find out.
    putFile(QStringLiteral("todoman"), QStringLiteral("milk.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//todoman//EN\r\nBEGIN:VTODO\r\nUID:milk\r\n"
            "SUMMARY:Milk\r\nDUE:20240306T090000Z\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    LifecycleEvents lifecycle;
    AppStateServices withLocal = services();
    withLocal.eventKit = &local;
    withLocal.lifecycle = &lifecycle;
    auto state = makeState({}, withLocal);
    state->accounts = QList<GoogleAccount>{};
    state->showSystemCalendars = true;

    store.holdLists = true;
    QCoro::Task<> loading = state->loadCalendars();
    // Waits on a semaphore without running the event loop, so the listing must have begun without
    // any help from this thread's events.
    ASSERT_TRUE(store.listBegan.tryAcquire(1, kTestPatienceMs));
    bool answered = false;
    // A queued call stands in for the window's own events. It can run only when this thread gets
    // back to its event loop, which a listing done on this thread would prevent.
    QMetaObject::invokeMethod(
        qApp, [&answered] { answered = true; }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_TRUE(answered) << "the window's events are handled while the store lists its calendars";
    EXPECT_FALSE(loading.isReady());
    // Holding is switched off before the one waiting listing is let go, so that later listings run
    // through without a release of their own.
    store.holdLists = false;
    store.listMayEnd.release();
    awaitTask(std::move(loading));
    const QString todos = VdirCalendarStore::sourceTitle() + QStringLiteral("::todoman");
    ASSERT_EQ(keysOf(state->calendars).size(), 2);
    EXPECT_TRUE(keysOf(state->calendars).contains(todos)) << "not read yet: counted as events";

    state->installLifecycleObservers();  // as the start-up does
    // The reads are given their permits in advance, more than are needed here, so that none of
    // them waits during the refresh.
    store.readMayEnd.release(100);
    awaitTask(state->refresh(false));
    // The list shrinks after the read, possibly later than the refresh ends, so it is waited for
    // and not checked at once.
    waitUntil([&] { return state->calendars->size() == 1; });
    EXPECT_FALSE(keysOf(state->calendars).contains(todos));
}

// A subscribed series is kept as a rule and laid out afresh for the window at each full refresh,
// so a year far from the first one needs no new download of the feed.
TEST_F(EventLoadingTest, SubscriptionSeriesArePlacedInTheWindowOfEveryFullRefresh) {
    // A weekly meeting on Mondays at 09:00 in Tokyo since 2020.
    const ICSFeed feed = ICSParser::parseFeed(
        QStringLiteral(
            "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:weekly\r\nDTSTART;TZID=Asia/Tokyo:20200106T090000\r\n"
            "RRULE:FREQ=WEEKLY\r\nSUMMARY:Weekly\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"),
        ICSEventContext::current(QStringLiteral("subscription"), QStringLiteral("sub::S"),
                                 QStringLiteral("#0B84FF")));
    // The repeating event has to come out of the parser as a series; without it there would be
    // nothing to place in the window.
    ASSERT_TRUE(feed.series);
    const auto weekliesOf = [](const AppState& state) {
        QList<QDateTime> starts;
        for (const CalendarEvent& event : state.events.value()) {
            if (event.summary == u"Weekly") {
                starts.append(event.start);
            }
        }
        return starts;
    };
    seedTwoAccounts();
    // Both ways through a refresh are covered, because with no calendar visible there is nothing
    // to fetch and the series still has to be placed.
    for (const bool withCalendars : {false, true}) {
        SCOPED_TRACE(withCalendars);
        auto state = makeState(withCalendars ? QList<CalendarInfo>{m_aPrimary} : QList<CalendarInfo>{});
        state->subscriptionSeries = {SubscriptionSeries{QStringLiteral("Feed"), feed.series}};
        awaitTask(state->refresh(true));
        const EventWindow window = state->visibleWindow();
        const QList<QDateTime> starts = weekliesOf(*state);
        ASSERT_FALSE(starts.isEmpty());
        // 1 March 2024 is a Friday, so the grid's first Monday is 26 February. The series itself
        // began in 2020, and none of its earlier dates may appear.
        EXPECT_EQ(starts.first(), tokyo(2024, 2, 26, 9)) << "the first Monday of the window's grid";
        EXPECT_GE(starts.first(), window.start);
        EXPECT_LT(starts.last(), window.end);
        EXPECT_EQ(summariesOf(state->events.value()).contains(QStringLiteral("Standup")), withCalendars);

        // Another year is there at its refresh, from the series held in memory.
        state->anchorDate = tokyo(2031, 7, 1);
        awaitTask(state->refresh(true));
        // 1 July 2031 is a Tuesday, which makes 7 July the first Monday of that month.
        EXPECT_TRUE(weekliesOf(*state).contains(tokyo(2031, 7, 7, 9)));
    }
}

}  // namespace

}  // namespace event_loading_test
