/*
 * Checks how an event is turned into the draft that gets edited. A timed event passes its times
 * and alerts on unchanged, while an all-day event has its end moved from the midnight after the
 * last day to the last day itself. That step is counted in calendar days of the application zone,
 * so the all-day tests hold a zone object while they convert.
 */
#include "models/event_draft.h"

#include "model_test_support.h"

#include <gtest/gtest.h>

namespace event_draft_test {

namespace {

TEST(DraftFromEvent, TimedEventKeepsItsEndAndItsOwnAlerts) {
    CalendarEvent event;
    event.summary = "Lunch";
    event.description = QStringLiteral("notes");
    event.location = QStringLiteral("Cafe");
    event.start = QDateTime(QDate(2024, 3, 1), QTime(3, 0), Qt::UTC);
    event.end = event.start.addSecs(3600);
    event.reminderMinutes = QList<qint64>{10};
    // The expected draft below has no trace of this address, so the comparison fails if it slips
    // into the notes or the place.
    event.conferenceUrl = QStringLiteral("https://meet.google.com/a-b-c");
    event.attendees = {
        Attendee{"g@example.com", std::nullopt, AttendeeResponse::accepted, false, false, false}};

    const EventDraft draft = draftFromEvent(event);
    EventDraft expected;
    expected.summary = "Lunch";
    expected.description = QStringLiteral("notes");
    expected.location = QStringLiteral("Cafe");
    expected.start = event.start;
    expected.end = event.end;
    expected.reminderMinutes = QList<qint64>{10};
    expected.attendees = event.attendees;
    EXPECT_EQ(draft, expected);

    event.reminderMinutes = std::nullopt;
    EXPECT_FALSE(draftFromEvent(event).reminderMinutes.has_value()) << "absent: the calendar's defaults";
    event.reminderMinutes = QList<qint64>{};
    // An empty list must not turn into an absent one, or an event without alerts would pick up the
    // calendar's defaults.
    EXPECT_EQ(draftFromEvent(event).reminderMinutes, QList<qint64>{}) << "no alerts at all stays so";
}

TEST(DraftFromEvent, AllDayEndMovesBackOneDayInTheApplicationZone) {
    const ApplicationTimeZone zone("Asia/Tokyo");
    const QTimeZone tokyo("Asia/Tokyo");
    CalendarEvent event;
    event.isAllDay = true;
    event.start = QDateTime(QDate(2024, 3, 10), QTime(0, 0), tokyo).toUTC();
    event.end = QDateTime(QDate(2024, 3, 12), QTime(0, 0), tokyo).toUTC();

    const EventDraft draft = draftFromEvent(event);
    EXPECT_TRUE(draft.isAllDay);
    // QDateTime compares moments, so the draft's end may be held in UTC or in Tokyo time.
    EXPECT_EQ(draft.end, QDateTime(QDate(2024, 3, 11), QTime(0, 0), tokyo));
}

TEST(DraftFromEvent, AllDayEndAcrossADaylightSavingChange) {
    // In New York 10 March 2024 has 23 hours; the end still moves back by one calendar day.
    const ApplicationTimeZone zone("America/New_York");
    const QTimeZone newYork("America/New_York");
    CalendarEvent event;
    event.isAllDay = true;
    event.start = QDateTime(QDate(2024, 3, 10), QTime(0, 0), newYork).toUTC();
    event.end = QDateTime(QDate(2024, 3, 11), QTime(0, 0), newYork).toUTC();
    // Taking off 24 hours would fail here: midnight on the 11th is 04:00 UTC, and a day earlier in
    // UTC is 23:00 on the 9th in New York.
    EXPECT_EQ(draftFromEvent(event).end, QDateTime(QDate(2024, 3, 10), QTime(0, 0), newYork));
}

}  // namespace

}  // namespace event_draft_test
