#pragma once

// A weekly meeting at 09:00 in zones and years where libical's own copy of a system zone reads another
// offset than the system's database (and controls where both agree), for the feed and the local store
// alike; a VTIMEZONE that writes a system zone's whole history, as programs built on ICU write it;
// libical's own, under its own name, as programs built on libical write it; and the shapes other exporters
// write (todays_rules_zone.h), in years whose rules were not today's.
#include "support/todays_rules_zone.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <libical/ical.h>

#include <ostream>
#include <vector>

namespace zone_year_cases {

// The VTIMEZONE a file carries for its TZID.
enum class Definition {
    none,
    system,                 // the system's, under the zone's name
    libical,                // libical's own, under libical's name of the zone
    todaysRules,            // today's rules from 1970 (Google Calendar, SabreDAV, Mozilla Calendar)
    oneOffset,              // the one offset the zone has today, from 1970
    todaysRulesFromAutumn,  // today's rules from the autumn change of 2023 on
};

struct Case {
    const char* name;
    const char* tzid;     // the zone of the DTSTART; nullptr: floating, read in `appZone`
    const char* appZone;  // the application time zone
    QDate day;            // a Sunday with an occurrence at 09:00
    QDateTime startUtc;   // its instant
    Definition definition;
    bool control = false;  // of exporterCases: the definition gives the zone's offset that day
};

inline const char* suffixOf(Definition definition) {
    switch (definition) {
        case Definition::none:
            return "";
        case Definition::system:
            return "_defined";
        case Definition::libical:
            return "_libical";
        case Definition::todaysRules:
            return "_todaysRules";
        case Definition::oneOffset:
            return "_oneOffset";
        case Definition::todaysRulesFromAutumn:
            return "_todaysRulesFromAutumn";
    }
    return "";
}

inline void PrintTo(const Case& shown, std::ostream* out) {
    *out << shown.name << suffixOf(shown.definition);
}

inline QDateTime utcAt(int year, int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

// Each zoned case without a definition and with each; the floating one has no TZID to define.
inline std::vector<Case> cases() {
    const std::vector<Case> zoned{
        {"Jerusalem_June2015", "Asia/Jerusalem", "Asia/Tokyo", QDate(2015, 6, 7), utcAt(2015, 6, 7, 6),
         Definition::none},
        {"Jerusalem_October2014", "Asia/Jerusalem", "Asia/Tokyo", QDate(2014, 10, 12), utcAt(2014, 10, 12, 6),
         Definition::none},
        {"Tehran_June2019", "Asia/Tehran", "Asia/Tokyo", QDate(2019, 6, 9), utcAt(2019, 6, 9, 4, 30),
         Definition::none},
        {"Fiji_January2017", "Pacific/Fiji", "Asia/Tokyo", QDate(2017, 1, 15), utcAt(2017, 1, 14, 21),
         Definition::none},
        {"Asuncion_March2014", "America/Asuncion", "Asia/Tokyo", QDate(2014, 3, 30), utcAt(2014, 3, 30, 13),
         Definition::none},
        {"Berlin_July2015", "Europe/Berlin", "Asia/Tokyo", QDate(2015, 7, 5), utcAt(2015, 7, 5, 7),
         Definition::none},
        {"Jerusalem_June2026", "Asia/Jerusalem", "Asia/Tokyo", QDate(2026, 6, 7), utcAt(2026, 6, 7, 6),
         Definition::none},
        {"SaoPaulo_January2014", "America/Sao_Paulo", "Asia/Tokyo", QDate(2014, 1, 12),
         utcAt(2014, 1, 12, 11), Definition::none},
    };
    std::vector<Case> all;
    for (const Case& bare : zoned) {
        for (const Definition definition : {Definition::none, Definition::system, Definition::libical}) {
            Case defined = bare;
            defined.definition = definition;
            all.push_back(defined);
        }
    }
    all.push_back({"Floating_in_Jerusalem_June2015", nullptr, "Asia/Jerusalem", QDate(2015, 6, 7),
                   utcAt(2015, 6, 7, 6), Definition::none});
    return all;
}

// 09:00 of a day in a zone, as the system's database places it.
inline QDateTime nineOClock(const char* tzid, const QDate& day) {
    return QDateTime(day, QTime(9, 0), QTimeZone(tzid)).toUTC();
}

// Zones and years in which the definition an exporter writes gives another offset than the zone had, and
// controls that it gives right. Each a Sunday at 09:00 (the application zone Tokyo).
inline std::vector<Case> exporterCases() {
    struct Shown {
        const char* name;
        const char* tzid;
        QDate day;
        Definition definition;
        bool control = false;
    };
    const Shown shown[] = {
        {"Chicago_March2005", "America/Chicago", QDate(2005, 3, 20), Definition::todaysRules},
        {"LosAngeles_March2006", "America/Los_Angeles", QDate(2006, 3, 19), Definition::todaysRules},
        {"Sydney_October2007", "Australia/Sydney", QDate(2007, 10, 14), Definition::todaysRules},
        {"Berlin_October1995", "Europe/Berlin", QDate(1995, 10, 1), Definition::todaysRules},
        {"London_October1995", "Europe/London", QDate(1995, 10, 22), Definition::todaysRules},
        {"Jerusalem_October2012", "Asia/Jerusalem", QDate(2012, 10, 7), Definition::todaysRules},
        {"Almaty_June2022", "Asia/Almaty", QDate(2022, 6, 5), Definition::oneOffset},
        {"Istanbul_January2015", "Europe/Istanbul", QDate(2015, 1, 11), Definition::oneOffset},
        {"Berlin_October1995", "Europe/Berlin", QDate(1995, 10, 1), Definition::todaysRulesFromAutumn},
        // Controls: years whose rules were today's.
        {"Chicago_March2020", "America/Chicago", QDate(2020, 3, 22), Definition::todaysRules, true},
        {"Sydney_April2025", "Australia/Sydney", QDate(2025, 4, 13), Definition::todaysRules, true},
        {"Almaty_June2025", "Asia/Almaty", QDate(2025, 6, 1), Definition::oneOffset, true},
        {"Berlin_October2025", "Europe/Berlin", QDate(2025, 10, 5), Definition::todaysRulesFromAutumn, true},
    };
    std::vector<Case> all;
    for (const Shown& one : shown) {
        all.push_back({one.name, one.tzid, "Asia/Tokyo", one.day, nineOClock(one.tzid, one.day),
                       one.definition, one.control});
    }
    return all;
}

using todays_rules_zone::offsetText;

// A VTIMEZONE of `zone` with one observance for its offset at the start of 1970 and one for each of its
// changes up to 2037, every one at the wall-clock time before the change. Lines ended by CRLF.
inline QByteArray systemDefinition(const QTimeZone& zone) {
    const QDateTime from(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(2038, 1, 1), QTime(0, 0), Qt::UTC);
    QByteArray text = "BEGIN:VTIMEZONE\r\nTZID:" + zone.id() + "\r\n";
    const auto observance = [&text](bool daylight, const QDateTime& localStart, int offsetFrom,
                                    int offsetTo) {
        const QByteArray kind = daylight ? "DAYLIGHT" : "STANDARD";
        text += "BEGIN:" + kind + "\r\nDTSTART:" + localStart.toString(u"yyyyMMdd'T'HHmmss").toLatin1() +
                "\r\nTZOFFSETFROM:" + offsetText(offsetFrom) + "\r\nTZOFFSETTO:" + offsetText(offsetTo) +
                "\r\nEND:" + kind + "\r\n";
    };
    int offset = zone.offsetFromUtc(from);
    observance(zone.isDaylightTime(from), from.addSecs(offset), offset, offset);
    for (const QTimeZone::OffsetData& change : zone.transitions(from, to)) {
        const QDateTime wallBefore = change.atUtc.addSecs(offset);
        observance(change.daylightTimeOffset != 0, wallBefore, offset, change.offsetFromUtc);
        offset = change.offsetFromUtc;
    }
    return text + "END:VTIMEZONE\r\n";
}

// libical's own VTIMEZONE of a zone of the database, whole, with its TZID ("/freeassociation...").
inline QByteArray libicalDefinition(const char* ianaId) {
    icaltimezone* builtin = icaltimezone_get_builtin_timezone(ianaId);
    icalcomponent* component = builtin ? icaltimezone_get_component(builtin) : nullptr;
    return component ? QByteArray(icalcomponent_as_ical_string(component)) : QByteArray();
}

inline QByteArray libicalTzid(const char* ianaId) {
    icaltimezone* builtin = icaltimezone_get_builtin_timezone(ianaId);
    return builtin ? QByteArray(icaltimezone_get_tzid(builtin)) : QByteArray();
}

// The VTIMEZONE a case's file carries; empty for none.
inline QByteArray definitionOf(const Case& shown) {
    const QTimeZone zone(shown.tzid);
    switch (shown.definition) {
        case Definition::none:
            return {};
        case Definition::system:
            return systemDefinition(zone);
        case Definition::libical:
            return libicalDefinition(shown.tzid);
        case Definition::todaysRules:
            return todays_rules_zone::definition(zone);
        case Definition::oneOffset:
            return todays_rules_zone::oneOffsetDefinition(zone);
        case Definition::todaysRulesFromAutumn:
            return todays_rules_zone::definition(zone, QDate(2023, 10, 1));
    }
    return {};
}

// A calendar with a weekly series at 09:00 from four weeks before the case's day, an hour long.
inline QByteArray weeklyMeetingFile(const Case& shown) {
    const QByteArray start = shown.day.addDays(-28).toString(u"yyyyMMdd").toLatin1() + "T090000";
    const QByteArray end = shown.day.addDays(-28).toString(u"yyyyMMdd").toLatin1() + "T100000";
    QByteArray tzid = shown.tzid ? QByteArray(shown.tzid) : QByteArray();
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Exporter//EN\r\n";
    text += definitionOf(shown);
    if (shown.definition == Definition::libical) {
        tzid = libicalTzid(shown.tzid);
    }
    const QByteArray zone = tzid.isEmpty() ? QByteArray() : ";TZID=" + tzid;
    return text + "BEGIN:VEVENT\r\nUID:weekly-" + QByteArray(shown.name) +
           "\r\nDTSTAMP:20140101T000000Z\r\nDTSTART" + zone + ":" + start + "\r\nDTEND" + zone + ":" + end +
           "\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:Weekly meeting\r\nEND:VEVENT\r\n" +
           "BEGIN:VEVENT\r\nUID:single-" + QByteArray(shown.name) +
           "\r\nDTSTAMP:20140101T000000Z\r\nDTSTART" + zone + ":" +
           shown.day.toString(u"yyyyMMdd").toLatin1() + "T090000\r\nDURATION:PT1H" +
           "\r\nSUMMARY:One meeting\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

}  // namespace zone_year_cases
