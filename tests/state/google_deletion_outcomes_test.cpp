// What Google did, even when its answer is lost: a deletion whose answer never came is looked up before
// it is told, and undo brings back what is gone by then; every refusal gives its own reason. One row per
// case, each against its own fake Google server, whose answers can come past the client's (short) limit
// and whose 403s carry Google's reasons.
#include "mirror_and_series_fixture.h"

#include <functional>

namespace google_deletion_outcomes_test {

namespace {

// The fixture takes this as the client's limit, so a row that loses one answer lasts about three
// seconds and a row that loses the look-up too lasts about twice that. Raising it slows the whole
// table.
constexpr std::chrono::milliseconds kReplyTimeout{3000};

// This is the wording behind "Adding to “Team” failed: ". A refused deletion of a single event has
// its own sentence ("Google is busy, so the change was not saved. ..."), and the list of moved
// occurrences puts the text in brackets without its final full stop, so neither can reuse this
// constant.
const QString kBusy = QStringLiteral("Google is busy. Please try again in a moment.");
const QString kPlanNamed = QStringLiteral("“Plan” on Tue, Mar 5, 2024");
// Messages name a moved occurrence by the day it now stands on, Tuesday 19 March, not by the
// Monday its weekly rule gives. It is the event behind index 1 of m_exceptionIds.
const QString kNineteenthNamed = QStringLiteral("“Weekly sync” on Tue, Mar 19, 2024");
// A look-up that fails is logged with exactly this text, while a failed write has " Operation
// canceled" after it.
const QString kTimedOut = QStringLiteral("The request timed out.");
// The path helpers below and the expected log lines spell this address out instead of using the
// constant, so a change here has to be made there too.
const QString kWorkId = QStringLiteral("a@example.com");
const QString kHomeId = QStringLiteral("b@example.com");

// Declared ahead because Row's functions take the fixture, while the fixture in turn needs Row as
// its parameter type.
class DeletionOutcomesTest;

// The test reads a row in two halves: prepare, change, then expectStored, message and logLines;
// after undo, undoMessage and expectUndone. The expectations are functions and not values because
// the event ids they compare exist only once prepare has seeded the server.
struct Row {
    const char* name;
    // Seeds the server, makes the state and sets the fault.
    std::function<std::unique_ptr<AppState>(DeletionOutcomesTest&)> prepare;
    std::function<bool(AppState&)> change;
    // True means that the main event was dealt with, even if a copy or a moved occurrence was not;
    // message then tells of the rest. False can also go with an event that is in fact gone, when
    // neither the deletion nor the look-up was answered.
    bool changeSucceeds;
    std::function<void(DeletionOutcomesTest&)> expectStored;
    // Empty stands for no message at all, since the test reads an unset errorMessage as an empty
    // string. The same holds for undoMessage.
    QString message;
    // The lines the change wrote to the sync log about deletions without an answer and refused writes.
    std::function<QStringList(DeletionOutcomesTest&)> logLines;
    std::function<void(DeletionOutcomesTest&)> expectUndone;
    QString undoMessage;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name when a case fails.
// Without it the parameter would be shown as raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// The helpers are public because the rows' lambdas and the free functions below stand outside the
// class. Each case gets a fresh object, so ids, faults and marks do not carry over from one row to
// the next.
class DeletionOutcomesTest : public MirrorAndSeriesFixture, public ::testing::WithParamInterface<Row> {
public:
    DeletionOutcomesTest() : MirrorAndSeriesFixture(kReplyTimeout) {}

