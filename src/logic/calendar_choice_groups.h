#pragma once

#include "models/calendar_event.h"
#include "models/calendar_info.h"

#include <QList>
#include <QString>

// How an event reaches another calendar.
enum class CalendarMoveKind {
    sameCalendar = 0,   // it is there already: a plain update
    googleMove = 1,     // between calendars of one Google account: Google moves it
    eventKitMove = 2,   // between local calendars: the local store moves it
    copyAndDelete = 3,  // across accounts, or between Google and the local store: a new event, then
                        // the old one deleted
};

// The calendars of a picker, by account.
namespace CalendarChoiceGroups {

// One account's calendars, identified by `account`.
struct Group {
    QString account;
    QList<CalendarInfo> calendars;

    [[nodiscard]] const QString& id() const { return account; }
    bool operator==(const Group&) const = default;
};

// One group per account in the order the accounts first appear, each with its calendars in input order.
[[nodiscard]] QList<Group> groups(const QList<CalendarInfo>& calendars);

}  // namespace CalendarChoiceGroups

// Whether another calendar of the list (another key) has exactly the same name.
[[nodiscard]] bool isCalendarNameAmbiguous(const CalendarInfo& calendar,
                                           const QList<CalendarInfo>& calendars);
// The calendars that accept writes, in input order.
[[nodiscard]] QList<CalendarInfo> writableCalendars(const QList<CalendarInfo>& calendars);
[[nodiscard]] CalendarMoveKind calendarMoveKind(const CalendarEvent& event, const CalendarInfo& target);
// Whether moving the event there makes it anew (the editor warns of that).
[[nodiscard]] bool needsCopyAndDelete(const CalendarEvent& event, const CalendarInfo& target);
