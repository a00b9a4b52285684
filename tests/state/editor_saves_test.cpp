// What the editor's saves leave in the calendars: the editor model over the real state, the fake Google
// server and a real local store. Repeat rules, guests, private events and failed writes.
#include "event_changes_fixture.h"
#include "support/patience.h"

#include "platform/ical_event_edit.h"
#include "state/event_editor_model.h"
#include "support/event_builder.h"
#include "support/fake_google_records.h"

#include <QSaveFile>
#include <QSignalSpy>

#include <set>

namespace editor_saves_test {

namespace {

// Drives the event editor from opening to saving and then reads what the calendars hold. editor()
// opens a model on a new or a loaded event, the test sets fields as a user would, and
// saveAndClose() sends them through AppState to the fake server or to the local folder. Results
// are read from the stored JSON, from the text of the calendar files and from the reloaded state.
// Changes behind the editor's back and failures must be set up after the editor is opened or
// before the save, as the case needs, since the order is what is tested.
class EditorSavesTest : public TwoAccountsFixture {
protected:
    // The live stored event of the calendar with this title; empty when there is none.
    [[nodiscard]] QJsonObject stored(const QString& account, const QString& calendarId,
                                     const QString& summary) const {
        // Cancelled records are passed over, so a deleted event counts as absent. With two events
        // of one title the first is returned.
        for (const QJsonObject& event : m_google.storedEvents(account, calendarId)) {
            if (!fake_google::isCancelled(event) && event.value("summary").toString() == summary) {
                return event;
            }
        }
        return {};
    }
    // Hides the fixture's function of the same name and sorts its result, so comparisons and "the
    // first three" do not depend on the order in which the state lists events.
    static QList<QDateTime> startsOf(const AppState& state, const QString& summary) {
        QList<QDateTime> starts = EventChangesFixture::startsOf(state, summary);
        std::sort(starts.begin(), starts.end());
        return starts;
    }
    // The starts libical itself gives the stored event over [from, to), each once.
    static QList<QDateTime> libicalStarts(const QByteArray& file, const QDateTime& from,
                                          const QDateTime& to) {
        // The calendar owns the components inside it. The event below is a plain pointer into it,
        // so the calendar has to live until the expansion is done.
        IcalComponentPtr calendar = parseIcalCalendar(file);
        // A set, because a start that two rules share may be reported for each of them. It also
        // hands the starts back in ascending order.
        std::set<qint64> seconds;
        icalcomponent* event = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
        icaltime_span span;
        span.start = from.toSecsSinceEpoch();
        span.end = to.toSecsSinceEpoch();
        span.is_busy = 1;
        // libical takes a plain C function here, so the lambda can capture nothing, and the set
        // reaches it through the data pointer.
        icalcomponent_foreach_recurrence(
            event, icaltime_from_timet_with_zone(span.start, 0, icaltimezone_get_utc_timezone()),
            icaltime_from_timet_with_zone(span.end, 0, icaltimezone_get_utc_timezone()),
            [](icalcomponent*, struct icaltime_span* occurrence, void* data) {
                static_cast<std::set<qint64>*>(data)->insert(occurrence->start);
            },
            &seconds);
        QList<QDateTime> starts;
        for (const qint64 start : seconds) {
            // Checked again so that the range stays half-open, whatever the library reports at its
            // edges: a start exactly at the end is left out.
            if (start >= span.start && start < span.end) {
                starts.append(QDateTime::fromSecsSinceEpoch(start, Qt::UTC));
            }
        }
        return starts;
    }
};

// The same edit is saved to a local and a Google calendar, and both must expand to the same
// starts. The rules are checked in their stored form as well, since a matching display could hide
// a rule that was dropped or merged.
TEST_F(EditorSavesTest, TwoRepeatRulesReachTheLocalStoreAndGoogleAndReadBackAsBothExpand) {
    const CalendarInfo local = grantedLocalCalendar();
    auto state = makeChangingState({m_work, local});
    for (const CalendarInfo& calendar : {local, m_work}) {
        SCOPED_TRACE(calendar.summary.toStdString());
        auto model = editor(*state, std::nullopt);
        // The calendar's name is part of the title, so that the second pass does not find the
        // event of the first.
        model->summary = QStringLiteral("Club ") + calendar.summary;
        model->targetCalendarKey = calendar.calendarKey();
        model->editAllDay(false);
        model->editStart(tokyo(2024, 3, 5, 19));  // a Tuesday; the first Tuesday of the month
        // Neither choice carries a weekday; it comes from the start. 5 March 2024 is the first
        // Tuesday, hence BYDAY=TU for the weekly rule and BYDAY=1TU for the monthly one.
        model->recurrences = QList<RecurrenceRule>{RecurrenceRule::weekly, RecurrenceRule::monthlyNthWeekday};
        mark();
        EXPECT_TRUE(saveAndClose(*model));
        EXPECT_FALSE(state->errorMessage->has_value())
            << state->errorMessage->value_or(QString()).toStdString();
        // Every Tuesday, and the first Tuesday of each month once more: once each where the rules meet.
        const QList<QDateTime> expected{tokyo(2024, 3, 5, 19), tokyo(2024, 3, 12, 19), tokyo(2024, 3, 19, 19),
                                        tokyo(2024, 3, 26, 19), tokyo(2024, 4, 2, 19)};
        QList<QDateTime> shown = startsOf(*state, model->summary.value());
        // The rules have no end, so the list is cut after 2 April. That day is a first Tuesday
        // too, which gives the range two dates, 5 March and 2 April, where both rules meet.
        shown.removeIf([](const QDateTime& start) { return start >= tokyo(2024, 4, 3); });
        EXPECT_EQ(shown, expected);
        if (calendar.provider == CalendarProvider::eventKit) {
            const QByteArray file = filesText(local.id);
            EXPECT_TRUE(file.contains("RRULE:FREQ=WEEKLY;BYDAY=TU\r\n")) << file.toStdString();
            EXPECT_TRUE(file.contains("RRULE:FREQ=MONTHLY;BYDAY=1TU\r\n"));
            // A second opinion on the file: libical expands it without the state's own code for
            // showing events, and must reach the same five starts.
            EXPECT_EQ(libicalStarts(file, tokyo(2024, 3, 1), tokyo(2024, 4, 3)), expected);
        } else {
            // value(0) gives an empty object when no body was sent, so a missing request fails the
            // comparison and does not read past the list.
            EXPECT_EQ(bodiesSinceMark().value(0).value("recurrence").toArray(),
                      (QJsonArray{"RRULE:FREQ=WEEKLY;BYDAY=TU", "RRULE:FREQ=MONTHLY;BYDAY=1TU"}));
        }
    }
}

TEST_F(EditorSavesTest, TheLocalStoreRefusesARuleItCannotReadAndGivesRulesToASingleEvent) {
    // The error text is compared word for word below, which needs a fixed language.
    useLanguage(QStringLiteral("en"));
    const CalendarInfo local = grantedLocalCalendar();
    auto state = makeChangingState({local});
    EventDraft draft = timedDraft(QStringLiteral("Odd"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 10));
    // The first rule is fine and the second is not. One unreadable rule refuses the whole event;
    // saving it with the weekly rule alone would change its meaning without a word.
    draft.recurrence =
        QStringList{QStringLiteral("RRULE:FREQ=WEEKLY"), QStringLiteral("RRULE:FREQ=SOMETIMES")};
    EXPECT_FALSE(awaitTask(state->createEventKitEvent(local, draft)));
    EXPECT_EQ(state->errorMessage.value(), QStringLiteral("The repeat rule could not be read."));
    EXPECT_TRUE(filesText(local.id).isEmpty()) << "nothing is written";

    // The same draft without rules is accepted, so the refusal above was about the rule and
    // nothing else in the draft.
    draft.recurrence = std::nullopt;
    ASSERT_TRUE(awaitTask(state->createEventKitEvent(local, draft)));
    auto model = editor(*state, loaded(*state, QStringLiteral("Odd")));
    model->recurrences = QList<RecurrenceRule>{RecurrenceRule::weekly};
    EXPECT_TRUE(saveAndClose(*model));
    EXPECT_EQ(startsOf(*state, QStringLiteral("Odd")).mid(0, 3),
              (QList<QDateTime>{tokyo(2024, 3, 5, 9), tokyo(2024, 3, 12, 9), tokyo(2024, 3, 19, 9)}))
        << "the single event became a weekly series";
}

TEST_F(EditorSavesTest, LocalGuestsAreWrittenAsTheyAreReadAndOtherToolsLinesStay) {
    const CalendarInfo local = grantedLocalCalendar();
    // Four attendee lines, each testing something else: Ken has a parameter of another tool, the
    // room has an address that is not a mail address, Bob's scheme is in capitals, and the last
    // guest is there to be removed.
    putFile(local.id, QStringLiteral("planning.ics"),
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\nBEGIN:VEVENT\r\nUID:planning-1\r\n"
            "DTSTAMP:20240101T000000Z\r\nDTSTART;TZID=Asia/Tokyo:20240306T090000\r\n"
            "DTEND;TZID=Asia/Tokyo:20240306T100000\r\nSUMMARY:Planning\r\n"
            "ATTENDEE;CN=Ken;PARTSTAT=ACCEPTED;RSVP=TRUE;X-OTHER=1:mailto:ken@example.com\r\n"
            "ATTENDEE;CN=Room 4:urn:uuid:room-4\r\n"
            "ATTENDEE;PARTSTAT=TENTATIVE:MAILTO:bob@example.com\r\n"
            "ATTENDEE;PARTSTAT=DECLINED:mailto:old@example.com\r\n"
            "END:VEVENT\r\nEND:VCALENDAR\r\n");
    auto state = makeChangingState({local});
    awaitTask(state->refresh(true));

    // Created with guests: they read back as they were given.
    auto created = editor(*state, std::nullopt);
    created->summary = QStringLiteral("Dinner");
    created->targetCalendarKey = local.calendarKey();
    Attendee amy;
    amy.email = QStringLiteral("amy@example.com");
    amy.displayName = QStringLiteral("Amy");
    // Response, optional and organizer are set to values other than the defaults, so that losing
    // one of them on the way to the file and back breaks the comparison.
    amy.responseStatus = AttendeeResponse::tentative;
    amy.optional = true;
    Attendee lee;
    lee.email = QStringLiteral("lee@example.com");
    lee.organizer = true;
    created->attendees = QList<Attendee>{amy, lee};
    EXPECT_FALSE(created->needsInviteConfirm()) << "a local calendar sends no invitations";
    EXPECT_TRUE(saveAndClose(*created));
    EXPECT_EQ(loaded(*state, QStringLiteral("Dinner"))->attendees, (QList<Attendee>{amy, lee}));

    // Edited: a kept guest's line stays as the other tool wrote it, a removed one goes, a new one comes.
    auto edited = editor(*state, loaded(*state, QStringLiteral("Planning")));
    QList<Attendee> guests = edited->attendees.value();
    // Three of the four lines become guests. The room is not shown in the editor, so the save has
    // to keep its line without the model knowing about it.
    ASSERT_EQ(guests.size(), 3);
    guests.removeIf(
        [](const Attendee& attendee) { return attendee.email == QStringLiteral("old@example.com"); });
    Attendee sam;
    // Written in mixed case to show that the address is stored as typed and not lowered.
    sam.email = QStringLiteral("Sam@Example.com");
    guests.append(sam);
    edited->attendees = guests;
    EXPECT_TRUE(saveAndClose(*edited));
    // iCalendar folds long lines with a line break and a space. They are joined again here, as a
    // fold in the middle of Ken's line would hide it from the search.
    const QString file = QString::fromUtf8(filesText(local.id)).remove(QStringLiteral("\r\n "));
    EXPECT_TRUE(file.contains(
        QStringLiteral("ATTENDEE;CN=Ken;PARTSTAT=ACCEPTED;RSVP=TRUE;X-OTHER=1:mailto:ken@example.com")))
        << file.toStdString();
    EXPECT_TRUE(file.contains(QStringLiteral("urn:uuid:room-4"))) << "a line that names no address stays";
    EXPECT_TRUE(file.contains(QStringLiteral("ATTENDEE;PARTSTAT=TENTATIVE:MAILTO:bob@example.com")))
        << "read as \"MAILTO:bob@...\", still the same guest";
    EXPECT_FALSE(file.contains(QStringLiteral("old@example.com")));
    QStringList addresses;
    const CalendarEvent planning = loaded(*state, QStringLiteral("Planning")).value_or(CalendarEvent());
    for (const Attendee& attendee : planning.attendees) {
        addresses.append(attendee.email);
    }
    // Sorted without regard to case for a fixed order: ken, MAILTO, Sam. A plain sort would put
    // the capitals first and Ken last.
    addresses.sort(Qt::CaseInsensitive);
    EXPECT_EQ(addresses, (QStringList{"ken@example.com", "MAILTO:bob@example.com", "Sam@Example.com"}));
}

// Another program (a sync tool) rewrites the event's file while the editor is open; the save writes the
// fields the user changed over the file as it is then, so that what the other program wrote stays.
TEST_F(EditorSavesTest, ASaveKeepsWhatAnotherProgramWroteWhileTheEditorWasOpen) {
    // One row is one meeting of two edits: what the other program replaces in the file, what the
    // user changes in the open editor, and the lines that must be there or gone after the save.
    struct Row {
        const char* name;
        QList<QPair<QByteArray, QByteArray>> otherProgram;  // replaced in the file's text
        std::function<void(EventEditorModel&)> userEdit;
        QList<QByteArray> expectedLines;
        // Needed beside the expected lines, because a save that wrote the old line next to the new
        // one would pass a check for the new one alone.
        QList<QByteArray> goneLines;
    };
    // The rows cover different fields changed on each side, in both directions, and one field
    // changed on both. In the second row the event moves from 10:00 to 11:30 elsewhere while the
    // user types a title: the new times stay because the user did not touch them, even though the
    // editor still holds 10:00. In the last row both changed the title, and the user's wins.
    const QList<Row> rows{
        {"a title renamed elsewhere, a place typed",
         {{"SUMMARY:Haircut\r\n", "SUMMARY:Haircut at Kaito's\r\n"}},
         [](EventEditorModel& model) { model.location = QStringLiteral("Shibuya"); },
         {"SUMMARY:Haircut at Kaito's\r\n", "LOCATION:Shibuya\r\n", "T100000\r\n"},
         {"SUMMARY:Haircut\r\n"}},
        {"moved elsewhere, the title changed",
         {{"T100000\r\n", "T113000\r\n"}, {"T110000\r\n", "T123000\r\n"}},
         [](EventEditorModel& model) { model.summary = QStringLiteral("Dentist"); },
         {"SUMMARY:Dentist\r\n", "T113000\r\n", "T123000\r\n", "LOCATION:Salon\r\n"},
         {"T100000\r\n", "T110000\r\n"}},
        {"a place changed elsewhere, notes typed",
         {{"LOCATION:Salon\r\n", "LOCATION:Salon 2F\r\n"}},
         [](EventEditorModel& model) { model.notes = QStringLiteral("Bring the card"); },
         {"LOCATION:Salon 2F\r\n", "DESCRIPTION:Bring the card\r\n", "SUMMARY:Haircut\r\n"},
         {"LOCATION:Salon\r\n"}},
        {"the same field changed on both sides: the user's value",
         {{"SUMMARY:Haircut\r\n", "SUMMARY:Haircut (moved)\r\n"}},
         [](EventEditorModel& model) { model.summary = QStringLiteral("Haircut with Ann"); },
         {"SUMMARY:Haircut with Ann\r\n", "LOCATION:Salon\r\n"},
         {"moved"}},
    };
    const CalendarInfo local = grantedLocalCalendar();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one calendar folder. It is emptied before the new state is built, so that
        // neither the state nor the check for a single file meets the event of the row before.
        QDir(root() + QLatin1Char('/') + local.id).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(root() + QLatin1Char('/') + local.id));
        auto state = makeChangingState({local});
        EventDraft draft =
            timedDraft(QStringLiteral("Haircut"), tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11));
        draft.location = QStringLiteral("Salon");
        ASSERT_TRUE(awaitTask(state->createEventKitEvent(local, draft)));
        // The editor has to be opened before the file is rewritten. Opened later, it would read
        // the new values, and nothing would be left to merge.
        auto model = editor(*state, loaded(*state, QStringLiteral("Haircut")));

