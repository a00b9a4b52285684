// Saving and deleting in the editor: the questions asked first, the one change handed to the state,
// travel time after a new event, and whether the editor closes: only once something was written.
#include "event_editor_fixture.h"

namespace event_editor_saving_test {

namespace {

using Action = EditorDialog::Action;

class EventEditorSavingTest : public EventEditorFixture {
protected:
    // Runs a button of a dialog to its end.
    static void press(EventEditorModel& model, Action action) { awaitTask(model.perform(action)); }

    // Runs the action, lets pending events finish and reports whether the editor asked to close.
    // The spy must exist before the action, or an immediate request would be missed. Exactly one
    // request counts, so an editor that asks twice fails as well.
    static bool closes(EventEditorModel& model, const std::function<void()>& act) {
        QSignalSpy dismissed(&model, &EventEditorModel::dismissRequested);
        act();
        drainEvents();
        return dismissed.size() == 1;
    }
};

TEST_F(EventEditorSavingTest, ANewEventIsCreatedAtOnceWithoutGuestsAndAfterTheQuestionWithThem) {
    const auto model = openNew();
    model->summary = QStringLiteral("Plan");
    // The choices go in with Home first but come out with Team first. QMap walks its keys in
    // sorted order, so the order of insertion has no effect on the targets.
    model->mirrorSelections =
        QMap<QString, bool>{{m_home.calendarKey(), true}, {m_team.calendarKey(), false}};
    EXPECT_TRUE(closes(*model, [&] { model->requestSave(); }));
    ASSERT_EQ(m_actions.operations(), QStringList{"create"});
    // A reference into the recorder's list, valid until the calls are cleared in the loop below.
    const RecordingEditorActions::Call& created = m_actions.calls.first();
    EXPECT_EQ(created.calendar, m_work);
    EXPECT_EQ(created.draft->summary, QStringLiteral("Plan"));
    EXPECT_FALSE(created.notifyGuests);
    EXPECT_EQ(created.targets,
              (QList<MirrorPlanner::Target>{{m_team.calendarKey(), false}, {m_home.calendarKey(), true}}))
        << "ordered by calendar key, private flag kept";
    EXPECT_FALSE(model->saving.value());

    struct Case {
        Action answer;
        QStringList operations;
        bool notified;
    };
    // Each row is one answer to the invitation question. Both saving answers create the event and
    // differ only in notifyGuests, while cancelling must write nothing.
    for (const Case& c :
         {Case{Action::sendInvitations, {"create"}, true},
          Case{Action::saveWithoutSending, {"create"}, false}, Case{Action::cancel, {}, false}}) {
        m_actions.calls.clear();
        // Every answer gets a new editor, so no question or flag left by the previous answer can
        // affect this one.
        const auto invited = openNew();
        invited->attendees = QList<Attendee>{guest(QStringLiteral("ken@example.com"))};
        invited->requestSave();
        EXPECT_TRUE(invited->showInviteConfirm.value());
        EXPECT_TRUE(m_actions.calls.isEmpty()) << "the question comes first";
        press(*invited, c.answer);
        EXPECT_FALSE(invited->showInviteConfirm.value());
        EXPECT_EQ(m_actions.operations(), c.operations);
        // Cancelling records no call, so there is no first entry to read in that row.
        if (!c.operations.isEmpty()) {
            EXPECT_EQ(m_actions.calls.first().notifyGuests, c.notified);
        }
        // Matters most after cancelling: a saving flag left on would block the next attempt to
        // save.
        EXPECT_FALSE(invited->saving.value());
    }

    // A local calendar sends no invitations: nothing to ask.
    m_actions.calls.clear();
    const auto local = openNew();
    // The guest list is the same as above and only the target differs, so the calendar is what
    // decides that no question is asked.
    local->targetCalendarKey = m_local.calendarKey();
    local->attendees = QList<Attendee>{guest(QStringLiteral("ken@example.com"))};
    EXPECT_FALSE(local->needsInviteConfirm());
    local->requestSave();
    // No gate is held, so the call is already recorded when requestSave returns and the events
    // need not be drained first.
    EXPECT_EQ(m_actions.operations(), QStringList{"create"});
    EXPECT_FALSE(m_actions.calls.first().notifyGuests);
}

TEST_F(EventEditorSavingTest, AnExistingEventIsUpdatedWhereItIsOrMovedToTheChosenCalendar) {
    CalendarEvent event = workEvent();
    event.attendees = {guest(QStringLiteral("Ken@Example.com"), QStringLiteral("Ken")),
                       guest(QStringLiteral("amy@example.com"))};

    // Only letter case, order and names differ: no question, nobody told.
    const auto same = open(event);
    // The stored name "Ken" is missing here and the order is swapped. guestsChanged must therefore
    // compare the set of addresses without regard to case, not the attendees themselves.
    same->attendees =
        QList<Attendee>{guest(QStringLiteral("AMY@example.com")), guest(QStringLiteral("ken@example.com"))};
    EXPECT_FALSE(same->guestsChanged());
    EXPECT_TRUE(closes(*same, [&] { same->requestSave(); }));
    ASSERT_EQ(m_actions.operations(), QStringList{"update"});
    EXPECT_EQ(m_actions.calls[0].event, event);
    // An event outside a series has no scope to ask about, so the update carries thisEvent.
    EXPECT_EQ(m_actions.calls[0].scope, RepeatScope::thisEvent);
    EXPECT_FALSE(m_actions.calls[0].notifyGuests);

    // One more address: asked.
    const auto added = open(event);
    // Keeps both stored guests and adds a third, so the only difference is the new address. The
    // question stays unanswered, and the test goes on with other editors.
    added->attendees =
        QList<Attendee>{event.attendees[0], event.attendees[1], guest(QStringLiteral("lee@example.com"))};
    added->requestSave();
    EXPECT_TRUE(added->showInviteConfirm.value());

    // Another calendar of the same account, of another account, of this computer: moved with the edits.
    for (const CalendarInfo& target : {m_team, m_home, m_local}) {
        // Each target starts from an empty recorder, since exactly one operation is expected per
        // round.
        m_actions.calls.clear();
        const auto moved = open(workEvent());
        moved->targetCalendarKey = target.calendarKey();
        moved->summary = QStringLiteral("Review (moved)");
        EXPECT_TRUE(closes(*moved, [&] { moved->requestSave(); }));
        // The edits travel inside the move itself. A move followed by a separate update would show
        // up here as two operations.
        ASSERT_EQ(m_actions.operations(), QStringList{"move"});
        EXPECT_EQ(m_actions.calls[0].calendar, target);
        EXPECT_EQ(m_actions.calls[0].draft->summary, QStringLiteral("Review (moved)"));
    }

    // A key that names no calendar: updated where it is.
    m_actions.calls.clear();
    const auto unmatched = open(workEvent());
    // The key matches no loaded calendar, so there is nowhere to move to. The save still goes
    // through as an update and the edits are kept.
    unmatched->targetCalendarKey = QStringLiteral("nobody::nothing");
    unmatched->requestSave();
    EXPECT_EQ(m_actions.operations(), QStringList{"update"});
}

TEST_F(EventEditorSavingTest, AnOccurrenceOfASeriesAsksTheScopeAfterTheInvitationQuestion) {
    CalendarEvent occurrence = workEvent();
    // The series id is what makes this an occurrence, and with it the save has to ask which events
    // the change applies to.
    occurrence.recurringEventId = QStringLiteral("series");
    const struct {
        Action choice;
        RepeatScope scope;
    } choices[] = {{Action::thisEventOnly, RepeatScope::thisEvent},
                   {Action::thisAndFollowing, RepeatScope::thisAndFollowing},
                   {Action::allEvents, RepeatScope::allEvents}};
    for (const auto& c : choices) {
        m_actions.calls.clear();
        const auto model = open(occurrence);
        // Changes the guests so that both questions come up in one save: invitations first, then
        // the scope.
        model->attendees = QList<Attendee>{guest(QStringLiteral("ken@example.com"))};
        model->requestSave();
        // Answering the first question does not write yet. It leads to the second one, with saving
        // off in between so that the next dialog can be used.
        press(*model, Action::sendInvitations);
        EXPECT_TRUE(model->showRecurrenceScope.value());
        EXPECT_FALSE(model->saving.value());
        EXPECT_TRUE(m_actions.calls.isEmpty());
        EXPECT_TRUE(closes(*model, [&] { press(*model, c.choice); }));
        ASSERT_EQ(m_actions.operations(), QStringList{"update"});
        EXPECT_EQ(m_actions.calls[0].scope, c.scope);
        // The answer has to be carried across the second dialog, because the scope buttons say
        // nothing about invitations.
        EXPECT_TRUE(m_actions.calls[0].notifyGuests) << "the answer to the first question";
    }

    m_actions.calls.clear();
    const auto cancelled = open(occurrence);
    // The guests are unchanged here, so the scope question comes straight away without the one
    // about invitations.
    cancelled->requestSave();
    EXPECT_TRUE(cancelled->showRecurrenceScope.value());
    press(*cancelled, Action::cancel);
    EXPECT_FALSE(cancelled->showRecurrenceScope.value());
    EXPECT_FALSE(cancelled->saving.value());
    EXPECT_TRUE(m_actions.calls.isEmpty());
}

TEST_F(EventEditorSavingTest, DeletingAnOccurrenceAsksTheScopeAndDeletesOverTheAnswer) {
    CalendarEvent occurrence = workEvent(QStringLiteral("Standup"));
    occurrence.recurringEventId = QStringLiteral("series");
    using Role = EditorDialog::Role;
    // Dialogs are compared whole, so texts, roles, actions and the order of the buttons are all
    // fixed. An occurrence gets the scope buttons in place of the plain Delete button.
    EXPECT_EQ(open(occurrence)->deleteConfirmDialog(),
              (EditorDialog{
                  QStringLiteral("Delete repeating event"),
                  QStringLiteral("Which events should be deleted?"),
                  {{QStringLiteral("This event only"), Role::destructive, Action::deleteEvent},
                   {QStringLiteral("This and all future events"), Role::destructive, Action::deleteFollowing},
                   {QStringLiteral("All events"), Role::destructive, Action::deleteSeries},
                   {QStringLiteral("Cancel"), Role::cancel, Action::cancel}}}));
    const struct {
        Action choice;
        RepeatScope scope;
    } choices[] = {{Action::deleteEvent, RepeatScope::thisEvent},
                   {Action::deleteFollowing, RepeatScope::thisAndFollowing},
                   {Action::deleteSeries, RepeatScope::allEvents}};
    // One dialog does both jobs: picking a scope is also the confirmation, so a single press
    // deletes and closes the editor.
    for (const auto& c : choices) {
        m_actions.calls.clear();
        const auto model = open(occurrence);
        model->requestDelete();
        EXPECT_TRUE(model->showDeleteConfirm.value());
        EXPECT_TRUE(closes(*model, [&] { press(*model, c.choice); }));
        ASSERT_EQ(m_actions.operations(), QStringList{"delete"});
        EXPECT_EQ(m_actions.calls[0].scope, c.scope);
    }
    InterfaceLanguage japanese(QStringLiteral("ja"));
    // Built after the language was switched, since the dialog holds finished texts and not keys to
    // be translated later.
    const EditorDialog question = open(occurrence)->deleteConfirmDialog();
    EXPECT_EQ(question.title, QStringLiteral("繰り返しの予定の削除"));
    EXPECT_EQ(question.buttons[1].title, QStringLiteral("これ以降のすべての予定"));
}

TEST_F(EventEditorSavingTest, CancelAsksToDiscardOnlyWhenTheFormWasChanged) {
    using Role = EditorDialog::Role;
    // Each entry changes one thing only, so a field left out of the comparison shows up under its
    // own name. Text still standing in the guest field counts as a change, because closing would
    // lose it.
    const std::pair<const char*, std::function<void(EventEditorModel&)>> changes[] = {
        {"title", [](EventEditorModel& m) { m.summary = m.summary.value() + QStringLiteral("!"); }},
        {"notes", [](EventEditorModel& m) { m.notes = QStringLiteral("Bring slides"); }},
        {"start", [](EventEditorModel& m) { m.editStart(m.start.value().addSecs(1800)); }},
        {"calendar", [this](EventEditorModel& m) { m.targetCalendarKey = m_team.calendarKey(); }},
        {"a guest typed but not added",
         [](EventEditorModel& m) { m.newAttendeeEmail = QStringLiteral("ke"); }},
    };
    // New and existing events are both tried, because they start from different values and the
    // form must be compared with those it opened with.
    for (const bool isNew : {false, true}) {
        SCOPED_TRACE(isNew ? "new event" : "existing event");
        const auto untouched = isNew ? openNew() : open(workEvent());
        // Opening alone must not count as a change. Values the editor fills in itself, such as the
        // start of a new event, belong to the starting point.
        EXPECT_TRUE(closes(*untouched, [&] { untouched->requestCancel(); }))
            << "nothing changed: closes at once";
        EXPECT_FALSE(untouched->showDiscardConfirm.value());

        for (const auto& [name, change] : changes) {
            SCOPED_TRACE(name);
            const auto model = isNew ? openNew() : open(workEvent());
            change(*model);
            EXPECT_FALSE(closes(*model, [&] { model->requestCancel(); }));
            ASSERT_TRUE(model->showDiscardConfirm.value());
            // In this dialog the cancel action means going back to the form, so the dialog closes
            // and the editor does not.
            EXPECT_FALSE(closes(*model, [&] { press(*model, Action::cancel); })) << "Keep Editing";
            EXPECT_FALSE(model->showDiscardConfirm.value());
            // Asks a second time on the same model. The question must come up again, because
            // keeping the edits did not make them the new starting point.
            model->requestCancel();
            EXPECT_TRUE(closes(*model, [&] { press(*model, Action::discardChanges); }));
        }
    }
    // The recorder is not cleared anywhere in this test, so this covers all the rounds above.
    EXPECT_TRUE(m_actions.calls.isEmpty()) << "discarding writes nothing";

    // A change undone by hand is no change.
    const auto model = open(workEvent());
    model->summary = QStringLiteral("Other");
    // Restores the title the event was opened with. Changes are found by comparing values, so a
    // flag set at the first keystroke would fail here.
    model->summary = QStringLiteral("Review");
    EXPECT_FALSE(model->hasUnsavedChanges());

    EXPECT_EQ(model->discardConfirmDialog(),
              (EditorDialog{QStringLiteral("Discard changes?"),
                            QString(),
                            {{QStringLiteral("Discard"), Role::destructive, Action::discardChanges},
                             {QStringLiteral("Keep Editing"), Role::cancel, Action::cancel}}}));
    InterfaceLanguage japanese(QStringLiteral("ja"));
    EXPECT_EQ(model->discardConfirmDialog().title, QStringLiteral("変更を破棄しますか？"));
}

TEST_F(EventEditorSavingTest, TheEditorStaysOpenAsTypedWhenNothingWasWrittenAndClosesAfterAnyWrite) {
    // Rows for new events leave the update outcome at its default, as only the create answer
    // matters to them.
    struct Case {
        const char* name;
        bool existing;
        bool created;
        EventWriteOutcome update;
        bool closes;
        QStringList operations;
    };
    // Whether the editor closes follows from whether anything was written, not from full success.
    // A partial update therefore closes it just as a complete one does, while a refused creation
    // or an empty update keeps it open.
    const Case cases[] = {
        {"creation refused: no travel time either", false, false, {}, false, {"create"}},
        {"created, then travel time", false, true, {}, true, {"create", "travel"}},
        {"update wrote nothing", true, true, EventWriteOutcome::nothing(), false, {"update"}},
        {"update wrote part (a split not rolled back)",
         true,
         true,
         EventWriteOutcome::part(),
         true,
         {"update"}},
        {"update wrote all", true, true, EventWriteOutcome::all(QStringLiteral("later")), true, {"update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_actions.calls.clear();
        // Both answers are set before the editor is used, because the save asks the recorder for
        // them as it runs.
        m_actions.createAnswer = c.created;
        m_actions.updateAnswer = c.update;
        const auto model = c.existing ? open(workEvent()) : openNew();
        model->summary = QStringLiteral("Typed");
        model->location = QStringLiteral("Office");
        // Every row has a place and a travel time. A refused creation must still skip the travel
        // step, and the rows for existing events must record an update alone.
        model->travelMinutes = 30;
        EXPECT_EQ(closes(*model, [&] { model->requestSave(); }), c.closes);
        EXPECT_EQ(m_actions.operations(), c.operations);
        EXPECT_FALSE(model->saving.value());
        // Checked in every row, but it matters where the editor stays open: the user can try again
        // without typing the title anew.
        EXPECT_EQ(model->summary.value(), QStringLiteral("Typed"));
    }

    // Moves: the same rule.
    for (const EventWriteOutcome& outcome : {EventWriteOutcome::nothing(), EventWriteOutcome::part()}) {
        m_actions.moveAnswer = outcome;
        const auto moved = open(workEvent());
        moved->targetCalendarKey = m_home.calendarKey();
        // The expected result comes from the outcome itself: nothing() gives false and the editor
        // stays, part() gives true and it closes.
        EXPECT_EQ(closes(*moved, [&] { moved->requestSave(); }), outcome.wroteAnything());
    }

    // Deleting: confirmed, closed once deleted; kept open when the deletion failed.
    for (const bool deleted : {false, true}) {
        m_actions.calls.clear();
        // The same button press is tried with both answers, so the only difference between the
        // rounds is whether the deletion succeeded.
        m_actions.deleteAnswer = deleted;
        const auto model = open(workEvent());
        model->requestDelete();
        EXPECT_TRUE(model->showDeleteConfirm.value());
        EXPECT_EQ(closes(*model, [&] { press(*model, Action::deleteEvent); }), deleted);
        EXPECT_EQ(m_actions.operations(), QStringList{"delete"});
        // Must hold after a failed deletion too, or the editor that stays open could not be used
        // again.
        EXPECT_FALSE(model->saving.value());
    }
}

TEST_F(EventEditorSavingTest, WithoutACalendarOrForAReadOnlyEventNothingIsSentAndTheEditorStaysOpen) {
    // Emptied before the editor opens, so the new event finds no calendar to choose as its target.
    m_state->calendars = QList<CalendarInfo>();
    const auto lonely = openNew();
    lonely->summary = QStringLiteral("Plan");
    // The save ends with a message in the state. Saving has to be off again afterwards, so the
    // user can connect a calendar and retry.
    EXPECT_FALSE(closes(*lonely, [&] { lonely->requestSave(); }));
    EXPECT_EQ(
        m_state->errorMessage.value(),
        QStringLiteral("There is no calendar to put this event in. Connect a Google account from “Add "
                       "Account” at the bottom of the sidebar, or turn on this computer’s calendars under "
                       "Accounts in Settings."));
    EXPECT_FALSE(lonely->saving.value());

    CalendarInfo holidays = calendar(kA, QStringLiteral("holidays"), QStringLiteral("Holidays"), false);
    holidays.isMutable = false;
    // A subscription is not in the list of calendars. The event below points to it with the
    // calendar id "sub::F1", made of the prefix "sub::" and the subscription's id "F1", and the
    // message takes its name from there.
    CalendarSubscription feed{QStringLiteral("F1"), QStringLiteral("School terms"),
                              QStringLiteral("https://example.com/terms.ics"), QStringLiteral("#FF0000"),
                              true};
    // Work is writable and stays loaded, so the refusals below come from the event's own calendar
    // and not from a lack of calendars.
    m_state->calendars = QList<CalendarInfo>{m_work, holidays};
    m_state->subscriptions = QList<CalendarSubscription>{feed};
    const struct {
        CalendarEvent event;
        QString message;
    } cases[] = {
        {eventAt(QStringLiteral("h1"), QStringLiteral("Holiday"), at("Asia/Tokyo", 2026, 4, 29, 0), kA,
                 holidays.id),
         QStringLiteral("“Holidays” is a read-only calendar.")},
        {eventAt(QStringLiteral("sub::1"), QStringLiteral("Term"), at("Asia/Tokyo", 2026, 4, 29, 0),
                 QStringLiteral("subscription"), QStringLiteral("sub::F1")),
         QStringLiteral("“School terms” is a read-only calendar.")},
    };
    for (const auto& c : cases) {
        const auto model = open(c.event);
        // Tries the request methods and also save and deleteEvent directly. Each path has to
        // refuse by itself, because calling the direct ones skips the checks made before a
        // question is shown.
        for (const auto& act : std::initializer_list<std::function<void()>>{
                 [&] { model->requestSave(); }, [&] { awaitTask(model->save(false)); },
                 [&] { model->requestDelete(); }, [&] { awaitTask(model->deleteEvent()); }}) {
            // Cleared before each action, so every one of the four must set the message itself and
            // cannot pass on one left by the action before.
            m_state->errorMessage = std::nullopt;
            EXPECT_FALSE(closes(*model, act));
            EXPECT_EQ(m_state->errorMessage.value(), c.message);
        }
        // The refused delete request must not leave its question open, since confirming it could
        // lead nowhere.
        EXPECT_FALSE(model->showDeleteConfirm.value());
        EXPECT_FALSE(model->saving.value());
        EXPECT_TRUE(model->calendarIsFixed()) << "no other calendar can be chosen";
        m_state->errorMessage = std::nullopt;
        EXPECT_FALSE(closes(*model, [&] { awaitTask(model->sendReply(AttendeeResponse::accepted)); }));
        EXPECT_EQ(m_state->errorMessage.value(), c.message) << "no reply either";
    }
    // Nothing clears the recorder in this test, so one check at the end covers every action on
    // every event.
    EXPECT_TRUE(m_actions.calls.isEmpty());
}

TEST_F(EventEditorSavingTest, TravelTimeIsBookedAfterANewEventWithAPlaceOnly) {
    struct Case {
        const char* name;
        QString place;
        int minutes;
        QStringList operations;
    };
    // The place is trimmed before it is judged and passed on, U+3000 included. One made of blanks
    // alone counts as no place, so only the creation is recorded even with 30 minutes chosen.
    const Case cases[] = {
        {"measured", QStringLiteral(" \u3000Kyoto Station\t"), -1, {"create", "automaticTravel"}},
        {"fixed", QStringLiteral("Kyoto Station"), 30, {"create", "travel"}},
        {"no place", QStringLiteral(" \t\u3000"), 30, {"create"}},
        {"no travel time", QStringLiteral("Kyoto Station"), 0, {"create"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_actions.calls.clear();
        const auto model = openNew();
        model->location = c.place;
        model->travelMinutes = c.minutes;
        // Picks a calendar other than the default one, so the check below shows that travel time
        // goes to the calendar of the new event.
        model->targetCalendarKey = m_home.calendarKey();
        model->requestSave();
        ASSERT_EQ(m_actions.operations(), c.operations);
        // Rows without travel time have just the creation, and reading a second call would run
        // past the end of the list.
        if (c.operations.size() == 2) {
            const RecordingEditorActions::Call& travel = m_actions.calls[1];
            EXPECT_EQ(travel.place, QStringLiteral("Kyoto Station"));
            EXPECT_EQ(travel.start, model->start.value());
            EXPECT_EQ(travel.calendar, m_home);
            // The measured time carries no minutes of its own: -1 becomes 0 in the recorded call,
            // while the fixed row keeps its 30.
            EXPECT_EQ(travel.minutes, std::max(c.minutes, 0));
        }
    }
    m_actions.calls.clear();
    const auto existing = open(workEvent());
    existing->location = QStringLiteral("Kyoto Station");
    existing->travelMinutes = 30;
    existing->requestSave();
    EXPECT_EQ(m_actions.operations(), QStringList{"update"}) << "an existing event never gets travel time";
}

TEST_F(EventEditorSavingTest, ZoomIsRequestedOnlyWhenItCanBeMade) {
    // The link stands in the description and not in the conference field, so the editor must also
    // find meetings written in the notes.
    CalendarEvent linked = workEvent();
    linked.description = QStringLiteral("Join: https://meet.google.com/abc-defg-hij");
    struct Case {
        const char* name;
        bool connected;
        std::optional<CalendarEvent> event;
        bool meet;
        bool requested;
    };
    // Zoom is requested when it is connected, Meet is not chosen and the event has no meeting yet.
    // Each of the last three rows breaks one of these conditions and leaves the others met.
    const Case cases[] = {
        {"connected", true, std::nullopt, false, true},
        {"not connected", false, std::nullopt, false, false},
        {"Meet chosen", true, std::nullopt, true, false},
        {"a meeting already", true, linked, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_actions.calls.clear();
        m_state->zoomConfigured = c.connected;
        const auto model = open(c.event);
        // The switch is on in every row, even where no Zoom meeting can be made. The decision
        // therefore has to be taken when saving and cannot rely on the switch alone.
        model->isZoomMeeting = true;
        model->addGoogleMeet = c.meet;
        model->requestSave();
        // Stops the test unless there is exactly one call, so the entry read next exists and is
        // the save itself.
        ASSERT_EQ(m_actions.calls.size(), 1);
        EXPECT_EQ(m_actions.calls[0].addZoom, c.requested);
    }
}

TEST_F(EventEditorSavingTest, AnEditorClosedWhileItsChangeRunsIsLeftAlone) {
    // Holds the creation in flight, which gives the test time to destroy the editor before the
    // answer arrives.
    m_actions.hold = std::make_shared<Gate>();
    auto model = openNew();
    // With a place and a travel time, a finished creation would go on to book travel. That second
    // step would read the form, which makes it the one to watch once the editor is gone.
    model->location = QStringLiteral("Kyoto");
    model->travelMinutes = 15;
    model->requestSave();
    EXPECT_TRUE(model->saving.value());
    // Tried while the first save is held at the gate. The saving flag has to turn it away, or the
    // event would be created twice.
    model->requestSave();
    EXPECT_EQ(m_actions.operations(), QStringList{"create"}) << "a second save waits for the first";
    model.reset();  // the user closed the editor
    // Opened only after the editor is destroyed, so the rest of the save runs without it. In the
    // opposite order the test would show nothing.
    m_actions.hold->open();
    drainEvents();
    EXPECT_EQ(m_actions.operations(), QStringList{"create"}) << "nothing read from the gone editor";

    // The same for updating and deleting an existing event. The task returned by deleteEvent is
    // dropped on purpose: the work has to go on without anyone holding it.
    for (const auto& act : std::initializer_list<std::function<void(EventEditorModel&)>>{
             [](EventEditorModel& editor) { editor.requestSave(); },
             [](EventEditorModel& editor) { (void)editor.deleteEvent(); }}) {
        // The gate used before is open already, so without a new one the action would finish
        // before the editor is destroyed.
        m_actions.hold = std::make_shared<Gate>();
        auto existing = open(workEvent());
        act(*existing);
        EXPECT_TRUE(existing->saving.value());
        existing.reset();
        m_actions.hold->open();
        // No expectation follows. The round passes when the held action runs to its end without
        // touching the destroyed editor.
        drainEvents();
    }
}

TEST_F(EventEditorSavingTest, TheDialogsSayWhatTheyAskWithTheirButtonsInOrder) {
    CalendarEvent event = workEvent(QStringLiteral("Quarterly review"));
    const auto model = open(event);
    // Two guests, so the number in the message can be checked. The dialogs are built straight from
    // the model, without a save or a delete being requested.
    model->attendees = QList<Attendee>{guest(QStringLiteral("a@x.com")), guest(QStringLiteral("b@x.com"))};
    using Role = EditorDialog::Role;
    // The message is the event's title, so the user sees what is about to go. Outside a series
    // there is one Delete button and no choice of scope.
    EXPECT_EQ(model->deleteConfirmDialog(),
              (EditorDialog{QStringLiteral("Delete this event?"),
                            QStringLiteral("Quarterly review"),
                            {{QStringLiteral("Delete"), Role::destructive, Action::deleteEvent},
                             {QStringLiteral("Cancel"), Role::cancel, Action::cancel}}}));
    EXPECT_EQ(model->inviteConfirmDialog(),
              (EditorDialog{QStringLiteral("Send invitations to the guests?"),
                            QStringLiteral("Google will email an invitation or update to the 2 guests."),
                            {{QStringLiteral("Send invitations"), Role::none, Action::sendInvitations},
                             {QStringLiteral("Save without sending"), Role::none, Action::saveWithoutSending},
                             {QStringLiteral("Cancel"), Role::cancel, Action::cancel}}}));
    // The event here is not part of a series, yet the dialog can be built: its texts and buttons
    // do not depend on the event.
    EXPECT_EQ(
        model->recurrenceScopeDialog(),
        (EditorDialog{QStringLiteral("Change repeating event"),
                      QStringLiteral("Which events should this change apply to?"),
                      {{QStringLiteral("This event only"), Role::none, Action::thisEventOnly},
                       {QStringLiteral("This and all future events"), Role::none, Action::thisAndFollowing},
                       {QStringLiteral("All events"), Role::none, Action::allEvents},
                       {QStringLiteral("Cancel"), Role::cancel, Action::cancel}}}));

    // The same model answers in Japanese from here on, so texts are looked up when a dialog is
    // built. The guest count must survive the translation, and the title stays as the user wrote
    // it.
    InterfaceLanguage japanese(QStringLiteral("ja"));
    const EditorDialog invite = model->inviteConfirmDialog();
    EXPECT_EQ(invite.message, QStringLiteral("出席者（2名）に Google から招待/更新メールが届きます。"));
    EXPECT_EQ(model->deleteConfirmDialog().message, QStringLiteral("Quarterly review")) << "never translated";
    EXPECT_EQ(openNew()->deleteConfirmDialog().message, QString());
}

}  // namespace

}  // namespace event_editor_saving_test
