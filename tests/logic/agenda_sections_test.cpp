// The agenda's day sections over events and reminders: which events are listed under which day, which
// days reminders add, and the order within a day.
#include "logic/agenda_sections.h"
#include "support/locale_scopes.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace agenda_sections_test {

namespace {

// Builds a moment in March 2026 from Tokyo wall-clock time and returns it in UTC. Tokyo is nine
// hours ahead, so tokyo(10) is 15:00 UTC on 9 March, and code that took the day from the UTC date
// would list it one day early.
QDateTime tokyo(int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), QTimeZone("Asia/Tokyo")).toUTC();
}

// The title doubles as the id, so titles within a test should differ.
CalendarEvent event(const QString& title, const QDateTime& start, const QDateTime& end, bool allDay = false) {
    CalendarEvent e;
    e.id = title;
    e.calendarId = QStringLiteral("cal");
    e.accountEmail = QStringLiteral("me@example.com");
    e.summary = title;
    e.start = start;
    e.end = end;
    e.isAllDay = allDay;
    return e;
}

ReminderItem reminder(const QString& title, std::optional<QDateTime> due, int priority = 0) {
    ReminderItem r;
    r.id = title;
    r.title = title;
    r.due = due;
    // A reminder with a due date counts as timed here, even at midnight; date-only reminders are
    // not covered by these tests.
    r.hasTime = due.has_value();
    r.priority = priority;
    return r;
}

// "day: events | reminders" per section, days as "M/d".
QStringList outline(const QList<AgendaSection>& sections, const QList<CalendarEvent>& listed) {
    QStringList lines;
    for (const AgendaSection& section : sections) {
        QStringList events;
        // A section holds positions in the event list, not events, so `listed` must be the same
        // list that was passed to agendaSections().
        for (const qsizetype i : section.events) {
            events.append(listed[i].summary);
        }
        QStringList reminders;
        for (const ReminderItem& r : section.reminders) {
            reminders.append(r.title);
        }
        lines.append(section.day.toTimeZone(QTimeZone("Asia/Tokyo")).toString(QStringLiteral("M/d")) +
                     QStringLiteral(": ") + events.join(u',') + QStringLiteral(" | ") + reminders.join(u','));
    }
    return lines;
}

class AgendaSectionsTest : public ::testing::Test {
protected:
    // agendaSections() takes no zone argument and the times arrive in UTC, so Tokyo's day
    // boundaries have to come from this scope, which lasts as long as the fixture.
    ApplicationTimeZone m_zone{QStringLiteral("Asia/Tokyo")};
    const QDateTime m_anchor = tokyo(10, 15);  // Tuesday 10 March 2026, in the afternoon
};

// An event is left out when it ended before the anchor day began, as "ended yesterday" did; ending
// exactly at that midnight still counts. Whatever stays is listed under its start day, even one
// before the anchor such as 3/3, and is not repeated: "three days" shows under 3/10 but not 3/11.
// Days without entries get no section.
TEST_F(AgendaSectionsTest, EventsAreListedOnceUnderTheDayTheyStart) {
    const QList<CalendarEvent> events = {
        event("ended yesterday", tokyo(9, 9), tokyo(9, 10)),
        event("yesterday all day", tokyo(9), tokyo(10), true),  // ends exactly at the anchor day's start
        event("overnight", tokyo(9, 22), tokyo(10, 2)),
        event("three days", tokyo(10, 18), tokyo(13, 18)),
        event("last week, still running", tokyo(3), tokyo(20), true),
        event("next month", tokyo(31, 23, 30), tokyo(31, 23, 45)),
    };
    EXPECT_EQ(outline(agendaSections(events, {}, true, m_anchor), events),
              (QStringList{"3/3: last week, still running | ", "3/9: yesterday all day,overnight | ",
                           "3/10: three days | ", "3/31: next month | "}));
}

// The all-day flag outranks the start time, as "midnight timed" starts at the same instant as the
// all-day events and still follows them. The ties at 9:00 keep their input order although the
// second ends earlier, so the end time plays no part.
TEST_F(AgendaSectionsTest, AllDayFirstThenByStartKeepingTheInputOrderOfTies) {
    const QList<CalendarEvent> events = {
        event("late", tokyo(11, 18), tokyo(11, 19)),
        event("midnight timed", tokyo(11), tokyo(11, 1)),
        event("tie first", tokyo(11, 9), tokyo(11, 12)),
        event("all day", tokyo(11), tokyo(12), true),
        event("tie second", tokyo(11, 9), tokyo(11, 9, 30)),
        event("second all day", tokyo(11), tokyo(13), true),
    };
    EXPECT_EQ(outline(agendaSections(events, {}, false, m_anchor), events),
              (QStringList{"3/11: all day,second all day,midnight timed,tie first,tie second,late | "}));
}

// Reminders within a day go by due time, then by priority with 1 ahead of 9, which reverses the
// input order of the two at 8:00. One due before the anchor day shows up only if an event already
// opened its day: 9 March has "overnight", 2 March has nothing. An undated reminder is left out.
TEST_F(AgendaSectionsTest, RemindersAddTheirDaysFromTheAnchorOn) {
    const QList<CalendarEvent> events = {
        event("overnight", tokyo(9, 22), tokyo(10, 2)),
        event("review", tokyo(12, 10), tokyo(12, 11)),
    };
    const QList<ReminderItem> reminders = {
        reminder("evening call", tokyo(12, 19)),
        reminder("buy milk", tokyo(14, 8)),
        reminder("morning, low", tokyo(12, 8), 9),
        reminder("morning, high", tokyo(12, 8), 1),
        reminder("last week", tokyo(2, 8)),               // before the anchor: no section of its own
        reminder("with yesterday's event", tokyo(9, 7)),  // its day has a section
        reminder("undated", std::nullopt),
        reminder("today, later", tokyo(10, 20)),
    };
    EXPECT_EQ(outline(agendaSections(events, reminders, true, m_anchor), events),
              (QStringList{"3/9: overnight | with yesterday's event", "3/10:  | today, later",
                           "3/12: review | morning, high,morning, low,evening call", "3/14:  | buy milk"}));
    EXPECT_EQ(outline(agendaSections(events, reminders, false, m_anchor), events),
              (QStringList{"3/9: overnight | ", "3/12: review | "}))
        << "reminders hidden: no rows and no days of their own";
}

// Here both inputs are present but lie before the anchor day, so neither may open a section.
TEST_F(AgendaSectionsTest, NothingToListGivesNoSections) {
    const QList<CalendarEvent> events = {event("long gone", tokyo(1, 9), tokyo(1, 10))};
    EXPECT_TRUE(agendaSections(events, {reminder("old", tokyo(2))}, true, m_anchor).isEmpty());
    EXPECT_TRUE(agendaSections({}, {}, true, m_anchor).isEmpty());
}

}  // namespace

}  // namespace agenda_sections_test
