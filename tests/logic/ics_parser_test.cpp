/*
 * Checks ICSParser stage by stage against values written out by hand: unfolding text into lines,
 * splitting a line, reading dates, unescaping text and building one event from a property table.
 * The last group runs parseFeed over inline text and fixture files, where the stages work together
 * and where splitting into events, skipped components and ids are decided. Expected instants are
 * in UTC, while the application's zone is passed in as Tokyo or Berlin, so the offsets between
 * them are part of what is tested.
 */
#include "ics_test_support.h"

namespace ics_parser_test {

namespace {

// Keeps the single events of the feed. Repeating ones are held apart in the feed's series, so a
// test that needs them calls parseFeed and eventsIn itself.
QList<CalendarEvent> parse(const QString& text, const QTimeZone& zone = kTokyo) {
    return ICSParser::parseFeed(text, contextIn(zone)).events;
}

// A fold is a line break and exactly one space or tab. In Hello, break, two spaces, world the
// first space goes with the break and the second stays, giving Hello world.
TEST(ICSParserUnfold, JoinsContinuationsAndKeepsEmptyLines) {
    EXPECT_EQ(ICSParser::unfoldLines(QStringLiteral("DESCRIPTION:Hello\r\n  world\r\nX:1")),
              (QStringList{QStringLiteral("DESCRIPTION:Hello world"), QStringLiteral("X:1")}));
    EXPECT_EQ(ICSParser::unfoldLines(QStringLiteral("DESCRIPTION:Hello\n\t world")),
              QStringList{QStringLiteral("DESCRIPTION:Hello world")});
    // A continuation with nothing before it stays a line of its own; empty lines stay.
    EXPECT_EQ(ICSParser::unfoldLines(QStringLiteral(" first\n\nA:1\n")),
              (QStringList{QStringLiteral(" first"), QString(), QStringLiteral("A:1"), QString()}));
    // An empty line ends a fold: the next continuation joins the empty line.
    EXPECT_EQ(ICSParser::unfoldLines(QStringLiteral("A:1\n\n b")),
              (QStringList{QStringLiteral("A:1"), QStringLiteral("b")}));
}

// CR LF has to count as one break: taken as two, it would add empty lines and keep b from joining
// A:1. The one empty line before D:3 must survive.
TEST(ICSParserUnfold, CrLfLfAndCrGiveTheSameLines) {
    const QString crlf = QStringLiteral("A:1\r\n b\r\nC:2\r\n\r\nD:3");
    QString lf = crlf;
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString cr = crlf;
    cr.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    const QStringList expected{QStringLiteral("A:1b"), QStringLiteral("C:2"), QString(),
                               QStringLiteral("D:3")};
    EXPECT_EQ(ICSParser::unfoldLines(crlf), expected);
    EXPECT_EQ(ICSParser::unfoldLines(lf), expected);
    EXPECT_EQ(ICSParser::unfoldLines(cr), expected);
}

// Names of properties and parameters come back in upper case, while values keep theirs. The line
// is cut at the first colon outside quotes.
TEST(ICSParserProperty, SplitsNameParametersAndValue) {
    struct Case {
        QString line;
        // nullopt stands for a line with no colon outside quotes; a colon with nothing after it
        // still gives a property, with an empty value.
        std::optional<ICSContentLine> expected;
    };
    // A parameter is cut at its first equals sign, so A=b=c gives A with the value b=c.
    const QList<Case> cases{
        {QStringLiteral("summary:Hello"),
         ICSContentLine{QStringLiteral("SUMMARY"), {}, QStringLiteral("Hello")}},
        {QStringLiteral("DTSTART;tzid=Asia/Tokyo;VALUE=DATE-TIME:20240501T090000"),
         ICSContentLine{QStringLiteral("DTSTART"),
                        {{QStringLiteral("TZID"), QStringLiteral("Asia/Tokyo")},
                         {QStringLiteral("VALUE"), QStringLiteral("DATE-TIME")}},
                        QStringLiteral("20240501T090000")}},
        // Further colons belong to the value.
        {QStringLiteral("URL:https://example.com:8443/a"),
         ICSContentLine{QStringLiteral("URL"), {}, QStringLiteral("https://example.com:8443/a")}},
        // Quotes go; a piece without "=" is ignored; a value may hold "="; the later of two wins.
        {QStringLiteral("DTSTART;TZID=\"Asia/Tokyo\";X;A=b=c;TZID=\"UTC\":1"),
         ICSContentLine{
             QStringLiteral("DTSTART"),
             {{QStringLiteral("TZID"), QStringLiteral("UTC")}, {QStringLiteral("A"), QStringLiteral("b=c")}},
             QStringLiteral("1")}},
        // A colon or semicolon inside a quoted parameter value belongs to it.
        {QStringLiteral("X;P=\"a:b;c\":v"),
         ICSContentLine{
             QStringLiteral("X"), {{QStringLiteral("P"), QStringLiteral("a:b;c")}}, QStringLiteral("v")}},
        {QStringLiteral("DESCRIPTION;ALTREP=\"http://example.com:8080/a;b\":Meet: at noon"),
         ICSContentLine{QStringLiteral("DESCRIPTION"),
                        {{QStringLiteral("ALTREP"), QStringLiteral("http://example.com:8080/a;b")}},
                        QStringLiteral("Meet: at noon")}},
        // A quote left open holds the rest of the line: no value.
        {QStringLiteral("X;P=\"a:b"), std::nullopt},
        {QStringLiteral("SUMMARY:"), ICSContentLine{QStringLiteral("SUMMARY"), {}, QString()}},
        {QStringLiteral("no colon here"), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ICSParser::parseProperty(c.line), c.expected) << c.line.toStdString();
    }
}

// Berlin is the fallback zone, and a date is placed at the start of its day there: 1 May 2024
// begins at 22:00 UTC on 30 April, two hours ahead of UTC.
TEST(ICSParserDate, ReadsDatesTimesAndZones) {
    struct Case {
        QString value;
        ICSParameters parameters;
        std::optional<QDateTime> instant;
        // Set by the form of the value or by VALUE=DATE, even where the instant is missing:
        // 20241301 has the form of a date but there is no month 13.
        bool allDay;
    };
    // Clock times shift by the zone's offset on that day: 09:00 Pacific in May is 16:00 UTC (seven
    // hours behind), 09:00 US/Eastern in January is 14:00 UTC (five behind). In the spring gap,
    // 02:30 in Berlin becomes 03:30 summer time, which is 01:30 UTC.
    const QList<Case> cases{
        // Dates are days of the given zone (Berlin here).
        {QStringLiteral("20240501"), {}, utc(2024, 4, 30, 22), true},
        {QStringLiteral("20240501"),
         {{QStringLiteral("VALUE"), QStringLiteral("date")}},
         utc(2024, 4, 30, 22),
         true},
        {QStringLiteral("20240501T0900"),
         {{QStringLiteral("VALUE"), QStringLiteral("DATE")}},
         std::nullopt,
         true},
        {QStringLiteral("20241301"), {}, std::nullopt, true},
        // "Z" is UTC even with a TZID.
        {QStringLiteral("20240501T090000Z"),
         {{QStringLiteral("TZID"), QStringLiteral("Asia/Tokyo")}},
         utc(2024, 5, 1, 9),
         false},
        {QStringLiteral("20240501T090000"),
         {{QStringLiteral("TZID"), QStringLiteral("Asia/Tokyo")}},
         utc(2024, 5, 1, 0),
         false},
        {QStringLiteral("20240501T090000"), {}, utc(2024, 5, 1, 7), false},
        // Windows zone names (Exchange, Outlook).
        {QStringLiteral("20240501T090000"),
         {{QStringLiteral("TZID"), QStringLiteral("Pacific Standard Time")}},
         utc(2024, 5, 1, 16),
         false},
        {QStringLiteral("20240115T090000"),
         {{QStringLiteral("TZID"), QStringLiteral("Tokyo Standard Time")}},
         utc(2024, 1, 15, 0),
         false},
        // An unknown zone falls back to the application's, also a name that could pass for a POSIX
        // rule (which would read as UTC).
        {QStringLiteral("20240501T090000"),
         {{QStringLiteral("TZID"), QStringLiteral("Mars/Olympus_Mons")}},
         utc(2024, 5, 1, 7),
         false},
        {QStringLiteral("20240501T090000"),
         {{QStringLiteral("TZID"), QStringLiteral("Office")}},
         utc(2024, 5, 1, 7),
         false},
        // Aliases of the zone database that Qt does not list.
        {QStringLiteral("20240115T090000"),
         {{QStringLiteral("TZID"), QStringLiteral("US/Eastern")}},
         utc(2024, 1, 15, 14),
         false},
        // 02:30 does not exist in Berlin on 31 March 2024: it moves forward by the gap.
        {QStringLiteral("20240331T023000"), {}, utc(2024, 3, 31, 1, 30), false},
        {QStringLiteral("2024-05-01T09:00:00"), {}, std::nullopt, false},
        {QStringLiteral("20240501T256000"), {}, std::nullopt, false},
        {QStringLiteral("20240501T090000z"), {}, std::nullopt, false},
        {QString(), {}, std::nullopt, false},
    };
    const ICSTimeZones berlin(kBerlin);
    for (const Case& c : cases) {
        const ICSDate date = ICSParser::parseDate(c.value, c.parameters, berlin);
        EXPECT_EQ(date.instant, c.instant) << c.value.toStdString();
        EXPECT_EQ(date.isAllDay, c.allDay) << c.value.toStdString();
    }
}

// One pass is needed, since a backslash pair uses up both characters. Replacing the escapes one
// kind after another could read the second backslash of a pair as the start of a new escape.
TEST(ICSParserText, UnescapesOnceFromLeftToRight) {
    struct Case {
        QString raw;
        QString text;
    };
    // In the second case the raw text holds two backslashes and an n: the pair gives one backslash
    // and the n stays a letter. An unknown escape keeps its backslash, and so does a single one at
    // the end.
    const QList<Case> cases{
        {QStringLiteral("a\\, b\\; c\\nd\\Ne"), QStringLiteral("a, b; c\nd\ne")},
        {QStringLiteral("one\\\\n"), QStringLiteral("one\\n")},
        {QStringLiteral("\\\\\\,"), QStringLiteral("\\,")},
        {QStringLiteral("keep \\x and \\"), QStringLiteral("keep \\x and \\")},
        {QStringLiteral("\\\\\\x"), QStringLiteral("\\\\x")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ICSParser::unescapeText(c.raw), c.text) << c.raw.toStdString();
    }
}

// Gives makeEvent a ready property table, past the line reading. Text fields are unescaped on the
// way, while the UID goes into the id as it is written.
TEST(ICSParserEvent, FillsEveryFieldFromTheProperties) {
    const ICSPropertyTable table{
        {QStringLiteral("DTSTART"), {{}, QStringLiteral("20240501T090000Z")}},
        {QStringLiteral("DTEND"), {{}, QStringLiteral("20240501T100000Z")}},
        {QStringLiteral("SUMMARY"), {{}, QStringLiteral("Plan\\, review")}},
        {QStringLiteral("DESCRIPTION"), {{}, QStringLiteral("Line one\\nLine two")}},
        {QStringLiteral("LOCATION"), {{}, QStringLiteral("Room 3\\; east")}},
        {QStringLiteral("URL"), {{}, QStringLiteral("https://example.com:8443/e?id=1")}},
        {QStringLiteral("UID"), {{}, QStringLiteral("abc\\,def@example.com")}},
    };
    const std::optional<CalendarEvent> event = ICSParser::makeEvent(table, contextIn(kTokyo));
    ASSERT_TRUE(event);
    CalendarEvent expected;
    expected.id = QStringLiteral("sub::abc\\,def@example.com");  // as written
    expected.calendarId = QStringLiteral("sub::feed");
    expected.accountEmail = QStringLiteral("subscription");
    expected.summary = QStringLiteral("Plan, review");
    expected.description = QStringLiteral("Line one\nLine two");
    expected.location = QStringLiteral("Room 3; east");
    expected.start = utc(2024, 5, 1, 9);
    expected.end = utc(2024, 5, 1, 10);
    expected.htmlLink = QStringLiteral("https://example.com:8443/e?id=1");
    expected.colorHex = QStringLiteral("#112233");
    expected.provider = CalendarProvider::google;
    EXPECT_EQ(*event, expected);
}

// DTSTART is the one property an event cannot do without; the others tested here have a default or
// stay unset.
TEST(ICSParserEvent, DefaultsForMissingProperties) {
    const ICSEventContext context = contextIn(kBerlin);
    // Timed without an end: one hour; no SUMMARY: the fallback title; no UID: the start in seconds.
    std::optional<CalendarEvent> timed = ICSParser::makeEvent(
        {{QStringLiteral("DTSTART"), {{}, QStringLiteral("20240501T090000Z")}}}, context);
    ASSERT_TRUE(timed);
    EXPECT_EQ(timed->end, utc(2024, 5, 1, 10));
    EXPECT_EQ(timed->summary, QStringLiteral("(No title)"));
    // Made from the start: 09:00 UTC on 1 May 2024 is 1714554000 seconds since 1970, written with
    // .0. The id therefore changes when the start does.
    EXPECT_EQ(timed->id, QStringLiteral("sub::1714554000.0"));
    EXPECT_FALSE(timed->description);
    EXPECT_FALSE(timed->location);
    EXPECT_FALSE(timed->htmlLink);

    // A whole day without an end ends one calendar day later, 23 hours across the spring change.
    std::optional<CalendarEvent> day =
        ICSParser::makeEvent({{QStringLiteral("DTSTART"), {{}, QStringLiteral("20240331")}},
                              {QStringLiteral("SUMMARY"), {{}, QString()}}},
                             context);
    ASSERT_TRUE(day);
    EXPECT_TRUE(day->isAllDay);
    // Berlin is one hour ahead of UTC at this midnight and two at the next, so the day runs from
    // 23:00 to 22:00 UTC; adding 24 hours would overshoot.
    EXPECT_EQ(day->start, utc(2024, 3, 30, 23));
    EXPECT_EQ(day->end, utc(2024, 3, 31, 22));
    EXPECT_EQ(day->summary, QString());  // an empty SUMMARY stays empty

    // An end before the start, or one that cannot be read, gives the default; an end's all-day flag is
    // not the event's.
    const auto withEnd = [&](const QString& end) {
        return ICSParser::makeEvent({{QStringLiteral("DTSTART"), {{}, QStringLiteral("20240501T090000Z")}},
                                     {QStringLiteral("DTEND"), {{}, end}}},
                                    context);
    };
    EXPECT_EQ(withEnd(QStringLiteral("20240501T080000Z"))->end, utc(2024, 5, 1, 10));
    EXPECT_EQ(withEnd(QStringLiteral("2024-05-01"))->end, utc(2024, 5, 1, 10));
    EXPECT_FALSE(withEnd(QStringLiteral("20240502"))->isAllDay);
    // A date as the end is midnight in Berlin, 22:00 UTC the day before; that is after the start
    // and is kept.
    EXPECT_EQ(withEnd(QStringLiteral("20240502"))->end, utc(2024, 5, 1, 22));

    // Before 1970 the seconds are negative.
    EXPECT_EQ(
        ICSParser::makeEvent({{QStringLiteral("DTSTART"), {{}, QStringLiteral("19691231T235959Z")}}}, context)
            ->id,
        QStringLiteral("sub::-1.0"));

    // Without a start that can be read there is no event; parseFeed skips such a component and
    // goes on with the next.
    EXPECT_FALSE(ICSParser::makeEvent({{QStringLiteral("SUMMARY"), {{}, QStringLiteral("x")}}}, context));
    EXPECT_FALSE(ICSParser::makeEvent(
        {{QStringLiteral("DTSTART"), {{}, QStringLiteral("2024-05-01T09:00:00")}}}, context));
}

// An alarm can have properties under the same names as its event, such as DESCRIPTION. They have
// to stay out of the event's table, or the reminder's text could replace the meeting's.
TEST(ICSParserFeed, AlarmsInsideAnEventAreNotTheEvents) {
    const QList<CalendarEvent> events = parse(fixture(QStringLiteral("rfc5545_feed.ics")));
    const auto breakfast = std::find_if(events.begin(), events.end(), [](const CalendarEvent& e) {
        return e.id == u"sub::19970324T120000Z-alarms@example.com";
    });
    ASSERT_NE(breakfast, events.end());
    EXPECT_EQ(breakfast->summary, QStringLiteral("Breakfast meeting"));
    EXPECT_EQ(breakfast->description, QStringLiteral("With the executive team."));
    EXPECT_EQ(breakfast->end, utc(1997, 3, 24, 21));
}

// The second event shows that reading is back at the outer level: were the alarm still open after
// END:VEVENT, the lines that follow could be taken as the alarm's.
TEST(ICSParserFeed, EndOfEventClosesAnUnclosedAlarm) {
    const QList<CalendarEvent> events = parse(fixture(QStringLiteral("rfc5545_alarm_without_end.ics")));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].summary, QStringLiteral("Alarm left open"));
    EXPECT_EQ(events[0].description, QStringLiteral("The event's own text."));
    EXPECT_EQ(events[1].summary, QStringLiteral("The event after it"));
    EXPECT_EQ(events[1].start, utc(2024, 5, 2, 9));
}

