// Quitting while changes are on their way to Google, against the fake server with answers it holds back,
// or on their way to the local calendar files behind a busy store: the application leaves only once they
// have ended, names them after the patience, lets the user wait on or quit anyway, and is called off by a
// change that fails. The other ways out (the main window's close button without a tray, an update's
// hand-over, a termination signal) pass the same way.
#include "app/quit_after_writes.h"
#include "app/daymosaic_app.h"
#include "app/main_window.h"
#include "app/termination_signals.h"
#include "app/whole_app_fakes.h"
#include "state/appearance_controller.h"
#include "state/event_changes_fixture.h"
#include "state/pending_google_writes.h"
#include "support/event_builder.h"
#include "support/patience.h"
#include "views/saving_changes_window.h"

#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <unistd.h>
#include <csignal>

namespace quit_after_writes_test {

namespace {

const QString kEvents = QStringLiteral("/calendars/a@example.com/events");

class QuitAfterWritesTest : public EventChangesFixture {
protected:
    QuitAfterWritesTest() {
        m_state = makeChangingState({addGoogleCalendar(kA, kA, QStringLiteral("Work"))});
        m_planId =
            addGoogleEvent(kA, kA, QStringLiteral("Plan"), tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11));
        awaitTask(m_state->refresh(true));
        // What the server holds at the moment the application leaves.
        m_quitting = std::make_unique<QuitAfterWrites>(*m_state, [this] {
            m_storedWhenLeaving = storedTimes(m_planId).first;
            ++m_left;
        });
    }
    ~QuitAfterWritesTest() override { m_google.releaseHeldAnswers(); }

    [[nodiscard]] CalendarEvent plan() const { return loaded(*m_state, QStringLiteral("Plan")).value(); }
    void waitForHeldAnswers(int count) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_google.heldAnswerCount() >= count; }, 20000));
    }
    // The patience runs out: the timer's own timeout, without waiting for it.
    static void patienceRunsOut(SavingChangesWindow& window) {
        ASSERT_TRUE(window.patienceTimer()->isActive());
        EXPECT_EQ(window.patienceTimer()->interval(), 10000);
        QMetaObject::invokeMethod(window.patienceTimer(), "timeout");
    }

    // Every calendar file of the local store, one after the other.
    [[nodiscard]] QString calendarFilesText() const {
        QString text;
        QDirIterator files(root(), {QStringLiteral("*.ics")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly)) {
                text += QString::fromUtf8(file.readAll());
            }
        }
        return text;
    }

    std::unique_ptr<AppState> m_state;
    QString m_planId;
    std::unique_ptr<QuitAfterWrites> m_quitting;
    int m_left = 0;
    QDateTime m_storedWhenLeaving;

    // The whole application without a tray over the fixture's servers and store, with the fixture's
    // calendars loaded.
    struct WholeApp {
        explicit WholeApp(QuitAfterWritesTest& test) : test(test) {
            AppStateServices all = test.services();
            all.zoom = &test.m_zoom;
            all.calendarAPI = &test.m_calls;
            all.appearance = &appearance;
            all.maintenance = &maintenance;
            app = std::make_unique<DaymosaicApp>(false, all);
        }
        [[nodiscard]] bool start() {
            QSignalSpy started(app.get(), &DaymosaicApp::startFinished);
            app->showMainWindow();
            if (!QTest::qWaitFor([&] { return !started.isEmpty(); }, kTestPatienceMs)) {
                return false;
            }
            app->state().accounts = test.m_state->accounts.value();
            app->state().calendars = test.m_state->calendars.value();
            awaitTask(app->state().refresh(true));
            return true;
        }

        QuitAfterWritesTest& test;
        HeadlessAppearanceController appearance;
        QuietMaintenance maintenance;
        std::unique_ptr<DaymosaicApp> app;
    };
};

TEST_F(QuitAfterWritesTest, WithNothingOnItsWayTheApplicationLeavesAtOnce) {
    m_quitting->request(nullptr);
    EXPECT_EQ(m_left, 1);
    EXPECT_EQ(m_quitting->window(), nullptr);
}

