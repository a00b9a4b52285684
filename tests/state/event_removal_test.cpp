// Deleting, duplicating and replying through the state against the fake Google server and a real local
// store: what was sent, what the server holds, which Zoom meetings went, and the undo record left.
#include "event_changes_fixture.h"

#include "support/event_builder.h"
#include "support/fake_google_records.h"

namespace event_removal_test {

namespace {

// Drives an AppState against fake Google and Zoom services that keep what reaches them. Each test
// builds its state over the Work calendar, puts events in place either through the state or
// straight on the fake server, then awaits one change at a time. Events put straight on the server
// need a refresh before the state can find them. The request checks look only at what came after
// the latest mark(), so it has to be called just before the change under test. Results are then
// read from three sides: the requests sent, the server's record and the state's own reloaded
// events.
class EventRemovalTest : public EventChangesFixture {
protected:
    // Links of meetings made by the fake start with joinRoot, which is why the tests can look for
    // "zoom.us/j/" and a number in a description.
    EventRemovalTest() {
        m_work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
        m_zoom.joinRoot = QStringLiteral("https://us02web.zoom.us/j/");
    }

    // A new event in Work, with a Zoom meeting made for it when `zoom` is set.
    CalendarEvent created(AppState& state, const QString& summary, int day, bool zoom) {
        EventDraft draft = timedDraft(summary, tokyo(2024, 3, day, 10), tokyo(2024, 3, day, 11));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros work only in functions
        // returning void. If the insertion fails, the caller gets an empty event and later checks
        // fail too.
        EXPECT_TRUE(awaitTask(state.insertEvent(m_work, draft, zoom, false)));
        // Read back through the state by summary, so the result carries the server's id and the
        // description with the meeting link, which the draft lacks. Summaries therefore need to be
        // distinct within a test.
        return loaded(state, summary).value_or(CalendarEvent());
    }
    // A deleted event stays on the fake server with a cancelled mark, so this looks at the stored
    // record instead of expecting it to be gone.
    [[nodiscard]] bool cancelled(const QString& id) const {
        return fake_google::isCancelled(m_google.event(kA, kA, id).value_or(QJsonObject()));
    }

