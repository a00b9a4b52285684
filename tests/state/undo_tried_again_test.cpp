// Undo that did not do its work keeps its way back, and a write whose answer was lost, or sent again by
// the network layer after a dropped connection, is told as Google made it. One row per case, each
// against its own fake Google server: the change, then Undo (twice where the first does not go through),
// with the server's holdings, the message and the undo record after each step. An Undo tried again makes
// nothing twice, one done in part keeps the rest, and one overtaken by a newer change gives way to it.
#include "mirror_and_series_fixture.h"

#include "logic/undo_command.h"

#include <functional>
#include <memory>

namespace undo_tried_again_test {

namespace {

// Handed to the fixture's constructor below. The rows with a silent server sit through this wait,
// so a longer one slows them, and a much shorter one could cut off answers that are merely slow.
constexpr std::chrono::milliseconds kReplyTimeout{3000};

// The id of account A's primary calendar is also the account's address, which is why seedPlan
// passes it for both.
const QString kWorkId = QStringLiteral("a@example.com");
const QString kHomeId = QStringLiteral("b@example.com");
// Starts with a blank because it is appended to a finished sentence. With kNotUndone in front, a
// full message reads "Nothing was undone: Google did not answer. Undo can be tried again."
const QString kTriedAgain = QStringLiteral(" Undo can be tried again.");
const QString kNotUndone = QStringLiteral("Nothing was undone: ");
const QString kUsageLimit =
    QStringLiteral("Google's usage limit for this calendar was reached. Please try again later.");

// Declared ahead because Action takes the test by reference, and both structs below hold Actions
// before the class is defined.
class UndoTriedAgainTest;
using Action = std::function<void(UndoTriedAgainTest&)>;

// One press of Undo: the fault set before it, then what it leaves.
struct UndoStep {
    // Run just before undo() is called, so the fault meets the requests of this press and not
    // those of the change. It is called without a check and must not be empty; none serves where
    // there is no fault.
    Action fault;
    // Empty means that the press succeeds: the test expects undo() to return true exactly when no
    // message is given here.
    QString message;
    Action expect;
    // Whether there is anything to undo afterwards, whichever change it belongs to. In the row
    // overtaken by a rename it is true because of the rename's record, not the deletion's.
    bool recordLeft;
    QString offered;  // what Edit > Undo reads afterwards; empty: not looked at
    // A change made while the Undo waits for its answer, which the fault holds until then.
    Action meanwhile;
};

struct Row {
    const char* name;
    Action prepare;  // seeds the server (and sets the change's fault)
    // Its result is not looked at by the test, since some rows are about changes that fail; the
    // message and the expected holdings tell the outcome.
    std::function<bool(AppState&)> change;
    QString message;
    Action expect;
    // Empty where the row is about the change alone. A step can be followed by another if it
    // leaves a record, as the test demands one before each press.
    QList<UndoStep> undos;
};

// Found by GoogleTest through the argument's type; without it a failing row would be printed as
// raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class UndoTriedAgainTest : public MirrorAndSeriesFixture, public ::testing::WithParamInterface<Row> {
public:
    UndoTriedAgainTest() : MirrorAndSeriesFixture(kReplyTimeout) {}

    // "Plan" in Work on 5 March 2024 from 10:00 to 11:00; Home of the other account listed too.
    void seedPlan() {
        // The id is stored first because planPath is built from it. The state comes after the
        // event, and the full refresh then loads it into the window, where deletePlan and
        // renamePlan look for it.
        m_planId = addGoogleEvent(kWorkId, kWorkId, QStringLiteral("Plan"), tokyo(2024, 3, 5, 10),
                                  tokyo(2024, 3, 5, 11));
        // The order counts: createMirrorC takes the first calendar and the second, and the moves
        // to Home take the last.
        m_state = makeChangingState({m_work, m_team, m_home});
        awaitTask(m_state->refresh(true));
    }
    // "Plan" as above and "Note" on the same day from 14:00 to 15:00.
    void seedPlanAndNote() {
        // Added before seedPlan, which builds the state and refreshes it; a Note added later would
        // not be loaded when renameNote looks for it.
        m_noteId = addGoogleEvent(kWorkId, kWorkId, QStringLiteral("Note"), tokyo(2024, 3, 5, 14),
                                  tokyo(2024, 3, 5, 15));
        seedPlan();
    }
    // "Plan", whose deletion cannot read it first: its Undo creates it anew.
    void seedUnreadPlan() {
        seedPlan();
        // Set after seeding, when the id is known, and used up by one request: the deletion's own
        // read meets the 500. Without what that read would have brought, Undo has to send a POST
        // instead of a PATCH, which is what the re-creation rows are about.
        google().failNext(GoogleRequestMatch::to("GET", planPath()), 500);
    }
    // seriesPath and exceptionPath use the ids of the series made here, so a row calls this before
    // it sets a fault on them.
    void seedSeries() { m_state = stateWithMovedOccurrences(); }
    void seedMirror() { m_state = stateWithMirroredEvent(); }
    static void inJapanese() { useLanguage(QStringLiteral("ja")); }
    // Two calendars are enough for createMirrorC: Work takes the event and Team its copy.
    void seedCalendars() { m_state = makeChangingState({m_work, m_team}); }

