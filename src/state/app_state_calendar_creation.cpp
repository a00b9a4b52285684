// Creating a calendar, and the calendar that receives an event when the user has not chosen one.
#include "foundation/app_error.h"
#include "foundation/text_chooser.h"
#include "logic/calendar_choice_groups.h"
#include "services/event_kit_service.h"
#include "services/google_calendar_api.h"
#include "state/account_change_steps.h"
#include "state/app_state.h"
#include "state/pending_google_writes.h"

#include <QPointer>

#include <optional>

QCoro::Task<> AppState::createCalendar(QString name, std::optional<QString> google,
                                       std::optional<QString> eventKitSourceId, QString colorHex) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || (!google && !eventKitSourceId)) {
        co_return;
    }
    QPointer<AppState> self(this);
    std::optional<PendingGoogleWrites::Write> pending;
    if (google) {
        pending.emplace(PendingGoogleWrites::of(*this).begin(trimmed));
    }
    try {
        if (google) {
            co_await calendarAPI().createCalendar(*google, trimmed, colorHex);
        } else {
            eventKit().createCalendar(trimmed, eventKitSourceId, colorHex);
        }
    } catch (...) {
        if (self) {
            errorMessage = Lf(QStringLiteral("カレンダーを追加できませんでした：%@"),
                              QStringLiteral("The calendar could not be added: %@"),
                              errorDescription(std::current_exception()));
        }
        co_return;
    }
    if (pending) {
        pending->done();
    }
    if (self) {
        co_await reloadCalendarsAndEvents(self, false, true);
    }
}

// Only calendars that accept new events are candidates: a read-only target would make every quick
// entry, import or copy fail.
std::optional<CalendarInfo> AppState::defaultTargetCalendar() const {
    const QList<CalendarInfo> writable = writableCalendars(calendars.value());
    if (const std::optional<QString>& account = defaultAccount.value()) {
        for (const CalendarInfo& calendar : writable) {
            if (calendar.accountEmail == *account && calendar.primary) {
                return calendar;
            }
        }
    }
    for (const CalendarInfo& calendar : writable) {
        if (calendar.primary) {
            return calendar;
        }
    }
    return firstWritableCalendar();
}

std::optional<CalendarInfo> AppState::firstWritableCalendar() const {
    const QList<CalendarInfo> writable = writableCalendars(calendars.value());
    if (writable.isEmpty()) {
        return std::nullopt;
    }
    if (writable.first().provider == CalendarProvider::eventKit && localDefaultCalendarId) {
        // The store's default, not whichever local calendar its folder name puts first.
        for (const CalendarInfo& calendar : writable) {
            if (calendar.provider == CalendarProvider::eventKit && calendar.id == *localDefaultCalendarId) {
                return calendar;
            }
        }
    }
    return writable.first();
}
