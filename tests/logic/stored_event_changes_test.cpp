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

// A change made for a whole series from one of its occurrences: the alert chosen takes the place of the
// series' shown alert whatever the occurrence showed, in the series' kind.
TEST(StoredEventChanges, AnAlertChosenForTheSeriesReplacesTheSeriesShownAlertInItsKind) {
    const QTimeZone tokyo("Asia/Tokyo");
    const auto day = [&tokyo](int dayOfMonth, int hour = 0) {
        return QDateTime(QDate(2024, 3, dayOfMonth), QTime(hour, 0), tokyo);
    };
    const auto timed = [&](int hour, std::optional<QList<qint64>> minutes) {
        EventDraft draft = readCopy();
        draft.start = day(11, hour);
        draft.end = day(11, hour + 1);
        draft.reminderMinutes = std::move(minutes);
        return draft;
    };
    const auto allDay = [&](std::optional<QList<qint64>> minutes) {
        EventDraft draft = readCopy();
        draft.start = day(11);
        draft.end = day(11);
        draft.isAllDay = true;
        draft.reminderMinutes = std::move(minutes);
        return draft;
    };
    struct Row {
        const char* name;
        EventDraft series;
        EventDraft readAs;
        EventDraft edited;
        std::optional<QList<qint64>> expected;
    };
    const QList<qint64> fifteen{15};
    const QList<Row> rows{
        {"30 minutes chosen on an occurrence showing its own 5", timed(16, fifteen),
         timed(16, QList<qint64>{5}), timed(16, QList<qint64>{30}), QList<qint64>{30}},
        {"no alert", timed(16, fifteen), timed(16, QList<qint64>{5}), timed(16, QList<qint64>{}),
         QList<qint64>{}},
        {"the calendar's default", timed(16, fifteen), timed(16, QList<qint64>{5}), timed(16, std::nullopt),
         std::nullopt},
        {"only the series' shown alert goes, its others stay", timed(16, QList<qint64>{10, 1440}),
         timed(16, QList<qint64>{5}), timed(16, QList<qint64>{30}), QList<qint64>{10, 30}},
        {"an alert the user left: the series keeps its own", timed(16, fifteen), timed(16, QList<qint64>{5}),
         timed(16, QList<qint64>{5}), fifteen},
        {"the day before at 9:00 chosen on an all-day occurrence of a series at 16:00", timed(16, fifteen),
         allDay(QList<qint64>{360}), allDay(QList<qint64>{900}), QList<qint64>{1860}},
        {"the all-day occurrence made timed: the series takes its kind, and the alert as chosen",
         timed(16, fifteen), allDay(QList<qint64>{360}), timed(14, QList<qint64>{30}), QList<qint64>{30}},
        {"1 day before a 10:00 occurrence of an all-day series: the day before at 10:00",
         allDay(QList<qint64>{900}), timed(10, QList<qint64>{}), timed(10, QList<qint64>{1440}),
         QList<qint64>{840}},
        {"30 minutes before a 10:00 occurrence of an all-day series: the start of its day",
         allDay(QList<qint64>{900}), timed(10, QList<qint64>{}), timed(10, QList<qint64>{30}),
         QList<qint64>{0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EventDraft series = row.series;
        series.start = series.start.addDays(-7);
        series.end = series.end.addDays(-7);
        EventDraft edited = row.edited;
        edited.location = QStringLiteral("Room 7");
        const EventDraft merged = draftOverSeries(row.readAs, edited, series, tokyo);
        EXPECT_EQ(merged.reminderMinutes, row.expected);
        EXPECT_EQ(merged.location, QStringLiteral("Room 7")) << "the other fields merge as for one event";
        EXPECT_EQ(merged.start, series.start);
        EXPECT_EQ(merged.end, series.end);
        EXPECT_EQ(merged.isAllDay, series.isAllDay);
    }
}

}  // namespace

}  // namespace stored_event_changes_test
