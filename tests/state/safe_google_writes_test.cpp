// Google writes that lose nothing made elsewhere: conditional updates of only what changed, times that
// keep the zone a series runs in, and an undo record that follows only writes that succeeded. Each
// sequence is checked on what the fake server holds afterwards and on what the state shows.
#include "event_changes_fixture.h"

#include "foundation/app_time_zone.h"

namespace safe_google_writes_test {

namespace {

const QString kChangedElsewhere =
    QStringLiteral("This event was changed elsewhere. The latest version has been loaded.");

class SafeGoogleWritesTest : public EventChangesFixture {
protected:
    SafeGoogleWritesTest() { m_work = addGoogleCalendar(kA, kA, QStringLiteral("Work")); }

    // A change made on another device, straight to the server.
    void changeElsewhere(const QString& eventId, const QJsonObject& fields) {
        awaitTask(m_client.sendRequest(kA, {"PATCH",
                                            GoogleCalendarAPI::eventPath(kA, eventId),
                                            {},
                                            QJsonDocument(fields).toJson(),
                                            std::nullopt}));
    }
    [[nodiscard]] QList<QByteArray> ifMatchSinceMark() const {
        QList<QByteArray> headers;
        const QList<RecordedRequest>& all = m_google.requests();
        for (qsizetype i = m_mark; i < all.size(); ++i) {
            if (all[i].method != "GET") {
                headers.append(all[i].header("if-match"));
            }
        }
        return headers;
    }
    // Wall clock times in New York of the loaded events titled `summary`, in order.
    static QStringList newYorkTimes(const AppState& state, const QString& summary) {
        QList<QDateTime> starts = startsOf(state, summary);
        std::sort(starts.begin(), starts.end());
        QStringList times;
        for (const QDateTime& start : starts) {
            times.append(start.toTimeZone(QTimeZone("America/New_York")).toString("MM-dd HH:mm"));
        }
        return times;
    }
    // A weekly series on Mondays at 09:00 in New York from 23 February 2026, six times, across the
    // change to summer time on 8 March; the application runs in Tokyo.
    QString addNewYorkSeries() {
        m_clock.set(QDateTime(QDate(2026, 2, 20), QTime(12, 0), Qt::UTC));
        return addWeeklySeries(QStringLiteral("America/New_York"), QStringLiteral("2026-02-23T09:00:00"),
                               QStringLiteral("2026-02-23T10:00:00"), {"RRULE:FREQ=WEEKLY;COUNT=6"});
    }
    static inline const QStringList kSixMondaysAtNine = {"02-23 09:00", "03-02 09:00", "03-09 09:00",
                                                         "03-16 09:00", "03-23 09:00", "03-30 09:00"};

