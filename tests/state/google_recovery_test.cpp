// Google sequences in which an answer is lost or a read fails: undo of a deletion brings back the very
// event, a retried creation makes no second event, a write shows at once whatever the refresh after
// it does, Google's "start over" reloads, and a failed calendar list hides nothing.
#include "event_changes_fixture.h"

#include "state/event_editor_model.h"
#include "support/event_builder.h"

#include <QRegularExpression>

namespace google_recovery_test {

namespace {

class GoogleRecoveryTest : public EventChangesFixture {
protected:
    // kA serves as both the account and the id of its calendar, which is why the server calls
    // below take it twice.
    GoogleRecoveryTest() { m_work = addGoogleCalendar(kA, kA, QStringLiteral("Work")); }

    // The refresh after a write cannot list the calendar.
    void failNextListing() {
        m_google.failNext(GoogleRequestMatch::to("GET", "/calendars/a@example.com/events"), 500);
    }
    [[nodiscard]] QList<QJsonObject> liveEvents() const {
        QList<QJsonObject> live;
        for (const QJsonObject& event : m_google.storedEvents(kA, kA)) {
            // A deleted event stays in the server's store with the status "cancelled", so counting
            // the stored records alone would take it for a live one.
            if (event.value("status").toString() != QLatin1String("cancelled")) {
                live.append(event);
            }
        }
        return live;
    }
    static EventDraft newDraft(const QString& summary) {
        EventDraft draft = timedDraft(summary, tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11));
        // The id is chosen before anything is sent. It lets a second attempt with the same draft
        // be recognised, so a retry has to reuse the draft and not call this again.
        draft.id = GoogleCalendarAPI::newEventId();
        return draft;
    }

    CalendarInfo m_work;
};

TEST_F(GoogleRecoveryTest, UndoOfADeletionBringsBackTheSameEventWithEverythingItHad) {
    // The fields go beyond title and time on purpose: an undo that rebuilt the event from a plain
    // draft could lose the color, the guest's answer or the private and shared properties.
    const QString id = m_google.addEvent(
        kA, kA,
        QJsonObject{{"summary", "Board"},
                    {"start", QJsonObject{{"dateTime", "2024-03-05T10:00:00+09:00"}}},
                    {"end", QJsonObject{{"dateTime", "2024-03-05T11:00:00+09:00"}}},
                    {"colorId", "11"},
                    {"transparency", "transparent"},
                    {"visibility", "private"},
                    {"attendees",
                     QJsonArray{QJsonObject{{"email", "guest@example.com"}, {"responseStatus", "accepted"}}}},
                    {"extendedProperties", QJsonObject{{"private", QJsonObject{{"note", "mine"}}},
                                                       {"shared", QJsonObject{{"room", "7F"}}}}}});
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));
    const CalendarEvent event = loaded(*state, QStringLiteral("Board")).value();
    // Taken before the deletion, and it includes the iCalUID, which the test did not set itself.
    // Both undos are measured against this copy.
    const QJsonObject before = *m_google.event(kA, kA, id);

    ASSERT_TRUE(awaitTask(state->deleteEvent(event)));
    ASSERT_FALSE(loaded(*state, QStringLiteral("Board")).has_value());
    mark();
    ASSERT_TRUE(awaitTask(state->undo())) << state->errorMessage.value().value_or(QString()).toStdString();
    // The first request goes to the old id: the cancelled record is set back to "confirmed"
    // instead of a new event being created.
    EXPECT_EQ(writesSinceMark().first(), "PATCH /calendars/a@example.com/events/" + id);
    const QJsonObject after = *m_google.event(kA, kA, id);
    EXPECT_EQ(after.value("status").toString(), QStringLiteral("confirmed"));
    for (const char* key : {"summary", "start", "end", "colorId", "transparency", "visibility", "attendees",
                            "extendedProperties", "iCalUID"}) {
        EXPECT_EQ(after.value(key), before.value(key)) << key;
    }
    EXPECT_EQ(liveEvents().size(), 1) << "no second copy";
    EXPECT_EQ(loaded(*state, QStringLiteral("Board")).value().id, id);

    // Once Google has let the deleted record go, the same fields are imported under its iCalUID.
    ASSERT_TRUE(awaitTask(state->deleteEvent(loaded(*state, QStringLiteral("Board")).value())));
    // The 404 stands for a record that no longer exists, which closes the way back by PATCH.
    m_google.failNext(GoogleRequestMatch::to("PATCH", "/calendars/a@example.com/events/" + id), 404);
    mark();
    ASSERT_TRUE(awaitTask(state->undo()));
    // The order is the point: the PATCH is tried first and the import follows its 404. Requests
    // after these two, if there are any, are left out of the comparison.
    EXPECT_EQ(writesSinceMark().mid(0, 2), (QStringList{"PATCH /calendars/a@example.com/events/" + id,
                                                        "POST /calendars/a@example.com/events/import"}));
    ASSERT_EQ(liveEvents().size(), 1);
    const QJsonObject imported = liveEvents().first();
    EXPECT_EQ(imported.value("iCalUID"), before.value("iCalUID"));
    EXPECT_EQ(imported.value("colorId").toString(), QStringLiteral("11"));
    EXPECT_EQ(imported.value("extendedProperties"), before.value("extendedProperties"));
}

