// Writing a change over an event that another program changed since the copy it was made from was read.
#include "logic/stored_event_changes.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace stored_event_changes_test {

namespace {

QDateTime at(int hour) {
    return QDateTime(QDate(2024, 3, 5), QTime(hour, 0), QTimeZone("Asia/Tokyo"));
}

Attendee guest(const char* email) {
    Attendee attendee;
    attendee.email = QString::fromLatin1(email);
    return attendee;
}

EventDraft readCopy() {
    EventDraft draft;
    draft.summary = QStringLiteral("Review");
    draft.location = QStringLiteral("Room 1");
    draft.start = at(10);
    draft.end = at(11);
    draft.reminderMinutes = QList<qint64>{10};
    draft.attendees = {guest("ann@example.com")};
    return draft;
}

TEST(StoredEventChanges, EachFieldTakesTheUsersValueOnlyWhereTheUserChangedIt) {
    struct Row {
        const char* name;
        std::function<void(EventDraft&)> user;
        std::function<void(EventDraft&)> otherProgram;
        std::function<void(EventDraft&)> expected;  // applied to the stored draft
    };
    const QList<Row> rows{
        {"nothing changed by the user: all stored", [](EventDraft&) {},
         [](EventDraft& d) {
             d.summary = QStringLiteral("Review (moved)");
             d.start = at(12);
             d.end = at(13);
         },
         [](EventDraft&) {}},
        {"notes typed, an empty place read as none",
         [](EventDraft& d) { d.description = QStringLiteral("agenda"); },
         [](EventDraft& d) { d.location = std::nullopt; },
         [](EventDraft& d) { d.description = QStringLiteral("agenda"); }},
        {"a place cleared by the user over one changed elsewhere",
         [](EventDraft& d) { d.location = std::nullopt; },
         [](EventDraft& d) { d.location = QStringLiteral("Room 2"); },
         [](EventDraft& d) { d.location = std::nullopt; }},
        {"the end alone moved by the user: the times go together", [](EventDraft& d) { d.end = at(12); },
         [](EventDraft& d) { d.start = at(9); },
         [](EventDraft& d) {
             d.start = at(10);
             d.end = at(12);
         }},
        {"guests in another case are the same guests: the stored ones stay",
         [](EventDraft& d) { d.attendees = {guest("ANN@example.com")}; },
         [](EventDraft& d) {
             d.attendees = {guest("ann@example.com"), guest("bo@example.com")};
         },
         [](EventDraft&) {}},
        {"a guest added by the user", [](EventDraft& d) { d.attendees.append(guest("kim@example.com")); },
         [](EventDraft& d) { d.attendees = {}; },
         [](EventDraft& d) {
             d.attendees = {guest("ann@example.com"), guest("kim@example.com")};
         }},
        {"alerts changed by the user, the title elsewhere",
         [](EventDraft& d) { d.reminderMinutes = QList<qint64>{}; },
         [](EventDraft& d) { d.summary = QStringLiteral("Review at Ken's"); },
         [](EventDraft& d) { d.reminderMinutes = QList<qint64>{}; }},
        {"an alert moved by the user beside one added elsewhere: the other program's stays",
         [](EventDraft& d) { d.reminderMinutes = QList<qint64>{30}; },
         [](EventDraft& d) {
             d.reminderMinutes = QList<qint64>{10, 60};
         },
         [](EventDraft& d) {
             d.reminderMinutes = QList<qint64>{60, 30};
         }},
        {"the calendar's default chosen by the user: the alarms stay as they are",
         [](EventDraft& d) { d.reminderMinutes = std::nullopt; },
         [](EventDraft& d) { d.reminderMinutes = QList<qint64>{5}; }, [](EventDraft&) {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EventDraft edited = readCopy();
        row.user(edited);
        EventDraft stored = readCopy();
        row.otherProgram(stored);
        EventDraft expected = stored;
        expected.reminderMinutes = std::nullopt;  // left absent: the alarms stay as they are written
        row.expected(expected);
        EXPECT_EQ(draftOverStoredEvent(readCopy(), edited, stored), expected);
    }
}

TEST(StoredEventChanges, WhatOnlyTheUsersDraftCarriesIsKept) {
    EventDraft edited = readCopy();
    edited.recurrence = QStringList{QStringLiteral("RRULE:FREQ=WEEKLY")};
    edited.addGoogleMeet = true;
    const EventDraft merged = draftOverStoredEvent(readCopy(), edited, readCopy());
    EXPECT_EQ(merged.recurrence, edited.recurrence);
    EXPECT_TRUE(merged.addGoogleMeet);
}

}  // namespace

}  // namespace stored_event_changes_test