    CalendarInfo m_work;
};

TEST_F(SafeGoogleWritesTest, AStaleEditIsRefusedAndTheRetrySendsOnlyTheUsersChange) {
    const QString id =
        addGoogleEvent(kA, kA, QStringLiteral("Plan"), tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11));
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));
    const CalendarEvent stale = loaded(*state, QStringLiteral("Plan")).value();
    const UndoAction earlier{UndoAction::Created{kA, kA, QStringLiteral("other"), QStringLiteral("Other")}};
    state->lastUndo = earlier;

    // On the phone: a new time, notes and a place. Here, before the next refresh: a new title.
    changeElsewhere(id, {{"start", QJsonObject{{"dateTime", "2024-03-05T14:00:00+09:00"}}},
                         {"end", QJsonObject{{"dateTime", "2024-03-05T15:00:00+09:00"}}},
                         {"description", "Bring slides"},
                         {"location", "Cafe"}});
    EventDraft draft = draftFromEvent(stale);
    draft.summary = QStringLiteral("Plan B");
    mark();
    EXPECT_EQ(awaitTask(state->updateEvent(stale, draft, false, RepeatScope::thisEvent, false)),
              EventWriteOutcome::nothing());
    EXPECT_EQ(ifMatchSinceMark(), QList<QByteArray>{stale.etag.value().toUtf8()});
    EXPECT_EQ(state->errorMessage.value(), kChangedElsewhere);
    EXPECT_EQ(state->lastUndo.value(), earlier) << "nothing was written, so nothing to undo";
    QJsonObject stored = *m_google.event(kA, kA, id);
    EXPECT_EQ(stored.value("summary").toString(), QStringLiteral("Plan"));
    const CalendarEvent fresh = loaded(*state, QStringLiteral("Plan")).value();
    EXPECT_EQ(fresh.start, tokyo(2024, 3, 5, 14)) << "the latest version is shown";
    EXPECT_EQ(fresh.location, QStringLiteral("Cafe"));

    // The same edit on the fresh copy: only the title goes, so the phone's change stays.
    draft.start = fresh.start;
    draft.end = fresh.end;
    draft.description = fresh.description;
    draft.location = fresh.location;
    mark();
    EXPECT_EQ(awaitTask(state->updateEvent(fresh, draft, false, RepeatScope::thisEvent, false)),
              EventWriteOutcome::all());
    EXPECT_EQ(writesSinceMark().first(), "PATCH /calendars/a@example.com/events/" + id + "?sendUpdates=none");
    EXPECT_EQ(bodiesSinceMark().first(), (QJsonObject{{"summary", "Plan B"}}));
    stored = *m_google.event(kA, kA, id);
    EXPECT_EQ(stored.value("summary").toString(), QStringLiteral("Plan B"));
    EXPECT_EQ(stored.value("description").toString(), QStringLiteral("Bring slides"));
    EXPECT_EQ(stored.value("location").toString(), QStringLiteral("Cafe"));
    EXPECT_EQ(storedTimes(id).first, tokyo(2024, 3, 5, 14));
    const UndoAction::Updated record = std::get<UndoAction::Updated>(state->lastUndo.value()->change);
    EXPECT_EQ(record.etag, stored.value("etag").toString()) << "the version this update left";
}

TEST_F(SafeGoogleWritesTest, AFailedUpdateKeepsTheUndoRecordAndUndoNeverOverwritesALaterChange) {
    const QString first =
        addGoogleEvent(kA, kA, QStringLiteral("First"), tokyo(2024, 3, 5, 10), tokyo(2024, 3, 5, 11));
    addGoogleEvent(kA, kA, QStringLiteral("Second"), tokyo(2024, 3, 6, 10), tokyo(2024, 3, 6, 11));
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));
    const CalendarEvent one = loaded(*state, QStringLiteral("First")).value();
    const CalendarEvent two = loaded(*state, QStringLiteral("Second")).value();

    EventDraft renamed = draftFromEvent(one);
    renamed.summary = QStringLiteral("First (moved)");
    renamed.start = tokyo(2024, 3, 5, 12);
    renamed.end = tokyo(2024, 3, 5, 13);
    ASSERT_TRUE(awaitTask(state->updateEvent(one, renamed, false, RepeatScope::thisEvent, false)).wroteAll());
    const std::optional<UndoAction> record = state->lastUndo.value();

    // A failed write of another event leaves the record of the first alone.
    m_google.failNext(GoogleRequestMatch::to("PATCH", "/calendars/a@example.com/events/" + two.id), 500);
    EventDraft other = draftFromEvent(two);
    other.summary = QStringLiteral("Second (renamed)");
    EXPECT_FALSE(
        awaitTask(state->updateEvent(two, other, false, RepeatScope::thisEvent, false)).wroteAnything());
    EXPECT_EQ(state->lastUndo.value(), record);
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral("Google is busy, so the change was not saved. Please try again in a moment."));

    // Undo writes back exactly what the update changed.
    EXPECT_TRUE(awaitTask(state->undo()));
    QJsonObject stored = *m_google.event(kA, kA, first);
    EXPECT_EQ(stored.value("summary").toString(), QStringLiteral("First"));
    EXPECT_EQ(storedTimes(first).first, tokyo(2024, 3, 5, 10));

    // Changed again on the phone after an update: undo is refused and the phone's change stays.
    const CalendarEvent reloaded = loaded(*state, QStringLiteral("First")).value();
    ASSERT_TRUE(
        awaitTask(state->updateEvent(reloaded, renamed, false, RepeatScope::thisEvent, false)).wroteAll());
    changeElsewhere(first, {{"summary", "Phone title"}});
    mark();
    EXPECT_FALSE(awaitTask(state->undo()));
    EXPECT_EQ(ifMatchSinceMark().size(), 1);
    EXPECT_EQ(state->errorMessage.value(), kChangedElsewhere);
    EXPECT_EQ(m_google.event(kA, kA, first)->value("summary").toString(), QStringLiteral("Phone title"));
    EXPECT_TRUE(loaded(*state, QStringLiteral("Phone title")).has_value());
}

