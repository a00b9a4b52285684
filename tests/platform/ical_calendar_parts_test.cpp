// A calendar file parsed a piece at a time gives the reads what the file parsed as one tree gives:
// the same items, occurrences and to-dos, and the same files found unreadable.
#include "platform/ical_calendar_parts.h"
#include "foundation/app_time_zone.h"
#include "platform/ical_item_digest.h"

#include <gtest/gtest.h>

namespace ical_calendar_parts_test {

namespace {

// Checks that reading a calendar text in pieces gives the same result as reading it as one tree.
// Small helpers build the texts in memory, readsOf takes each through IcalCalendarParts and
// digestCalendarParts, and what comes out is gathered in a Reads that can be compared. The table
// test compares the ways of parsing with each other and with a stated outcome, so that two equally
// wrong reads don't pass for agreement. The later tests check UTC starts directly, and the last
// one hands one zone registry from read to read. Tests set the application time zone before
// reading, as readsOf takes the current time context at each call.
QByteArray crlf(QByteArray text) {
    // The replacement doesn't look for a CR already there: text passed through twice would end its
    // lines in CR CR LF.
    return text.replace("\n", "\r\n");
}

// `components` with their lines ended by CRLF.
QByteArray calendarOf(const QByteArray& components) {
    // The components go in as they are, so they must come with the line ends the case needs; only
    // the frame's own lines are converted here.
    return crlf("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Other tool//EN\n") + components +
           crlf("END:VCALENDAR\n");
}

// An empty `uid` leaves the UID line out and puts the start in the summary instead. `start` lands
// right after "DTSTART:", so a start with parameters such as TZID can't be made here and is
// written out by hand. `more` goes just before the END line and may hold properties or a nested
// component.
QByteArray event(const QByteArray& uid, const QByteArray& start, const QByteArray& more = {}) {
    return crlf("BEGIN:VEVENT\n" + (uid.isEmpty() ? QByteArray() : "UID:" + uid + "\n") +
                "DTSTAMP:20240101T000000Z\nDTSTART:" + start + "\nDURATION:PT1H\nSUMMARY:" +
                (uid.isEmpty() ? "no uid " + start : uid) + "\n" + more + "END:VEVENT\n");
}

// What the reads take from a file: its items, their occurrences over fifty years, their to-dos.
struct Reads {
    QStringList keys;
    QList<StoreEvent> occurrences;
    QList<std::optional<StoreReminder>> todos;
    // Compares member by member, and lists in order, so the same items in another order count as a
    // difference. A member added later is compared too.
    bool operator==(const Reads&) const = default;
};

// The two piecewise modes differ only in whether parseItems() runs before the digest; `whole` is
// the reference they are held against.
enum class Parse { piecewise, piecewiseAhead, whole };

// `shared`, when given, is the registry of the store the file is read into, which knows the zones of the
// files read before.
std::optional<Reads> readsOf(const QByteArray& text, Parse parse, bool* wasWhole = nullptr,
                             IcalZoneRegistry* shared = nullptr) {
    const IcalTimeContext context = IcalTimeContext::current();
    // Without a shared registry each read starts with an empty one, so a zone learnt by one read
    // can't hide that another failed to find it.
    IcalZoneRegistry own;
    IcalZoneRegistry& zones = shared ? *shared : own;
    // Asking for pieces doesn't guarantee them: the constructor may settle on the whole text by
    // itself, which isWhole() then tells.
    IcalCalendarParts parts =
        parse == Parse::whole ? IcalCalendarParts::whole(text) : IcalCalendarParts(text);
    if (parse == Parse::piecewiseAhead) {
        parts.parseItems();
    }
    // Taken before the digest, so the flag is set for unreadable files as well; the table checks
    // it for those too.
    if (wasWhole) {
        *wasWhole = parts.isWhole();
    }
    const std::optional<std::vector<DigestedItem>> items =
        digestCalendarParts(parts, QStringLiteral("home"), QStringLiteral("item.ics"), zones, context);
    // No value means unreadable, which is not the same as an empty list: the case of a BEGIN with
    // a parameter is readable and has no items.
    if (!items) {
        return std::nullopt;
    }
    Reads reads;
    // A fixed window keeps rules without an end finite. The events of these tests start in 2024,
    // well inside it.
    const qint64 from = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 to = QDateTime(QDate(2050, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    for (const DigestedItem& item : *items) {
        reads.keys.append(item.key);
        appendItemOccurrences(item, from, to, context, reads.occurrences);
        reads.todos.append(item.todo ? std::optional<StoreReminder>(*item.todo) : std::nullopt);
    }
    return reads;
}

// `items` counts keys, not components: the first case holds ten components and expects four. It is
// 0 for unreadable texts.
struct Case {
    const char* name;
    QByteArray text;
    bool readable;
    bool readWhole;  // a BEGIN or END line of a form the pieces are not cut along
    int items;
};

TEST(IcalCalendarParts, ReadsWhatTheWholeTreeReads) {
    setAppTimeZone(QStringLiteral("Asia/Tokyo"));
    // Ten Mondays from 1 January to 4 March 2024. The start of 8 January moves to the 10th at
    // 10:00 and that of the 15th is cancelled, which leaves nine. The last event comes latest in
    // the file but has the lower SEQUENCE, so a read that lets the last one written win would show
    // a daily series.
    const QByteArray series =
        event("series", "20240101T090000Z", "RRULE:FREQ=WEEKLY;COUNT=10\nSEQUENCE:1\n") +
        event("series", "20240110T100000Z", "RECURRENCE-ID:20240108T090000Z\nSUMMARY:moved\n") +
        event("series", "20240115T090000Z", "RECURRENCE-ID:20240115T090000Z\nSTATUS:CANCELLED\n") +
        event("series", "20240101T080000Z", "RRULE:FREQ=DAILY\nSEQUENCE:0\n");  // an older version
    const QByteArray todo = crlf("BEGIN:VTODO\nSUMMARY:to do\nDUE;VALUE=DATE:20240301\nEND:VTODO\n");
    const QByteArray alarm = crlf("BEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT15M\nEND:VALARM\n");
    // A zone with summer time, and an event in it in each half of the year.
    const QByteArray zone = crlf(
        "BEGIN:VTIMEZONE\nTZID:Away\nBEGIN:STANDARD\nDTSTART:19701025T030000\nTZOFFSETFROM:+0200\n"
        "TZOFFSETTO:+0100\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\nEND:STANDARD\nBEGIN:DAYLIGHT\n"
        "DTSTART:19700329T020000\nTZOFFSETFROM:+0100\nTZOFFSETTO:+0200\nRRULE:FREQ=YEARLY;BYDAY=-1SU;"
        "BYMONTH=3\nEND:DAYLIGHT\nEND:VTIMEZONE\n");
    // Both start at 09:00 local time, but winter is at +0100 and summer at +0200: 08:00 and 07:00
    // UTC. A read that applied one offset all year would misplace one of them.
    const QByteArray inZone = crlf(
        "BEGIN:VEVENT\nUID:winter\nDTSTART;TZID=Away:20240110T090000\nDURATION:PT1H\nEND:VEVENT\n"
        "BEGIN:VEVENT\nUID:summer\nDTSTART;TZID=Away:20240710T090000\nDURATION:PT1H\nEND:VEVENT\n");
    // Replacements search for text already ended by CRLF, and work on copies where the source is
    // const. In the case of two definitions the first has offsets +0300 and +0400, so the events
    // fall at 06:00 and 05:00 UTC instead of 08:00 and 07:00 if it counts. In the crossed case an
    // END closes the innermost open component whatever it names: END:VEVENT ends the alarm and
    // END:VALARM the event. The NUL text needs its length, 14, as a plain literal would end at the
    // NUL.
    const Case cases[] = {
        {"events, a series with its changes, to-dos and items without UID",
         calendarOf(crlf("BEGIN:VTODO\nUID:shared\nSUMMARY:first a to-do\nEND:VTODO\n") + todo +
                    event("", "20240201T000000Z") + series + event("shared", "20240202T000000Z") +
                    event("", "20240203T000000Z") + event("nostart", "x").replace("DTSTART:x\r\n", "")),
         true, false, 4},
        {"folded lines, a folded BEGIN, names in lower case",
         calendarOf(crlf("BEGIN:VEV\n ENT\nUID:folded\nDTSTART:2024\n\t0301T090000Z\nDESCRIPTION:a\n  "
                         "b\nEND:VEVENT\nbegin:vevent\nuid:lower\ndtstart:20240302T090000Z\nend:vevent\n")),
         true, false, 2},
        {"lines ended by LF alone",
         QByteArray(calendarOf(event("a", "20240301T090000Z") + todo)).replace("\r\n", "\n"), true, false, 2},
        {"lines ended by CR alone",
         QByteArray(calendarOf(event("a", "20240301T090000Z") + todo)).replace("\r\n", "\r"), true, false, 2},
        {"a byte-order mark", "\xEF\xBB\xBF" + calendarOf(event("a", "20240301T090000Z")), true, false, 1},
        {"lines longer than libical's read buffer",
         calendarOf(event("long", "20240301T090000Z",
                          "DESCRIPTION:" + QByteArray(500, 'd') + "\n " + QByteArray(300, 'e') + "\n")),
         true, false, 1},
        {"alarms, and an END naming another component",
         calendarOf(event("alarm", "20240301T090000Z", alarm) +
                    crlf("BEGIN:VEVENT\nUID:crossed\nBEGIN:VALARM\nTRIGGER:-PT5M\nEND:VEVENT\n"
                         "DTSTART:20240302T090000Z\nEND:VALARM\n")),
         true, false, 2},
        {"events nested where they are no items of the calendar",
         calendarOf(crlf("BEGIN:X-WRAP\n") + event("wrapped", "20240301T090000Z") + crlf("END:X-WRAP\n") +
                    event("outer", "20240302T090000Z").replace("END:VEVENT", "") +
                    event("inner", "20240303T090000Z") + crlf("END:VEVENT\n")),
         true, false, 1},
        {"lines before and after the calendar",
         crlf("junk\n\nX-BEFORE:1\n") + calendarOf(event("a", "20240301T090000Z")) + crlf("\nX-AFTER:2\n"),
         true, false, 1},
        {"a second calendar never ended",
         calendarOf(event("a", "20240301T090000Z")) + crlf("BEGIN:VCALENDAR\n") +
             event("b", "20240302T090000Z"),
         true, false, 1},
        {"a time zone with summer time", calendarOf(zone + inZone), true, false, 2},
        {"a time zone folded, in lower case, with an unknown property",
         calendarOf(QByteArray(zone)
                        .replace("BEGIN:VTIMEZONE", "begin:vtimezone")
                        .replace("TZID:Away", "TZ\r\n ID:Away\r\nX-NOTE:a\r\n  b")
                        .replace("END:VTIMEZONE", "end:VTIMEZONE") +
                    inZone),
         true, false, 2},
        {"two definitions of one zone: the first one counts",
         calendarOf(QByteArray(zone).replace("+0100", "+0300").replace("+0200", "+0400") + inZone + zone),
         true, false, 2},
        {"a time zone inside another component is none of the calendar's",
         calendarOf(crlf("BEGIN:X-WRAP\n") + zone + crlf("END:X-WRAP\n") + inZone), true, false, 2},
        {"a time zone without TZID", calendarOf(QByteArray(zone).replace("TZID:Away\r\n", "") + inZone), true,
         false, 2},
        {"a time zone never ended", calendarOf(QByteArray(zone).replace("END:VTIMEZONE\r\n", "") + inZone),
         false, false, 0},
        {"two calendars",
         calendarOf(event("a", "20240301T090000Z")) + calendarOf(event("b", "20240302T090000Z")), false,
         false, 0},
        {"an event never ended",
         calendarOf(event("a", "20240301T090000Z") +
                    event("b", "20240302T090000Z").replace("END:VEVENT\r\n", "")),
         false, false, 0},
        {"a calendar never ended",
         calendarOf(event("a", "20240301T090000Z")).replace("END:VCALENDAR\r\n", ""), false, false, 0},
        {"an event without a calendar", event("a", "20240301T090000Z"), false, false, 0},
        {"no calendar at all", "hello\r\n", false, false, 0},
        {"nothing", "", false, false, 0},
        {"a NUL byte before the calendar's end",
         calendarOf(event("a", "20240301T090000Z"))
             .replace("END:VCALENDAR", QByteArray("\0END:VCALENDAR", 14)),
         false, false, 0},
        {"an END before any BEGIN", crlf("END:VCALENDAR\n") + calendarOf(event("a", "20240301T090000Z")),
         true, true, 1},
        {"a BEGIN with a parameter",
         calendarOf(event("a", "20240301T090000Z").replace("BEGIN:VEVENT", "BEGIN;X-A=1:VEVENT")), true, true,
         0},
        {"a space before the colon of a BEGIN",
         calendarOf(event("a", "20240301T090000Z").replace("BEGIN:VEVENT", "BEGIN :VEVENT")), true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool wasWhole = false;
        const std::optional<Reads> piecewise = readsOf(c.text, Parse::piecewise, &wasWhole);
        const std::optional<Reads> whole = readsOf(c.text, Parse::whole);
        // The stated outcome is checked on the whole read; the piecewise read is tied to it by the
        // comparisons below.
        EXPECT_EQ(whole.has_value(), c.readable);
        EXPECT_EQ(wasWhole, c.readWhole);
        EXPECT_EQ(whole ? whole->keys.size() : 0, c.items);
        // Must stop the test, not just report: the block below dereferences both values once one
        // of them is known to be there.
        ASSERT_EQ(piecewise.has_value(), whole.has_value());
        // Compares the optionals themselves, so for an unreadable text both must be empty.
        EXPECT_EQ(readsOf(c.text, Parse::piecewiseAhead), whole);
        if (piecewise) {
            // One member at a time, so a failure shows which of the lists differs.
            EXPECT_EQ(piecewise->keys, whole->keys);
            EXPECT_EQ(piecewise->todos, whole->todos);
            EXPECT_EQ(piecewise->occurrences, whole->occurrences);
        }
    }
}

// The zones of a file are read before its events, wherever it writes them.
TEST(IcalCalendarParts, AZoneWrittenAfterTheEventsThatUseItPlacesThem) {
    setAppTimeZone(QStringLiteral("Asia/Tokyo"));
    // The name is no system time zone's, so the offset can come only from this definition.
    const QByteArray zone = crlf(
        "BEGIN:VTIMEZONE\nTZID:Office hours\nBEGIN:STANDARD\nDTSTART:19700101T000000\nTZOFFSETFROM:+0530\n"
        "TZOFFSETTO:+0530\nEND:STANDARD\nEND:VTIMEZONE\n");
    const QByteArray early = crlf(
        "BEGIN:VEVENT\nUID:early\nDTSTART;TZID=Office hours:20240301T090000\nDURATION:PT1H\nEND:VEVENT\n");
    // The first order is the one in question, with the event ahead of its zone; the second must
    // give the same.
    for (const QByteArray& text : {calendarOf(early + zone), calendarOf(zone + early)}) {
        for (const Parse parse : {Parse::piecewise, Parse::piecewiseAhead, Parse::whole}) {
            const std::optional<Reads> reads = readsOf(text, parse);
            ASSERT_TRUE(reads);
            ASSERT_EQ(reads->occurrences.size(), 1);
            // 09:00 at +0530 is 03:30 UTC. Taken as Tokyo time, at +0900, it would be 00:00, so a
            // zone that was missed shows.
            EXPECT_EQ(reads->occurrences.first().start, QDateTime(QDate(2024, 3, 1), QTime(3, 30), Qt::UTC));
        }
    }
}

// A store's registry knows each zone by its definition: a file read whole with two zones must not leave
// one zone's definition naming the other for the files read after it.
TEST(IcalCalendarParts, EachZoneOfAFileReadWholeKeepsItsOwnDefinition) {
    setAppTimeZone(QStringLiteral("Asia/Tokyo"));
    // Each definition mentions both names in X-NOTE, so finding a name somewhere in the text
    // doesn't tell whose definition it is; the TZID line does.
    const auto zone = [](const QByteArray& name, const QByteArray& offset) {
        return crlf("BEGIN:VTIMEZONE\nTZID:" + name +
                    "\nX-NOTE:Work and Home\nBEGIN:STANDARD\n"
                    "DTSTART:19700101T000000\nTZOFFSETFROM:" +
                    offset + "\nTZOFFSETTO:" + offset + "\nEND:STANDARD\nEND:VTIMEZONE\n");
    };
    const auto meeting = [](const QByteArray& uid, const QByteArray& tzid) {
        return crlf("BEGIN:VEVENT\nUID:" + uid + "\nDTSTART;TZID=" + tzid +
                    ":20240301T090000\nDURATION:PT1H\nEND:VEVENT\n");
    };
    const QByteArray work = zone("Work", "+0100");
    const QByteArray home = zone("Home", "+0300");
    // A BEGIN with a parameter has the file read whole.
    const QByteArray both =
        calendarOf(work + home + meeting("a", "Work").replace("BEGIN:VEVENT", "BEGIN;X-A=1:VEVENT"));
    // Outlives the reads below: the first fills it from the file with both zones, and the later
    // ones meet what it left there.
    IcalZoneRegistry store;
    bool wasWhole = false;
    ASSERT_TRUE(readsOf(both, Parse::piecewise, &wasWhole, &store));
    // If the file were cut into pieces after all, the rest would pass without having tried a whole
    // read.
    ASSERT_TRUE(wasWhole);
    // 09:00 is 08:00 UTC at +0100 and 06:00 at +0300; with the definitions mixed up, a meeting
    // would land on the other's hour.
    for (const auto& [name, utcHour] : {std::pair{QByteArray("Work"), 8}, std::pair{QByteArray("Home"), 6}}) {
        SCOPED_TRACE(name.constData());
        // Uses the very bytes of the definition that the first file held, so the registry meets a
        // definition it already knows.
        const QByteArray alone = calendarOf((name == "Work" ? work : home) + meeting("b", name));
        const std::optional<Reads> reads = readsOf(alone, Parse::piecewise, nullptr, &store);
        ASSERT_TRUE(reads);
        ASSERT_EQ(reads->occurrences.size(), 1);
        EXPECT_EQ(reads->occurrences.first().start, QDateTime(QDate(2024, 3, 1), QTime(utcHour, 0), Qt::UTC));
    }
}

}  // namespace

}  // namespace ical_calendar_parts_test