    CalendarInfo m_work;
};

TEST_F(EventRemovalTest, AZoomMeetingGoesOnlyWithTheEventItWasMadeForAndNoOtherUsesIt) {
    auto state = makeChangingState({m_work});
    state->zoomConfigured = true;

    // The original and its duplicate link to one meeting: neither deletion takes it.
    const CalendarEvent standup = created(*state, QStringLiteral("Standup"), 4, true);
    // The fake numbers its meetings upwards from here: Standup gets 8123456790, Review 8123456791
    // and Retro 8123456792. Invited is made without a meeting and takes no number.
    ASSERT_TRUE(standup.description->contains(QStringLiteral("zoom.us/j/8123456790")));
    ASSERT_TRUE(awaitTask(state->duplicateEvent(standup, 1)));
    // Both events are called Standup, so the start picks the copy: one day after 4 March at 10:00
    // is 5 March at 10:00.
    const CalendarEvent copy = loaded(*state, QStringLiteral("Standup"), tokyo(2024, 3, 5, 10)).value();
    mark();
    EXPECT_TRUE(awaitTask(state->deleteEvent(standup)));
    const QString path = "/calendars/a@example.com/events/" + standup.id;
    // The GET has to come before the DELETE, since the undo record keeps the event as the server
    // stored it.
    EXPECT_EQ(writesSinceMark(), (QStringList{"GET " + path, "DELETE " + path}));
    EXPECT_TRUE(cancelled(standup.id));
    const UndoAction::Deleted record = std::get<UndoAction::Deleted>(state->lastUndo.value()->change);
    EXPECT_EQ(record.event, standup);
    EXPECT_EQ(record.stored.value("id").toString(), standup.id) << "the event as stored, read first";
    // The original is gone by now, so no other event shares the meeting any more. What keeps it
    // from being deleted here is the missing mark alone.
    EXPECT_TRUE(awaitTask(state->deleteEvent(copy))) << "the copy never had the meeting's mark";
    EXPECT_TRUE(m_zoom.deleted.isEmpty());

    // A meeting of a colleague, linked in the notes without our mark, stays too.
    const CalendarEvent invited = created(*state, QStringLiteral("Invited"), 6, false);
    EventDraft withLink = draftFromEvent(invited);
    withLink.description = QStringLiteral("https://zoom.us/j/5550001111");
    // The zoom flag is false, so the link gets in purely as text typed into the notes.
    ASSERT_TRUE(
        awaitTask(state->updateEvent(invited, withLink, false, RepeatScope::thisEvent, false)).wroteAll());
    // Loaded again because `invited` still has the description from before the link was added, and
    // deleting that copy would not test the case.
    EXPECT_TRUE(awaitTask(state->deleteEvent(loaded(*state, QStringLiteral("Invited")).value())));
    EXPECT_TRUE(m_zoom.deleted.isEmpty());

    // Made for this event alone: deleted; a failure is only logged.
    const CalendarEvent review = created(*state, QStringLiteral("Review"), 7, true);
    EXPECT_TRUE(awaitTask(state->deleteEvent(review)));
    EXPECT_EQ(m_zoom.deleted, QStringList{"8123456791"});
    const CalendarEvent retro = created(*state, QStringLiteral("Retro"), 8, true);
    // Set only after Retro exists. The fake notes the number of a meeting even when its deletion
    // fails, so the list below grows to two, and the log line carries the second text of the
    // error.
    m_zoom.deleteFailure =
        std::make_exception_ptr(AppError(QStringLiteral("落ちた"), QStringLiteral("Zoom is down")));
    // Cleared first, so that the check below can only see an error raised by this deletion.
    state->errorMessage = std::nullopt;
    EXPECT_TRUE(awaitTask(state->deleteEvent(retro)));
    EXPECT_TRUE(cancelled(retro.id));
    EXPECT_EQ(m_zoom.deleted, (QStringList{"8123456791", "8123456792"}));
    EXPECT_EQ(linesStartingWith(QStringLiteral("zoom: ")),
              QStringList{"zoom: 会議 8123456792 を消せませんでした: Zoom is down"});
    EXPECT_FALSE(state->errorMessage->has_value());

    // With Zoom not connected no meeting goes.
    const CalendarEvent plain = created(*state, QStringLiteral("Plain"), 9, true);
    // Switched off after the event was made, so Plain does carry a meeting of its own and only the
    // setting can hold its deletion back.
    state->zoomConfigured = false;
    mark();
    EXPECT_TRUE(awaitTask(state->deleteEvent(plain)));
    EXPECT_EQ(writesSinceMark(), (QStringList{"GET /calendars/a@example.com/events/" + plain.id,
                                              "DELETE /calendars/a@example.com/events/" + plain.id}))
        << "read for undo only";
    // Still just Review's and Retro's. An attempt on Plain's meeting would show up as a third
    // entry, even though the fake is still set to fail.
    EXPECT_EQ(m_zoom.deleted.size(), 2);
}

TEST_F(EventRemovalTest, AFailedDeletionChangesNothingAndUndoBringsTheEventBack) {
    auto state = makeChangingState({m_work});
    const CalendarEvent call = created(*state, QStringLiteral("Call"), 4, false);
    // Taken after the creation, so that the comparison below shows the failed deletion neither
    // replaced nor cleared the undo record that was there.
    const std::optional<UndoAction> before = state->lastUndo.value();
    // Only the next matching request fails, so the same deletion goes through when it is repeated
    // further down.
    m_google.failNext(GoogleRequestMatch::to("DELETE", "/calendars/a@example.com/events/" + call.id), 403);
    mark();
    EXPECT_FALSE(awaitTask(state->deleteEvent(call)));
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral("Events in this calendar cannot be changed, so the change was not saved."));
    EXPECT_EQ(state->lastUndo.value(), before);
    // No listing request means the state did not reload its events after the failure.
    EXPECT_EQ(listingsSinceMark(), 0);