// Takes events through being closed, begun again and left open. Spaces and tabs after the BEGIN
// and END lines must not matter.
TEST(ICSParserFeed, SplitsEventsByTheirBeginAndEndLinesInAnyCase) {
    const QString text = feed(QStringLiteral(
        "BEGIN:VEVENT \t\r\nUID:a\r\nDTSTART:20240501T090000Z\r\nEND:VEVENT\t\r\n"
        // Names of components, properties and parameters are case-insensitive.
        "begin:vevent\r\nuid:b\r\ndtstart;value=date:20240502\r\nSummary:lower\r\nEnd:VEvent\r\n"
        // A stray END builds nothing again.
        "END:VEVENT\r\n"
        // An event without a usable start is skipped; the next still reads.
        "BEGIN:VEVENT\r\nUID:c\r\nDTSTART:2024-05-03\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:d\r\nDTSTART;VALUE=DATE:20240504\r\nEND:VEVENT\r\n"
        // A BEGIN inside an open event starts it afresh.
        "BEGIN:VEVENT\r\nUID:e\r\nSUMMARY:lost\r\nBEGIN:VEVENT\r\nUID:f\r\nDTSTART:20240505T090000Z\r\n"
        "END:VEVENT\r\n"
        // An event that never ends is dropped.
        "BEGIN:VEVENT\r\nUID:g\r\nDTSTART:20240506T090000Z\r\n"));
    const ICSFeed read = ICSParser::parseFeed(text, contextIn(kTokyo));
    const QList<CalendarEvent>& events = read.events;
    QStringList ids;
    for (const CalendarEvent& event : events) {
        ids << event.id;
    }
    EXPECT_EQ(ids, (QStringList{QStringLiteral("sub::a"), QStringLiteral("sub::b"), QStringLiteral("sub::d"),
                                QStringLiteral("sub::f")}));
    EXPECT_EQ(events[1].summary, QStringLiteral("lower"));
    EXPECT_TRUE(events[1].isAllDay);
    // f must not inherit the SUMMARY:lost of e, whose properties were thrown away at the second
    // BEGIN.
    EXPECT_EQ(events[3].summary, QStringLiteral("(No title)"));
    // Counts components that were closed, usable or not: a, b, c, d and f. The stray END, e and g
    // add nothing.
    EXPECT_EQ(read.eventComponents, 5);
}

