#pragma once

// A calendar of meetings in 50 zones of the system's database, each zone with a weekly series and a few
// single events; with each zone's VTIMEZONE as Google Calendar writes it (today's rules from 1970), or
// naming the zones by their TZIDs alone. A read mark makes every definition one not met before, as a first
// read meets it.
#include "support/todays_rules_zone.h"

#include <QByteArray>
#include <QDate>
#include <QTimeZone>

#include <vector>

namespace many_zones_file {

constexpr int kZones = 50;

// 50 zones of every region, with and without summer time.
inline const std::vector<QByteArray>& zoneNames() {
    static const std::vector<QByteArray> names = {
        "Africa/Cairo",        "Africa/Casablanca", "Africa/Johannesburg", "Africa/Lagos",
        "Africa/Nairobi",      "America/Anchorage", "America/Bogota",      "America/Chicago",
        "America/Denver",      "America/Halifax",   "America/Havana",      "America/Los_Angeles",
        "America/Mexico_City", "America/New_York",  "America/Phoenix",     "America/Santiago",
        "America/Sao_Paulo",   "America/St_Johns",  "America/Toronto",     "America/Asuncion",
        "Asia/Almaty",         "Asia/Dhaka",        "Asia/Dubai",          "Asia/Hong_Kong",
        "Asia/Jakarta",        "Asia/Jerusalem",    "Asia/Kathmandu",      "Asia/Kolkata",
        "Asia/Seoul",          "Asia/Shanghai",     "Asia/Singapore",      "Asia/Tehran",
        "Asia/Tokyo",          "Atlantic/Azores",   "Australia/Adelaide",  "Australia/Brisbane",
        "Australia/Lord_Howe", "Australia/Sydney",  "Europe/Athens",       "Europe/Berlin",
        "Europe/Dublin",       "Europe/Istanbul",   "Europe/Kyiv",         "Europe/Lisbon",
        "Europe/London",       "Europe/Moscow",     "Pacific/Auckland",    "Pacific/Chatham",
        "Pacific/Fiji",        "Pacific/Honolulu",
    };
    return names;
}

// The file; `read` marks each definition as one of its own.
inline QByteArray file(bool withDefinitions, int read = 0) {
    QByteArray text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Google Inc//Google Calendar 70.9054//EN\r\n";
    const QByteArray mark = "X-READ:" + QByteArray::number(read) + "\r\n";
    int index = 0;
    for (const QByteArray& name : zoneNames()) {
        if (withDefinitions) {
            QByteArray zone = todays_rules_zone::definition(QTimeZone(name));
            zone.insert(zone.indexOf("\r\n") + 2, mark);
            text += zone;
        }
        for (int event = 0; event < 4; ++event, ++index) {
            const QByteArray day = QDate(2026, 1, 5).addDays(index * 3).toString(u"yyyyMMdd").toLatin1();
            text += "BEGIN:VEVENT\r\nDTSTART;TZID=" + name + ":" + day + "T090000\r\nDTEND;TZID=" + name +
                    ":" + day + "T100000\r\nDTSTAMP:20260101T000000Z\r\nUID:zone-" +
                    QByteArray::number(index) + "@google.com\r\n";
            if (event == 0) {
                text +=
                    "RRULE:FREQ=WEEKLY;BYDAY=" +
                    QByteArray("MOTUWETHFRSASU" + 2 * (QDate(2026, 1, 5).addDays(index * 3).dayOfWeek() - 1),
                               2) +
                    "\r\n";
            }
            text += "SUMMARY:Meeting " + QByteArray::number(index) +
                    "\r\nSTATUS:CONFIRMED\r\nTRANSP:OPAQUE\r\nEND:VEVENT\r\n";
        }
    }
    return text + "END:VCALENDAR\r\n";
}

}  // namespace many_zones_file
