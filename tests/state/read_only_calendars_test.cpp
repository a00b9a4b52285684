// Events of calendars the user cannot write, against the fake Google server and a real local store:
// every change is refused before any request or file write, with a message naming the calendar (or the
// local file that is not UTF-8, which the store keeps as it is), while the same change of a writable
// calendar's event goes through; copies of such an event go to the default calendar.
#include "event_changes_fixture.h"

#include "support/event_builder.h"

namespace read_only_calendars_test {

namespace {

class ReadOnlyCalendarsTest : public EventChangesFixture {
protected:
    ReadOnlyCalendarsTest() {
        m_work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
        m_holidays = addGoogleCalendar(kA, QStringLiteral("holidays@group.v.calendar.google.com"),
                                       QStringLiteral("Holidays in Japan"));
        m_holidays.isMutable = false;
        m_holidays.accessRole = QStringLiteral("reader");
        m_local = grantedLocalCalendar();
        m_localService.createCalendar(QStringLiteral("Archive"), VdirCalendarStore::sourceId(),
                                      QStringLiteral("#808080"));
        for (const CalendarInfo& calendar : awaitTask(m_localService.calendars())) {
            if (calendar.summary == QStringLiteral("Archive")) {
                m_archive = calendar;
            }
        }
        m_archive.isMutable = false;  // as the store lists a collection it may not write
    }

    [[nodiscard]] std::optional<QByteArray> localFileOf(const CalendarEvent& event) {
        const std::optional<StoreItemFile> file = awaitTask(m_localService.eventFile(event.id));
        return file ? file->text : std::nullopt;
    }

    CalendarInfo m_work;
    CalendarInfo m_holidays;
    CalendarInfo m_local;
    CalendarInfo m_archive;
};

TEST_F(ReadOnlyCalendarsTest, EachKindOfCalendarAllowsOrRefusesEveryChangeBeforeARequest) {
    addGoogleEvent(kA, kA, QStringLiteral("Owned"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 10));
    addGoogleEvent(kA, m_holidays.id, QStringLiteral("Holiday"), tokyo(2024, 3, 5, 11),
                   tokyo(2024, 3, 5, 12));
    awaitTask(m_localService.createEvent(
        timedDraft(QStringLiteral("Gym"), tokyo(2024, 3, 5, 13), tokyo(2024, 3, 5, 14)), m_local.id));
    awaitTask(m_localService.createEvent(
        timedDraft(QStringLiteral("Archived"), tokyo(2024, 3, 5, 15), tokyo(2024, 3, 5, 16)), m_archive.id));
    // Written by an older program in Latin-1.
    awaitTask(m_localService.replaceCalendarFile(StoreItemFile{
        m_local.id, QStringLiteral("older-4f2a.ics"),
        QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Older tool//DE\r\nBEGIN:VEVENT\r\n"
                   "UID:older-4f2a@older.example\r\nDTSTAMP:20240201T000000Z\r\n"
                   "DTSTART:20240305T100000Z\r\nDTEND:20240305T110000Z\r\nSUMMARY:\xC4rzte-Termin\r\n"
                   "END:VEVENT\r\nEND:VCALENDAR\r\n")}));
    auto state = makeChangingState({m_work, m_holidays, m_local, m_archive});
    state->subscriptions = QList<CalendarSubscription>{CalendarSubscription{
        QStringLiteral("feed"), QStringLiteral("Moon phases"), QStringLiteral("https://example.com/moon.ics"),
        QStringLiteral("#123456"), true}};
    awaitTask(state->refresh(true));
    CalendarEvent moon =
        eventAt(QStringLiteral("sub::full-moon"), QStringLiteral("Full moon"), tokyo(2024, 3, 5, 17),
                QStringLiteral("subscription"), QStringLiteral("sub::feed"));

