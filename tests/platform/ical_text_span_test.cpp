// Telling from a file's lines alone whether it may show in a window: only a plain single event whose dates
// lie clearly outside may be left for later.
#include "platform/ical_text_span.h"

#include <QByteArray>
#include <QDateTime>

#include <gtest/gtest.h>

namespace ical_text_span_test {

namespace {

// March 2024 in UTC.
const qint64 kFrom = QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
const qint64 kTo = QDateTime(QDate(2024, 4, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();

QByteArray calendarOf(const QByteArray& eventLines, const QByteArray& around = {}) {
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n" + around +
                      "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:a\r\n" + eventLines +
                      "END:VEVENT\r\nEND:VCALENDAR\r\n";
    return text;
}

struct Case {
    const char* what;
    QByteArray text;
    bool mayShow;
};

TEST(IcalTextSpan, OnlyPlainEventsClearlyOutsideAreLeftForLater) {
    const QByteArray zone =
        "BEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
        "TZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    const Case cases[] = {
        {"a timed event a year before", calendarOf("DTSTART:20230310T100000Z\r\nDTEND:20230310T110000Z\r\n"),
         false},
        {"one inside", calendarOf("DTSTART:20240310T100000Z\r\nDTEND:20240310T110000Z\r\n"), true},
        {"a day before the window, in some zone inside it",
         calendarOf("DTSTART;TZID=Pacific/Kiritimati:20240229T230000\r\nDTEND;TZID=Pacific/"
                    "Kiritimati:20240229T233000\r\n"),
         true},
        {"one after", calendarOf("DTSTART;VALUE=DATE:20240410\r\nDTEND;VALUE=DATE:20240411\r\n"), false},
        {"no end, a week after", calendarOf("DTSTART;VALUE=DATE:20240408\r\n"), false},
        {"from before to after", calendarOf("DTSTART:20240101T000000Z\r\nDTEND:20240601T000000Z\r\n"), true},
        {"a zone's own starts are not the event's",
         calendarOf("DTSTART;TZID=Asia/Tokyo:20250101T090000\r\nDTEND;TZID=Asia/Tokyo:20250101T100000\r\n",
                    zone),
         false},
        {"an alarm inside the event",
         calendarOf("DTSTART:20230310T100000Z\r\nDTEND:20230310T110000Z\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                    "TRIGGER:-PT10M\r\nEND:VALARM\r\n"),
         false},
        {"lower-case names", calendarOf("dtstart:20230310T100000Z\r\ndtend:20230310T110000Z\r\n"), false},
        {"a repeating one", calendarOf("DTSTART:20230310T100000Z\r\nRRULE:FREQ=YEARLY\r\n"), true},
        {"extra dates", calendarOf("DTSTART:20230310T100000Z\r\nRDATE:20240310T100000Z\r\n"), true},
        {"a changed occurrence", calendarOf("DTSTART:20230310T100000Z\r\nRECURRENCE-ID:20230310T100000Z\r\n"),
         true},
        {"a length of its own", calendarOf("DTSTART:20230310T100000Z\r\nDURATION:P400D\r\n"), true},
        {"a start folded before its date", calendarOf("DTSTART;TZID=Asia/Tokyo:\r\n 20230310T100000\r\n"),
         true},
        {"a start that is no date", calendarOf("DTSTART:2023-03-10\r\n"), true},
        {"two starts", calendarOf("DTSTART:20230310T100000Z\r\nDTSTART:20230311T100000Z\r\n"), true},
        {"no start", calendarOf("DTEND:20230310T100000Z\r\n"), true},
        {"two events",
         calendarOf("DTSTART:20230310T100000Z\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:b\r\nDTSTART:"
                    "20230311T100000Z\r\n"),
         true},
        {"a to-do",
         "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:t\r\nDUE:20230310\r\nEND:VTODO\r\nEND:VCALENDAR\r\n", true},
        {"an event left open", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:20230310T100000Z\r\n", true},
        {"no text", QByteArray(), true},
        {"lines ended by LF alone", calendarOf("DTSTART:20230310T100000Z\r\n").replace("\r\n", "\n"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(icalTextMayShowIn(c.text, kFrom, kTo), c.mayShow) << c.what;
    }
}

}  // namespace

}  // namespace ical_text_span_test