        const QStringList names =
            QDir(root() + QLatin1Char('/') + local.id).entryList({QStringLiteral("*.ics")}, QDir::Files);
        // With a single file in the folder, the text read from the calendar is the text of that
        // file and can be written back to it as a whole.
        ASSERT_EQ(names.size(), 1);
        const QString path = root() + QLatin1Char('/') + local.id + QLatin1Char('/') + names.first();
        QByteArray text = filesText(local.id);
        for (const auto& [from, to] : row.otherProgram) {
            // Guards the row itself: if the store wrote a line differently, the replacement would
            // do nothing and the row would pass without testing the merge.
            ASSERT_TRUE(text.contains(from)) << text.toStdString();
            // The pairs run one after the other over the same text, so the result of one must not
            // match the next. 10:00 becomes 11:30, which the second pair, looking for 11:00,
            // leaves alone; a shift to 11:00 would move the start twice.
            text.replace(from, to);
        }
        QSaveFile rewritten(path);  // a new file moved over the old one, as sync tools write
        ASSERT_TRUE(rewritten.open(QIODevice::WriteOnly));
        rewritten.write(text);
        ASSERT_TRUE(rewritten.commit());

        row.userEdit(*model);
        EXPECT_TRUE(saveAndClose(*model));
        // A file changed in the meantime is no error to the user, not even when both sides changed
        // the same field.
        EXPECT_FALSE(state->errorMessage->has_value());
        const QByteArray saved = filesText(local.id);
        for (const QByteArray& line : row.expectedLines) {
            EXPECT_TRUE(saved.contains(line)) << line.toStdString() << " in\n" << saved.toStdString();
        }
        for (const QByteArray& line : row.goneLines) {
            EXPECT_FALSE(saved.contains(line)) << line.toStdString() << " in\n" << saved.toStdString();
        }
    }
}

