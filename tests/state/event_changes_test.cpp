// Creating and changing events with their repeat scope, and undoing the last change, against the fake
// Google server and a real local store: what each change sent, in order, and what the server holds.
#include "event_changes_fixture.h"

#include "foundation/app_time_zone.h"
#include "support/event_builder.h"
#include "support/fake_google_records.h"

namespace event_changes_test {

namespace {

class EventChangesTest : public EventChangesFixture {
protected:
    // A weekly meeting in New York on Mondays at 09:00, from 6 October 2025, with the clock and the
    // application in that zone a little before the series.
    void useNewYorkSeries(const QStringList& recurrence, QJsonObject properties = {{"note", "kept"}}) {
        m_clock.set(QDateTime(QDate(2025, 10, 1), QTime(12, 0), Qt::UTC));
        setAppTimeZone(QStringLiteral("America/New_York"));
        m_seriesId =
            addWeeklySeries(QStringLiteral("America/New_York"), QStringLiteral("2025-10-06T09:00:00"),
                            QStringLiteral("2025-10-06T10:00:00"), recurrence,
                            QJsonObject{{"visibility", "private"},
                                        {"colorId", "5"},
                                        {"extendedProperties", QJsonObject{{"private", properties}}}});
    }
    static QDateTime newYork(int month, int day, int hour = 9) {
        return wallTime("America/New_York", 2025, month, day, hour);
    }
    QString m_seriesId;
};

TEST_F(EventChangesTest, ASentenceBecomesAnEventInTheDefaultCalendarThatUndoDeletes) {
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    auto state = makeChangingState({});
    ParsedEvent parsed;
    parsed.start = tokyo(2024, 3, 4, 9);
    parsed.end = parsed.start.addSecs(-60);
    parsed.recurrence = RecurrenceRule::weekly;
    parsed.isZoom = true;  // Zoom is not connected: no meeting, no message
    EXPECT_FALSE(awaitTask(state->createEvent(parsed)));
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral("There is no calendar to create events in. Connect an account."));

    state->calendars = QList<CalendarInfo>{work};
    state->errorMessage = std::nullopt;
    mark();
    EXPECT_TRUE(awaitTask(state->createEvent(parsed)));
    EXPECT_EQ(writesSinceMark(), QStringList{"POST /calendars/a@example.com/events?sendUpdates=none"});
    const QJsonObject body = bodiesSinceMark().first();
    EXPECT_EQ(body.value("summary").toString(), QStringLiteral("予定")) << "in every interface language";
    EXPECT_EQ(body.value("start"), body.value("end")) << "an end before the start becomes the start";
    EXPECT_EQ(body.value("recurrence").toArray().size(), 1);
    EXPECT_TRUE(body.value("recurrence").toArray().first().toString().startsWith("RRULE:FREQ=WEEKLY"));
    EXPECT_TRUE(m_zoom.asked.isEmpty());
    EXPECT_FALSE(state->errorMessage->has_value());

    const QList<QJsonObject> stored = m_google.storedEvents(kA, kA);
    ASSERT_EQ(stored.size(), 1);
    const QString id = stored.first().value("id").toString();
    EXPECT_EQ(
        state->lastUndo.value(),
        (UndoAction{UndoAction::Created{kA, kA, id, QStringLiteral("予定"), CalendarProvider::google, {}}}));
    EXPECT_TRUE(loaded(*state, QStringLiteral("予定")).has_value()) << "refreshed after the write";

    mark();
    EXPECT_TRUE(awaitTask(state->undo()));
    EXPECT_EQ(writesSinceMark(), QStringList{"DELETE /calendars/a@example.com/events/" + id});
    EXPECT_TRUE(fake_google::isCancelled(m_google.storedEvents(kA, kA).first()));
    EXPECT_FALSE(loaded(*state, QStringLiteral("予定")).has_value());