    // Puts the path together when called. This is why the rows set their faults inside lambdas:
    // while kRows is being built there is no event and no id yet.
    QString planPath() const { return QStringLiteral("/calendars/a@example.com/events/") + m_planId; }
    QString seriesPath() const { return QStringLiteral("/calendars/a@example.com/events/") + m_seriesId; }
    QString exceptionPath(int i) const {
        return QStringLiteral("/calendars/a@example.com/events/") + m_exceptionIds.at(i);
    }
    QString teamCopyPath() const {
        // Takes the id of the first event in Team, so the copy must exist when this is called.
        // With Team empty the id is empty too, and the path would match no event.
        return "/calendars/" + kTeamId + "/events/" + live(kTeamId).value(0).value("id").toString();
    }
    QString mirrorOriginPath() const {
        return "/calendars/a@example.com/events/" + live(kWorkId).value(0).value("id").toString();
    }

    // Google does what is asked, and its answer is lost. A look-up afterwards finds the change
    // made. Compare lost, where nothing was done.
    void late(const QByteArray& method, const QString& path) {
        m_google.loseAnswerOfNext(GoogleRequestMatch::to(method, path));
    }
    // The scripted silence takes the place of the server's own handling, so the request changes
    // nothing and gets no answer. To the caller this looks the same as late until it looks the
    // event up.
    void lost(const QByteArray& method, const QString& path) {
        ScriptedResponse silent;
        silent.hang = true;
        m_google.answerNext(GoogleRequestMatch::to(method, path), silent);
    }
    // The request is carried out and the connection then closed, so that the network layer sends
    // it a second time and the second one meets the result of the first.
    void dropped(const QByteArray& method, const QString& path) {
        m_google.dropConnectionAfterDoingNext(GoogleRequestMatch::to(method, path));
    }
    // The look-up of `path` after the next `method` to it gets no answer.
    void loseLookUpAfter(const QByteArray& method, const QString& path) {
        // Armed only once the method has arrived. A silent GET set beforehand could be used up by
        // an earlier read of the same event, such as the one a deletion makes first.
        loseNextAfter(method, path, GoogleRequestMatch::to("GET", path));
    }
    // The next `times` requests of `then` after the next `method` to `path` get no answer.
    void loseNextAfter(const QByteArray& method, const QString& path, const GoogleRequestMatch& then,
                       int times = 1) {
        // The slot has to cut its own connection, which exists only once connect has returned. The
        // shared pointer is captured by value and filled afterwards, so both sides see the same
        // connection.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(
            &m_google.http(), &FakeHttpServer::requestReceived, &m_google.http(),
            [this, method, path, then, times, once] {
                // Relies on the server having recorded the request by the time it emits the
                // signal; the last one is then the one just received.
                const RecordedRequest& last = m_google.requests().last();
                // Recorded paths carry the API's prefix, which the paths given to
                // GoogleRequestMatch leave out.
                if (last.method == method && last.path == QStringLiteral("/calendar/v3") + path) {
                    ScriptedResponse silent;
                    silent.hang = true;
                    m_google.answerNext(then, silent, times);
                    // Cut after the first match, so that a second request of the same kind, as
                    // when Undo is tried again, does not silence further look-ups.
                    QObject::disconnect(*once);
                }
            });
    }
    // The next `method` to `path` is refused with 500, its answer held until the test lets it go.
    void refuseHeld(const QByteArray& method, const QString& path) {
        // Both settings name the same request: it is refused, but the refusal does not reach the
        // app yet. Requests to other events are answered as usual, which lets a newer change
        // finish while Undo still waits.
        m_google.failNext(GoogleRequestMatch::to(method, path), 500);
        m_google.holdAnswersOf(GoogleRequestMatch::to(method, path));
    }

    std::unique_ptr<AppState> m_state;
    QString m_planId;
    QString m_noteId;
};