    // "Plan" in Work on 5 March 2024 from 10:00 to 11:00 (Home of the other account listed too, when asked).
    std::unique_ptr<AppState> stateWithPlan(bool withHome = false) {
        // The id has to be stored before planPath() is used, as the path is put together from
        // m_planId at the moment of the call.
        m_planId =
            addGoogleEvent(kA, kA, QStringLiteral("Plan"), tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11));
        // The order matters to the row that moves Plan: it takes the last calendar of the state as
        // its target, which is Home here.
        auto state =
            makeChangingState(withHome ? QList<CalendarInfo>{m_work, m_home} : QList<CalendarInfo>{m_work});
        // Brings Plan into the state, where deletePlan looks for it. The rows set their faults
        // after this, so the faults meet the change and not the loading.
        awaitTask(state->refresh(true));
        return state;
    }
    // Work comes first and Team last; the rows that create events pick their calendars by first()
    // and last().
    std::unique_ptr<AppState> stateWithWorkAndTeam() { return makeChangingState({m_work, m_team}); }
    QString planPath() const { return QStringLiteral("/calendars/a@example.com/events/") + m_planId; }
    // Index 0, 1 and 2 are the occurrences now on 12, 19 and 26 March.
    QString exceptionPath(int index) const {
        return QStringLiteral("/calendars/a@example.com/events/") + m_exceptionIds[index];
    }
    // Must be read while the copy still stands: with no live event in Team, value(0) gives an
    // empty object and the id is an empty string.
    QString teamCopyId() const { return live(kTeamId).value(0).value("id").toString(); }

    // The DELETE at `path` is carried out, but its answer comes only after the client gave up.
    void answerDeletionLate(const QString& path) {
        m_google.loseAnswerOfNext(GoogleRequestMatch::to("DELETE", path));
    }
    // The DELETE at `path` is neither carried out nor answered.
    void loseDeletion(const QString& path) {
        ScriptedResponse silent;
        silent.hang = true;
        m_google.answerNext(GoogleRequestMatch::to("DELETE", path), silent);
    }
    // The event's look-up after its DELETE gets no answer either (a read before the DELETE is answered).
    void loseLookUpAfterDeletionOf(const QString& path) {
        // The silent answer is set from inside the server's signal, because one set in prepare
        // could be used up by a read made before the deletion. The connection stays for the rest
        // of the test, so a further DELETE at this path would set another one.
        QObject::connect(&m_google.http(), &FakeHttpServer::requestReceived, &m_google.http(), [this, path] {
            // Takes the newest record to be the request just signalled, which holds as long as the
            // server records a request before it emits the signal.
            const RecordedRequest& last = m_google.requests().last();
            // Recorded paths carry the API's base path, whereas the matches are given without it;
            // "/calendars/..." therefore has to be compared as "/calendar/v3/calendars/...".
            if (last.method == "DELETE" && last.path == QStringLiteral("/calendar/v3") + path) {
                ScriptedResponse silent;
                silent.hang = true;
                m_google.answerNext(GoogleRequestMatch::to("GET", path), silent);
            }
        });
    }
    // The reason picks the message: both rate limit reasons lead to "Google is busy", while
    // requiredAccessLevel and forbiddenForNonOrganizer lead to "Events in this calendar cannot be
    // changed".
    void refuse(const GoogleRequestMatch& match, const QString& reason) {
        m_google.failNext(match, fake_google::forbidden(reason));
    }

    // Remembers how many lines the log has so far. Called after prepare, it keeps what was logged
    // during setup out of the comparison.
    void markLog() { m_logMark = newLogLines().size(); }
    [[nodiscard]] QStringList deletionAndFailureLinesSinceMark() const {
        QStringList lines;
        for (const QString& line : newLogLines().mid(m_logMark)) {
            // The prefixes mean "no answer to the deletion" and "write failed". An error body that
            // runs over several lines counts once, because just its first line begins with a
            // prefix; that is why the expected lines end in "{".
            if (line.startsWith(QStringLiteral("削除の応答なし: ")) ||
                line.startsWith(QStringLiteral("書き込み失敗: "))) {
                lines.append(line);
            }
        }
        return lines;
    }
    // Counts from mark(), not from markLog(). The recorded list also holds reads of single events,
    // such as undo's look at whether the event is still there, and these are dropped.
    [[nodiscard]] QStringList nonReadsSinceMark() const {
        QStringList writes = writesSinceMark();
        writes.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("GET ")); });
        return writes;
    }

    // The event whose deletion the row disturbs. In the rows about a mirrored copy it holds the id
    // of the copy in Team instead of Plan's.
    QString m_planId;
    qsizetype m_logMark = 0;
};