// A drag whose answer Google holds back: quitting waits, names it after ten seconds, keeps waiting on
// Return and Escape, and leaves once the answer has come, with the change stored.
TEST_F(QuitAfterWritesTest, QuittingWaitsForAnAnswerAndNamesItAfterThePatience) {
    m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kEvents + "/" + m_planId));
    QCoro::Task<bool> drag = m_state->moveEventBy(plan(), 60, 0);
    waitForHeldAnswers(1);

    m_quitting->request(nullptr);
    drainEvents();
    EXPECT_EQ(m_left, 0);
    SavingChangesWindow* window = m_quitting->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("savingHeading"))->text(),
              QStringLiteral("Saving changes…"));
    EXPECT_FALSE(window->isAsking()) << "nothing named before the patience has run out";
    m_quitting->request(nullptr);
    EXPECT_EQ(m_quitting->window(), window) << "asked again: the same window";

    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        patienceRunsOut(*window);
        ASSERT_TRUE(window->isAsking());
        EXPECT_EQ(window->namesLabel()->text(), QStringLiteral("• Plan"));
        EXPECT_TRUE(window->keepWaitingButton()->isDefault());
        EXPECT_EQ(window->keepWaitingButton()->text(), QStringLiteral("Keep Waiting"));
        EXPECT_EQ(window->quitAnywayButton()->text(), QStringLiteral("Quit Anyway"));
        QTest::keyClick(window, key);
        drainEvents();
        EXPECT_FALSE(window->isAsking()) << "keeps waiting";
        EXPECT_TRUE(window->patienceTimer()->isActive()) << "and asks again after another patience";
        EXPECT_EQ(m_left, 0);
    }

    m_google.releaseHeldAnswers();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_left == 1; }, 20000));
    EXPECT_EQ(m_storedWhenLeaving, tokyo(2024, 3, 5, 11)) << "the drag reached Google first";
    EXPECT_TRUE(awaitTask(std::move(drag)));
    EXPECT_EQ(m_left, 1);
}

// Writes queued behind one another and others beside them: quitting waits for the last of them, and
// names each change once, an untitled one too.
TEST_F(QuitAfterWritesTest, QuittingWaitsForQueuedWritesToo) {
    m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kEvents + "/" + m_planId));
    m_google.holdAnswersOf(GoogleRequestMatch::to("DELETE", kEvents + "/" + m_planId));
    m_google.holdAnswersOf(GoogleRequestMatch::to("POST", kEvents));
    QCoro::Task<bool> drag = m_state->moveEventBy(plan(), 60, 0);
    QCoro::Task<bool> again = m_state->moveEventBy(plan(), 60, 0);  // waits for the first drag's answer
    EventDraft untitled;
    untitled.start = tokyo(2024, 3, 6, 9);
    untitled.end = tokyo(2024, 3, 6, 10);
    QCoro::Task<bool> created = m_state->insertEvent(m_state->calendars->first(), untitled, false, false);
    waitForHeldAnswers(2);

    m_quitting->request(nullptr);
    SavingChangesWindow* window = m_quitting->window();
    ASSERT_NE(window, nullptr);
    patienceRunsOut(*window);
    EXPECT_EQ(window->namesLabel()->text(), QStringLiteral("• Plan\n• (No title)"));

    // Answer after answer: the queued drag goes out only after the first was answered.
    int released = 0;
    while (m_left == 0 && released < 10) {
        ASSERT_NE(m_quitting->window(), nullptr) << "left after " << released << " answers";
        m_google.releaseHeldAnswers();
        ++released;
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_left == 1 || m_google.heldAnswerCount() > 0; }, 20000));
    }
    ASSERT_EQ(m_left, 1);
    EXPECT_GE(released, 2) << "the queued drag was waited for";
    EXPECT_EQ(m_storedWhenLeaving, tokyo(2024, 3, 5, 12)) << "both drags reached Google";
    EXPECT_TRUE(awaitTask(std::move(drag)));
    EXPECT_TRUE(awaitTask(std::move(again)));
    EXPECT_TRUE(awaitTask(std::move(created)));
}

TEST_F(QuitAfterWritesTest, QuitAnywayLeavesWithoutTheAnswer) {
    m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kEvents + "/" + m_planId));
    QCoro::Task<bool> drag = m_state->moveEventBy(plan(), 60, 0);
    waitForHeldAnswers(1);
    m_quitting->request(nullptr);
    QPointer<SavingChangesWindow> window = m_quitting->window();
    ASSERT_NE(window, nullptr);
    patienceRunsOut(*window);
    QTest::mouseClick(window->quitAnywayButton(), Qt::LeftButton);
    EXPECT_EQ(m_left, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); })) << "closed";
    EXPECT_FALSE(PendingGoogleWrites::of(*m_state).isEmpty()) << "the drag was still unanswered";
    m_google.releaseHeldAnswers();
    EXPECT_TRUE(awaitTask(std::move(drag)));
    EXPECT_EQ(m_left, 1);
}

