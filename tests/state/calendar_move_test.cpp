// Saving an edited event into another calendar through the state: within one Google account, across
// accounts, between Google and a real local store and between local calendars, with the partial failures
// that leave the event in two places or in a calendar it was meant to leave.
#include "event_changes_fixture.h"

#include "platform/calendar_store_error.h"
#include "support/event_builder.h"
#include "support/fake_google_records.h"
#include "support/source_tree.h"

namespace calendar_move_test {

namespace {

// Drives moveEventToCalendar of the state against a fake Google server and a real local store, and
// checks where an edited event ends up. The usual path starts with editedEvent, which inserts an
// event through the state and hands back the loaded event with a draft under a changed title.
// mark() then draws a line in the request log, so that the checks after the move see its own
// requests and not those of the setup. Two views are compared afterwards: live() asks the fake
// server what it stores, placesOf() asks the state what it shows. The ending “ (moved)” in the
// title tells whether the edits arrived, apart from whether the event changed its calendar.
class CalendarMoveTest : public TwoAccountsFixture {
protected:
    // A loaded event of Work (of `calendar`'s store when given) and the draft the editor sends for it.
    std::pair<CalendarEvent, EventDraft> editedEvent(AppState& state, const QString& summary,
                                                     const std::optional<CalendarInfo>& calendar = {}) {
        // The event is inserted under the plain title and the draft is renamed afterwards. After a
        // move “Plan” therefore means that the old values are still there, “Plan (moved)” that the
        // draft was saved.
        EventDraft draft = timedDraft(summary, tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11));
        EXPECT_TRUE(awaitTask(state.insertEvent(calendar.value_or(m_work), draft, false, false)));
        // The event is taken as the state loaded it, because the move needs the id it was given on
        // insertion. value_or keeps a missing event from throwing here.
        const CalendarEvent event = loaded(state, summary).value_or(CalendarEvent());
        draft.summary = summary + QStringLiteral(" (moved)");
        return {event, draft};
    }
    [[nodiscard]] QList<QJsonObject> live(const QString& account, const QString& calendarId) const {
        QList<QJsonObject> found;
        // The stored list can hold cancelled events, so its length says nothing about a deletion.
        // After the filter an empty result means that no standing event is left in the calendar.
        for (const QJsonObject& event : m_google.storedEvents(account, calendarId)) {
            if (!fake_google::isCancelled(event)) {
                found.append(event);
            }
        }
        return found;
    }
    // Every loaded event with this title, as "calendar id: title".
    static QStringList placesOf(const AppState& state, const QString& summary) {
        QStringList places;
        for (const CalendarEvent& event : state.events.value()) {
            // Matching by prefix finds “Call” and “Call (moved)” alike, so a copy beside its
            // original gives two entries. Titles used within one test must therefore not begin
            // with one another.
            if (event.summary.startsWith(summary)) {
                places.append(event.calendarId + QStringLiteral(": ") + event.summary);
            }
        }
        return places;
    }
    // A second local calendar beside the first.
    CalendarInfo secondLocalCalendar(const QString& title) {
        // The first source of the store is used, so a test calls this after
        // grantedLocalCalendar(). The new calendar is then looked up by its title, which has to be
        // unique in the store.
        m_localService.createCalendar(title, m_localService.sources().value(0).id, QStringLiteral("#FF0000"));
        for (const CalendarInfo& calendar : awaitTask(m_localService.calendars())) {
            if (calendar.summary == title) {
                return calendar;
            }
        }
        // FAIL() and the ASSERT macros return without a value and do not compile in a function
        // that returns one. ADD_FAILURE records the failure and lets an empty calendar go back.
        ADD_FAILURE() << "no calendar " << title.toStdString();
        return {};
    }
};

TEST_F(CalendarMoveTest, RepeatingAndMirroredEventsAndReadOnlyTargetsAreRefused) {
    auto state = makeChangingState({m_work, m_team});
    const auto [event, draft] = editedEvent(*state, QStringLiteral("Plan"));
    // A copy of Team under the same id, while the state holds the writable one. The read-only
    // refusal therefore comes from the calendar passed in, not from the state's list.
    CalendarInfo readOnly = m_team;
    readOnly.isMutable = false;
    readOnly.summary = QStringLiteral("Holidays");
    CalendarEvent occurrence = event;
    // Each variant differs from the movable event in a single field, so the refusal can be put
    // down to that field.
    occurrence.recurringEventId = QStringLiteral("series");
    CalendarEvent mirrored = event;
    mirrored.mirrorGroup = QStringLiteral("G");
    // The insert in editedEvent may itself have left an undo record, so the refusals are checked
    // against the value before them and not against an empty one.
    const std::optional<UndoAction> before = state->lastUndo.value();

    mark();
    const QString cannot = QStringLiteral("This event cannot be moved to another calendar.");
    // Two reasons to refuse meet here, a repeating event and a read-only target. The message shows
    // which of them is tested first.
    EXPECT_EQ(awaitTask(state->moveEventToCalendar(occurrence, readOnly, draft, false, false)),
              EventWriteOutcome::nothing());
    EXPECT_EQ(state->errorMessage.value(), cannot) << "the repeating refusal comes first";
    EXPECT_EQ(awaitTask(state->moveEventToCalendar(mirrored, m_team, draft, false, false)),
              EventWriteOutcome::nothing());
    EXPECT_EQ(state->errorMessage.value(), cannot);
    EXPECT_EQ(awaitTask(state->moveEventToCalendar(event, readOnly, draft, false, false)),
              EventWriteOutcome::nothing());
    EXPECT_EQ(state->errorMessage.value(), QStringLiteral("“Holidays” is a read-only calendar."));
    // Compares the whole request count with the one kept by mark(), so a refused move may not even
    // read from the server.
    EXPECT_EQ(m_google.requests().size(), m_mark);
    EXPECT_EQ(state->lastUndo.value(), before);

    // Its own calendar: a plain update, which leaves its undo record.
    EXPECT_EQ(awaitTask(state->moveEventToCalendar(event, m_work, draft, false, false)),
              EventWriteOutcome::all());
    const QString path = "/calendars/a@example.com/events/" + event.id;
    EXPECT_EQ(writesSinceMark(), (QStringList{"PATCH " + path + "?sendUpdates=none"}));
    // The record holds the event before the change, the draft, and the etag that the server has
    // after the PATCH, which ties the undo to the version this update produced.
    EXPECT_EQ(state->lastUndo.value(),
              (UndoAction{UndoAction::Updated{event, draft,
                                              m_google.event(kA, kA, event.id)->value("etag").toString()}}));
}

TEST_F(CalendarMoveTest, WithinOneAccountGoogleMovesTheEventAndTheUpdateFollowsItThere) {
    auto state = makeChangingState({m_work, m_team});
    const auto [event, draft] = editedEvent(*state, QStringLiteral("Plan"));
    mark();
    // The last argument is true here and false in the other moves, yet both requests carry
    // sendUpdates=none, as the event has no guests.
    EXPECT_EQ(awaitTask(state->moveEventToCalendar(event, m_team, draft, false, true)),
              EventWriteOutcome::all());
    // Google's move keeps the event id, so the PATCH goes to the same id under the new calendar.
    // It has to come second: before the move there is nothing at this address.
    const QString moved = "/calendars/team@group.calendar.google.com/events/" + event.id;
    EXPECT_EQ(writesSinceMark(),
              (QStringList{"POST /calendars/a@example.com/events/" + event.id +
                               "/move?destination=team@group.calendar.google.com&sendUpdates=none",
                           "PATCH " + moved + "?sendUpdates=none"}))
        << "no guests: nobody is told";
    EXPECT_TRUE(live(kA, kA).isEmpty());
    EXPECT_EQ(live(kA, m_team.id).value(0).value("summary").toString(), QStringLiteral("Plan (moved)"));
    EXPECT_EQ(placesOf(*state, QStringLiteral("Plan")), QStringList{m_team.id + ": Plan (moved)"});
    // Unlike the plain update in the event's own calendar, a finished move leaves no undo record.
    EXPECT_FALSE(state->lastUndo->has_value());

    // Moved, but the update refused: shown where it now is, with its old values.
    const auto [second, secondDraft] = editedEvent(*state, QStringLiteral("Sync"));
    // The fault matches the address in Team, which the event has once the move is done. The POST
    // therefore succeeds and the failure falls between the two steps.
    m_google.failNext(
        GoogleRequestMatch::to("PATCH", "/calendars/team@group.calendar.google.com/events/" + second.id),
        500);
    mark();
    EXPECT_EQ(awaitTask(state->moveEventToCalendar(second, m_team, secondDraft, false, false)),
              EventWriteOutcome::part());
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral("The event was moved to “Team”, but the edits after it failed."));
    // The old title in the new calendar shows that the state loaded the event again after the
    // failed update, instead of showing the draft or the old place.
    EXPECT_EQ(placesOf(*state, QStringLiteral("Sync")), QStringList{m_team.id + ": Sync"});

