// Quitting while changes are on their way to Google, against the fake server with answers it holds back,
// or on their way to the local calendar files behind a busy store: the application leaves only once they
// have ended, names them after the patience, lets the user wait on or quit anyway, and is called off by a
// change that fails. The other ways out (the main window's close button without a tray, an update's
// hand-over, a termination signal) pass the same way.
#include "app/quit_after_writes.h"
#include "app/daymosaic_app.h"
#include "app/main_window.h"
#include "app/main_window_modals.h"
#include "app/termination_signals.h"
#include "app/tray_item.h"
#include "app/whole_app_fakes.h"
#include "foundation/app_paths.h"
#include "foundation/sync_log.h"
#include "state/appearance_controller.h"
#include "state/event_changes_fixture.h"
#include "state/event_editor_model.h"
#include "state/pending_google_writes.h"
#include "support/event_builder.h"
#include "support/fake_google_records.h"
#include "support/patience.h"
#include "views/editor/event_edit_view.h"
#include "views/editor/event_title_field.h"
#include "views/saving_changes_window.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSemaphore>
#include <QSessionManager>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <unistd.h>
#include <csignal>

namespace quit_after_writes_test {

namespace {

const QString kEvents = QStringLiteral("/calendars/a@example.com/events");
using Writes = UpdateRelauncher::Writes;

// Clicks the button of `box` titled `text`; false when there is none.
bool answer(QMessageBox* box, const QString& text) {
    for (QAbstractButton* button : box->buttons()) {
        if (button->text().remove(QLatin1Char('&')) == text) {
            button->click();
            return true;
        }
    }
    return false;
}

// Runs the event loop until the application leaves (0), or 1 when it has not left after the patience;
// `steps` run on its first turn.
int runUntilTheApplicationLeaves(QObject& context, const std::function<void()>& steps) {
    QTimer::singleShot(0, &context, steps);
    QTimer patience;
    patience.setSingleShot(true);
    QObject::connect(&patience, &QTimer::timeout, &context, [] { QCoreApplication::exit(1); });
    patience.start(kTestPatienceMs);
    return QCoreApplication::exec();
}

// Ctrl+Q, pressed in `field` once its window is the active one (as the window manager makes it again
// when a question over it closes).
[[nodiscard]] bool pressQuitKey(QWidget* field) {
    if (field) {
        field->window()->activateWindow();
    }
    if (!field || !QTest::qWaitForWindowActive(field->window())) {
        return false;
    }
    QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
    return true;
}

[[nodiscard]] QString syncLogText() {
    SyncLog::waitForIdle();
    QFile file(SyncLog::filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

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
    [[nodiscard]] bool heldAnswersCame(int count) {
        return QTest::qWaitFor([&] { return m_google.heldAnswerCount() >= count; }, kTestPatienceMs);
    }
    void waitForHeldAnswers(int count) { EXPECT_TRUE(heldAnswersCame(count)); }
    // Drags the whole application's "Plan" an hour later, its answer held at the fake Google until released.
    QCoro::Task<bool> heldDragOfPlan(AppState& state) {
        m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kEvents + "/" + m_planId));
        QCoro::Task<bool> drag = state.moveEventBy(loaded(state, QStringLiteral("Plan")).value(), 60, 0);
        waitForHeldAnswers(1);
        return drag;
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

    // The whole application, without a tray unless asked, over the fixture's servers and store, with the
    // fixture's calendars loaded.
    struct WholeApp {
        explicit WholeApp(QuitAfterWritesTest& test, bool tray = false) : test(test) {
            AppStateServices all = test.services();
            all.zoom = &test.m_zoom;
            all.calendarAPI = &test.m_calls;
            all.appearance = &appearance;
            all.maintenance = &maintenance;
            app = std::make_unique<DaymosaicApp>(tray, all);
        }
        // The tray's Quit, or without a tray the main window's close button.
        void quitAsTheUserDoes() const {
            if (TrayItem* tray = app->trayItem()) {
                for (QAction* action : tray->contextMenu().actions()) {
                    if (action->objectName() == QLatin1String("trayQuit")) {
                        action->trigger();
                    }
                }
            } else {
                app->mainWindow().close();
            }
        }
        // A new event's editor on the main window, with `title` typed into it.
        [[nodiscard]] EventEditView* openEditorWithTyping(const QString& title) const {
            app->mainWindow().presentNewEventEditor(tokyo(2024, 3, 6, 9));
            EventEditView* editor = nullptr;
            const bool shown = QTest::qWaitFor(
                [&] {
                    editor = qobject_cast<EventEditView*>(app->mainWindow().modals().sheet());
                    return editor && editor->isVisible();
                },
                kTestPatienceMs);
            if (!shown) {
                return nullptr;
            }
            QTest::keyClicks(editor->titleField(), title);
            return editor;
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
            // The refresh started by the calendars' change may be the one that loads them.
            return QTest::qWaitFor([&] { return loaded(app->state(), QStringLiteral("Plan")).has_value(); },
                                   kTestPatienceMs);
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_left == 1; }, kTestPatienceMs));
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
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return m_left == 1 || m_google.heldAnswerCount() > 0; }, kTestPatienceMs));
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, kTestPatienceMs)) << "closed";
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return calledOff.size() == 1; }, kTestPatienceMs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, kTestPatienceMs)) << "closed";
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_left == 1; }, kTestPatienceMs));
    EXPECT_EQ(m_storedWhenLeaving, tokyo(2024, 3, 5, 11));
    EXPECT_TRUE(calledOff.isEmpty());
    EXPECT_TRUE(awaitTask(std::move(drag)));
}