    EXPECT_TRUE(awaitTask(state->deleteEvent(call)));
    EXPECT_FALSE(loaded(*state, QStringLiteral("Call")).has_value());
    EXPECT_TRUE(awaitTask(state->undo()));
    EXPECT_EQ(loaded(*state, QStringLiteral("Call"))->start, call.start);

    // A local event: gone from the store, and undo brings it back.
    const CalendarInfo local = grantedLocalCalendar();
    // The state was made with Work alone, so the local calendar has to be added to its list before
    // events are put there.
    state->calendars = QList<CalendarInfo>{m_work, local};
    EventDraft draft = draftFromEvent(call);
    draft.summary = QStringLiteral("Gym");
    ASSERT_TRUE(awaitTask(state->insertEvent(local, draft, false, false)));
    EXPECT_TRUE(awaitTask(state->deleteEvent(loaded(*state, QStringLiteral("Gym")).value())));
    EXPECT_FALSE(loaded(*state, QStringLiteral("Gym")).has_value());
    EXPECT_TRUE(awaitTask(state->undo()));
    EXPECT_TRUE(loaded(*state, QStringLiteral("Gym")).has_value());
}

TEST_F(EventRemovalTest, DuplicatesAreSingleEventsOfTheSameLengthInTheEventsCalendar) {
    // The end date of an all-day event is exclusive, so 5 to 6 March is a single day. Seven days
    // later that becomes 12 to 13 March.
    const QString holiday = m_google.addEvent(kA, kA,
                                              QJsonObject{{"summary", "Holiday"},
                                                          {"start", QJsonObject{{"date", "2024-03-05"}}},
                                                          {"end", QJsonObject{{"date", "2024-03-06"}}}});
    // COUNT=2 gives exactly two occurrences, on 4 and 11 March at 09:00.
    addWeeklySeries(QStringLiteral("Asia/Tokyo"), QStringLiteral("2024-03-04T09:00:00"),
                    QStringLiteral("2024-03-04T09:30:00"), {"RRULE:FREQ=WEEKLY;COUNT=2"},
                    QJsonObject{{"attendees", QJsonArray{QJsonObject{{"email", "guest@example.com"}}}}});
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));

    mark();
    EXPECT_TRUE(awaitTask(state->duplicateEvent(loaded(*state, QStringLiteral("Holiday")).value(), 7)));
    EXPECT_EQ(writesSinceMark(), QStringList{"POST /calendars/a@example.com/events?sendUpdates=none"});
    QJsonObject body = bodiesSinceMark().first();
    EXPECT_EQ(body.value("start").toObject().value("date").toString(), QStringLiteral("2024-03-12"));
    EXPECT_EQ(body.value("end").toObject().value("date").toString(), QStringLiteral("2024-03-13"))
        << "one day, like the original";
    // The undo record has to name the new copy, as undoing with the original's id would hit the
    // wrong event.
    EXPECT_NE(holiday, std::get<UndoAction::Created>(state->lastUndo.value()->change).eventId);

    // The start is needed to get the second occurrence, since both have the same summary.
    const CalendarEvent occurrence = loaded(*state, QStringLiteral("Weekly"), tokyo(2024, 3, 11, 9)).value();
    mark();
    EXPECT_TRUE(awaitTask(state->duplicateEvent(occurrence, 0)));
    EXPECT_EQ(writesSinceMark(), QStringList{"POST /calendars/a@example.com/events?sendUpdates=none"})
        << "the guests are kept but not told";
    body = bodiesSinceMark().first();
    EXPECT_FALSE(body.contains("recurrence"));
    EXPECT_EQ(body.value("attendees").toArray().size(), 1);
    // An offset of 0 puts the copy at the time of its source, so 11 March appears twice. Had the
    // weekly rule been copied along, a further start on 18 March would follow.
    EXPECT_EQ(startsOf(*state, QStringLiteral("Weekly")),
              (QList<QDateTime>{tokyo(2024, 3, 4, 9), tokyo(2024, 3, 11, 9), tokyo(2024, 3, 11, 9)}));

    // An event whose calendar is not listed goes to the default calendar; without one, nowhere.
    CalendarEvent subscribed = occurrence;
    // This calendar id is not in the state's list, so the copy cannot go back to where the event
    // came from. Work is the only calendar left to take it.
    subscribed.calendarId = QStringLiteral("sub::feed");
    subscribed.accountEmail = QStringLiteral("subscription");
    subscribed.summary = QStringLiteral("Feed");
    EXPECT_TRUE(awaitTask(state->duplicateEvent(subscribed, 0)));
    EXPECT_TRUE(loaded(*state, QStringLiteral("Feed")).has_value());
    state->calendars = QList<CalendarInfo>();
    mark();
    EXPECT_FALSE(awaitTask(state->duplicateEvent(subscribed, 0)));
    EXPECT_EQ(state->errorMessage.value(), QStringLiteral("The calendar to copy into was not found."));
    // m_mark is the request count at the last mark(), so equality rules out reads as well as
    // writes.
    EXPECT_EQ(m_google.requests().size(), m_mark);
}