    mark();
    EXPECT_FALSE(awaitTask(state->undo())) << "nothing left to undo";
    EXPECT_TRUE(m_google.requests().size() == m_mark);
}

TEST_F(EventChangesTest, InsertsAskZoomAndGoogleAndStopAtAFailedWrite) {
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    auto state = makeChangingState({work});
    EventDraft draft;
    draft.summary = QStringLiteral("Review");
    draft.description = QStringLiteral("Agenda");
    draft.start = tokyo(2024, 3, 5, 10);
    draft.end = tokyo(2024, 3, 5, 10, 10);
    draft.attendees = {
        Attendee{"guest@example.com", std::nullopt, AttendeeResponse::needsAction, false, false, false}};
    draft.addGoogleMeet = true;

    mark();
    EXPECT_TRUE(awaitTask(state->insertEvent(work, draft, true, true)));
    EXPECT_EQ(writesSinceMark(),
              QStringList{"POST /calendars/a@example.com/events?sendUpdates=all&conferenceDataVersion=1"});
    ASSERT_EQ(m_zoom.asked.size(), 1);
    EXPECT_EQ(m_zoom.asked.first(),
              (FakeZoomService::Asked{"Review", draft.start, 15, state->timeZoneIdentifier.value()}))
        << "at least 15 minutes, in the application's zone";
    const QJsonObject created = m_google.storedEvents(kA, kA).first();
    EXPECT_EQ(created.value("description").toString(),
              QStringLiteral("Agenda\n\nJoin the Zoom meeting\nhttps://zoom.example/j/8123456790\n\nMeeting "
                             "ID: 812 3456 790"));
    EXPECT_EQ(privateOf(created).value(GoogleCalendarAPI::kZoomMeetingIdKey).toString(),
              QStringLiteral("8123456790"));
    EXPECT_TRUE(created.contains("hangoutLink")) << "the Meet conference was asked for";

    // A Zoom failure saves the event without a meeting and says so; a refused insert records nothing
    // and loads nothing.
    m_zoom.failure =
        std::make_exception_ptr(AppError(QStringLiteral("落ちた"), QStringLiteral("Zoom is down")));
    const std::optional<UndoAction> before = state->lastUndo.value();
    m_google.failNext(GoogleRequestMatch::to("POST", "/calendars/a@example.com/events"), 409);
    mark();
    draft.attendees.clear();
    draft.addGoogleMeet = false;
    EXPECT_FALSE(awaitTask(state->insertEvent(work, draft, true, true)));
    // Taken, but by no event that can be read: not one of this client's tries.
    const QString chosen = bodiesSinceMark().value(0).value("id").toString();
    EXPECT_EQ(writesSinceMark(), (QStringList{"POST /calendars/a@example.com/events?sendUpdates=none",
                                              "GET /calendars/a@example.com/events/" + chosen}));
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral("Google did not accept the change, so it was not saved."));
    EXPECT_EQ(state->lastUndo.value(), before);
    EXPECT_EQ(listingsSinceMark(), 0);

    m_zoom.failure = std::make_exception_ptr(AppError(QStringLiteral("切れた"), QStringLiteral("Expired")));
    m_zoom.connectionLost = true;
    state->zoomConfigured = true;
    EXPECT_TRUE(awaitTask(state->insertEvent(work, draft, true, false)));
    EXPECT_EQ(
        state->errorMessage.value(),
        QStringLiteral("The connection to Zoom has expired, so the event is saved without a Zoom meeting. "
                       "Reconnect Zoom in Settings."));
    EXPECT_FALSE(state->zoomConfigured.value());
}

