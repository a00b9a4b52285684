// Google writes whose answers are slow, lost or late, and writes to events another device changed or
// deleted meanwhile: what the server holds afterwards and what the state shows and says. Slow answers
// are held by the fake until the test lets them go; lost and late ones end at the client's timeout.
#include "event_changes_fixture.h"

#include "state/pending_google_writes.h"
#include "support/patience.h"

#include <QSignalSpy>

#include <algorithm>

namespace queued_google_writes_test {

namespace {

const QString kPlanPath = QStringLiteral("/calendars/a@example.com/events/");

class QueuedGoogleWritesTest : public EventChangesFixture {
protected:
    QueuedGoogleWritesTest() { m_work = addGoogleCalendar(kA, kA, QStringLiteral("Work")); }

    QString addPlan() {
        return addGoogleEvent(kA, kA, QStringLiteral("Plan"), tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11));
    }
    [[nodiscard]] int requestsTo(const QByteArray& method, const QString& path) const {
        int count = 0;
        const QList<RecordedRequest>& all = m_google.requests();
        for (qsizetype i = m_mark; i < all.size(); ++i) {
            count += all[i].method == method && all[i].path == "/calendar/v3" + path ? 1 : 0;
        }
        return count;
    }
    [[nodiscard]] QList<QJsonObject> liveEvents(const QString& calendarId, const QString& summary) const {
        QList<QJsonObject> live;
        for (const QJsonObject& event : m_google.storedEvents(kA, calendarId)) {
            if (event.value("status").toString() != QLatin1String("cancelled") &&
                event.value("summary").toString() == summary) {
                live.append(event);
            }
        }
        return live;
    }
    // Lets every held answer go until the state's work has ended.
    void releaseUntilIdle(const AppState& state) {
        int quietTurns = 0;
        const bool idle = QTest::qWaitFor(
            [&] {
                m_google.releaseHeldAnswers();
                drainEvents();
                const bool quiet = m_calls.callsUnderWay() == 0 && !state.isLoading.value();
                quietTurns = quiet ? quietTurns + 1 : 0;
                return quietTurns >= 2;
            },
            kTestPatienceMs);
        EXPECT_TRUE(idle);
    }
    // Lets every held answer go until each of `tasks` has ended, then until the state's work has ended.
    // (A write queued behind another waits for its turn on a later turn of the event loop, with no call
    // under way meanwhile: quiet turns alone do not tell that the queue has run out.)
    void releaseUntilDone(const AppState& state, const std::vector<QCoro::Task<bool>>& tasks) {
        const bool done = QTest::qWaitFor(
            [&] {
                m_google.releaseHeldAnswers();
                drainEvents();
                return std::all_of(tasks.begin(), tasks.end(),
                                   [](const QCoro::Task<bool>& task) { return task.isReady(); });
            },
            kTestPatienceMs);
        EXPECT_TRUE(done);
        releaseUntilIdle(state);
    }
    void waitForHeldAnswer() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_google.heldAnswerCount() > 0; }, kTestPatienceMs));
    }

    CalendarInfo m_work;
};

// Twenty drags of one block, each 15 minutes later, while the answers to the writes are slow: each write
// is meant for the version the one before it left, the drags queued behind a write go as one, and the
// block shows the newest position throughout.
TEST_F(QueuedGoogleWritesTest, QuickDragsEndAtTheLastPositionWithoutAConflict) {
    const QString id = addPlan();
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));
    m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kPlanPath + id));
    mark();

    std::vector<QCoro::Task<bool>> drags;
    for (int drag = 1; drag <= 20; ++drag) {
        const CalendarEvent shown = loaded(*state, QStringLiteral("Plan")).value();
        drags.push_back(state->moveEventBy(shown, 15, 0));
        EXPECT_EQ(loaded(*state, QStringLiteral("Plan"))->start, tokyo(2024, 3, 5, 10).addSecs(drag * 900))
            << "drag " << drag << " shows at once";
        if (drag == 1 || drag == 8) {
            waitForHeldAnswer();
            m_google.releaseHeldAnswers();  // the answer comes while the next drags are made
            drainEvents();
        }
    }
    releaseUntilDone(*state, drags);
    for (QCoro::Task<bool>& drag : drags) {
        EXPECT_TRUE(awaitTask(std::move(drag)));
    }

    EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
    EXPECT_EQ(storedTimes(id).first, tokyo(2024, 3, 5, 15));
    EXPECT_EQ(storedTimes(id).second, tokyo(2024, 3, 5, 16));
    EXPECT_EQ(startsOf(*state, QStringLiteral("Plan")), QList<QDateTime>{tokyo(2024, 3, 5, 15)});
    const int patches = requestsTo("PATCH", kPlanPath + id);
    EXPECT_GE(patches, 2);
    EXPECT_LE(patches, 4) << "drags queued behind a write are sent as one";

    // Undo goes back to before the first drag.
    m_google.clearFaults();
    EXPECT_TRUE(awaitTask(state->undo()));
    EXPECT_EQ(storedTimes(id).first, tokyo(2024, 3, 5, 10));
    EXPECT_EQ(startsOf(*state, QStringLiteral("Plan")), QList<QDateTime>{tokyo(2024, 3, 5, 10)});
}