TEST_F(EditorSavesTest, PrivateEventsStayPrivateThroughAnEditAndACopyToAnotherAccount) {
    auto state = makeChangingState({m_work, m_home});
    // The private properties that both events start from: two that tie an event to its mirrored
    // copies and one for a meeting, which belongs to the event itself.
    const QJsonObject tags{{GoogleCalendarAPI::kMirrorGroupKey, "G1"},
                           {GoogleCalendarAPI::kMirrorRoleKey, "origin"},
                           {GoogleCalendarAPI::kZoomMeetingIdKey, "8100000001"}};
    for (const QString& summary : {QStringLiteral("Therapy"), QStringLiteral("Doctor")}) {
        QJsonObject properties = tags;
        if (summary == QStringLiteral("Doctor")) {
            properties.remove(GoogleCalendarAPI::kMirrorGroupKey);  // a mirrored event cannot move
            properties.remove(GoogleCalendarAPI::kMirrorRoleKey);
        }
        m_google.addEvent(kA, kA,
                          QJsonObject{{"summary", summary},
                                      {"start", QJsonObject{{"dateTime", "2024-03-06T09:00:00+09:00"}}},
                                      {"end", QJsonObject{{"dateTime", "2024-03-06T10:00:00+09:00"}}},
                                      {"visibility", "private"},
                                      {"extendedProperties", QJsonObject{{"private", properties}}}});
    }
    awaitTask(state->refresh(true));

    // An edit in place: the read-and-merge update keeps what the editor's draft does not speak of.
    auto therapy = editor(*state, loaded(*state, QStringLiteral("Therapy")));
    // Only the title is edited. The visibility and the tags are not set here, so they survive only
    // if the update leaves alone what it does not know.
    therapy->summary = QStringLiteral("Therapy (moved)");
    EXPECT_TRUE(saveAndClose(*therapy));
    const QJsonObject kept = stored(kA, kA, QStringLiteral("Therapy (moved)"));
    EXPECT_EQ(kept.value("visibility").toString(), QStringLiteral("private"));
    EXPECT_EQ(privateOf(kept), tags);

    // A copy into another account: it stays private and keeps its private properties.
    auto doctor = editor(*state, loaded(*state, QStringLiteral("Doctor")));
    // An event cannot change accounts by an update, so the save creates it in the other account
    // and deletes the original. Whatever the copy does not carry over is lost for good.
    doctor->targetCalendarKey = m_home.calendarKey();
    EXPECT_TRUE(saveAndClose(*doctor));
    const QJsonObject copied = stored(kB, kB, QStringLiteral("Doctor"));
    EXPECT_EQ(copied.value("visibility").toString(), QStringLiteral("private"));
    EXPECT_EQ(privateOf(copied), (QJsonObject{{GoogleCalendarAPI::kZoomMeetingIdKey, "8100000001"}}));
    // stored() skips cancelled records, so this holds whether the server drops the event or keeps
    // it marked as cancelled.
    EXPECT_TRUE(stored(kA, kA, QStringLiteral("Doctor")).isEmpty()) << "the original is gone";
}