    // The move refused: nothing else is sent and nothing reloaded.
    const auto [third, thirdDraft] = editedEvent(*state, QStringLiteral("Call"));
    m_google.failNext(GoogleRequestMatch::to("POST", "/calendars/a@example.com/events/" + third.id + "/move"),
                      403);
    mark();
    EXPECT_EQ(awaitTask(state->moveEventToCalendar(third, m_team, thirdDraft, false, false)),
              EventWriteOutcome::nothing());
    // The one write is the refused POST itself; a PATCH after it would make two.
    EXPECT_EQ(writesSinceMark().size(), 1);
    EXPECT_EQ(listingsSinceMark(), 0);
    // Plan and Sync already went to Team, so the one event left in Work is Call, which stayed.
    EXPECT_EQ(live(kA, kA).size(), 1);
}

TEST_F(CalendarMoveTest, AcrossAccountsAndStoresTheEventIsMadeAnewAndTheOriginalDeleted) {
    const CalendarInfo local = grantedLocalCalendar();
    auto state = makeChangingState({m_work, m_home, local});

    // Google to Google in another account: the copy with that account's token, the deletion with the
    // event's own.
    const auto [plan, planDraft] = editedEvent(*state, QStringLiteral("Plan"));
    mark();
    EXPECT_EQ(awaitTask(state->moveEventToCalendar(plan, m_home, planDraft, false, false)),
              EventWriteOutcome::all());
    // The copy is made before the original is deleted, so a failure between the two leaves the
    // event twice and not nowhere. The GET of the original comes before both.
    EXPECT_EQ(writesSinceMark(), (QStringList{"GET /calendars/a@example.com/events/" + plan.id,
                                              "POST /calendars/b@example.com/events?sendUpdates=none",
                                              "DELETE /calendars/a@example.com/events/" + plan.id}));
    EXPECT_EQ(live(kB, kB).value(0).value("summary").toString(), QStringLiteral("Plan (moved)"));
    EXPECT_TRUE(live(kA, kA).isEmpty());
    EXPECT_EQ(placesOf(*state, QStringLiteral("Plan")), QStringList{kB + ": Plan (moved)"});

    // The original refused to go: both are shown, and the message says so.
    const auto [call, callDraft] = editedEvent(*state, QStringLiteral("Call"));
    // When the DELETE is refused the copy already stands in Home, hence the outcome part() and a
    // message that names both halves.
    m_google.failNext(GoogleRequestMatch::to("DELETE", "/calendars/a@example.com/events/" + call.id), 403);
    EXPECT_EQ(awaitTask(state->moveEventToCalendar(call, m_home, callDraft, false, false)),
              EventWriteOutcome::part());
    EXPECT_EQ(
        state->errorMessage.value(),
        QStringLiteral("The event was added to “Home”, but the original could not be deleted: Events in "
                       "this calendar cannot be changed, so the change was not saved."));
    // Two entries: “Call” in Work and “Call (moved)” in Home.
    EXPECT_EQ(placesOf(*state, QStringLiteral("Call")).size(), 2);

    // Google to the local store, and back.
    const auto [gym, gymDraft] = editedEvent(*state, QStringLiteral("Gym"));
    mark();
    EXPECT_EQ(awaitTask(state->moveEventToCalendar(gym, local, gymDraft, false, false)),
              EventWriteOutcome::all());
    // The copy goes into the local store and sends nothing, so Google sees the read and the
    // deletion of the original alone.
    EXPECT_EQ(writesSinceMark(), (QStringList{"GET /calendars/a@example.com/events/" + gym.id,
                                              "DELETE /calendars/a@example.com/events/" + gym.id}));
    EXPECT_EQ(placesOf(*state, QStringLiteral("Gym")), QStringList{local.id + ": Gym (moved)"});
    const CalendarEvent localGym = loaded(*state, QStringLiteral("Gym (moved)")).value();
    // The way back starts from the event as loaded from the local store, with its local id, so
    // that the state treats the store as the place to delete from.
    EventDraft back = draftFromEvent(localGym);
    back.summary = QStringLiteral("Gym (back)");
    mark();
    EXPECT_EQ(awaitTask(state->moveEventToCalendar(localGym, m_work, back, false, false)),
              EventWriteOutcome::all());
    // Now the original is local: reading and deleting it makes no request, and the insert is all
    // that Google sees.
    EXPECT_EQ(writesSinceMark(), QStringList{"POST /calendars/a@example.com/events?sendUpdates=none"});
    EXPECT_EQ(placesOf(*state, QStringLiteral("Gym")), QStringList{kA + ": Gym (back)"});
    EXPECT_FALSE(state->lastUndo->has_value());
}

