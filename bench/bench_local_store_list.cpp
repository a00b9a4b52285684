// A whole process that lists the events of the local store over a range of days, as `khal list` lists
// its folder: bench_local_store starts both side by side. The store is read by the application's own
// code (the vdir store with its series expansion, then the conversion to the application's events),
// and each event is printed on a line of its own in the order of the starts.
//
//   bench_local_store_list ROOT FIRST-DAY LAST-DAY [ZONE]
//
// ROOT is the store's root folder (its collections are the folders in it), the days are yyyy-MM-dd and
// both are listed, ZONE is the application's time zone (Asia/Tokyo when left out). The settings are
// kept in memory: the command reads and writes none of the user's.
#include "foundation/app_time_zone.h"
#include "platform/preferences_store.h"
#include "platform/vdir_calendar_store.h"
#include "services/local_event_kit_service.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cstdio>

namespace {

int usage() {
    std::fprintf(stderr, "usage: bench_local_store_list ROOT FIRST-DAY LAST-DAY [ZONE]\n");
    return 2;
}

QByteArray lineOf(const CalendarEvent& event, const QTimeZone& zone) {
    const QDateTime start = event.start.toTimeZone(zone);
    QString line = start.toString(QStringLiteral("yyyy-MM-dd "));
    if (event.isAllDay) {
        line += QStringLiteral("all day");
    } else {
        line += start.toString(QStringLiteral("HH:mm")) + QLatin1Char('-') +
                event.end.toTimeZone(zone).toString(QStringLiteral("HH:mm"));
    }
    line += QLatin1Char(' ') + event.summary;
    if (event.location) {
        line += QStringLiteral(" (") + *event.location + QLatin1Char(')');
    }
    return line.toUtf8() + '\n';
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4 || arguments.size() > 5) {
        return usage();
    }
    static InMemoryPreferencesStore preferences;
    PreferencesStore::setShared(&preferences);
    setAppTimeZone(arguments.value(4, QStringLiteral("Asia/Tokyo")));
    const QTimeZone zone = appTimeZone();
    const QDate firstDay = QDate::fromString(arguments[2], Qt::ISODate);
    const QDate lastDay = QDate::fromString(arguments[3], Qt::ISODate);
    if (!firstDay.isValid() || !lastDay.isValid() || lastDay < firstDay) {
        return usage();
    }

    const VdirCalendarStore store(arguments[1]);
    if (store.eventAccessStatus() != StoreAccessStatus::fullAccess) {
        std::fprintf(stderr, "bench_local_store_list: the store at %s grants no access to its events\n",
                     qPrintable(arguments[1]));
        return 1;
    }
    QHash<QString, StoreCalendar> calendars;
    QStringList calendarIds;
    for (const StoreCalendar& calendar : store.eventCalendars()) {
        calendars.insert(calendar.id, calendar);
        calendarIds.append(calendar.id);
    }
    const QDateTime from(firstDay, QTime(0, 0), zone);
    const QDateTime to(lastDay.addDays(1), QTime(0, 0), zone);
    const QList<StoreEvent> stored = store.events(calendarIds, from, to);
    QList<CalendarEvent> events;
    events.reserve(stored.size());
    for (const StoreEvent& event : stored) {
        events.append(LocalEventKitService::calendarEvent(event, calendars.value(event.calendarId)));
    }
    std::stable_sort(events.begin(), events.end(), [](const CalendarEvent& a, const CalendarEvent& b) {
        return a.start != b.start ? a.start < b.start : a.summary < b.summary;
    });

    QByteArray listing;
    for (const CalendarEvent& event : events) {
        listing += lineOf(event, zone);
    }
    std::fwrite(listing.constData(), 1, size_t(listing.size()), stdout);
    return 0;
}