TEST_F(EventChangesTest, AFullUpdateKeepsWhatTheDraftDoesNotSpeakOfAndUndoPatchesBackWhatChanged) {
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    const QString id = m_google.addEvent(
        kA, kA,
        QJsonObject{
            {"summary", "Plan"},
            {"location", "Room 1"},
            {"start", QJsonObject{{"dateTime", "2024-03-05T10:00:00+09:00"}}},
            {"end", QJsonObject{{"dateTime", "2024-03-05T11:00:00+09:00"}}},
            {"visibility", "private"},
            {"colorId", "5"},
            {"transparency", "transparent"},
            {"reminders",
             QJsonObject{{"useDefault", false},
                         {"overrides", QJsonArray{QJsonObject{{"method", "popup"}, {"minutes", 10}}}}}},
            {"extendedProperties",
             QJsonObject{{"private", QJsonObject{{"daymosaicMirrorGroup", "G1"}, {"note", "old"}}}}}});
    auto state = makeChangingState({work});
    awaitTask(state->refresh(true));
    const std::optional<CalendarEvent> event = loaded(*state, QStringLiteral("Plan"));
    ASSERT_TRUE(event.has_value());
    ASSERT_EQ(event->mirrorGroup, QStringLiteral("G1"));

    EventDraft draft = draftFromEvent(*event);
    draft.summary = QStringLiteral("Plan B");
    draft.description = QStringLiteral("Agenda");
    draft.location = QStringLiteral("Room 2");
    draft.attendees = {
        Attendee{"guest@example.com", std::nullopt, AttendeeResponse::needsAction, false, false, false}};
    draft.privateProps = QMap<QString, QString>{{"note", "new"}};
    mark();
    EXPECT_EQ(awaitTask(state->updateEvent(*event, draft, false, RepeatScope::thisEvent, false)),
              EventWriteOutcome::all());
    const QString path = "/calendars/a@example.com/events/" + id;
    EXPECT_EQ(writesSinceMark(),
              (QStringList{"PATCH " + path + "?sendUpdates=none",
                           "GET "
                           "/calendars/a@example.com/"
                           "events?privateExtendedProperty=daymosaicMirrorGroup=G1&maxResults=250"}))
        << "the changed fields, then the lookup of the other members (there are none)";
    QJsonObject stored = *m_google.event(kA, kA, id);
    EXPECT_EQ(stored.value("summary").toString(), QStringLiteral("Plan B"));
    EXPECT_EQ(stored.value("visibility").toString(), QStringLiteral("private"));
    EXPECT_EQ(stored.value("colorId").toString(), QStringLiteral("5"));
    EXPECT_EQ(stored.value("transparency").toString(), QStringLiteral("transparent"));
    EXPECT_EQ(privateOf(stored), (QJsonObject{{"daymosaicMirrorGroup", "G1"}, {"note", "new"}}))
        << "merged key by key, the draft winning";
    EXPECT_EQ(stored.value("reminders").toObject().value("overrides").toArray().size(), 1);
    ASSERT_TRUE(state->lastUndo->has_value());
    EXPECT_EQ(std::get<UndoAction::Updated>(state->lastUndo.value()->change).sent, draft);

    // Undo sends the changed fields only, a field that was empty before as cleared.
    mark();
    EXPECT_TRUE(awaitTask(state->undo()));
    ASSERT_EQ(writesSinceMark().first(), "PATCH " + path);
    EXPECT_EQ(
        bodiesSinceMark().first(),
        (QJsonObject{
            {"summary", "Plan"}, {"description", ""}, {"location", "Room 1"}, {"attendees", QJsonArray()}}));
    stored = *m_google.event(kA, kA, id);
    EXPECT_EQ(stored.value("summary").toString(), QStringLiteral("Plan"));
    EXPECT_FALSE(stored.contains("attendees") && !stored.value("attendees").toArray().isEmpty());
    EXPECT_EQ(stored.value("reminders").toObject().value("overrides").toArray().size(), 1)
        << "the event's own alert stays";
    EXPECT_EQ(stored.value("visibility").toString(), QStringLiteral("private"));
}

