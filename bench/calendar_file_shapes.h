/*
 * Builds iCalendar text as byte arrays, one whole file per call, from nothing but an index. Each
 * builder starts with begin(), adds the zone definitions its events name, if any, then loops over
 * its events and closes with kEnd. Events and zones are tied only by the TZID text, so a name
 * changed in one place has to change in the other. The index shifts the dates and goes into the
 * UIDs, which keeps files of one shape apart. corpus() calls seven of the builders in turn and
 * returns their files in order.
 */
#pragma once

// Small calendar files in the shapes that calendar programs and services write: exports of web
// calendars, Exchange's and Outlook's files with Windows zone names, desktop clients with several zones,
// event sites' feeds, holiday lists and long series with their exceptions. Each file is made from its
// index, so every run reads the same corpus.
#include <QByteArray>
#include <QDate>
#include <QString>

#include <vector>

namespace calendar_shapes {

// An invalid date gives an empty string, not an error, and would leave a property such as DTSTART
// without its date.
inline QByteArray day(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// Pads 9 to "09" and leaves 10 as it is. rightJustified does not cut longer text, so the value has
// to lie between 0 and 99 to fill the two digits of a time field.
inline QByteArray two(int value) {
    return QByteArray::number(value).rightJustified(2, '0');
}

// Zone definitions as their writers give them.
inline const QByteArray kLosAngelesExported =
    "BEGIN:VTIMEZONE\r\nTZID:America/Los_Angeles\r\nX-LIC-LOCATION:America/Los_Angeles\r\n"
    "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:-0800\r\nTZOFFSETTO:-0700\r\nTZNAME:PDT\r\n"
    "DTSTART:19700308T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:-0700\r\nTZOFFSETTO:-0800\r\nTZNAME:PST\r\n"
    "DTSTART:19701101T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nEND:STANDARD\r\n"
    "END:VTIMEZONE\r\n";

// The onset, 1 January 1601, is a Monday and so not itself a date of the yearly rule, which names
// a last Sunday. Both changes fall at 01:00 UTC: 03:00 at +0200 in October and 02:00 at +0100 in
// March. There is no TZNAME, and the winter observance comes first.
inline const QByteArray kWesternEuropeExchange =
    "BEGIN:VTIMEZONE\r\nTZID:W. Europe Standard Time\r\n"
    "BEGIN:STANDARD\r\nDTSTART:16010101T030000\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
    "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
    "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// Despite "Standard" in its TZID, the definition covers the whole year: -0500 in winter and -0400
// from the second Sunday of March to the first Sunday of November.
inline const QByteArray kEasternExchange =
    "BEGIN:VTIMEZONE\r\nTZID:Eastern Standard Time\r\n"
    "BEGIN:STANDARD\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\n"
    "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=1SU;BYMONTH=11\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\n"
    "RRULE:FREQ=YEARLY;INTERVAL=1;BYDAY=2SU;BYMONTH=3\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// Neither observance changes anything: both start at the same moment, go from +0900 to +0900 and
// have no rule. The DAYLIGHT block here does not mean a summer time.
inline const QByteArray kTokyoExchange =
    "BEGIN:VTIMEZONE\r\nTZID:Tokyo Standard Time\r\n"
    "BEGIN:STANDARD\r\nDTSTART:16010101T000000\r\nTZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:16010101T000000\r\nTZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nEND:DAYLIGHT\r\n"
    "END:VTIMEZONE\r\n";

// Both changes fall at 01:00 UTC, written as 01:00 at +0000 in March and 02:00 at +0100 in
// October. BYDAY stands before BYMONTH, the reverse of the Los Angeles rules; the order has no
// meaning.
inline const QByteArray kLondonDesktop =
    "BEGIN:VTIMEZONE\r\nTZID:Europe/London\r\nX-LIC-LOCATION:Europe/London\r\n"
    "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0000\r\nTZOFFSETTO:+0100\r\nTZNAME:BST\r\n"
    "DTSTART:19700329T010000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0000\r\nTZNAME:GMT\r\n"
    "DTSTART:19701025T020000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
    "END:VTIMEZONE\r\n";

// A single STANDARD observance without a rule is enough for a zone that does not change: +0900
// holds from 1970 on.
inline const QByteArray kTokyoDesktop =
    "BEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\nX-LIC-LOCATION:Asia/Tokyo\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nTZNAME:JST\r\n"
    "DTSTART:19700101T000000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";

// As a phone or laptop calendar writes Berlin: the observances of its whole history since 1980.
inline const QByteArray kBerlinHistoric =
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
    "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nRRULE:FREQ=YEARLY;UNTIL=19800406T010000Z;BYMONTH=4;BYDAY=1SU\r\n"
    "DTSTART:19800406T020000\r\nTZNAME:CEST\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nRRULE:FREQ=YEARLY;UNTIL=19950924T010000Z;BYMONTH=9;BYDAY=-"
    "1SU\r\n"
    "DTSTART:19800928T030000\r\nTZNAME:CET\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
    "DTSTART:19810329T020000\r\nTZNAME:CEST\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
    "DTSTART:19961027T030000\r\nTZNAME:CET\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";

// The offsets and rules are those of kEasternExchange under another TZID, but the onsets are
// themselves dates of the rules: 8 March 1970 is the second Sunday of its month. The TZURL value
// holds a colon of its own, so only the first colon of that line ends the property name.
inline const QByteArray kNewYorkMeetup =
    "BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\nTZURL:http://tzurl.org/zoneinfo-outlook/America/New_York\r\n"
    "X-LIC-LOCATION:America/New_York\r\nBEGIN:DAYLIGHT\r\nTZOFFSETFROM:-0500\r\nTZOFFSETTO:-0400\r\n"
    "TZNAME:EDT\r\nDTSTART:19700308T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\nEND:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\nTZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nTZNAME:EST\r\nDTSTART:19701101T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";

// A zone of the file's own that no system zone matches: the file's definition is what its times mean.
inline const QByteArray kOfficeOwnZone =
    "BEGIN:VTIMEZONE\r\nTZID:Custom Office Time\r\n"
    "BEGIN:STANDARD\r\nDTSTART:16010101T030000\r\nTZOFFSETFROM:+0330\r\nTZOFFSETTO:+0230\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=10\r\nEND:STANDARD\r\n"
    "BEGIN:DAYLIGHT\r\nDTSTART:16010101T020000\r\nTZOFFSETFROM:+0230\r\nTZOFFSETTO:+0330\r\n"
    "RRULE:FREQ=YEARLY;BYDAY=1SU;BYMONTH=4\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

// Leaves the calendar open, so the caller has to append kEnd. The extra text goes in unchanged
// after CALSCALE, and each line in it needs its own CRLF, or the next property would run on from
// it.
inline QByteArray begin(const char* producer, const QByteArray& extra = {}) {
    // The first literal is made a QByteArray because two plain character pointers cannot be joined
    // with +.
    return QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:") + producer + "\r\nCALSCALE:GREGORIAN\r\n" +
           extra;
}

inline const QByteArray kEnd = "END:VCALENDAR\r\n";

// Returns one whole DESCRIPTION property with its closing CRLF, ready to stand between others.
// Commas and semicolons in the text are escaped, and "\\n" puts a backslash and an n in the file,
// which stand for a line break in the text. The bare CRLF followed by a space is a folded line
// instead, which a reader joins up before it parses the property.
inline QByteArray longText(int seed) {
    QByteArray text = "DESCRIPTION:Agenda for item " + QByteArray::number(seed) +
                      "\\n1. Review of the last meeting\\, actions\\n2. Plans for next\r\n quarter\\; budget"
                      "\\n3. Anything else\\nJoin: https://meet.example.com/abc-defg-" +
                      QByteArray::number(seed % 97) + "\r\n";
    return text;
}

// A web calendar's export: its zone, weekly series with UNTIL and exceptions, guests, one moved occurrence.
inline QByteArray webExport(int index) {
    QByteArray out = begin("-//Google Inc//Google Calendar 70.9054//EN",
                           "METHOD:PUBLISH\r\nX-WR-CALNAME:Team " + QByteArray::number(index) +
                               "\r\nX-WR-TIMEZONE:America/Los_Angeles\r\n") +
                     kLosAngelesExported;
    // Gives starts from 8 January to 7 March 2024. Index 60 has the dates of index 0 again, and
    // only the calendar name and the UIDs tell the two files apart.
    const QDate first = QDate(2024, 1, 8).addDays(index % 60);
    for (int i = 0; i < 14; ++i) {
        // Nine days apart, so the weekday moves on by two with each event.
        const QDate date = first.addDays(i * 9);
        // Runs from 08 to 16, so a moved occurrence at 17:00 differs from its old time. Start,
        // end, EXDATE and RECURRENCE-ID share this value because an exception has to name the
        // exact start it is about.
        const QByteArray hour = two(8 + i % 9);
        out += "BEGIN:VEVENT\r\nDTSTART;TZID=America/Los_Angeles:" + day(date) + "T" + hour + "0000\r\n";
        out += "DTEND;TZID=America/Los_Angeles:" + day(date) + "T" + hour + "3000\r\n";
        if (i % 4 == 0) {
            // UNTIL is in UTC, as it has to be for a start with a TZID. For index 0 and i 0 it is
            // 14 October 2024 at 07:00 UTC, midnight in Los Angeles, so that Monday is already out
            // and the last occurrence is Wednesday 9 October at 08:00.
            out += "RRULE:FREQ=WEEKLY;WKST=SU;UNTIL=" + day(date.addDays(7 * 40)) +
                   "T070000Z;BYDAY=" + QByteArray(i % 8 == 0 ? "MO,WE" : "TU") + "\r\n";
            // Two weeks after the start, while the moved occurrence is one week after it, so the
            // two exceptions do not meet. For index 0 and i 0 this takes out Monday 22 January
            // 2024.
            out += "EXDATE;TZID=America/Los_Angeles:" + day(date.addDays(14)) + "T" + hour + "0000\r\n";
        }
        out += "DTSTAMP:20240301T101010Z\r\nORGANIZER;CN=owner@example.com:mailto:owner@example.com\r\n";
        // The "x" keeps index and i apart: 1 and 12 give "1x12", 11 and 2 give "11x2".
        out += "UID:" + QByteArray::number(index) + "x" + QByteArray::number(i) + "@google.com\r\n";
        // The fold falls right after the colon, so the first line ends with an empty value until
        // the next one is joined to it.
        out +=
            "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED;CN=A "
            "Person;X-NUM-GUESTS=0:\r\n"
            " mailto:a.person@example.com\r\n";
        out += "CREATED:20231201T090000Z\r\n" + longText(i) + "LAST-MODIFIED:20240301T101010Z\r\n";
        out += "LOCATION:Room " + QByteArray::number(i) + "\\, Building 4\\, 1600 Amphitheatre Pkwy\r\n";
        out += "SEQUENCE:0\r\nSTATUS:CONFIRMED\r\nSUMMARY:Sync " + QByteArray::number(i) +
               "\r\nTRANSP:OPAQUE\r\n";
        out += "END:VEVENT\r\n";
        if (i % 4 == 0) {
            // For index 0 and i 0, the occurrence of Monday 15 January 2024 moves from 08:00 to
            // 17:00.
            out += "BEGIN:VEVENT\r\nDTSTART;TZID=America/Los_Angeles:" + day(date.addDays(7)) + "T170000\r\n";
            out += "DTEND;TZID=America/Los_Angeles:" + day(date.addDays(7)) + "T173000\r\n";
            // RECURRENCE-ID holds the old start, not the new one. Together with the same UID it
            // makes this event replace one occurrence instead of standing as a second event.
            out += "RECURRENCE-ID;TZID=America/Los_Angeles:" + day(date.addDays(7)) + "T" + hour + "0000\r\n";
            out += "UID:" + QByteArray::number(index) + "x" + QByteArray::number(i) + "@google.com\r\n";
            out += "DTSTAMP:20240301T101010Z\r\nSUMMARY:Sync (moved)\r\nEND:VEVENT\r\n";
        }
    }
    return out + kEnd;
}

// Exchange: Windows zone names, a meeting across two zones, Outlook's own properties and alarms.
inline QByteArray exchangeMailbox(int index) {
    // All three zones are defined in each file because the events below rotate through them.
    QByteArray out = begin("Microsoft Exchange Server 2010", "METHOD:PUBLISH\r\nX-WR-CALNAME:Calendar\r\n") +
                     kWesternEuropeExchange + kEasternExchange + kTokyoExchange;
    // These have to match the TZID lines of the three constants letter for letter.
    const char* zones[] = {"W. Europe Standard Time", "Eastern Standard Time", "Tokyo Standard Time"};
    const QDate first = QDate(2023, 11, 6).addDays(index % 90);
    for (int i = 0; i < 18; ++i) {
        const QDate date = first.addDays(i * 5);
        // The index has to be zero or more, since a negative remainder would reach before the
        // array. Adding it to i makes files with neighbouring indexes begin with different zones.
        const QByteArray zone = zones[(index + i) % 3];
        // Every fifth event ends in the next zone of the list; the others end where they began.
        const QByteArray endZone = zones[(index + i + (i % 5 == 0 ? 1 : 0)) % 3];
        out +=
            "BEGIN:VEVENT\r\nDESCRIPTION:\\n________________________________________________________________"
            "________________\\nMicrosoft Teams meeting\\nJoin on your computer or mobile app\\n\r\n"
            " Click here to join the meeting<https://teams.example.com/l/meetup-join/" +
            QByteArray::number(index * 100 + i) + ">\\n\r\n";
        // Meets i 0, 6 and 12, with counts of 20, 26 and 32. The rule comes before DTSTART in the
        // event, so a reader needs the whole event before it can expand the series.
        if (i % 6 == 0) {
            out +=
                "RRULE:FREQ=WEEKLY;COUNT=" + QByteArray::number(20 + i) + ";INTERVAL=1;BYDAY=TH;WKST=MO\r\n";
            // The time repeats the 10:00 of DTSTART below, and the two have to change together.
            out += "EXDATE;TZID=" + zone + ":" + day(date.addDays(21)) + "T100000\r\n";
        }
        // The number is written in hexadecimal and stays unique while a file has fewer than 1000
        // events: index 2 and i 5 give 2005, written 7d5.
        out += "UID:040000008200E00074C5B7101A82E00800000000" + QByteArray::number(index * 1000 + i, 16) +
               "0000000000000000100000004F\r\n";
        out += "SUMMARY;LANGUAGE=en-US:Project review " + QByteArray::number(i) + "\r\n";
        out += "DTSTART;TZID=" + zone + ":" + day(date) + "T100000\r\n";
        // The end is a wall time in its own zone. For index 0 and i 0, 10:00 W. Europe to 19:00
        // Eastern on 6 November 2023 is 09:00 to midnight UTC, fifteen hours.
        out += "DTEND;TZID=" + endZone + ":" + day(date) + "T" +
               QByteArray(i % 5 == 0 ? "190000" : "110000") + "\r\n";
        out +=
            "CLASS:PUBLIC\r\nPRIORITY:5\r\nDTSTAMP:20240215T082744Z\r\nTRANSP:OPAQUE\r\nSTATUS:CONFIRMED\r\n"
            "SEQUENCE:2\r\nLOCATION;LANGUAGE=en-US:Microsoft Teams Meeting\r\n"
            "X-MICROSOFT-CDO-APPT-SEQUENCE:2\r\nX-MICROSOFT-CDO-BUSYSTATUS:BUSY\r\n"
            "X-MICROSOFT-CDO-INTENDEDSTATUS:BUSY\r\nX-MICROSOFT-CDO-ALLDAYEVENT:FALSE\r\n"
            "X-MICROSOFT-CDO-IMPORTANCE:1\r\nX-MICROSOFT-CDO-INSTTYPE:0\r\n"
            "X-MICROSOFT-DONOTFORWARDMEETING:FALSE\r\nX-MICROSOFT-DISALLOW-COUNTER:FALSE\r\n";
        // The alarm has a DESCRIPTION of its own inside the event, which belongs to the alarm and
        // must not replace the event's text.
        out +=
            "BEGIN:VALARM\r\nDESCRIPTION:REMINDER\r\nTRIGGER;RELATED=START:-PT15M\r\nACTION:DISPLAY\r\n"
            "END:VALARM\r\nEND:VEVENT\r\n";
    }
    return out + kEnd;
}

// A desktop client's calendar: two zones of its own, alarms, all-day and floating events.
inline QByteArray desktopClient(int index) {
    QByteArray out =
        begin("-//Mozilla.org/NONSGML Mozilla Calendar V1.1//EN") + kLondonDesktop + kTokyoDesktop;
    // Gives starts from 1 February to 30 May 2024, then repeats from index 120.
    const QDate first = QDate(2024, 2, 1).addDays(index % 120);
    for (int i = 0; i < 12; ++i) {
        const QDate date = first.addDays(i * 3);
        out +=
            "BEGIN:VEVENT\r\nCREATED:20240110T120000Z\r\nLAST-MODIFIED:20240110T120500Z\r\nDTSTAMP:"
            "20240110T120500Z\r\n";
        out +=
            "UID:" + QByteArray::number(index) + "-" + QByteArray::number(i) + "-4b1c-9f7e-2d5c3a1b0e9f\r\n";
        out += "SUMMARY:Call with Tokyo office " + QByteArray::number(i) + "\r\n";
        if (i % 4 == 3) {
            // DTEND is exclusive for dates, so two days later makes an event of two whole days.
            out +=
                "DTSTART;VALUE=DATE:" + day(date) + "\r\nDTEND;VALUE=DATE:" + day(date.addDays(2)) + "\r\n";
        } else if (i % 4 == 2) {
            // With neither a TZID nor a closing Z, these times float: they mean 14:00 to 15:00 in
            // whatever zone the reader uses.
            out += "DTSTART:" + day(date) + "T140000\r\nDTEND:" + day(date) + "T150000\r\n";
        } else {
            // Only i % 4 of 0 or 1 comes here, so London and Tokyo each get three of the twelve
            // events.
            const QByteArray zone = i % 2 ? "Asia/Tokyo" : "Europe/London";
            out += "DTSTART;TZID=" + zone + ":" + day(date) + "T090000\r\n";
            out += "DTEND;TZID=" + zone + ":" + day(date) + "T093000\r\n";
        }
        // The one series of the file, in London time and without an end: the second Tuesday of
        // each month, such as 13 February 2024.
        if (i == 0) {
            out += "RRULE:FREQ=MONTHLY;BYDAY=2TU\r\n";
        }
        out += "CATEGORIES:Business\r\nX-MOZ-GENERATION:3\r\n";
        out +=
            "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER;VALUE=DURATION:-PT10M\r\nDESCRIPTION:Default Mozilla "
            "Description\r\nEND:VALARM\r\nEND:VEVENT\r\n";
    }
    return out + kEnd;
}

// A phone or laptop calendar: the zone with its history, a daily series, text in other scripts.
inline QByteArray appleCalendar(int index) {
    QByteArray out = begin("-//Apple Inc.//macOS 14.2//EN", "X-WR-CALNAME:Privat\r\n") + kBerlinHistoric;
    // Gives starts from 1 March to 14 April 2024, around Berlin's change to summer time on 31
    // March.
    const QDate first = QDate(2024, 3, 1).addDays(index % 45);
    for (int i = 0; i < 10; ++i) {
        const QDate date = first.addDays(i * 4);
        // The end is written before the start and the UID. Its hour is one more than that of
        // DTSTART below, and both use i % 8, so each event lasts one hour.
        out += "BEGIN:VEVENT\r\nTRANSP:OPAQUE\r\nDTEND;TZID=Europe/Berlin:" + day(date) + "T" +
               two(10 + i % 8) + "0000\r\nUID:" + QByteArray::number(index) + "A" + QByteArray::number(i) +
               "-9C2B-4F0E-8D4A-1B2C3D4E5F60\r\nDTSTAMP:20240305T081500Z\r\n";
        // These letters go out as the bytes of this source file, which has to stay in UTF-8 for
        // the calendar to be UTF-8. Lengths in bytes and in characters differ here.
        out += "LOCATION:Café Müller\\nHauptstraße 5\\n10827 Berlin\\nDeutschland\r\n";
        // The quotes enclose a parameter value, and the colon after the closing quote ends the
        // parameters. The value that follows has a colon and a comma of its own.
        out +=
            "X-APPLE-STRUCTURED-LOCATION;VALUE=URI;X-APPLE-RADIUS=70;X-TITLE=\"Café "
            "Müller\":geo:52.4858,13.3553\r\n";
        out += "SUMMARY:Frühstück mit Jürgen – 朝食 " + QByteArray::number(i) + "\r\n";
        out += "DTSTART;TZID=Europe/Berlin:" + day(date) + "T" + two(9 + i % 8) + "0000\r\n";
        if (i == 1) {
            // Every second day without an end. For index 0 it starts on 5 March 2024 at 10:00 and
            // runs over the spring change: 10:00 is 09:00 UTC on 29 March and 08:00 UTC on 31
            // March.
            out += "RRULE:FREQ=DAILY;INTERVAL=2\r\n";
        }
        out += "SEQUENCE:1\r\nX-APPLE-TRAVEL-ADVISORY-BEHAVIOR:AUTOMATIC\r\n";
        // The alarm has its own UID, the same in each event, so a reader that took it for the
        // event's would merge all ten.
        out += "BEGIN:VALARM\r\nX-WR-ALARMUID:0B1C" + QByteArray::number(i) +
               "\r\nUID:0B1C\r\nTRIGGER:-PT30M\r\nATTACH;VALUE=URI:Chord\r\nACTION:AUDIO\r\nEND:VALARM\r\n"
               "END:VEVENT\r\n";
    }
    return out + kEnd;
}

// An event site's group feed: a zone with its address, links, places, long descriptions.
inline QByteArray eventSite(int index) {
    QByteArray out =
        begin("-//Meetup//RemoteApi//EN", "METHOD:PUBLISH\r\nX-ORIGINAL-URL:https://www.example.com/group-" +
                                              QByteArray::number(index) +
                                              "/events/ical/\r\nX-WR-CALNAME:Events - Group\r\n") +
        kNewYorkMeetup;
    const QDate first = QDate(2024, 1, 11).addDays(index % 30);
    for (int i = 0; i < 8; ++i) {
        // Two weeks apart and written as eight single events, each with its own UID and no rule.
        // For index 0 they fall on Thursdays on both sides of the March change: 18:30 is 23:30 UTC
        // on 7 March 2024 and 22:30 UTC on 21 March.
        const QDate date = first.addDays(i * 14);
        out += "BEGIN:VEVENT\r\nDTSTAMP:20240101T000000Z\r\n";
        out += "DTSTART;TZID=America/New_York:" + day(date) + "T183000\r\n";
        out += "DTEND;TZID=America/New_York:" + day(date) + "T203000\r\n";
        out += "STATUS:CONFIRMED\r\nSUMMARY:Monthly meetup #" + QByteArray::number(100 + i) + "\r\n";
        // The fold comes directly after an escaped line break, so the escape and the real CRLF
        // stand side by side and have to be told apart.
        out +=
            "DESCRIPTION:Group\\nMonday\\, talks about infrastructure\\, tools and practices. We will have "
            "pizza\\n\r\n and drinks. Doors open at 6:30.\\n\\nhttps://www.example.com/group/events/" +
            QByteArray::number(300000 + index * 10 + i) + "/\r\n";
        // The semicolon in GEO separates latitude from longitude; it is neither escaped text nor
        // the start of a parameter.
        out += "CLASS:PUBLIC\r\nCREATED:20231220T153000Z\r\nGEO:38.905;-77.034\r\n";
        out += "LOCATION:Venue (1100 13th St NW\\, Washington\\, DC)\r\n";
        out += "URL:https://www.example.com/group/events/" + QByteArray::number(300000 + index * 10 + i) +
               "/\r\n";
        // The number is the one in the description and the URL. Steps of ten per index leave room
        // for the eight events: index 3 and i 7 give 300037.
        out += "LAST-MODIFIED:20231220T153000Z\r\nUID:event_" + QByteArray::number(300000 + index * 10 + i) +
               "@example.com\r\nEND:VEVENT\r\n";
    }
    return out + kEnd;
}

// A holiday list: dates only, no zone.
inline QByteArray holidays(int index) {
    QByteArray out = begin("-//Holidays//Feed//EN", "X-WR-CALNAME:Holidays\r\n");
    for (int i = 0; i < 40; ++i) {
        // The first twenty fall in 2023 and the rest in 2024, 18 days apart. The largest offset is
        // 19 * 18 + 6 = 348 days, so none runs into the next year and no date comes twice in a
        // file.
        const QDate date = QDate(2023 + i / 20, 1, 1).addDays((i % 20) * 18 + index % 7);
        // The end is the next day and exclusive, which makes each holiday one day long. Date and
        // index together make the UID unique across files.
        out += "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:" + day(date) +
               "\r\nDTEND;VALUE=DATE:" + day(date.addDays(1)) +
               "\r\nDTSTAMP:20230101T000000Z\r\nUID:" + day(date) + "_" + QByteArray::number(index) +
               "@holidays.example\r\nCLASS:PUBLIC\r\nSUMMARY:Holiday " + QByteArray::number(i) +
               "\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\n";
    }
    return out + kEnd;
}

// Long series: a daily stand-up over years with many exceptions and moved occurrences, in a zone of the
// file's own next to a Windows-named one.
inline QByteArray longSeries(int index) {
    QByteArray out = begin("-//Bench//Series//EN") + kOfficeOwnZone + kWesternEuropeExchange;
    // 4 January 2021 is a Monday, and the index moves the start by up to 13 days.
    const QDate first = QDate(2021, 1, 4).addDays(index % 14);
    for (int s = 0; s < 3; ++s) {
        // Only the middle series uses the file's own zone, where winter is +0230 and summer +0330.
        const QByteArray zone = s == 1 ? "Custom Office Time" : "W. Europe Standard Time";
        const QByteArray uid = "standup-" + QByteArray::number(index) + "-" + QByteArray::number(s);
        const QByteArray hour = two(9 + s);
        out += "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20210101T000000Z\r\n";
        out += "DTSTART;TZID=" + zone + ":" + day(first) + "T" + hour + "0000\r\n";
        out += "DTEND;TZID=" + zone + ":" + day(first) + "T" + hour + "1500\r\n";
        // In the daily rule BYDAY acts as a filter, and COUNT counts the days that pass it,
        // including those that EXDATE later removes. For index 0, 2000 weekdays are 400 weeks,
        // which end on Friday 1 September 2028. The other two series have no end.
        out += s == 2 ? QByteArray("RRULE:FREQ=DAILY;COUNT=2000;BYDAY=MO,TU,WE,TH,FR\r\n")
                      : QByteArray("RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR\r\n");
        for (int x = 0; x < 30; ++x) {
            // Thirty separate EXDATE lines, in weeks 1, 6, 11 and so on to 146 after the start,
            // with the weekday and hour of the first occurrence.
            out +=
                "EXDATE;TZID=" + zone + ":" + day(first.addDays(7 * (x * 5 + 1))) + "T" + hour + "0000\r\n";
        }
        out += "SUMMARY:Stand-up " + QByteArray::number(s) + "\r\nEND:VEVENT\r\n";
        for (int m = 0; m < 6; ++m) {
            // Weeks 2, 15, 28, 41, 54 and 67 and one day more. The extra day keeps these off the
            // EXDATE days, which are whole weeks from the start. For index 0 the first is Tuesday
            // 19 January 2021.
            const QDate moved = first.addDays(7 * (m * 13 + 2) + 1);
            out += "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20210101T000000Z\r\n";
            out += "RECURRENCE-ID;TZID=" + zone + ":" + day(moved) + "T" + hour + "0000\r\n";
            // Five hours later than the occurrence it replaces: 09, 10 and 11 become 14, 15 and
            // 16.
            out += "DTSTART;TZID=" + zone + ":" + day(moved) + "T" + two(14 + s) + "0000\r\n";
            out += "DTEND;TZID=" + zone + ":" + day(moved) + "T" + two(14 + s) + "1500\r\n";
            out += "SUMMARY:Stand-up (afternoon)\r\nEND:VEVENT\r\n";
        }
    }
    return out + kEnd;
}

// As an alarm or reminder app writes its zone: one observance for each change since 1980 (85 of them,
// Berlin's, each a single onset), and a few events with alarms.
inline QByteArray alarmApp(int index) {
    QByteArray zone = "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n";
    for (int change = 0; change < 85; ++change) {
        // Two changes a year, summer first. The last, change 84, is March 2022, so the events of
        // 2026 below lie after the final onset.
        const int year = 1980 + change / 2;
        const bool summer = change % 2 == 0;
        // March and October both have 31 days, so the date is valid. dayOfWeek() is 7 on a Sunday,
        // and the remainder turns that into no step back; 31 March 2022 is a Thursday, so it goes
        // back four days to the 27th.
        QDate date(year, summer ? 3 : 10, 31);
        date = date.addDays(-(date.dayOfWeek() % 7));  // the month's last Sunday
        const QByteArray kind = summer ? "DAYLIGHT" : "STANDARD";
        zone += "BEGIN:" + kind + "\r\nDTSTART:" + day(date) + (summer ? "T020000" : "T030000") +
                "\r\nTZOFFSETFROM:" + (summer ? "+0100" : "+0200") +
                "\r\nTZOFFSETTO:" + (summer ? "+0200" : "+0100") + "\r\nTZNAME:" + (summer ? "CEST" : "CET") +
                "\r\nEND:" + kind + "\r\n";
    }
    zone += "END:VTIMEZONE\r\n";
    QByteArray out = begin("-//Alarm App//Reminders 3.1//EN") + zone;
    for (int i = 0; i < 3; ++i) {
        // The index is not wrapped here: each file takes the next three days, 5 to 7 January 2026
        // for index 0 and 8 to 10 January for index 1.
        const QDate date = QDate(2026, 1, 5).addDays(index * 3 + i);
        // The "0" before the hour is fixed, which fits only while 6 + i has one digit. The hours
        // here are 06, 07 and 08.
        out += "BEGIN:VEVENT\r\nUID:alarm-" + QByteArray::number(index) + "-" + QByteArray::number(i) +
               "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;TZID=Europe/Berlin:" + day(date) + "T0" +
               QByteArray::number(6 + i) + "3000\r\nDTEND;TZID=Europe/Berlin:" + day(date) + "T0" +
               QByteArray::number(6 + i) + "4500\r\nSUMMARY:Wake up " + QByteArray::number(i) +
               "\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Wake up\r\nTRIGGER:PT0M\r\nEND:VALARM\r\n"
               "END:VEVENT\r\n";
    }
    return out + kEnd;
}

// `count` files of the shapes above, in turn.
inline std::vector<QByteArray> corpus(int count) {
    using Shape = QByteArray (*)(int);
    // The order decides which file each position of the corpus holds, so a shape added or moved
    // here changes the data of every run that uses it. alarmApp is not part of the turn.
    const Shape shapes[] = {webExport, exchangeMailbox, desktopClient, appleCalendar,
                            eventSite, holidays,        longSeries};
    std::vector<QByteArray> files;
    // The count must not be negative, since the cast would make it a huge size that reserve
    // rejects with an exception. Zero gives an empty list.
    files.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // The remainder picks the shape and the quotient is its index: file 9 is desktopClient(1).
        // Each shape thus counts its own index up from 0 without gaps.
        files.push_back(shapes[i % std::size(shapes)](i / int(std::size(shapes))));
    }
    return files;
}

}  // namespace calendar_shapes