// Three failures in turn: a create, a delete, and the delete that ends a move to another account.
// The first two leave the editor open for another try; the third closes it, as the copy has
// already been made.
TEST_F(EditorSavesTest, AWriteThatFailsKeepsTheEditorOpenWithNothingWritten) {
    useLanguage(QStringLiteral("en"));
    auto state = makeChangingState({m_work, m_home});
    const QString id =
        addGoogleEvent(kA, kA, QStringLiteral("Standup"), tokyo(2024, 3, 6, 9), tokyo(2024, 3, 6, 10));
    awaitTask(state->refresh(true));

    auto created = editor(*state, std::nullopt);
    created->summary = QStringLiteral("Retro");
    created->location = QStringLiteral("Room 4");
    // Travel time is stored beside the event. If the save went on after the first failure, that
    // second write would succeed, as the failure is set for one request, and the count below would
    // be 2.
    created->travelMinutes = 15;
    m_google.failNext(GoogleRequestMatch::to("POST", "/calendars/a@example.com/events"), 500);
    EXPECT_FALSE(saveAndClose(*created));
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral("Google is busy, so the change was not saved. Please try again in a moment."));
    // Left at true, this would keep the editor looking busy after the failure. The typed title has
    // to stay as well, so that the user can simply save again.
    EXPECT_FALSE(created->saving.value());
    EXPECT_EQ(created->summary.value(), QStringLiteral("Retro"));
    // The one event left is the standup added at the start.
    EXPECT_EQ(m_google.storedEvents(kA, kA).size(), 1) << "neither the event nor its travel time";

    auto standup = editor(*state, loaded(*state, QStringLiteral("Standup")));
    // Connected before the delete is tried, since a spy records only what is emitted after it was
    // made.
    QSignalSpy dismissed(standup.get(), &EventEditorModel::dismissRequested);
    standup->requestDelete();
    m_google.failNext(GoogleRequestMatch::to("DELETE", "/calendars/a@example.com/events/" + id), 403);
    awaitTask(standup->perform(EditorDialog::Action::deleteEvent));
    EXPECT_TRUE(dismissed.isEmpty());
    EXPECT_TRUE(m_google.event(kA, kA, id).has_value());
    // Being stored is not enough, because a deleted event may remain as a cancelled record.
    EXPECT_FALSE(fake_google::isCancelled(m_google.event(kA, kA, id).value()));

    // Moved into the other account, but the original would not go: closed, since saving again would
    // copy it twice.
    standup->targetCalendarKey = m_home.calendarKey();
    // Set up anew, as the earlier refusal was used up by the first delete. The create in the other
    // account is not affected and goes through.
    m_google.failNext(GoogleRequestMatch::to("DELETE", "/calendars/a@example.com/events/" + id), 403);
    // True although the move was only half done: it tells that the editor closed, and the error
    // message tells the user that the original is still there.
    EXPECT_TRUE(saveAndClose(*standup));
    EXPECT_TRUE(state->errorMessage.value()->startsWith(QStringLiteral("The event was added to “Home”")));
}