// Gives false when Plan is not loaded, and the optional is then not read.
bool deletePlan(AppState& state) {
    const std::optional<CalendarEvent> plan = UndoTriedAgainTest::loaded(state, QStringLiteral("Plan"));
    return plan && awaitTask(state.deleteEvent(*plan));
}
bool renamePlan(AppState& state) {
    const std::optional<CalendarEvent> plan = UndoTriedAgainTest::loaded(state, QStringLiteral("Plan"));
    if (!plan) {
        return false;
    }
    // Starts from the loaded event so that the title is the one thing that differs. wroteAll then
    // tells whether the whole change was written.
    EventDraft renamed = draftFromEvent(*plan);
    renamed.summary = QStringLiteral("Plan B");
    return awaitTask(state.updateEvent(*plan, renamed, false, RepeatScope::thisEvent, false)).wroteAll();
}
bool renameMirror(AppState& state) {
    // The title is enough to find the origin only if loaded gives that one and not its copy of the
    // same name, so a row using this relies on the mirrored state of the fixture.
    const std::optional<CalendarEvent> origin = UndoTriedAgainTest::loaded(state, QStringLiteral("Mirror E"));
    if (!origin) {
        return false;
    }
    EventDraft renamed = draftFromEvent(*origin);
    renamed.summary = QStringLiteral("Mirror A");
    return awaitTask(state.updateEvent(*origin, renamed, false, RepeatScope::thisEvent, false)).wroteAll();
}
bool deleteMirrorOrigin(AppState& state) {
    const std::optional<CalendarEvent> origin = UndoTriedAgainTest::loaded(state, QStringLiteral("Mirror E"));
    return origin && awaitTask(state.deleteEvent(*origin));
}
bool createMirrorC(AppState& state) {
    EventDraft draft;
    draft.summary = QStringLiteral("Mirror C");
    draft.start = UndoTriedAgainTest::tokyo(2024, 3, 7, 10);
    draft.end = UndoTriedAgainTest::tokyo(2024, 3, 7, 11);
    // Taken by position: Work first, Team second. The false beside the key asks for a full copy,
    // with its title, and not for a masked one. Fewer than two calendars would break at(1).
    const QList<CalendarInfo> known = state.calendars.value();
    return awaitTask(state.createEventWithMirrors(known.first(), draft, {{known.at(1).calendarKey(), false}},
                                                  false, false));
}
// The newer change of the overtaken rows. It touches another event than the refused Undo, so the
// two do not meet at the same path.
bool renameNote(AppState& state) {
    const std::optional<CalendarEvent> note = UndoTriedAgainTest::loaded(state, QStringLiteral("Note"));
    if (!note) {
        return false;
    }
    EventDraft renamed = draftFromEvent(*note);
    renamed.summary = QStringLiteral("Note B");
    return awaitTask(state.updateEvent(*note, renamed, false, RepeatScope::thisEvent, false)).wroteAll();
}
bool moveNoteHome(AppState& state) {
    const std::optional<CalendarEvent> note = UndoTriedAgainTest::loaded(state, QStringLiteral("Note"));
    // Home is the last calendar seedPlan lists. It belongs to the other account.
    const CalendarInfo home = state.calendars.value().last();
    return note &&
           awaitTask(state.moveEventToCalendar(*note, home, draftFromEvent(*note), false, false)).wroteAll();
}
// "this and following" deleted from the occurrence moved from 11 to 12 March: the series ends before
// 11 March and its three moved occurrences go with it.
bool deleteSeriesFromSecond(AppState& state) {
    // All the occurrences share the title, so the start picks the right one. 12 March is where the
    // occurrence was moved to; its place in the series is 11 March, and the series is cut there.
    const std::optional<CalendarEvent> moved =
        UndoTriedAgainTest::loaded(state, "Weekly sync", UndoTriedAgainTest::tokyo(2024, 3, 12, 9));
    return moved && awaitTask(state.deleteEvent(*moved, RepeatScope::thisAndFollowing));
}
bool movePlanHome(AppState& state) {
    const std::optional<CalendarEvent> plan = UndoTriedAgainTest::loaded(state, QStringLiteral("Plan"));
    const CalendarInfo home = state.calendars.value().last();
    return plan &&
           awaitTask(state.moveEventToCalendar(*plan, home, draftFromEvent(*plan), false, false)).wroteAll();
}

// Looks at what the server holds, not at what the window shows; shown does the latter. The two can
// differ after a lost answer, and several rows check both.
Action titlesIn(const QString& calendarId, const QStringList& titles) {
    return [calendarId, titles](UndoTriedAgainTest& t) {
        QStringList found;
        for (const QJsonObject& event :
             calendarId == kHomeId ? t.google().storedEvents(kHomeId, kHomeId) : t.live(calendarId)) {
            // A deleted event can stay in the store marked as cancelled, so it has to be left out
            // by hand.
            if (!fake_google::isCancelled(event)) {
                found.append(event.value("summary").toString());
            }
        }
        // The whole list is compared, in the order stored. An Undo that made an event twice would
        // give "Plan" two times and fail here.
        EXPECT_EQ(found, titles) << calendarId.toStdString();
    };
}
Action both(Action first, Action second) {
    return [first, second](UndoTriedAgainTest& t) {
        first(t);
        second(t);
    };
}
// Asks the loaded events of the state, so it tells whether the window has caught up with Google.
Action shown(const QString& title, bool expected) {
    return [title, expected](UndoTriedAgainTest& t) {
        EXPECT_EQ(UndoTriedAgainTest::loaded(*t.m_state, title).has_value(), expected) << title.toStdString();
    };
}
// A real function and not an empty Action, because calling an empty std::function throws.
void none(UndoTriedAgainTest&) {}
// Waits for the newer change to end while the answer to Undo is still held back, which fixes the
// order of the two.
Action meanwhileDo(std::function<bool(AppState&)> change) {
    return [change](UndoTriedAgainTest& t) { EXPECT_TRUE(change(*t.m_state)) << "the newer change"; };
}
// How many requests of `method` went to the path `pathOf` gives.
Action requestsTo(const QByteArray& method, std::function<QString(const UndoTriedAgainTest&)> pathOf,
                  int count) {
    // The path is worked out when the check runs, as the ids are not known while the rows are
    // built. The count covers the change as well as the presses of Undo: 2 for the series means
    // one PATCH to end it and one to bring it back, so the second press sent none.
    return [method, pathOf, count](UndoTriedAgainTest& t) {
        EXPECT_EQ(t.google().requestsTo(method, pathOf(t)).size(), count) << method.toStdString();
    };
}
// The series' rules, its moved occurrences at Google (false: deleted), and the starts the window shows.
Action seriesHolds(bool rulesBack, QList<bool> movedThere, QList<int> shownMarchDays) {
    return [=](UndoTriedAgainTest& t) {
        // The cut falls just before the second occurrence: 11 March at 9:00 in Tokyo is midnight
        // UTC, and UNTIL is one second earlier. The first occurrence, on 4 March, is kept.
        EXPECT_EQ(t.seriesRules(), rulesBack ? QJsonArray{"RRULE:FREQ=WEEKLY;COUNT=5"}
                                             : QJsonArray{"RRULE:FREQ=WEEKLY;UNTIL=20240310T235959Z"});
        for (int i = 0; i < movedThere.size(); ++i) {
            // The position in movedThere is that in m_exceptionIds: 0 is the occurrence shown on
            // 12 March, 1 that of 19 March and 2 that of 26 March.
            EXPECT_EQ(!t.isCancelled(t.m_exceptionIds[i]), movedThere[i]) << "moved occurrence " << i;
        }
        QList<QDateTime> starts;
        for (const int day : shownMarchDays) {
            // Days above 31 run on into April, so 32 stands for 1 April. A plain list of numbers
            // can then cross the end of the month.
            starts.append(day > 31 ? UndoTriedAgainTest::tokyo(2024, 4, day - 31, 9)
                                   : UndoTriedAgainTest::tokyo(2024, 3, day, 9));
        }
        EXPECT_EQ(UndoTriedAgainTest::startsOf(*t.m_state, "Weekly sync"), starts);
    };
}