// A change that Google refuses while quitting waits: the quit is called off so that its message is seen,
// also when the same message is already up from an earlier failure.
TEST_F(QuitAfterWritesTest, AWriteThatFailsWhileQuittingCallsTheQuitOff) {
    const QString busy =
        QStringLiteral("Google is busy, so the change was not saved. Please try again in a moment.");
    for (const std::optional<QString>& shownBefore :
         {std::optional<QString>(), std::optional<QString>(busy)}) {
        SCOPED_TRACE(shownBefore.value_or(QStringLiteral("nothing shown before")).toStdString());
        m_state->errorMessage = shownBefore;
        m_google.failNext(GoogleRequestMatch::to("PATCH", kEvents + "/" + m_planId), 503);
        m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kEvents + "/" + m_planId));
        QCoro::Task<bool> drag = m_state->moveEventBy(plan(), 60, 0);
        waitForHeldAnswers(1);
        QSignalSpy calledOff(m_quitting.get(), &QuitAfterWrites::calledOff);
        m_quitting->request(nullptr);
        QPointer<SavingChangesWindow> window = m_quitting->window();
        ASSERT_NE(window, nullptr);
        m_google.releaseHeldAnswers();
        EXPECT_FALSE(awaitTask(std::move(drag)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return calledOff.size() == 1; }, 20000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); })) << "closed";
        EXPECT_EQ(m_left, 0);
        EXPECT_EQ(m_state->errorMessage.value(), busy);
        m_google.clearFaults();
        waitUntilIdle(m_state.get());
    }
}

// Only the writes waited for say whether the quit goes on: a message of something else meanwhile (a feed,
// the weather) and a write that failed before quitting was asked for do not hold the application back.
TEST_F(QuitAfterWritesTest, OtherMessagesDoNotCallTheQuitOff) {
    m_google.failNext(GoogleRequestMatch::to("PATCH", kEvents + "/" + m_planId), 503);
    EXPECT_FALSE(awaitTask(m_state->moveEventBy(plan(), 60, 0)));
    ASSERT_TRUE(m_state->errorMessage->has_value());
    waitUntilIdle(m_state.get());

    m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kEvents + "/" + m_planId));
    QCoro::Task<bool> drag = m_state->moveEventBy(plan(), 60, 0);
    waitForHeldAnswers(1);
    QSignalSpy calledOff(m_quitting.get(), &QuitAfterWrites::calledOff);
    m_quitting->request(nullptr);
    ASSERT_NE(m_quitting->window(), nullptr);
    m_state->errorMessage = QStringLiteral("The weather could not be loaded.");
    m_google.releaseHeldAnswers();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_left == 1; }, 20000));
    EXPECT_EQ(m_storedWhenLeaving, tokyo(2024, 3, 5, 11));
    EXPECT_TRUE(calledOff.isEmpty());
    EXPECT_TRUE(awaitTask(std::move(drag)));
}

// Before an update's new copy takes over: the same wait, without leaving; a failure stops the hand-over
// (and calls the quit off).
TEST_F(QuitAfterWritesTest, AHandOverWaitsForTheWritesWithoutLeaving) {
    EXPECT_TRUE(awaitTask(m_quitting->letWritesEnd(nullptr))) << "nothing on its way";
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the write fails" : "the write is answered");
        if (fails) {
            m_google.failNext(GoogleRequestMatch::to("PATCH", kEvents + "/" + m_planId), 503);
        }
        m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kEvents + "/" + m_planId));
        QCoro::Task<bool> drag = m_state->moveEventBy(plan(), 60, 0);
        waitForHeldAnswers(1);
        QSignalSpy calledOff(m_quitting.get(), &QuitAfterWrites::calledOff);
        QCoro::Task<bool> handOver = m_quitting->letWritesEnd(nullptr);
        drainEvents();
        EXPECT_FALSE(handOver.isReady());
        ASSERT_NE(m_quitting->window(), nullptr);
        EXPECT_TRUE(m_quitting->window()->isVisible());
        m_google.releaseHeldAnswers();
        EXPECT_EQ(awaitTask(std::move(handOver), 20000), !fails);
        EXPECT_EQ(calledOff.size(), fails ? 1 : 0);
        EXPECT_EQ(m_left, 0);
        EXPECT_EQ(m_quitting->window(), nullptr);
        EXPECT_EQ(awaitTask(std::move(drag)), !fails);
        m_google.clearFaults();
        waitUntilIdle(m_state.get());
    }
}