// Before an update's new copy takes over: the same wait, without leaving; a failure stops the hand-over
// (and calls the quit off).
TEST_F(QuitAfterWritesTest, AHandOverWaitsForTheWritesWithoutLeaving) {
    EXPECT_EQ(awaitTask(m_quitting->letWritesEnd(nullptr)), Writes::ended) << "nothing on its way";
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the write fails" : "the write is answered");
        if (fails) {
            m_google.failNext(GoogleRequestMatch::to("PATCH", kEvents + "/" + m_planId), 503);
        }
        m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kEvents + "/" + m_planId));
        QCoro::Task<bool> drag = m_state->moveEventBy(plan(), 60, 0);
        waitForHeldAnswers(1);
        QSignalSpy calledOff(m_quitting.get(), &QuitAfterWrites::calledOff);
        QCoro::Task<Writes> handOver = m_quitting->letWritesEnd(nullptr);
        drainEvents();
        EXPECT_FALSE(handOver.isReady());
        ASSERT_NE(m_quitting->window(), nullptr);
        EXPECT_TRUE(m_quitting->window()->isVisible());
        m_google.releaseHeldAnswers();
        EXPECT_EQ(awaitTask(std::move(handOver), 20000), fails ? Writes::failed : Writes::ended);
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_left == 1; }, kTestPatienceMs));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, kTestPatienceMs));
    EXPECT_EQ(received.first().first().toInt(), SIGTERM);
    drainEvents();
    EXPECT_EQ(m_left, 0) << "the drag is still waited for";
    EXPECT_EQ(m_quitting->window(), nullptr);
    m_google.releaseHeldAnswers();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_left == 1; }, kTestPatienceMs));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return left == 1; }, kTestPatienceMs));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return calledOff.size() == 1; }, kTestPatienceMs));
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
    QCoro::Task<bool> drag = heldDragOfPlan(state);
    QCoro::Task<Writes> handOver = whole.app->maintenance().relauncher().letWritesEnd();
    drainEvents();
    EXPECT_FALSE(handOver.isReady());
    ASSERT_NE(whole.app->quitting().window(), nullptr);
    EXPECT_EQ(whole.app->quitting().window()->parentWidget(), &whole.app->mainWindow());
    m_google.releaseHeldAnswers();
    EXPECT_EQ(awaitTask(std::move(handOver), 20000), Writes::ended);
    EXPECT_TRUE(awaitTask(std::move(drag)));
}

// An editor holding a typed title, with a tray and without: a quit asks it first, "Keep Editing" calls
// the whole quit off and leaves everything as it was, and the next way out works like the first: a quit
// answered "Discard", or a termination signal while the question is up, whose leaving no window refuses
// and which drops the typing with a line in the log.
TEST_F(QuitAfterWritesTest, AQuitAnEditorRefusedLeavesEveryWayOutOpen) {
    for (const bool tray : {true, false}) {
        for (const bool bySignal : {false, true}) {
            SCOPED_TRACE((tray ? "with a tray, " : "without a tray, ") +
                         std::string(bySignal ? "then a signal" : "then Discard"));
            WholeApp whole(*this, tray);
            ASSERT_TRUE(whole.start());
            DaymosaicApp& app = *whole.app;
            const QString title = bySignal ? QStringLiteral("Signalled lunch") : QStringLiteral("Lunch");
            bool keptAsItWas = false;
            bool askedAgain = false;
            const int result = runUntilTheApplicationLeaves(app, [&] {
                QPointer<EventEditView> editor = whole.openEditorWithTyping(title);
                ASSERT_NE(editor, nullptr);
                whole.quitAsTheUserDoes();
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return editor->discardConfirmBox() != nullptr; }, kTestPatienceMs));
                EXPECT_TRUE(app.mainWindow().isVisible()) << "the question is seen over the main window";
                ASSERT_TRUE(answer(editor->discardConfirmBox(), QStringLiteral("Keep Editing")));
                drainEvents();
                keptAsItWas = editor && editor->isVisible() && editor->model().summary.value() == title &&
                              app.quitting().window() == nullptr && app.mainWindow().isVisible();

                whole.quitAsTheUserDoes();
                askedAgain =
                    QTest::qWaitFor([&] { return editor && editor->discardConfirmBox(); }, kTestPatienceMs);
                ASSERT_TRUE(askedAgain);
                if (bySignal) {
                    app.quitting().requestUnattended();  // what the termination signal calls
                } else {
                    ASSERT_TRUE(answer(editor->discardConfirmBox(), QStringLiteral("Discard")));
                }
            });
            EXPECT_EQ(result, 0) << "the application left";
            EXPECT_TRUE(keptAsItWas);
            EXPECT_TRUE(askedAgain);
            EXPECT_EQ(syncLogText().contains(
                          QStringLiteral("エディタの保存されていない変更を破棄しました「") + title),
                      bySignal);
            EXPECT_TRUE(m_google.requestsTo("POST", kEvents).isEmpty()) << "nothing of the typing was sent";
        }
    }
}