    struct Kind {
        const char* name;
        std::optional<CalendarEvent> event;
        std::optional<QString> refusal;  // none: writable
        bool local = false;
        bool calendarTakesCopies = false;
    };
    const Kind kinds[] = {
        {"Google owner", loaded(*state, QStringLiteral("Owned")), std::nullopt},
        {"Google reader (holidays)", loaded(*state, QStringLiteral("Holiday")),
         QStringLiteral("“Holidays in Japan” is a read-only calendar.")},
        {"subscription", moon, QStringLiteral("“Moon phases” is a read-only calendar.")},
        {"local writable", loaded(*state, QStringLiteral("Gym")), std::nullopt, true},
        {"local read-only", loaded(*state, QStringLiteral("Archived")),
         QStringLiteral("“Archive” is a read-only calendar."), true},
        {"local file not UTF-8", loaded(*state, QStringLiteral("Ärzte-Termin")),
         QStringLiteral("“") + m_local.id +
             QStringLiteral("/older-4f2a.ics” is not a UTF-8 file, so this event cannot be changed."),
         true, true},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(kind.event.has_value());
        const CalendarEvent& event = *kind.event;
        const bool writable = !kind.refusal.has_value();
        EXPECT_EQ(state->canChange(event), writable);
        EXPECT_EQ(state->readOnlyRefusal(event), kind.refusal);
        // A copy stays in its own calendar only while that one takes it.
        EXPECT_EQ(state->copyTargetCalendar(event)->calendarKey(),
                  writable || kind.calendarTakesCopies ? state->calendarOf(event)->calendarKey()
                                                       : m_work.calendarKey());

        const std::optional<QByteArray> fileBefore = kind.local ? localFileOf(event) : std::nullopt;
        state->errorMessage = std::nullopt;
        state->lastUndo = std::nullopt;
        mark();
        EventDraft draft = draftFromEvent(event);
        draft.summary += QStringLiteral(" (edited)");
        const std::pair<const char*, std::function<bool()>> changes[] = {
            {"drag", [&] { return awaitTask(state->moveEventBy(event, 60, 0)); }},
            {"resize", [&] { return awaitTask(state->resizeEventEnd(event, 30)); }},
            {"update",
             [&] {
                 return awaitTask(state->updateEvent(event, draft, false, RepeatScope::thisEvent, false))
                     .wroteAll();
             }},
            {"move to another calendar",
             [&] {
                 return awaitTask(state->moveEventToCalendar(event, m_work, draft, false, false)).wroteAll();
             }},
            {"delete", [&] { return awaitTask(state->deleteEvent(event, RepeatScope::thisEvent)); }},
        };
        if (writable) {
            // One change that goes through: the store or the server sees it.
            EXPECT_TRUE(changes[4].second());
            EXPECT_FALSE(loaded(*state, event.summary).has_value());
            EXPECT_TRUE(state->lastUndo->has_value()) << "a deletion can be undone";
            continue;
        }
        for (const auto& [name, change] : changes) {
            SCOPED_TRACE(name);
            state->errorMessage = std::nullopt;
            EXPECT_FALSE(change());
            EXPECT_EQ(state->errorMessage.value(), kind.refusal);
        }
        EXPECT_EQ(writesSinceMark(), QStringList()) << "no request for a refused change";
        EXPECT_EQ(listingsSinceMark(), 0) << "nothing changed, nothing reloaded";
        EXPECT_FALSE(state->lastUndo->has_value());
        if (kind.local) {
            EXPECT_EQ(localFileOf(event), fileBefore) << "the file is untouched";
        }
        if (event.calendarId != moon.calendarId) {
            EXPECT_EQ(loaded(*state, event.summary)->start, event.start) << "the block never jumped";
        }
    }
}

TEST_F(ReadOnlyCalendarsTest, ARepliedInvitationOfAReaderCalendarIsRefused) {
    m_google.addEvent(kA, m_holidays.id,
                      QJsonObject{{"summary", "Shared party"},
                                  {"start", QJsonObject{{"dateTime", "2024-03-05T18:00:00+09:00"}}},
                                  {"end", QJsonObject{{"dateTime", "2024-03-05T20:00:00+09:00"}}},
                                  {"attendees", QJsonArray{QJsonObject{{"email", kA}}}}});
    auto state = makeChangingState({m_work, m_holidays});
    awaitTask(state->refresh(true));
    mark();
    EXPECT_FALSE(awaitTask(state->respondToEvent(loaded(*state, QStringLiteral("Shared party")).value(),
                                                 AttendeeResponse::accepted)));
    EXPECT_EQ(state->errorMessage.value(), QStringLiteral("“Holidays in Japan” is a read-only calendar."));
    EXPECT_EQ(writesSinceMark(), QStringList());
}

}  // namespace

}  // namespace read_only_calendars_test