TEST_F(EventChangesTest, UndoGivesBackTheCalendarsAlertsAndTheAllDayForm) {
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    const QString id =
        addGoogleEvent(kA, kA, QStringLiteral("Review"), tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11));
    auto state = makeChangingState({work});
    awaitTask(state->refresh(true));
    const CalendarEvent event = loaded(*state, QStringLiteral("Review")).value();
    ASSERT_FALSE(event.reminderMinutes.has_value()) << "the calendar's default alerts";

    // The editor gives the event an alert of its own and makes it an all-day event.
    EventDraft draft = draftFromEvent(event);
    draft.reminderMinutes = QList<qint64>{10};
    draft.isAllDay = true;
    draft.start = tokyo(2024, 3, 5, 0);
    draft.end = tokyo(2024, 3, 5, 0);
    ASSERT_EQ(awaitTask(state->updateEvent(event, draft, false, RepeatScope::thisEvent, false)),
              EventWriteOutcome::all());
    QJsonObject stored = *m_google.event(kA, kA, id);
    ASSERT_TRUE(stored.value("start").toObject().contains("date"));
    ASSERT_EQ(stored.value("reminders").toObject().value("overrides").toArray().size(), 1);

    // A patch merges objects: the defaults must clear the overrides, and the time the date.
    EXPECT_TRUE(awaitTask(state->undo())) << state->errorMessage.value().value_or(QString()).toStdString();
    stored = *m_google.event(kA, kA, id);
    const QJsonObject reminders = stored.value("reminders").toObject();
    EXPECT_TRUE(reminders.value("useDefault").toBool());
    EXPECT_TRUE(reminders.value("overrides").toArray().isEmpty());
    EXPECT_FALSE(stored.value("start").toObject().contains("date"));
    EXPECT_EQ(loaded(*state, QStringLiteral("Review")).value().start, tokyo(2024, 3, 5, 10));
    EXPECT_FALSE(loaded(*state, QStringLiteral("Review")).value().isAllDay);
}

TEST_F(EventChangesTest, ADragPatchesOnlyTheTimesAndAFailedWriteChangesNothing) {
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    const QString id =
        addGoogleEvent(kA, kA, QStringLiteral("Call"), tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11));
    auto state = makeChangingState({work});
    awaitTask(state->refresh(true));
    const CalendarEvent event = loaded(*state, QStringLiteral("Call")).value();
    EventDraft draft = draftFromEvent(event);
    draft.summary = QStringLiteral("ignored by a drag");
    draft.start = tokyo(2024, 3, 5, 14);
    draft.end = tokyo(2024, 3, 5, 15);

    mark();
    EXPECT_EQ(awaitTask(state->updateEvent(event, draft, false, RepeatScope::thisEvent, false, true)),
              EventWriteOutcome::all());
    EXPECT_EQ(writesSinceMark(),
              QStringList{"PATCH /calendars/a@example.com/events/" + id + "?sendUpdates=none"});
    EXPECT_EQ(keysOf(bodiesSinceMark().first()), (QStringList{"end", "start"}));
    EXPECT_EQ(loaded(*state, QStringLiteral("Call")).value().start, tokyo(2024, 3, 5, 14));

    mark();
    EXPECT_TRUE(awaitTask(state->undo()));
    EXPECT_EQ(keysOf(bodiesSinceMark().first()), (QStringList{"end", "start"}));
    EXPECT_EQ(loaded(*state, QStringLiteral("Call")).value().start, tokyo(2024, 3, 5, 10));

    m_google.failNext(GoogleRequestMatch::to("PATCH", "/calendars/a@example.com/events/" + id), 404);
    mark();
    EXPECT_EQ(awaitTask(state->updateEvent(event, draft, false, RepeatScope::thisEvent, false)),
              EventWriteOutcome::nothing());
    EXPECT_EQ(writesSinceMark(),
              QStringList{"PATCH /calendars/a@example.com/events/" + id + "?sendUpdates=none"});
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral("This event was not found in Google Calendar, so the change was not saved."));
    EXPECT_EQ(listingsSinceMark(), 0);
}