TEST_F(SafeGoogleWritesTest, SeriesWritesKeepTheZoneTheirRulesRunInAcrossTheMarchChange) {
    const QString seriesId = addNewYorkSeries();
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));
    ASSERT_EQ(newYorkTimes(*state, "Weekly"), kSixMondaysAtNine);

    // "All events" renamed from an occurrence: the series keeps its zone and its clock time.
    const CalendarEvent occurrence = loaded(*state, QStringLiteral("Weekly")).value();
    EventDraft renamed = draftFromEvent(occurrence);
    renamed.summary = QStringLiteral("Standup");
    mark();
    ASSERT_TRUE(
        awaitTask(state->updateEvent(occurrence, renamed, false, RepeatScope::allEvents, false)).wroteAll());
    EXPECT_EQ(bodiesSinceMark().first(), (QJsonObject{{"summary", "Standup"}}));
    EXPECT_EQ(ifMatchSinceMark().size(), 1) << "meant for the series as just read";
    EXPECT_EQ(newYorkTimes(*state, "Standup"), kSixMondaysAtNine);

    // "All events" one hour later: 10:00 in New York on every Monday, before and after the change.
    const CalendarEvent first = loaded(*state, QStringLiteral("Standup")).value();
    EventDraft later = draftFromEvent(first);
    later.start = first.start.addSecs(3600);
    later.end = first.end.addSecs(3600);
    ASSERT_TRUE(awaitTask(state->updateEvent(first, later, false, RepeatScope::allEvents, false)).wroteAll());
    QJsonObject stored = *m_google.event(kA, kA, seriesId);
    EXPECT_EQ(stored.value("start").toObject().value("timeZone").toString(), "America/New_York");
    QStringList atTen = kSixMondaysAtNine;
    atTen.replaceInStrings("09:00", "10:00");
    EXPECT_EQ(newYorkTimes(*state, "Standup"), atTen);

    // "This and following" from 2 March: the later half starts in New York's zone and keeps its clock
    // time across the change; the split point is the occurrence's original start.
    const CalendarEvent second =
        loaded(*state, QStringLiteral("Standup"),
               QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone("America/New_York")).toUTC())
            .value();
    EventDraft split = draftFromEvent(second);
    split.summary = QStringLiteral("Standup (new room)");
    mark();
    const EventWriteOutcome outcome =
        awaitTask(state->updateEvent(second, split, false, RepeatScope::thisAndFollowing, false));
    ASSERT_TRUE(outcome.wroteAll());
    EXPECT_EQ(ifMatchSinceMark().first(), stored.value("etag").toString().toUtf8());
    const QJsonObject laterHalf = *m_google.event(kA, kA, outcome.laterHalfId.value());
    EXPECT_EQ(laterHalf.value("start").toObject().value("timeZone").toString(), "America/New_York");
    EXPECT_EQ(newYorkTimes(*state, "Standup"), QStringList{"02-23 10:00"});
    EXPECT_EQ(newYorkTimes(*state, "Standup (new room)"), atTen.mid(1));
}