// A drag whose answer is lost, and a second drag queued behind it: the second is refused for the
// version the first left (412), which holds nothing but this client's own change, so it goes again on
// that version instead of being blamed on another device.
TEST_F(QueuedGoogleWritesTest, ALostAnswerIsNotTakenForAnotherDevicesChange) {
    const QString id = addPlan();
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));
    m_google.loseAnswerOfNext(GoogleRequestMatch::to("PATCH", kPlanPath + id));
    mark();

    QCoro::Task<bool> first = state->moveEventBy(loaded(*state, QStringLiteral("Plan")).value(), 60, 0);
    QCoro::Task<bool> second = state->moveEventBy(loaded(*state, QStringLiteral("Plan")).value(), 60, 0);
    awaitTask(std::move(first), 30000);
    EXPECT_TRUE(awaitTask(std::move(second), 30000));
    waitUntilIdle(state.get());

    EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
    EXPECT_EQ(storedTimes(id).first, tokyo(2024, 3, 5, 12));
    EXPECT_EQ(startsOf(*state, QStringLiteral("Plan")), QList<QDateTime>{tokyo(2024, 3, 5, 12)});
}

// Another device renamed the event after it was loaded here: a drag is still refused, and the other
// device's change is kept and shown.
TEST_F(QueuedGoogleWritesTest, ARealConflictOnAnotherFieldIsStillRefused) {
    const QString id = addPlan();
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));
    const CalendarEvent stale = loaded(*state, QStringLiteral("Plan")).value();
    m_google.changeAsAnotherDevice(kA, kA, id, {{"summary", "Plan (room 4)"}});

    EXPECT_FALSE(awaitTask(state->moveEventBy(stale, 60, 0)));
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral("This event was changed elsewhere. The latest version has been loaded."));
    const QJsonObject stored = m_google.event(kA, kA, id).value();
    EXPECT_EQ(stored.value("summary").toString(), QStringLiteral("Plan (room 4)"));
    EXPECT_EQ(storedTimes(id).first, tokyo(2024, 3, 5, 10));
    EXPECT_EQ(startsOf(*state, QStringLiteral("Plan (room 4)")), QList<QDateTime>{tokyo(2024, 3, 5, 10)});
    EXPECT_TRUE(startsOf(*state, QStringLiteral("Plan")).isEmpty());
}

// Writes to an event another device deleted: it leaves the window with a sentence that says so, and a
// deletion that found it gone leaves nothing for undo to bring back.
TEST_F(QueuedGoogleWritesTest, AWriteToAnEventDeletedElsewhereRemovesIt) {
    const QString edited = addPlan();
    const QString removed =
        addGoogleEvent(kA, kA, QStringLiteral("Call"), tokyo(2024, 3, 6, 10), tokyo(2024, 3, 6, 11));
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));
    const CalendarEvent plan = loaded(*state, QStringLiteral("Plan")).value();
    const CalendarEvent call = loaded(*state, QStringLiteral("Call")).value();
    m_google.deleteAsAnotherDevice(kA, kA, edited);
    m_google.deleteAsAnotherDevice(kA, kA, removed);

    EventDraft renamed = draftFromEvent(plan);
    renamed.summary = QStringLiteral("Plan B");
    EXPECT_EQ(awaitTask(state->updateEvent(plan, renamed, false, RepeatScope::thisEvent, false)),
              EventWriteOutcome::nothing());
    EXPECT_EQ(state->errorMessage.value(), QStringLiteral("This event was deleted elsewhere."));
    EXPECT_FALSE(loaded(*state, QStringLiteral("Plan")).has_value());
    EXPECT_EQ(m_google.event(kA, kA, edited)->value("status").toString(), QStringLiteral("cancelled"));
    EXPECT_FALSE(state->lastUndo->has_value());

    useLanguage(QStringLiteral("ja"));
    state->errorMessage = std::nullopt;
    EXPECT_FALSE(awaitTask(state->moveEventBy(call, 60, 0)));
    EXPECT_EQ(state->errorMessage.value(), QStringLiteral("この予定はほかの場所で削除されました。"));
    EXPECT_FALSE(loaded(*state, QStringLiteral("Call")).has_value());
    useLanguage(QStringLiteral("en"));
    // Shown again by hand, as a window loaded before the deletion would show it.
    state->events = QList<CalendarEvent>{call};
    state->errorMessage = std::nullopt;
    EXPECT_TRUE(awaitTask(state->deleteEvent(call)));
    EXPECT_TRUE(state->lastUndo->has_value()) << "gone, as asked: undo still knows the event's fields";
    EXPECT_FALSE(loaded(*state, QStringLiteral("Call")).has_value());
    EXPECT_FALSE(state->errorMessage->has_value());
}