// Nobody can be asked: no window and no question; the application leaves once the writes have ended, or
// when the time allowed has run out.
TEST_F(QuitAfterWritesTest, AnUnattendedQuitWaitsALimitedTimeAndAsksNothing) {
    m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kEvents + "/" + m_planId));
    QCoro::Task<bool> drag = m_state->moveEventBy(plan(), 60, 0);
    waitForHeldAnswers(1);
    m_quitting->requestUnattended(std::chrono::milliseconds(300));
    EXPECT_EQ(m_quitting->window(), nullptr);
    EXPECT_EQ(m_left, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_left == 1; }, 20000));
    EXPECT_FALSE(PendingGoogleWrites::of(*m_state).isEmpty()) << "left with the answer still held";
    m_google.releaseHeldAnswers();
    EXPECT_TRUE(awaitTask(std::move(drag)));
    m_quitting->request(nullptr);
    EXPECT_EQ(m_left, 1) << "left once";
}

// SIGTERM, as the session sends it, through the handler, its pipe and the notifier: the held drag is
// waited for, then the application leaves. A second signal ends the process at once.
TEST_F(QuitAfterWritesTest, ATerminationSignalQuitsAfterTheWrites) {
    TerminationSignals signals;
    QObject::connect(&signals, &TerminationSignals::received, m_quitting.get(),
                     [this] { m_quitting->requestUnattended(); });
    m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kEvents + "/" + m_planId));
    QCoro::Task<bool> drag = m_state->moveEventBy(plan(), 60, 0);
    waitForHeldAnswers(1);
    QSignalSpy received(&signals, &TerminationSignals::received);
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 20000));
    EXPECT_EQ(received.first().first().toInt(), SIGTERM);
    drainEvents();
    EXPECT_EQ(m_left, 0) << "the drag is still waited for";
    EXPECT_EQ(m_quitting->window(), nullptr);
    m_google.releaseHeldAnswers();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_left == 1; }, 20000));
    EXPECT_EQ(m_storedWhenLeaving, tokyo(2024, 3, 5, 11));
    EXPECT_TRUE(awaitTask(std::move(drag)));
}

TEST(TerminationSignals, ASecondSignalEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int number : {SIGTERM, SIGINT}) {
        EXPECT_EXIT(
            {
                TerminationSignals signals;
                ::raise(number);  // heard, written to the pipe
                ::raise(number);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(number), "");
    }
}

// A drag in a local calendar while the store's thread is busy (the first read of a large calendar): the
// drag's file is read, written and recorded by tasks queued one after the other, so quitting right after
// it waits until the file holds the new time, and names it as a local change.
TEST_F(QuitAfterWritesTest, AQuitRightAfterALocalDragWaitsForItsFile) {
    const CalendarInfo home = grantedLocalCalendar();
    auto state = makeChangingState({home});
    ASSERT_TRUE(awaitTask(state->createEventKitEvent(
        home, timedDraft(QStringLiteral("Gym"), tokyo(2024, 3, 5, 20), tokyo(2024, 3, 5, 21)))));
    const CalendarEvent gym = loaded(*state, QStringLiteral("Gym")).value();
    QString filesWhenLeaving;
    int left = 0;
    QuitAfterWrites quitting(*state, [&] {
        filesWhenLeaving = calendarFilesText();
        ++left;
    });

    QSemaphore busy;
    QCoro::Task<> holding = m_localService.runBesideStore([&busy] { busy.acquire(); });
    QCoro::Task<bool> drag = state->moveEventBy(gym, 60, 0);
    quitting.request(nullptr);
    drainEvents();
    EXPECT_EQ(left, 0);
    SavingChangesWindow* window = quitting.window();
    ASSERT_NE(window, nullptr);
    patienceRunsOut(*window);
    EXPECT_EQ(window->localNamesLabel()->text(), QStringLiteral("• Gym"));
    const auto* question = window->findChild<QLabel*>(QStringLiteral("unwrittenQuestion"));
    EXPECT_FALSE(question->isHidden());
    EXPECT_EQ(question->text(),
              QStringLiteral("These changes have not been written to the calendars on this computer yet:"));
    EXPECT_TRUE(window->namesLabel()->isHidden()) << "nothing waits for Google";

    busy.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return left == 1; }, 20000));
    EXPECT_TRUE(filesWhenLeaving.contains(QStringLiteral("SUMMARY:Gym")));
    EXPECT_TRUE(filesWhenLeaving.contains(QStringLiteral("T210000"))) << filesWhenLeaving.toStdString();
    EXPECT_FALSE(filesWhenLeaving.contains(QStringLiteral("T200000"))) << filesWhenLeaving.toStdString();
    awaitTask(std::move(holding));
    EXPECT_TRUE(awaitTask(std::move(drag)));
}