TEST_F(SafeGoogleWritesTest, ASingleEditLeavesTheEventsOwnZoneAlone) {
    const QString id = m_google.addEvent(
        kA, kA,
        QJsonObject{
            {"summary", "Call London"},
            {"start", QJsonObject{{"dateTime", "2024-03-05T10:00:00Z"}, {"timeZone", "Europe/London"}}},
            {"end", QJsonObject{{"dateTime", "2024-03-05T11:00:00Z"}, {"timeZone", "Europe/London"}}}});
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));
    const CalendarEvent event = loaded(*state, QStringLiteral("Call London")).value();
    EventDraft draft = draftFromEvent(event);
    draft.location = QStringLiteral("Zoom");
    ASSERT_TRUE(awaitTask(state->updateEvent(event, draft, false, RepeatScope::thisEvent, false)).wroteAll());
    const QJsonObject stored = *m_google.event(kA, kA, id);
    EXPECT_EQ(stored.value("start").toObject().value("timeZone").toString(), "Europe/London");
    EXPECT_EQ(stored.value("end").toObject().value("timeZone").toString(), "Europe/London");
}

}  // namespace

namespace {

class SplitExceptionsTest : public SafeGoogleWritesTest {
protected:
    // Six Mondays at 09:00 in Tokyo from 6 October 2025; the fourth cancelled, the fifth moved to the
    // Sunday before it.
    void addSeriesWithExceptions() {
        m_clock.set(QDateTime(QDate(2025, 10, 1), QTime(12, 0), Qt::UTC));
        m_seriesId = addWeeklySeries(QStringLiteral("Asia/Tokyo"), QStringLiteral("2025-10-06T09:00:00"),
                                     QStringLiteral("2025-10-06T10:00:00"), {"RRULE:FREQ=WEEKLY;COUNT=6"});
        m_google.addEvent(kA, kA,
                          QJsonObject{{"recurringEventId", m_seriesId},
                                      {"originalStartTime", tokyoTime(10, 27)},
                                      {"status", "cancelled"}});
        m_google.addEvent(kA, kA,
                          QJsonObject{{"recurringEventId", m_seriesId},
                                      {"originalStartTime", tokyoTime(11, 3)},
                                      {"start", tokyoTime(11, 2)},
                                      {"end", QJsonObject{{"dateTime", "2025-11-02T10:00:00+09:00"}}}});
    }
    static QJsonObject tokyoTime(int month, int day) {
        return {{"dateTime", QDate(2025, month, day).toString(Qt::ISODate) + "T09:00:00+09:00"}};
    }
    // Every shown start of the series and its later half, in order.
    static QList<QDateTime> allStarts(const AppState& state) {
        QList<QDateTime> starts = startsOf(state, QStringLiteral("Weekly"));
        starts.append(startsOf(state, QStringLiteral("Weekly (new)")));
        std::sort(starts.begin(), starts.end());
        return starts;
    }
    // "This and following" from the second Monday, renamed.
    EventWriteOutcome splitAtTheSecond(AppState& state) {
        const CalendarEvent second = loaded(state, QStringLiteral("Weekly"), tokyo(2025, 10, 13, 9)).value();
        EventDraft draft = draftFromEvent(second);
        draft.summary = QStringLiteral("Weekly (new)");
        return awaitTask(state.updateEvent(second, draft, false, RepeatScope::thisAndFollowing, false));
    }
    [[nodiscard]] int liveSeriesNamed(const QString& summary) const {
        int count = 0;
        for (const QJsonObject& stored : m_google.storedEvents(kA, kA)) {
            count += stored.value("summary").toString() == summary && stored.contains("recurrence") &&
                             stored.value("status").toString() != QLatin1String("cancelled")
                         ? 1
                         : 0;
        }
        return count;
    }
    QString m_seriesId;
};

TEST_F(SplitExceptionsTest, ThisAndFollowingCarriesCancelledAndMovedOccurrencesToTheLaterHalf) {
    addSeriesWithExceptions();
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));
    const QList<QDateTime> before = allStarts(*state);
    ASSERT_EQ(before.size(), 5) << "six Mondays less the cancelled one";
    ASSERT_TRUE(before.contains(tokyo(2025, 11, 2, 9)));

    const CalendarEvent second = loaded(*state, QStringLiteral("Weekly"), tokyo(2025, 10, 13, 9)).value();
    EventDraft draft = draftFromEvent(second);
    draft.summary = QStringLiteral("Weekly (new)");
    const EventWriteOutcome outcome =
        awaitTask(state->updateEvent(second, draft, false, RepeatScope::thisAndFollowing, false));
    ASSERT_TRUE(outcome.wroteAll()) << state->errorMessage.value().value_or(QString()).toStdString();
    EXPECT_FALSE(state->errorMessage->has_value());
    EXPECT_EQ(allStarts(*state), before) << "the cancelled one stays away, the moved one shows once";
    EXPECT_EQ(startsOf(*state, QStringLiteral("Weekly")), QList<QDateTime>{tokyo(2025, 10, 6, 9)});
    const QJsonObject later = *m_google.event(kA, kA, outcome.laterHalfId.value());
    EXPECT_TRUE(
        later.value("recurrence").toArray().contains(QJsonValue("EXDATE;TZID=Asia/Tokyo:20251027T090000")));
}

