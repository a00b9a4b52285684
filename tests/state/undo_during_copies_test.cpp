// Undo pressed while a change of a mirrored event still writes its copies: the copy's request is held on
// its way to the fake Google server (as a slow network holds it) until Undo has been pressed, and the
// Undo takes back all of the change, the copies written after it included. Each row ends with a full
// refresh and counts the events Google holds in each calendar and those the window shows.
#include "mirror_and_series_fixture.h"

#include "logic/undo_command.h"
#include "state/undo_records_in_progress.h"

#include <functional>

namespace undo_during_copies_test {

namespace {

const QString kWorkId = QStringLiteral("a@example.com");
const QString kHomeId = QStringLiteral("b@example.com");

class UndoDuringCopiesTest;

struct Row {
    const char* name;
    std::function<void(UndoDuringCopiesTest&)> prepare;  // the event and its group, before the change
    std::optional<GoogleRequestMatch> held;              // the copy's request that waits until Undo
    std::function<QCoro::Task<bool>(UndoDuringCopiesTest&)> change;
    QString offered;               // what Edit > Undo reads while the change still writes
    QStringList work, team, home;  // the titles Google holds afterwards, per calendar
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class UndoDuringCopiesTest : public MirrorAndSeriesFixture, public ::testing::WithParamInterface<Row> {
public:
    // "Mirror E" in Work on 6 March 2024 from 10:00 to 11:00, with a full copy in Team and, when asked
    // for, a masked one in Home.
    void seedGroup(bool withHome) {
        m_state = makeChangingState({m_work, m_team, m_home});
        QList<MirrorPlanner::Target> targets{{m_team.calendarKey(), false}};
        if (withHome) {
            targets.append({m_home.calendarKey(), true});
        }
        ASSERT_TRUE(awaitTask(m_state->createEventWithMirrors(m_work, mirrorE(), targets, false, false)));
        ASSERT_FALSE(m_state->errorMessage->has_value());
    }
    void seedCalendars() { m_state = makeChangingState({m_work, m_team, m_home}); }

    static EventDraft mirrorE() {
        EventDraft draft;
        draft.summary = QStringLiteral("Mirror E");
        draft.start = tokyo(2024, 3, 6, 10);
        draft.end = tokyo(2024, 3, 6, 11);
        return draft;
    }
    CalendarEvent origin() const {
        for (const CalendarEvent& event : m_state->events.value()) {
            if (event.calendarId == kWorkId && event.summary == QStringLiteral("Mirror E")) {
                return event;
            }
        }
        ADD_FAILURE() << "Mirror E is not loaded";
        return {};
    }
    QStringList liveTitles(const QString& account, const QString& calendarId) const {
        QStringList titles;
        for (const QJsonObject& event : m_google.storedEvents(account, calendarId)) {
            if (!fake_google::isCancelled(event)) {
                titles.append(event.value("summary").toString());
            }
        }
        return titles;
    }
    QStringList shownTitles() const {
        QStringList titles;
        for (const CalendarEvent& event : m_state->events.value()) {
            titles.append(event.summary);
        }
        titles.sort();
        return titles;
    }

    using TwoAccountsFixture::m_team;
    using TwoAccountsFixture::m_work;
    std::unique_ptr<AppState> m_state;
};

QCoro::Task<bool> deleteOrigin(UndoDuringCopiesTest& t) {
    return t.m_state->deleteEvent(t.origin());
}
QCoro::Task<bool> renameOrigin(UndoDuringCopiesTest& t) {
    const CalendarEvent origin = t.origin();
    EventDraft renamed = draftFromEvent(origin);
    renamed.summary = QStringLiteral("Mirror A");
    return [](QCoro::Task<EventWriteOutcome> update) -> QCoro::Task<bool> {
        co_return (co_await std::move(update)).wroteAll();
    }(t.m_state->updateEvent(origin, renamed, false, RepeatScope::thisEvent, false));
}
QCoro::Task<bool> createMirrorC(UndoDuringCopiesTest& t) {
    EventDraft draft = UndoDuringCopiesTest::mirrorE();
    draft.summary = QStringLiteral("Mirror C");
    return t.m_state->createEventWithMirrors(t.m_work, draft, {{t.m_team.calendarKey(), false}}, false,
                                             false);
}

GoogleRequestMatch deletionIn(const QString& calendarId) {
    return {"DELETE", "/calendars/" + calendarId + "/events/", true, {}, {}};
}

const Row kRows[] = {
    {"a deletion with its copy in one calendar",
     [](UndoDuringCopiesTest& t) { t.seedGroup(false); },
     deletionIn(kTeamId),
     deleteOrigin,
     QStringLiteral("Undo Delete"),
     {"Mirror E"},
     {"Mirror E"},
     {}},
    // The copy in Team is deleted before Undo, the one in Home after it.
    {"a deletion with copies in two calendars",
     [](UndoDuringCopiesTest& t) { t.seedGroup(true); },
     deletionIn(kHomeId),
     deleteOrigin,
     QStringLiteral("Undo Delete"),
     {"Mirror E"},
     {"Mirror E"},
     {"Busy"}},
    {"a rename whose copy's change is slow",
     [](UndoDuringCopiesTest& t) { t.seedGroup(true); },
     GoogleRequestMatch{"PATCH", "/calendars/" + kTeamId + "/events/", true, {}, "Mirror A"},
     renameOrigin,
     QStringLiteral("Undo Edit"),
     {"Mirror E"},
     {"Mirror E"},
     {"Busy"}},
    {"a creation whose copy is slow",
     [](UndoDuringCopiesTest& t) { t.seedCalendars(); },
     GoogleRequestMatch::to("POST", "/calendars/" + kTeamId + "/events"),
     createMirrorC,
     QStringLiteral("Undo New Event"),
     {},
     {},
     {}},
    {"a creation undone after it ended",
     [](UndoDuringCopiesTest& t) { t.seedCalendars(); },
     std::nullopt,
     createMirrorC,
     QStringLiteral("Undo New Event"),
     {},
     {},
     {}},
};

TEST_P(UndoDuringCopiesTest, UndoTakesBackEveryCopyTheChangeWrote) {
    const Row& row = GetParam();
    row.prepare(*this);
    if (row.held) {
        m_google.holdRequestsOf(*row.held);
    }
    QCoro::Task<bool> changing = row.change(*this);
    if (row.held) {
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_google.heldAnswerCount() > 0; }, kTestPatienceMs));
    } else {
        ASSERT_TRUE(awaitTask(std::move(changing)));
    }
    // Edit > Undo is offered while the copies are still on their way.
    EXPECT_EQ(undoCommandTitle(m_state->lastUndo.value()), row.offered);

