// Deleting occurrences of a repeating event over each scope, on the fake Google server and in a real
// local store, each then undone: the series comes back as it was.
#include "event_changes_fixture.h"

#include "support/event_builder.h"

#include <QDir>

namespace series_deletion_test {

namespace {

class SeriesDeletionTest : public EventChangesFixture {
protected:
    // Four Mondays at 09:00 in Tokyo from 4 March 2024, the fourth moved to the Tuesday after it.
    void addGoogleSeries() {
        // The rule alone gives 4, 11, 18 and 25 March. The id it returns is needed by the moved
        // occurrence below and by the request paths the tests expect.
        m_seriesId = addWeeklySeries(QStringLiteral("Asia/Tokyo"), QStringLiteral("2024-03-04T09:00:00"),
                                     QStringLiteral("2024-03-04T10:00:00"), {"RRULE:FREQ=WEEKLY;COUNT=4"});
        // Tied to the series by its id and to the occurrence it replaces by the original start, so
        // the 25th drops out and the 26th stands in its place.
        m_google.addEvent(
            kA, kA,
            QJsonObject{{"recurringEventId", m_seriesId},
                        {"originalStartTime", QJsonObject{{"dateTime", "2024-03-25T09:00:00+09:00"}}},
                        {"start", QJsonObject{{"dateTime", "2024-03-26T09:00:00+09:00"}}},
                        {"end", QJsonObject{{"dateTime", "2024-03-26T10:00:00+09:00"}}}});
    }

    // Empty until addGoogleSeries() has run, so a test calls that before it builds a path from it.
    QString m_seriesId;
};

TEST_F(SeriesDeletionTest, GoogleSeriesDeletedOverEachScopeAndUndone) {
    addGoogleSeries();
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    const QList<QDateTime> all{tokyo(2024, 3, 4, 9), tokyo(2024, 3, 11, 9), tokyo(2024, 3, 18, 9),
                               tokyo(2024, 3, 26, 9)};
    const QString series = "/calendars/a@example.com/events/" + m_seriesId;
    struct Case {
        const char* name;
        QDateTime occurrence;
        RepeatScope scope;
        QList<QDateTime> left;
        QString write;  // the request that removes them
    };
    // One occurrence is addressed by the series id and its start in UTC: 09:00 on 18 March in
    // Tokyo is 00:00Z, hence _20240318T000000Z. Ending the series patches its rule, but from the
    // first occurrence nothing would be left, so the series itself is deleted.
    const Case cases[] = {
        {"this event",
         tokyo(2024, 3, 18, 9),
         RepeatScope::thisEvent,
         {all[0], all[1], all[3]},
         "DELETE /calendars/a@example.com/events/" + m_seriesId + "_20240318T000000Z"},
        {"this and following",
         tokyo(2024, 3, 18, 9),
         RepeatScope::thisAndFollowing,
         {all[0], all[1]},
         "PATCH " + series},
        {"this and following from the first: the whole series",
         tokyo(2024, 3, 4, 9),
         RepeatScope::thisAndFollowing,
         {},
         "DELETE " + series},
        {"all events", tokyo(2024, 3, 11, 9), RepeatScope::allEvents, {}, "DELETE " + series},
    };
    // The cases share one series on the fake server, so each relies on the undo of the one before
    // having restored it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto state = makeChangingState({work});
        awaitTask(state->refresh(true));
        ASSERT_EQ(startsOf(*state, QStringLiteral("Weekly")), all);
        const CalendarEvent occurrence = loaded(*state, QStringLiteral("Weekly"), c.occurrence).value();
        // Set after the refresh, so that only the requests of the deletion are looked at.
        mark();
        ASSERT_TRUE(awaitTask(state->deleteEvent(occurrence, c.scope)));
        EXPECT_EQ(startsOf(*state, QStringLiteral("Weekly")), c.left);
        EXPECT_TRUE(writesSinceMark().contains(c.write)) << writesSinceMark().join(u'\n').toStdString();
        if (c.scope == RepeatScope::thisAndFollowing && !c.left.isEmpty()) {
            // The count gives way to an end one second before the third occurrence, which starts
            // at 20240318T000000Z. The occurrence of 11 March stays, and the one moved to the 26th
            // goes with the rest.
            EXPECT_EQ(m_google.event(kA, kA, m_seriesId)->value("recurrence").toArray(),
                      QJsonArray{"RRULE:FREQ=WEEKLY;UNTIL=20240317T235959Z"});
        }
        ASSERT_TRUE(state->lastUndo->has_value());

        ASSERT_TRUE(awaitTask(state->undo()));
        EXPECT_FALSE(state->errorMessage->has_value())
            << state->errorMessage->value_or(QString()).toStdString();
        EXPECT_EQ(startsOf(*state, QStringLiteral("Weekly")), all)
            << "the series as it was, its moved one too";
        // Equal starts would not prove this: a rule ending on a date could give the same four
        // days.
        EXPECT_EQ(m_google.event(kA, kA, m_seriesId)->value("recurrence").toArray(),
                  QJsonArray{"RRULE:FREQ=WEEKLY;COUNT=4"});
    }
}

// The deletion only shortened the series, so it still exists and can be renamed before the undo
// tries to put the old rule back.
TEST_F(SeriesDeletionTest, UndoOfAnEndedSeriesIsRefusedWhenTheSeriesChangedSince) {
    addGoogleSeries();
    const CalendarInfo work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
    auto state = makeChangingState({work});
    awaitTask(state->refresh(true));
    const CalendarEvent third = loaded(*state, QStringLiteral("Weekly"), tokyo(2024, 3, 18, 9)).value();
    ASSERT_TRUE(awaitTask(state->deleteEvent(third, RepeatScope::thisAndFollowing)));

    // Someone renames the series elsewhere.
    const CalendarEvent first = loaded(*state, QStringLiteral("Weekly"), tokyo(2024, 3, 4, 9)).value();
    EventDraft renamed = draftFromEvent(first);
    renamed.summary = QStringLiteral("Weekly sync");
    // Kept and put back after the rename, so that the undo below is that of the deletion, whatever
    // the rename leaves in lastUndo.
    const std::optional<UndoAction> record = state->lastUndo.value();
    ASSERT_TRUE(
        awaitTask(state->updateEvent(first, renamed, false, RepeatScope::allEvents, false)).wroteAll());
    state->lastUndo = record;

    EXPECT_FALSE(awaitTask(state->undo()));
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral("This event was changed elsewhere. The latest version has been loaded."));
    // The refused undo writes nothing over the change: the new title stays, and the series still
    // ends after its second occurrence.
    EXPECT_EQ(startsOf(*state, QStringLiteral("Weekly sync")),
              (QList<QDateTime>{tokyo(2024, 3, 4, 9), tokyo(2024, 3, 11, 9)}));
}

}  // namespace

}  // namespace series_deletion_test