// The quick-entry sentence's creation is made by Google, but its answer is lost; the user tries again.
TEST_F(QueuedGoogleWritesTest, ALostQuickEntryCreationTriedAgainLeavesOneEvent) {
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));
    ParsedEvent parsed;
    parsed.title = QStringLiteral("Lunch");
    parsed.start = tokyo(2024, 3, 5, 12);
    parsed.end = tokyo(2024, 3, 5, 13);

    m_google.loseAnswerOfNext(GoogleRequestMatch::to("POST", "/calendars/a@example.com/events"));
    EXPECT_FALSE(awaitTask(state->createEvent(parsed), 30000));
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral("Google did not answer, so it is not known whether the change was saved."));
    ASSERT_EQ(liveEvents(kA, QStringLiteral("Lunch")).size(), 1);

    state->errorMessage = std::nullopt;
    EXPECT_TRUE(awaitTask(state->createEvent(parsed)));
    EXPECT_EQ(liveEvents(kA, QStringLiteral("Lunch")).size(), 1) << "found by its identifier, not made again";
    EXPECT_EQ(startsOf(*state, QStringLiteral("Lunch")).size(), 1);

    // Once made, the same sentence again is a new event.
    EXPECT_TRUE(awaitTask(state->createEvent(parsed)));
    EXPECT_EQ(liveEvents(kA, QStringLiteral("Lunch")).size(), 2);
}

class QueuedMoveTest : public QueuedGoogleWritesTest {
protected:
    QueuedMoveTest() {
        m_team =
            addGoogleCalendar(kA, QStringLiteral("team@group.calendar.google.com"), QStringLiteral("Team"));
    }
    CalendarInfo m_team;
};

// Google moved the event to the other calendar, but its answer never came: the client looks on both
// sides, finds it moved, and writes the edits there.
TEST_F(QueuedMoveTest, AMoveWhoseAnswerIsLostIsShownInTheNewCalendar) {
    const QString id = addPlan();
    auto state = makeChangingState({m_work, m_team});
    awaitTask(state->refresh(true));
    const CalendarEvent plan = loaded(*state, QStringLiteral("Plan")).value();
    EventDraft draft = draftFromEvent(plan);
    draft.summary = QStringLiteral("Plan (team)");

    m_google.loseAnswerOfNext(GoogleRequestMatch::to("POST", kPlanPath + id + "/move"));
    EXPECT_EQ(awaitTask(state->moveEventToCalendar(plan, m_team, draft, false, false), 30000),
              EventWriteOutcome::all());
    EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
    EXPECT_EQ(liveEvents(m_team.id, QStringLiteral("Plan (team)")).size(), 1);
    EXPECT_TRUE(liveEvents(kA, QStringLiteral("Plan")).isEmpty());
    const std::optional<CalendarEvent> shown = loaded(*state, QStringLiteral("Plan (team)"));
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->calendarId, m_team.id);
    EXPECT_FALSE(loaded(*state, QStringLiteral("Plan")).has_value());
}