TEST_F(GoogleRecoveryTest, UndoOfADeletedOccurrenceBringsItBackIntoItsSeries) {
    // The clock goes to a few days before the series' first Monday, 6 October 2025, and is set
    // before the state is made and loads its events.
    m_clock.set(QDateTime(QDate(2025, 10, 1), QTime(12, 0), Qt::UTC));
    const QString seriesId =
        addWeeklySeries(QStringLiteral("Asia/Tokyo"), QStringLiteral("2025-10-06T09:00:00"),
                        QStringLiteral("2025-10-06T10:00:00"), {"RRULE:FREQ=WEEKLY;COUNT=3"});
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));
    const QList<QDateTime> all = startsOf(*state, QStringLiteral("Weekly"));
    // Stops here if the three Mondays 6, 13 and 20 October are not loaded, as all[1] is read next.
    ASSERT_EQ(all.size(), 3);
    const CalendarEvent second = loaded(*state, QStringLiteral("Weekly"), all[1]).value();

    ASSERT_TRUE(awaitTask(state->deleteEvent(second)));
    EXPECT_EQ(startsOf(*state, QStringLiteral("Weekly")).size(), 2);
    ASSERT_TRUE(awaitTask(state->undo()));
    EXPECT_EQ(startsOf(*state, QStringLiteral("Weekly")), all);
    const CalendarEvent back = loaded(*state, QStringLiteral("Weekly"), all[1]).value();
    // The occurrence's own id, unchanged, together with recurringEventId, shows that the record
    // was revived in place.
    EXPECT_EQ(back.id, second.id);
    EXPECT_EQ(back.recurringEventId, seriesId) << "an occurrence of its series, not a standalone event";
    // Deleting one occurrence gave it a record of its own, which undo makes live again. The other
    // two come from the rule and are not stored.
    EXPECT_EQ(liveEvents().size(), 2) << "the series and the occurrence's own record";
}

TEST_F(GoogleRecoveryTest, ARetriedCreationWhoseAnswerWasLostMakesOneEvent) {
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));

    // The insert is carried out but its answer never comes.
    const EventDraft draft = newDraft(QStringLiteral("Dentist"));
    m_google.loseAnswerOfNext(GoogleRequestMatch::to("POST", "/calendars/a@example.com/events"));
    // False although the event exists by now: the client cannot know that its request was carried
    // out.
    EXPECT_FALSE(awaitTask(state->insertEvent(m_work, draft, false, false)));
    ASSERT_EQ(liveEvents().size(), 1);
    EXPECT_EQ(liveEvents().first().value("id").toString(), *draft.id) << "the client's own identifier";

    // The natural retry looks first and finds it.
    mark();
    EXPECT_TRUE(awaitTask(state->insertEvent(m_work, draft, false, false)));
    // The look-up by the draft's id comes before any creation, and since it finds the event, no
    // POST follows.
    EXPECT_EQ(writesSinceMark().first(), "GET /calendars/a@example.com/events/" + *draft.id);
    EXPECT_TRUE(writesSinceMark().filter("POST ").isEmpty());
    EXPECT_EQ(liveEvents().size(), 1);
    EXPECT_EQ(startsOf(*state, QStringLiteral("Dentist")).size(), 1);

    // Taken already (409) counts as done too.
    EventDraft again = newDraft(QStringLiteral("Gym"));
    // Puts an event under the draft's id on the server before the state's first attempt with it,
    // so the creation meets an id in use. That attempt must report success and add nothing:
    // Dentist and Gym make two.
    m_google.addEvent(kA, kA,
                      QJsonObject{{"id", *again.id},
                                  {"summary", "Gym"},
                                  {"start", QJsonObject{{"dateTime", "2024-03-05T10:00:00+09:00"}}},
                                  {"end", QJsonObject{{"dateTime", "2024-03-05T11:00:00+09:00"}}}});
    EXPECT_TRUE(awaitTask(state->insertEvent(m_work, again, false, false)));
    EXPECT_EQ(liveEvents().size(), 2);
}

