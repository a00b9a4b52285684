// A change of a Google series while another device changes or deletes one of its occurrences, and a
// change whose removal of an occurrence's old record is refused or cut short by quitting, against the
// fake Google server: what the other device did is kept at the occurrence's place (or the user is told
// where it stays), every write over an occurrence or removal of a record is meant for the version read,
// and no occurrence ever shows twice, also after a restart and the next sync.
#include "hall_room7_fixture.h"

#include "support/qstring_printer.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace google_series_elsewhere_test {

namespace {

using namespace hall_series;

// When another device comes in during a change, and what it does to the occurrence in Room 7.
enum class Moment { afterTheSeries, afterTheLaterHalf, justBeforeTheRemoval };
enum class Elsewhere { toRoom9, toTheAfternoon, deleted };

class GoogleSeriesElsewhereTest : public HallRoom7Fixture {
protected:
    void doElsewhere(Elsewhere what) {
        switch (what) {
            case Elsewhere::toRoom9:
                changeRoom7Elsewhere({{"location", "Room 9"}});
                break;
            case Elsewhere::toTheAfternoon:
                changeRoom7Elsewhere(
                    {{"start", tokyoTime(kRoom7Day, 14)}, {"end", tokyoTime(kRoom7Day, 16)}});
                break;
            case Elsewhere::deleted:
                m_google.deleteAsAnotherDevice(kA, kA, m_room7Id);
                break;
        }
    }
    void interpose(Moment moment, Elsewhere what) {
        switch (moment) {
            case Moment::afterTheSeries:
                m_google.afterDoingNext(GoogleRequestMatch::to("PATCH", seriesPath()),
                                        [this, what] { doElsewhere(what); });
                break;
            case Moment::afterTheLaterHalf:
                m_google.afterDoingNext(GoogleRequestMatch::to("POST", "/calendars/a@example.com/events"),
                                        [this, what] { doElsewhere(what); });
                break;
            case Moment::justBeforeTheRemoval:
                // The second read of the record is the one just before its removal.
                m_google.afterDoingNext(GoogleRequestMatch::to("GET", room7Path()), [this, what] {
                    m_google.afterDoingNext(GoogleRequestMatch::to("GET", room7Path()),
                                            [this, what] { doElsewhere(what); });
                });
                break;
        }
    }
};

// Another device changes or deletes the occurrence in Room 7 just after the series was written: the
// change goes with it to its place in the moved series (its deletion too), with every write meant for
// the version read; one made just before its old record is removed is refused there (412), read again
// and taken along all the same.
TEST_F(GoogleSeriesElsewhereTest, WhatAnotherDeviceDidMeanwhileGoesWithTheOccurrenceToItsPlace) {
    const QString room7 = kMovedWithRoom7[3];
    const QString room9 = "03-26 Tue 10:00-12:00 | Meeting | Room 9 | bring laptops | 60";
    const QStringList withoutRoom7 =
        QStringList(kMovedWithRoom7).mid(0, 3) + QStringList(kMovedWithRoom7).mid(4);
    const QString firstKept = "03-04 Mon 10:00-11:00 | Meeting | Hall |  | 15";
    const struct {
        const char* name;
        RepeatScope scope;
        Moment moment;
        Elsewhere elsewhere;
        QStringList shown;
        int removals = 1;  // DELETEs of the old record
    } rows[] = {
        {"all events: its place changed", RepeatScope::allEvents, Moment::afterTheSeries, Elsewhere::toRoom9,
         replaced(kMovedWithRoom7, room7, room9)},
        {"all events: its times changed", RepeatScope::allEvents, Moment::afterTheSeries,
         Elsewhere::toTheAfternoon,
         replaced(kMovedWithRoom7, room7, "03-26 Tue 14:00-16:00 | Meeting | Room 7 | bring laptops | 60")},
        {"all events: deleted", RepeatScope::allEvents, Moment::afterTheSeries, Elsewhere::deleted,
         withoutRoom7, 0},
        {"following: its place changed", RepeatScope::thisAndFollowing, Moment::afterTheLaterHalf,
         Elsewhere::toRoom9,
         replaced(replaced(kMovedWithRoom7, room7, room9), kMovedWithRoom7[0], firstKept)},
        {"following: deleted", RepeatScope::thisAndFollowing, Moment::afterTheLaterHalf, Elsewhere::deleted,
         replaced(withoutRoom7, kMovedWithRoom7[0], firstKept), 0},
        // Read again just before the removal, it is still as read; changed right after that read, the
        // removal meant for that version is refused.
        {"all events: changed just before its old record goes", RepeatScope::allEvents,
         Moment::justBeforeTheRemoval, Elsewhere::toRoom9, replaced(kMovedWithRoom7, room7, room9), 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto state = hallWithRoom7();
        interpose(row.moment, row.elsewhere);
        mark();
        droppedDaysLater(1)(*state, occurrenceOn(*state, QDate(2024, 3, 11)), row.scope);
        EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
        EXPECT_EQ(unconditionalSinceMark(), QStringList()) << "every write meant for the version read";
        EXPECT_EQ(requestsSinceMark("DELETE", room7Path()), row.removals);
        EXPECT_FALSE(room7RecordLive()) << "the old record is gone";
        awaitTask(state->refresh(true));
        EXPECT_EQ(shown(*state), row.shown);
        EXPECT_EQ(storedCleanUps(), QJsonArray()) << "nothing left to clean up";
    }
}

// Where another device's change or deletion cannot go to the occurrence's place, the user reads which
// occurrence kept it, in the application's words: a changed one stays on its old day as the other device
// left it, a deleted one that could not be deleted at its place still shows there.
TEST_F(GoogleSeriesElsewhereTest, AChangeElsewhereThatCannotGoToItsPlaceIsNamed) {
    const struct {
        const char* name;
        const char* language;
        bool deleted;  // else changed to Room 9
        QString message;
        QStringList room7Days;  // what shows on 25 and 26 March
    } rows[] = {
        {"changed, in English",
         "en",
         false,
         "All events were changed. These events were changed on another device meanwhile, so they stay on "
         "their old day as that device left them: “Meeting” on Mon, Mar 25, 2024.",
         {"03-25 Mon 10:00-12:00 | Meeting | Room 9 | bring laptops | 60",
          "03-26 Tue 10:00-11:00 | Meeting | Hall |  | 15"}},
        {"changed, in Japanese",
         "ja",
         false,
         "すべての予定を変更しました。以下の予定は変更の途中で別の端末で変更されたため、その内容のまま元の日"
         "に"
         "残しました: 2024年3月25日(月) の「Meeting」。",
         {"03-25 Mon 10:00-12:00 | Meeting | Room 9 | bring laptops | 60",
          "03-26 Tue 10:00-11:00 | Meeting | Hall |  | 15"}},
        {"deleted, in English",
         "en",
         true,
         "All events were changed. These events were deleted on another device meanwhile, but could not be "
         "deleted on their new day: “Meeting” on Tue, Mar 26, 2024. Google did not accept it.",
         {"03-26 Tue 10:00-11:00 | Meeting | Hall |  | 15"}},
        {"deleted, in Japanese",
         "ja",
         true,
         "すべての予定を変更しました。以下の予定は変更の途中で別の端末で削除されましたが、移動先の日で削除で"
         "きません"
         "でした: 2024年3月26日(火) の「Meeting」。Google が受け付けませんでした。",
         {"03-26 Tue 10:00-11:00 | Meeting | Hall |  | 15"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        useLanguage(QString::fromLatin1(row.language));
        auto state = hallWithRoom7();
        const bool deleted = row.deleted;
        m_google.afterDoingNext(GoogleRequestMatch::to("PATCH", seriesPath()), [this, deleted] {
            doElsewhere(deleted ? Elsewhere::deleted : Elsewhere::toRoom9);
            // The occurrence's place, 26 March, refuses what is to be written there, for good (an answer to
            // try later leaves it for the next sync: google_series_finishing_test.cpp).
            m_google.failNext({deleted ? "DELETE" : "PATCH", seriesPath() + "_", true, {}, {}}, 400);
        });
        droppedDaysLater(1)(*state, occurrenceOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
        EXPECT_EQ(state->errorMessage.value().value_or(QString()), row.message);
        awaitTask(state->refresh(true));
        EXPECT_EQ(shown(*state).filter(QRegularExpression("^03-2[56]")), row.room7Days);
        EXPECT_EQ(storedCleanUps(), QJsonArray());
    }
}

// The removal of the old record is refused: the occurrence shows once, at its place, the message says
// what was left on which day, and the clean-up is kept in the data folder (for the owner only). After a
// restart it is still hidden; the next sync removes it, and a change another device makes to it then is
// kept at the occurrence's place. A refusal for a version that has only moved on (412) is tried again at
// once on the version read again.
TEST_F(GoogleSeriesElsewhereTest, ARecordLeftBehindStaysHiddenUntilTheNextSyncRemovesIt) {
    const struct {
        const char* language;
        QString message;
    } rows[] = {
        {"en",
         "All events were changed. The old records of these events could not be removed from Google yet, so "
         "they are hidden until the next sync removes them: “Meeting” on Mon, Mar 25, 2024."},
        {"ja",
         "すべての予定を変更しました。以下の予定の元の記録を Google "
         "から削除できなかったため、次の同期で削除するまで"
         "表示しません: 2024年3月25日(月) の「Meeting」。"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        useLanguage(QString::fromLatin1(row.language));
        auto state = hallWithRoom7();
        m_google.failNext(GoogleRequestMatch::to("DELETE", room7Path()), 500);
        droppedDaysLater(1)(*state, occurrenceOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
        EXPECT_EQ(state->errorMessage.value().value_or(QString()), row.message);
        awaitTask(state->refresh(true));
        EXPECT_EQ(shown(*state), kMovedWithRoom7) << "once, at its place";
        EXPECT_TRUE(room7RecordLive());
        ASSERT_EQ(storedCleanUps().size(), 1);
        EXPECT_EQ(storedCleanUps().first().toObject().value("oldId").toString(), m_room7Id);
        EXPECT_EQ(QFileInfo(cleanUpsPath()).permissions() &
                      (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions());

        state.reset();
        auto restarted = makeChangingState({addGoogleCalendar(kA, kA, QStringLiteral("Work"))});
        awaitTask(restarted->refresh(true));
        EXPECT_EQ(shown(*restarted), kMovedWithRoom7) << "still hidden after a restart";
        // Another device moves the record to Room 9 while the sync is about to remove it.
        m_google.afterDoingNext(GoogleRequestMatch::to("GET", room7Path()), [this] {
            changeRoom7Elsewhere({{"location", "Room 9"}});
        });
        mark();
        awaitTask(restarted->syncIfStale(0));
        EXPECT_FALSE(restarted->errorMessage->has_value()) << restarted->errorMessage.value()->toStdString();
        EXPECT_EQ(requestsSinceMark("DELETE", room7Path()), 2) << "refused once for the version moved on";
        EXPECT_EQ(unconditionalSinceMark(), QStringList());
        EXPECT_FALSE(room7RecordLive());
        EXPECT_EQ(storedCleanUps(), QJsonArray());
        EXPECT_EQ(shown(*restarted),
                  replaced(kMovedWithRoom7, kMovedWithRoom7[3],
                           "03-26 Tue 10:00-12:00 | Meeting | Room 9 | bring laptops | 60"));
    }

    // Refused for a version that changed in nothing the user sees: removed on the version read again.
    useLanguage(QStringLiteral("en"));
    auto state = hallWithRoom7();
    m_google.failNext(GoogleRequestMatch::to("DELETE", room7Path()), 412);
    droppedDaysLater(1)(*state, occurrenceOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
    EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
    EXPECT_FALSE(room7RecordLive());
    EXPECT_EQ(storedCleanUps(), QJsonArray());
}

// "Quit Anyway" leaves the change after its first write, the series moved: the application's copy of what
// was still to do is the one kept when the series went, before its answer came. After a restart the old
// record shows as Google holds it, since nothing told yet that the series took the change; the next sync
// finds that it did, brings the occurrence to its place and removes the record.
TEST_F(GoogleSeriesElsewhereTest, AChangeLeftByQuittingIsFinishedByTheNextSyncAfterARestart) {
    quitAsTheSeriesWent();
    auto again = restarted();
    QStringList asGoogleHoldsIt =
        replaced(kMovedWithRoom7, kMovedWithRoom7[3], "03-26 Tue 10:00-11:00 | Meeting | Hall |  | 15");
    asGoogleHoldsIt.insert(3, "03-25 Mon 10:00-12:00 | Meeting | Room 7 | bring laptops | 60");
    EXPECT_EQ(shown(*again), asGoogleHoldsIt);
    mark();
    awaitTask(again->syncIfStale(0));
    EXPECT_FALSE(again->errorMessage->has_value()) << again->errorMessage.value()->toStdString();
    EXPECT_EQ(unconditionalSinceMark(), QStringList());
    EXPECT_FALSE(room7RecordLive());
    EXPECT_EQ(storedCleanUps(), QJsonArray());
    EXPECT_EQ(shown(*again), kMovedWithRoom7);
}

// A write of the change whose answer is lost after Google made it is sent again, meant for the version
// read before: refused (412) or told the record is gone (410), it finds its own change made there. That
// is no other device's change: the change ends as if answered, with nothing reported and nothing to clean
// up, for either scope, for the write at the occurrence's place and for the old record's removal or its
// return to the series' values (dragged by a week, the rules still make its start).
TEST_F(GoogleSeriesElsewhereTest, AWriteMadeWhoseAnswerWasLostIsNotTakenForAnotherDevicesChange) {
    const QString firstKept = "03-04 Mon 10:00-11:00 | Meeting | Hall |  | 15";
    const QStringList aWeekLater{"03-11 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                                 "03-18 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                                 "03-25 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                                 "04-01 Mon 10:00-12:00 | Meeting | Room 7 | bring laptops | 60",
                                 "04-08 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                                 "04-15 Mon 10:00-11:00 | Meeting | Hall |  | 15"};
    // The write to the occurrence's place is the one that sends its own values.
    const auto toThePlace = [](const QString&) {
        return GoogleRequestMatch{"PATCH", kEvents, true, {}, QByteArray("Room 7")};
    };
    const struct {
        const char* name;
        RepeatScope scope;
        int days;
        std::function<GoogleRequestMatch(const QString& room7Path)> write;
        bool dropped;  // the connection dropped after the write; else its answer never came
        QStringList shown;
    } rows[] = {
        {"all events: the place written, connection dropped", RepeatScope::allEvents, 1, toThePlace, true,
         kMovedWithRoom7},
        {"all events: the place written, answer lost", RepeatScope::allEvents, 1, toThePlace, false,
         kMovedWithRoom7},
        {"following: the place written, connection dropped", RepeatScope::thisAndFollowing, 1, toThePlace,
         true, replaced(kMovedWithRoom7, kMovedWithRoom7[0], firstKept)},
        {"all events: the old record removed, connection dropped", RepeatScope::allEvents, 1,
         [](const QString& room7Path) { return GoogleRequestMatch::to("DELETE", room7Path); }, true,
         kMovedWithRoom7},
        {"following: the old record removed, answer lost", RepeatScope::thisAndFollowing, 1,
         [](const QString& room7Path) { return GoogleRequestMatch::to("DELETE", room7Path); }, false,
         replaced(kMovedWithRoom7, kMovedWithRoom7[0], firstKept)},
        {"all events a week later: the old record made plain, connection dropped", RepeatScope::allEvents, 7,
         [](const QString& room7Path) { return GoogleRequestMatch::to("PATCH", room7Path); }, true,
         aWeekLater},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto state = hallWithRoom7();
        const GoogleRequestMatch write = row.write(room7Path());
        if (row.dropped) {
            m_google.dropConnectionAfterDoingNext(write);
        } else {
            m_google.loseAnswerOfNext(write);
        }
        mark();
        droppedDaysLater(row.days)(*state, occurrenceOn(*state, QDate(2024, 3, 11)), row.scope);
        EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
        EXPECT_EQ(unconditionalSinceMark(), QStringList());
        awaitTask(state->refresh(true));
        EXPECT_EQ(shown(*state), row.shown);
        EXPECT_EQ(storedCleanUps(), QJsonArray()) << "nothing left to clean up";
    }
}

// The application leaves (Quit Anyway, or the session's end) while the old record is being given the
// series' values back, after Google made it: the next sync finds the record as this client made it,
// which is no other device's change, and the occurrence keeps its own values at its place.
TEST_F(GoogleSeriesElsewhereTest, AnOwnWriteLeftUnansweredByQuittingIsNotTakenForAnotherDevicesChange) {
    auto state = hallWithRoom7();
    const QString kept = cleanUpsPath() + ".at-quit";
    m_google.afterDoingNext(GoogleRequestMatch::to("PATCH", room7Path()), [&kept] {
        // The moment the application left: the record made plain, its answer never read. It was the
        // change's last write.
        QFile::copy(cleanUpsPath(), kept);
    });
    droppedDaysLater(7)(*state, occurrenceOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
    state.reset();
    ASSERT_TRUE(QFile::exists(kept));
    QFile::remove(cleanUpsPath());
    ASSERT_TRUE(QFile::rename(kept, cleanUpsPath()));
    ASSERT_EQ(storedCleanUps().size(), 1);

    auto restarted = makeChangingState({addGoogleCalendar(kA, kA, QStringLiteral("Work"))});
    awaitTask(restarted->refresh(true));
    awaitTask(restarted->syncIfStale(0));
    EXPECT_FALSE(restarted->errorMessage->has_value()) << restarted->errorMessage.value()->toStdString();
    EXPECT_EQ(storedCleanUps(), QJsonArray());
    EXPECT_EQ(shown(*restarted), (QStringList{"03-11 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                                              "03-18 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                                              "03-25 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                                              "04-01 Mon 10:00-12:00 | Meeting | Room 7 | bring laptops | 60",
                                              "04-08 Mon 10:00-11:00 | Meeting | Hall |  | 15",
                                              "04-15 Mon 10:00-11:00 | Meeting | Hall |  | 15"}));
}

// The series write of an "All events" move, or the later half of a split, never reaches Google: every try
// loses its connection unanswered, so the change may still land and what it carries is kept for the next
// sync; meanwhile the occurrence in Room 7 shows on its day as Google holds it. That sync finds the series as
// it was before the change (no later half at all): nothing of the change was made, no other device changed
// anything, and the occurrence still shows as Google holds it.
TEST_F(GoogleSeriesElsewhereTest, AChangeThatNeverReachedGoogleIsDroppedByTheNextSyncWithoutAWord) {
    const struct {
        const char* name;
        RepeatScope scope;
        std::function<GoogleRequestMatch(const QString& seriesPath)> write;
    } rows[] = {
        {"all events: the series", RepeatScope::allEvents,
         [](const QString& seriesPath) { return GoogleRequestMatch::to("PATCH", seriesPath); }},
        {"following: the later half", RepeatScope::thisAndFollowing,
         [](const QString&) { return GoogleRequestMatch::to("POST", "/calendars/a@example.com/events"); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto state = hallWithRoom7();
        ScriptedResponse unanswered;
        unanswered.dropConnection = true;
        m_google.answerNext(row.write(seriesPath()), unanswered, 100);
        droppedDaysLater(1)(*state, occurrenceOn(*state, QDate(2024, 3, 11)), row.scope);
        EXPECT_TRUE(state->errorMessage->has_value()) << "the change was not made";
        m_google.clearFaults();
        ASSERT_EQ(storedCleanUps().size(), 1) << "it may still land";
        awaitTask(state->refresh(true));
        EXPECT_EQ(shown(*state).filter(QRegularExpression("^03-2[56]")),
                  QStringList{"03-25 Mon 10:00-12:00 | Meeting | Room 7 | bring laptops | 60"})
            << "shown as Google holds it until the sync tells";

        state->errorMessage = std::nullopt;
        awaitTask(state->syncIfStale(0));
        EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
        EXPECT_EQ(storedCleanUps(), QJsonArray());
        EXPECT_TRUE(room7RecordLive());
        EXPECT_EQ(shown(*state).filter(QRegularExpression("^03-2[56]")),
                  QStringList{"03-25 Mon 10:00-12:00 | Meeting | Room 7 | bring laptops | 60"});
    }
}

}  // namespace

}  // namespace google_series_elsewhere_test