// The tray's Quit while the main window is minimized: the window comes back and the editor's question
// is on it at once, and answering it lets the next Quit through.
TEST_F(QuitAfterWritesTest, AQuitWithTheWindowMinimizedBringsItBackForTheEditorsQuestion) {
    WholeApp whole(*this, true);
    ASSERT_TRUE(whole.start());
    DaymosaicApp& app = *whole.app;
    const int result = runUntilTheApplicationLeaves(app, [&] {
        QPointer<EventEditView> editor = whole.openEditorWithTyping(QStringLiteral("Lunch"));
        ASSERT_NE(editor, nullptr);
        app.mainWindow().showMinimized();
        ASSERT_TRUE(app.mainWindow().isMinimized());
        whole.quitAsTheUserDoes();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->discardConfirmBox() != nullptr; }));
        EXPECT_FALSE(app.mainWindow().isMinimized());
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor->discardConfirmBox()->isVisible(); }));
        ASSERT_TRUE(answer(editor->discardConfirmBox(), QStringLiteral("Keep Editing")));
        drainEvents();

        app.mainWindow().showMinimized();
        whole.quitAsTheUserDoes();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor && editor->discardConfirmBox(); }));
        EXPECT_FALSE(app.mainWindow().isMinimized());
        ASSERT_TRUE(answer(editor->discardConfirmBox(), QStringLiteral("Discard")));
    });
    EXPECT_EQ(result, 0) << "the application left";
}

// An editor whose Save is on its way is a write like the others: the quit asks nothing, waits for it
// with the saving window, and leaves once Google has the event.
TEST_F(QuitAfterWritesTest, AQuitWaitsForTheEditorsSaveOnItsWay) {
    WholeApp whole(*this);
    ASSERT_TRUE(whole.start());
    DaymosaicApp& app = *whole.app;
    m_google.holdAnswersOf(GoogleRequestMatch::to("POST", kEvents));
    bool asked = true;
    bool waited = false;
    const int result = runUntilTheApplicationLeaves(app, [&] {
        QPointer<EventEditView> editor = whole.openEditorWithTyping(QStringLiteral("Lunch"));
        ASSERT_NE(editor, nullptr);
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        ASSERT_TRUE(heldAnswersCame(1));
        whole.quitAsTheUserDoes();
        drainEvents();
        asked = editor && editor->discardConfirmBox() != nullptr;
        SavingChangesWindow* saving = app.quitting().window();
        waited = saving && saving->isVisible();
        m_google.releaseHeldAnswers();
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(waited);
    EXPECT_TRUE(PendingGoogleWrites::of(app.state()).isEmpty()) << "left before the save had ended";
    bool stored = false;
    for (const QJsonObject& event : m_google.storedEvents(kA, kA)) {
        stored = stored || event.value("summary").toString() == QStringLiteral("Lunch");
    }
    EXPECT_TRUE(stored);
}

// The session manager's "die", sent as Qt's session code sends it (a quit event to the application
// object, which would close every window): with a tray and without, the application waits for a drag
// still on its way, asks nothing, and then leaves.
TEST_F(QuitAfterWritesTest, TheSessionsEndWaitsForTheWritesWithATrayAndWithout) {
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "with a tray" : "without a tray");
        WholeApp whole(*this, tray);
        ASSERT_TRUE(whole.start());
        DaymosaicApp& app = *whole.app;
        const CalendarEvent before = loaded(app.state(), QStringLiteral("Plan")).value();
        m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kEvents + "/" + m_planId));
        QCoro::Task<bool> drag = app.state().moveEventBy(before, 60, 0);
        waitForHeldAnswers(1);
        bool stillThere = false;
        const int result = runUntilTheApplicationLeaves(app, [&] {
            QEvent quitEvent(QEvent::Quit);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &quitEvent);
            drainEvents();
            stillThere = app.mainWindow().isVisible() && app.quitting().window() == nullptr &&
                         !PendingGoogleWrites::of(app.state()).isEmpty();
            m_google.releaseHeldAnswers();
        });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(stillThere) << "waited, with no window over it";
        EXPECT_TRUE(PendingGoogleWrites::of(app.state()).isEmpty()) << "left before the drag was answered";
        EXPECT_EQ(storedTimes(m_planId).first, before.start.addSecs(3600));
        EXPECT_TRUE(awaitTask(std::move(drag)));
        m_google.clearFaults();
    }
}

