#pragma once

// What the tests that run the whole application share: a maintenance controller that checks for nothing,
// and a Google and a local calendar, both writable, that fill the sidebar and the editor's calendar menu.

#include "models/calendar_info.h"
#include "platform/vdir_calendar_store.h"
#include "state/maintenance_controller.h"

#include <QList>

class QuietMaintenance final : public MaintenanceController {
public:
    void checkForUpdates(bool) override {}
    void startDebugSnapshotPolling(AppState&) override {}
};

inline CalendarInfo writableCalendar(const QString& account, const QString& id, const QString& summary,
                                     CalendarProvider provider) {
    CalendarInfo calendar;
    calendar.id = id;
    calendar.accountEmail = account;
    calendar.summary = summary;
    calendar.backgroundColorHex = QStringLiteral("#0B8043");
    calendar.selected = true;
    calendar.isMutable = true;
    calendar.provider = provider;
    calendar.accessRole = QStringLiteral("owner");
    return calendar;
}

// "Work" of a@example.com on Google and "Home" on this computer.
inline QList<CalendarInfo> workAndHomeCalendars() {
    return {writableCalendar(QStringLiteral("a@example.com"), QStringLiteral("a@example.com"),
                             QStringLiteral("Work"), CalendarProvider::google),
            writableCalendar(VdirCalendarStore::sourceTitle(), QStringLiteral("local-1"),
                             QStringLiteral("Home"), CalendarProvider::eventKit)};
}
