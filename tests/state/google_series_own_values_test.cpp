// Changing a whole Google series, or its following occurrences, from one occurrence that was changed on
// its own before (longer and in another room, with notes and an alert of its own; or all-day), against
// the fake Google server: the series takes only what the user changed in the editor or the drag, and the
// occurrence keeps what it has of its own.
#include "google_series_fixture.h"

#include "support/qstring_printer.h"

#include <QSet>

namespace google_series_own_values_test {

namespace {

// A weekly meeting on Mondays 10:00-11:00 in Tokyo from 4 March 2024, in Room A, with its notes and an
// alert 15 minutes before.
const QJsonObject kTeamSeries{
    {"summary", "Team meeting"},
    {"location", "Room A"},
    {"description", "Weekly round of the team"},
    {"start", QJsonObject{{"dateTime", "2024-03-04T10:00:00"}, {"timeZone", "Asia/Tokyo"}}},
    {"end", QJsonObject{{"dateTime", "2024-03-04T11:00:00"}, {"timeZone", "Asia/Tokyo"}}},
    {"recurrence", QJsonArray{"RRULE:FREQ=WEEKLY;COUNT=6"}},
    {"reminders", QJsonObject{{"useDefault", false},
                              {"overrides", QJsonArray{QJsonObject{{"method", "popup"}, {"minutes", 15}}}}}}};

// Its occurrence of 11 March as another device changed it: two hours long in Room B, with a note and an
// alert an hour before of its own.
const QJsonObject kLongerInRoomB{
    {"originalStartTime", QJsonObject{{"dateTime", "2024-03-11T10:00:00+09:00"}}},
    {"start", QJsonObject{{"dateTime", "2024-03-11T10:00:00+09:00"}}},
    {"end", QJsonObject{{"dateTime", "2024-03-11T12:00:00+09:00"}}},
    {"location", "Room B"},
    {"description", "this week only"},
    {"reminders", QJsonObject{{"useDefault", false},
                              {"overrides", QJsonArray{QJsonObject{{"method", "popup"}, {"minutes", 60}}}}}}};

// The same occurrence made all-day instead.
const QJsonObject kAllDay{{"originalStartTime", QJsonObject{{"dateTime", "2024-03-11T10:00:00+09:00"}}},
                          {"start", QJsonObject{{"date", "2024-03-11"}}},
                          {"end", QJsonObject{{"date", "2024-03-12"}}}};

const QTimeZone kTokyo("Asia/Tokyo");

// A stored event as one line: title, place, notes, times in Tokyo and its alerts.
QString describe(const std::optional<QJsonObject>& stored) {
    if (!stored) {
        return QStringLiteral("(none)");
    }
    const auto instant = [&stored](const char* key) {
        return QDateTime::fromString(stored->value(key).toObject().value("dateTime").toString(), Qt::ISODate)
            .toTimeZone(kTokyo);
    };
    const QJsonObject start = stored->value("start").toObject();
    const QString times =
        start.contains("date")
            ? QDate::fromString(start.value("date").toString(), Qt::ISODate).toString("MM-dd") + " all day"
            : instant("start").toString("MM-dd HH:mm") + "-" + instant("end").toString("HH:mm");
    const QJsonObject reminders = stored->value("reminders").toObject();
    QStringList alerts;
    for (const QJsonValue& alert : reminders.value("overrides").toArray()) {
        alerts.append(QString::number(alert.toObject().value("minutes").toInt()));
    }
    alerts.sort();
    return QStringList{stored->value("summary").toString(), stored->value("location").toString(),
                       stored->value("description").toString(), times,
                       reminders.value("useDefault").toBool() ? QStringLiteral("default") : alerts.join(',')}
        .join(" | ");
}

// Made timed again in the editor, 10:00-11:00 on its day.
SeriesChange timedAtTen() {
    return inEditor([](EventEditorModel& m) {
        const QDate day = m.start.value().toTimeZone(kTokyo).date();
        m.editAllDay(false);
        m.editStart(QDateTime(day, QTime(10, 0), kTokyo));
        m.editEnd(QDateTime(day, QTime(11, 0), kTokyo));
    });
}

class GoogleSeriesOwnValuesTest : public GoogleSeriesFixture {
protected:
    // What Google holds of the occurrence the state shows on `day`.
    [[nodiscard]] QString storedOn(const AppState& state, const QDate& day) const {
        const std::optional<CalendarEvent> shown = shownOn(state, day);
        return describe(shown ? m_google.event(kA, kA, shown->id) : std::nullopt);
    }
    // The occurrences the state shows: one a week, whatever their titles.
    [[nodiscard]] static int shownCount(const AppState& state) { return int(state.events.value().size()); }
    // One occurrence a week, none lost or doubled, and no day twice.
    static void expectOneAWeek(const AppState& state) {
        QSet<QDate> days;
        for (const CalendarEvent& event : state.events.value()) {
            days.insert(event.start.toTimeZone(kTokyo).date());
        }
        EXPECT_EQ(shownCount(state), 6) << "one a week, none lost or doubled";
        EXPECT_EQ(days.size(), 6) << "no day shows twice";
    }
};

// "All events" writes into the series only what the user changed: a typed title, an alert in place of the
// one the series shows, a time moved by as much (its own length kept unless the length was changed).
// "This and following" gives the later half the series' own values with the user's change over them.
// Either way the occurrence keeps its own.
TEST_F(GoogleSeriesOwnValuesTest, AChangeFromAnOccurrenceWithItsOwnValuesGivesTheSeriesOnlyTheUsersChange) {
    const SeriesChange retitled =
        inEditor([](EventEditorModel& m) { m.summary = QStringLiteral("Team sync"); });
    const SeriesChange realerted = inEditor([](EventEditorModel& m) { m.alert = EventAlert::minutes(30); });
    const SeriesChange hourLater = anHourLater();
    const SeriesChange longer =
        byDrag([](AppState& state, const CalendarEvent& shown) { return state.resizeEventEnd(shown, 30); });
    const SeriesChange nextDay = droppedDaysLater(1);
    const QDate eleventh(2024, 3, 11);
    const struct {
        const char* name;
        QJsonObject occurrence;
        RepeatScope scope;
        SeriesChange change;
        QString series;       // the series, or the later half of a split
        QDate occurrenceDay;  // where the changed occurrence shows afterwards
        QString changed;      // that occurrence as Google holds it
    } rows[] = {
        {"all events: the title", kLongerInRoomB, RepeatScope::allEvents, retitled,
         "Team sync | Room A | Weekly round of the team | 03-04 10:00-11:00 | 15", eleventh,
         "Team sync | Room B | this week only | 03-11 10:00-12:00 | 60"},
        {"all events: the alert shown", kLongerInRoomB, RepeatScope::allEvents, realerted,
         "Team meeting | Room A | Weekly round of the team | 03-04 10:00-11:00 | 30", eleventh,
         "Team meeting | Room B | this week only | 03-11 10:00-12:00 | 30"},
        {"all events: dragged an hour later", kLongerInRoomB, RepeatScope::allEvents, hourLater,
         "Team meeting | Room A | Weekly round of the team | 03-04 11:00-12:00 | 15", eleventh,
         "Team meeting | Room B | this week only | 03-11 11:00-13:00 | 60"},
        {"all events: its end dragged half an hour later", kLongerInRoomB, RepeatScope::allEvents, longer,
         "Team meeting | Room A | Weekly round of the team | 03-04 10:00-12:30 | 15", eleventh,
         "Team meeting | Room B | this week only | 03-11 10:00-12:30 | 60"},
        {"all events: an all-day occurrence retitled", kAllDay, RepeatScope::allEvents, retitled,
         "Team sync | Room A | Weekly round of the team | 03-04 10:00-11:00 | 15", eleventh,
         "Team sync | Room A | Weekly round of the team | 03-11 all day | 15"},
        {"all events: an all-day occurrence dropped a day later", kAllDay, RepeatScope::allEvents, nextDay,
         "Team meeting | Room A | Weekly round of the team | 03-05 10:00-11:00 | 15", QDate(2024, 3, 12),
         "Team meeting | Room A | Weekly round of the team | 03-12 all day | 15"},
        {"following: the title", kLongerInRoomB, RepeatScope::thisAndFollowing, retitled,
         "Team sync | Room A | Weekly round of the team | 03-11 10:00-11:00 | 15", eleventh,
         "Team sync | Room B | this week only | 03-11 10:00-12:00 | 60"},
        {"following: the alert shown", kLongerInRoomB, RepeatScope::thisAndFollowing, realerted,
         "Team meeting | Room A | Weekly round of the team | 03-11 10:00-11:00 | 30", eleventh,
         "Team meeting | Room B | this week only | 03-11 10:00-12:00 | 30"},
        {"following: dragged an hour later", kLongerInRoomB, RepeatScope::thisAndFollowing, hourLater,
         "Team meeting | Room A | Weekly round of the team | 03-11 11:00-12:00 | 15", eleventh,
         "Team meeting | Room B | this week only | 03-11 11:00-13:00 | 60"},
        {"following: an all-day occurrence retitled", kAllDay, RepeatScope::thisAndFollowing, retitled,
         "Team sync | Room A | Weekly round of the team | 03-11 10:00-11:00 | 15", eleventh,
         "Team sync | Room A | Weekly round of the team | 03-11 all day | 15"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clearServer();
        auto state = stateOver(kTeamSeries, {row.occurrence});
        ASSERT_EQ(shownCount(*state), 6);
        const std::optional<CalendarEvent> shown = shownOn(*state, eleventh);
        ASSERT_TRUE(shown.has_value());

        row.change(*state, *shown, row.scope);
        EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
        const QList<QJsonObject> series = liveSeries();
        if (row.scope == RepeatScope::allEvents) {
            ASSERT_EQ(series.size(), 1);
        } else {
            ASSERT_EQ(series.size(), 2) << "split in two";
            EXPECT_EQ(series.first().value("recurrence").toArray(),
                      QJsonArray{"RRULE:FREQ=WEEKLY;UNTIL=20240311T005959Z"});
        }
        EXPECT_EQ(describe(series.last()), row.series);
        EXPECT_EQ(storedOn(*state, row.occurrenceDay), row.changed);
        EXPECT_EQ(shownCount(*state), 6) << "one a week, none lost or doubled";
    }
}

// Made all-day in the editor (or timed again) for all events, from an ordinary occurrence or from the one
// with values of its own, carries that occurrence's record as "This and following" does: its values go to
// its occurrence in the changed series, its old record is removed and not changed, and no day shows
// twice. Either way Google lists records whose starts the series no longer makes.
TEST_F(GoogleSeriesOwnValuesTest, MadeAllDayForAllEventsEachOccurrenceKeepsItsOwnRecordOnce) {
    const SeriesChange allDay = inEditor([](EventEditorModel& m) { m.editAllDay(true); });
    const QDate eleventh(2024, 3, 11);
    const struct {
        const char* name;
        QDate from;
        RepeatScope scope;
        QString changed;  // the occurrence of the 11th as Google holds it afterwards
    } rows[] = {
        {"all events, from the first", QDate(2024, 3, 4), RepeatScope::allEvents,
         "Team meeting | Room B | this week only | 03-11 10:00-12:00 | 60"},
        {"following, from the first", QDate(2024, 3, 4), RepeatScope::thisAndFollowing,
         "Team meeting | Room B | this week only | 03-11 10:00-12:00 | 60"},
        {"all events, from the occurrence itself", eleventh, RepeatScope::allEvents,
         "Team meeting | Room B | this week only | 03-11 all day | 60"},
        {"following, from the occurrence itself", eleventh, RepeatScope::thisAndFollowing,
         "Team meeting | Room B | this week only | 03-11 all day | 60"},
    };
    for (const OrphanListing& mode : kOrphanListings) {
        SCOPED_TRACE(mode.name);
        m_google.setOrphanedExceptions(mode.orphans);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            clearServer();
            auto state = stateOver(kTeamSeries, {kLongerInRoomB});
            const std::optional<CalendarEvent> shown = shownOn(*state, row.from);
            const std::optional<CalendarEvent> own = shownOn(*state, eleventh);
            ASSERT_TRUE(shown.has_value() && own.has_value());

            allDay(*state, *shown, row.scope);
            EXPECT_EQ(state->errorMessage.value().value_or(QString()), QString());
            const std::optional<QJsonObject> oldRecord = m_google.event(kA, kA, own->id);
            EXPECT_TRUE(!oldRecord || fake_google::isCancelled(*oldRecord)) << "the old record is removed";
            const QDate firstDay = row.scope == RepeatScope::allEvents ? QDate(2024, 3, 4) : row.from;
            EXPECT_EQ(describe(liveSeries().last()).section(" | ", 3, 3),
                      firstDay.toString("MM-dd") + " all day");
            awaitTask(state->refresh(true));
            EXPECT_EQ(storedOn(*state, eleventh), row.changed);
            expectOneAWeek(*state);
        }
    }
}

// The same the other way: an all-day series made timed for all events (or from its first occurrence on)
// carries the record of its occurrence in Room B to that occurrence's time on its day, and removes it.
// Made timed by the editor's switch alone, the series' time is midnight: the moment of the old record's
// day, which names another occurrence all the same (a day, not a time). Made all-day and timed again for
// all events, the same: Room B is held once, under the start the series makes. Also when Room B's place is
// answered 503 at the change and written by the syncs.
TEST_F(GoogleSeriesOwnValuesTest, MadeTimedForAllEventsEachOccurrenceKeepsItsOwnRecordOnce) {
    QJsonObject allDaySeries = kTeamSeries;
    allDaySeries.insert("start", QJsonObject{{"date", "2024-03-04"}});
    allDaySeries.insert("end", QJsonObject{{"date", "2024-03-05"}});
    const QJsonObject inRoomB{{"originalStartTime", QJsonObject{{"date", "2024-03-11"}}},
                              {"location", "Room B"},
                              {"description", "this week only"}};
    const SeriesChange byTheSwitch = inEditor([](EventEditorModel& m) { m.editAllDay(false); });
    const SeriesChange allDay = inEditor([](EventEditorModel& m) { m.editAllDay(true); });
    const QDate eleventh(2024, 3, 11);
    const struct {
        const char* name;
        SeriesChange timed;
        QDate from;
        QString changed;         // the occurrence of the 11th as Google holds it afterwards
        const char* roomBPlace;  // its start in the timed series
    } ways[] = {
        {"at ten, from the first", timedAtTen(), QDate(2024, 3, 4),
         "Team meeting | Room B | this week only | 03-11 10:00-11:00 | 15", "20240311T010000Z"},
        {"by the switch alone, from the first", byTheSwitch, QDate(2024, 3, 4),
         "Team meeting | Room B | this week only | 03-11 00:00-00:00 | 15", "20240310T150000Z"},
        {"by the switch alone, from the occurrence itself", byTheSwitch, eleventh,
         "Team meeting | Room B | this week only | 03-11 00:00-00:00 | 15", "20240310T150000Z"},
    };
    for (const OrphanListing& mode : kOrphanListings) {
        SCOPED_TRACE(mode.name);
        m_google.setOrphanedExceptions(mode.orphans);
        for (const auto& way : ways) {
            SCOPED_TRACE(way.name);
            for (const RepeatScope scope : {RepeatScope::allEvents, RepeatScope::thisAndFollowing}) {
                for (const bool busy : {false, true}) {
                    if (busy && scope != RepeatScope::allEvents) {
                        continue;
                    }
                    SCOPED_TRACE(std::to_string(int(scope)) + (busy ? ", Room B's place busy" : ""));
                    clearServer();
                    auto state = stateOver(allDaySeries, {inRoomB});
                    const std::optional<CalendarEvent> from = shownOn(*state, way.from);
                    const std::optional<CalendarEvent> own = shownOn(*state, eleventh);
                    ASSERT_TRUE(from.has_value() && own.has_value());
                    if (busy) {
                        const QString place = "/calendars/a@example.com/events/" + *own->recurringEventId +
                                              "_" + way.roomBPlace;
                        m_google.failNext(GoogleRequestMatch::to("PATCH", place), 503);
                    }

                    way.timed(*state, *from, scope);
                    if (busy) {
                        EXPECT_EQ(
                            state->errorMessage.value().value_or(QString()),
                            "All events were changed. The rest of the change to these events will be written "
                            "at the next sync: “Team meeting” on Mon, Mar 11, 2024. Google is busy.");
                        state->errorMessage = std::nullopt;
                        awaitTask(state->refresh(true));
                        expectOneAWeek(*state);
                        awaitTask(state->syncIfStale(0));
                        awaitTask(state->syncIfStale(0));
                    }
                    EXPECT_EQ(state->errorMessage.value().value_or(QString()), QString());
                    const std::optional<QJsonObject> oldRecord = m_google.event(kA, kA, own->id);
                    EXPECT_TRUE(!oldRecord || fake_google::isCancelled(*oldRecord))
                        << "the old record is removed";
                    EXPECT_EQ(liveRecordsIn("Room B"), 1);
                    awaitTask(state->refresh(true));
                    EXPECT_EQ(storedOn(*state, eleventh), way.changed);
                    expectOneAWeek(*state);
                    if (scope != RepeatScope::allEvents || busy) {
                        continue;
                    }
                    // And again: all-day, then timed the same way.
                    allDay(*state, shownOn(*state, way.from).value(), RepeatScope::allEvents);
                    EXPECT_EQ(state->errorMessage.value().value_or(QString()), QString());
                    EXPECT_EQ(liveRecordsIn("Room B"), 1) << "all-day again";
                    awaitTask(state->refresh(true));
                    expectOneAWeek(*state);
                    way.timed(*state, shownOn(*state, way.from).value(), RepeatScope::allEvents);
                    EXPECT_EQ(state->errorMessage.value().value_or(QString()), QString());
                    EXPECT_EQ(liveRecordsIn("Room B"), 1) << "timed again";
                    awaitTask(state->refresh(true));
                    EXPECT_EQ(storedOn(*state, eleventh), way.changed);
                    expectOneAWeek(*state);
                }
            }
        }
    }
    m_google.setOrphanedExceptions(FakeGoogleServer::OrphanedExceptions::listed);
}

// Made all-day for all events and then timed again for all events, from the first occurrence or from the
// one in Room B: the record the first change removed under the old time stands for no deletion, so the
// series takes no exclusion for that day and nothing is reported; Room B keeps its occurrence once, and
// Google holds one live record of it, whichever listing Google gives.
TEST_F(GoogleSeriesOwnValuesTest, MadeAllDayAndTimedAgainEachOccurrenceKeepsItsOwnRecordOnce) {
    const SeriesChange allDay = inEditor([](EventEditorModel& m) { m.editAllDay(true); });
    const SeriesChange timed = timedAtTen();
    const QDate first(2024, 3, 4);
    const QDate eleventh(2024, 3, 11);
    const struct {
        const char* name;
        QDate allDayFrom;
        QDate timedFrom;
        QString changed;  // the occurrence of the 11th as Google holds it at the end
    } rows[] = {
        {"both from the first", first, first,
         "Team meeting | Room B | this week only | 03-11 10:00-12:00 | 60"},
        {"all-day from the first, timed from the 11th", first, eleventh,
         "Team meeting | Room B | this week only | 03-11 10:00-11:00 | 60"},
        {"both from the 11th", eleventh, eleventh,
         "Team meeting | Room B | this week only | 03-11 10:00-11:00 | 60"},
        // All-day with its series, it has no times of its own: it takes the series' again.
        {"all-day from the 11th, timed from the first", eleventh, first,
         "Team meeting | Room B | this week only | 03-11 10:00-11:00 | 60"},
    };
    for (const OrphanListing& mode : kOrphanListings) {
        SCOPED_TRACE(mode.name);
        m_google.setOrphanedExceptions(mode.orphans);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            clearServer();
            auto state = stateOver(kTeamSeries, {kLongerInRoomB});
            allDay(*state, shownOn(*state, row.allDayFrom).value(), RepeatScope::allEvents);
            EXPECT_EQ(state->errorMessage.value().value_or(QString()), QString());
            awaitTask(state->refresh(true));
            timed(*state, shownOn(*state, row.timedFrom).value(), RepeatScope::allEvents);
            EXPECT_EQ(state->errorMessage.value().value_or(QString()), QString());

            const QList<QJsonObject> series = liveSeries();
            ASSERT_EQ(series.size(), 1);
            EXPECT_EQ(series.first().value("recurrence").toArray(), QJsonArray{"RRULE:FREQ=WEEKLY;COUNT=6"})
                << "no day excluded";
            EXPECT_EQ(liveRecordsIn("Room B"), 1);
            awaitTask(state->refresh(true));
            EXPECT_EQ(storedOn(*state, eleventh), row.changed);
            expectOneAWeek(*state);
        }
    }
    m_google.setOrphanedExceptions(FakeGoogleServer::OrphanedExceptions::listed);
}

}  // namespace

}  // namespace google_series_own_values_test