// The session's request to save its data, emitted as Qt emits it with its session manager: it returns
// once the drag on its way has been answered, and the application goes on.
TEST_F(QuitAfterWritesTest, TheSessionsRequestToSaveWaitsForTheWritesOnTheirWay) {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    ASSERT_NE(gui, nullptr);
    QSessionManager* manager = gui->findChild<QSessionManager*>();
    ASSERT_NE(manager, nullptr) << "Qt makes one for every application";
    WholeApp whole(*this);
    ASSERT_TRUE(whole.start());
    AppState& state = whole.app->state();
    QCoro::Task<bool> drag = heldDragOfPlan(state);
    // Answered while the request is being dealt with.
    QTimer::singleShot(0, &state, [this] { m_google.releaseHeldAnswers(); });
    Q_EMIT gui->commitDataRequest(*manager);
    EXPECT_TRUE(PendingGoogleWrites::of(state).isEmpty());
    EXPECT_EQ(storedTimes(m_planId).first, tokyo(2024, 3, 5, 11));
    EXPECT_TRUE(whole.app->mainWindow().isVisible());
    EXPECT_EQ(whole.app->quitting().window(), nullptr);
    EXPECT_TRUE(awaitTask(std::move(drag)));
}

// "Quit Anyway" while an update's hand-over waits: the hand-over goes on, and the quit that follows the
// new copy's answer leaves at once, with no saving window again.
TEST_F(QuitAfterWritesTest, QuitAnywayDuringAnUpdatesHandOverIsHonoured) {
    WholeApp whole(*this);
    ASSERT_TRUE(whole.start());
    DaymosaicApp& app = *whole.app;
    AppState& state = app.state();
    QCoro::Task<bool> drag = heldDragOfPlan(state);
    std::optional<Writes> handedOver;
    bool savingShownAgain = false;
    const int result = runUntilTheApplicationLeaves(app, [&] {
        UpdateRelauncher& relauncher = app.maintenance().relauncher();
        [](UpdateRelauncher& relauncher, std::optional<Writes>& out) -> QCoro::Task<> {
            out = co_await relauncher.letWritesEnd();
        }(relauncher, handedOver);
        drainEvents();
        SavingChangesWindow* saving = app.quitting().window();
        ASSERT_NE(saving, nullptr);
        patienceRunsOut(*saving);
        QTest::mouseClick(saving->quitAnywayButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return handedOver.has_value(); }, kTestPatienceMs));
        relauncher.quit();  // the new copy answered
        savingShownAgain = app.quitting().window() != nullptr;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(handedOver, Writes::ended);
    EXPECT_FALSE(savingShownAgain);
    EXPECT_FALSE(PendingGoogleWrites::of(state).isEmpty()) << "left without waiting for the drag";
    m_google.releaseHeldAnswers();
    EXPECT_TRUE(awaitTask(std::move(drag)));
}

// An update's hand-over asks the open editor first: "Keep Editing" stops it before the new copy starts,
// and the application goes on as before.
TEST_F(QuitAfterWritesTest, KeepEditingStopsAnUpdatesHandOver) {
    WholeApp whole(*this);
    ASSERT_TRUE(whole.start());
    DaymosaicApp& app = *whole.app;
    QPointer<EventEditView> editor = whole.openEditorWithTyping(QStringLiteral("Lunch"));
    ASSERT_NE(editor, nullptr);
    QCoro::Task<Writes> handOver = app.maintenance().relauncher().letWritesEnd();
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->discardConfirmBox() != nullptr; }, kTestPatienceMs));
    EXPECT_FALSE(handOver.isReady());
    ASSERT_TRUE(answer(editor->discardConfirmBox(), QStringLiteral("Keep Editing")));
    EXPECT_EQ(awaitTask(std::move(handOver)), Writes::calledOff);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->model().summary.value(), QStringLiteral("Lunch"));
    EXPECT_EQ(app.quitting().window(), nullptr);

    // The next hand-over asks again; "Discard" lets it go on.
    handOver = app.maintenance().relauncher().letWritesEnd();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return editor && editor->discardConfirmBox() != nullptr; }, kTestPatienceMs));
    ASSERT_TRUE(answer(editor->discardConfirmBox(), QStringLiteral("Discard")));
    EXPECT_EQ(awaitTask(std::move(handOver)), Writes::ended);
}

