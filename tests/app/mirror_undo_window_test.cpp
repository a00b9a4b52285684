// Through the whole application: Edit > Undo (the window's Ctrl+Z) chosen while the deletion of a
// mirrored event still deletes its copy brings back the event and the copy.
#include "app/main_window.h"
#include "mirrored_event_app_fixture.h"
#include "state/pending_google_writes.h"
#include "state/undo_records_in_progress.h"
#include "support/fake_google_records.h"
#include "support/patience.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

namespace mirror_undo_window_test {

namespace {

// Stops a deletion halfway by holding the copy's DELETE at the fake server, then triggers the
// window's undo action at that point. The undo has to wait for the deletion, which is released and
// awaited only after the undo is seen waiting. Once everything has settled, the server's records
// and the refreshed state must both show the event and its copy.
class MirrorUndoWindowTest : public MirroredEventAppFixture {
protected:
    // Counts only the records that are not cancelled, since a deleted event can stay in the store
    // as a cancelled one and the length of the list would then be too high.
    int liveCount(const QString& calendarId) const {
        int count = 0;
        for (const QJsonObject& event : m_google.storedEvents(kA, calendarId)) {
            count += fake_google::isCancelled(event) ? 0 : 1;
        }
        return count;
    }
};

TEST_F(MirrorUndoWindowTest, UndoChosenWhileTheCopyIsBeingDeletedBringsBackTheEventAndItsCopy) {
    const std::optional<CalendarEvent> origin = startWithMirroredEvent();
    ASSERT_TRUE(origin.has_value());
    AppState& state = m_app->state();

    // The copy's DELETE is slow to reach Google.
    m_google.holdRequestsOf({"DELETE", "/calendars/" + m_team.id + "/events/", true, {}, {}});
    // Kept and not awaited here: the deletion cannot end while its second request is held, so
    // waiting for it would run into the time limit.
    QCoro::Task<bool> deleting = state.deleteEvent(*origin);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_google.heldAnswerCount() > 0; }, kTestPatienceMs));
    EXPECT_EQ(liveCount(kA), 0);
    // The held request has not taken effect yet, so the copy still counts as live while the origin
    // is gone.
    EXPECT_EQ(liveCount(m_team.id), 1);

    QAction* undo = m_app->mainWindow().undoAction();
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("Undo Delete"));
    undo->trigger();
    // Seen before the release, this proves that the undo was chosen during the deletion; released
    // earlier, the deletion could end first.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return UndoRecordsInProgress::of(state).undoWaits(); }, kTestPatienceMs));
    // The hold is dropped before the release, so that later requests are not held as well.
    m_google.clearFaults();
    m_google.releaseHeldAnswers();
    EXPECT_TRUE(awaitTask(std::move(deleting)));

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // An undo that no longer waits may still have writes on their way, so all three
            // conditions are needed before the records are counted.
            return !UndoRecordsInProgress::of(state).undoWaits() &&
                   PendingGoogleWrites::of(state).isEmpty() && m_calls.callsUnderWay() == 0;
        },
        kTestPatienceMs));
    EXPECT_EQ(liveCount(kA), 1);
    EXPECT_EQ(liveCount(m_team.id), 1);
    awaitTask(state.refresh(true));
    int shown = 0;
    for (const CalendarEvent& event : state.events.value()) {
        shown += event.summary == QStringLiteral("Mirror E") ? 1 : 0;
    }
    EXPECT_EQ(shown, 2) << "the event and its copy";
    EXPECT_FALSE(state.errorMessage->has_value());
}

}  // namespace

}  // namespace mirror_undo_window_test
