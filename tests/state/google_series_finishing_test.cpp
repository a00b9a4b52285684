// A Google series changed for all events while Google is busy (503, 500) or the connection drops, at each
// write that brings the occurrence with its own record (Room 7) to its place: the series write's answer,
// the place, the old record's read and its removal. The change is kept and finished by the syncs, also
// after a restart; meanwhile and afterwards every occurrence shows once, with what it has of its own, and
// Google ends up holding it once. Through the month view's drop and the editor's all-day switch, with both
// listings Google may give of records under starts the changed rules no longer make.
#include "hall_room7_fixture.h"

#include "support/qstring_printer.h"

namespace google_series_finishing_test {

namespace {

using namespace hall_series;

// The Hall meeting made all-day from its 11 March occurrence: Room 7 keeps its own time on its day.
const QStringList kAllDayWithRoom7{"03-04 Mon all day | Meeting | Hall |  | 15",
                                   "03-11 Mon all day | Meeting | Hall |  | 15",
                                   "03-18 Mon all day | Meeting | Hall |  | 15",
                                   "03-25 Mon 10:00-12:00 | Meeting | Room 7 | bring laptops | 60",
                                   "04-01 Mon all day | Meeting | Hall |  | 15",
                                   "04-08 Mon all day | Meeting | Hall |  | 15"};

ScriptedResponse noAnswer() {
    ScriptedResponse lost;
    lost.dropConnection = true;
    return lost;
}

// A change of the Hall meeting for all events from its 11 March occurrence, and what the week shows once
// it is made.
struct Change {
    const char* name;
    SeriesChange make;
    QStringList shown;
    QString room7Place;  // the occurrence in Room 7 as the messages name it at its place
};

QList<Change> changes() {
    return {{"dropped a day later", droppedDaysLater(1), kMovedWithRoom7, "“Meeting” on Tue, Mar 26, 2024"},
            {"made all-day in the editor", inEditor([](EventEditorModel& m) { m.editAllDay(true); }),
             kAllDayWithRoom7, "“Meeting” on Mon, Mar 25, 2024"}};
}

// How Google fails a request: busy (503, 500), or the connection lost before an answer.
struct Answer {
    const char* name;
    std::function<void(FakeGoogleServer&, const GoogleRequestMatch&)> give;
    QString reason;  // as the message gives it
};

const Answer kAnswers[] = {
    {"503",
     [](FakeGoogleServer& google, const GoogleRequestMatch& match) { google.failNext(match, 503, -1); },
     "Google is busy."},
    {"500",
     [](FakeGoogleServer& google, const GoogleRequestMatch& match) { google.failNext(match, 500, -1); },
     "Google is busy."},
    {"connection dropped",
     [](FakeGoogleServer& google, const GoogleRequestMatch& match) {
         google.answerNext(match, noAnswer(), -1);
     },
     "Google did not answer."},
};

class GoogleSeriesFinishingTest : public HallRoom7Fixture {
protected:
    // What the application keeps of earlier rows goes: each row starts as a new user would.
    void startAfresh() {
        QFile::remove(cleanUpsPath());
        QFile::remove(AppPaths::appSupportDirectory() + "/google_removed_records.json");
    }
    // Two syncs of `state` with Google answering again: the change is finished, nothing is said, the old
    // record is gone, and Room 7 shows once as Google holds it once.
    void expectFinishedByTwoSyncs(AppState& state, const QStringList& expected) {
        awaitTask(state.syncIfStale(0));
        awaitTask(state.syncIfStale(0));
        EXPECT_FALSE(state.errorMessage->has_value()) << state.errorMessage.value()->toStdString();
        EXPECT_EQ(storedCleanUps(), QJsonArray());
        EXPECT_FALSE(room7RecordLive());
        EXPECT_EQ(liveRecordsIn("Room 7"), 1);
        awaitTask(state.refresh(true));
        EXPECT_EQ(shown(state), expected);
    }
};

// Each write of the clean-up of the occurrence in Room 7 fails, on every try, until the application is
// started again: its place, its old record's read, its old record's removal, or everything after the
// series write. The user is told that the rest is written at the next sync (never asked to try again),
// the week shows Room 7 once at its place at once and after the restart, and two syncs finish it.
TEST_F(GoogleSeriesFinishingTest, AFailedCleanUpWriteAtAnyStageIsFinishedAfterARestartAndTwoSyncs) {
    const QString changed = "All events were changed. ";
    const QString leftBehind =
        "The old records of these events could not be removed from Google yet, so they are hidden until "
        "the next sync removes them: “Meeting” on Mon, Mar 25, 2024.";
    const auto toFinish = [](const Change& change, const Answer& answer) {
        return "The rest of the change to these events will be written at the next sync: " +
               change.room7Place + ". " + answer.reason;
    };
    struct Write {
        const char* name;
        QByteArray method;
        bool oldRecord;  // the old record's request, else the place's (a PATCH of an occurrence)
        bool placed;     // the place is written before the failure
    };
    const Write writes[] = {
        {"the place", "PATCH", false, false},
        {"the old record's read", "GET", true, true},
        {"the old record's removal", "DELETE", true, true},
    };
    for (const OrphanListing& mode : kOrphanListings) {
        SCOPED_TRACE(mode.name);
        m_google.setOrphanedExceptions(mode.orphans);
        for (const Change& change : changes()) {
            SCOPED_TRACE(change.name);
            for (const Write& write : writes) {
                SCOPED_TRACE(write.name);
                for (const Answer& answer : kAnswers) {
                    SCOPED_TRACE(answer.name);
                    startAfresh();
                    auto state = hallWithRoom7();
                    const GoogleRequestMatch match =
                        write.oldRecord
                            ? GoogleRequestMatch::to(write.method, room7Path())
                            : GoogleRequestMatch{write.method, kEvents + m_seriesId + "_", true, {}, {}};
                    // Only what follows the series write fails.
                    m_google.afterDoingNext(GoogleRequestMatch::to("PATCH", seriesPath()),
                                            [this, &answer, match] { answer.give(m_google, match); });
                    change.make(*state, occurrenceOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
                    EXPECT_EQ(state->errorMessage->value_or(QString()),
                              changed + (write.placed ? leftBehind : toFinish(change, answer)));
                    EXPECT_EQ(storedCleanUps().size(), 1) << "kept for the next sync";
                    awaitTask(state->refresh(true));
                    EXPECT_EQ(shown(*state), change.shown) << "Room 7 once, at its place";

                    state.reset();
                    m_google.clearFaults();
                    auto again = restarted();
                    EXPECT_EQ(shown(*again), change.shown) << "after the restart, before a sync";
                    expectFinishedByTwoSyncs(*again, change.shown);
                }
            }
        }
    }
    m_google.setOrphanedExceptions(FakeGoogleServer::OrphanedExceptions::listed);
}

// The series write is answered, and then the connection is gone for good (a laptop leaving the network):
// the place is kept to be written, the week shows Room 7 once, and after a restart the syncs finish it.
TEST_F(GoogleSeriesFinishingTest, AConnectionLostJustAfterTheSeriesWriteLeavesTheRestForTheSyncs) {
    for (const OrphanListing& mode : kOrphanListings) {
        SCOPED_TRACE(mode.name);
        m_google.setOrphanedExceptions(mode.orphans);
        for (const Change& change : changes()) {
            SCOPED_TRACE(change.name);
            startAfresh();
            auto state = hallWithRoom7();
            m_google.afterDoingNext(GoogleRequestMatch::to("PATCH", seriesPath()), [this] {
                m_google.answerNext(GoogleRequestMatch::ofAccount(kA), noAnswer(), -1);
            });
            change.make(*state, occurrenceOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
            EXPECT_EQ(
                state->errorMessage->value_or(QString()),
                "All events were changed. The rest of the change to these events will be written at the "
                "next sync: " +
                    change.room7Place + ". Google did not answer.");
            EXPECT_EQ(storedCleanUps().size(), 1);
            EXPECT_TRUE(room7RecordLive());

            state.reset();
            m_google.clearFaults();
            auto again = restarted();
            EXPECT_EQ(shown(*again), change.shown);
            expectFinishedByTwoSyncs(*again, change.shown);
        }
    }
    m_google.setOrphanedExceptions(FakeGoogleServer::OrphanedExceptions::listed);
}

// Google stays busy at the syncs: the first sync after the change tries the place again, and every busy
// answer after it doubles the time the syncs leave it alone (two minutes, then four), by the clock of
// the application. Started again, the application tries at once.
TEST_F(GoogleSeriesFinishingTest, ABusyGoogleIsAskedAgainAfterWaitsThatDouble) {
    auto state = hallWithRoom7();
    const GoogleRequestMatch place{"PATCH", kEvents + m_seriesId + "_", true, {}, {}};
    m_google.failNext(place, 503, -1);
    droppedDaysLater(1)(*state, occurrenceOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
    state->errorMessage = std::nullopt;
    // Whether a sync `seconds` on writes the place (and is told it is busy again).
    const auto triedAfter = [&](AppState& syncing, qint64 seconds) {
        m_clock.advance(seconds);
        const qsizetype before = m_google.requests().size();
        awaitTask(syncing.syncIfStale(0));
        EXPECT_FALSE(syncing.errorMessage->has_value()) << syncing.errorMessage.value()->toStdString();
        const QList<RecordedRequest>& all = m_google.requests();
        return std::any_of(all.begin() + before, all.end(),
                           [](const RecordedRequest& request) { return request.method == "PATCH"; });
    };
    EXPECT_TRUE(triedAfter(*state, 0)) << "the next sync tries it";
    EXPECT_FALSE(triedAfter(*state, 0)) << "busy again: two minutes";
    EXPECT_FALSE(triedAfter(*state, 119));
    EXPECT_TRUE(triedAfter(*state, 1));
    EXPECT_FALSE(triedAfter(*state, 239)) << "busy again: four minutes";
    EXPECT_TRUE(triedAfter(*state, 1));
    EXPECT_EQ(storedCleanUps().size(), 1);
    awaitTask(state->refresh(true));
    EXPECT_EQ(shown(*state), kMovedWithRoom7) << "Room 7 shows at its place all along";

    state.reset();
    auto again = restarted();
    EXPECT_TRUE(triedAfter(*again, 0)) << "started again, at once";
    m_google.clearFaults();
    EXPECT_TRUE(triedAfter(*again, 0)) << "the next sync, after one busy answer";
    EXPECT_EQ(storedCleanUps(), QJsonArray());
    expectFinishedByTwoSyncs(*again, kMovedWithRoom7);
}

// Another device changes the occurrence at Room 7's new place (its title, 26 March) right after the series
// write, before Room 7 reaches it, or while it waits for the next sync: its change stays and Room 7's own
// values go there too, whichever listing Google gives.
TEST_F(GoogleSeriesFinishingTest, AChangeElsewhereAtThePlaceMeanwhileStaysWithTheOccurrence) {
    const QString retitled = "03-26 Tue 10:00-12:00 | Standup | Room 7 | bring laptops | 60";
    for (const OrphanListing& mode : kOrphanListings) {
        SCOPED_TRACE(mode.name);
        m_google.setOrphanedExceptions(mode.orphans);
        for (const bool busy : {false, true}) {
            SCOPED_TRACE(busy ? "the place busy at first" : "at once");
            startAfresh();
            auto state = hallWithRoom7();
            const QString place = m_seriesId + "_20240326T010000Z";
            m_google.afterDoingNext(GoogleRequestMatch::to("PATCH", seriesPath()), [this, place, busy] {
                m_google.changeAsAnotherDevice(kA, kA, place, {{"summary", "Standup"}});
                if (busy) {
                    m_google.failNext(GoogleRequestMatch::to("PATCH", kEvents + place), 503);
                }
            });
            droppedDaysLater(1)(*state, occurrenceOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
            if (busy) {
                awaitTask(state->syncIfStale(0));
            }
            EXPECT_EQ(storedCleanUps(), QJsonArray());
            awaitTask(state->refresh(true));
            EXPECT_EQ(shown(*state), replaced(kMovedWithRoom7, kMovedWithRoom7[3], retitled));
            EXPECT_FALSE(room7RecordLive());
        }
    }
    m_google.setOrphanedExceptions(FakeGoogleServer::OrphanedExceptions::listed);
}

// The old record in Room 7 that the first move removed (25 March) stays under its start at Google, deleted.
// A later move that makes that start again (all events six days on: the 19th lands on the 25th; or back a
// day: Room 7 itself returns there) brings the record back for the occurrence that lands there: it was no
// deletion of the user's. One the user deleted stays deleted; and one the user deleted before the move, on
// whose start Room 7 lands (a week on: 2 April), hid no occurrence of the moved series either. Also when
// Room 7's place is answered 503 at the move and written by the syncs, after a restart between the moves,
// and whichever listing Google gives.
TEST_F(GoogleSeriesFinishingTest, ARecordThisApplicationRemovedIsNoDeletionOfALaterOccurrence) {
    const QStringList sixDaysOn{"03-11 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                                "03-18 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                                "03-25 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                                "04-01 Mon 10:00-12:00 | Meeting | Room 7 | bring laptops | 60",
                                "04-08 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                                "04-15 Mon 10:00-11:00 | Meeting | Hall |  | 15"};
    QStringList withoutThe25th = sixDaysOn;
    withoutThe25th.removeAt(2);
    const QStringList asSeeded{"03-04 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                               "03-11 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                               "03-18 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                               "03-25 Mon 10:00-12:00 | Meeting | Room 7 | bring laptops | 60",
                               "04-01 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                               "04-08 Mon 10:00-11:00 | Meeting | Hall |  | 15"};
    const QStringList aWeekOnWithoutThe9th{"03-12 Tue 10:00-11:00 | Meeting | Hall |  | 15",
                                           "03-19 Tue 10:00-11:00 | Meeting | Hall |  | 15",
                                           "03-26 Tue 10:00-11:00 | Meeting | Hall |  | 15",
                                           "04-02 Tue 10:00-12:00 | Meeting | Room 7 | bring laptops | 60",
                                           "04-16 Tue 10:00-11:00 | Meeting | Hall |  | 15"};
    const struct {
        const char* name;
        QDate from;  // the occurrence dragged the second time
        int days;
        std::optional<QDate> deletedFirst;  // the user deletes that occurrence before, and then drags another
        QStringList shown;
        const char* room7Place;  // where Room 7 lands, when its place is tried busy too
    } rows[] = {
        {"six days on", QDate(2024, 3, 19), 6, std::nullopt, sixDaysOn, nullptr},
        {"back a day", QDate(2024, 3, 12), -1, std::nullopt, asSeeded, "20240325T010000Z"},
        {"six days on, the 19th deleted by the user", QDate(2024, 3, 12), 6, QDate(2024, 3, 19),
         withoutThe25th, nullptr},
        {"a week on, onto the 2nd the user deleted", QDate(2024, 3, 12), 7, QDate(2024, 4, 2),
         aWeekOnWithoutThe9th, "20240402T010000Z"},
    };
    for (const OrphanListing& mode : kOrphanListings) {
        SCOPED_TRACE(mode.name);
        m_google.setOrphanedExceptions(mode.orphans);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            for (const bool restart : {false, true}) {
                SCOPED_TRACE(restart ? "restarted between" : "one run");
                for (const bool busy : {false, true}) {
                    if (busy && !row.room7Place) {
                        continue;
                    }
                    SCOPED_TRACE(busy ? "Room 7's place busy" : "at once");
                    startAfresh();
                    auto state = hallWithRoom7();
                    droppedDaysLater(1)(*state, occurrenceOn(*state, QDate(2024, 3, 11)),
                                        RepeatScope::allEvents);
                    ASSERT_FALSE(state->errorMessage->has_value())
                        << state->errorMessage.value()->toStdString();
                    ASSERT_FALSE(room7RecordLive());
                    if (restart) {
                        state.reset();
                        state = restarted();
                    }
                    if (row.deletedFirst) {
                        EXPECT_TRUE(awaitTask(state->deleteEvent(occurrenceOn(*state, *row.deletedFirst),
                                                                 RepeatScope::thisEvent)));
                    }
                    if (busy) {
                        m_google.failNext(
                            GoogleRequestMatch::to("PATCH", kEvents + m_seriesId + "_" + row.room7Place),
                            503);
                    }
                    droppedDaysLater(row.days)(*state, occurrenceOn(*state, row.from),
                                               RepeatScope::allEvents);
                    if (busy) {
                        EXPECT_EQ(storedCleanUps().size(), 1) << "the place waits";
                        state->errorMessage = std::nullopt;
                    } else {
                        EXPECT_FALSE(state->errorMessage->has_value())
                            << state->errorMessage.value()->toStdString();
                        awaitTask(state->refresh(true));
                        EXPECT_EQ(shown(*state), row.shown);
                        EXPECT_EQ(liveRecordsIn("Room 7"), 1);
                    }
                    awaitTask(state->syncIfStale(0));
                    awaitTask(state->syncIfStale(0));
                    EXPECT_FALSE(state->errorMessage->has_value())
                        << state->errorMessage.value()->toStdString();
                    EXPECT_EQ(storedCleanUps(), QJsonArray());
                    EXPECT_EQ(liveRecordsIn("Room 7"), 1);
                    awaitTask(state->refresh(true));
                    EXPECT_EQ(shown(*state), row.shown) << "after two syncs";
                }
            }
        }
    }
    m_google.setOrphanedExceptions(FakeGoogleServer::OrphanedExceptions::listed);
}

// The place of the occurrence in Room 7 is answered 503 when the change is made, and before the next sync
// that waiting occurrence is deleted ("This event only", or on another device), dropped two days later in
// the month view, dragged an hour later in the time grid, renamed in the editor or from the palette's
// search, or the whole series is deleted on another device. What was done last stands: it shows at once
// (and after a restart, before the sync), the sync writes only what the change moved onto the occurrence
// as it is now (Room 7 and its notes at the new day), a deletion stays, the old record goes, and nothing
// is said, whichever listing Google gives.
TEST_F(GoogleSeriesFinishingTest, WhatIsDoneToAWaitingOccurrenceStands) {
    const QDate waitingDay(2024, 3, 26);
    const QString room7Moved = kMovedWithRoom7[3];
    QStringList withoutIt = kMovedWithRoom7;
    withoutIt.removeAt(3);
    // From the palette: the occurrence as its search for "Room 7" finds it, opened in the editor.
    const auto fromPalette = [](SeriesChange change) -> SeriesChange {
        return [change](AppState& state, const CalendarEvent& shown, RepeatScope scope) {
            awaitTask(state.rebuildSearchCorpus());
            state.search(QStringLiteral("Room 7"));
            const QList<CalendarEvent> found = state.searchResults.value();
            const auto it = std::find_if(found.cbegin(), found.cend(),
                                         [&shown](const CalendarEvent& one) { return one.id == shown.id; });
            ASSERT_NE(it, found.cend());
            EXPECT_EQ(line(*it), line(shown)) << "the palette finds it as the week shows it";
            change(state, *it, scope);
        };
    };
    const SeriesChange renamed = inEditor([](EventEditorModel& m) { m.summary = QStringLiteral("Standup"); });
    const QString renamedLine = "03-26 Tue 10:00-12:00 | Standup | Room 7 | bring laptops | 60";
    const struct {
        const char* name;
        std::function<void(AppState&, const CalendarEvent& waiting)> act;
        bool here;  // on this device: it shows at once
        QStringList shown;
        int room7Records;  // live at Google in the end
    } rows[] = {
        {"deleted with This event only",
         [](AppState& state, const CalendarEvent& waiting) {
             EXPECT_TRUE(awaitTask(state.deleteEvent(waiting, RepeatScope::thisEvent)));
         },
         true, withoutIt, 0},
        {"deleted on another device",
         [this](AppState&, const CalendarEvent& waiting) {
             m_google.deleteAsAnotherDevice(kA, kA, waiting.id);
         },
         false, withoutIt, 0},
        {"dropped two days later in the month view",
         [](AppState& state, const CalendarEvent& waiting) {
             droppedDaysLater(2)(state, waiting, RepeatScope::thisEvent);
         },
         true,
         replaced(kMovedWithRoom7, room7Moved,
                  "03-28 Thu 10:00-12:00 | Meeting | Room 7 | bring laptops | 60"),
         1},
        {"dragged an hour later in the time grid",
         [](AppState& state, const CalendarEvent& waiting) {
             anHourLater()(state, waiting, RepeatScope::thisEvent);
         },
         true,
         replaced(kMovedWithRoom7, room7Moved,
                  "03-26 Tue 11:00-13:00 | Meeting | Room 7 | bring laptops | 60"),
         1},
        {"renamed in the editor",
         [renamed](AppState& state, const CalendarEvent& waiting) {
             renamed(state, waiting, RepeatScope::thisEvent);
         },
         true, replaced(kMovedWithRoom7, room7Moved, renamedLine), 1},
        {"renamed from the palette",
         [renamed, fromPalette](AppState& state, const CalendarEvent& waiting) {
             fromPalette(renamed)(state, waiting, RepeatScope::thisEvent);
         },
         true, replaced(kMovedWithRoom7, room7Moved, renamedLine), 1},
        {"the series deleted on another device",
         [this](AppState&, const CalendarEvent&) { m_google.deleteAsAnotherDevice(kA, kA, m_seriesId); },
         false,
         {},
         0},
    };
    for (const OrphanListing& mode : kOrphanListings) {
        SCOPED_TRACE(mode.name);
        m_google.setOrphanedExceptions(mode.orphans);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            for (const bool restart : {false, true}) {
                SCOPED_TRACE(restart ? "restarted before the sync" : "one run");
                startAfresh();
                auto state = hallWithRoom7();
                const QString place = kEvents + m_seriesId + "_20240326T010000Z";
                m_google.failNext(GoogleRequestMatch::to("PATCH", place), 503);
                droppedDaysLater(1)(*state, occurrenceOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
                ASSERT_EQ(storedCleanUps().size(), 1) << "the place waits";
                state->errorMessage = std::nullopt;

                row.act(*state, occurrenceOn(*state, waitingDay));
                EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
                if (row.here) {
                    EXPECT_EQ(shown(*state), row.shown) << "at once";
                }
                awaitTask(state->refresh(true));
                EXPECT_EQ(shown(*state), row.shown) << "reloaded before the sync";
                if (restart) {
                    state.reset();
                    state = restarted();
                    EXPECT_EQ(shown(*state), row.shown) << "after the restart, before the sync";
                }

                mark();
                awaitTask(state->syncIfStale(0));
                awaitTask(state->syncIfStale(0));
                EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
                EXPECT_EQ(storedCleanUps(), QJsonArray());
                EXPECT_FALSE(room7RecordLive()) << "the old record goes";
                EXPECT_EQ(liveRecordsIn("Room 7"), row.room7Records);
                if (row.room7Records == 0) {
                    EXPECT_EQ(requestsSinceMark("PATCH", place), 0) << "nothing written at the place";
                }
                awaitTask(state->refresh(true));
                EXPECT_EQ(shown(*state), row.shown) << "after the sync";
            }
        }
    }
    m_google.setOrphanedExceptions(FakeGoogleServer::OrphanedExceptions::listed);
}

}  // namespace

}  // namespace google_series_finishing_test
