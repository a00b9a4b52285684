// An event saved into calendars of two accounts at once: the copies, the propagation of a change and
// the undo of both, against the fake Google server.
#include "event_changes_fixture.h"

#include "support/fake_google_records.h"

namespace mirrored_copies_test {

namespace {

// Saves one event into a work calendar together with copies in other calendars, then checks the
// JSON the fake Google server holds for each member. The private property daymosaicMirrorGroup
// ties the members together, and daymosaicMirrorRole tells the origin from a full and a masked
// copy. The later tests edit, delete or undo starting from one member and look for the effect on
// the others. Requests are counted from the last mark(), so mark() has to stand directly before
// the action under test, after the group has been set up.
class MirroredCopiesTest : public TwoAccountsFixture {
protected:
    // Fills the fields whose handling differs between the members: the description and location
    // reach the full copy but not the masked one, while the guests and the Meet link stay with the
    // origin. Emptying one of them here would make the matching "not contained" checks pass
    // without proving anything.
    EventDraft offsite() const {
        EventDraft draft;
        draft.summary = QStringLiteral("Offsite");
        draft.description = QStringLiteral("Plan");
        draft.location = QStringLiteral("Hall");
        draft.start = tokyo(2024, 3, 6, 10);
        draft.end = tokyo(2024, 3, 6, 12);
        draft.attendees = {
            Attendee{"guest@example.com", std::nullopt, AttendeeResponse::needsAction, false, false, false}};
        draft.addGoogleMeet = true;
        draft.reminderMinutes = QList<qint64>{30};
        // A property unrelated to mirroring, which shows that the group tags are added beside
        // existing ones on the origin and that the copies do not take it over.
        draft.privateProps = QMap<QString, QString>{{"own", "1"}};
        return draft;
    }
    // The flag of a target chooses a masked copy (true) or a full one (false). These four targets
    // give two copies: the origin's calendar and the unknown key drop out, which leaves a masked
    // copy in m_home and a full one in m_team.
    QList<MirrorPlanner::Target> targets() const {
        return {{m_work.calendarKey(), true},  // the origin's own calendar: no copy
                {QStringLiteral("gone@example.com::gone"), false},
                {m_home.calendarKey(), true},
                {m_team.calendarKey(), false}};
    }
    std::unique_ptr<AppState> stateWithGroup() {
        auto state = makeChangingState({m_work, m_team, m_home, grantedLocalCalendar()});
        // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and so does
        // not compile in a function that returns one.
        EXPECT_TRUE(awaitTask(state->createEventWithMirrors(m_work, offsite(), targets(), false, true)));
        return state;
    }
    // Cancelled events still count here, since the server keeps them after a delete. With no event
    // the result is an empty object, so the caller's comparisons fail instead of first() being
    // called on an empty list.
    QJsonObject only(const QString& account, const QString& calendarId) const {
        const QList<QJsonObject> events = m_google.storedEvents(account, calendarId);
        EXPECT_EQ(events.size(), 1);
        return events.isEmpty() ? QJsonObject() : events.first();
    }
};

// The origin is posted first and the copies follow in the order of the targets. Only the origin's
// request mails the guests and asks for conference data, so nobody is invited a second time
// through a copy.
TEST_F(MirroredCopiesTest, TheOriginAndOneCopyPerTargetCarryTheGroup) {
    auto state = makeChangingState({m_work, m_team, m_home});
    mark();
    EXPECT_TRUE(awaitTask(state->createEventWithMirrors(m_work, offsite(), targets(), false, true)));
    EXPECT_EQ(writesSinceMark(),
              (QStringList{"POST /calendars/a@example.com/events?sendUpdates=all&conferenceDataVersion=1",
                           "POST /calendars/b@example.com/events?sendUpdates=none",
                           "POST /calendars/team@group.calendar.google.com/events?sendUpdates=none"}))
        << "the calendar that left the list is skipped without a message";
    EXPECT_FALSE(state->errorMessage->has_value());
    // The state has three calendars and each is listed once. A refresh after every write would
    // give a higher number.
    EXPECT_EQ(listingsSinceMark(), 3) << "one refresh at the end";

    const QJsonObject origin = only(kA, kA);
    const QString group = privateOf(origin).value("daymosaicMirrorGroup").toString();
    EXPECT_EQ(group.size(), 36);
    // Comparing the id with its own upper-case form fails on a single lower-case letter.
    EXPECT_EQ(group, group.toUpper());
    // Whole objects are compared, so an extra private key fails the test as much as a missing one.
    EXPECT_EQ(
        privateOf(origin),
        (QJsonObject{{"own", "1"}, {"daymosaicMirrorGroup", group}, {"daymosaicMirrorRole", "origin"}}));
    EXPECT_TRUE(origin.contains("hangoutLink"));

    const QJsonObject masked = only(kB, kB);
    EXPECT_EQ(masked.value("summary").toString(), QStringLiteral("Busy"));
    EXPECT_EQ(masked.value("visibility").toString(), QStringLiteral("private"));
    EXPECT_FALSE(masked.contains("description"));
    EXPECT_FALSE(masked.contains("location"));
    EXPECT_FALSE(masked.contains("attendees"));
    EXPECT_FALSE(masked.contains("hangoutLink"));
    EXPECT_EQ(masked.value("reminders").toObject(),
              (QJsonObject{{"useDefault", false}, {"overrides", QJsonArray()}}))
        << "no alerts at all, not the calendar's";
    EXPECT_EQ(masked.value("start"), origin.value("start"));
    EXPECT_EQ(privateOf(masked),
              (QJsonObject{{"daymosaicMirrorGroup", group}, {"daymosaicMirrorRole", "masked"}}));

    const QJsonObject full = only(kA, m_team.id);
    EXPECT_EQ(full.value("summary").toString(), QStringLiteral("Offsite"));
    EXPECT_EQ(full.value("description").toString(), QStringLiteral("Plan"));
    EXPECT_EQ(full.value("location").toString(), QStringLiteral("Hall"));
    // Even the full copy leaves the guests out; they are attached to the origin alone.
    EXPECT_FALSE(full.contains("attendees"));
    EXPECT_EQ(privateOf(full),
              (QJsonObject{{"daymosaicMirrorGroup", group}, {"daymosaicMirrorRole", "full"}}));

    // The record names the origin's calendar and event, but no copy. The group id at its end is
    // the link from this record to the other members.
    EXPECT_EQ(state->lastUndo.value(),
              (UndoAction{UndoAction::Created{kA, kA, origin.value("id").toString(),
                                              QStringLiteral("Offsite"), CalendarProvider::google, group}}));
}

// Starts from the record of the creation, which identifies the origin and the group, and expects
// one DELETE per member.
TEST_F(MirroredCopiesTest, UndoOfTheCreationRemovesTheWholeGroup) {
    auto state = stateWithGroup();
    const QString originId = only(kA, kA).value("id").toString();
    mark();
    EXPECT_TRUE(awaitTask(state->undo()));
    const QStringList writes = writesSinceMark();
    // Stops the test here, because first() must not be called on an empty list.
    ASSERT_FALSE(writes.isEmpty());
    EXPECT_EQ(writes.first(), "DELETE /calendars/a@example.com/events/" + originId);
    EXPECT_EQ(writes.filter(QStringLiteral("DELETE ")).size(), 3);
    // A deleted event stays on the server marked as cancelled, so only() still finds exactly one
    // per calendar.
    for (const QJsonObject& member : {only(kA, kA), only(kA, m_team.id), only(kB, kB)}) {
        EXPECT_TRUE(fake_google::isCancelled(member)) << member.value("summary").toString().toStdString();
    }
    EXPECT_TRUE(state->events->isEmpty());
}

// The draft is built from the masked copy and therefore carries the title "Busy". Passing it on
// whole would overwrite the real title of the other members, so they may receive nothing but the
// new times.
TEST_F(MirroredCopiesTest, EditingTheMaskedCopyMovesTheOthersWithoutItsTextAndUndoMovesThemBack) {
    auto state = stateWithGroup();
    const CalendarEvent busy = loaded(*state, QStringLiteral("Busy")).value();
    EventDraft draft = draftFromEvent(busy);
    draft.start = tokyo(2024, 3, 6, 13);
    draft.end = tokyo(2024, 3, 6, 15);
    mark();
    EXPECT_TRUE(awaitTask(state->updateEvent(busy, draft, false, RepeatScope::thisEvent, false)).wroteAll());
    const QStringList patches = writesSinceMark().filter(QStringLiteral("PATCH "));
    EXPECT_EQ(patches.size(), 3) << "its own change, then the two other members";
    // The first body is the full update of the edited copy itself and is skipped; the remaining
    // ones belong to the two other members.
    for (const QJsonObject& body : bodiesSinceMark().mid(1)) {
        EXPECT_EQ(keysOf(body), (QStringList{"end", "start"})) << "times only, never \"Busy\"";
    }
    for (const QJsonObject& member : {only(kA, kA), only(kA, m_team.id)}) {
        EXPECT_EQ(member.value("summary").toString(), QStringLiteral("Offsite"));
        EXPECT_EQ(member.value("start").toObject().value("dateTime").toString(),
                  QStringLiteral("2024-03-06T13:00:00+09:00"));
    }
    EXPECT_EQ(only(kA, m_team.id).value("description").toString(), QStringLiteral("Plan"));
    EXPECT_EQ(privateOf(only(kB, kB)).value("daymosaicMirrorRole").toString(), QStringLiteral("masked"))
        << "the full update kept the tags";

    // One undo has to take all three members from 13:00 back to 10:00, not just the one that was
    // edited.
    EXPECT_TRUE(awaitTask(state->undo()));
    for (const QJsonObject& member : {only(kA, kA), only(kA, m_team.id), only(kB, kB)}) {
        EXPECT_EQ(member.value("start").toObject().value("dateTime").toString(),
                  QStringLiteral("2024-03-06T10:00:00+09:00"))
            << member.value("summary").toString().toStdString();
    }
    EXPECT_EQ(only(kA, m_team.id).value("summary").toString(), QStringLiteral("Offsite"));
}

TEST_F(MirroredCopiesTest, EditingTheOriginRewritesTheFullCopiesText) {
    auto state = stateWithGroup();
    const CalendarEvent origin = loaded(*state, QStringLiteral("Offsite"), tokyo(2024, 3, 6, 10)).value();
    // The full copy has the same title and start as the origin, so the calendar is checked to be
    // sure that the origin was picked.
    ASSERT_EQ(origin.calendarId, kA);
    EventDraft draft = draftFromEvent(origin);
    draft.summary = QStringLiteral("Offsite (moved)");
    // An absent location in the draft means that it is cleared, and the full copy has to lose its
    // "Hall" as well.
    draft.location = std::nullopt;
    EXPECT_TRUE(
        awaitTask(state->updateEvent(origin, draft, false, RepeatScope::thisEvent, false)).wroteAll());
    EXPECT_EQ(only(kA, m_team.id).value("summary").toString(), QStringLiteral("Offsite (moved)"));
    // Holds for a missing key as well as for an empty text, since toString() gives an empty string
    // for both.
    EXPECT_EQ(only(kA, m_team.id).value("location").toString(), QString());
    EXPECT_EQ(only(kB, kB).value("summary").toString(), QStringLiteral("Busy"));
}

TEST_F(MirroredCopiesTest, DeletingTheMaskedCopyDeletesTheGroupAndUndoBringsEveryMemberBack) {
    auto state = stateWithGroup();
    const QString group = privateOf(only(kA, kA)).value("daymosaicMirrorGroup").toString();
    const CalendarEvent busy = loaded(*state, QStringLiteral("Busy")).value();
    mark();
    EXPECT_TRUE(awaitTask(state->deleteEvent(busy)));
    EXPECT_EQ(writesSinceMark().filter(QStringLiteral("DELETE ")).size(), 3);
    for (const QJsonObject& member : {only(kA, kA), only(kA, m_team.id), only(kB, kB)}) {
        EXPECT_TRUE(fake_google::isCancelled(member)) << member.value("summary").toString().toStdString();
    }
    // The next line dereferences the optional, so the test must end here if no record was made.
    ASSERT_TRUE(state->lastUndo->has_value());
    const auto& record = std::get<UndoAction::Deleted>(state->lastUndo.value()->change);
    // The group has three members: the record describes the deleted event itself and lists the
    // other two here.
    EXPECT_EQ(record.mirrorCopies.size(), 2);

    EXPECT_TRUE(awaitTask(state->undo()));
    // Unlike only(), this skips cancelled events, so the records left behind by the delete do not
    // count. Exactly one live event per calendar is expected, and value(0) gives an empty object
    // if there is none.
    const auto live = [this](const QString& account, const QString& calendarId) {
        QList<QJsonObject> found;
        for (const QJsonObject& event : m_google.storedEvents(account, calendarId)) {
            if (!fake_google::isCancelled(event)) {
                found.append(event);
            }
        }
        EXPECT_EQ(found.size(), 1) << calendarId.toStdString();
        return found.value(0);
    };
    const QJsonObject origin = live(kA, kA);
    const QJsonObject full = live(kA, m_team.id);
    const QJsonObject masked = live(kB, kB);
    EXPECT_EQ(privateOf(origin),
              (QJsonObject{{"daymosaicMirrorGroup", group}, {"daymosaicMirrorRole", "origin"}}));
    EXPECT_EQ(origin.value("summary").toString(), QStringLiteral("Offsite"));
    EXPECT_EQ(privateOf(full),
              (QJsonObject{{"daymosaicMirrorGroup", group}, {"daymosaicMirrorRole", "full"}}));
    EXPECT_EQ(full.value("description").toString(), QStringLiteral("Plan"));
    EXPECT_EQ(privateOf(masked),
              (QJsonObject{{"daymosaicMirrorGroup", group}, {"daymosaicMirrorRole", "masked"}}));
    EXPECT_EQ(masked.value("summary").toString(), QStringLiteral("Busy"));
    EXPECT_EQ(masked.value("visibility").toString(), QStringLiteral("private"));
    EXPECT_EQ(masked.value("reminders").toObject(),
              (QJsonObject{{"useDefault", false}, {"overrides", QJsonArray()}}));
    for (const QJsonObject& member : {origin, full, masked}) {
        EXPECT_EQ(member.value("start").toObject().value("dateTime").toString(),
                  QStringLiteral("2024-03-06T10:00:00+09:00"));
    }

    // The group is whole again: a change of one member reaches the others.
    const CalendarEvent restored = loaded(*state, QStringLiteral("Offsite"), tokyo(2024, 3, 6, 10)).value();
    EXPECT_EQ(restored.mirrorGroup, group);
    // The first argument is in minutes: 60 moves the start from 10:00 to 11:00. The title and time
    // looked up above fit the origin and the full copy alike, and either will do, as the masked
    // copy has to follow both.
    EXPECT_TRUE(awaitTask(state->moveEventBy(restored, 60, 0)));
    EXPECT_EQ(live(kB, kB).value("start").toObject().value("dateTime").toString(),
              QStringLiteral("2024-03-06T11:00:00+09:00"));
}

TEST_F(MirroredCopiesTest, AFailedCopyIsNamedAndTheOthersAreStillWritten) {
    auto state = makeChangingState({m_work, m_team, m_home});
    // The copy in m_home comes before the one in m_team, so failing it shows that the remaining
    // targets are still worked through after an error.
    m_google.failNext(GoogleRequestMatch::to("POST", "/calendars/b@example.com/events"), 500);
    mark();
    // The event is saved, so the result says so; the copy that failed is named.
    EXPECT_TRUE(awaitTask(state->createEventWithMirrors(m_work, offsite(), targets(), false, false)));
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral("Adding to “Home” failed: Google is busy. Please try again in a moment."));
    EXPECT_EQ(m_google.storedEvents(kA, m_team.id).size(), 1);
    EXPECT_EQ(listingsSinceMark(), 3);

    // The origin refused: no copy, no record, no refresh.
    const std::optional<UndoAction> before = state->lastUndo.value();
    m_google.failNext(GoogleRequestMatch::to("POST", "/calendars/a@example.com/events"), 403);
    mark();
    EXPECT_FALSE(awaitTask(state->createEventWithMirrors(m_work, offsite(), targets(), false, false)));
    // The refused POST itself is counted, so one write means that no copy was attempted.
    EXPECT_EQ(writesSinceMark().size(), 1);
    EXPECT_EQ(state->errorMessage.value(),
              QStringLiteral("Events in this calendar cannot be changed, so the change was not saved."));
    EXPECT_EQ(state->lastUndo.value(), before);
    EXPECT_EQ(listingsSinceMark(), 0);
}

}  // namespace

}  // namespace mirrored_copies_test