// "This and following" on a series splits it in two requests: the cut of the old series, then the new
// series. Once the cut has gone out, an unattended quit lets the new series follow past its limit, up to
// the longer limit for such changes; past that it leaves whatever became of it.
TEST_F(QuitAfterWritesTest, AnUnattendedQuitLetsAChangeOfSeveralRequestsEnd) {
    // Two series on Mondays, at nine and at two.
    for (const char* hour : {"09", "14"}) {
        addWeeklySeries(QStringLiteral("Asia/Tokyo"), QStringLiteral("2024-02-26T%1:00:00").arg(hour),
                        QStringLiteral("2024-02-26T%1:30:00").arg(hour),
                        {QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=10")});
    }
    awaitTask(m_state->refresh(true));
    for (const bool withinTheLimit : {true, false}) {
        SCOPED_TRACE(withinTheLimit ? "answered within the longer limit" : "never answered");
        const CalendarEvent occurrence =
            loaded(*m_state, QStringLiteral("Weekly"), tokyo(2024, 3, 4, withinTheLimit ? 9 : 14)).value();
        ASSERT_TRUE(occurrence.recurringEventId.has_value());
        const QString seriesId = *occurrence.recurringEventId;
        EventDraft draft = draftFromEvent(occurrence);
        draft.summary = withinTheLimit ? QStringLiteral("Weekly (new)") : QStringLiteral("Weekly (lost)");
        int left = 0;
        bool laterHalfStoredWhenLeaving = false;
        QuitAfterWrites quitting(*m_state, [&] {
            ++left;
            for (const QJsonObject& event : m_google.storedEvents(kA, kA)) {
                laterHalfStoredWhenLeaving =
                    laterHalfStoredWhenLeaving || event.value("summary").toString() == draft.summary;
            }
        });
        m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kEvents + "/" + seriesId));
        QCoro::Task<EventWriteOutcome> split =
            m_state->updateEvent(occurrence, draft, false, RepeatScope::thisAndFollowing, false);
        waitForHeldAnswers(1);  // the cut has reached Google; its answer is late

        quitting.requestUnattended(
            std::chrono::milliseconds(0),
            withinTheLimit ? std::chrono::milliseconds(kTestPatienceMs) : std::chrono::milliseconds(300));
        if (withinTheLimit) {
            drainEvents();
            EXPECT_EQ(left, 0) << "past the plain limit, the split is let finish";
            m_google.clearFaults();
            m_google.releaseHeldAnswers();
            ASSERT_TRUE(QTest::qWaitFor([&] { return left == 1; }, kTestPatienceMs));
            EXPECT_TRUE(laterHalfStoredWhenLeaving) << "the later half reached Google before leaving";
            EXPECT_TRUE(awaitTask(std::move(split)).wroteAll());
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return left == 1; }, kTestPatienceMs));
            EXPECT_FALSE(laterHalfStoredWhenLeaving);
            EXPECT_FALSE(PendingGoogleWrites::of(*m_state).isEmpty()) << "left at the longer limit";
            m_google.clearFaults();
            m_google.releaseHeldAnswers();
            awaitTask(std::move(split));
        }
        waitUntilIdle(m_state.get());
        awaitTask(m_state->refresh(true));
    }
}

// Without a tray, Ctrl+Q in the editor's title field quits as the tray's Quit does: the editor is asked
// first, "Keep Editing" calls the quit off and leaves everything as it was, "Discard" quits.
TEST_F(QuitAfterWritesTest, CtrlQFromTheEditorAsksItFirst) {
    WholeApp whole(*this);
    ASSERT_TRUE(whole.start());
    DaymosaicApp& app = *whole.app;
    bool keptAsItWas = false;
    const int result = runUntilTheApplicationLeaves(app, [&] {
        QPointer<EventEditView> editor = whole.openEditorWithTyping(QStringLiteral("Lunch"));
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(pressQuitKey(editor->titleField()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->discardConfirmBox() != nullptr; }, kTestPatienceMs));
        ASSERT_TRUE(answer(editor->discardConfirmBox(), QStringLiteral("Keep Editing")));
        drainEvents();
        keptAsItWas = editor && editor->isVisible() &&
                      editor->model().summary.value() == QStringLiteral("Lunch") &&
                      app.quitting().window() == nullptr && app.mainWindow().isVisible();

        ASSERT_TRUE(editor && pressQuitKey(editor->titleField()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor && editor->discardConfirmBox(); }, kTestPatienceMs));
        ASSERT_TRUE(answer(editor->discardConfirmBox(), QStringLiteral("Discard")));
    });
    EXPECT_EQ(result, 0) << "the application left";
    EXPECT_TRUE(keptAsItWas);
    EXPECT_TRUE(m_google.requestsTo("POST", kEvents).isEmpty()) << "nothing of the typing was sent";
}

