#pragma once

// A weekly meeting at 09:00 in zones and years where libical's own copy of a system zone reads another
// offset than the system's database (and controls where both agree), for the feed and the local store
// alike; a VTIMEZONE that writes a system zone's whole history, as programs built on ICU write it; and
// libical's own, under its own name, as programs built on libical write it.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <libical/ical.h>

#include <cstdlib>
#include <ostream>
#include <vector>

namespace zone_year_cases {

// The VTIMEZONE a file carries for its TZID.
enum class Definition {
    none,
    system,   // the system's, under the zone's name
    libical,  // libical's own, under libical's name of the zone
};

struct Case {
    const char* name;
    const char* tzid;     // the zone of the DTSTART; nullptr: floating, read in `appZone`
    const char* appZone;  // the application time zone
    QDate day;            // a Sunday with an occurrence at 09:00
    QDateTime startUtc;   // its instant
    Definition definition;
};

inline const char* suffixOf(Definition definition) {
    switch (definition) {
        case Definition::none:
            return "";
        case Definition::system:
            return "_defined";
        case Definition::libical:
            return "_libical";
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

inline QByteArray offsetText(int seconds) {
    const int magnitude = std::abs(seconds);
    QByteArray text = QByteArray(seconds < 0 ? "-" : "+") +
                      QByteArray::number(magnitude / 3600).rightJustified(2, '0') +
                      QByteArray::number(magnitude / 60 % 60).rightJustified(2, '0');
    if (magnitude % 60 != 0) {
        text += QByteArray::number(magnitude % 60).rightJustified(2, '0');
    }
    return text;
}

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

// A calendar with a weekly series at 09:00 from four weeks before the case's day, an hour long.
inline QByteArray weeklyMeetingFile(const Case& shown) {
    const QByteArray start = shown.day.addDays(-28).toString(u"yyyyMMdd").toLatin1() + "T090000";
    const QByteArray end = shown.day.addDays(-28).toString(u"yyyyMMdd").toLatin1() + "T100000";
    QByteArray tzid = shown.tzid ? QByteArray(shown.tzid) : QByteArray();
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Exporter//EN\r\n";
    if (shown.definition == Definition::system) {
        text += systemDefinition(QTimeZone(shown.tzid));
    } else if (shown.definition == Definition::libical) {
        text += libicalDefinition(shown.tzid);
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
