// Which events the user may change: events of subscriptions, of Google calendars shared for reading
// only (holidays among them) and of local collections the store marks read-only are refused before any
// request, with one message naming the calendar; events of a local file that is not UTF-8, which the
// store keeps as it is, with one naming the file.
#include "foundation/text_chooser.h"
#include "state/app_state.h"
#include "state/calendar_access_text.h"

namespace {

const QString kSubscriptionPrefix = QStringLiteral("sub::");

}  // namespace

QString readOnlyCalendarText(const QString& calendarName) {
    return Lf(QStringLiteral("「%@」は書き込めないカレンダーです。"),
              QStringLiteral("“%@” is a read-only calendar."), calendarName);
}

QString readOnlyFileText(const QString& fileName) {
    return Lf(QStringLiteral("「%@」は UTF-8 のファイルではないため、この予定は変更できません。"),
              QStringLiteral("“%@” is not a UTF-8 file, so this event cannot be changed."), fileName);
}

std::optional<CalendarInfo> AppState::calendarOf(const CalendarEvent& event) const {
    for (const CalendarInfo& calendar : calendars.value()) {
        if (calendar.accountEmail == event.accountEmail && calendar.id == event.calendarId) {
            return calendar;
        }
    }
    return std::nullopt;
}

std::optional<QString> AppState::readOnlyRefusal(const CalendarEvent& event) const {
    if (event.calendarId.startsWith(kSubscriptionPrefix)) {
        const QString id = event.calendarId.mid(kSubscriptionPrefix.size());
        for (const CalendarSubscription& subscription : subscriptions.value()) {
            if (subscription.id == id) {
                return readOnlyCalendarText(subscription.name);
            }
        }
        return readOnlyCalendarText(L(QStringLiteral("カレンダー"), QStringLiteral("Calendar")));
    }
    const std::optional<CalendarInfo> calendar = calendarOf(event);
    if (calendar && !calendar->isMutable) {
        return readOnlyCalendarText(calendar->summary);
    }
    if (event.readOnlyFile) {
        return readOnlyFileText(*event.readOnlyFile);
    }
    return std::nullopt;
}

bool AppState::canChange(const CalendarEvent& event) const {
    return !readOnlyRefusal(event).has_value();
}

bool AppState::refuseReadOnly(const CalendarEvent& event) {
    const std::optional<QString> refusal = readOnlyRefusal(event);
    if (refusal) {
        errorMessage = *refusal;
    }
    return refusal.has_value();
}

std::optional<CalendarInfo> AppState::copyTargetCalendar(const CalendarEvent& event) const {
    const std::optional<CalendarInfo> own = calendarOf(event);
    if (own && own->isMutable) {
        return own;
    }
    return defaultTargetCalendar();
}