// The deletion of Plan, and of Mirror E's origin with its copy.
bool deletePlan(AppState& state) {
    const std::optional<CalendarEvent> plan = DeletionOutcomesTest::loaded(state, QStringLiteral("Plan"));
    // Without a loaded Plan this is false and nothing is sent; the row's message and log lines
    // tell that apart from a deletion that failed.
    return plan && awaitTask(state.deleteEvent(*plan));
}
bool deleteMirrorOrigin(AppState& state) {
    const std::optional<CalendarEvent> origin =
        DeletionOutcomesTest::loaded(state, QStringLiteral("Mirror E"));
    // True once the origin is gone, even if its copy in Team stayed behind.
    return origin && awaitTask(state.deleteEvent(*origin));
}
// "This and following" from the occurrence moved from 11 to 12 March: the series ends before 11 March
// and its three moved occurrences go.
bool deleteFromTheTwelfth(AppState& state) {
    // The start time picks the occurrence by where it stands now, 12 March at 09:00, although the
    // series is cut at its original place on the 11th.
    const std::optional<CalendarEvent> moved = DeletionOutcomesTest::loaded(
        state, QStringLiteral("Weekly sync"), DeletionOutcomesTest::tokyo(2024, 3, 12, 9));
    return moved && awaitTask(state.deleteEvent(*moved, RepeatScope::thisAndFollowing));
}

void expectPlanThere(DeletionOutcomesTest& t) {
    // Comparing the whole list also catches a second Plan, for instance one made by undo next to
    // an event that was never deleted.
    EXPECT_EQ(t.liveTitlesAndStarts(kWorkId), QStringList{"Plan 2024-03-05T10:00:00+09:00"});
}
void expectPlanGone(DeletionOutcomesTest& t) {
    EXPECT_TRUE(t.live(kWorkId).isEmpty());
}
void expectMirrorAsCreated(DeletionOutcomesTest& t) {
    EXPECT_EQ(t.liveTitlesAndStarts(kWorkId), QStringList{"Mirror E 2024-03-06T10:00:00+09:00"});
    EXPECT_EQ(t.liveTitlesAndStarts(kTeamId), QStringList{"Mirror E 2024-03-06T10:00:00+09:00"});
}
void expectSeriesEndedAndMovedOnesGone(DeletionOutcomesTest& t) {
    // The occurrence of 11 March was due at 09:00 in Tokyo, which is 00:00 UTC that day. The end
    // is one second earlier, 10 March 23:59:59 UTC, so 4 March stays as the last occurrence.
    EXPECT_EQ(t.seriesRules(), QJsonArray{"RRULE:FREQ=WEEKLY;UNTIL=20240310T235959Z"});
    for (const QString& id : t.m_exceptionIds) {
        EXPECT_TRUE(t.isCancelled(id)) << id.toStdString();
    }
}
void expectSeriesWhole(DeletionOutcomesTest& t) {
    // Undo has to put back the original count, not just lift the end date. From 4 March the five
    // are the Mondays 4, 11, 18 and 25 March and 1 April.
    EXPECT_EQ(t.seriesRules(), QJsonArray{"RRULE:FREQ=WEEKLY;COUNT=5"});
    // The server holds four records: the series itself, listed by its first start, and one for
    // each moved occurrence. The fifth occurrence, 1 April, comes from the rule and has no record
    // of its own.
    EXPECT_EQ(t.liveTitlesAndStarts(kWorkId),
              (QStringList{"Weekly sync 2024-03-04T09:00:00+09:00", "Weekly sync 2024-03-12T09:00:00+09:00",
                           "Weekly sync 2024-03-19T09:00:00+09:00", "Weekly sync 2024-03-26T09:00:00+09:00"}))
        << "the series and its three moved occurrences";
}
QStringList noLines(DeletionOutcomesTest&) {
    return {};
}
QStringList refusedOnce(DeletionOutcomesTest&) {
    // Google's error body follows on the next lines.
    return {QStringLiteral("書き込み失敗: API error (403): {")};
}

