// Drags of the time grid and drops of the month view, written through the state to the fake Google
// server and a real local store: where the event is stored afterwards, what is shown while the write
// runs and after it fails, and the parked move of a repeating event.
#include "event_changes_fixture.h"

#include "foundation/app_time_zone.h"
#include "support/event_builder.h"

#include <QSaveFile>

#include <functional>

namespace drag_moves_test {

namespace {

// Plays drag and drop gestures against an AppState and compares what it shows, what the calendar
// store then holds and which requests went out. A test sets the clock, puts events in the store,
// builds the state and refreshes it, then picks its event with loaded(). mark() comes after that
// setup, so the request counts hold the gesture's own traffic alone. A gesture on a single event
// is written at once; one on a repeating event is parked in pendingDragMove until a commit or a
// cancel.
class DragMovesTest : public EventChangesFixture {
protected:
    // The clock in the days before the change of `zone`'s clocks, the application in that zone.
    void useZone(const char* zone, int month) {
        // Noon UTC on the 1st lies before both changes used here: 30 March in Berlin and 2
        // November in New York, where it is 08:00 on 1 November, 18 hours before the clocks go
        // back.
        m_clock.set(QDateTime(QDate(2025, month, 1), QTime(12, 0), Qt::UTC));
        setAppTimeZone(QString::fromLatin1(zone));
    }
    static QDateTime at(const char* zone, int month, int day, int hour, int minute = 0) {
        return wallTime(zone, 2025, month, day, hour, minute);
    }
    // A missing event, or a timed one, which has "dateTime" in place of "date", gives two empty
    // strings, so a wrong write fails the comparison and does not crash the test.
    [[nodiscard]] std::pair<QString, QString> storedDates(const QString& id) const {
        const QJsonObject stored = m_google.event(kA, kA, id).value_or(QJsonObject());
        return {stored.value("start").toObject().value("date").toString(),
                stored.value("end").toObject().value("date").toString()};
    }
    // A weekly series on Mondays at 09:00 Tokyo time from 3 March 2025, loaded.
    std::unique_ptr<AppState> stateWithSeries(const CalendarInfo& work) {
        // Midnight UTC is 09:00 on 1 March in Tokyo, two days before the first occurrence. COUNT=4
        // then gives 3, 10, 17 and 24 March.
        m_clock.set(QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::UTC));
        m_seriesId = addWeeklySeries(QStringLiteral("Asia/Tokyo"), QStringLiteral("2025-03-03T09:00:00"),
                                     QStringLiteral("2025-03-03T10:00:00"), {"RRULE:FREQ=WEEKLY;COUNT=4"});
        auto state = makeChangingState({work});
        // The occurrences come into the state with this refresh; loaded() and startsOf() would
        // find none of them before it.
        awaitTask(state->refresh(true));
        return state;
    }
    // Empty until stateWithSeries() has run. It is the id of the stored series, needed for the
    // address of an "all events" write; a single occurrence is written under its own id.
    QString m_seriesId;
};

TEST_F(DragMovesTest, GesturesLandOnTheClockTimesTheGridShowsAcrossDaylightSavingChanges) {
    using Gesture = std::function<QCoro::Task<bool>(AppState&, const CalendarEvent&)>;
    // One gesture with the times before and after it. The name is also the title of the event, by
    // which the loop finds it again, so two rows must not share one.
    struct Case {
        const char* name;
        const char* zone;
        int month;
        QDateTime start;
        QDateTime end;
        // Returns the running write instead of waiting for it, so that the loop can look at the
        // state in between. moveEventBy() takes minutes first and days second: (e, 60, 1) is one
        // hour and one day.
        Gesture gesture;
        // An edge dragged past the other one stops a quarter of an hour short of it. The end 01:30
        // less 120 minutes would be before the start at 00:30, so it becomes 00:45; the start
        // 01:00 plus 240 minutes would be 05:00, so it becomes 03:45 before the end at 04:00.
        QDateTime newStart;
        QDateTime newEnd;
    };
    const char* berlin = "Europe/Berlin";   // clocks go forward at 02:00 on 30 March 2025
    const char* york = "America/New_York";  // and back at 02:00 on 2 November 2025
    // Gestures count on the wall clock, not in elapsed time. From 10:00 on 29 March to 10:00 on 30
    // March is 23 hours in Berlin, so adding 24 hours would show 11:00. Two hours down from 01:00
    // is 03:00 though one hour passes, and in New York 00:30 becomes 02:30 though three pass. That
    // row's end is built with addSecs() because 01:00 comes twice that night, and the first one is
    // meant: the event lasts 30 minutes and still does at 02:30.
    const QList<Case> cases{
        {"a day over the spring change", berlin, 3, at(berlin, 3, 29, 10), at(berlin, 3, 29, 11),
         [](AppState& s, const CalendarEvent& e) { return s.moveEventBy(e, 0, 1); }, at(berlin, 3, 30, 10),
         at(berlin, 3, 30, 11)},
        {"two hours down over the skipped hour", berlin, 3, at(berlin, 3, 30, 1), at(berlin, 3, 30, 1, 30),
         [](AppState& s, const CalendarEvent& e) { return s.moveEventBy(e, 120, 0); }, at(berlin, 3, 30, 3),
         at(berlin, 3, 30, 3, 30)},
        {"a day and an hour over the autumn change", york, 11, at(york, 11, 1, 9), at(york, 11, 1, 10),
         [](AppState& s, const CalendarEvent& e) { return s.moveEventBy(e, 60, 1); }, at(york, 11, 2, 10),
         at(york, 11, 2, 11)},
        {"two hours down over the repeated hour", york, 11, at(york, 11, 2, 0, 30),
         at(york, 11, 2, 0, 30).addSecs(1800),
         [](AppState& s, const CalendarEvent& e) { return s.moveEventBy(e, 120, 0); }, at(york, 11, 2, 2, 30),
         at(york, 11, 2, 3)},
        {"the bottom edge up past the start", york, 11, at(york, 11, 2, 0, 30), at(york, 11, 2, 1, 30),
         [](AppState& s, const CalendarEvent& e) { return s.resizeEventEnd(e, -120); },
         at(york, 11, 2, 0, 30), at(york, 11, 2, 0, 45)},
        {"the top edge down past the end", berlin, 3, at(berlin, 3, 30, 1), at(berlin, 3, 30, 4),
         [](AppState& s, const CalendarEvent& e) { return s.resizeEventStart(e, 240); },
         at(berlin, 3, 30, 3, 45), at(berlin, 3, 30, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useZone(c.zone, c.month);
        const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
        const QString id = addGoogleEvent(kA, kA, QString::fromLatin1(c.name), c.start, c.end);
        auto state = makeChangingState({work});
        awaitTask(state->refresh(true));
        const CalendarEvent event = loaded(*state, QString::fromLatin1(c.name)).value();

        mark();
        // A QCoro task starts running when it is called and returns at its first wait. The new
        // times must be in the state by then, which is why the next lines read it before awaiting
        // the write.
        QCoro::Task<bool> write = c.gesture(*state, event);
        const CalendarEvent shown = loaded(*state, QString::fromLatin1(c.name)).value();
        EXPECT_EQ(std::make_pair(shown.start, shown.end), std::make_pair(c.newStart, c.newEnd))
            << "shown before the server answers";
        EXPECT_TRUE(awaitTask(std::move(write)));
        EXPECT_EQ(storedTimes(id), std::make_pair(c.newStart, c.newEnd));
        // Exactly one request: a single event is patched without being read first, and
        // sendUpdates=none asks Google to send guests no mail about the drag.
        EXPECT_EQ(writesSinceMark(),
                  QStringList{"PATCH /calendars/a@example.com/events/" + id + "?sendUpdates=none"});
        // A PATCH leaves fields it does not name as they are, so a body with only the two times
        // cannot overwrite a title or a guest list with the copy held here.
        EXPECT_EQ(keysOf(bodiesSinceMark().first()), (QStringList{"end", "start"}));
        // Read again after the write, since what replaces the early display has to show the same
        // times.
        const CalendarEvent reloaded = loaded(*state, QString::fromLatin1(c.name)).value();
        EXPECT_EQ(std::make_pair(reloaded.start, reloaded.end), std::make_pair(c.newStart, c.newEnd));
    }
}

// False here means that nothing was written, not that something failed. The whole event list is
// compared at the end, so a block that moves on the screen without a write would be noticed too.
TEST_F(DragMovesTest, GesturesThatChangeNothingSendNothing) {
    useZone("Asia/Tokyo", 3);
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    addGoogleEvent(kA, kA, QStringLiteral("Call"), tokyo(2025, 3, 5, 10), tokyo(2025, 3, 5, 11));
    m_google.addEvent(kA, kA,
                      QJsonObject{{"summary", "Holiday"},
                                  {"start", QJsonObject{{"date", "2025-03-06"}}},
                                  {"end", QJsonObject{{"date", "2025-03-07"}}}});
    auto state = makeChangingState({work});
    awaitTask(state->refresh(true));
    const CalendarEvent call = loaded(*state, QStringLiteral("Call")).value();
    const CalendarEvent holiday = loaded(*state, QStringLiteral("Holiday")).value();
    const QList<CalendarEvent> before = state->events.value();

    mark();
    EXPECT_FALSE(awaitTask(state->moveEventBy(call, 0, 0)));
    EXPECT_FALSE(awaitTask(state->resizeEventEnd(call, 0)));
    EXPECT_FALSE(awaitTask(state->resizeEventStart(call, 0)));
    // The day in this gesture does not count either: a grid move of an all-day event is dropped as
    // a whole, not reduced to its whole days.
    EXPECT_FALSE(awaitTask(state->moveEventBy(holiday, 60, 1))) << "all-day events stay off the grid";
    EXPECT_FALSE(awaitTask(state->resizeEventEnd(holiday, 60)));
    // The drop is at 23:00 and the call at 10:00, but a month drop compares days, so the same day
    // means no change.
    EXPECT_FALSE(awaitTask(state->moveEventToDay(call, tokyo(2025, 3, 5, 23)))) << "its own day";
    EXPECT_FALSE(awaitTask(state->commitPendingDragMove(RepeatScope::allEvents))) << "nothing parked";
    // Counts all requests and not just writes, so a needless read or listing would fail here as
    // well.
    EXPECT_EQ(m_google.requests().size(), m_mark);
    EXPECT_EQ(state->events.value(), before);

    EXPECT_EQ(state->eventForKey(call.eventKey()), call);
    // An unknown key gives an empty result. The account and the calendar in this key exist; just
    // the event does not.
    EXPECT_FALSE(state->eventForKey(QStringLiteral("a@example.com::a@example.com::gone")).has_value());
}

TEST_F(DragMovesTest, AMonthDropMovesAnAllDayEventByWholeDays) {
    useZone("Europe/Berlin", 3);
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    // Monday and Tuesday, dropped on Saturday 29 March: the new span runs over the change of the clocks.
    const QString id = m_google.addEvent(kA, kA,
                                         QJsonObject{{"summary", "Fair"},
                                                     {"start", QJsonObject{{"date", "2025-03-24"}}},
                                                     {"end", QJsonObject{{"date", "2025-03-26"}}}});
    addGoogleEvent(kA, kA, QStringLiteral("Dinner"), at("Europe/Berlin", 3, 28, 19),
                   at("Europe/Berlin", 3, 28, 21));
    auto state = makeChangingState({work});
    awaitTask(state->refresh(true));
    const std::optional<CalendarEvent> fair = state->eventForKey(loaded(*state, "Fair")->eventKey());
    ASSERT_TRUE(fair.has_value());

    mark();
    // Only the day of the drop matters for an all-day event: 15:00 is ignored and the event starts
    // at midnight.
    QCoro::Task<bool> write = state->moveEventToDay(*fair, at("Europe/Berlin", 3, 29, 15));
    const CalendarEvent shown = loaded(*state, QStringLiteral("Fair")).value();
    EXPECT_EQ(shown.start, at("Europe/Berlin", 3, 29, 0));
    // The event covers two days, 24 and 25 March, with the exclusive end on the 26th. Moved to the
    // 29th it ends on the 31st. As 30 March has 23 hours, adding 48 hours to the start would end
    // at 01:00 instead of midnight.
    EXPECT_EQ(shown.end, at("Europe/Berlin", 3, 31, 0)) << "the stored end is the day after the last";
    EXPECT_TRUE(awaitTask(std::move(write)));
    EXPECT_EQ(storedDates(id), std::make_pair(QStringLiteral("2025-03-29"), QStringLiteral("2025-03-31")));
    EXPECT_EQ(loaded(*state, QStringLiteral("Fair"))->start, at("Europe/Berlin", 3, 29, 0));

    // A timed event keeps its clock times over the change.
    const CalendarEvent dinner = loaded(*state, QStringLiteral("Dinner")).value();
    // The midnight of the drop does not become the start. Dinner goes from 19:00 on the 28th to
    // 19:00 on the 31st, 71 hours later because of the change between them.
    EXPECT_TRUE(awaitTask(state->moveEventToDay(dinner, at("Europe/Berlin", 3, 31, 0))));
    EXPECT_EQ(loaded(*state, QStringLiteral("Dinner"))->start, at("Europe/Berlin", 3, 31, 19));
    EXPECT_EQ(loaded(*state, QStringLiteral("Dinner"))->end, at("Europe/Berlin", 3, 31, 21));
}

// Moving an occurrence returns true once it is parked, although no request has gone out; the write
// comes with commitPendingDragMove() and the scope it is given.
TEST_F(DragMovesTest, ARepeatingEventWaitsForTheScopeShownAtItsNewTime) {
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    auto state = stateWithSeries(work);
    const CalendarEvent second = loaded(*state, QStringLiteral("Weekly"), tokyo(2025, 3, 10, 9)).value();
    const QList<QDateTime> stored = startsOf(*state, QStringLiteral("Weekly"));

    // Parked, shown, nothing written; a second drag of the same block counts from its stored time.
    mark();
    EXPECT_TRUE(awaitTask(state->moveEventBy(second, 60, 0)));
    const CalendarEvent shown = loaded(*state, QStringLiteral("Weekly"), tokyo(2025, 3, 10, 10)).value();
    // This drag starts from the block as shown at 10:00, so the two add up: 09:00 plus 60 minutes,
    // then 30 minutes and a day, is 10:30 on 11 March.
    EXPECT_TRUE(awaitTask(state->moveEventBy(shown, 30, 1)));
    EXPECT_EQ(m_google.requests().size(), m_mark);
    ASSERT_TRUE(state->pendingDragMove->has_value());
    // The parked event stays the occurrence with its stored times while the draft carries the new
    // ones. Putting the shown copy here would lose the first hour of the shift.
    EXPECT_EQ(state->pendingDragMove.value()->event, second);
    EXPECT_EQ(state->pendingDragMove.value()->draft.start, tokyo(2025, 3, 11, 10, 30));
    EXPECT_TRUE(loaded(*state, QStringLiteral("Weekly"), tokyo(2025, 3, 11, 10, 30)).has_value());

    // Cancel: the old time at once, nothing written.
    awaitTask(state->cancelPendingDragMove());
    EXPECT_FALSE(state->pendingDragMove->has_value());
    EXPECT_EQ(startsOf(*state, QStringLiteral("Weekly")), stored);
    EXPECT_TRUE(writesSinceMark().isEmpty());

    // Park again and answer "All events": the series moves by a day and an hour and a half.
    EXPECT_TRUE(awaitTask(state->moveEventBy(second, 90, 1)));
    EXPECT_TRUE(awaitTask(state->commitPendingDragMove(RepeatScope::allEvents)));
    EXPECT_FALSE(state->pendingDragMove->has_value());
    const QString series = "/calendars/a@example.com/events/" + m_seriesId;
    // The series is read before it is patched, under its own id and not that of the dragged
    // occurrence. The shift of one day and 90 minutes applies to its first start, 3 March 09:00,
    // which becomes 4 March 10:30.
    EXPECT_EQ(writesSinceMark(), (QStringList{"GET " + series, "PATCH " + series + "?sendUpdates=none"}));
    // The rule names no weekday, so all four occurrences follow the new start from Monday to
    // Tuesday.
    EXPECT_EQ(startsOf(*state, QStringLiteral("Weekly")),
              (QList<QDateTime>{tokyo(2025, 3, 4, 10, 30), tokyo(2025, 3, 11, 10, 30),
                                tokyo(2025, 3, 18, 10, 30), tokyo(2025, 3, 25, 10, 30)}));
}

TEST_F(DragMovesTest, AFailedWritePutsTheOldTimesBack) {
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    auto state = stateWithSeries(work);
    const QString id =
        addGoogleEvent(kA, kA, QStringLiteral("Call"), tokyo(2025, 3, 5, 10), tokyo(2025, 3, 5, 11));
    // The call was added after stateWithSeries() had loaded the calendar, so a second refresh is
    // needed to see it.
    awaitTask(state->refresh(true));
    const CalendarEvent call = loaded(*state, QStringLiteral("Call")).value();

    m_google.failNext(GoogleRequestMatch::to("PATCH", "/calendars/a@example.com/events/" + id), 500);
    mark();
    EXPECT_FALSE(awaitTask(state->resizeEventEnd(call, 45)));
    EXPECT_EQ(loaded(*state, QStringLiteral("Call")).value(), call);
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral("Google is busy, so the change was not saved. Please try again in a moment."));
    // The old times come back from what the state kept, without listing the calendar again.
    EXPECT_EQ(listingsSinceMark(), 0);

    // A parked move that fails when it is written.
    const CalendarEvent first = loaded(*state, QStringLiteral("Weekly"), tokyo(2025, 3, 3, 9)).value();
    EXPECT_TRUE(awaitTask(state->moveEventBy(first, -60, 0)));
    // With the scope "this event" the PATCH goes to the occurrence's own id. The failure is set up
    // after the parking, which succeeds because it sends nothing.
    m_google.failNext(GoogleRequestMatch::to("PATCH", "/calendars/a@example.com/events/" + first.id), 403);
    // Cleared so that the message checked below can only come from this second failure.
    state->errorMessage = std::nullopt;
    EXPECT_FALSE(awaitTask(state->commitPendingDragMove(RepeatScope::thisEvent)));
    EXPECT_EQ(loaded(*state, QStringLiteral("Weekly"), tokyo(2025, 3, 3, 9)), first);
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral("Events in this calendar cannot be changed, so the change was not saved."));
}

TEST_F(DragMovesTest, LocalEventsMoveInTheLocalStoreAndComeBackWhenTheStoreRefuses) {
    useZone("Europe/Berlin", 3);
    const CalendarInfo local = grantedLocalCalendar();
    auto state = makeChangingState({local});
    EventDraft draft =
        timedDraft(QStringLiteral("Gym"), at("Europe/Berlin", 3, 29, 18), at("Europe/Berlin", 3, 29, 19));
    ASSERT_TRUE(awaitTask(state->insertEvent(local, draft, false, false)));
    const CalendarEvent gym = loaded(*state, QStringLiteral("Gym")).value();

    // 18:00 on the 29th less 30 minutes and plus a day is 17:30 on the 30th: the wall clock rule
    // holds for the local store too, across the same change.
    EXPECT_TRUE(awaitTask(state->moveEventBy(gym, -30, 1)));
    const CalendarEvent moved = loaded(*state, QStringLiteral("Gym")).value();
    EXPECT_EQ(moved.start, at("Europe/Berlin", 3, 30, 17, 30)) << "reloaded from the store";
    EXPECT_EQ(moved.end, at("Europe/Berlin", 3, 30, 18, 30));

    // The event's file removed behind the store's back: the store says so and the block comes back.
    for (const QString& name : QDir(root() + QLatin1Char('/') + local.id).entryList({"*.ics"}, QDir::Files)) {
        ASSERT_TRUE(QFile::remove(root() + QLatin1Char('/') + local.id + QLatin1Char('/') + name));
    }
    EXPECT_FALSE(awaitTask(state->resizeEventStart(moved, 15)));
    // The block returns to the times of the last successful move, 17:30 to 18:30, not to those it
    // was created with.
    EXPECT_EQ(loaded(*state, QStringLiteral("Gym")).value(), moved);
    EXPECT_TRUE(state->errorMessage->has_value());
}

// A drag made on the copy shown before another program renamed the event and gave it a category: the drag
// moves the times it was made on, and the other program's title stays.
TEST_F(DragMovesTest, ADragKeepsWhatAnotherProgramWroteSinceTheEventWasShown) {
    const CalendarInfo local = grantedLocalCalendar();
    auto state = makeChangingState({local});
    ASSERT_TRUE(awaitTask(state->insertEvent(
        local, timedDraft(QStringLiteral("Gym"), tokyo(2024, 3, 5, 18), tokyo(2024, 3, 5, 19)), false,
        false)));
    // This copy is deliberately left stale: the file changes below and no refresh follows, so the
    // drag is made with the old title in hand.
    const CalendarEvent shown = loaded(*state, QStringLiteral("Gym")).value();

    const QString folder = root() + QLatin1Char('/') + local.id;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.ics")}, QDir::Files);
    ASSERT_EQ(names.size(), 1);
    QByteArray text = filesText(local.id);
    ASSERT_TRUE(text.contains("SUMMARY:Gym\r\n"));
    // The title is replaced and a line added in one step. The assertion before it matters, because
    // replace() does nothing when the text is not found and the test would then prove nothing.
    text.replace("SUMMARY:Gym\r\n", "SUMMARY:Gym with Ken\r\nCATEGORIES:Sport\r\n");
    // QSaveFile writes to a temporary file and puts it in place of the old one in commit(), so the
    // store cannot meet half a file.
    QSaveFile rewritten(folder + QLatin1Char('/') + names.first());
    ASSERT_TRUE(rewritten.open(QIODevice::WriteOnly));
    rewritten.write(text);
    ASSERT_TRUE(rewritten.commit());

    EXPECT_TRUE(awaitTask(state->moveEventBy(shown, 30, 0)));
    const QByteArray saved = filesText(local.id);
    EXPECT_TRUE(saved.contains("SUMMARY:Gym with Ken\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("CATEGORIES:Sport\r\n")) << saved.toStdString();
    // Looked up under the new title, which shows that the state took over the other program's
    // change with the reload. If it is not found, the default event makes the comparisons fail.
    const CalendarEvent moved = loaded(*state, QStringLiteral("Gym with Ken")).value_or(CalendarEvent());
    EXPECT_EQ(moved.start, tokyo(2024, 3, 5, 18, 30));
    EXPECT_EQ(moved.end, tokyo(2024, 3, 5, 19, 30));
}

}  // namespace

}  // namespace drag_moves_test
