// Quitting while changes are on their way to Google, against the fake server with answers it holds back:
// the application leaves only once they are answered, names them after the patience, and lets the user
// wait on or quit anyway.
#include "app/quit_after_writes.h"
#include "state/event_changes_fixture.h"
#include "state/pending_google_writes.h"
#include "views/saving_changes_window.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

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

    std::unique_ptr<AppState> m_state;
    QString m_planId;
    std::unique_ptr<QuitAfterWrites> m_quitting;
    int m_left = 0;
    QDateTime m_storedWhenLeaving;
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

// A change that Google refuses while quitting waits: the quit is called off so that its message is seen.
TEST_F(QuitAfterWritesTest, AWriteThatFailsWhileQuittingCallsTheQuitOff) {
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
    EXPECT_EQ(m_state->errorMessage.value(),
              QStringLiteral("Google is busy, so the change was not saved. Please try again in a moment."));
}

}  // namespace

}  // namespace quit_after_writes_test
