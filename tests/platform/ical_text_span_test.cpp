// Telling from a file's lines alone whether it may show in a window: only a plain single event whose dates
// lie clearly outside may be left for later.
#include "platform/ical_text_span.h"

#include "platform/ical_calendar_parts.h"
#include "platform/ical_item_digest.h"
#include "platform/ical_zones.h"

#include <QByteArray>
#include <QDateTime>

#include <gtest/gtest.h>

#include <random>

namespace ical_text_span_test {

namespace {

// March 2024 in UTC.
const qint64 kFrom = QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
// Midnight that opens 1 April, so 31 March is the window's last day, the one CalendarTextMaker
// counts on from for days after it.
const qint64 kTo = QDateTime(QDate(2024, 4, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();

// Each line of eventLines and around must bring its own CRLF, because the next line is joined
// straight on. What is passed as around lands inside the VCALENDAR, before the event. eventLines
// may also close the event and open another, as the row with two events does; the tail then ends
// the second.
QByteArray calendarOf(const QByteArray& eventLines, const QByteArray& around = {}) {
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n" + around +
                      "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:a\r\n" + eventLines +
                      "END:VEVENT\r\nEND:VCALENDAR\r\n";
    return text;
}

struct Case {
    const char* what;
    QByteArray text;
    // True is also expected where the dates lie far outside but the form leaves the scan in doubt,
    // such as a tab before the colon: a needless full read costs only time, while a wrong false
    // leaves out an event that belongs in the window.
    bool mayShow;
};

TEST(IcalTextSpan, OnlyPlainEventsClearlyOutsideAreLeftForLater) {
    // The STANDARD part has a DTSTART of 1970. Taken for the event's own it would count as a
    // second start, which the table expects to answer true, and the row using this zone expects
    // false.
    const QByteArray zone =
        "BEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
        "TZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    // Some rows rest on sums. 23:00 on 29 February in Kiritimati, 14 hours ahead of UTC, is 09:00
    // UTC that day, before the window, yet true is expected: a date this near the edge could lie
    // inside in another zone. An offset of -9959 carries 10:00 on 26 February to 13:59 UTC on 1
    // March, inside. 400 days from 10 March 2023 end on 13 April 2024, past the whole window. A
    // start on 8 April, seven days after the end, is far enough for false.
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
        {"a start folded before its date is read whole",
         calendarOf("DTSTART;TZID=Asia/Tokyo:\r\n 20230310T100000\r\nDTEND:20230310T110000Z\r\n"), false},
        {"a rule whose name is folded", calendarOf("DTSTART:20230310T100000Z\r\nRRU\r\n LE:FREQ=DAILY\r\n"),
         true},
        {"a rule after an empty line, folded onto it",
         calendarOf("DTSTART:20230310T100000Z\r\n\r\n RRULE:FREQ=DAILY\r\n"), true},
        {"a blank before the colon", calendarOf("DTSTART:20230310T100000Z\r\nRRULE :FREQ=DAILY\r\n"), true},
        {"a tab before the colon", calendarOf("DTSTART\t:20230310T100000Z\r\n"), true},
        {"an event named by a prefix",
         calendarOf("DTSTART:20230310T100000Z\r\n").replace("VEVENT", "VEVENT-X"), true},
        {"a component of another kind",
         calendarOf("DTSTART:20230310T100000Z\r\n", "BEGIN:VFREEBUSY\r\nEND:VFREEBUSY\r\n"), true},
        {"a start of another form", calendarOf("DTSTART:20230310T1000\r\n"), true},
        {"a zone of the file's own four days from UTC",
         calendarOf("DTSTART;TZID=Far:20240226T100000\r\n",
                    "BEGIN:VTIMEZONE\r\nTZID:Far\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                    "TZOFFSETFROM:-9959\r\nTZOFFSETTO:-9959\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"),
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

// How many occurrences the full read shows of a file's text in the window: libical's parse, digested and
// placed as the store does.
qsizetype shownByFullRead(const QByteArray& text) {
    IcalZoneRegistry zones;
    const IcalTimeContext context = IcalTimeContext::current();
    IcalCalendarParts parts(text);
    const std::optional<std::vector<DigestedItem>> items =
        digestCalendarParts(parts, QStringLiteral("home"), QStringLiteral("item.ics"), zones, context);
    QList<StoreEvent> shown;
    // Where the digest gives no value the list is empty, and the text counts as showing nothing.
    for (const DigestedItem& item : items.value_or(std::vector<DigestedItem>())) {
        appendItemOccurrences(item, kFrom, kTo, context, shown);
    }
    return shown.size();
}

// A calendar file as other programs might write it: one event (sometimes two, or a to-do) near or far from
// the window, in UTC, a zone of the system's or one of the file's own with any offset, with or without an
// end, repeating or not, then written in forms a parser reads its own way: folds anywhere (names
// included), lower case, blanks before the colon, component names with a suffix, parameters on BEGIN,
// empty lines, bare line feeds.
class CalendarTextMaker {
public:
    // In one build a seed fixes the whole run of texts. All draws come from this one generator, so
    // adding, dropping or moving a draw changes the texts made after it, and with them the share
    // the test counts at its end.
    explicit CalendarTextMaker(quint32 seed) : m_random(seed) {}

    QByteArray make() {
        QList<QByteArray> lines = {"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Maker//EN"};
        const QByteArray ownOffset = pickOf({"+0900", "-1200", "+1400", "-9959", "+9959"});
        // Handed on to event, so that TZID=Own is written only in a text that also defines that
        // zone.
        const bool ownZone = chance(25);
        if (ownZone) {
            lines += {"BEGIN:VTIMEZONE",
                      "TZID:Own",
                      "BEGIN:STANDARD",
                      "DTSTART:19700101T000000",
                      "TZOFFSETFROM:" + ownOffset,
                      "TZOFFSETTO:" + ownOffset,
                      "END:STANDARD",
                      "END:VTIMEZONE"};
        }
        lines += event("one", ownZone);
        if (chance(8)) {
            lines += event("two", ownZone);
        }
        if (chance(4)) {
            lines += {"BEGIN:VTODO", "UID:todo", "DUE:20240310T090000Z", "SUMMARY:To do", "END:VTODO"};
        }
        lines += "END:VCALENDAR";
        // Runs once the calendar is complete, so the lines of the zone and of the calendar itself
        // can be changed as well as the event's. Folds added here bring their own CRLF, so a text
        // joined with bare line feeds can hold both line ends.
        reform(lines);
        const QByteArray lineEnd = chance(20) ? "\n" : "\r\n";
        return lines.join(lineEnd) + lineEnd;
    }

private:
    bool chance(int percent) { return int(m_random() % 100) < percent; }
    // Gives 0 to bound - 1. The bound must be above zero, as a remainder by zero is undefined.
    int below(int bound) { return int(m_random() % quint32(bound)); }
    QByteArray pickOf(std::initializer_list<const char*> choices) {
        return QByteArray(*(choices.begin() + below(int(choices.size()))));
    }

    // A day near the window's edges (within twenty days), or far before it.
    QDate someDay() {
        const QDate first(2024, 3, 1);
        const QDate last(2024, 3, 31);
        // One draw in four gives 10 to 29 February 2024, one gives 1 to 20 April, and the other
        // two give 26 January to 24 February 2023. No start is dated in March 2024 itself, so an
        // event gets into the window by its zone, its end or length, or its repeats.
        switch (below(4)) {
            case 0:
                return first.addDays(-1 - below(20));
            case 1:
                return last.addDays(1 + below(20));
            default:
                return first.addDays(-400 + below(30));
        }
    }

    QList<QByteArray> event(const QByteArray& uid, bool ownZone) {
        const bool allDay = chance(25);
        const QDate day = someDay();
        QByteArray parameters;
        QByteArray suffix;
        if (!allDay) {
            // Kiritimati is 14 hours ahead of UTC and Pago Pago 11 behind, so a local day just
            // outside the window can fall inside it: 05:00 on 1 April in Kiritimati is 15:00 UTC
            // on 31 March, and 23:00 on 29 February in Pago Pago is 10:00 UTC on 1 March.
            switch (below(4)) {
                case 0:
                    suffix = "Z";
                    break;
                case 1:
                    parameters = ownZone ? ";TZID=Own" : ";TZID=Pacific/Kiritimati";
                    break;
                case 2:
                    parameters = ";TZID=Pacific/Pago_Pago";
                    break;
                default:
                    break;  // floating
            }
        } else {
            parameters = ";VALUE=DATE";
        }
        // Each timed call draws a new whole hour, padded to two digits: 7 gives T070000. Start and
        // end are drawn apart, so an end on the start's own day may come before it.
        const auto value = [&](const QDate& date) {
            return date.toString(QStringLiteral("yyyyMMdd")).toLatin1() +
                   (allDay ? QByteArray()
                           : "T" + QByteArray::number(below(24)).rightJustified(2, '0') + "0000" + suffix);
        };
        QList<QByteArray> lines = {"BEGIN:VEVENT", "UID:" + uid, "DTSTAMP:20240101T000000Z",
                                   "DTSTART" + parameters + ":" + value(day)};
        if (chance(70)) {
            // A DTEND that is a date is exclusive, so an all-day event ends at least one day on.
            lines += "DTEND" + parameters + ":" + value(day.addDays(allDay ? 1 + below(3) : below(2)));
        }
        if (chance(10)) {
            // Long enough to cross the window even from the far days: counted from 26 January
            // 2023, the 500th day is 8 June 2024.
            lines += "RRULE:FREQ=DAILY;COUNT=500";
        }
        if (chance(5)) {
            lines += "RDATE:20240310T000000Z";
        }
        if (chance(5)) {
            // Drawn apart from the DTEND, so an event may hold both. Sixty days from a February
            // 2024 start reach into the window; from a 2023 start they fall far short.
            lines += "DURATION:P60D";
        }
        if (chance(20)) {
            lines += "SUMMARY:" + QByteArray(40 + below(60), 'x');
        }
        if (chance(15)) {
            lines += {"BEGIN:VALARM", "ACTION:DISPLAY", "TRIGGER:-PT10M", "END:VALARM"};
        }
        lines += "END:VEVENT";
        return lines;
    }

    // Rewrites some lines in forms that libical reads as well.
    void reform(QList<QByteArray>& lines) {
        // The return type is spelled out because a plain auto would return a copy, and the edits
        // below would be lost. The reference is good only until lines itself changes size.
        const auto anyLine = [&]() -> QByteArray& { return lines[below(int(lines.size()))]; };
        if (chance(15)) {
            QByteArray& line = anyLine();
            line.insert(std::max<qsizetype>(line.indexOf(':'), 0), chance(50) ? " " : "\t");
        }
        if (chance(10)) {
            for (QByteArray& line : lines) {
                // The suffix is drawn anew for each line, so an event's BEGIN and END may carry
                // different ones.
                line.replace("VEVENT", chance(50) ? "VEVENT-X" : "VEVENTX");
            }
        }
        if (chance(10)) {
            QByteArray& line = anyLine();
            // Lowers all that stands before the first colon, parameter values included: TZID=Own
            // becomes tzid=own, while the date after the colon stays as it was.
            line = line.left(line.indexOf(':')).toLower() + line.mid(line.indexOf(':'));
        }
        if (chance(5)) {
            for (QByteArray& line : lines) {
                // The match needs upper case and no blank, so a BEGIN line already lowered or
                // given a blank above keeps that form.
                line.replace("BEGIN:", "BEGIN;X-A=1:");
            }
        }
        for (int folds = chance(50) ? 1 + below(4) : 0; folds > 0; --folds) {
            QByteArray& line = anyLine();
            // A line of one byte has no inner place to cut, and below(0) would divide by zero. The
            // cut falls after the first byte at the earliest and before the last at the latest, as
            // in DTS, fold, TART.
            if (line.size() > 1) {
                line.insert(1 + below(int(line.size()) - 1), chance(50) ? "\r\n " : "\r\n\t");
            }
        }
        if (chance(10)) {
            // Comes last, so the steps above never pick the empty line. It goes before an existing
            // line, never after END:VCALENDAR.
            lines.insert(below(int(lines.size())), QByteArray());
        }
    }

    std::mt19937 m_random;
};

// The scan only ever spares work: whatever it answers "cannot show" for, the full read shows nothing of in
// the window.
TEST(IcalTextSpan, WhatTheScanLeavesOutTheFullReadDoesNotShowEither) {
    // The fixed seed makes a failure come back at the next run of the same build.
    CalendarTextMaker maker(20240301);
    int leftOut = 0;
    int tried = 0;
    for (; tried < 3000; ++tried) {
        const QByteArray text = maker.make();
        // Only the answer false is checked; a true one promises nothing, so the full read need not
        // show anything.
        if (icalTextMayShowIn(text, kFrom, kTo)) {
            continue;
        }
        ++leftOut;
        ASSERT_EQ(shownByFullRead(text), 0) << text.toStdString();
    }
    // The texts leave the scan in doubt often, and sure often enough for the comparison to mean something.
    EXPECT_GT(leftOut, tried / 5);
    // With 3000 texts tried the bounds are 600 and 2700, both excluded: a scan that always or
    // never answered false would fail here.
    EXPECT_LT(leftOut, tried * 9 / 10);
}

}  // namespace

}  // namespace ical_text_span_test