    QCoro::Task<bool> undoing = m_state->undo();
    if (row.held) {
        const UndoRecordsInProgress& records = UndoRecordsInProgress::of(*m_state);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return undoing.isReady() || records.undoWaits(); }, kTestPatienceMs));
        EXPECT_FALSE(undoing.isReady()) << "Undo waits for the copies still on their way";
        EXPECT_FALSE(m_state->lastUndo->has_value()) << "a second Undo finds nothing to do";
        m_google.clearFaults();
        m_google.releaseHeldAnswers();
        EXPECT_TRUE(awaitTask(std::move(changing)));
    }
    EXPECT_TRUE(awaitTask(std::move(undoing)));
    waitUntilIdle(m_state.get());
    EXPECT_EQ(m_state->errorMessage->value_or(QString()), QString());
    EXPECT_FALSE(m_state->lastUndo->has_value());

    awaitTask(m_state->refresh(true));
    EXPECT_EQ(liveTitles(kA, kWorkId), row.work);
    EXPECT_EQ(liveTitles(kA, kTeamId), row.team);
    EXPECT_EQ(liveTitles(kB, kHomeId), row.home);
    QStringList shown = row.work + row.team + row.home;
    shown.sort();
    EXPECT_EQ(shownTitles(), shown);
}

INSTANTIATE_TEST_SUITE_P(Changes, UndoDuringCopiesTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return testNameOf(info.param.name);
                         });

}  // namespace

}  // namespace undo_during_copies_test