// A shared UID means versions of one event, of which one stays; events without a UID are separate
// events and are kept apart by suffixes.
TEST(ICSParserFeed, EventsSharingAnIdGetDistinctStableIds) {
    const QString text =
        feed(QStringLiteral("BEGIN:VEVENT\r\nUID:twice\r\nDTSTART:20240501T090000Z\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nUID:twice\r\nDTSTART:20240509T090000Z\r\nEND:VEVENT\r\n"
                            // A changed occurrence of an event that does not repeat stands for nothing.
                            "BEGIN:VEVENT\r\nUID:twice\r\nRECURRENCE-ID:20240508T090000Z\r\nDTSTART:"
                            "20240510T090000Z\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nDTSTART:20240601T000000Z\r\nSUMMARY:one\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nDTSTART:20240601T000000Z\r\nSUMMARY:two\r\nEND:VEVENT\r\n"
                            "BEGIN:VEVENT\r\nDTSTART:20240601T000000Z\r\nSUMMARY:three\r\nEND:VEVENT\r\n"));
    const QList<CalendarEvent> events = parse(text);
    // The three events without a UID start at 1717200000 seconds. The first takes the plain id,
    // the second adds # and the start, and the third, finding that taken too, adds #2.
    QStringList ids;
    for (const CalendarEvent& event : events) {
        ids << event.id;
    }
    // Two versions of one UID: the later one in the feed is the event, with the UID's own id.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("sub::twice"), QStringLiteral("sub::1717200000.0"),
                                QStringLiteral("sub::1717200000.0#1717200000"),
                                QStringLiteral("sub::1717200000.0#1717200000#2")}));
    EXPECT_EQ(events.first().start, utc(2024, 5, 9, 9));
    // A second reading of the same text must build the same ids, so they cannot rest on a random
    // value or on a counter that runs on between feeds.
    const QList<CalendarEvent> again = parse(text);
    for (qsizetype i = 0; i < events.size(); ++i) {
        EXPECT_EQ(again[i].id, events[i].id);
    }
}

