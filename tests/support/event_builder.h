#pragma once

#include "models/calendar_event.h"
#include "models/event_draft.h"
#include "models/reminder_item.h"

#include <QDateTime>
#include <QTimeZone>

// June 2025 in Tokyo, the weeks of the time-grid tests: the 9th is a Monday.
inline QDateTime juneInTokyo(int day, int hour = 0, int minute = 0, int second = 0) {
    return QDateTime(QDate(2025, 6, day), QTime(hour, minute, second), QTimeZone("Asia/Tokyo")).toUTC();
}

// A timed event of one calendar of one account, titled with its identifier.
inline CalendarEvent timedEvent(const char* id, const QDateTime& start, const QDateTime& end,
                                const char* colorHex = nullptr) {
    CalendarEvent e;
    e.id = QString::fromLatin1(id);
    e.calendarId = QStringLiteral("cal");
    e.accountEmail = QStringLiteral("me@example.com");
    e.summary = e.id;
    e.start = start;
    e.end = end;
    if (colorHex) {
        e.colorHex = QString::fromLatin1(colorHex);
    }
    return e;
}

// A one-hour event.
inline CalendarEvent eventAt(const QString& id, const QString& summary, const QDateTime& start,
                             const QString& accountEmail = QStringLiteral("me@example.com"),
                             const QString& calendarId = QStringLiteral("primary")) {
    CalendarEvent event;
    event.id = id;
    event.calendarId = calendarId;
    event.accountEmail = accountEmail;
    event.summary = summary;
    event.start = start;
    event.end = start.addSecs(3600);
    return event;
}

// A draft with a title and times, as the editor hands it to the state.
inline EventDraft timedDraft(const QString& summary, const QDateTime& start, const QDateTime& end) {
    EventDraft draft;
    draft.summary = summary;
    draft.start = start;
    draft.end = end;
    return draft;
}

// A task titled `title` (its identifier too), due on the day of `due`, at its time unless `hasTime` is
// false.
inline ReminderItem dueTask(const QString& title, std::optional<QDateTime> due, bool hasTime = true) {
    ReminderItem item;
    item.id = title;
    item.title = title;
    item.due = std::move(due);
    item.hasTime = hasTime;
    return item;
}