TEST_F(EditorSavesTest, AReplyGoesOutForTheStoredEventAndAFailedOneKeepsTheEditorOpen) {
    auto state = makeChangingState({m_work});
    // The account's own address is among the guests with "accepted", so that both replies below
    // would change something if they were written.
    const QString id = m_google.addEvent(
        kA, kA,
        QJsonObject{{"summary", "Lunch"},
                    {"start", QJsonObject{{"dateTime", "2024-03-06T12:00:00+09:00"}}},
                    {"end", QJsonObject{{"dateTime", "2024-03-06T13:00:00+09:00"}}},
                    {"attendees", QJsonArray{QJsonObject{{"email", "boss@example.com"}},
                                             QJsonObject{{"email", kA}, {"responseStatus", "accepted"}}}}});
    awaitTask(state->refresh(true));
    // Asks the fake server anew at each call, so it can be used after each reply. It gives an
    // empty string when the account is not among the guests.
    auto selfReply = [&] {
        for (const QJsonValue& attendee : m_google.event(kA, kA, id)->value("attendees").toArray()) {
            if (attendee.toObject().value("email").toString() == kA) {
                return attendee.toObject().value("responseStatus").toString();
            }
        }
        return QString();
    };

    auto maybe = editor(*state, loaded(*state, QStringLiteral("Lunch")));
    // An unsaved edit beside the reply. A reply closes the editor but sends only the answer, so
    // the stored title must still be "Lunch" afterwards.
    maybe->summary = QStringLiteral("Not saved by a reply");
    QSignalSpy closed(maybe.get(), &EventEditorModel::dismissRequested);
    awaitTask(maybe->sendReply(AttendeeResponse::tentative));
    EXPECT_EQ(closed.size(), 1);
    EXPECT_EQ(selfReply(), QStringLiteral("tentative"));
    EXPECT_EQ(m_google.event(kA, kA, id)->value("summary").toString(), QStringLiteral("Lunch"));

    auto declined = editor(*state, loaded(*state, QStringLiteral("Lunch")));
    QSignalSpy stayed(declined.get(), &EventEditorModel::dismissRequested);
    // No method is named, unlike in the failures above, so the test does not settle which request
    // to this event the reply makes first.
    m_google.failNext(GoogleRequestMatch{{}, "/calendars/a@example.com/events/" + id, false, {}}, 500);
    awaitTask(declined->sendReply(AttendeeResponse::declined));
    EXPECT_TRUE(stayed.isEmpty());
    EXPECT_FALSE(declined->saving.value());
    EXPECT_TRUE(state->errorMessage->has_value());
    // Still the answer of the first reply: the failed "declined" left no trace on the server.
    EXPECT_EQ(selfReply(), QStringLiteral("tentative"));
}