// Ctrl+Q while the editor's Save is on its way asks nothing and waits for the save: the application
// leaves once Google has the event. A save that Google refuses calls the quit off instead: the editor
// stays with the typing and the message is shown.
TEST_F(QuitAfterWritesTest, CtrlQDuringTheEditorsSaveWaitsForIt) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the save is refused" : "the save goes through");
        WholeApp whole(*this);
        ASSERT_TRUE(whole.start());
        DaymosaicApp& app = *whole.app;
        const QString title = refused ? QStringLiteral("Refused lunch") : QStringLiteral("Lunch");
        if (refused) {
            m_google.failNext(GoogleRequestMatch::to("POST", kEvents), 503);
        }
        m_google.holdAnswersOf(GoogleRequestMatch::to("POST", kEvents));
        QSignalSpy calledOff(&app.quitting(), &QuitAfterWrites::calledOff);
        QPointer<EventEditView> editor;
        bool asked = true;
        bool waited = false;
        const auto saveThenQuit = [&] {
            editor = whole.openEditorWithTyping(title);
            ASSERT_NE(editor, nullptr);
            QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
            ASSERT_TRUE(heldAnswersCame(1));
            ASSERT_TRUE(pressQuitKey(editor->titleField()));
            drainEvents();
            asked = editor && editor->discardConfirmBox() != nullptr;
            const SavingChangesWindow* saving = app.quitting().window();
            waited = saving && saving->isVisible();
            m_google.releaseHeldAnswers();
        };
        bool stored = false;
        if (refused) {
            saveThenQuit();
            ASSERT_TRUE(QTest::qWaitFor([&] { return calledOff.size() == 1; }, kTestPatienceMs));
            drainEvents();
            ASSERT_NE(editor, nullptr);
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(editor->model().summary.value(), title);
            EXPECT_EQ(app.quitting().window(), nullptr);
            ASSERT_NE(app.mainWindow().modals().errorAlert(), nullptr);
            EXPECT_EQ(
                app.mainWindow().modals().errorAlert()->text(),
                QStringLiteral("Google is busy, so the change was not saved. Please try again in a moment."));
        } else {
            EXPECT_EQ(runUntilTheApplicationLeaves(app, saveThenQuit), 0);
            EXPECT_TRUE(PendingGoogleWrites::of(app.state()).isEmpty()) << "left before the save had ended";
        }
        for (const QJsonObject& event : m_google.storedEvents(kA, kA)) {
            stored = stored || event.value("summary").toString() == title;
        }
        EXPECT_EQ(stored, !refused);
        EXPECT_FALSE(asked);
        EXPECT_TRUE(waited);
        m_google.clearFaults();
        waitUntilIdle(&app.state());
    }
}

// A weekly series dragged a day later for all events, with an occurrence moved on its own; the answer for
// that occurrence at its place in the moved series is held. With an editor open over the main window and
// text typed into it, the close button asks the editor first, then waits, and "Quit Anyway" ends the
// application: what was left of the change is kept in the data folder, and after a restart the next sync
// finishes it, the occurrence's old record removed and nothing shown twice.
TEST_F(QuitAfterWritesTest, QuitAnywayDuringASeriesMoveLeavesTheRestForTheNextSync) {
    const QString cleanUps = AppPaths::appSupportDirectory() + QStringLiteral("/google_series_cleanups.json");
    const QString seriesId =
        addWeeklySeries(QStringLiteral("Asia/Tokyo"), QStringLiteral("2024-03-04T16:00:00"),
                        QStringLiteral("2024-03-04T16:30:00"), {QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=4")});
    const auto time = [](const QDateTime& instant) {
        return QJsonObject{{"dateTime", instant.toString(Qt::ISODate)}};
    };
    const QString movedId = m_google.addEvent(kA, kA,
                                              QJsonObject{{"recurringEventId", seriesId},
                                                          {"originalStartTime", time(tokyo(2024, 3, 18, 16))},
                                                          {"start", time(tokyo(2024, 3, 18, 17))},
                                                          {"end", time(tokyo(2024, 3, 18, 17, 30))}});
    WholeApp whole(*this);
    ASSERT_TRUE(whole.start());
    DaymosaicApp& app = *whole.app;
    awaitTask(app.state().refresh(true));
    QByteArray keptWhenLeaving;
    const int result = runUntilTheApplicationLeaves(app, [&] {
        AppState& state = app.state();
        const std::optional<CalendarEvent> first =
            loaded(state, QStringLiteral("Weekly"), tokyo(2024, 3, 4, 16));
        ASSERT_TRUE(first.has_value());
        ASSERT_TRUE(awaitTask(state.moveEventToDay(*first, tokyo(2024, 3, 5))));
        m_google.holdAnswersOf({"PATCH", kEvents + "/" + seriesId + "_", true, {}, {}});
        (void)state.commitPendingDragMove(RepeatScope::allEvents);
        ASSERT_TRUE(heldAnswersCame(1));
        QPointer<EventEditView> editor = whole.openEditorWithTyping(QStringLiteral("Lunch"));
        ASSERT_NE(editor, nullptr);
        whole.quitAsTheUserDoes();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor && editor->discardConfirmBox(); }, kTestPatienceMs));
        ASSERT_TRUE(answer(editor->discardConfirmBox(), QStringLiteral("Discard")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.quitting().window() != nullptr; }, kTestPatienceMs));
        patienceRunsOut(*app.quitting().window());
        QFile file(cleanUps);
        keptWhenLeaving = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        QTest::mouseClick(app.quitting().window()->quitAnywayButton(), Qt::LeftButton);
    });
    EXPECT_EQ(result, 0) << "the application left";
    EXPECT_EQ(QJsonDocument::fromJson(keptWhenLeaving).array().size(), 1) << keptWhenLeaving.toStdString();

    // This process goes on where the application would have ended: what follows reaches Google no more,
    // and the data folder is as the application left it.
    m_google.failNext(GoogleRequestMatch::ofAccount(kA), 503, -1);
    m_google.releaseHeldAnswers();
    waitUntilIdle(&app.state());
    m_google.clearFaults();
    {
        QSaveFile file(cleanUps);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(keptWhenLeaving);
        ASSERT_TRUE(file.commit());
    }
    EXPECT_FALSE(fake_google::isCancelled(m_google.event(kA, kA, movedId).value_or(QJsonObject())));

    auto restarted = makeChangingState({addGoogleCalendar(kA, kA, QStringLiteral("Work"))});
    awaitTask(restarted->refresh(true));
    awaitTask(restarted->syncIfStale(0));
    EXPECT_FALSE(restarted->errorMessage->has_value()) << restarted->errorMessage.value()->toStdString();
    EXPECT_TRUE(fake_google::isCancelled(m_google.event(kA, kA, movedId).value_or(QJsonObject())));
    QList<QDateTime> starts;
    for (const CalendarEvent& event : restarted->events.value()) {
        if (event.summary == QStringLiteral("Weekly")) {
            starts.append(event.start);
        }
    }
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (QList<QDateTime>{tokyo(2024, 3, 5, 16), tokyo(2024, 3, 12, 16), tokyo(2024, 3, 19, 17),
                                        tokyo(2024, 3, 26, 16)}));
    QFile after(cleanUps);
    EXPECT_TRUE(!after.open(QIODevice::ReadOnly) ||
                QJsonDocument::fromJson(after.readAll()).array().isEmpty());
}