TEST_F(SplitExceptionsTest, ASplitAtAMovedOccurrenceCutsAtItsOriginalStart) {
    addSeriesWithExceptions();
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));
    const QList<QDateTime> before = allStarts(*state);

    // The occurrence of 3 November shows on Sunday 2 November; the split is at its original Monday.
    const CalendarEvent moved = loaded(*state, QStringLiteral("Weekly"), tokyo(2025, 11, 2, 9)).value();
    ASSERT_EQ(moved.originalStartTime, tokyo(2025, 11, 3, 9));
    EventDraft draft = draftFromEvent(moved);
    draft.summary = QStringLiteral("Weekly (new)");
    const EventWriteOutcome outcome =
        awaitTask(state->updateEvent(moved, draft, false, RepeatScope::thisAndFollowing, false));
    ASSERT_TRUE(outcome.wroteAll()) << state->errorMessage.value().value_or(QString()).toStdString();
    EXPECT_FALSE(state->errorMessage->has_value()) << state->errorMessage.value()->toStdString();
    EXPECT_EQ(m_google.event(kA, kA, m_seriesId)->value("recurrence").toArray().first().toString(),
              QStringLiteral("RRULE:FREQ=WEEKLY;UNTIL=20251102T235959Z"));
    EXPECT_EQ(allStarts(*state), before) << "nothing doubled, nothing lost";
    EXPECT_EQ(startsOf(*state, QStringLiteral("Weekly (new)")),
              (QList<QDateTime>{tokyo(2025, 11, 2, 9), tokyo(2025, 11, 10, 9)}));
    EXPECT_EQ(startsOf(*state, QStringLiteral("Weekly")),
              (QList<QDateTime>{tokyo(2025, 10, 6, 9), tokyo(2025, 10, 13, 9), tokyo(2025, 10, 20, 9)}));
}