// One title and no more, so it also catches a second Plan made by an Undo tried again.
const Action kPlanThere = titlesIn(kWorkId, {"Plan"});
const Action kPlanGone = titlesIn(kWorkId, {});
const Action kMirrorAsCreated = both(titlesIn(kWorkId, {"Mirror E"}), titlesIn(kTeamId, {"Mirror E"}));
// After the cut the rules end before 11 March, the three moved occurrences are deleted, and 4
// March alone is shown.
const Action kSeriesEnded = seriesHolds(false, {false, false, false}, {4});
// Five weekly occurrences from 4 March: the second to fourth show a day late, on 12, 19 and 26
// March, because they were moved, and the fifth falls on 1 April.
const Action kSeriesBack = seriesHolds(true, {true, true, true}, {4, 12, 19, 26, 32});
const QString kBusy = QStringLiteral("Google is busy. Please try again in a moment.");
// For an outcome that stayed open. kNotUndone is for the case where it is known that nothing
// happened, so the two must not be swapped in a row.
const QString kUnknownIfUndone = QStringLiteral(
    "Google did not answer, so it is not known whether the undo was made. Undo can be tried again.");
// Names the deletion and leaves out the invitation to try again: by then the undo record belongs
// to the newer change, and pressing Undo would not bring Plan back.
const QString kPlanNotUndone = "The deletion of “Plan” was not undone: " + kBusy;
const QString kUndoDelete = QStringLiteral("Undo Delete");
// The bare word, without a change named, is what the menu reads when no record is left.
const QString kNothingToUndo = QStringLiteral("Undo");
// The re-creation's POST, and any look-up of an event of Work.
const GoogleRequestMatch kWorkInsert = GoogleRequestMatch::to("POST", "/calendars/a@example.com/events");
// Matches by the beginning of the path, since the id of an event created anew cannot be known when
// the fault is set.
const GoogleRequestMatch kWorkEventLookUp{"GET", "/calendars/a@example.com/events/", true, {}, {}};

