#pragma once

// A VTIMEZONE of many yearly observances, each beginning in a month of its own (the first in January of
// `firstYear`, the next in February, and so on), every one repeating on the first of its month at 02:00
// for ever, their offsets alternating between +01:00 and +02:00: a definition that costs libical a change
// for every observance and every year from its onset on.
#include <QByteArray>

#include <vector>

namespace yearly_observance_zone {

inline QByteArray two(int value) {
    return QByteArray::number(value).rightJustified(2, '0');
}

// Lines ended by CRLF; `count` observances.
inline QByteArray definition(const QByteArray& tzid, int count, int firstYear) {
    QByteArray text = "BEGIN:VTIMEZONE\r\nTZID:" + tzid + "\r\n";
    text.reserve(count * 150);
    for (int index = 0; index < count; ++index) {
        const bool summer = index % 2 == 1;
        const QByteArray kind = summer ? "DAYLIGHT" : "STANDARD";
        text += "BEGIN:" + kind + "\r\nDTSTART:" + QByteArray::number(firstYear + index / 12) +
                two(index % 12 + 1) + "01T020000\r\nTZOFFSETFROM:" + (summer ? "+0100" : "+0200") +
                "\r\nTZOFFSETTO:" + (summer ? "+0200" : "+0100") + "\r\nTZNAME:" + (summer ? "ODST" : "OST") +
                "\r\nRRULE:FREQ=YEARLY\r\nEND:" + kind + "\r\n";
    }
    return text + "END:VTIMEZONE\r\n";
}

// `count` yearly observances on 84 dates of the year four days apart (the i-th on day i % 28 + 1 of month
// i % 12 + 1 at 02:00, beginning in year 1970 + i % 50, by BYMONTH and BYMONTHDAY), their offsets
// alternating between +01:00 and +02:00; lines ended by CRLF.
inline QByteArray fourDaysApartDefinition(const QByteArray& tzid, int count) {
    QByteArray text = "BEGIN:VTIMEZONE\r\nTZID:" + tzid + "\r\n";
    text.reserve(count * 150);
    for (int index = 0; index < count; ++index) {
        const int month = index % 12 + 1;
        const int day = index % 28 + 1;
        const bool summer = index % 2 == 0;
        const QByteArray kind = summer ? "DAYLIGHT" : "STANDARD";
        text += "BEGIN:" + kind + "\r\nDTSTART:" + QByteArray::number(1970 + index % 50) + two(month) +
                two(day) + "T020000\r\nTZOFFSETFROM:" + (summer ? "+0100" : "+0200") +
                "\r\nTZOFFSETTO:" + (summer ? "+0200" : "+0100") +
                "\r\nRRULE:FREQ=YEARLY;BYMONTH=" + QByteArray::number(month) +
                ";BYMONTHDAY=" + QByteArray::number(day) + "\r\nEND:" + kind + "\r\n";
    }
    return text + "END:VTIMEZONE\r\n";
}

// A calendar of that zone and one event in it at each of `wallTimes` ("20260301T013000"), a minute long.
inline QByteArray calendar(const QByteArray& zone, const QByteArray& tzid,
                           const std::vector<QByteArray>& wallTimes) {
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n" + zone;
    int index = 0;
    for (const QByteArray& wallTime : wallTimes) {
        text += "BEGIN:VEVENT\r\nUID:observances-" + QByteArray::number(index++) +
                "@x\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;TZID=" + tzid + ":" + wallTime +
                "\r\nDURATION:PT1M\r\nSUMMARY:" + wallTime + "\r\nEND:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

}  // namespace yearly_observance_zone