TEST_F(GoogleRecoveryTest, TheEditorKeepsOneValidIdentifierForANewEvent) {
    auto state = makeChangingState({m_work});
    EventEditorModel editor(*state, std::nullopt, tokyo(2024, 3, 5, 10), NewEventTime::editorsHour,
                            std::nullopt, nullptr);
    const std::optional<QString> id = editor.buildDraft().id;
    ASSERT_TRUE(id.has_value());
    // Google Calendar accepts client-made ids of 5 to 1024 characters from the letters a to v and
    // the digits. Others would be refused when the event is created.
    EXPECT_TRUE(QRegularExpression("^[a-v0-9]{5,1024}$").match(*id).hasMatch()) << id->toStdString();
    EXPECT_EQ(editor.buildDraft().id, id) << "the same on every attempt";
    // A second editor has to choose another id. With a shared one, the second new event would be
    // taken for a retry of the first and never be created.
    EXPECT_NE(EventEditorModel(*state, std::nullopt, tokyo(2024, 3, 5, 10), NewEventTime::editorsHour,
                               std::nullopt, nullptr)
                  .buildDraft()
                  .id,
              id);
}

TEST_F(GoogleRecoveryTest, WritesShowAtOnceWhenTheRefreshAfterThemFails) {
    addGoogleEvent(kA, kA, QStringLiteral("Old"), tokyo(2024, 3, 6, 10), tokyo(2024, 3, 6, 11));
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));

    failNextListing();
    ASSERT_TRUE(awaitTask(state->insertEvent(m_work, newDraft(QStringLiteral("New")), false, false)));
    // The listing failed, so the event can be here only if the state applied the write itself.
    EXPECT_EQ(startsOf(*state, QStringLiteral("New")), QList<QDateTime>{tokyo(2024, 3, 5, 10)});

    const CalendarEvent old = loaded(*state, QStringLiteral("Old")).value();
    EventDraft renamed = draftFromEvent(old);
    renamed.summary = QStringLiteral("Renamed");
    failNextListing();
    ASSERT_TRUE(awaitTask(state->updateEvent(old, renamed, false, RepeatScope::thisEvent, false)).wroteAll());
    EXPECT_TRUE(loaded(*state, QStringLiteral("Renamed")).has_value());
    // The old title has to go as well: the change replaces the event held by the state and does
    // not add a second one.
    EXPECT_FALSE(loaded(*state, QStringLiteral("Old")).has_value());

    const CalendarEvent added = loaded(*state, QStringLiteral("New")).value();
    failNextListing();
    ASSERT_TRUE(awaitTask(state->deleteEvent(added)));
    EXPECT_FALSE(loaded(*state, QStringLiteral("New")).has_value());
    // Deleting what is already gone (410) is done, not a failure.
    state->errorMessage = std::nullopt;
    // The event passed in was deleted a moment ago, so the server gets a DELETE for a record that
    // is cancelled already.
    EXPECT_TRUE(awaitTask(state->deleteEvent(added)));
    EXPECT_FALSE(state->errorMessage->has_value());
}

TEST_F(GoogleRecoveryTest, SeriesWritesShowAtOnceWhenTheRefreshAfterThemFails) {
    m_clock.set(QDateTime(QDate(2025, 10, 1), QTime(12, 0), Qt::UTC));
    addWeeklySeries(QStringLiteral("Asia/Tokyo"), QStringLiteral("2025-10-06T09:00:00"),
                    QStringLiteral("2025-10-06T10:00:00"), {"RRULE:FREQ=WEEKLY;COUNT=4"});
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));
    // The expected starts after the first change: four Mondays at 10:00, one hour after the 09:00
    // the series was made with.
    QList<QDateTime> atTen;
    for (int day : {6, 13, 20, 27}) {
        atTen.append(tokyo(2025, 10, day, 10));
    }

    // "All events" an hour later.
    const CalendarEvent first = loaded(*state, QStringLiteral("Weekly")).value();
    EventDraft later = draftFromEvent(first);
    // Start and end move by the same 3600 seconds, so 09:00 to 10:00 becomes 10:00 to 11:00 and
    // the length is kept.
    later.start = first.start.addSecs(3600);
    later.end = first.end.addSecs(3600);
    failNextListing();
    ASSERT_TRUE(awaitTask(state->updateEvent(first, later, false, RepeatScope::allEvents, false)).wroteAll());
    EXPECT_EQ(startsOf(*state, QStringLiteral("Weekly")), atTen);

    // "This and following" from the third Monday: both halves as they are now.
    const CalendarEvent third = loaded(*state, QStringLiteral("Weekly"), atTen[2]).value();
    EventDraft renamed = draftFromEvent(third);
    renamed.summary = QStringLiteral("Weekly (new)");
    failNextListing();
    ASSERT_TRUE(awaitTask(state->updateEvent(third, renamed, false, RepeatScope::thisAndFollowing, false))
                    .wroteAll());
    // The cut falls at index 2, 20 October. The old title keeps the 6th and 13th, the new one has
    // the 20th and 27th. With no listing to help, the state must both shorten the old series and
    // show the new one.
    EXPECT_EQ(startsOf(*state, QStringLiteral("Weekly")), atTen.mid(0, 2));
    EXPECT_EQ(startsOf(*state, QStringLiteral("Weekly (new)")), atTen.mid(2));
}

