#include "logic/calendar_choice_groups.h"

#include <QHash>

namespace CalendarChoiceGroups {

QList<Group> groups(const QList<CalendarInfo>& calendars) {
    QList<Group> result;
    QHash<QString, qsizetype> positions;
    for (const CalendarInfo& calendar : calendars) {
        auto found = positions.constFind(calendar.accountEmail);
        if (found == positions.constEnd()) {
            found = positions.insert(calendar.accountEmail, result.size());
            result.append(Group{calendar.accountEmail, {}});
        }
        result[*found].calendars.append(calendar);
    }
    return result;
}

}  // namespace CalendarChoiceGroups

bool isCalendarNameAmbiguous(const CalendarInfo& calendar, const QList<CalendarInfo>& calendars) {
    const QString key = calendar.calendarKey();
    for (const CalendarInfo& other : calendars) {
        if (other.calendarKey() != key && other.summary == calendar.summary) {
            return true;
        }
    }
    return false;
}

QList<CalendarInfo> writableCalendars(const QList<CalendarInfo>& calendars) {
    QList<CalendarInfo> writable;
    for (const CalendarInfo& calendar : calendars) {
        if (calendar.isMutable) {
            writable.append(calendar);
        }
    }
    return writable;
}

CalendarMoveKind calendarMoveKind(const CalendarEvent& event, const CalendarInfo& target) {
    const bool sameAccount = event.accountEmail == target.accountEmail;
    if (sameAccount && event.calendarId == target.id) {
        return CalendarMoveKind::sameCalendar;
    }
    const bool targetIsLocal = target.provider == CalendarProvider::eventKit;
    if (event.provider == CalendarProvider::eventKit) {
        return targetIsLocal ? CalendarMoveKind::eventKitMove : CalendarMoveKind::copyAndDelete;
    }
    if (targetIsLocal || !sameAccount) {
        return CalendarMoveKind::copyAndDelete;
    }
    return CalendarMoveKind::googleMove;
}

bool needsCopyAndDelete(const CalendarEvent& event, const CalendarInfo& target) {
    return calendarMoveKind(event, target) == CalendarMoveKind::copyAndDelete;
}