TEST(ICSParserFeed, LineEndsDoNotChangeTheEvents) {
    const QString crlf = fixture(QStringLiteral("rfc5545_feed.ics"));
    // Without CR LF in the fixture the replacements below would do nothing, and the three readings
    // would be of one and the same text.
    ASSERT_TRUE(crlf.contains(QStringLiteral("\r\n")));
    QString lf = crlf;
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString cr = crlf;
    cr.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    const QDateTime from = utc(1997, 1, 1);
    const QDateTime to = utc(2000, 1, 1);
    // eventsIn lays out the series as well, unlike the plain events list. The window from 1997 to
    // 2000 limits them, which makes 16 events in total.
    const QList<CalendarEvent> events = ICSParser::parseFeed(crlf, contextIn(kTokyo)).eventsIn(from, to);
    EXPECT_EQ(events.size(), 9 + 3 + 4);  // single events, three anniversaries and four meetings
    EXPECT_EQ(ICSParser::parseFeed(lf, contextIn(kTokyo)).eventsIn(from, to), events);
    EXPECT_EQ(ICSParser::parseFeed(cr, contextIn(kTokyo)).eventsIn(from, to), events);
}

TEST(ICSParserFeed, FoldedAndEscapedTextOfTheRfcExamples) {
    const QList<CalendarEvent> events = parse(fixture(QStringLiteral("rfc5545_feed.ics")));
    ASSERT_GE(events.size(), 3);
    EXPECT_EQ(events[0].description,
              QStringLiteral("This is a long description that exists on a long line."));
    EXPECT_EQ(events[2].summary,
              QStringLiteral("Project XYZ Final Review\nConference Room - 3B\nCome Prepared."));
    EXPECT_EQ(events[2].location, QStringLiteral("Conference Room - F123, Bldg. 002"));  // folded with a tab
    // The result has a backslash and the letter n: in the file the backslash is itself escaped, so
    // no line break arises.
    EXPECT_EQ(events[2].description, QStringLiteral("Budget; Q3, Q4\\n review"));
    EXPECT_EQ(events[2].htmlLink, QStringLiteral("http://example.com:8080/pub/calendars/jsmith/mytime.ics"));
}

}  // namespace

}  // namespace ics_parser_test
