// Changing a Google series from one of its occurrences, against the fake Google server, when other
// occurrences were deleted or changed on their own before: each keeps what it has of its own at its place
// in the changed series, and every write after the first reports its failure in the application's words.
#include "event_changes_fixture.h"

#include "state/event_editor_model.h"
#include "support/fake_google_records.h"
#include "support/qstring_printer.h"

#include <QSignalSpy>

#include <functional>

namespace google_series_changes_test {

namespace {

const QTimeZone kTokyo("Asia/Tokyo");
const QString kEvents = QStringLiteral("/calendars/a@example.com/events/");

QJsonObject tokyoTime(const QDate& day, int hour, int minute = 0) {
    return {{"dateTime", QDateTime(day, QTime(hour, minute), kTokyo).toString(Qt::ISODate)}};
}

QJsonObject alerts(std::initializer_list<std::pair<const char*, int>> reminders) {
    QJsonArray overrides;
    for (const auto& [method, minutes] : reminders) {
        overrides.append(QJsonObject{{"method", method}, {"minutes", minutes}});
    }
    return {{"useDefault", false}, {"overrides", overrides}};
}

// A weekly meeting on Mondays 10:00-11:00 in Tokyo from 4 March 2024, in the Hall, with an alert 15
// minutes before.
QJsonObject hallSeries(const QStringList& rules = {"RRULE:FREQ=WEEKLY;COUNT=6"}) {
    return {{"summary", "Meeting"},
            {"location", "Hall"},
            {"start", QJsonObject{{"dateTime", "2024-03-04T10:00:00"}, {"timeZone", "Asia/Tokyo"}}},
            {"end", QJsonObject{{"dateTime", "2024-03-04T11:00:00"}, {"timeZone", "Asia/Tokyo"}}},
            {"recurrence", QJsonArray::fromStringList(rules)},
            {"reminders", alerts({{"popup", 15}})}};
}

// The occurrence of `day` (10:00 by the rules) as another device changed it.
QJsonObject changedOn(const QDate& day, QJsonObject fields) {
    fields.insert("originalStartTime", tokyoTime(day, 10));
    return fields;
}

// In Room 7 with a note, an alert an hour before and an end at 12:00.
QJsonObject inRoom7(const QDate& day) {
    return changedOn(day, {{"location", "Room 7"},
                           {"description", "bring laptops"},
                           {"start", tokyoTime(day, 10)},
                           {"end", tokyoTime(day, 12)},
                           {"reminders", alerts({{"popup", 60}})}});
}

QJsonObject deletedOn(const QDate& day) {
    return changedOn(day, {{"status", "cancelled"}});
}

// An occurrence as the state shows it: day, times in Tokyo, title, place, notes and alerts.
QString line(const CalendarEvent& event) {
    const QDateTime start = event.start.toTimeZone(kTokyo);
    const QString times = event.isAllDay ? start.toString("MM-dd ddd") + " all day"
                                         : start.toString("MM-dd ddd HH:mm") + "-" +
                                               event.end.toTimeZone(kTokyo).toString("HH:mm");
    QStringList minutes;
    for (const qint64 each : event.reminderMinutes.value_or(QList<qint64>())) {
        minutes.append(QString::number(each));
    }
    return QStringList{times, event.summary, event.location.value_or(QString()),
                       event.description.value_or(QString()),
                       event.reminderMinutes ? minutes.join(',') : QStringLiteral("default")}
        .join(" | ");
}

class GoogleSeriesChangesTest : public EventChangesFixture {
protected:
    // The series and its changed occurrences on the server, loaded by a new state.
    std::unique_ptr<AppState> stateOver(const QJsonObject& series, const QList<QJsonObject>& changed) {
        const QString seriesId = m_google.addEvent(kA, kA, series);
        for (QJsonObject occurrence : changed) {
            occurrence.insert("recurringEventId", seriesId);
            m_google.addEvent(kA, kA, occurrence);
        }
        auto state = makeChangingState({addGoogleCalendar(kA, kA, QStringLiteral("Work"))});
        awaitTask(state->refresh(true));
        return state;
    }
    // Every occurrence the state shows, in order.
    static QStringList shown(const AppState& state) {
        QList<CalendarEvent> events = state.events.value();
        std::sort(events.begin(), events.end(),
                  [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
        QStringList lines;
        for (const CalendarEvent& event : events) {
            lines.append(line(event));
        }
        return lines;
    }
    static CalendarEvent shownOn(const AppState& state, const QDate& day) {
        for (const CalendarEvent& event : state.events.value()) {
            if (event.start.toTimeZone(kTokyo).date() == day) {
                return event;
            }
        }
        ADD_FAILURE() << "nothing shown on " << day.toString(Qt::ISODate).toStdString();
        return {};
    }
    // Starts afresh: the server without events.
    void clearServer() {
        for (const QJsonObject& stored : m_google.storedEvents(kA, kA)) {
            if (!fake_google::isCancelled(stored) && !stored.contains("recurringEventId")) {
                m_google.deleteAsAnotherDevice(kA, kA, stored.value("id").toString());
            }
        }
        m_google.clearFaults();
    }
};

using Change = std::function<void(AppState&, const CalendarEvent&, RepeatScope)>;

Change edited(std::function<void(EventEditorModel&)> edit) {
    return [edit = std::move(edit)](AppState& state, const CalendarEvent& shown, RepeatScope scope) {
        auto model = std::make_unique<EventEditorModel>(state, shown, shown.start, NewEventTime::editorsHour,
                                                        std::nullopt);
        model->loadInitialState();
        edit(*model);
        QSignalSpy dismissed(model.get(), &EventEditorModel::dismissRequested);
        model->requestSave();
        ASSERT_TRUE(model->showRecurrenceScope.value());
        awaitTask(model->perform(scope == RepeatScope::allEvents ? EditorDialog::Action::allEvents
                                                                 : EditorDialog::Action::thisAndFollowing));
        EXPECT_TRUE(dismissed.size() == 1 || dismissed.wait(kTestPatienceMs));
    };
}

Change dragged(std::function<QCoro::Task<bool>(AppState&, const CalendarEvent&)> gesture) {
    return [gesture = std::move(gesture)](AppState& state, const CalendarEvent& shown, RepeatScope scope) {
        EXPECT_TRUE(awaitTask(gesture(state, shown)));
        ASSERT_TRUE(state.pendingDragMove->has_value()) << "parked for the scope question";
        // Written whole exactly when nothing is reported.
        const bool written = awaitTask(state.commitPendingDragMove(scope));
        EXPECT_EQ(written, !state.errorMessage->has_value());
    };
}

const Change kRenamed = edited([](EventEditorModel& model) { model.summary = QStringLiteral("Team sync"); });
const Change kHourLater =
    dragged([](AppState& state, const CalendarEvent& shown) { return state.moveEventBy(shown, 60, 0); });
const Change kDayLater = dragged([](AppState& state, const CalendarEvent& shown) {
    return state.moveEventToDay(
        shown, QDateTime(shown.start.toTimeZone(kTokyo).date().addDays(1), QTime(0, 0), kTokyo));
});

// "This and following" from an earlier occurrence: a later one in Room 7 with its note, its alert and
// its longer end keeps them at its place in the later half and takes the user's change in the rest; a
// deleted one stays away.
TEST_F(GoogleSeriesChangesTest, ThisAndFollowingKeepsWhatLaterOccurrencesHaveOfTheirOwn) {
    const QDate room7(2024, 3, 25);
    const struct {
        const char* name;
        Change change;
        QStringList shown;
    } rows[] = {
        {"renamed",
         kRenamed,
         {"03-04 Mon 10:00-11:00 | Meeting | Hall |  | 15",
          "03-11 Mon 10:00-11:00 | Team sync | Hall |  | 15",
          "03-18 Mon 10:00-11:00 | Team sync | Hall |  | 15",
          "03-25 Mon 10:00-12:00 | Team sync | Room 7 | bring laptops | 60",
          "04-08 Mon 10:00-11:00 | Team sync | Hall |  | 15"}},
        {"an hour later",
         kHourLater,
         {"03-04 Mon 10:00-11:00 | Meeting | Hall |  | 15", "03-11 Mon 11:00-12:00 | Meeting | Hall |  | 15",
          "03-18 Mon 11:00-12:00 | Meeting | Hall |  | 15",
          "03-25 Mon 11:00-13:00 | Meeting | Room 7 | bring laptops | 60",
          "04-08 Mon 11:00-12:00 | Meeting | Hall |  | 15"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clearServer();
        auto state = stateOver(hallSeries(), {inRoom7(room7), deletedOn(QDate(2024, 4, 1))});
        ASSERT_EQ(shown(*state).size(), 5);
        row.change(*state, shownOn(*state, QDate(2024, 3, 11)), RepeatScope::thisAndFollowing);
        EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
        awaitTask(state->refresh(true));
        EXPECT_EQ(shown(*state), row.shown);
    }
}

// "All events" with a change of time: an occurrence deleted before stays deleted, and one with its own
// time and place keeps them, each at its place in the moved series.
TEST_F(GoogleSeriesChangesTest, AllEventsMovedKeepsDeletedAndChangedOccurrences) {
    const QDate room7(2024, 3, 25);
    const struct {
        const char* name;
        Change change;
        QStringList shown;
    } rows[] = {
        {"an hour later",
         kHourLater,
         {"03-04 Mon 11:00-12:00 | Meeting | Hall |  | 15", "03-11 Mon 11:00-12:00 | Meeting | Hall |  | 15",
          "03-25 Mon 11:00-13:00 | Meeting | Room 7 | bring laptops | 60",
          "04-01 Mon 11:00-12:00 | Meeting | Hall |  | 15",
          "04-08 Mon 11:00-12:00 | Meeting | Hall |  | 15"}},
        {"a day later",
         kDayLater,
         {"03-05 Tue 10:00-11:00 | Meeting | Hall |  | 15", "03-12 Tue 10:00-11:00 | Meeting | Hall |  | 15",
          "03-26 Tue 10:00-12:00 | Meeting | Room 7 | bring laptops | 60",
          "04-02 Tue 10:00-11:00 | Meeting | Hall |  | 15",
          "04-09 Tue 10:00-11:00 | Meeting | Hall |  | 15"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clearServer();
        auto state = stateOver(hallSeries(), {inRoom7(room7), deletedOn(QDate(2024, 3, 18))});
        ASSERT_EQ(shown(*state).size(), 5);
        row.change(*state, shownOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
        EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
        awaitTask(state->refresh(true));
        EXPECT_EQ(shown(*state), row.shown);
    }
}

// A change of the series' own fields reaches what an occurrence has in common with the series, and not
// what it has of its own: a rename reaches the occurrence in Room 7, a new place does not.
TEST_F(GoogleSeriesChangesTest, AllEventsReachesTheFieldsAnOccurrenceHasInCommonWithTheSeries) {
    const Change renamedToAnnex = edited([](EventEditorModel& model) {
        model.summary = QStringLiteral("Team sync");
        model.location = QStringLiteral("Annex");
    });
    auto state = stateOver(hallSeries({"RRULE:FREQ=WEEKLY;COUNT=3"}), {inRoom7(QDate(2024, 3, 18))});
    renamedToAnnex(*state, shownOn(*state, QDate(2024, 3, 4)), RepeatScope::allEvents);
    EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
    awaitTask(state->refresh(true));
    EXPECT_EQ(shown(*state),
              (QStringList{"03-04 Mon 10:00-11:00 | Team sync | Annex |  | 15",
                           "03-11 Mon 10:00-11:00 | Team sync | Annex |  | 15",
                           "03-18 Mon 10:00-12:00 | Team sync | Room 7 | bring laptops | 60"}));
}

// An alert change keeps the other alerts with their methods: an e-mail stays an e-mail.
TEST_F(GoogleSeriesChangesTest, AnAlertChangeKeepsTheMethodOfTheAlertsItKeeps) {
    const QJsonObject emailAndPopup = alerts({{"email", 10}, {"popup", 60}});
    QJsonObject series = hallSeries({"RRULE:FREQ=WEEKLY;COUNT=3"});
    series.insert("reminders", emailAndPopup);
    QJsonObject single = series;
    single.remove("recurrence");
    const struct {
        const char* name;
        QJsonObject event;
        std::optional<RepeatScope> scope;  // none: saved without the question
    } rows[] = {{"all events", series, RepeatScope::allEvents},
                {"this and following", series, RepeatScope::thisAndFollowing},
                {"this event only", series, RepeatScope::thisEvent},
                {"a single event", single, std::nullopt}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clearServer();
        auto state = stateOver(row.event, {});
        const CalendarEvent shown = shownOn(*state, row.scope ? QDate(2024, 3, 11) : QDate(2024, 3, 4));
        EventEditorModel model(*state, shown, shown.start, NewEventTime::editorsHour, std::nullopt);
        model.loadInitialState();
        model.alert = EventAlert::minutes(30);
        QSignalSpy dismissed(&model, &EventEditorModel::dismissRequested);
        model.requestSave();
        if (row.scope) {
            ASSERT_TRUE(model.showRecurrenceScope.value());
            const EditorDialog::Action action =
                *row.scope == RepeatScope::allEvents          ? EditorDialog::Action::allEvents
                : *row.scope == RepeatScope::thisAndFollowing ? EditorDialog::Action::thisAndFollowing
                                                              : EditorDialog::Action::thisEventOnly;
            awaitTask(model.perform(action));
        }
        EXPECT_TRUE(dismissed.size() == 1 || dismissed.wait(kTestPatienceMs));
        EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
        awaitTask(state->refresh(true));
        const CalendarEvent changed = shownOn(*state, shown.start.toTimeZone(kTokyo).date());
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
        edited([&row](EventEditorModel& model) { model.alert = row.chosen; })(
            *state, shownOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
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
        edited(row.edit)(*state, shownOn(*state, QDate(2024, 3, 11)), RepeatScope::allEvents);
        EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
        awaitTask(state->refresh(true));
        EXPECT_EQ(shown(*state), row.shown);
    }
}

// Every write after the first of a series change reports its failure in the application's words, saying
// what was changed and what was not; a series write whose answer was lost, or whose connection dropped
// after Google made it, is looked up, so that what follows it is still written and no change elsewhere
// is claimed.
TEST_F(GoogleSeriesChangesTest, EveryWriteAfterTheFirstIsReportedInTheApplicationsWords) {
    const QDate room7(2024, 3, 25);
    const QString movedRoom7 = "03-25 Mon 11:00-13:00 | Meeting | Room 7 | bring laptops | 60";
    const struct {
        const char* name;
        const char* language;
        RepeatScope scope;
        std::function<void(FakeGoogleServer&, const QString& seriesId)> fault;
        QString message;  // empty: none
        QString room7;    // the Room 7 occurrence as shown afterwards
    } rows[] = {
        {"all events: the occurrence refused", "en", RepeatScope::allEvents,
         [](FakeGoogleServer& google, const QString& seriesId) {
             google.failNext({"PATCH", kEvents + seriesId + "_", true, {}, {}}, 500);
         },
         "All events were changed, but these events could not keep what they have of their own: "
         "“Meeting” on Mon, Mar 25, 2024. Google is busy. Please try again in a moment.",
         "03-25 Mon 11:00-12:00 | Meeting | Hall |  | 15"},
        {"all events: the occurrence refused, in Japanese", "ja", RepeatScope::allEvents,
         [](FakeGoogleServer& google, const QString& seriesId) {
             google.failNext({"PATCH", kEvents + seriesId + "_", true, {}, {}}, 403);
         },
         "すべての予定を変更しましたが、以下の予定は個別の内容を保てませんでした: "
         "2024年3月25日(月) の「Meeting」。このカレンダーの予定は変更できません。",
         "03-25 Mon 11:00-12:00 | Meeting | Hall |  | 15"},
        {"this and following: the occurrence refused", "en", RepeatScope::thisAndFollowing,
         [](FakeGoogleServer& google, const QString&) {
             google.failNext({"PATCH", kEvents, true, {}, QByteArray("Room 7")}, 400);
         },
         "The events from Mon, Mar 11, 2024 on were changed, but these events could not keep what they "
         "have of their own: “Meeting” on Mon, Mar 25, 2024. Google did not accept it.",
         "03-25 Mon 11:00-12:00 | Meeting | Hall |  | 15"},
        {"all events: the series' answer lost", "en", RepeatScope::allEvents,
         [](FakeGoogleServer& google, const QString& seriesId) {
             google.loseAnswerOfNext(GoogleRequestMatch::to("PATCH", kEvents + seriesId));
         },
         "", movedRoom7},
        {"all events: the connection dropped after the series was written", "en", RepeatScope::allEvents,
         [](FakeGoogleServer& google, const QString& seriesId) {
             google.dropConnectionAfterDoingNext(GoogleRequestMatch::to("PATCH", kEvents + seriesId));
         },
         "", movedRoom7},
        {"this and following: the connection dropped after the series was cut", "en",
         RepeatScope::thisAndFollowing,
         [](FakeGoogleServer& google, const QString& seriesId) {
             google.dropConnectionAfterDoingNext(
                 GoogleRequestMatch::sending("PATCH", kEvents + seriesId, "UNTIL"));
         },
         "", movedRoom7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clearServer();
        useLanguage(QString::fromLatin1(row.language));
        auto state = stateOver(hallSeries(), {inRoom7(room7)});
        const CalendarEvent eleventh = shownOn(*state, QDate(2024, 3, 11));
        row.fault(m_google, *eleventh.recurringEventId);
        kHourLater(*state, eleventh, row.scope);
        if (row.message.isEmpty()) {
            EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
        } else {
            EXPECT_EQ(state->errorMessage.value().value_or(QString()), row.message);
        }
        awaitTask(state->refresh(true));
        EXPECT_EQ(line(shownOn(*state, QDate(2024, 3, 18))), "03-18 Mon 11:00-12:00 | Meeting | Hall |  | 15")
            << "the series moved";
        EXPECT_EQ(line(shownOn(*state, room7)), row.room7);
    }
}

}  // namespace

}  // namespace google_series_changes_test