// Changes of several requests through the whole application, each with the answer to its first write
// held until after a termination signal that came past the plain limit: once that write has gone out, the
// application leaves only when Google holds the whole change.
TEST_F(QuitAfterWritesTest, AnUnattendedQuitLetsEveryChangeOfSeveralRequestsEnd) {
    const CalendarInfo work = m_state->calendars->first();
    const CalendarInfo team =
        addGoogleCalendar(kA, QStringLiteral("team@group.calendar.google.com"), QStringLiteral("Team"));
    m_state->calendars = QList<CalendarInfo>{work, team};
    const auto storedIn = [this](const QString& calendarId, const QString& summary) {
        std::optional<QJsonObject> found;
        for (const QJsonObject& event : m_google.storedEvents(kA, calendarId)) {
            if (event.value("summary").toString() == summary) {
                found = event;
            }
        }
        return found;
    };
    const auto loadedIn = [](const AppState& state, const QString& calendarId, const QString& summary) {
        std::optional<CalendarEvent> found;
        for (const CalendarEvent& event : state.events.value()) {
            if (event.calendarId == calendarId && event.summary == summary) {
                found = event;
            }
        }
        return found;
    };
    // "Offsite" in Work with a full copy in Team, loaded.
    const auto mirrored = [&](AppState& state, const QString& title) {
        EventDraft draft;
        draft.summary = title;
        draft.start = tokyo(2024, 3, 6, 10);
        draft.end = tokyo(2024, 3, 6, 12);
        EXPECT_TRUE(awaitTask(
            state.createEventWithMirrors(work, draft, {{team.calendarKey(), false}}, false, false)));
        return loadedIn(state, work.id, title).value_or(CalendarEvent());
    };
    // A weekly series on Mondays at `hour` from 4 March 2024 whose third and fourth occurrences were each
    // moved to the Tuesday after, loaded; the series' id, then those of the two moved ones.
    const auto seriesWithTwoMoved = [&](AppState& state, int hour) {
        const QString clock = QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
        const QString start = QStringLiteral("2024-03-04T%1:00:00").arg(clock);
        const QString end = QStringLiteral("2024-03-04T%1:30:00").arg(clock);
        QStringList ids{addWeeklySeries(QStringLiteral("Asia/Tokyo"), start, end,
                                        {QStringLiteral("RRULE:FREQ=WEEKLY;COUNT=6")})};
        const auto time = [](const QDateTime& instant) {
            return QJsonObject{{"dateTime", instant.toString(Qt::ISODate)}};
        };
        for (const int day : {18, 25}) {
            const QDateTime moved = tokyo(2024, 3, day + 1, hour);
            ids.append(m_google.addEvent(kA, kA,
                                         QJsonObject{{"recurringEventId", ids.first()},
                                                     {"originalStartTime", time(tokyo(2024, 3, day, hour))},
                                                     {"start", time(moved)},
                                                     {"end", time(moved.addSecs(1800))}}));
        }
        awaitTask(state.refresh(true));
        return ids;
    };
    const auto cancelled = [this](const QString& id) {
        return fake_google::isCancelled(m_google.event(kA, kA, id).value_or(QJsonObject()));
    };

    QStringList ids;
    struct Change {
        const char* name;
        // Makes what the change needs, holds the answer to its first write, and starts it.
        std::function<void(AppState&)> begin;
        // Whether Google holds the whole change.
        std::function<bool()> whole;
    };
    const Change changes[] = {
        {"\"Delete this and following\": the series ends, then each moved occurrence after it goes",
         [&](AppState& state) {
             ids = seriesWithTwoMoved(state, 9);
             m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kEvents + "/" + ids[0]));
             (void)state.deleteEvent(loaded(state, QStringLiteral("Weekly"), tokyo(2024, 3, 11, 9)).value(),
                                     RepeatScope::thisAndFollowing);
         },
         [&] { return cancelled(ids[1]) && cancelled(ids[2]); }},
        {"undoing it: the rules come back, then the moved occurrences",
         [&](AppState& state) {
             ids = seriesWithTwoMoved(state, 14);
             EXPECT_TRUE(awaitTask(
                 state.deleteEvent(loaded(state, QStringLiteral("Weekly"), tokyo(2024, 3, 11, 14)).value(),
                                   RepeatScope::thisAndFollowing)));
             m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kEvents + "/" + ids[0]));
             (void)state.undo();
         },
         [&] { return !cancelled(ids[1]) && !cancelled(ids[2]); }},
        {"moving a series for all events: the series, then each moved occurrence at its place, then its "
         "old record",
         [&](AppState& state) {
             ids = seriesWithTwoMoved(state, 16);
             const CalendarEvent first =
                 loaded(state, QStringLiteral("Weekly"), tokyo(2024, 3, 4, 16)).value();
             EXPECT_TRUE(awaitTask(state.moveEventToDay(first, tokyo(2024, 3, 5))));
             m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kEvents + "/" + ids[0]));
             (void)state.commitPendingDragMove(RepeatScope::allEvents);
         },
         [&] {
             int atTheirPlaces = 0;
             for (const QJsonObject& event : m_google.storedEvents(kA, kA)) {
                 const QString original =
                     event.value("originalStartTime").toObject().value("dateTime").toString();
                 const bool placed = original.startsWith("2024-03-19") || original.startsWith("2024-03-26");
                 atTheirPlaces += event.value("recurringEventId").toString() == ids[0] && placed &&
                                          !fake_google::isCancelled(event)
                                      ? 1
                                      : 0;
             }
             return cancelled(ids[1]) && cancelled(ids[2]) && atTheirPlaces == 2;
         }},
        {"a new event with a copy",
         [&](AppState& state) {
             m_google.holdAnswersOf(GoogleRequestMatch::to("POST", kEvents));
             EventDraft draft;
             draft.summary = QStringLiteral("Retreat");
             draft.start = tokyo(2024, 3, 7, 10);
             draft.end = tokyo(2024, 3, 7, 12);
             (void)state.createEventWithMirrors(work, draft, {{team.calendarKey(), false}}, false, false);
         },
         [&] { return storedIn(team.id, QStringLiteral("Retreat")).has_value(); }},
        {"a change of an event and its copy",
         [&](AppState& state) {
             const CalendarEvent origin = mirrored(state, QStringLiteral("Offsite"));
             m_google.holdAnswersOf(GoogleRequestMatch::to("PATCH", kEvents + "/" + origin.id));
             EventDraft renamed = draftFromEvent(origin);
             renamed.summary = QStringLiteral("Offsite day");
             (void)state.updateEvent(origin, renamed, false, RepeatScope::thisEvent, false);
         },
         [&] { return storedIn(team.id, QStringLiteral("Offsite day")).has_value(); }},
        {"deleting an event and its copy",
         [&](AppState& state) {
             const CalendarEvent origin = mirrored(state, QStringLiteral("Workshop"));
             m_google.holdAnswersOf(GoogleRequestMatch::to("DELETE", kEvents + "/" + origin.id));
             (void)state.deleteEvent(origin, RepeatScope::thisEvent);
         },
         [&] {
             const std::optional<QJsonObject> copy = storedIn(team.id, QStringLiteral("Workshop"));
             return copy && fake_google::isCancelled(*copy);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        WholeApp whole(*this);
        ASSERT_TRUE(whole.start());
        DaymosaicApp& app = *whole.app;
        const int result = runUntilTheApplicationLeaves(app, [&] {
            change.begin(app.state());
            waitForHeldAnswers(1);
            app.quitting().requestUnattended(std::chrono::milliseconds(0),
                                             std::chrono::milliseconds(kTestPatienceMs));
            drainEvents();
            m_google.clearFaults();
            m_google.releaseHeldAnswers();
        });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(change.whole()) << "left with the change half made";
        waitUntilIdle(&app.state());
    }
}

}  // namespace

}  // namespace quit_after_writes_test