// Each kind of Google write the user can ask for counts as on its way (and so keeps quitting waiting),
// named by its event, from when it is asked for until Google has answered it; the reload after it does
// not count.
TEST_F(QueuedMoveTest, EveryWriteIsOnItsWayUntilGoogleAnswersItButNotDuringTheReload) {
    const QString id = addPlan();
    auto state = makeChangingState({m_work, m_team});
    awaitTask(state->refresh(true));
    const PendingGoogleWrites& pending = PendingGoogleWrites::of(*state);
    QSignalSpy failures(&pending, &PendingGoogleWrites::writeFailed);
    // The event as shown now, whatever its title and calendar.
    const auto plan = [&] {
        for (const CalendarEvent& event : state->events.value()) {
            if (event.id == id) {
                return event;
            }
        }
        ADD_FAILURE() << "not shown";
        return CalendarEvent();
    };
    const struct {
        const char* name;
        GoogleRequestMatch write;
        std::function<QCoro::Task<>(AppState&, CalendarEvent)> start;
        QString title;
    } writes[] = {
        {"new calendar", GoogleRequestMatch::to("POST", "/calendars"),
         [](AppState& state, CalendarEvent) -> QCoro::Task<> {
             co_await state.createCalendar(QStringLiteral("Trips"), kA, std::nullopt,
                                           QStringLiteral("#FF0000"));
         },
         QStringLiteral("Trips")},
        {"create", GoogleRequestMatch::to("POST", "/calendars/a@example.com/events"),
         [this](AppState& state, CalendarEvent) -> QCoro::Task<> {
             EventDraft draft;
             draft.summary = QStringLiteral("Lunch");
             draft.start = tokyo(2024, 3, 6, 12);
             draft.end = tokyo(2024, 3, 6, 13);
             co_await state.insertEvent(m_work, draft, false, false);
         },
         QStringLiteral("Lunch")},
        {"edit", GoogleRequestMatch::to("PATCH", kPlanPath + id),
         [](AppState& state, CalendarEvent event) -> QCoro::Task<> {
             EventDraft draft = draftFromEvent(event);
             draft.summary = QStringLiteral("Plan B");
             co_await state.updateEvent(event, draft, false, RepeatScope::thisEvent, false);
         },
         QStringLiteral("Plan B")},
        {"undo", GoogleRequestMatch::to("PATCH", kPlanPath + id),
         [](AppState& state, CalendarEvent) -> QCoro::Task<> { co_await state.undo(); },
         QStringLiteral("Plan")},
        {"move", GoogleRequestMatch::to("POST", kPlanPath + id + "/move"),
         [this](AppState& state, CalendarEvent event) -> QCoro::Task<> {
             co_await state.moveEventToCalendar(event, m_team, draftFromEvent(event), false, false);
         },
         QStringLiteral("Plan")},
        {"delete", GoogleRequestMatch::to("DELETE", "/calendars/team@group.calendar.google.com/events/" + id),
         [](AppState& state, CalendarEvent event) -> QCoro::Task<> { co_await state.deleteEvent(event); },
         QStringLiteral("Plan")},
    };
    for (const auto& each : writes) {
        SCOPED_TRACE(each.name);
        m_google.holdAnswersOf(each.write);
        // The reload's listings, held as well once the write is answered.
        m_google.holdAnswersOf(GoogleRequestMatch::to("GET", "/calendars/a@example.com/events"));
        m_google.holdAnswersOf(
            GoogleRequestMatch::to("GET", "/calendars/team@group.calendar.google.com/events"));
        QCoro::Task<> write =
            each.start(*state, std::string(each.name) == "new calendar" ? CalendarEvent() : plan());
        waitForHeldAnswer();
        EXPECT_EQ(pending.titles(PendingGoogleWrites::Kind::google), QStringList{each.title});
        m_google.releaseHeldAnswers();
        EXPECT_TRUE(QTest::qWaitFor([&] { return pending.isEmpty(); }, kTestPatienceMs));
        EXPECT_FALSE(write.isReady()) << "its reload is still held";
        m_google.clearFaults();
        m_google.releaseHeldAnswers();
        awaitTask(std::move(write), 30000);
        waitUntilIdle(state.get());
        EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
    }
    EXPECT_EQ(m_google.calendarIds(kA).size(), 3) << "the new calendar was made";
    EXPECT_TRUE(failures.isEmpty()) << "each write said it went through";
}

// Moved, but the edits after the move fail: the sentence says exactly that, in the interface language.
TEST_F(QueuedMoveTest, AMoveWhoseEditsFailSaysWhatWasSaved) {
    const struct {
        const char* language;
        const char* summary;
        const char* message;
    } cases[] = {
        {"en", "Plan", "The event was moved to “Team”, but the edits after it failed."},
        {"ja", "Talk", "「Team」に移動しましたが、その後の編集は保存できませんでした。"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.language);
        useLanguage(QString::fromLatin1(each.language));
        const QString summary = QString::fromLatin1(each.summary);
        const QString id = addGoogleEvent(kA, kA, summary, tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11));
        auto state = makeChangingState({m_work, m_team});
        awaitTask(state->refresh(true));
        const CalendarEvent event = loaded(*state, summary).value();
        EventDraft draft = draftFromEvent(event);
        draft.summary = summary + QStringLiteral(" (team)");

        m_google.failNext(GoogleRequestMatch::to("PATCH", "/calendars/" + m_team.id + "/events/" + id), 503);
        EXPECT_EQ(awaitTask(state->moveEventToCalendar(event, m_team, draft, false, false)),
                  EventWriteOutcome::part());
        EXPECT_EQ(state->errorMessage.value(), QString::fromUtf8(each.message));
        EXPECT_EQ(liveEvents(m_team.id, summary).size(), 1) << "moved with its old values";
        const std::optional<CalendarEvent> shown = loaded(*state, summary);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->calendarId, m_team.id);
    }
    useLanguage(QStringLiteral("en"));
}

}  // namespace

}  // namespace queued_google_writes_test