TEST_F(EventChangesTest, ThisAndFollowingSplitsAFiniteSeriesAcrossADaylightSavingChange) {
    useNewYorkSeries({"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=10", "EXDATE;TZID=America/New_York:20251117T090000"},
                     {{"note", "kept"}, {"daymosaicZoomMeetingId", "8100000001"}});
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    auto state = makeChangingState({work});
    awaitTask(state->refresh(true));
    const QList<QDateTime> before = startsOf(*state, QStringLiteral("Weekly"));
    ASSERT_EQ(before.size(), 9) << "ten Mondays less the excluded one";
    const CalendarEvent occurrence = loaded(*state, QStringLiteral("Weekly"), newYork(11, 3)).value();

    EventDraft draft = draftFromEvent(occurrence);
    draft.summary = QStringLiteral("Weekly (new)");
    mark();
    const EventWriteOutcome outcome =
        awaitTask(state->updateEvent(occurrence, draft, false, RepeatScope::thisAndFollowing, false));
    EXPECT_TRUE(outcome.wroteAll());
    const QString series = "/calendars/a@example.com/events/" + m_seriesId;
    EXPECT_EQ(writesSinceMark(), (QStringList{"GET " + series, "PATCH " + series,
                                              "POST /calendars/a@example.com/events?sendUpdates=none"}));
    const QList<QJsonObject> bodies = bodiesSinceMark();
    EXPECT_EQ(bodies[0].value("recurrence").toArray(),
              (QJsonArray{"RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=20251103T135959Z",
                          "EXDATE;TZID=America/New_York:20251117T090000"}));
    EXPECT_EQ(
        bodies[1].value("recurrence").toArray(),
        (QJsonArray{"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=6", "EXDATE;TZID=America/New_York:20251117T090000"}));
    EXPECT_EQ(bodies[1].value("visibility").toString(), QStringLiteral("private"));
    EXPECT_EQ(bodies[1].value("colorId").toString(), QStringLiteral("5")) << "both halves look alike";
    EXPECT_EQ(privateOf(bodies[1]), (QJsonObject{{"note", "kept"}}))
        << "the Zoom meeting stays with the earlier half";
    EXPECT_FALSE(state->lastUndo->has_value());

    QList<QDateTime> after = startsOf(*state, QStringLiteral("Weekly"));
    const QList<QDateTime> later = startsOf(*state, QStringLiteral("Weekly (new)"));
    EXPECT_EQ(after.size(), 4);
    EXPECT_EQ(later.size(), 5);
    ASSERT_TRUE(outcome.laterHalfId.has_value()) << "the new series' id from Google's answer";
    EXPECT_EQ(loaded(*state, QStringLiteral("Weekly (new)"))->recurringEventId, outcome.laterHalfId);
    EXPECT_NE(outcome.laterHalfId, m_seriesId);
    after.append(later);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << "the two halves hold the original occurrences";
}

TEST_F(EventChangesTest, AFailedSplitGivesTheSeriesItsRulesBack) {
    const QStringList rules{"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=10"};
    useNewYorkSeries(rules);
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    auto state = makeChangingState({work});
    awaitTask(state->refresh(true));
    const QList<QDateTime> before = startsOf(*state, QStringLiteral("Weekly"));
    const CalendarEvent occurrence = loaded(*state, QStringLiteral("Weekly"), newYork(11, 3)).value();

    m_google.failNext(GoogleRequestMatch::to("POST", "/calendars/a@example.com/events"), 500);
    mark();
    EXPECT_EQ(awaitTask(state->updateEvent(occurrence, draftFromEvent(occurrence), false,
                                           RepeatScope::thisAndFollowing, false)),
              EventWriteOutcome::nothing())
        << "the series has its rules back";
    const QString series = "/calendars/a@example.com/events/" + m_seriesId;
    EXPECT_EQ(writesSinceMark(),
              (QStringList{"GET " + series, "PATCH " + series,
                           "POST /calendars/a@example.com/events?sendUpdates=none", "PATCH " + series}));
    EXPECT_EQ(m_google.event(kA, kA, m_seriesId)->value("recurrence").toArray(),
              QJsonArray::fromStringList(rules));
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral("Google is busy, so the change was not saved. Please try again in a moment."));
    EXPECT_EQ(startsOf(*state, QStringLiteral("Weekly")), before) << "refreshed: every occurrence is back";
}