TEST_F(EventRemovalTest, AReplyChangesOnlyTheUsersOwnEntryAndTellsTheGuests) {
    // The user's entry sits between two others and has no answer yet, so the checks by index below
    // show whether order and neighbours survive the reply.
    const QString id = m_google.addEvent(
        kA, kA,
        QJsonObject{
            {"summary", "Invite"},
            {"start", QJsonObject{{"dateTime", "2024-03-05T10:00:00+09:00"}}},
            {"end", QJsonObject{{"dateTime", "2024-03-05T11:00:00+09:00"}}},
            {"attendees", QJsonArray{QJsonObject{{"email", "boss@example.com"},
                                                 {"responseStatus", "accepted"},
                                                 {"displayName", "Boss"}},
                                     QJsonObject{{"email", kA}},
                                     QJsonObject{{"email", "peer@example.com"}, {"optional", true}}}}});
    const QString plain =
        addGoogleEvent(kA, kA, QStringLiteral("Solo"), tokyo(2024, 3, 6, 10), tokyo(2024, 3, 6, 11));
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));
    const std::optional<UndoAction> before = state->lastUndo.value();

    mark();
    EXPECT_TRUE(awaitTask(
        state->respondToEvent(loaded(*state, QStringLiteral("Invite")).value(), AttendeeResponse::accepted)));
    EXPECT_EQ(writesSinceMark(),
              QStringList{"PATCH /calendars/a@example.com/events/" + id + "?sendUpdates=all"});
    // Google replaces an array as a whole when it is patched, so the body must carry all three
    // guests, not just the changed one. Sending the user's entry alone would drop the other two.
    EXPECT_EQ(keysOf(bodiesSinceMark().first()), QStringList{"attendees"});
    const QJsonArray attendees = m_google.event(kA, kA, id)->value("attendees").toArray();
    ASSERT_EQ(attendees.size(), 3);
    EXPECT_EQ(attendees[0].toObject().value("responseStatus").toString(), QStringLiteral("accepted"));
    EXPECT_EQ(attendees[1].toObject().value("responseStatus").toString(), QStringLiteral("accepted"));
    EXPECT_EQ(attendees[2].toObject().value("responseStatus").toString(), QStringLiteral("needsAction"));
    // A field that the reply has no interest in must come through the rewritten list intact.
    EXPECT_TRUE(attendees[2].toObject().value("optional").toBool());
    EXPECT_EQ(loaded(*state, QStringLiteral("Invite"))->selfAttendee()->responseStatus,
              AttendeeResponse::accepted);
    // A reply leaves the undo record as it was, so undo still refers to whatever change came
    // before it.
    EXPECT_EQ(state->lastUndo.value(), before);

    mark();
    // Solo was added without guests, so there is no entry to answer for, and the call reports
    // failure before any request.
    EXPECT_FALSE(awaitTask(
        state->respondToEvent(loaded(*state, QStringLiteral("Solo")).value(), AttendeeResponse::declined)));
    EXPECT_EQ(m_google.requests().size(), m_mark) << "no entry of the user: nothing sent";
    EXPECT_TRUE(m_google.event(kA, kA, plain).has_value());
}

}  // namespace

}  // namespace event_removal_test