TEST_F(CalendarMoveTest, BetweenLocalCalendarsTheStoreMovesItAndAVanishedEventOrCalendarIsShown) {
    const CalendarInfo home = grantedLocalCalendar();
    const CalendarInfo gym = secondLocalCalendar(QStringLiteral("Gym"));
    auto state = makeChangingState({home, gym});
    const auto [run, runDraft] = editedEvent(*state, QStringLiteral("Run"), home);
    mark();
    EXPECT_EQ(awaitTask(state->moveEventToCalendar(run, gym, runDraft, false, false)),
              EventWriteOutcome::all());
    EXPECT_EQ(placesOf(*state, QStringLiteral("Run")), QStringList{gym.id + ": Run (moved)"});
    // Both calendars belong to the local store, so the move reaches Google with no write at all.
    EXPECT_TRUE(writesSinceMark().isEmpty());

    // The event vanished behind the store's back: the store's not-found error, nothing else.
    const auto [swim, swimDraft] = editedEvent(*state, QStringLiteral("Swim"), home);
    // A calendar is a folder named by its id, with its events as .ics files. Run has already moved
    // to Gym, so this takes Swim away on disk while the state still holds it as loaded.
    for (const QString& name : QDir(root() + QLatin1Char('/') + home.id).entryList({"*.ics"}, QDir::Files)) {
        ASSERT_TRUE(QFile::remove(root() + QLatin1Char('/') + home.id + QLatin1Char('/') + name));
    }
    mark();
    EXPECT_EQ(awaitTask(state->moveEventToCalendar(swim, gym, swimDraft, false, false)),
              EventWriteOutcome::nothing());
    // The expected text is made from the same error kind through errorDescription, so the test
    // pins which error is shown and not its wording.
    EXPECT_EQ(state->errorMessage.value(), errorDescription(std::make_exception_ptr(
                                               CalendarStoreError(CalendarStoreError::Kind::eventNotFound))));
    EXPECT_EQ(listingsSinceMark(), 0);

    // The target vanished: the new values are saved where the event is, which the reload shows.
    const auto [walk, walkDraft] = editedEvent(*state, QStringLiteral("Walk"), home);
    // The folder of the target goes after the state loaded its calendars, so Gym is still accepted
    // as a target and the store is the one to find it missing.
    ASSERT_TRUE(QDir(root() + QLatin1Char('/') + gym.id).removeRecursively());
    // Swim left a message behind; it is cleared so that the one checked below belongs to this
    // move.
    state->errorMessage = std::nullopt;
    // The reverse of the Sync case above: here the edits are saved and the change of calendar
    // fails, and the outcome is part() as well.
    EXPECT_EQ(awaitTask(state->moveEventToCalendar(walk, gym, walkDraft, false, false)),
              EventWriteOutcome::part());
    EXPECT_EQ(state->errorMessage.value(), errorDescription(std::make_exception_ptr(CalendarStoreError(
                                               CalendarStoreError::Kind::calendarNotFound))));
    EXPECT_EQ(placesOf(*state, QStringLiteral("Walk")), QStringList{home.id + ": Walk (moved)"});
}