// Several messages are joined from the constants above while this table is being initialised.
// Within one source file that happens in order of definition, so those constants have to stay
// above it.
const Row kRows[] = {
    // --- Deletions whose answer never came ---------------------------------------------------------------
    {"a single event deleted and its answer late",
     [](DeletionOutcomesTest& t) {
         auto state = t.stateWithPlan();
         t.answerDeletionLate(t.planPath());
         return state;
     },
     deletePlan, true, expectPlanGone, QString(),
     [](DeletionOutcomesTest& t) {
         // The ending says "already deleted": the look-up found the event gone, so the change
         // succeeds without a message and can be undone like any other deletion.
         return QStringList{"削除の応答なし: a@example.com/" + t.m_planId + " は削除済み"};
     },
     expectPlanThere, QString()},
    {"a single event not deleted and no answer",
     [](DeletionOutcomesTest& t) {
         auto state = t.stateWithPlan();
         t.loseDeletion(t.planPath());
         return state;
     },
     deletePlan, false, expectPlanThere, kPlanNamed + " could not be deleted: Google did not answer.",
     [](DeletionOutcomesTest& t) {
         // Two lines: the look-up was answered and says "still there", and then the lost DELETE is
         // logged as a failed write with its timeout.
         return QStringList{"削除の応答なし: a@example.com/" + t.m_planId + " は残っています",
                            "書き込み失敗: " + kTimedOut + " Operation canceled"};
     },
     expectPlanThere, QString()},
    {"a single event deleted, its answer and its look-up lost",
     [](DeletionOutcomesTest& t) {
         auto state = t.stateWithPlan();
         t.answerDeletionLate(t.planPath());
         t.loseLookUpAfterDeletionOf(t.planPath());
         return state;
     },
     deletePlan, false, expectPlanGone,
     "Google did not answer, so it is not known whether the deletion of " + kPlanNamed + " was made.",
     [](DeletionOutcomesTest& t) {
         // The ending says "cannot be confirmed". With the outcome open, no failed write is
         // logged, and the deletion is still kept for undo, which restores Plan.
         return QStringList{"削除の応答なし: a@example.com/" + t.m_planId +
                            " は確認できません: " + kTimedOut};
     },
     expectPlanThere, QString()},
    {"a single event not deleted, its answer and its look-up lost",
     [](DeletionOutcomesTest& t) {
         // To the client this looks the same as the row before, hence the same message and log
         // line. The difference shows on undo, which must find Plan in place and write nothing.
         auto state = t.stateWithPlan();
         t.loseDeletion(t.planPath());
         t.loseLookUpAfterDeletionOf(t.planPath());
         return state;
     },
     deletePlan, false, expectPlanThere,
     "Google did not answer, so it is not known whether the deletion of " + kPlanNamed + " was made.",
     [](DeletionOutcomesTest& t) {
         return QStringList{"削除の応答なし: a@example.com/" + t.m_planId +
                            " は確認できません: " + kTimedOut};
     },
     [](DeletionOutcomesTest& t) {
         expectPlanThere(t);
         EXPECT_TRUE(t.nonReadsSinceMark().isEmpty())
             << "still there: undo sends nothing " << t.nonReadsSinceMark().join(u'\n').toStdString();
     },
     QString()},
    {"a series' moved occurrence deleted and its answer late",
     [](DeletionOutcomesTest& t) {
         auto state = t.stateWithMovedOccurrences();
         t.answerDeletionLate(t.exceptionPath(1));
         return state;
     },
     deleteFromTheTwelfth, true, expectSeriesEndedAndMovedOnesGone, QString(),
     [](DeletionOutcomesTest& t) {
         return QStringList{"削除の応答なし: a@example.com/" + t.m_exceptionIds[1] + " は削除済み"};
     },
     expectSeriesWhole, QString()},
    {"a series' moved occurrence deleted, its answer and its look-up lost",
     [](DeletionOutcomesTest& t) {
         // The series itself was ended, so the change succeeds and the message speaks just of the
         // one occurrence in doubt. Undo must bring that one back as well.
         auto state = t.stateWithMovedOccurrences();
         t.answerDeletionLate(t.exceptionPath(1));
         t.loseLookUpAfterDeletionOf(t.exceptionPath(1));
         return state;
     },
     deleteFromTheTwelfth, true, expectSeriesEndedAndMovedOnesGone,
     "Google did not answer, so it is not known whether the deletion of " + kNineteenthNamed + " was made.",
     [](DeletionOutcomesTest& t) {
         return QStringList{"削除の応答なし: a@example.com/" + t.m_exceptionIds[1] +
                            " は確認できません: " + kTimedOut};
     },
     expectSeriesWhole, QString()},
    {"a mirrored copy deleted and its answer late",
     [](DeletionOutcomesTest& t) {
         auto state = t.stateWithMirroredEvent();
         // The copy's id is kept before the deletion, as both the disturbed path and the expected
         // log line need it later.
         t.m_planId = t.teamCopyId();
         t.answerDeletionLate("/calendars/" + kTeamId + "/events/" + t.m_planId);
         return state;
     },
     deleteMirrorOrigin, true,
     [](DeletionOutcomesTest& t) {
         EXPECT_TRUE(t.live(kWorkId).isEmpty());
         EXPECT_TRUE(t.live(kTeamId).isEmpty());
     },
     QString(),
     [](DeletionOutcomesTest& t) {
         return QStringList{"削除の応答なし: " + kTeamId + "/" + t.m_planId + " は削除済み"};
     },
     expectMirrorAsCreated, QString()},
    {"a mirrored copy not deleted, its answer and its look-up lost",
     [](DeletionOutcomesTest& t) {
         auto state = t.stateWithMirroredEvent();
         t.m_planId = t.teamCopyId();
         const QString copyPath = "/calendars/" + kTeamId + "/events/" + t.m_planId;
         t.loseDeletion(copyPath);
         t.loseLookUpAfterDeletionOf(copyPath);
         return state;
     },
     deleteMirrorOrigin, true,
     [](DeletionOutcomesTest& t) {
         EXPECT_TRUE(t.live(kWorkId).isEmpty());
         EXPECT_EQ(t.liveTitlesAndStarts(kTeamId), QStringList{"Mirror E 2024-03-06T10:00:00+09:00"});
     },
     QStringLiteral("Google did not answer, so it is not known whether the deletion of the copy in “Team” "
                    "was made."),
     [](DeletionOutcomesTest& t) {
         return QStringList{"削除の応答なし: " + kTeamId + "/" + t.m_planId +
                            " は確認できません: " + kTimedOut};
     },
     [](DeletionOutcomesTest& t) {
         expectMirrorAsCreated(t);
         // An unchanged id shows that undo left the surviving copy alone and brought back the
         // origin only.
         EXPECT_EQ(t.live(kTeamId).value(0).value("id").toString(), t.m_planId)
             << "the copy was never made again";
     },
     QString()},

    {"a creation undone, the deletion's answer late",
     [](DeletionOutcomesTest& t) {
         auto state = t.stateWithWorkAndTeam();
         // The event does not exist yet and its id is unknown, so the match stops before the id.
         // The creation sends no such DELETE; the fault waits for undo.
         t.google().loseAnswerOfNext({"DELETE", "/calendars/a@example.com/events/", true, {}, {}});
         return state;
     },
     [](AppState& state) {
         EventDraft draft;
         draft.summary = QStringLiteral("Plan");
         draft.start = DeletionOutcomesTest::tokyo(2024, 3, 5, 10);
         draft.end = DeletionOutcomesTest::tokyo(2024, 3, 5, 11);
         return awaitTask(state.insertEvent(state.calendars.value().first(), draft, false, false));
     },
     true, expectPlanThere, QString(), noLines, expectPlanGone, QString()},

    {"a move to another account, the original's deletion answer late",
     [](DeletionOutcomesTest& t) {
         auto state = t.stateWithPlan(true);
         t.answerDeletionLate(t.planPath());
         return state;
     },
     [](AppState& state) {
         const std::optional<CalendarEvent> plan =
             DeletionOutcomesTest::loaded(state, QStringLiteral("Plan"));
         const CalendarInfo home = state.calendars.value().last();
         return plan && awaitTask(state.moveEventToCalendar(*plan, home, draftFromEvent(*plan), false, false))
                            .wroteAll();
     },
     true,
     [](DeletionOutcomesTest& t) {
         expectPlanGone(t);
         // storedEvents also returns cancelled records, so a size of one means that Home holds the
         // moved event and no leftover of another attempt.
         EXPECT_EQ(t.google().storedEvents(kHomeId, kHomeId).size(), 1);
     },
     QString(),
     [](DeletionOutcomesTest& t) {
         return QStringList{"削除の応答なし: a@example.com/" + t.m_planId + " は削除済み"};
     },
     [](DeletionOutcomesTest& t) {
         expectPlanGone(t);
         EXPECT_EQ(t.google().storedEvents(kHomeId, kHomeId).size(), 1) << "a move leaves nothing to undo";
     },
     QString()},

    // --- Refusals, each with its own reason --------------------------------------------------------------
    {"a copy's creation refused",
     [](DeletionOutcomesTest& t) {
         auto state = t.stateWithWorkAndTeam();
         // Work's own POST goes to a different path, so the origin is created and the copy alone
         // fails.
         t.google().failNext(withMethod(kTeamEvents, "POST"), 500);
         return state;
     },
     [](AppState& state) {
         EventDraft draft;
         draft.summary = QStringLiteral("Mirror E");
         draft.start = DeletionOutcomesTest::tokyo(2024, 3, 6, 10);
         draft.end = DeletionOutcomesTest::tokyo(2024, 3, 6, 11);
         const CalendarInfo work = state.calendars.value().first();
         const MirrorPlanner::Target team{state.calendars.value().last().calendarKey(), false};
         return awaitTask(state.createEventWithMirrors(work, draft, {team}, false, false));
     },
     true,
     [](DeletionOutcomesTest& t) {
         EXPECT_EQ(t.liveTitlesAndStarts(kWorkId), QStringList{"Mirror E 2024-03-06T10:00:00+09:00"});
         EXPECT_TRUE(t.live(kTeamId).isEmpty());
     },
     "Adding to “Team” failed: " + kBusy,
     [](DeletionOutcomesTest&) { return QStringList{QStringLiteral("書き込み失敗: API error (500): {")}; },
     [](DeletionOutcomesTest& t) {
         EXPECT_TRUE(t.live(kWorkId).isEmpty());
         EXPECT_TRUE(t.live(kTeamId).isEmpty());
     },
     QString()},
    {"a copy's creation again by undo refused for the user's rate limit",
     [](DeletionOutcomesTest& t) {
         auto state = t.stateWithMirroredEvent();
         // Set after the mirrored pair exists. Deleting sends no POST to Team, so the refusal hits
         // undo when it makes the copy again: the origin returns, the copy does not, and
         // undoMessage says why.
         t.refuse(withMethod(kTeamEvents, "POST"), QStringLiteral("userRateLimitExceeded"));
         return state;
     },
     deleteMirrorOrigin, true,
     [](DeletionOutcomesTest& t) {
         EXPECT_TRUE(t.live(kWorkId).isEmpty());
         EXPECT_TRUE(t.live(kTeamId).isEmpty());
     },
     QString(), noLines,
     [](DeletionOutcomesTest& t) {
         EXPECT_EQ(t.liveTitlesAndStarts(kWorkId), QStringList{"Mirror E 2024-03-06T10:00:00+09:00"});
         EXPECT_TRUE(t.live(kTeamId).isEmpty());
     },
     "Adding to “Team” failed: " + kBusy},
    {"a deletion refused for the project's rate limit",
     [](DeletionOutcomesTest& t) {
         auto state = t.stateWithPlan();
         t.refuse(GoogleRequestMatch::to("DELETE", t.planPath()), QStringLiteral("rateLimitExceeded"));
         return state;
     },
     deletePlan, false, expectPlanThere,
     QStringLiteral("Google is busy, so the change was not saved. Please try again in a moment."),
     refusedOnce, expectPlanThere, QString()},
    {"a deletion refused for the user's rate limit",
     [](DeletionOutcomesTest& t) {
         auto state = t.stateWithPlan();
         t.refuse(GoogleRequestMatch::to("DELETE", t.planPath()), QStringLiteral("userRateLimitExceeded"));
         return state;
     },
     deletePlan, false, expectPlanThere,
     QStringLiteral("Google is busy, so the change was not saved. Please try again in a moment."),
     refusedOnce, expectPlanThere, QString()},
    {"a deletion refused for want of write access",
     [](DeletionOutcomesTest& t) {
         auto state = t.stateWithPlan();
         t.refuse(GoogleRequestMatch::to("DELETE", t.planPath()), QStringLiteral("requiredAccessLevel"));
         return state;
     },
     deletePlan, false, expectPlanThere,
     QStringLiteral("Events in this calendar cannot be changed, so the change was not saved."), refusedOnce,
     expectPlanThere, QString()},
    {"a series' moved occurrences refused for different reasons",
     [](DeletionOutcomesTest& t) {
         auto state = t.stateWithMovedOccurrences();
         // The occurrences of 19 and 26 March are refused while the one of the 12th is deleted.
         // The series stays shortened, the message gives each of the two its own reason in
         // brackets, and two failed writes are logged.
         t.refuse(GoogleRequestMatch::to("DELETE", t.exceptionPath(1)), QStringLiteral("rateLimitExceeded"));
         t.refuse(GoogleRequestMatch::to("DELETE", t.exceptionPath(2)),
                  QStringLiteral("forbiddenForNonOrganizer"));
         return state;
     },
     deleteFromTheTwelfth, true,
     [](DeletionOutcomesTest& t) {
         EXPECT_EQ(t.seriesRules(), QJsonArray{"RRULE:FREQ=WEEKLY;UNTIL=20240310T235959Z"});
         EXPECT_TRUE(t.isCancelled(t.m_exceptionIds[0]));
         EXPECT_FALSE(t.isCancelled(t.m_exceptionIds[1]));
         EXPECT_FALSE(t.isCancelled(t.m_exceptionIds[2]));
     },
     "The series now ends before Mon, Mar 11, 2024, but these events, changed on their own, could not be "
     "deleted: " +
         kNineteenthNamed +
         " (Google is busy. Please try again in a moment), “Weekly sync” on Tue, Mar 26, "
         "2024 (Events in this calendar cannot be changed).",
     [](DeletionOutcomesTest& t) { return refusedOnce(t) + refusedOnce(t); }, expectSeriesWhole, QString()},
};

TEST_P(DeletionOutcomesTest, WhatGoogleHoldsIsToldAndUndoBringsBackWhatIsGone) {
    const Row& row = GetParam();
    std::unique_ptr<AppState> state = row.prepare(*this);
    markLog();
    EXPECT_EQ(row.change(*state), row.changeSucceeds);
    // The server and the log are read next, so work still running in the state after the change
    // has to end first.
    waitUntilIdle(state.get());
    row.expectStored(*this);
    EXPECT_EQ(state->errorMessage->value_or(QString()), row.message);
    EXPECT_EQ(deletionAndFailureLinesSinceMark(), row.logLines(*this));

    // Cleared so that what is read after undo can come from undo alone.
    state->errorMessage = std::nullopt;
    // Starts the count of requests at undo, for rows that check that it sends no write.
    mark();
    awaitTask(state->undo());
    EXPECT_EQ(state->errorMessage->value_or(QString()), row.undoMessage);
    row.expectUndone(*this);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, DeletionOutcomesTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             // GoogleTest allows just letters, digits and underscores in these
                             // names, so the row names with their spaces and commas are converted.
                             // The results have to differ from each other.
                             return testNameOf(info.param.name);
                         });

}  // namespace

}  // namespace google_deletion_outcomes_test