// Google carried out a step of the split, but its answer never came, or the step reached Google only
// after the client had given up: the step is sent again (a cut meant for the series as read, the later
// half under its chosen identifier) until an answer tells what Google holds, so every day shows once.
TEST_F(SplitExceptionsTest, AStepWhoseAnswerIsLostOrLateIsSentAgainAndEveryDayShowsOnce) {
    const QString series = QStringLiteral("/calendars/a@example.com/events/");
    const struct {
        const char* name;
        std::function<void(FakeGoogleServer&, const QString&)> fault;
    } cases[] = {
        {"lost cut",
         [&](FakeGoogleServer& google, const QString& id) {
             google.loseAnswerOfNext(GoogleRequestMatch::to("PATCH", series + id));
         }},
        {"late cut",
         [&](FakeGoogleServer& google, const QString& id) {
             google.answerLateNext(GoogleRequestMatch::to("PATCH", series + id));
         }},
        {"late later half",
         [](FakeGoogleServer& google, const QString&) {
             google.answerLateNext(GoogleRequestMatch::to("POST", "/calendars/a@example.com/events"));
         }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Each case splits a series of its own (deleting a series deletes its occurrences).
        for (const QJsonObject& stored : m_google.storedEvents(kA, kA)) {
            if (stored.value("status").toString() != QLatin1String("cancelled") &&
                !stored.contains("recurringEventId")) {
                m_google.deleteAsAnotherDevice(kA, kA, stored.value("id").toString());
            }
        }
        addSeriesWithExceptions();
        auto state = makeChangingState({m_work});
        awaitTask(state->refresh(true));
        const QList<QDateTime> before = allStarts(*state);

        each.fault(m_google, m_seriesId);
        const EventWriteOutcome outcome = splitAtTheSecond(*state);
        EXPECT_TRUE(outcome.wroteAll()) << state->errorMessage.value().value_or(QString()).toStdString();
        EXPECT_FALSE(state->errorMessage->has_value());
        waitUntilIdle(state.get());
        EXPECT_EQ(liveSeriesNamed(QStringLiteral("Weekly (new)")), 1);
        EXPECT_EQ(m_google.event(kA, kA, m_seriesId)->value("recurrence").toArray(),
                  QJsonArray{"RRULE:FREQ=WEEKLY;UNTIL=20251012T235959Z"});
        awaitTask(state->refresh(true));
        EXPECT_EQ(allStarts(*state), before) << "nothing doubled, nothing lost";
    }
}

// Both halves are written, but the moved occurrence's old record cannot be removed: part of the change.
TEST_F(SplitExceptionsTest, AnExceptionNotCarriedOverMakesTheSplitPartial) {
    addSeriesWithExceptions();
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));

    m_google.failNext({"DELETE", "/calendars/a@example.com/events/", true, {}}, 400);
    const EventWriteOutcome outcome = splitAtTheSecond(*state);
    EXPECT_EQ(outcome.written, EventWriteOutcome::Extent::part);
    ASSERT_TRUE(outcome.laterHalfId.has_value());
    EXPECT_TRUE(m_google.event(kA, kA, *outcome.laterHalfId).has_value());
    EXPECT_EQ(liveSeriesNamed(QStringLiteral("Weekly (new)")), 1);
    EXPECT_TRUE(state->errorMessage->has_value());
}

TEST_F(SplitExceptionsTest, ALaterHalfWhoseAnswerIsLostIsFoundNotMadeTwice) {
    addSeriesWithExceptions();
    auto state = makeChangingState({m_work});
    awaitTask(state->refresh(true));
    const QList<QDateTime> before = allStarts(*state);

    m_google.loseAnswerOfNext(GoogleRequestMatch::to("POST", "/calendars/a@example.com/events"));
    const EventWriteOutcome outcome = splitAtTheSecond(*state);
    ASSERT_TRUE(outcome.wroteAll()) << state->errorMessage.value().value_or(QString()).toStdString();
    EXPECT_FALSE(state->errorMessage->has_value());
    EXPECT_EQ(liveSeriesNamed(QStringLiteral("Weekly (new)")), 1);
    EXPECT_TRUE(m_google.event(kA, kA, outcome.laterHalfId.value()).has_value());
    EXPECT_EQ(allStarts(*state), before) << "nothing doubled";
    EXPECT_EQ(startsOf(*state, QStringLiteral("Weekly")), QList<QDateTime>{tokyo(2025, 10, 6, 9)});
}

}  // namespace

}  // namespace safe_google_writes_test
