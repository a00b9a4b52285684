// The editor model's guests, own reply, overlap check with its open slots, meeting link and copies in
// other calendars, with its changes recorded. The clock stands at noon in Tokyo on 15 April 2026.
#include "event_editor_fixture.h"

#include "support/recording_url_opener.h"

namespace event_editor_people_and_overlaps_test {

namespace {

// Fixes the zone, year and month, so the tests name only the day and time. The days used here, 20
// April and later, lie after the fixture's clock of 15 April.
QDateTime tokyoAt(int day, int hour, int minute = 0) {
    return at("Asia/Tokyo", 2026, 4, day, hour, minute);
}

// The id doubles as the title, so a result can be told apart by id alone. The end is set by hand
// afterwards because eventAt takes only a start.
CalendarEvent loaded(const QString& id, const QDateTime& start, const QDateTime& end) {
    CalendarEvent event = eventAt(id, id, start);
    event.end = end;
    return event;
}

// Keeps the order of the list, so comparing the result with expected ids also checks how the model
// sorted the events.
QStringList idsOf(const QList<CalendarEvent>& events) {
    QStringList ids;
    for (const CalendarEvent& event : events) {
        ids.append(event.id);
    }
    return ids;
}

// Gives the starts alone, in order. The overlap test checks the length of each slot separately.
QList<QDateTime> startsOf(const QList<TimeInterval>& slots) {
    QList<QDateTime> starts;
    for (const TimeInterval& slot : slots) {
        starts.append(slot.start);
    }
    return starts;
}

class EditorPeopleAndOverlapsTest : public EventEditorFixture {
protected:
    // Builds the user's own entry in a guest list. The isSelf flag is what separates it from a
    // plain guest, and its response decides whether the overlap check leaves the event out.
    static Attendee own(AttendeeResponse response) {
        Attendee attendee = guest(kA);
        attendee.isSelf = true;
        attendee.responseStatus = response;
        return attendee;
    }
};

// ---- guests

TEST_F(EditorPeopleAndOverlapsTest, AnAddressIsAddedTrimmedAndLowerCasedOrRefusedSilently) {
    struct Case {
        const char* typed;
        bool added;
        QString stored;
    };
    // Trimming must cover tabs, line breaks and the ideographic space U+3000 as well as plain
    // spaces. The refused rows lack a dot after the @, lack the @ itself, or repeat a listed
    // guest.
    const Case cases[] = {
        {"  Ken@Example.COM \t", true, "ken@example.com"},
        {"\u3000mika@example.jp\n", true, "mika@example.jp"},
        {"ken@example", false, {}},
        {"ken.example.com", false, {}},
        {"TARO@example.com", false, {}},  // listed already in another case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto model = openNew();
        model->attendees = QList<Attendee>{guest(QStringLiteral("Taro@Example.com"))};
        model->newAttendeeEmail = QString::fromUtf8(c.typed);
        EXPECT_EQ(model->addAttendee(), c.added);
        if (c.added) {
            ASSERT_EQ(model->attendees->size(), 2);
            const Attendee& added = model->attendees->last();
            // Comparing the whole attendee also pins the fields nobody typed: the reply is
            // needsAction, the optional value is unset and the three flags are false.
            EXPECT_EQ(added,
                      (Attendee{c.stored, std::nullopt, AttendeeResponse::needsAction, false, false, false}));
            EXPECT_TRUE(model->newAttendeeEmail->isEmpty());
        } else {
            EXPECT_EQ(model->attendees->size(), 1);
            EXPECT_EQ(model->newAttendeeEmail.value(), QString::fromUtf8(c.typed))
                << "the field keeps the text";
        }
    }
}

TEST_F(EditorPeopleAndOverlapsTest, TheAddButtonNeedsAVisibleCharacterAndRemovingMatchesTheExactAddress) {
    const auto model = openNew();
    // Spaces, tabs and U+3000 do not enable the button, while a lone line break does. The button
    // needs no valid address: "  k" is enough here, and the address is judged by addAttendee.
    for (const auto& [typed, offered] : {std::pair{" \t\u3000", false}, std::pair{"", false},
                                         std::pair{"  k", true}, std::pair{"\n", true}}) {
        model->newAttendeeEmail = QString::fromUtf8(typed);
        EXPECT_EQ(model->canAddAttendee(), offered) << typed;
    }

    const Attendee upper = guest(QStringLiteral("Ken@Example.com"));
    const Attendee lower = guest(QStringLiteral("ken@example.com"));
    const Attendee other = guest(QStringLiteral("mika@example.com"));
    // Assigning the list directly keeps two addresses that differ only in case, a pair addAttendee
    // would refuse. The one to remove stands last, so a match that ignored case would take out the
    // first entry too and fail the test.
    model->attendees = QList<Attendee>{upper, other, lower};
    model->removeAttendee(lower);
    EXPECT_EQ(model->attendees.value(), (QList<Attendee>{upper, other}));
}

// ---- own reply

TEST_F(EditorPeopleAndOverlapsTest, AReplyIsSentForTheStoredEventAndClosesOnlyWhenItWentOut) {
    CalendarEvent invited = workEvent();
    invited.attendees = {guest(QStringLiteral("boss@example.com")), own(AttendeeResponse::accepted)};
    for (const bool sent : {true, false}) {
        SCOPED_TRACE(sent ? "sent" : "failed");
        // The recorder is shared by both rounds. Without clearing it, the second round would find
        // two "respond" operations.
        m_actions.calls.clear();
        m_actions.respondAnswer = sent;
        // The gate stops the reply midway, so the saving flag can be seen while the request is
        // still running. Each round needs a new one because the last gate was opened.
        m_actions.hold = std::make_shared<Gate>();
        const auto model = open(invited);
        // Makes the form differ from the stored event. Otherwise the check on the event passed on
        // could not tell which of the two was sent.
        model->summary = QStringLiteral("Renamed in the form");
        QSignalSpy dismissed(model.get(), &EventEditorModel::dismissRequested);
        // The reply runs up to the gate before the task is awaited, which is why saving is already
        // true on the next line.
        auto reply = model->sendReply(AttendeeResponse::tentative);
        EXPECT_TRUE(model->saving.value()) << "the buttons are disabled while it runs";
        // The gate has to open before the wait below, since the reply cannot finish while it is
        // held.
        m_actions.hold->open();
        awaitTask(std::move(reply));
        ASSERT_EQ(m_actions.operations(), QStringList{"respond"});
        EXPECT_EQ(m_actions.calls.first().event, invited) << "the event as stored, not the form";
        EXPECT_EQ(m_actions.calls.first().response, AttendeeResponse::tentative);
        // A failed reply leaves the editor open, and saving still falls back to false so that the
        // buttons work again.
        EXPECT_EQ(dismissed.size(), sent ? 1 : 0);
        EXPECT_FALSE(model->saving.value());
    }
    m_actions.hold.reset();
}

// ---- overlaps and open slots

TEST_F(EditorPeopleAndOverlapsTest, TheOverlapCheckListsTheRightEventsAndFindsSlotsOfTheEventsLength) {
    // Covers exactly the range checked in the second case, so nothing but the user's own declined
    // reply can keep it out of the list.
    CalendarEvent declined = loaded(QStringLiteral("declined"), tokyoAt(20, 10), tokyoAt(20, 11));
    declined.attendees = {own(AttendeeResponse::declined)};
    CalendarEvent allDay = loaded(QStringLiteral("allDay"), tokyoAt(20, 0), tokyoAt(21, 0));
    allDay.isAllDay = true;
    // The edited event and its copies share a mirror group but have different ids. The copies must
    // therefore be recognised by the group, and the edited event by its own id.
    CalendarEvent edited = loaded(QStringLiteral("edited"), tokyoAt(20, 10), tokyoAt(20, 11));
    edited.mirrorGroup = QStringLiteral("group-1");
    CalendarEvent copy = loaded(QStringLiteral("copy"), tokyoAt(20, 10), tokyoAt(20, 11));
    copy.mirrorGroup = QStringLiteral("group-1");
    // Starts at 11:30, the moment the clash ends. Together they block the time from 10:30 to
    // 13:00, which pushes the first open slot to 13:00.
    CalendarEvent laterCopy = loaded(QStringLiteral("laterCopy"), tokyoAt(20, 11, 30), tokyoAt(20, 13));
    laterCopy.mirrorGroup = QStringLiteral("group-1");
    const CalendarEvent clash = loaded(QStringLiteral("clash"), tokyoAt(20, 10, 30), tokyoAt(20, 11, 30));
    QList<CalendarEvent> fiveClashes;
    for (int i = 0; i < 5; ++i) {
        // Loads the events in reverse: i = 0 gives c4 at 10:50 and i = 4 gives c0 at 10:10. The
        // expected order c0 to c4 can then come only from sorting by start.
        fiveClashes.append(
            loaded(QStringLiteral("c%1").arg(4 - i), tokyoAt(20, 10, 50 - 10 * i), tokyoAt(20, 12)));
    }
    // The whole working week of 20 to 26 April taken by one long event.
    const CalendarEvent week = loaded(QStringLiteral("week"), tokyoAt(20, 0), tokyoAt(27, 0));

    // Rows without slots use 0 for slotMinutes. The value is not read there, because the loop over
    // the slots has nothing to visit.
    struct Case {
        const char* name;
        QDateTime start;
        QDateTime end;
        QList<CalendarEvent> events;
        std::optional<CalendarEvent> edited;
        QStringList conflicts;
        QList<QDateTime> slotStarts;
        qint64 slotMinutes;
    };
    // Slots are expected only beside a conflict, at most three of them, with starts half an hour
    // apart. They may overlap each other: 60-minute slots start at 13:00, 13:30 and 14:00. Lengths
    // are cut to whole minutes and raised to 5, so 90.5 gives 90 and 3 gives 5. A search from
    // 10:40 meets the clash until 11:30 and offers 11:30 first.
    const Case cases[] = {
        {"touching ranges", tokyoAt(20, 11, 30), tokyoAt(20, 12, 30), {clash}, {}, {}, {}, 0},
        {"declined, all-day, own id and mirrored copies are never listed",
         tokyoAt(20, 10),
         tokyoAt(20, 11),
         {declined, allDay, edited, copy},
         edited,
         {},
         {},
         0},
        {"a mirrored copy is busy for the slots, the own stored event is not",
         tokyoAt(20, 10),
         tokyoAt(20, 11),
         {edited, laterCopy, clash},
         edited,
         {"clash"},
         {tokyoAt(20, 13), tokyoAt(20, 13, 30), tokyoAt(20, 14)},
         60},
        {"five overlaps in start order",
         tokyoAt(20, 10),
         tokyoAt(20, 11),
         fiveClashes,
         {},
         {"c0", "c1", "c2", "c3", "c4"},
         {tokyoAt(20, 12), tokyoAt(20, 12, 30), tokyoAt(20, 13)},
         60},
        {"an end before the start", tokyoAt(20, 11), tokyoAt(20, 10), {clash}, {}, {}, {}, 0},
        {"3 minutes give 5-minute slots",
         tokyoAt(20, 10, 40),
         tokyoAt(20, 10, 43),
         {clash},
         {},
         {"clash"},
         {tokyoAt(20, 11, 30), tokyoAt(20, 12), tokyoAt(20, 12, 30)},
         5},
        {"90.5 minutes give 90",
         tokyoAt(20, 10),
         tokyoAt(20, 11, 30).addSecs(30),
         {clash},
         {},
         {"clash"},
         {tokyoAt(20, 11, 30), tokyoAt(20, 12), tokyoAt(20, 12, 30)},
         90},
        {"10:10 starts its search at 10:30",
         tokyoAt(20, 10, 10),
         tokyoAt(20, 11, 10),
         {loaded(QStringLiteral("short"), tokyoAt(20, 10), tokyoAt(20, 10, 20))},
         {},
         {"short"},
         {tokyoAt(20, 10, 30), tokyoAt(20, 11), tokyoAt(20, 11, 30)},
         60},
        {"17:45 moves to the next day",
         tokyoAt(20, 17, 45),
         tokyoAt(20, 18, 45),
         {loaded(QStringLiteral("evening"), tokyoAt(20, 17), tokyoAt(20, 18))},
         {},
         {"evening"},
         {tokyoAt(21, 9), tokyoAt(21, 9, 30), tokyoAt(21, 10)},
         60},
        {"a fully booked week has no slots", tokyoAt(20, 10), tokyoAt(20, 11), {week}, {}, {"week"}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The events must be in the state before the editor opens, because the row tests the
        // result for this list and the model is then given its range.
        m_state->events = c.events;
        const auto model = open(c.edited);
        // Sets start and end in one step. It also accepts the row whose end lies before its start,
        // which editStart could not set up because it moves the end along.
        model->moveToSlot({c.start, c.end});
        const EditorConflictResult& result = model->conflict.value();
        EXPECT_EQ(idsOf(result.conflicts), c.conflicts);
        EXPECT_EQ(startsOf(result.slots), c.slotStarts);
        for (const TimeInterval& slot : result.slots) {
            EXPECT_EQ(slot.start.secsTo(slot.end), c.slotMinutes * 60);
        }
        // The key ties the result to the schedule it was worked out for. A mismatch would mean the
        // banner describes an earlier state of the form.
        EXPECT_EQ(result.key, model->conflictKey());
    }
}

TEST_F(EditorPeopleAndOverlapsTest,
       TheCheckFollowsTheScheduleAndEveryNewListOfEventsButNotTheCalendarOrTitle) {
    const CalendarEvent clash = loaded(QStringLiteral("clash"), tokyoAt(20, 10, 30), tokyoAt(20, 11, 30));
    // Ends at 10:00 and is not listed for the opened event. It keeps the list at two entries when
    // the other event moves.
    const CalendarEvent other = loaded(QStringLiteral("other"), tokyoAt(20, 9), tokyoAt(20, 10));
    m_state->events = QList<CalendarEvent>{clash, other};
    const auto model = open(workEvent());
    EXPECT_EQ(idsOf(model->conflict->conflicts), QStringList{"clash"}) << "checked once loaded";

    // The spy is created after the first check, so it counts only checks caused by the edits that
    // follow.
    QSignalSpy checked(model.get(), &EventEditorModel::conflictChanged);
    model->targetCalendarKey = m_home.calendarKey();
    model->summary = QStringLiteral("Renamed");
    model->attendees = QList<Attendee>{guest(QStringLiteral("ken@example.com"))};
    EXPECT_TRUE(checked.isEmpty());

    // A refresh that moves the clashing event away keeps the number of events but not the banner.
    CalendarEvent moved = clash;
    moved.start = tokyoAt(20, 15);
    moved.end = tokyoAt(20, 16);
    m_state->events = QList<CalendarEvent>{moved, other};
    EXPECT_TRUE(model->conflict->conflicts.isEmpty());

    // The moved event starts at 15:00, half an hour after the new start. It is listed only because
    // the end moved too and the event kept its length.
    model->editStart(tokyoAt(20, 14, 30));
    EXPECT_EQ(idsOf(model->conflict->conflicts), QStringList{"clash"}) << "the start moved the end along";
    // An all-day event gets neither conflicts nor slots, even though the other event still lies on
    // the same day.
    model->editAllDay(true);
    EXPECT_TRUE(model->conflict->conflicts.isEmpty());
    EXPECT_TRUE(model->conflict->slots.isEmpty());
}

TEST_F(EditorPeopleAndOverlapsTest, MovingToASlotClearsTheBannerWithoutMarkingTheSchedule) {
    m_state->events =
        QList<CalendarEvent>{loaded(QStringLiteral("clash"), tokyoAt(20, 10, 30), tokyoAt(20, 11, 30))};
    const auto model = openNew();
    model->moveToSlot({tokyoAt(20, 10), tokyoAt(20, 11)});
    // This is an assertion that stops the test, because first() below must not be called on an
    // empty list. The clash ends at 11:30, so the slots start at 11:30, 12:00 and 12:30.
    ASSERT_EQ(model->conflict->slots.size(), 3);
    // Remembered rather than assumed: the test asks that choosing a slot leaves this flag as it
    // was, whatever it was.
    const bool endEdited = model->endEdited.value();
    // Taken as a copy, because moving to the slot runs the check again and replaces the result it
    // came from.
    const TimeInterval first = model->conflict->slots.first();
    model->moveToSlot(first);
    EXPECT_EQ(model->start.value(), first.start);
    EXPECT_EQ(model->end.value(), first.end);
    EXPECT_TRUE(model->conflict->conflicts.isEmpty());
    // Both calls to moveToSlot leave the flag false, so a slot chosen from the banner does not
    // count as a schedule edited by hand.
    EXPECT_FALSE(model->scheduleEdited.value());
    EXPECT_EQ(model->endEdited.value(), endEdited);
}

TEST_F(EditorPeopleAndOverlapsTest, SlotLabelsShowTimesOnTheSameDayAndTheDateOtherwise) {
    const auto model = openNew();
    // Labels are relative to the day in the form, so the form must stand on 20 April first. A slot
    // on that day shows its start and end, one on another day shows its date and start.
    model->moveToSlot({tokyoAt(20, 10), tokyoAt(20, 11)});
    const TimeInterval sameDay{tokyoAt(20, 13), tokyoAt(20, 14)};
    const TimeInterval nextDay{tokyoAt(21, 9), tokyoAt(21, 10)};
    // ICU puts a narrow no-break space before the day period.
    EXPECT_EQ(model->openSlotLabel(sameDay), QStringLiteral("1:00\u202FPM–2:00\u202FPM"));
    EXPECT_EQ(model->openSlotLabel(nextDay), QStringLiteral("Tue, Apr 21 9:00\u202FAM"));
    // Switches the language for the rest of the scope. The same model then gives Japanese labels,
    // so the text is built at each call and not stored.
    InterfaceLanguage japanese(QStringLiteral("ja"));
    EXPECT_EQ(model->openSlotLabel(sameDay), QStringLiteral("13:00〜14:00"));
    EXPECT_EQ(model->openSlotLabel(nextDay), QStringLiteral("4月21日(火) 9:00"));
}

// ---- meeting link

TEST_F(EditorPeopleAndOverlapsTest, JoinOpensOnlyWebAddressesOfTheOrganiser) {
    struct Case {
        const char* address;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.zoom.us/j/123", true},
        {"http://meet.google.com/abc-defg-hij", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"zoommtg://zoom.us/join?confno=1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // A new recorder for each address starts with an empty list, so the counts below belong to
        // this row alone.
        RecordingUrlOpener opener;
        // The state is shared by the rows. A message left by a refused address would otherwise
        // fail the next row that should open.
        m_state->errorMessage = std::nullopt;
        // The organiser's conference address, and the same address written in the notes.
        CalendarEvent event = workEvent();
        event.conferenceUrl = QString::fromUtf8(c.address);
        // Calls the state directly first, so the refusal of other schemes is tested there and not
        // just in the editor's own link search.
        m_state->joinMeeting(QUrl(event.conferenceUrl.value()));
        EXPECT_EQ(opener.opened().size(), c.opened ? 1 : 0);
        EXPECT_EQ(
            m_state->errorMessage.value(),
            c.opened ? std::nullopt : std::optional(QStringLiteral("This meeting link cannot be opened.")));
        const auto model = open(event);
        EXPECT_EQ(model->existingMeetingLink().has_value(), c.opened)
            << "only a web address is a meeting link";
        if (c.opened) {
            model->joinMeeting();
            // Two entries are expected: the first from the direct call on the state, the second
            // from the editor.
            EXPECT_EQ(opener.opened(),
                      (QList<QUrl>{QUrl(QString::fromUtf8(c.address)), QUrl(QString::fromUtf8(c.address))}));
        }
    }
}

TEST_F(EditorPeopleAndOverlapsTest, TheTravelMenuHasSevenEntries) {
    QStringList labels;
    QList<int> values;
    // The values are what travelMinutes holds: 0 books nothing, -1 asks for a measured time, and
    // the others are minutes before the start. The order matters because the menu shows it.
    for (const auto& [value, label] : EventEditorModel::travelChoices()) {
        values.append(value);
        labels.append(label);
    }
    EXPECT_EQ(values, (QList<int>{0, -1, 15, 30, 45, 60, 90}));
    EXPECT_EQ(labels.first(), QStringLiteral("None"));
    EXPECT_EQ(labels.last(), QStringLiteral("90 min before"));
}

// ---- copies in other calendars

TEST_F(EditorPeopleAndOverlapsTest, CopiesAreOfferedToTheOtherWritableGoogleCalendarsKeyedByCalendar) {
    // Differs from the offered calendars of the same account by isMutable, which is what keeps it
    // off the list.
    CalendarInfo readOnly = calendar(kB, QStringLiteral("holidays"), QStringLiteral("Holidays"), false);
    readOnly.isMutable = false;
    // The same calendar id in two accounts: two calendars with keys of their own.
    const CalendarInfo sharedA = calendar(kA, QStringLiteral("shared"), QStringLiteral("Shared"), false);
    const CalendarInfo sharedB = calendar(kB, QStringLiteral("shared"), QStringLiteral("Shared"), false);
    // The offered list follows this order. Work is missing from it as the target of the new event,
    // and the local calendar because it is not a Google one.
    m_state->calendars = QList<CalendarInfo>{m_work, m_team, readOnly, m_home, m_local, sharedA, sharedB};

    const auto model = openNew();
    // Asks the model again at each call, so the same lambda shows the list after every change of
    // target.
    auto keysOffered = [&] {
        QStringList keys;
        for (const CalendarInfo& candidate : model->mirrorCandidates()) {
            keys.append(candidate.calendarKey());
        }
        return keys;
    };
    EXPECT_EQ(keysOffered(), (QStringList{m_team.calendarKey(), m_home.calendarKey(), sharedA.calendarKey(),
                                          sharedB.calendarKey()}));

    // The flag means private. True adds a copy marked private, false adds one with the details,
    // and a calendar without a stored choice gets no copy.
    model->setMirrorChoice(sharedA.calendarKey(), true);
    model->setMirrorChoice(m_home.calendarKey(), false);
    EXPECT_EQ(model->mirrorChoiceTitle(sharedA.calendarKey()), QStringLiteral("Add as private"));
    EXPECT_EQ(model->mirrorChoiceTitle(sharedB.calendarKey()), QStringLiteral("Do not add"));
    EXPECT_EQ(model->mirrorChoiceTitle(m_home.calendarKey()), QStringLiteral("Add with the details"));

    // Home becomes the target: it leaves the list, Work joins it, and its stored choice makes no copy.
    model->targetCalendarKey = m_home.calendarKey();
    EXPECT_EQ(keysOffered(), (QStringList{m_work.calendarKey(), m_team.calendarKey(), sharedA.calendarKey(),
                                          sharedB.calendarKey()}));
    // The choice for Home is still stored but is filtered out while Home is the target, so the
    // event is not copied into its own calendar.
    EXPECT_EQ(model->mirrorTargets(), (QList<MirrorPlanner::Target>{{sharedA.calendarKey(), true}}));

    // Clearing is not the same as setting false: false would still make a copy, with the details
    // showing.
    model->clearMirrorChoice(sharedA.calendarKey());
    EXPECT_EQ(model->mirrorChoiceTitle(sharedA.calendarKey()), QStringLiteral("Do not add"));

    // A local target takes no copies: nothing is offered and nothing is passed on.
    model->setMirrorChoice(m_team.calendarKey(), false);
    model->targetCalendarKey = m_local.calendarKey();
    EXPECT_TRUE(keysOffered().isEmpty());
    EXPECT_TRUE(model->mirrorTargets().isEmpty());
    EXPECT_FALSE(model->slotConditions().hasMirrorCandidates);
}

}  // namespace

}  // namespace event_editor_people_and_overlaps_test