TEST_F(GoogleRecoveryTest, StartingOverAfterA410LoadsTheCalendarWhole) {
    const QString kept =
        addGoogleEvent(kA, kA, QStringLiteral("Kept"), tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11));
    const QString gone =
        addGoogleEvent(kA, kA, QStringLiteral("Gone"), tokyo(2024, 3, 6, 10), tokyo(2024, 3, 6, 11));
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));
    // Read before the clock advances, so both changes below are later than it.
    const QDateTime since = m_clock.now();

    // Changed elsewhere; Google no longer knows the changes since `since`.
    m_clock.advance(3600);
    // These two requests go through the client directly, past the state, which still holds both
    // events as they were.
    awaitTask(m_client.sendRequest(
        kA, {"DELETE", GoogleCalendarAPI::eventPath(kA, gone), {}, std::nullopt, std::nullopt}));
    awaitTask(m_client.sendRequest(kA, {"PATCH",
                                        GoogleCalendarAPI::eventPath(kA, kept),
                                        {},
                                        QByteArray(R"json({"summary":"Kept (renamed)"})json"),
                                        std::nullopt}));
    // The limit is now an hour later than `since`, so a request for the changes from `since` on is
    // refused.
    m_google.setUpdatedMinHorizon(m_clock.now());
    mark();
    awaitTask(state->refreshIncremental(since));
    EXPECT_EQ(listingsSinceMark(), 2) << "the refused listing of changes, then the whole calendar";
    // The reload must replace what the state held. If it merely added the listed events, Gone
    // would stay.
    EXPECT_FALSE(loaded(*state, QStringLiteral("Gone")).has_value());
    EXPECT_FALSE(loaded(*state, QStringLiteral("Kept")).has_value());
    EXPECT_TRUE(loaded(*state, QStringLiteral("Kept (renamed)")).has_value());
}

TEST_F(GoogleRecoveryTest, AFailedCalendarListKeepsTheLastKnownListAndIsAskedAgain) {
    const CalendarInfo team =
        addGoogleCalendar(kA, QStringLiteral("team@group.calendar.google.com"), QStringLiteral("Team"));
    auto state = makeChangingState({});
    state->accounts = QList<GoogleAccount>{account(kA)};
    // Captures the variable by reference, so after `state` is replaced below it reads the
    // restarted state. The ids are sorted because the order of the calendars is not under test.
    const auto ids = [&state] {
        QStringList list;
        for (const CalendarInfo& calendar : state->calendars.value()) {
            list.append(calendar.id);
        }
        list.sort();
        return list;
    };
    awaitTask(state->loadCalendars());
    const QStringList both{kA, team.id};
    ASSERT_EQ(ids(), both);

    // One 500 at the next start: the account shows what it had, and the failure is logged.
    auto restarted = makeChangingState({});
    // This state starts without calendars and its one request for the list fails, so what it shows
    // must have been kept from the first state's load.
    restarted->accounts = QList<GoogleAccount>{account(kA)};
    m_google.failNext(GoogleRequestMatch::to("GET", "/users/me/calendarList"), 500);
    awaitTask(restarted->loadCalendars());
    state = std::move(restarted);
    EXPECT_EQ(ids(), both);
    // The prefix means "fetching the calendar list failed", followed by the account it concerns.
    EXPECT_EQ(linesStartingWith(QStringLiteral("カレンダー一覧の取得失敗 a@example.com")).size(), 1);

    // The next check for stale data reads the list again.
    const qsizetype before = m_google.requestsTo("GET", "/users/me/calendarList").size();
    awaitTask(state->syncIfStale(0));
    EXPECT_EQ(m_google.requestsTo("GET", "/users/me/calendarList").size(), before + 1);
    // Same argument as in the call before, yet no second read: the earlier one was due to the
    // failed list, and its success settles that.
    awaitTask(state->syncIfStale(0));
    EXPECT_EQ(m_google.requestsTo("GET", "/users/me/calendarList").size(), before + 1)
        << "read once more, not on every check";
}

}  // namespace

}  // namespace google_recovery_test