// One save writes three events: the original, a full copy in another calendar of the same account,
// and a masked copy in the other account. A shared group in their private properties is what ties
// them together.
TEST_F(EditorSavesTest, AFullAndAPrivateCopyChosenInTheEditorReachGoogleWithOneGroup) {
    auto state = makeChangingState({m_work, m_team, m_home});
    auto model = editor(*state, std::nullopt);
    model->summary = QStringLiteral("Offsite");
    model->location = QStringLiteral("Hall");
    // The flag chooses the kind of copy: false copies the event with its details, true makes a
    // private one that shows just "Busy".
    model->setMirrorChoice(m_team.calendarKey(), false);
    model->setMirrorChoice(m_home.calendarKey(), true);
    ASSERT_TRUE(saveAndClose(*model));

    // No target calendar was set in the model, so the original is in the one the editor chose by
    // itself, the work calendar.
    const QJsonObject origin = stored(kA, kA, QStringLiteral("Offsite"));
    const QJsonObject full = stored(kA, m_team.id, QStringLiteral("Offsite"));
    const QJsonObject masked = stored(kB, kB, QStringLiteral("Busy"));
    const QString group = privateOf(origin).value(GoogleCalendarAPI::kMirrorGroupKey).toString();
    // Without this check three events with no group at all would pass the comparisons below, as
    // empty equals empty.
    EXPECT_FALSE(group.isEmpty());
    EXPECT_EQ(privateOf(full).value(GoogleCalendarAPI::kMirrorGroupKey).toString(), group);
    EXPECT_EQ(privateOf(masked).value(GoogleCalendarAPI::kMirrorGroupKey).toString(), group);
    EXPECT_EQ(full.value("location").toString(), QStringLiteral("Hall"));
    EXPECT_EQ(masked.value("visibility").toString(), QStringLiteral("private"));
    // The place must be missing from the stored event and not merely hidden by its visibility, so
    // the other account never receives it.
    EXPECT_FALSE(masked.contains("location"));
}

}  // namespace

}  // namespace editor_saves_test
