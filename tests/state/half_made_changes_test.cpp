// A change of several Google writes of which one is refused: the others are still made, the message
// says what stands and names what could not be written, and undo still brings back what was changed.
// One row per change, each against its own fake Google server.
#include "mirror_and_series_fixture.h"

#include <functional>

namespace half_made_changes_test {

namespace {

// The rows join this to their messages while statics are initialised, in order of definition, so
// it has to stand above kRows.
const QString kBusy = QStringLiteral("Google is busy. Please try again in a moment.");

// Declared ahead because Row's functions take the fixture by reference, while the fixture needs
// Row complete as its test parameter.
class HalfMadeChangesTest;

// The test runs the functions in the order of the fields: prepare, change, expectStored, the
// message compared, then undo and expectUndone.
struct Row {
    const char* name;
    // Seeds the server, makes the state and sets the refusal.
    std::function<std::unique_ptr<AppState>(HalfMadeChangesTest&)> prepare;
    // True means the change itself was written even though one of its writes was refused; false
    // also when the event to change is not loaded.
    std::function<bool(AppState&)> change;
    std::function<void(HalfMadeChangesTest&, const AppState&)> expectStored;
    QString message;
    std::function<void(HalfMadeChangesTest&, const AppState&)> expectUndone;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Row's namespace; without
// it a failing row is printed as raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class HalfMadeChangesTest : public MirrorAndSeriesFixture, public ::testing::WithParamInterface<Row> {};

// The mirrored event moved by 30 minutes and renamed.
bool moveMirror(AppState& state) {
    const std::optional<CalendarEvent> origin =
        HalfMadeChangesTest::loaded(state, QStringLiteral("Mirror E"));
    // The copy in Team has the same title, so the calendar is checked too: changing the copy
    // instead would test another path.
    if (!origin || origin->calendarId != QStringLiteral("a@example.com")) {
        ADD_FAILURE() << "the origin is not loaded";
        return false;
    }
    // Starting from the origin keeps every field not set here. Both ends move by 1800 seconds, so
    // 10:00 becomes 10:30 and the length stays.
    EventDraft draft = draftFromEvent(*origin);
    draft.summary = QStringLiteral("Mirror E (moved)");
    draft.start = origin->start.addSecs(30 * 60);
    draft.end = origin->end.addSecs(30 * 60);
    // The rows expect wroteAll() to hold with the copy left unchanged, so the refusal shows in
    // errorMessage and not in this result.
    return awaitTask(state.updateEvent(*origin, draft, false, RepeatScope::thisEvent, false)).wroteAll();
}

void expectMirrorAsCreated(HalfMadeChangesTest& t, const AppState&) {
    EXPECT_EQ(t.liveTitlesAndStarts(QStringLiteral("a@example.com")),
              QStringList{"Mirror E 2024-03-06T10:00:00+09:00"});
    EXPECT_EQ(t.liveTitlesAndStarts(kTeamId), QStringList{"Mirror E 2024-03-06T10:00:00+09:00"});
}

void expectOnlyTheOriginMoved(HalfMadeChangesTest& t, const AppState& state) {
    EXPECT_EQ(t.liveTitlesAndStarts(QStringLiteral("a@example.com")),
              QStringList{"Mirror E (moved) 2024-03-06T10:30:00+09:00"});
    EXPECT_EQ(t.liveTitlesAndStarts(kTeamId), QStringList{"Mirror E 2024-03-06T10:00:00+09:00"});
    // The origin now has another title, so the copy, still at 10:00, is the one start left under
    // the old one.
    EXPECT_EQ(HalfMadeChangesTest::startsOf(state, QStringLiteral("Mirror E")),
              QList<QDateTime>{HalfMadeChangesTest::tokyo(2024, 3, 6, 10)})
        << "the copy shows as Google holds it";
}

const Row kRows[] = {
    {"the copy's update refused",
     [](HalfMadeChangesTest& t) {
         auto state = t.stateWithMirroredEvent();
         t.google().failNext(withMethod(kTeamEvents, "PATCH"), 500);
         return state;
     },
     moveMirror, expectOnlyTheOriginMoved, "Changing the copy in “Team” failed: " + kBusy,
     expectMirrorAsCreated},
    {"the copy's deletion refused",
     [](HalfMadeChangesTest& t) {
         auto state = t.stateWithMirroredEvent();
         t.google().failNext(withMethod(kTeamEvents, "DELETE"), 500);
         return state;
     },
     [](AppState& state) {
         const std::optional<CalendarEvent> origin = HalfMadeChangesTest::loaded(state, "Mirror E");
         return origin && awaitTask(state.deleteEvent(*origin));
     },
     [](HalfMadeChangesTest& t, const AppState&) {
         // The origin is gone and the copy stays. Undo must then bring back the origin without
         // making a second copy, as expectMirrorAsCreated allows one event in each calendar.
         EXPECT_TRUE(t.live(QStringLiteral("a@example.com")).isEmpty());
         EXPECT_EQ(t.liveTitlesAndStarts(kTeamId), QStringList{"Mirror E 2024-03-06T10:00:00+09:00"});
     },
     "Deleting the copy in “Team” failed: " + kBusy, expectMirrorAsCreated},
    {"the searches of the copy's calendar and of a read-only calendar refused",
     [](HalfMadeChangesTest& t) {
         auto state = t.stateWithMirroredEvent();
         // Set after the state is made, so that the requests of preparing it do not use up the
         // refusal.
         t.google().failNext(withMethod(kTeamEvents, "GET"), 500);
         // The expected message names Team alone: the read-only calendar's refusal goes
         // unmentioned.
         t.google().failNext(GoogleRequestMatch::to("GET", "/calendars/" + kReadOnlyId + "/events"), 403);
         return state;
     },
     moveMirror, expectOnlyTheOriginMoved,
     "“Team” could not be searched for copies, so a copy there may be left as it was: " + kBusy,
     expectMirrorAsCreated},
    {"this and following deleted, a changed occurrence's deletion refused",
     [](HalfMadeChangesTest& t) {
         auto state = t.stateWithMovedOccurrences();
         t.google().failNext(
             GoogleRequestMatch::to("DELETE", "/calendars/a@example.com/events/" + t.m_exceptionIds[1]), 500);
         return state;
     },
     [](AppState& state) {
         // Deleted from its own occurrence, which was itself moved from 11 to 12 March.
         const std::optional<CalendarEvent> moved =
             HalfMadeChangesTest::loaded(state, "Weekly sync", HalfMadeChangesTest::tokyo(2024, 3, 12, 9));
         return moved && awaitTask(state.deleteEvent(*moved, RepeatScope::thisAndFollowing));
     },
     [](HalfMadeChangesTest& t, const AppState&) {
         // The cut follows the occurrence's original start, not the 12th it was moved to: 11 March
         // 09:00 in Tokyo is 00:00 UTC, and one second earlier is 20240310T235959Z.
         EXPECT_EQ(t.seriesRules(), QJsonArray{"RRULE:FREQ=WEEKLY;UNTIL=20240310T235959Z"});
         EXPECT_TRUE(t.isCancelled(t.m_exceptionIds[0]));
         // A changed occurrence is a record of its own, so shortening the rule does not remove it;
         // this one, on 19 March, is what the message names.
         EXPECT_FALSE(t.isCancelled(t.m_exceptionIds[1]));
         EXPECT_TRUE(t.isCancelled(t.m_exceptionIds[2]));
     },
     "The series now ends before Mon, Mar 11, 2024, but these events, changed on their own, could not be "
     "deleted: “Weekly sync” on Tue, Mar 19, 2024. " +
         kBusy,
     [](HalfMadeChangesTest& t, const AppState& state) {
         EXPECT_EQ(t.seriesRules(), QJsonArray{"RRULE:FREQ=WEEKLY;COUNT=5"});
         // The rule gives the Mondays 4 March and 1 April; the three between must return on their
         // moved Tuesdays, not on 11, 18 and 25 March.
         EXPECT_EQ(HalfMadeChangesTest::startsOf(state, "Weekly sync"),
                   (QList<QDateTime>{
                       HalfMadeChangesTest::tokyo(2024, 3, 4, 9), HalfMadeChangesTest::tokyo(2024, 3, 12, 9),
                       HalfMadeChangesTest::tokyo(2024, 3, 19, 9), HalfMadeChangesTest::tokyo(2024, 3, 26, 9),
                       HalfMadeChangesTest::tokyo(2024, 4, 1, 9)}));
     }},
};

TEST_P(HalfMadeChangesTest, TheRefusedWriteIsNamedTheOthersStandAndUndoRestores) {
    const Row& row = GetParam();
    std::unique_ptr<AppState> state = row.prepare(*this);
    EXPECT_TRUE(row.change(*state)) << "the change itself was written";
    row.expectStored(*this, *state);
    EXPECT_EQ(state->errorMessage->value_or(QString()), row.message);

    // Cleared so that the check after undo sees only what undo itself reports.
    state->errorMessage = std::nullopt;
    ASSERT_TRUE(state->lastUndo->has_value());
    awaitTask(state->undo());
    EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage->value_or(QString()).toStdString();
    row.expectUndone(*this, *state);
}

INSTANTIATE_TEST_SUITE_P(Refused, HalfMadeChangesTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             // GoogleTest accepts only unique names of letters, digits and
                             // underscores, while the rows' names have spaces, commas and
                             // apostrophes.
                             return testNameOf(info.param.name);
                         });

}  // namespace

}  // namespace half_made_changes_test