// In an undo entry the fields left out at the end stay empty, so a short entry means that the menu
// title is not checked and no newer change is made. The steps of a row run one after the other on
// the same state and server.
const Row kRows[] = {
    // --- Undo that does not go through keeps its record --------------------------------------------------
    {"a deletion undone while Google is busy, then again",
     [](UndoTriedAgainTest& t) { t.seedPlan(); },
     deletePlan,
     QString(),
     both(kPlanGone, shown("Plan", false)),
     {{[](UndoTriedAgainTest& t) { t.google().failNext(GoogleRequestMatch::to("PATCH", t.planPath()), 500); },
       kNotUndone + "Google is busy. Please try again in a moment." + kTriedAgain, kPlanGone, true},
      {none, QString(), both(kPlanThere, shown("Plan", true)), false}}},
    {"a deletion undone while Google is busy, in Japanese: the reason's sentence and the next one joined",
     [](UndoTriedAgainTest& t) {
         // The language is set before the state is built. The Japanese sentences follow each other
         // without a blank, unlike the English ones, which rely on the leading blank of
         // kTriedAgain.
         UndoTriedAgainTest::inJapanese();
         t.seedPlan();
     },
     deletePlan,
     QString(),
     kPlanGone,
     {{[](UndoTriedAgainTest& t) { t.google().failNext(GoogleRequestMatch::to("PATCH", t.planPath()), 500); },
       "取り消せませんでした: Google が混み合っています。しばらくしてからもう一度お試しください。"
       "もう一度取り消しを試せます。",
       kPlanGone, true},
      {none, QString(), kPlanThere, false}}},
    {"a deletion undone at Google's usage limit, then again",
     [](UndoTriedAgainTest& t) { t.seedPlan(); },
     deletePlan,
     QString(),
     kPlanGone,
     {{[](UndoTriedAgainTest& t) {
           // A refusal with this reason gets the usage limit text, where a plain 500 is told as
           // Google being busy. The record is kept in both cases.
           t.google().failNext(GoogleRequestMatch::to("PATCH", t.planPath()),
                               fake_google::forbidden(QStringLiteral("quotaExceeded")));
       },
       kNotUndone + kUsageLimit + kTriedAgain, kPlanGone, true},
      {none, QString(), kPlanThere, false}}},
    {"an uncertain deletion undone while its look-up gets no answer, then again",
     [](UndoTriedAgainTest& t) {
         t.seedPlan();
         // Google deletes Plan, but neither the answer nor the look-up gets through, so the change
         // ends with an uncertain message. It must still leave an undo record, as the first step
         // presses Undo on it.
         t.late("DELETE", t.planPath());
         t.loseLookUpAfter("DELETE", t.planPath());
     },
     deletePlan,
     "Google did not answer, so it is not known whether the deletion of “Plan” on Tue, Mar 5, 2024 was made.",
     kPlanGone,
     {{[](UndoTriedAgainTest& t) { t.lost("GET", t.planPath()); },
       kNotUndone + "Google did not answer." + kTriedAgain, kPlanGone, true},
      {none, QString(), kPlanThere, false}}},
    {"a deletion undone, the undo's answer late",
     [](UndoTriedAgainTest& t) { t.seedPlan(); },
     deletePlan,
     QString(),
     kPlanGone,
     {{[](UndoTriedAgainTest& t) { t.late("PATCH", t.planPath()); }, QString(), kPlanThere, false}}},
    {"a deletion undone, the undo's answer and its look-up lost, then again",
     [](UndoTriedAgainTest& t) { t.seedPlan(); },
     deletePlan,
     QString(),
     kPlanGone,
     {{[](UndoTriedAgainTest& t) {
           // Plan is back at Google after the first press already, but the app cannot know it. The
           // record therefore stays, and the second press has to accept the restored event as its
           // own work.
           t.late("PATCH", t.planPath());
           t.loseLookUpAfter("PATCH", t.planPath());
       },
       "Google did not answer, so it is not known whether the undo was made." + kTriedAgain, kPlanThere,
       true},
      {none, QString(), kPlanThere, false}}},
    {"a rename undone, the undo not made and no answer, then again",
     [](UndoTriedAgainTest& t) { t.seedPlan(); },
     renamePlan,
     QString(),
     titlesIn(kWorkId, {"Plan B"}),
     {{[](UndoTriedAgainTest& t) { t.lost("PATCH", t.planPath()); },
       kNotUndone + "Google did not answer." + kTriedAgain, titlesIn(kWorkId, {"Plan B"}), true},
      {none, QString(), kPlanThere, false}}},

    // --- Undo tried again makes nothing twice; one done in part keeps the rest ----------------------------
    {"a re-creation answered late, found by its look-up",
     [](UndoTriedAgainTest& t) { t.seedUnreadPlan(); },
     deletePlan,
     QString(),
     both(kPlanGone, shown("Plan", false)),
     {{[](UndoTriedAgainTest& t) { t.google().loseAnswerOfNext(kWorkInsert); }, QString(),
       both(kPlanThere, shown("Plan", true)), false, kNothingToUndo}}},
    {"a re-creation answered late, its look-up lost, then again",
     [](UndoTriedAgainTest& t) { t.seedUnreadPlan(); },
     deletePlan,
     QString(),
     both(kPlanGone, shown("Plan", false)),
     {{[](UndoTriedAgainTest& t) {
           // The POST has made the event, yet the window does not show it. The second press must
           // find that event and not insert another one, or Google would hold two.
           t.google().loseAnswerOfNext(kWorkInsert);
           // loseLookUpAfter would not do here: the POST goes to the calendar's events, while the
           // look-up goes to the path of the new event.
           t.loseNextAfter("POST", "/calendars/a@example.com/events", kWorkEventLookUp);
       },
       kUnknownIfUndone, both(kPlanThere, shown("Plan", false)), true, kUndoDelete},
      {none, QString(), both(kPlanThere, shown("Plan", true)), false, kNothingToUndo}}},
    {"a series' later part undone, a moved occurrence refused, then again",
     [](UndoTriedAgainTest& t) { t.seedSeries(); },
     deleteSeriesFromSecond,
     QString(),
     kSeriesEnded,
     {{[](UndoTriedAgainTest& t) { t.google().failNext(GoogleRequestMatch::to("PATCH", t.exceptionPath(1)), 500); },
       "The series “Weekly sync” is back, but the occurrence of Tue, Mar 19, 2024 did not come back. " + kBusy +
           kTriedAgain,
       seriesHolds(true, {true, false, true}, {4, 12, 26, 32}), true, kUndoDelete},
      {none, QString(), both(kSeriesBack, requestsTo("PATCH", &UndoTriedAgainTest::seriesPath, 2)), false,
       kNothingToUndo}}},
    {"a series' later part undone in Japanese, a moved occurrence refused",
     [](UndoTriedAgainTest& t) {
         UndoTriedAgainTest::inJapanese();
         // The third moved occurrence is the one refused, so 26 March is missing from both the
         // server and the window until the second press.
         t.seedSeries();
     },
     deleteSeriesFromSecond,
     QString(),
     kSeriesEnded,
     {{[](UndoTriedAgainTest& t) { t.google().failNext(GoogleRequestMatch::to("PATCH", t.exceptionPath(2)), 500); },
       "繰り返しの予定「Weekly sync」は戻りましたが、2024年3月26日(火)の回は戻りませんでした。"
       "Google が混み合っています。しばらくしてからもう一度お試しください。もう一度取り消しを試せます。",
       seriesHolds(true, {true, true, false}, {4, 12, 19, 32}), true, "削除を取り消す"},
      {none, QString(), kSeriesBack, false, "取り消す"}}},
    // The occurrence's answer and its look-up lost: looked up again before the message, it is back.
    {"a series' later part undone, a moved occurrence's answer and its look-up lost",
     [](UndoTriedAgainTest& t) { t.seedSeries(); },
     deleteSeriesFromSecond,
     QString(),
     kSeriesEnded,
     {{[](UndoTriedAgainTest& t) {
           t.late("PATCH", t.exceptionPath(1));
           // One look-up is lost and the next is answered. The occurrence is found to be back, so
           // the first press already counts as a success and leaves no record.
           t.loseLookUpAfter("PATCH", t.exceptionPath(1));
       },
       QString(), kSeriesBack, false, kNothingToUndo}}},
    {"a series' later part undone, a moved occurrence's answer and both its look-ups lost, then again",
     [](UndoTriedAgainTest& t) { t.seedSeries(); },
     deleteSeriesFromSecond,
     QString(),
     kSeriesEnded,
     {{[](UndoTriedAgainTest& t) {
           t.late("PATCH", t.exceptionPath(1));
           // Both look-ups are silenced here, so the outcome stays open although Google holds the
           // whole series. The message says "not known" and the record is kept.
           t.loseNextAfter("PATCH", t.exceptionPath(1), GoogleRequestMatch::to("GET", t.exceptionPath(1)), 2);
       },
       "Google did not answer, so it is not known whether the occurrence of Tue, Mar 19, 2024 came back." +
           kTriedAgain,
       kSeriesBack, true, kUndoDelete},
      {none, QString(), kSeriesBack, false, kNothingToUndo}}},
    {"a series' later part undone, a moved occurrence not made, no answer and its look-up lost, then again",
     [](UndoTriedAgainTest& t) { t.seedSeries(); },
     deleteSeriesFromSecond,
     QString(),
     kSeriesEnded,
     {{[](UndoTriedAgainTest& t) {
           // Unlike the two rows above, the PATCH was not carried out. The second look-up is
           // answered and finds the occurrence still deleted, so the message can say for certain
           // that it did not come back.
           t.lost("PATCH", t.exceptionPath(1));
           t.loseLookUpAfter("PATCH", t.exceptionPath(1));
       },
       "The series “Weekly sync” is back, but the occurrence of Tue, Mar 19, 2024 did not come back. Google "
       "did not answer." +
           kTriedAgain,
       seriesHolds(true, {true, false, true}, {4, 12, 26, 32}), true, kUndoDelete},
      {none, QString(), kSeriesBack, false, kNothingToUndo}}},
    {"a series' later part undone, the rules' answer late, a moved occurrence refused, then again",
     [](UndoTriedAgainTest& t) { t.seedSeries(); },
     deleteSeriesFromSecond,
     QString(),
     kSeriesEnded,
     {{[](UndoTriedAgainTest& t) {
           // Only the answer is lost and the look-up works, so Undo learns that the rules are back
           // and goes on to the occurrences, where the first is refused.
           t.late("PATCH", t.seriesPath());
           t.google().failNext(GoogleRequestMatch::to("PATCH", t.exceptionPath(0)), 500);
       },
       "The series “Weekly sync” is back, but the occurrence of Tue, Mar 12, 2024 did not come back. " + kBusy +
           kTriedAgain,
       seriesHolds(true, {false, true, true}, {4, 19, 26, 32}), true, kUndoDelete},
      // The rules are not sent again.
      {none, QString(), both(kSeriesBack, requestsTo("PATCH", &UndoTriedAgainTest::seriesPath, 2)), false,
       kNothingToUndo}}},
    {"a series' later part undone, the rules' answer and its look-up lost, then again",
     [](UndoTriedAgainTest& t) { t.seedSeries(); },
     deleteSeriesFromSecond,
     QString(),
     kSeriesEnded,
     {{[](UndoTriedAgainTest& t) {
           // Here the look-up is lost too, and Undo stops before it reaches the moved occurrences.
           // The window still shows 4 March alone, without the 1 April occurrence that the rules
           // at Google give again.
           t.late("PATCH", t.seriesPath());
           t.loseLookUpAfter("PATCH", t.seriesPath());
       },
       kUnknownIfUndone, seriesHolds(true, {false, false, false}, {4}), true, kUndoDelete},
      // Sent again, the rules meet the version the first try left (412), which holds them.
      {none, QString(), kSeriesBack, false, kNothingToUndo}}},

    // --- A refused Undo overtaken by a newer change gives way to it --------------------------------------
    {"a refused undo overtaken by a rename",
     [](UndoTriedAgainTest& t) { t.seedPlanAndNote(); },
     deletePlan,
     QString(),
     titlesIn(kWorkId, {"Note"}),
     {{[](UndoTriedAgainTest& t) { t.refuseHeld("PATCH", t.planPath()); }, kPlanNotUndone,
       both(titlesIn(kWorkId, {"Note B"}), both(shown("Plan", false), shown("Note B", true))), true, "Undo Edit",
       meanwhileDo(renameNote)},
      // Undo now takes back the rename, not the deletion.
      {none, QString(), both(titlesIn(kWorkId, {"Note"}), shown("Plan", false)), false, kNothingToUndo}}},
    {"a refused undo overtaken by a rename, in Japanese",
     [](UndoTriedAgainTest& t) {
         UndoTriedAgainTest::inJapanese();
         // Only one press follows. That the next Undo takes back the rename is shown by the
         // English row above; this one is about the wording.
         t.seedPlanAndNote();
     },
     deletePlan,
     QString(),
     titlesIn(kWorkId, {"Note"}),
     {{[](UndoTriedAgainTest& t) { t.refuseHeld("PATCH", t.planPath()); },
       "「Plan」の削除は取り消されませんでした: Google が混み合っています。しばらくしてからもう一度お試しください。",
       titlesIn(kWorkId, {"Note B"}), true, "変更を取り消す", meanwhileDo(renameNote)}}},
    {"a refused undo overtaken by a move to another calendar",
     [](UndoTriedAgainTest& t) { t.seedPlanAndNote(); },
     deletePlan,
     QString(),
     titlesIn(kWorkId, {"Note"}),
     {{[](UndoTriedAgainTest& t) { t.refuseHeld("PATCH", t.planPath()); }, kPlanNotUndone,
       both(both(titlesIn(kWorkId, {}), titlesIn(kHomeId, {"Note"})), shown("Plan", false)), false,
       kNothingToUndo, meanwhileDo(moveNoteHome)}}},

    // --- A request sent again after a dropped connection meets what the first one made --------------------
    {"a deletion whose connection dropped after Google made it",
     [](UndoTriedAgainTest& t) {
         t.seedPlan();
         // The second DELETE finds the event already gone. That has to count as done: no message,
         // and a record from which Undo brings Plan back.
         t.dropped("DELETE", t.planPath());
     },
     deletePlan,
     QString(),
     both(kPlanGone, shown("Plan", false)),
     {{none, QString(), kPlanThere, false}}},
    {"a copy's deletion whose connection dropped after Google made it",
     [](UndoTriedAgainTest& t) {
         t.seedMirror();
         // The copy's path is read here, before the change, while the copy is still in Team. The
         // origin's deletion is not disturbed.
         t.dropped("DELETE", t.teamCopyPath());
     },
     deleteMirrorOrigin,
     QString(),
     both(titlesIn(kWorkId, {}), titlesIn(kTeamId, {})),
     {{none, QString(), kMirrorAsCreated, false}}},
    {"a rename whose connection dropped after Google made it",
     [](UndoTriedAgainTest& t) {
         t.seedPlan();
         // The PATCH sent again meets an event that already bears the new title. This must not be
         // taken for a change by someone else, and Undo must still return to the old title.
         t.dropped("PATCH", t.planPath());
     },
     renamePlan,
     QString(),
     both(titlesIn(kWorkId, {"Plan B"}), shown("Plan B", true)),
     {{none, QString(), kPlanThere, false}}},
    {"a creation undone, the undo's connection dropped after Google made it",
     [](UndoTriedAgainTest& t) {
         t.seedCalendars();
         // Set before Mirror C exists, hence the match by the beginning of the path. It waits
         // through the creation, as that deletes nothing in Work, and strikes when Undo removes
         // the event.
         t.google().dropConnectionAfterDoingNext(
             {"DELETE", "/calendars/a@example.com/events/", true, {}, {}});
     },
     createMirrorC,
     QString(),
     both(titlesIn(kWorkId, {"Mirror C"}), titlesIn(kTeamId, {"Mirror C"})),
     {{none, QString(), both(titlesIn(kWorkId, {}), titlesIn(kTeamId, {})), false}}},

    // --- Copies whose answer was lost are looked up
    // ---------------------------------------------------------
    {"a copy's rename answered late",
     [](UndoTriedAgainTest& t) {
         t.seedMirror();
         // The copy is renamed at Google and the look-up works, so no message appears, and Undo
         // gives both events their old title.
         t.late("PATCH", t.teamCopyPath());
     },
     renameMirror,
     QString(),
     both(titlesIn(kWorkId, {"Mirror A"}), titlesIn(kTeamId, {"Mirror A"})),
     {{none, QString(), kMirrorAsCreated, false}}},
    {"a copy's creation answered late",
     [](UndoTriedAgainTest& t) {
         t.seedCalendars();
         // Undo has to delete the copy too, so the look-up after the lost answer must tie the copy
         // to the change.
         t.google().loseAnswerOfNext(withMethod(kTeamEvents, "POST"));
     },
     createMirrorC,
     QString(),
     both(titlesIn(kWorkId, {"Mirror C"}), titlesIn(kTeamId, {"Mirror C"})),
     {{none, QString(), both(titlesIn(kWorkId, {}), titlesIn(kTeamId, {})), false}}},
    {"a copy's creation not made and no answer",
     [](UndoTriedAgainTest& t) {
         t.seedCalendars();
         ScriptedResponse silent;
         silent.hang = true;
         // The copy is not made, but the event in Work is kept and the message names the calendar
         // that lacks it. Undo then has just the one event to remove and must not fail over the
         // missing copy.
         t.google().answerNext(withMethod(kTeamEvents, "POST"), silent);
     },
     createMirrorC,
     QStringLiteral("Adding to “Team” failed: Google did not answer."),
     both(titlesIn(kWorkId, {"Mirror C"}), titlesIn(kTeamId, {})),
     {{none, QString(), both(titlesIn(kWorkId, {}), titlesIn(kTeamId, {})), false}}},
    {"a copy's creation answered late, its look-up lost",
     [](UndoTriedAgainTest& t) {
         t.seedCalendars();
         t.google().loseAnswerOfNext(withMethod(kTeamEvents, "POST"));
         // Armed after the POST, because a refresh may read Team earlier and use up the silent
         // answer. The server is also the context object, so the connection ends with it and the
         // captured test is not used after that.
         QObject::connect(&t.google().http(), &FakeHttpServer::requestReceived, &t.google().http(), [&t] {
             const RecordedRequest& last = t.google().requests().last();
             // Compared by the beginning of the path, unlike in loseNextAfter, which wants the
             // exact path.
             if (last.method == "POST" && last.path.startsWith("/calendar/v3/calendars/" + kTeamId)) {
                 ScriptedResponse silent;
                 silent.hang = true;
                 // Silences the look-up, so the message leaves it open whether the copy was saved.
                 // Undo nevertheless has to clear Team, where the copy does exist.
                 t.google().answerNext(withMethod(kTeamEvents, "GET"), silent);
             }
         });
     },
     createMirrorC,
     QStringLiteral("Google did not answer, so it is not known whether the copy in “Team” was saved."),
     both(titlesIn(kWorkId, {"Mirror C"}), titlesIn(kTeamId, {"Mirror C"})),
     {{none, QString(), both(titlesIn(kWorkId, {}), titlesIn(kTeamId, {})), false}}},

    // --- Messages say what the look-up found
    // ----------------------------------------------------------------
    {"a move whose original's deletion was not made and got no answer",
     [](UndoTriedAgainTest& t) {
         t.seedPlan();
         // The move adds the event to Home first and deletes the original after that. The look-up
         // finds the original still there, so the message is certain, and both calendars hold a
         // Plan.
         t.lost("DELETE", t.planPath());
     },
     movePlanHome,
     QStringLiteral("The event was added to “Home”, but the original could not be deleted: Google did not "
                    "answer."),
     both(kPlanThere, titlesIn(kHomeId, {"Plan"})),
     {}},
    {"a deletion of an event another device changed, its answer lost",
     [](UndoTriedAgainTest& t) {
         t.seedPlan();
         // Changed after the state was loaded, so the window still holds "Plan" while Google holds
         // "Plan 2". The deletion must not remove what the other device wrote, and afterwards the
         // window has to show the new title. The message uses the old one, which the user saw.
         t.google().changeAsAnotherDevice(kWorkId, kWorkId, t.m_planId, QJsonObject{{"summary", "Plan 2"}});
         t.late("DELETE", t.planPath());
     },
     deletePlan,
     QStringLiteral("“Plan” on Tue, Mar 5, 2024 could not be deleted: Google did not answer."),
     both(titlesIn(kWorkId, {"Plan 2"}), both(shown("Plan 2", true), shown("Plan", false))),
     {}},
    {"a deletion at Google's daily limit",
     [](UndoTriedAgainTest& t) {
         t.seedPlan();
         // The deletion is refused outright, so Plan stays and the message can state that the
         // change was not saved.
         t.google().failNext(GoogleRequestMatch::to("DELETE", t.planPath()),
                             fake_google::forbidden(QStringLiteral("dailyLimitExceeded")));
     },
     deletePlan,
     QStringLiteral("Google's usage limit for this calendar was reached, so the change was not saved. Please "
                    "try again later."),
     kPlanThere,
     {}},
};