// A split that stops half way says what Google holds as far as its answers tell. The cut is told from the
// restore by its rules (an UNTIL against the stored COUNT); a step "without an answer" loses its connection.
TEST_F(EventChangesTest, AnUnfinishedSplitSaysWhatGoogleHolds) {
    const QStringList rules{"RRULE:FREQ=WEEKLY;BYDAY=MO;COUNT=10"};
    const QString kCutRule = QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO;UNTIL=20251103T135959Z");
    ScriptedResponse noAnswer;
    noAnswer.dropConnection = true;
    const QString unknown = QStringLiteral(
        "Google did not answer, so it is not known whether the series now ends before Mon, Nov 3, 2025. The "
        "calendar has been reloaded with what Google holds.");
    const struct {
        const char* name;
        std::function<void(FakeGoogleServer&, const QString& series)> faults;
        QString message;
        QString storedRule;  // what the server holds afterwards
    } cases[] = {
        {"the later half and the restore refused",
         [](FakeGoogleServer& google, const QString& series) {
             google.failNext(GoogleRequestMatch::to("POST", "/calendars/a@example.com/events"), 503);
             google.failNext(GoogleRequestMatch::sending("PATCH", series, "COUNT=10"), 403);
         },
         QStringLiteral("The series now ends before Mon, Nov 3, 2025, but the following events were not "
                        "created. Google is busy. Please try again in a moment."),
         kCutRule},
        {"the later half refused, the restore without an answer",
         [&](FakeGoogleServer& google, const QString& series) {
             google.failNext(GoogleRequestMatch::to("POST", "/calendars/a@example.com/events"), 400);
             google.answerNext(GoogleRequestMatch::sending("PATCH", series, "COUNT=10"), noAnswer, -1);
         },
         unknown, kCutRule},
        {"the cut without an answer, the restore refused",
         [&](FakeGoogleServer& google, const QString& series) {
             google.answerNext(GoogleRequestMatch::sending("PATCH", series, "UNTIL="), noAnswer, -1);
             google.failNext(GoogleRequestMatch::sending("PATCH", series, "COUNT=10"), 500);
         },
         unknown, rules.first()},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        for (const QJsonObject& stored : m_google.storedEvents(kA, kA)) {
            if (!fake_google::isCancelled(stored)) {
                m_google.deleteAsAnotherDevice(kA, kA, stored.value("id").toString());
            }
        }
        useNewYorkSeries(rules);
        const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
        auto state = makeChangingState({work});
        awaitTask(state->refresh(true));
        const QList<QDateTime> before = startsOf(*state, QStringLiteral("Weekly"));
        const CalendarEvent occurrence = loaded(*state, QStringLiteral("Weekly"), newYork(11, 3)).value();
        const QString series = "/calendars/a@example.com/events/" + m_seriesId;

        each.faults(m_google, series);
        EXPECT_EQ(awaitTask(state->updateEvent(occurrence, draftFromEvent(occurrence), false,
                                               RepeatScope::thisAndFollowing, false)),
                  EventWriteOutcome::part())
            << "never to be saved again as a whole";
        m_google.clearFaults();
        EXPECT_EQ(state->errorMessage.value(), each.message);
        const QJsonArray stored = m_google.event(kA, kA, m_seriesId)->value("recurrence").toArray();
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored.first().toString(), each.storedRule);
        int liveSeries = 0;
        for (const QJsonObject& stored : m_google.storedEvents(kA, kA)) {
            liveSeries += !fake_google::isCancelled(stored) && stored.contains("recurrence") ? 1 : 0;
        }
        EXPECT_EQ(liveSeries, 1) << "no later half";
        QList<QDateTime> held = before;
        if (each.storedRule == kCutRule) {
            held.removeIf([&](const QDateTime& start) { return start >= occurrence.start; });
        }
        EXPECT_EQ(startsOf(*state, QStringLiteral("Weekly")), held) << "reloaded: the window shows it";
    }
}