// A local change the store refuses while quitting waits calls the quit off like a Google write's.
TEST_F(QuitAfterWritesTest, ALocalChangeThatFailsWhileQuittingCallsTheQuitOff) {
    const CalendarInfo home = grantedLocalCalendar();
    auto state = makeChangingState({home});
    QuitAfterWrites quitting(*state, [] { ADD_FAILURE() << "left"; });
    QSignalSpy calledOff(&quitting, &QuitAfterWrites::calledOff);
    CalendarEvent gone;
    gone.id = QStringLiteral("no-such-event");
    gone.calendarId = home.id;
    gone.accountEmail = home.accountEmail;
    gone.provider = CalendarProvider::eventKit;
    gone.summary = QStringLiteral("Gone");
    gone.start = tokyo(2024, 3, 5, 20);
    gone.end = tokyo(2024, 3, 5, 21);
    QSemaphore busy;
    QCoro::Task<> holding = m_localService.runBesideStore([&busy] { busy.acquire(); });
    QCoro::Task<EventWriteOutcome> change =
        state->updateEventKitEvent(gone, timedDraft(QStringLiteral("Gone"), gone.start, gone.end), 0);
    quitting.request(nullptr);
    ASSERT_NE(quitting.window(), nullptr);
    busy.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calledOff.size() == 1; }, 20000));
    EXPECT_TRUE(state->errorMessage->has_value());
    awaitTask(std::move(holding));
    EXPECT_EQ(awaitTask(std::move(change)), EventWriteOutcome::nothing());
}

// The whole application without a tray: closing the main window with a drag unanswered and a second one
// queued behind it asks the same way out as File > Quit. The window stays with the saving window over it
// until both drags have been answered, and only then does the event loop end.
TEST_F(QuitAfterWritesTest, ClosingTheMainWindowWithoutATrayWaitsForTheWrites) {
    WholeApp whole(*this);
    DaymosaicApp& app = *whole.app;
    ASSERT_TRUE(whole.start());
    AppState& state = app.state();
    m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kEvents + "/" + m_planId));
    QCoro::Task<bool> drag = state.moveEventBy(loaded(state, QStringLiteral("Plan")).value(), 60, 0);
    // Queued behind the first, from where the first has moved it.
    QCoro::Task<bool> again = state.moveEventBy(loaded(state, QStringLiteral("Plan")).value(), 60, 0);
    waitForHeldAnswers(1);

    bool savingOverTheWindow = false;
    bool windowStayed = false;
    QTimer::singleShot(0, &app, [&] {
        app.mainWindow().close();
        QTimer::singleShot(0, &app, [&] {
            SavingChangesWindow* saving = app.quitting().window();
            savingOverTheWindow =
                saving && saving->isVisible() && saving->parentWidget() == &app.mainWindow();
            windowStayed = app.mainWindow().isVisible();
            m_google.clearFaults();  // the queued drag is answered at once
            m_google.releaseHeldAnswers();
        });
    });
    QTimer patience;
    patience.setSingleShot(true);
    QObject::connect(&patience, &QTimer::timeout, &app, [] { QCoreApplication::exit(1); });
    patience.start(kTestPatienceMs);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(savingOverTheWindow);
    EXPECT_TRUE(windowStayed);
    EXPECT_TRUE(PendingGoogleWrites::of(state).isEmpty()) << "left before the drags were answered";
    EXPECT_EQ(storedTimes(m_planId).first, tokyo(2024, 3, 5, 12)) << "both drags reached Google";
    EXPECT_TRUE(awaitTask(std::move(drag)));
    EXPECT_TRUE(awaitTask(std::move(again)));
}

// An installed update hands over to its new copy only once the application's writes have ended.
TEST_F(QuitAfterWritesTest, AnUpdatesHandOverWaitsForTheApplicationsWrites) {
    WholeApp whole(*this);
    ASSERT_TRUE(whole.start());
    AppState& state = whole.app->state();
    m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kEvents + "/" + m_planId));
    QCoro::Task<bool> drag = state.moveEventBy(loaded(state, QStringLiteral("Plan")).value(), 60, 0);
    waitForHeldAnswers(1);
    QCoro::Task<bool> handOver = whole.app->maintenance().relauncher().letWritesEnd();
    drainEvents();
    EXPECT_FALSE(handOver.isReady());
    ASSERT_NE(whole.app->quitting().window(), nullptr);
    EXPECT_EQ(whole.app->quitting().window()->parentWidget(), &whole.app->mainWindow());
    m_google.releaseHeldAnswers();
    EXPECT_TRUE(awaitTask(std::move(handOver), 20000));
    EXPECT_TRUE(awaitTask(std::move(drag)));
}

}  // namespace

}  // namespace quit_after_writes_test