// A local event of a file that is not UTF-8 cannot leave the file (the store never rewrites it): a move
// to Google is refused before the copy, which would otherwise stand beside the original. The event says
// so as loaded; one loaded before its file was replaced by such a file is refused when the file is seen.
TEST_F(CalendarMoveTest, ALocalEventOfAFileThatIsNotUtf8IsNotMovedAnywhere) {
    const CalendarInfo local = grantedLocalCalendar();
    const CalendarInfo gym = secondLocalCalendar(QStringLiteral("Gym"));
    QFile fixture(sourceTreePath(QStringLiteral("tests/platform/fixtures/shift_jis_events.ics")));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // The bytes are kept for the comparison at the end of each round, which has to show the file
    // untouched down to its encoding.
    const QByteArray bytes = fixture.readAll();
    // The file is put straight into the calendar's folder, past the store, and the refresh below
    // makes the state read it.
    const QString path = root() + QLatin1Char('/') + local.id + QStringLiteral("/shift_jis_events.ics");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    auto state = makeChangingState({m_work, local, gym});
    awaitTask(state->refresh(true));
    const std::optional<CalendarEvent> meeting = loaded(*state, QStringLiteral("会議"));
    ASSERT_TRUE(meeting);
    const QString shown = local.id + QStringLiteral("/shift_jis_events.ics");
    // The event carries the path as “calendar id/file name”, the same text that both refusals
    // quote.
    EXPECT_EQ(meeting->readOnlyFile, shown);
    CalendarEvent loadedBefore = *meeting;
    // Without the mark the event looks like one loaded while its file was still fine. The refusal
    // then has to come from looking at the file and not from the event.
    loadedBefore.readOnlyFile = std::nullopt;
    const std::pair<CalendarEvent, QString> cases[] = {
        {*meeting, QStringLiteral("“") + shown +
                       QStringLiteral("” is not a UTF-8 file, so this event cannot be changed.")},
        {loadedBefore,
         QStringLiteral("“") + shown +
             QStringLiteral("” is not a UTF-8 file, so the change was not saved and the file was "
                            "left as it is.")},
    };

    for (const auto& [event, refusal] : cases) {
        // Two events and two targets give four rounds. Work would need a copy on Google, Gym a
        // move within the store, and both have to be refused.
        for (const CalendarInfo& target : {m_work, gym}) {
            SCOPED_TRACE(target.summary.toStdString() + (event.readOnlyFile ? "" : ", loaded before"));
            // Both targets expect the same text for an event, so a message left from the round
            // before would hide a missing one.
            state->errorMessage = std::nullopt;
            mark();
            EventDraft draft = draftFromEvent(event);
            EXPECT_EQ(awaitTask(state->moveEventToCalendar(event, target, draft, false, false)),
                      EventWriteOutcome::nothing());
            EXPECT_EQ(state->errorMessage.value(), refusal);
            EXPECT_TRUE(writesSinceMark().isEmpty());
            EXPECT_TRUE(live(kA, kA).isEmpty()) << "no copy on Google";
            QFile after(path);
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_EQ(after.readAll(), bytes);
            EXPECT_EQ(placesOf(*state, QStringLiteral("会議")),
                      QStringList{local.id + QStringLiteral(": 会議")});
        }
    }
}

}  // namespace

}  // namespace calendar_move_test