TEST_P(UndoTriedAgainTest, UndoKeepsItsRecordUntilGoogleMadeItAndLostAnswersAreToldAsFound) {
    const Row& row = GetParam();
    row.prepare(*this);
    row.change(*m_state);
    // Work may go on after the change has returned. The message and the holdings are read once it
    // has settled.
    waitUntilIdle(m_state.get());
    row.expect(*this);
    EXPECT_EQ(m_state->errorMessage->value_or(QString()), row.message);

    for (qsizetype i = 0; i < row.undos.size(); ++i) {
        SCOPED_TRACE("undo " + std::to_string(i + 1));
        const UndoStep& step = row.undos[i];
        // An assertion that ends the test: without a record the press would do nothing, and the
        // checks below would report misleading failures.
        ASSERT_TRUE(m_state->lastUndo->has_value());
        // Whatever the change or the press before has left is removed, so the message checked
        // below is that of this press.
        m_state->errorMessage = std::nullopt;
        // The fault has to be in place before undo() is called, as a QCoro task starts running at
        // once and may send its first request straight away.
        step.fault(*this);
        QCoro::Task<bool> undoing = m_state->undo();
        if (step.meanwhile) {
            // A held answer shows that the request of Undo has reached the server. Making the
            // newer change earlier would test another order of events.
            ASSERT_TRUE(QTest::qWaitFor([this] { return m_google.heldAnswerCount() > 0; }, kTestPatienceMs));
            step.meanwhile(*this);
            // The faults are cleared before the release, so that later requests are neither held
            // nor refused. The refusal already held still reaches Undo, as the expected message
            // shows.
            m_google.clearFaults();
            m_google.releaseHeldAnswers();
        }
        // A press that ends in doubt must return false as well, even if Google did make the
        // change.
        EXPECT_EQ(awaitTask(std::move(undoing)), step.message.isEmpty());
        waitUntilIdle(m_state.get());
        EXPECT_EQ(m_state->errorMessage->value_or(QString()), step.message);
        step.expect(*this);
        // Checked after the state is idle, as a refused Undo may have put its record back or given
        // way to a newer one.
        EXPECT_EQ(m_state->lastUndo->has_value(), step.recordLeft);
        if (!step.offered.isEmpty()) {
            // Tells whose record is left, which the check above cannot: after an overtaken Undo it
            // reads "Undo Edit" and not "Undo Delete".
            EXPECT_EQ(undoCommandTitle(m_state->lastUndo.value()), step.offered);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, UndoTriedAgainTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             // GoogleTest takes letters, digits and underscores in these names,
                             // while the rows are named in plain words. The resulting names must
                             // differ from each other, so two rows cannot share one.
                             return testNameOf(info.param.name);
                         });

}  // namespace

}  // namespace undo_tried_again_test
