// The rules of the editor's form kept in its model: which of the twenty slots show, when "Create" /
// "Save" and Return save, how the calendar row reads, and how the repeat row edits its list.
#include "event_editor_fixture.h"

#include "logic/editor_slots.h"

namespace event_editor_form_test {

namespace {

using namespace EditorSlots;

class EventEditorFormTest : public EventEditorFixture {
protected:
    // Uses the address of kA and sets isSelf, which guest() leaves alone. The organizer flag is
    // what separates the two cases below: false expects slot 14, true expects it absent.
    static Attendee own(bool organizer) {
        Attendee attendee = guest(QStringLiteral("a@example.com"));
        attendee.isSelf = true;
        attendee.organizer = organizer;
        return attendee;
    }
};

TEST_F(EventEditorFormTest, TheSlotsShownFollowTheEventThePlaceTheMeetingsAndTheTarget) {
    struct Case {
        const char* name;
        // A function rather than a finished model, because the loop must set zoomConfigured before
        // the model is opened.
        std::function<std::unique_ptr<EventEditorModel>()> open;
        bool zoom;
        QList<int> slots;
    };
    // A new event in Work offers copies to the other writable Google calendars (slot 19).
    const QList<int> existingBase{2, 3, 5, 6, 7, 9, 10, 11, 15, 16, 17, 18, 20};
    // Differs from existingBase only by slot 19, so a case that expects one list instead of the
    // other is testing that slot.
    const QList<int> newBase{2, 3, 5, 6, 7, 9, 10, 11, 15, 16, 17, 18, 19, 20};
    auto existing = [this](const std::function<void(CalendarEvent&)>& change) {
        // Copies change into the returned function: the parameter is a reference to a temporary
        // that is gone by the time the loop calls it. The event is altered before open(), so the
        // model loads it in its final form.
        return [this, change] {
            CalendarEvent event = workEvent();
            change(event);
            return open(event);
        };
    };
    // Unlike existing(), this alters the model after it has loaded, as typing in the form would.
    // The slot conditions must therefore follow the current field values and not those seen on
    // loading.
    auto newWith = [this](const std::function<void(EventEditorModel&)>& change) {
        return [this, change] {
            auto model = openNew();
            change(*model);
            return model;
        };
    };
    // The meeting switches show how the lists vary. With Zoom connected a new event has both 8 and
    // 9; turning Meet on drops 8, turning Zoom on drops 9, and a local target drops both along
    // with 19.
    const Case cases[] = {
        {"new, no place", newWith([](EventEditorModel&) {}), false, newBase},
        {"new, Zoom connected",
         newWith([](EventEditorModel&) {}),
         true,
         {2, 3, 5, 6, 7, 8, 9, 10, 11, 15, 16, 17, 18, 19, 20}},
        {"new with a place: map and travel time",
         newWith([](EventEditorModel& m) { m.location = QStringLiteral("Kyoto"); }),
         false,
         {2, 3, 5, 6, 7, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20}},
        {"new with a place of blanks",
         newWith([](EventEditorModel& m) { m.location = QStringLiteral(" \t\u3000"); }), false, newBase},
        {"new all-day with a place: no travel time",
         newWith([](EventEditorModel& m) {
             m.location = QStringLiteral("Kyoto");
             // With the same place a timed event expects 12 and 13; all-day keeps the map at 12
             // and loses only 13.
             m.isAllDay = true;
         }),
         false,
         {2, 3, 5, 6, 7, 9, 10, 11, 12, 15, 16, 17, 18, 19, 20}},
        {"new, Zoom connected and Meet on",
         newWith([](EventEditorModel& m) { m.addGoogleMeet = true; }),
         true,
         {2, 3, 5, 6, 7, 9, 10, 11, 15, 16, 17, 18, 19, 20}},
        {"new, Zoom on: no Meet",
         newWith([](EventEditorModel& m) { m.isZoomMeeting = true; }),
         true,
         {2, 3, 5, 6, 7, 8, 10, 11, 15, 16, 17, 18, 19, 20}},
        {"new for a local calendar: no meetings",
         newWith([this](EventEditorModel& m) { m.targetCalendarKey = m_local.calendarKey(); }),
         true,
         {2, 3, 5, 6, 7, 10, 11, 15, 16, 17, 18, 20}},
        {"existing with a place: map, never travel time",
         existing([](CalendarEvent& e) { e.location = QStringLiteral("Kyoto"); }),
         false,
         {2, 3, 5, 6, 7, 9, 10, 11, 12, 15, 16, 17, 18, 20}},
        {"an occurrence of a series: no repeat row",
         existing([](CalendarEvent& e) { e.recurringEventId = QStringLiteral("series"); }),
         false,
         {2, 3, 5, 6, 9, 10, 11, 15, 16, 17, 18, 20}},
        {"a meeting link: its row and no switches",
         existing([](CalendarEvent& e) {
             // The link sits in the description, so the model has to find it in free text. Zoom is
             // connected in this case, yet 8 and 9 both stay away and slot 1 appears.
             e.description = QStringLiteral("Join https://meet.google.com/abc-defg-hij");
         }),
         true,
         {1, 2, 3, 5, 6, 7, 10, 11, 15, 16, 17, 18, 20}},
        {"own entry as a guest: the reply row",
         existing([](CalendarEvent& e) {
             e.attendees = {guest(QStringLiteral("boss@example.com")), own(false)};
         }),
         false,
         {2, 3, 5, 6, 7, 9, 10, 11, 14, 15, 16, 17, 18, 20}},
        {"own entry as the organizer: no reply row", existing([](CalendarEvent& e) {
             e.attendees = {own(true), guest(QStringLiteral("x@example.com"))};
         }),
         false, existingBase},
        {"a mirrored copy: the notice",
         existing([](CalendarEvent& e) { e.mirrorGroup = QStringLiteral("group-1"); }),
         false,
         {2, 3, 5, 6, 7, 9, 10, 11, 15, 16, 17, 18, 19, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_state->zoomConfigured = c.zoom;
        const auto model = c.open();
        // Compares the whole list, so an extra slot or a changed order fails just as a missing one
        // does.
        EXPECT_EQ(shown(model->slotConditions()), c.slots);
    }
}

// Checks the rules on bare condition values without a model. It relies on the defaults of
// EditorSlotConditions describing a new, timed event.
TEST(EditorSlotRules, OverlapsShowForTimedEventsAndCopiesForNewOnes) {
    EditorSlotConditions timed;
    timed.hasConflicts = true;
    EXPECT_TRUE(isShown(conflicts, timed));
    // Copied from the timed case so that the overlap is still set and the all-day flag alone hides
    // the row.
    EditorSlotConditions allDay = timed;
    allDay.isAllDay = true;
    EXPECT_FALSE(isShown(conflicts, allDay));

    EditorSlotConditions candidates;
    candidates.hasMirrorCandidates = true;
    // Candidates and a group are set together to show which wins: for a new event the slot holds
    // the copies and the notice stays off.
    candidates.hasMirrorGroup = true;
    EXPECT_TRUE(isShown(mirrors, candidates));
    EXPECT_FALSE(showsMirrorNotice(candidates)) << "a new event shows the copies, never the notice";
    candidates.isNew = false;
    // The group has to go as well, because an existing event with one still shows this slot for
    // its notice, as the mirrored case in the table above expects.
    candidates.hasMirrorGroup = false;
    EXPECT_FALSE(isShown(mirrors, candidates)) << "an existing event never shows the copies";
}

TEST_F(EventEditorFormTest, ABlankTitleOrARunningSaveRefusesTheButtonAndReturn) {
    struct Case {
        const char* title;
        bool canSave;
    };
    // Spaces, tabs, the ideographic space and the no-break space count as blank, but a lone line
    // feed does not. Blanks around real text do no harm.
    const Case cases[] = {
        {"", false},          {"   ", false}, {"\u3000\u3000", false},
        {"\t \u00A0", false}, {"\n", true},   {" Plan ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const auto model = openNew();
        model->summary = QString::fromUtf8(c.title);
        EXPECT_EQ(model->canSave(), c.canSave);
        // Called even when canSave() is false, because Return does not pass through the button and
        // must refuse a blank title by itself.
        model->submitFromTitle();
        // Lets queued work run before counting; without it a count of zero could just mean that
        // the save had not started yet.
        drainEvents();
        EXPECT_EQ(m_actions.calls.size(), c.canSave ? 1 : 0);
        // The recorder is shared by the cases. Without clearing, the call from the line feed title
        // would still be there for " Plan ", giving 2 instead of 1.
        m_actions.calls.clear();
    }

    // The closed gate keeps the first save unfinished, so the later attempts meet a model that is
    // still saving.
    m_actions.hold = std::make_shared<Gate>();
    const auto busy = openNew();
    busy->summary = QStringLiteral("Plan");
    busy->submitFromTitle();
    drainEvents();
    ASSERT_TRUE(busy->saving.value());
    EXPECT_FALSE(busy->canSave());
    busy->submitFromTitle();
    // Tries the direct request as well as Return, since both must be refused during a save.
    busy->requestSave();
    drainEvents();
    EXPECT_EQ(m_actions.operations(), QStringList{"create"}) << "one save while the first runs";
    // Releases the held save and lets it finish while the model and the recorder still exist.
    m_actions.hold->open();
    drainEvents();
}

TEST_F(EventEditorFormTest, ReturnCommitsTheParsedTitleBeforeSaving) {
    const auto model = openNew();
    model->summary = QStringLiteral("Lunch tomorrow");
    // The parse is passed in by hand, as no title field is present. Submitting must then apply it
    // first: "Lunch tomorrow" reaches the draft as "Lunch".
    model->applyTitleParse(model->summary.value());
    model->submitFromTitle();
    drainEvents();
    // Stops the test here if nothing was recorded, because first() on an empty list is not
    // allowed.
    ASSERT_EQ(m_actions.operations(), QStringList{"create"});
    EXPECT_EQ(m_actions.calls.first().draft->summary, QStringLiteral("Lunch"));
}

TEST_F(EventEditorFormTest, TheCalendarRowNamesTheAccountOfAnAmbiguousNameAndWarnsOfARecreation) {
    CalendarInfo otherWork = calendar(kB, QStringLiteral("work-b"), QStringLiteral("Work"), false);
    CalendarInfo readOnlyTeam = calendar(kB, QStringLiteral("team-b"), QStringLiteral("Team"), false);
    readOnlyTeam.isMutable = false;
    // Replaced before the model opens. Work now exists twice as a writable calendar, while the
    // second Team is read-only and so does not make that name ambiguous.
    m_state->calendars = QList<CalendarInfo>{m_work, m_team, m_home, m_local, otherWork, readOnlyTeam};
    const auto model = openNew();
    EXPECT_EQ(model->calendarAddressNote(), kA) << "two writable calendars called Work";
    model->targetCalendarKey = otherWork.calendarKey();
    EXPECT_EQ(model->calendarAddressNote(), kB);
    model->targetCalendarKey = m_team.calendarKey();
    EXPECT_EQ(model->calendarAddressNote(), std::nullopt) << "the other Team is read-only";
    EXPECT_FALSE(model->showsRecreationWarning()) << "a new event is never recreated";

    struct Case {
        const char* name;
        CalendarInfo target;
        bool warns;
    };
    // The account decides, not the calendar: the event belongs to kA, so moving it to Team gives
    // no warning, while Home and Local lie under other accounts.
    const Case cases[] = {
        {"its own calendar", m_work, false},
        {"another calendar of the same account", m_team, false},
        {"a calendar of another account", m_home, true},
        {"a local calendar", m_local, true},
    };
    // One model serves the four targets, so the warning must be worked out afresh from the current
    // target and must clear or appear as that changes.
    const auto edited = open(workEvent());
    for (const Case& c : cases) {
        edited->targetCalendarKey = c.target.calendarKey();
        EXPECT_EQ(edited->showsRecreationWarning(), c.warns) << c.name;
    }
    EXPECT_FALSE(edited->calendarIsFixed());
}

TEST_F(EventEditorFormTest, TheCalendarOfAnOccurrenceOrAMirroredCopyIsFixed) {
    // The two reasons are set on separate events, so each has to fix the calendar without the
    // other.
    CalendarEvent occurrence = workEvent();
    occurrence.recurringEventId = QStringLiteral("series");
    CalendarEvent mirrored = workEvent();
    mirrored.mirrorGroup = QStringLiteral("group");
    EXPECT_TRUE(open(occurrence)->calendarIsFixed());
    EXPECT_TRUE(open(mirrored)->calendarIsFixed());
    EXPECT_FALSE(openNew()->calendarIsFixed());
}

TEST_F(EventEditorFormTest, RepeatEditsKeepOrderIgnoreStaleRowsAndLeaveTheScheduleAlone) {
    const auto model = openNew();
    const QDateTime start = model->start.value();
    // Attached after loading, so signals sent while the model opened are not counted.
    QSignalSpy schedule(model.get(), &EventEditorModel::scheduleChanged);
    model->setOnlyRepeatRule(RecurrenceRule::weekly);
    model->addRepeatRule(RecurrenceRule::monthly);
    model->addRepeatRule(RecurrenceRule::daily);
    // The list goes from weekly, monthly, daily to yearly, monthly, daily here, and removing row 1
    // then leaves yearly, daily.
    model->replaceRepeatRule(0, RecurrenceRule::yearly);
    model->removeRepeatRule(1);
    model->removeRepeatRule(5);
    // Row 2 is one past the end of the two rules left, the nearest stale index. It must be ignored
    // and not appended, just like row 5 above.
    model->replaceRepeatRule(2, RecurrenceRule::weekly);
    EXPECT_EQ(model->recurrences.value(),
              (QList<RecurrenceRule>{RecurrenceRule::yearly, RecurrenceRule::daily}));
    model->setOnlyRepeatRule(RecurrenceRule::biweekly);
    EXPECT_EQ(model->recurrences.value(), QList<RecurrenceRule>{RecurrenceRule::biweekly});
    // Signal, edited flag and start time are checked separately, since a repeat edit could disturb
    // one and leave the others as they were.
    EXPECT_EQ(schedule.size(), 0);
    EXPECT_FALSE(model->scheduleEdited.value());
    EXPECT_EQ(model->start.value(), start);
}

}  // namespace

}  // namespace event_editor_form_test
