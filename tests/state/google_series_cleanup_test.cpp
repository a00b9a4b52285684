// A Google series moved for all events whose old record in Room 7 could not be removed at once: the
// clean-up waits for the next sync. Google's answers that ask to try later leave it waiting, a second
// change of the series before that sync finishes or takes it over, and a series write that got no answer
// leaves shown what Google may hold: no occurrence shows twice, none that Google holds is hidden, and no
// change of this device is blamed on another. Against the fake Google server, through the month view's
// drops and the event menu's deletions.
#include "hall_room7_fixture.h"

#include "support/qstring_printer.h"

#include <QRegularExpression>

#include <functional>

namespace google_series_cleanup_test {

namespace {

using namespace hall_series;

const QString kLeftBehind =
    "All events were changed. The old records of these events could not be removed from Google yet, so "
    "they are hidden until the next sync removes them: “Meeting” on Mon, Mar 25, 2024.";

// The Hall meeting as it was seeded, with Room 7 on 25 March.
const QStringList kAsSeeded{"03-04 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                            "03-11 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                            "03-18 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                            "03-25 Mon 10:00-12:00 | Meeting | Room 7 | bring laptops | 60",
                            "04-01 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                            "04-08 Mon 10:00-11:00 | Meeting | Hall |  | 15"};

// The same, moved another day later.
const QStringList kADayLaterAgain{"03-06 Wed 10:00-11:00 | Meeting | Hall |  | 15",
                                  "03-13 Wed 10:00-11:00 | Meeting | Hall |  | 15",
                                  "03-20 Wed 10:00-11:00 | Meeting | Hall |  | 15",
                                  "03-27 Wed 10:00-12:00 | Meeting | Room 7 | bring laptops | 60",
                                  "04-03 Wed 10:00-11:00 | Meeting | Hall |  | 15",
                                  "04-10 Wed 10:00-11:00 | Meeting | Hall |  | 15"};

ScriptedResponse noAnswer() {
    ScriptedResponse lost;
    lost.dropConnection = true;
    return lost;
}

class GoogleSeriesCleanupTest : public HallRoom7Fixture {
protected:
    // The series moved a day later for all events, its old record in Room 7 left for the next sync.
    std::unique_ptr<AppState> movedWithRemovalLeft() {
        auto state = hallWithRoom7();
        m_google.failNext(GoogleRequestMatch::to("DELETE", room7Path()), 500);
        droppedDaysLater(1)(*state, occurrenceOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
        EXPECT_EQ(state->errorMessage.value().value_or(QString()), kLeftBehind);
        state->errorMessage = std::nullopt;
        EXPECT_EQ(storedCleanUps().size(), 1);
        return state;
    }
    // The sync finishes the clean-up: nothing is left to do and nothing is said. The record in Room 7 is
    // gone, unless it is the occurrence of its day again.
    void expectFinishedBySync(AppState& state, const QStringList& expected, bool recordGone = true) {
        awaitTask(state.syncIfStale(0));
        EXPECT_FALSE(state.errorMessage->has_value()) << state.errorMessage.value()->toStdString();
        EXPECT_EQ(room7RecordLive(), !recordGone);
        EXPECT_EQ(storedCleanUps(), QJsonArray());
        awaitTask(state.refresh(true));
        EXPECT_EQ(shown(state), expected);
    }
    // Every request of the clean-up (the series, the record and its removal), but no listing.
    static GoogleRequestMatch cleanUpRequests() { return {{}, kEvents, true, {}, {}}; }
};

// At the sync the clean-up meets Google's answers to try later: a 403 for a rate limit (either reason),
// 429, 500, 503 or a lost connection. The old record stays hidden, nothing is said, the clean-up waits,
// and the sync after it finishes it.
TEST_F(GoogleSeriesCleanupTest, AnAnswerToTryLaterLeavesTheCleanUpForTheSyncAfter) {
    const struct {
        const char* name;
        ScriptedResponse answer;
    } rows[] = {
        {"403 rateLimitExceeded", fake_google::errorResponse(fake_google::forbidden("rateLimitExceeded"))},
        {"403 userRateLimitExceeded",
         fake_google::errorResponse(fake_google::forbidden("userRateLimitExceeded"))},
        {"429", fake_google::errorResponse(fake_google::standardError(429))},
        {"500", fake_google::errorResponse(fake_google::standardError(500))},
        {"503", fake_google::errorResponse(fake_google::standardError(503))},
        {"connection lost", noAnswer()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto state = movedWithRemovalLeft();
        m_google.answerNext(cleanUpRequests(), row.answer, -1);
        awaitTask(state->syncIfStale(0));
        EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
        EXPECT_TRUE(room7RecordLive());
        EXPECT_EQ(storedCleanUps().size(), 1) << "still waiting";
        EXPECT_EQ(shown(*state), kMovedWithRoom7) << "the old record stays hidden";

        m_google.clearFaults();
        awaitTask(state->syncIfStale(0));
        EXPECT_EQ(storedCleanUps().size(), 1) << "the second answer to try later in a row: two minutes";
        m_clock.advance(120);
        expectFinishedBySync(*state, kMovedWithRoom7);
    }
}

// A clean-up whose series was written but whose occurrence did not reach its place (the application quit
// in between) meets, at the next sync, Google's answer to try later, or a refusal for good, or a
// series another device changed since. Only the last is told as another device's change; the refusal is
// told with its own reason; an answer to try later says nothing and leaves it waiting.
TEST_F(GoogleSeriesCleanupTest, OnlyAChangeByAnotherDeviceIsToldAsOne) {
    const QString notFinished =
        "An earlier change of a repeating event could not be finished, so these events stay on their old "
        "day: “Meeting” on Mon, Mar 25, 2024. ";
    const struct {
        const char* name;
        std::function<void()> atTheSync;
        QString message;  // empty: waits for the sync after
    } rows[] = {
        {"series read: 403 rateLimitExceeded",
         [this] {
             m_google.failNext(GoogleRequestMatch::to("GET", seriesPath()),
                               fake_google::forbidden("rateLimitExceeded"), -1);
         },
         {}},
        {"place written: 403 userRateLimitExceeded",
         [this] {
             m_google.failNext({"PATCH", kEvents + m_seriesId + "_", true, {}, {}},
                               fake_google::forbidden("userRateLimitExceeded"), -1);
         },
         {}},
        {"place written: 403 for a calendar that is only read",
         [this] {
             m_google.failNext({"PATCH", kEvents + m_seriesId + "_", true, {}, {}},
                               fake_google::forbidden("requiredAccessLevel"), -1);
         },
         notFinished + "Events in this calendar cannot be changed."},
        {"series moved to Wednesday elsewhere",
         [this] {
             m_google.changeAsAnotherDevice(
                 kA, kA, m_seriesId,
                 {{"start", QJsonObject{{"dateTime", "2024-03-06T10:00:00"}, {"timeZone", "Asia/Tokyo"}}},
                  {"end", QJsonObject{{"dateTime", "2024-03-06T11:00:00"}, {"timeZone", "Asia/Tokyo"}}},
                  {"recurrence", QJsonArray{"RRULE:FREQ=WEEKLY;COUNT=6"}}});
         },
         notFinished + "The series was changed on another device."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        quitAsTheSeriesWent();
        auto again = restarted();
        row.atTheSync();
        awaitTask(again->syncIfStale(0));
        EXPECT_EQ(again->errorMessage->value_or(QString()), row.message);
        if (!row.message.isEmpty()) {
            EXPECT_EQ(storedCleanUps(), QJsonArray());
            EXPECT_TRUE(room7RecordLive()) << "it stays as Google holds it";
            continue;
        }
        EXPECT_EQ(storedCleanUps().size(), 1) << "still waiting";
        m_google.clearFaults();
        expectFinishedBySync(*again, kMovedWithRoom7);
    }
}

// The series is changed again before the sync: dragged another day later or back, for all events or for
// this and the following, or deleted. The clean-up is finished first (or, refused again, taken over by the
// second change), so the old record never shows beside the moved occurrence, nothing Google holds is
// hidden, and nothing is blamed on another device, then or at the sync.
TEST_F(GoogleSeriesCleanupTest, ASecondChangeBeforeTheSyncFinishesOrTakesOverTheCleanUp) {
    const QStringList followingADayLater = QStringList(kMovedWithRoom7).mid(0, 2) + kADayLaterAgain.mid(2);
    const auto deleted = [](RepeatScope scope) {
        return [scope](AppState& state, const CalendarEvent& shown, RepeatScope) {
            EXPECT_TRUE(awaitTask(state.deleteEvent(shown, scope)));
        };
    };
    const struct {
        const char* name;
        QDate from;  // the occurrence the second change starts from
        SeriesChange change;
        RepeatScope scope;
        QStringList shown;
        bool refusedAgain;  // the old record's removal is refused once more when the change begins
        int removals;       // of the old record, during the second change
    } rows[] = {
        {"all events a day later again", QDate(2024, 3, 12), droppedDaysLater(1), RepeatScope::allEvents,
         kADayLaterAgain, false, 1},
        {"all events a day later again, removal refused again", QDate(2024, 3, 12), droppedDaysLater(1),
         RepeatScope::allEvents, kADayLaterAgain, true, 2},
        {"all events dragged back a day", QDate(2024, 3, 12), droppedDaysLater(-1), RepeatScope::allEvents,
         kAsSeeded, false, 1},
        {"all events dragged back a day, removal refused again", QDate(2024, 3, 12), droppedDaysLater(-1),
         RepeatScope::allEvents, kAsSeeded, true, 1},
        {"this and following a day later", QDate(2024, 3, 19), droppedDaysLater(1),
         RepeatScope::thisAndFollowing, followingADayLater, false, 1},
        {"this and following a day later, removal refused again", QDate(2024, 3, 19), droppedDaysLater(1),
         RepeatScope::thisAndFollowing, followingADayLater, true, 2},
        {"all events deleted",
         QDate(2024, 3, 12),
         deleted(RepeatScope::allEvents),
         RepeatScope::allEvents,
         {},
         false,
         1},
        {"all events deleted, removal refused again",
         QDate(2024, 3, 12),
         deleted(RepeatScope::allEvents),
         RepeatScope::allEvents,
         {},
         true,
         1},
        {"this and following deleted", QDate(2024, 3, 19), deleted(RepeatScope::thisAndFollowing),
         RepeatScope::thisAndFollowing, QStringList(kMovedWithRoom7).mid(0, 2), false, 1},
        {"this and following deleted, removal refused again", QDate(2024, 3, 19),
         deleted(RepeatScope::thisAndFollowing), RepeatScope::thisAndFollowing,
         QStringList(kMovedWithRoom7).mid(0, 2), true, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto state = movedWithRemovalLeft();
        if (row.refusedAgain) {
            m_google.failNext(GoogleRequestMatch::to("DELETE", room7Path()), 500);
        }
        mark();
        row.change(*state, occurrenceOn(*state, row.from), row.scope);
        EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
        EXPECT_EQ(requestsSinceMark("DELETE", room7Path()), row.removals);
        EXPECT_EQ(unconditionalSinceMark().filter(m_room7Id), QStringList());
        awaitTask(state->refresh(true));
        EXPECT_EQ(shown(*state), row.shown) << "after a reload";
        state->errorMessage = std::nullopt;
        if (row.refusedAgain) {
            m_clock.advance(120);  // a second busy answer in a row: the syncs wait two minutes
        }
        expectFinishedBySync(*state, row.shown, row.shown != kAsSeeded);
    }
}

// The series is changed again while an occurrence of the earlier change is still on its way to its place
// (the application left before writing it). Google asks to try later when the place is written first:
// nothing of the second change is written, the user reads why, and the sync finishes the earlier change.
// Google takes it: the earlier change is finished first, then the second one is made.
TEST_F(GoogleSeriesCleanupTest, ASecondChangeWaitsForAnOccurrenceStillOnItsWayToItsPlace) {
    for (const bool busy : {true, false}) {
        SCOPED_TRACE(busy ? "busy" : "taken");
        quitAsTheSeriesWent();
        auto state = restarted();
        if (busy) {
            m_google.failNext({"PATCH", kEvents + m_seriesId + "_", true, {}, {}},
                              fake_google::forbidden("rateLimitExceeded"), -1);
        }
        const QJsonObject seriesBefore = m_google.event(kA, kA, m_seriesId).value();
        droppedDaysLater(1)(*state, occurrenceOn(*state, QDate(2024, 3, 12)), RepeatScope::allEvents);
        if (!busy) {
            EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
            expectFinishedBySync(*state, kADayLaterAgain);
            continue;
        }
        EXPECT_EQ(state->errorMessage->value_or(QString()),
                  "Google is busy, so the change was not saved. Please try again in a moment.");
        EXPECT_EQ(m_google.event(kA, kA, m_seriesId).value().value("recurrence"),
                  seriesBefore.value("recurrence"));
        EXPECT_EQ(m_google.event(kA, kA, m_seriesId).value().value("start"), seriesBefore.value("start"));
        EXPECT_EQ(storedCleanUps().size(), 1);
        m_google.clearFaults();
        state->errorMessage = std::nullopt;
        expectFinishedBySync(*state, kMovedWithRoom7);
    }
}

// The series write of an "All events" move never gets an answer, on any try: Google may hold the series as
// it was, so after a reload the occurrence in Room 7 shows on its day as Google holds it, also while Google
// cannot be reached; the sync that reaches Google finds the series as it was and drops the change without a
// word.
TEST_F(GoogleSeriesCleanupTest, ASeriesWriteWithoutAnAnswerLeavesShownWhatGoogleMayHold) {
    auto state = hallWithRoom7();
    m_google.answerNext(GoogleRequestMatch::to("PATCH", seriesPath()), noAnswer(), 100);
    droppedDaysLater(1)(*state, occurrenceOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
    EXPECT_TRUE(state->errorMessage->has_value());
    m_google.clearFaults();
    state->errorMessage = std::nullopt;
    awaitTask(state->refresh(true));
    EXPECT_EQ(shown(*state), kAsSeeded);
    EXPECT_EQ(storedCleanUps().size(), 1) << "it may still land";

    m_google.answerNext(GoogleRequestMatch::ofAccount(kA), noAnswer(), -1);
    awaitTask(state->syncIfStale(0));
    EXPECT_EQ(shown(*state), kAsSeeded) << "offline";
    EXPECT_EQ(storedCleanUps().size(), 1);

    m_google.clearFaults();
    state->errorMessage = std::nullopt;
    awaitTask(state->syncIfStale(0));
    EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
    EXPECT_EQ(storedCleanUps(), QJsonArray());
    EXPECT_EQ(shown(*state), kAsSeeded);

    // After a restart the same: what was left shows until the sync tells.
    m_google.answerNext(GoogleRequestMatch::to("PATCH", seriesPath()), noAnswer(), 100);
    droppedDaysLater(1)(*state, occurrenceOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
    m_google.clearFaults();
    state.reset();
    EXPECT_EQ(shown(*restarted()), kAsSeeded);
}

// While the clean-up waits, another device deletes the old record left behind (there it shows beside the
// moved occurrence): that only does what the clean-up was to do, so the next sync ends it and the moved
// occurrence keeps its place and what it has of its own, whichever listing Google gives.
TEST_F(GoogleSeriesCleanupTest, AnOldRecordDeletedElsewhereWhileTheCleanUpWaitsLeavesTheMovedOccurrence) {
    for (const OrphanListing& mode : kOrphanListings) {
        SCOPED_TRACE(mode.name);
        m_google.setOrphanedExceptions(mode.orphans);
        auto state = movedWithRemovalLeft();
        m_google.deleteAsAnotherDevice(kA, kA, m_room7Id);
        mark();
        expectFinishedBySync(*state, kMovedWithRoom7);
        EXPECT_EQ(requestsSinceMark("DELETE", kEvents + m_seriesId + "_20240326T010000Z"), 0);
        // The sync after it has nothing left to do.
        awaitTask(state->syncIfStale(0));
        awaitTask(state->refresh(true));
        EXPECT_EQ(shown(*state), kMovedWithRoom7);
        m_google.setOrphanedExceptions(FakeGoogleServer::OrphanedExceptions::listed);
    }
}

// A clean-up kept by a version before the stages (how far it had come in the flags "placed" and
// "oldDeletionSent", what it carries in "wantedDeleted" and "changedElsewhere") is read and finished by
// the next sync after a restart: the old record goes (or is found gone), the moved occurrence stays.
TEST_F(GoogleSeriesCleanupTest, ACleanUpKeptByAnEarlierVersionIsFinishedAfterARestart) {
    for (const bool deletedElsewhere : {false, true}) {
        SCOPED_TRACE(deletedElsewhere ? "its old record deleted elsewhere meanwhile" : "as left");
        movedWithRemovalLeft().reset();
        const QJsonArray kept = storedCleanUps();
        ASSERT_EQ(kept.size(), 1);
        QJsonObject entry = kept.first().toObject();
        EXPECT_EQ(entry.value("stage").toString(), "placed");
        for (const char* key : {"stage", "carries", "originalAllDay", "placeKnown"}) {
            entry.remove(key);
        }
        entry.insert("placed", true);
        entry.insert("wantedDeleted", false);
        entry.insert("changedElsewhere", false);
        entry.insert("oldDeletionSent", false);
        QFile file(cleanUpsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonArray{entry}).toJson());
        file.close();
        if (deletedElsewhere) {
            m_google.deleteAsAnotherDevice(kA, kA, m_room7Id);
        }
        auto state = restarted();
        EXPECT_EQ(shown(*state), kMovedWithRoom7) << "the old record stays hidden";
        expectFinishedBySync(*state, kMovedWithRoom7);
    }
}

// Another device changes or deletes an occurrence that has no record of its own after the series'
// occurrences were read and before the series is written: what it did goes with the occurrence to its
// place, for all events and for this and the following, dragged or made all-day in the editor, the
// occurrence the user dragged too, and nothing
// stays under the old start, whichever listing Google gives of records under starts no longer made.
TEST_F(GoogleSeriesCleanupTest, AnotherDevicesChangeToAnOrdinaryOccurrenceMeanwhileGoesWithIt) {
    const QString room9 = "03-19 Tue 10:00-11:00 | Meeting | Room 9 |  | 15";
    const QStringList following = replaced(kMovedWithRoom7, kMovedWithRoom7[0], kAsSeeded[0]);
    const auto without = [](QStringList lines, qsizetype index) {
        lines.removeAt(index);
        return lines;
    };
    // Made all-day in the editor from 11 March: Room 7 keeps its own time on its day.
    const SeriesChange allDay = inEditor([](EventEditorModel& m) { m.editAllDay(true); });
    const QStringList allDayWithRoom7{"03-04 Mon all day | Meeting | Hall |  | 15",
                                      "03-11 Mon all day | Meeting | Hall |  | 15",
                                      "03-18 Mon all day | Meeting | Hall |  | 15",
                                      "03-25 Mon 10:00-12:00 | Meeting | Room 7 | bring laptops | 60",
                                      "04-01 Mon all day | Meeting | Hall |  | 15",
                                      "04-08 Mon all day | Meeting | Hall |  | 15"};
    const QString allDayRoom9 = "03-18 Mon all day | Meeting | Room 9 |  | 15";
    const QStringList allDayFollowing = replaced(allDayWithRoom7, allDayWithRoom7[0], kAsSeeded[0]);
    const struct {
        const char* name;
        SeriesChange change;
        RepeatScope scope;
        QDate day;     // the occurrence the other device changes
        bool deleted;  // else moved to Room 9
        QStringList shown;
    } rows[] = {
        {"all events: 18 March to Room 9", droppedDaysLater(1), RepeatScope::allEvents, QDate(2024, 3, 18),
         false, replaced(kMovedWithRoom7, kMovedWithRoom7[2], room9)},
        {"all events: 18 March deleted", droppedDaysLater(1), RepeatScope::allEvents, QDate(2024, 3, 18),
         true, without(kMovedWithRoom7, 2)},
        {"all events: the dragged occurrence to Room 9", droppedDaysLater(1), RepeatScope::allEvents,
         QDate(2024, 3, 11), false,
         replaced(kMovedWithRoom7, kMovedWithRoom7[1], "03-12 Tue 10:00-11:00 | Meeting | Room 9 |  | 15")},
        {"following: 18 March to Room 9", droppedDaysLater(1), RepeatScope::thisAndFollowing,
         QDate(2024, 3, 18), false, replaced(following, following[2], room9)},
        {"following: 18 March deleted", droppedDaysLater(1), RepeatScope::thisAndFollowing,
         QDate(2024, 3, 18), true, without(following, 2)},
        {"all events made all-day: 18 March to Room 9", allDay, RepeatScope::allEvents, QDate(2024, 3, 18),
         false, replaced(allDayWithRoom7, allDayWithRoom7[2], allDayRoom9)},
        {"all events made all-day: 18 March deleted", allDay, RepeatScope::allEvents, QDate(2024, 3, 18),
         true, without(allDayWithRoom7, 2)},
        {"following made all-day: 18 March to Room 9", allDay, RepeatScope::thisAndFollowing,
         QDate(2024, 3, 18), false, replaced(allDayFollowing, allDayFollowing[2], allDayRoom9)},
    };
    for (const OrphanListing& mode : kOrphanListings) {
        SCOPED_TRACE(mode.name);
        m_google.setOrphanedExceptions(mode.orphans);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            auto state = hallWithRoom7();
            const QString changed = occurrenceOn(*state, row.day).id;
            const bool deleted = row.deleted;
            m_google.afterDoingNext(
                GoogleRequestMatch::to("GET", seriesPath() + "/instances"), [this, changed, deleted] {
                    if (deleted) {
                        m_google.deleteAsAnotherDevice(kA, kA, changed);
                    } else {
                        m_google.changeAsAnotherDevice(kA, kA, changed, {{"location", "Room 9"}});
                    }
                });
            mark();
            row.change(*state, occurrenceOn(*state, QDate(2024, 3, 11)), row.scope);
            EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
            EXPECT_EQ(unconditionalSinceMark(), QStringList());
            awaitTask(state->refresh(true));
            EXPECT_EQ(shown(*state), row.shown);
            EXPECT_EQ(storedCleanUps(), QJsonArray());
            const std::optional<QJsonObject> left = m_google.event(kA, kA, changed);
            EXPECT_TRUE(!left || fake_google::isCancelled(*left)) << "nothing stays under the old start";
        }
    }
    m_google.setOrphanedExceptions(FakeGoogleServer::OrphanedExceptions::listed);
}

}  // namespace

}  // namespace google_series_cleanup_test