TEST_F(EventChangesTest, AllEventsMovesTheSeriesByCalendarDays) {
    useNewYorkSeries({"RRULE:FREQ=WEEKLY;COUNT=6"});
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    auto state = makeChangingState({work});
    awaitTask(state->refresh(true));
    // The occurrence of Monday 3 November (EST) moved to Tuesday 4 November at 10:30, 90 minutes long.
    const CalendarEvent occurrence = loaded(*state, QStringLiteral("Weekly"), newYork(11, 3)).value();
    EventDraft draft = draftFromEvent(occurrence);
    draft.start = QDateTime(QDate(2025, 11, 4), QTime(10, 30), QTimeZone("America/New_York")).toUTC();
    draft.end = draft.start.addSecs(5400);
    draft.recurrence = QStringList{"RRULE:FREQ=DAILY"};  // the editor's choice does not reach the series
    mark();
    EXPECT_EQ(awaitTask(state->updateEvent(occurrence, draft, false, RepeatScope::allEvents, false)),
              EventWriteOutcome::all());
    const QString series = "/calendars/a@example.com/events/" + m_seriesId;
    EXPECT_EQ(writesSinceMark(), (QStringList{"GET " + series, "PATCH " + series + "?sendUpdates=none"}));
    const QJsonObject stored = *m_google.event(kA, kA, m_seriesId);
    EXPECT_EQ(stored.value("recurrence").toArray(), QJsonArray{"RRULE:FREQ=WEEKLY;COUNT=6"});
    EXPECT_EQ(privateOf(stored), (QJsonObject{{"note", "kept"}}));
    EXPECT_EQ(stored.value("colorId").toString(), QStringLiteral("5"));
    // Tuesday 7 October at 10:30 EDT: whole days and clock time, not 25.5 hours of seconds.
    QList<QDateTime> starts = startsOf(*state, QStringLiteral("Weekly"));
    ASSERT_EQ(starts.size(), 6);
    EXPECT_EQ(starts.first(),
              QDateTime(QDate(2025, 10, 7), QTime(10, 30), QTimeZone("America/New_York")).toUTC());
    EXPECT_EQ(starts.last(),
              QDateTime(QDate(2025, 11, 11), QTime(10, 30), QTimeZone("America/New_York")).toUTC());
}

TEST_F(EventChangesTest, ThisEventOnAnOccurrenceWritesItAloneAndClearsTheUndoRecord) {
    useNewYorkSeries({"RRULE:FREQ=WEEKLY;COUNT=3"});
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    auto state = makeChangingState({work});
    awaitTask(state->refresh(true));
    const CalendarEvent occurrence = loaded(*state, QStringLiteral("Weekly"), newYork(10, 13)).value();
    state->lastUndo = UndoAction{UndoAction::Deleted{occurrence}};
    EventDraft draft = draftFromEvent(occurrence);
    draft.summary = QStringLiteral("Moved");
    mark();
    EXPECT_EQ(awaitTask(state->updateEvent(occurrence, draft, false, RepeatScope::thisEvent, false)),
              EventWriteOutcome::all());
    const QString path = "/calendars/a@example.com/events/" + occurrence.id;
    EXPECT_EQ(writesSinceMark(), (QStringList{"PATCH " + path + "?sendUpdates=none"}));
    EXPECT_FALSE(state->lastUndo->has_value());
    EXPECT_EQ(startsOf(*state, QStringLiteral("Moved")), QList<QDateTime>{newYork(10, 13)});
    EXPECT_EQ(startsOf(*state, QStringLiteral("Weekly")).size(), 2);
}

TEST_F(EventChangesTest, UndoOfALocalCreationRemovesItFromTheLocalStore) {
    const CalendarInfo local = grantedLocalCalendar();
    auto state = makeChangingState({local});
    EventDraft draft = timedDraft(QStringLiteral("Gym"), tokyo(2024, 3, 5, 18), tokyo(2024, 3, 5, 19));
    mark();
    EXPECT_TRUE(awaitTask(state->insertEvent(local, draft, true, true)));
    EXPECT_EQ(startsOf(*state, QStringLiteral("Gym")).size(), 1);
    ASSERT_TRUE(state->lastUndo->has_value());
    EXPECT_EQ(std::get<UndoAction::Created>(state->lastUndo.value()->change).provider,
              CalendarProvider::eventKit);

    EXPECT_TRUE(awaitTask(state->undo()));
    EXPECT_TRUE(startsOf(*state, QStringLiteral("Gym")).isEmpty());
    EXPECT_TRUE(writesSinceMark().isEmpty()) << "nothing went to Google";
    EXPECT_TRUE(m_zoom.asked.isEmpty());
    EXPECT_FALSE(state->errorMessage->has_value());
}

}  // namespace

}  // namespace event_changes_test
