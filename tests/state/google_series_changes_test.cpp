// Changing a Google series from one of its occurrences, against the fake Google server, when other
// occurrences were deleted or changed on their own before: each keeps what it has of its own at its place
// in the changed series, and every write after the first reports its failure in the application's words.
#include "google_series_fixture.h"
#include "hall_series.h"

#include "support/qstring_printer.h"

#include <functional>

namespace google_series_changes_test {

namespace {

using namespace hall_series;

class GoogleSeriesChangesTest : public GoogleSeriesFixture {
protected:
    // Every occurrence the state shows, in order.
    static QStringList shown(const AppState& state) { return linesOf(state, line); }
    // Everything shown on that day in Tokyo, in order.
    static QStringList shownOnDay(const AppState& state, const QDate& day) {
        return shown(state).filter(day.toString("MM-dd ddd"));
    }
    static CalendarEvent occurrenceOn(const AppState& state, const QDate& day) {
        const std::optional<CalendarEvent> shown = shownOn(state, day);
        EXPECT_TRUE(shown.has_value()) << "nothing shown on " << day.toString(Qt::ISODate).toStdString();
        return shown.value_or(CalendarEvent());
    }
    // What the calendar shows after `change` of the Hall series with `exceptions` from its 11 March
    // occurrence, which the user sees with `countBefore` occurrences; the change reports no failure.
    QStringList shownAfter(const QList<QJsonObject>& exceptions, qsizetype countBefore,
                           const SeriesChange& change, RepeatScope scope) {
        clearServer();
        auto state = stateOver(hallSeries(), exceptions);
        EXPECT_EQ(shown(*state).size(), countBefore);
        change(*state, occurrenceOn(*state, QDate(2024, 3, 11)), scope);
        EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
        awaitTask(state->refresh(true));
        return shown(*state);
    }
};

const SeriesChange kRenamed =
    inEditor([](EventEditorModel& model) { model.summary = QStringLiteral("Team sync"); });

// A change from an earlier occurrence, of all events or of it and the following ones: a later occurrence
// in Room 7 with its note, its alert and its longer end keeps them at its place in the changed series and
// takes the user's change in the rest; a deleted one stays away.
TEST_F(GoogleSeriesChangesTest, EveryOccurrenceKeepsWhatItHasOfItsOwnAtItsPlace) {
    const QList<QJsonObject> changed{inRoom7(QDate(2024, 3, 25)), deletedOn(QDate(2024, 3, 18))};
    const struct {
        const char* name;
        SeriesChange change;
        RepeatScope scope;
        QStringList shown;
    } rows[] = {
        {"following: renamed",
         kRenamed,
         RepeatScope::thisAndFollowing,
         {"03-04 Mon 10:00-11:00 | Meeting | Hall |  | 15",
          "03-11 Mon 10:00-11:00 | Team sync | Hall |  | 15",
          "03-25 Mon 10:00-12:00 | Team sync | Room 7 | bring laptops | 60",
          "04-01 Mon 10:00-11:00 | Team sync | Hall |  | 15",
          "04-08 Mon 10:00-11:00 | Team sync | Hall |  | 15"}},
        {"following: an hour later",
         anHourLater(),
         RepeatScope::thisAndFollowing,
         {"03-04 Mon 10:00-11:00 | Meeting | Hall |  | 15", "03-11 Mon 11:00-12:00 | Meeting | Hall |  | 15",
          "03-25 Mon 11:00-13:00 | Meeting | Room 7 | bring laptops | 60",
          "04-01 Mon 11:00-12:00 | Meeting | Hall |  | 15",
          "04-08 Mon 11:00-12:00 | Meeting | Hall |  | 15"}},
        {"all events: an hour later",
         anHourLater(),
         RepeatScope::allEvents,
         {"03-04 Mon 11:00-12:00 | Meeting | Hall |  | 15", "03-11 Mon 11:00-12:00 | Meeting | Hall |  | 15",
          "03-25 Mon 11:00-13:00 | Meeting | Room 7 | bring laptops | 60",
          "04-01 Mon 11:00-12:00 | Meeting | Hall |  | 15",
          "04-08 Mon 11:00-12:00 | Meeting | Hall |  | 15"}},
        {"all events: a day later",
         droppedDaysLater(1),
         RepeatScope::allEvents,
         {"03-05 Tue 10:00-11:00 | Meeting | Hall |  | 15", "03-12 Tue 10:00-11:00 | Meeting | Hall |  | 15",
          "03-26 Tue 10:00-12:00 | Meeting | Room 7 | bring laptops | 60",
          "04-02 Tue 10:00-11:00 | Meeting | Hall |  | 15",
          "04-09 Tue 10:00-11:00 | Meeting | Hall |  | 15"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(shownAfter(changed, 5, row.change, row.scope), row.shown);
    }
}

// A change of the series' own fields reaches what an occurrence has in common with the series, and not
// what it has of its own: a rename reaches the occurrence in Room 7, a new place does not.
TEST_F(GoogleSeriesChangesTest, AllEventsReachesTheFieldsAnOccurrenceHasInCommonWithTheSeries) {
    const SeriesChange renamedToAnnex = inEditor([](EventEditorModel& model) {
        model.summary = QStringLiteral("Team sync");
        model.location = QStringLiteral("Annex");
    });
    auto state = stateOver(hallSeries({"RRULE:FREQ=WEEKLY;COUNT=3"}), {inRoom7(QDate(2024, 3, 18))});
    renamedToAnnex(*state, occurrenceOn(*state, QDate(2024, 3, 4)), RepeatScope::allEvents);
    EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
    awaitTask(state->refresh(true));
    EXPECT_EQ(shown(*state),
              (QStringList{"03-04 Mon 10:00-11:00 | Team sync | Annex |  | 15",
                           "03-11 Mon 10:00-11:00 | Team sync | Annex |  | 15",
                           "03-18 Mon 10:00-12:00 | Team sync | Room 7 | bring laptops | 60"}));
}

// An alert change keeps the other alerts with their methods: an e-mail stays an e-mail.
TEST_F(GoogleSeriesChangesTest, AnAlertChangeKeepsTheMethodOfTheAlertsItKeeps) {
    QJsonObject series = hallSeries({"RRULE:FREQ=WEEKLY;COUNT=3"});
    series.insert("reminders", alerts({{"email", 10}, {"popup", 60}}));
    QJsonObject single = series;
    single.remove("recurrence");
    const SeriesChange realerted =
        inEditor([](EventEditorModel& model) { model.alert = EventAlert::minutes(30); });
    const struct {
        const char* name;
        QJsonObject event;
        RepeatScope scope;  // a single event is saved without the question
        QDate day;
    } rows[] = {{"all events", series, RepeatScope::allEvents, QDate(2024, 3, 11)},
                {"this and following", series, RepeatScope::thisAndFollowing, QDate(2024, 3, 11)},
                {"this event only", series, RepeatScope::thisEvent, QDate(2024, 3, 11)},
                {"a single event", single, RepeatScope::thisEvent, QDate(2024, 3, 4)}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clearServer();
        auto state = stateOver(row.event, {});
        realerted(*state, occurrenceOn(*state, row.day), row.scope);
        EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
        awaitTask(state->refresh(true));
        const CalendarEvent changed = occurrenceOn(*state, row.day);
        EXPECT_EQ(m_google.event(kA, kA, changed.id).value().value("reminders").toObject(),
                  alerts({{"email", 10}, {"popup", 30}}));
    }
}

// An alert chosen for all events from an occurrence with an alert of its own takes the place of the
// alert the series shows, and of the occurrence's own: no occurrence rings at the old time any more.
TEST_F(GoogleSeriesChangesTest, AnAlertForAllEventsReplacesTheSeriesShownAlert) {
    const struct {
        const char* name;
        EventAlert chosen;
        QString alerts;  // every occurrence's, as the line shows them
    } rows[] = {{"thirty minutes", EventAlert::minutes(30), "30"}, {"no alert", EventAlert::none(), ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clearServer();
        auto state = stateOver(hallSeries({"RRULE:FREQ=WEEKLY;COUNT=3"}),
                               {changedOn(QDate(2024, 3, 11), {{"reminders", alerts({{"popup", 5}})}})});
        inEditor([&row](EventEditorModel& model) { model.alert = row.chosen; })(
            *state, occurrenceOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
        EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
        awaitTask(state->refresh(true));
        EXPECT_EQ(shown(*state), (QStringList{"03-04 Mon 10:00-11:00 | Meeting | Hall |  | " + row.alerts,
                                              "03-11 Mon 10:00-11:00 | Meeting | Hall |  | " + row.alerts,
                                              "03-18 Mon 10:00-11:00 | Meeting | Hall |  | " + row.alerts}));
    }
}

// A weekly class at 16:00 whose one week another program made an all-day offsite: a clock time or an
// alert chosen there for all events is taken in the series' kind.
TEST_F(GoogleSeriesChangesTest, AChangeMadeOnAnOccurrenceOfTheOtherKindIsTakenInTheSeriesKind) {
    QJsonObject series = hallSeries({"RRULE:FREQ=WEEKLY;COUNT=3"});
    series.insert("start", QJsonObject{{"dateTime", "2024-03-04T16:00:00"}, {"timeZone", "Asia/Tokyo"}});
    series.insert("end", QJsonObject{{"dateTime", "2024-03-04T17:00:00"}, {"timeZone", "Asia/Tokyo"}});
    QJsonObject offsite{{"originalStartTime", tokyoTime(QDate(2024, 3, 11), 16)},
                        {"start", QJsonObject{{"date", "2024-03-11"}}},
                        {"end", QJsonObject{{"date", "2024-03-12"}}}};
    const struct {
        const char* name;
        std::function<void(EventEditorModel&)> edit;
        QStringList shown;
    } rows[] = {
        {"from 14:00 to 15:00",
         [](EventEditorModel& model) {
             model.editAllDay(false);
             model.editStart(QDateTime(QDate(2024, 3, 11), QTime(14, 0), kTokyo));
             model.editEnd(QDateTime(QDate(2024, 3, 11), QTime(15, 0), kTokyo));
         },
         {"03-04 Mon 14:00-15:00 | Meeting | Hall |  | 15", "03-11 Mon 14:00-15:00 | Meeting | Hall |  | 15",
          "03-18 Mon 14:00-15:00 | Meeting | Hall |  | 15"}},
        // The day before at 9:00: 31 hours before each class.
        {"the day before at 9:00",
         [](EventEditorModel& model) { model.alert = EventAlert::minutes(900); },
         {"03-04 Mon 16:00-17:00 | Meeting | Hall |  | 1860", "03-11 Mon all day | Meeting | Hall |  | 900",
          "03-18 Mon 16:00-17:00 | Meeting | Hall |  | 1860"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clearServer();
        auto state = stateOver(series, {offsite});
        inEditor(row.edit)(*state, occurrenceOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
        EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
        awaitTask(state->refresh(true));
        EXPECT_EQ(shown(*state), row.shown);
    }
}

// Google lists a record of an occurrence changed or deleted on its own under its original start for
// good; whether it still does once the rules no longer make that start it does not say. Either way, after
// the user moves the series, nothing shows at an old place, deleted occurrences stay deleted (the last
// one too, beyond where the moved series ends) and every occurrence keeps what it has of its own.
TEST_F(GoogleSeriesChangesTest, NoOccurrenceShowsAtItsOldPlaceWhetherGoogleListsOrphanedRecordsOrNot) {
    // Six Mondays: the 18th and the last deleted, the 25th in Room 7, 1 April moved to the Tuesday.
    const QList<QJsonObject> changed{
        deletedOn(QDate(2024, 3, 18)), inRoom7(QDate(2024, 3, 25)),
        changedOn(QDate(2024, 4, 1),
                  {{"start", tokyoTime(QDate(2024, 4, 2), 10)}, {"end", tokyoTime(QDate(2024, 4, 2), 11)}}),
        deletedOn(QDate(2024, 4, 8))};
    const struct {
        const char* name;
        SeriesChange change;
        RepeatScope scope;
        QStringList shown;
    } rows[] = {
        {"all events: a day later",
         droppedDaysLater(1),
         RepeatScope::allEvents,
         {"03-05 Tue 10:00-11:00 | Meeting | Hall |  | 15", "03-12 Tue 10:00-11:00 | Meeting | Hall |  | 15",
          "03-26 Tue 10:00-12:00 | Meeting | Room 7 | bring laptops | 60",
          "04-03 Wed 10:00-11:00 | Meeting | Hall |  | 15"}},
        // The moved series ends on 1 April: the record deleted on the 8th stands for nothing.
        {"all events: a week earlier",
         droppedDaysLater(-7),
         RepeatScope::allEvents,
         {"02-26 Mon 10:00-11:00 | Meeting | Hall |  | 15", "03-04 Mon 10:00-11:00 | Meeting | Hall |  | 15",
          "03-18 Mon 10:00-12:00 | Meeting | Room 7 | bring laptops | 60",
          "03-26 Tue 10:00-11:00 | Meeting | Hall |  | 15"}},
        {"this and following: a day later",
         droppedDaysLater(1),
         RepeatScope::thisAndFollowing,
         {"03-04 Mon 10:00-11:00 | Meeting | Hall |  | 15", "03-12 Tue 10:00-11:00 | Meeting | Hall |  | 15",
          "03-26 Tue 10:00-12:00 | Meeting | Room 7 | bring laptops | 60",
          "04-03 Wed 10:00-11:00 | Meeting | Hall |  | 15"}},
    };
    const struct {
        const char* name;
        FakeGoogleServer::OrphanedExceptions orphans;
    } modes[] = {{"orphaned records listed", FakeGoogleServer::OrphanedExceptions::listed},
                 {"orphaned records hidden", FakeGoogleServer::OrphanedExceptions::hidden}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        m_google.setOrphanedExceptions(mode.orphans);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(shownAfter(changed, 4, row.change, row.scope), row.shown);
        }
    }
}

// A record another device left under a start its series no longer makes (the series was cut short after
// the occurrence was changed) has no occurrence in the series moved either: the user reads why in the
// application's words, and the record stays as it was.
TEST_F(GoogleSeriesChangesTest, AnOccurrenceTheChangedSeriesHasNoPlaceForIsReportedSo) {
    const struct {
        const char* language;
        QString message;
    } rows[] = {
        {"en",
         "All events were changed, but these events could not keep what they have of their own: “Meeting” "
         "on Mon, Mar 25, 2024. The changed series has no occurrence for it."},
        {"ja",
         "すべての予定を変更しましたが、以下の予定は個別の内容を保てませんでした: 2024年3月25日(月) "
         "の「Meeting」。変更後の繰り返しにこの予定に当たる回がありません。"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        clearServer();
        useLanguage(QString::fromLatin1(row.language));
        const QString seriesId = m_google.addEvent(kA, kA, hallSeries());
        QJsonObject room7 = inRoom7(QDate(2024, 3, 25));
        room7.insert("recurringEventId", seriesId);
        m_google.addEvent(kA, kA, room7);
        m_google.changeAsAnotherDevice(kA, kA, seriesId,
                                       {{"recurrence", QJsonArray{"RRULE:FREQ=WEEKLY;COUNT=3"}}});
        auto state = makeChangingState({addGoogleCalendar(kA, kA, QStringLiteral("Work"))});
        awaitTask(state->refresh(true));
        ASSERT_EQ(shown(*state).size(), 4) << "Google lists the record under its original start";
        anHourLater()(*state, occurrenceOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
        EXPECT_EQ(state->errorMessage.value().value_or(QString()), row.message);
        awaitTask(state->refresh(true));
        EXPECT_EQ(shown(*state),
                  (QStringList{"03-04 Mon 11:00-12:00 | Meeting | Hall |  | 15",
                               "03-11 Mon 11:00-12:00 | Meeting | Hall |  | 15",
                               "03-18 Mon 11:00-12:00 | Meeting | Hall |  | 15",
                               "03-25 Mon 10:00-12:00 | Meeting | Room 7 | bring laptops | 60"}));
    }
}

// Every write after the first of a series change reports its failure in the application's words, saying
// what was changed and what was not; a series write whose answer was lost, or whose connection dropped
// after Google made it, is looked up, so that what follows it is still written and no change elsewhere
// is claimed.
TEST_F(GoogleSeriesChangesTest, EveryWriteAfterTheFirstIsReportedInTheApplicationsWords) {
    const QDate room7(2024, 3, 25);
    const QString movedRoom7 = "03-25 Mon 11:00-13:00 | Meeting | Room 7 | bring laptops | 60";
    // Not kept at its place: its old record stays where Google lists it, so that nothing of it is lost.
    const QStringList kNotKept{"03-25 Mon 10:00-12:00 | Meeting | Room 7 | bring laptops | 60",
                               "03-25 Mon 11:00-12:00 | Meeting | Hall |  | 15"};
    const struct {
        const char* name;
        const char* language;
        RepeatScope scope;
        std::function<void(FakeGoogleServer&, const QString& seriesId)> fault;
        QString message;    // empty: none
        QStringList room7;  // what shows on the day of the Room 7 occurrence afterwards
    } rows[] = {
        // Busy: kept for the next sync, and shown at its place as it is to be meanwhile.
        {"all events: the occurrence answered busy",
         "en",
         RepeatScope::allEvents,
         [](FakeGoogleServer& google, const QString& seriesId) {
             google.failNext({"PATCH", kEvents + seriesId + "_", true, {}, {}}, 500);
         },
         "All events were changed. The rest of the change to these events will be written at the next "
         "sync: “Meeting” on Mon, Mar 25, 2024. Google is busy.",
         {movedRoom7}},
        {"all events: the occurrence refused, in Japanese", "ja", RepeatScope::allEvents,
         [](FakeGoogleServer& google, const QString& seriesId) {
             google.failNext({"PATCH", kEvents + seriesId + "_", true, {}, {}}, 403);
         },
         "すべての予定を変更しましたが、以下の予定は個別の内容を保てませんでした: "
         "2024年3月25日(月) の「Meeting」。このカレンダーの予定は変更できません。",
         kNotKept},
        {"this and following: the occurrence refused", "en", RepeatScope::thisAndFollowing,
         [](FakeGoogleServer& google, const QString&) {
             google.failNext({"PATCH", kEvents, true, {}, QByteArray("Room 7")}, 400);
         },
         "The events from Mon, Mar 11, 2024 on were changed, but these events could not keep what they "
         "have of their own: “Meeting” on Mon, Mar 25, 2024. Google did not accept it.",
         kNotKept},
        {"all events: the series' answer lost",
         "en",
         RepeatScope::allEvents,
         [](FakeGoogleServer& google, const QString& seriesId) {
             google.loseAnswerOfNext(GoogleRequestMatch::to("PATCH", kEvents + seriesId));
         },
         "",
         {movedRoom7}},
        {"all events: the connection dropped after the series was written",
         "en",
         RepeatScope::allEvents,
         [](FakeGoogleServer& google, const QString& seriesId) {
             google.dropConnectionAfterDoingNext(GoogleRequestMatch::to("PATCH", kEvents + seriesId));
         },
         "",
         {movedRoom7}},
        {"this and following: the connection dropped after the series was cut",
         "en",
         RepeatScope::thisAndFollowing,
         [](FakeGoogleServer& google, const QString& seriesId) {
             google.dropConnectionAfterDoingNext(
                 GoogleRequestMatch::sending("PATCH", kEvents + seriesId, "UNTIL"));
         },
         "",
         {movedRoom7}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clearServer();
        useLanguage(QString::fromLatin1(row.language));
        auto state = stateOver(hallSeries(), {inRoom7(room7)});
        const CalendarEvent eleventh = occurrenceOn(*state, QDate(2024, 3, 11));
        row.fault(m_google, *eleventh.recurringEventId);
        anHourLater()(*state, eleventh, row.scope);
        if (row.message.isEmpty()) {
            EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
        } else {
            EXPECT_EQ(state->errorMessage.value().value_or(QString()), row.message);
        }
        awaitTask(state->refresh(true));
        EXPECT_EQ(line(occurrenceOn(*state, QDate(2024, 3, 18))),
                  "03-18 Mon 11:00-12:00 | Meeting | Hall |  | 15")
            << "the series moved";
        EXPECT_EQ(shownOnDay(*state, room7), row.room7);
    }
}

}  // namespace

}  // namespace google_series_changes_test
