// What a feed's series, cancellations, durations and zones give: occurrences placed in any period the
// way libical expands the same file, with stable identifiers.
#include "ics_test_support.h"
#include "platform/ical_zones.h"

#include <libical/ical.h>

#include <set>

namespace ics_feed_test {

namespace {

// libical calls this once per occurrence and passes the last argument of the expansion back as
// data, here the set to fill. The start is in seconds since the epoch.
void collectStart(icalcomponent*, icaltime_span* span, void* data) {
    static_cast<std::set<qint64>*>(data)->insert(span->start);
}

// libical's own expansion of the series with this UID over [from, to), before its overrides.
std::set<qint64> libicalStarts(const QString& text, const char* uid, const QDateTime& from,
                               const QDateTime& to) {
    std::set<qint64> starts;
    icalcomponent* calendar = icalparser_parse_string(text.toUtf8().constData());
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        // An override shares the UID of its series but has a RECURRENCE-ID. It is skipped, so the
        // callers must put moved and cancelled occurrences into the result themselves.
        if (qstrcmp(icalcomponent_get_uid(event), uid) == 0 &&
            !icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
            icalcomponent_foreach_recurrence(
                event,
                icaltime_from_timet_with_zone(from.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone()),
                icaltime_from_timet_with_zone(to.toSecsSinceEpoch(), 0, icaltimezone_get_utc_timezone()),
                collectStart, &starts);
        }
    }
    // The parsed tree belongs to this function. The set holds plain numbers, so it outlives the
    // tree.
    icalcomponent_free(calendar);
    return starts;
}

// The result points into the list that was passed in and is valid only as long as that list. It is
// null when no event starts then, and the first one in list order when several do.
const CalendarEvent* withStart(const QList<CalendarEvent>& events, const QDateTime& start) {
    const auto found = std::find_if(events.begin(), events.end(),
                                    [&](const CalendarEvent& event) { return event.start == start; });
    return found != events.end() ? &*found : nullptr;
}

// Like withStart, this gives a pointer into the list, or null when no event has the title.
const CalendarEvent* titled(const QList<CalendarEvent>& events, const QString& summary) {
    const auto found = std::find_if(events.begin(), events.end(),
                                    [&](const CalendarEvent& event) { return event.summary == summary; });
    return found != events.end() ? &*found : nullptr;
}

// The same text goes through the parser and through libical, and the starts must agree once the
// overrides are applied to libical's answer by hand.
TEST(ICSFeedSeries, OccurrencesAreLibicalsWithTheirExceptionsOverridesAndStableIds) {
    const QString text = fixture(QStringLiteral("feed_series.ics"));
    const ICSFeed read = ICSParser::parseFeed(text, contextIn(kTokyo));
    const QDateTime from = utc(2024, 1, 1);
    const QDateTime to = utc(2024, 5, 1);
    const QList<CalendarEvent> events = read.eventsIn(from, to);

    // "Office Time" exists only in the feed: 10:00 there is 09:00 UTC in winter, 08:00 from 31 March.
    std::set<qint64> expected = libicalStarts(text, "weekly@example.com", from, to);
    // These three checks are about the fixture and the reference, not the parser: the series must
    // have occurrences on both sides of the clock change and a date left out, or the comparison
    // would prove less.
    ASSERT_TRUE(expected.count(utc(2024, 3, 25, 9).toSecsSinceEpoch()));
    ASSERT_TRUE(expected.count(utc(2024, 4, 1, 8).toSecsSinceEpoch()));
    ASSERT_FALSE(expected.count(utc(2024, 1, 22, 9).toSecsSinceEpoch())) << "libical leaves the EXDATE out";
    // Overrides are absent from libical's set, so the moved occurrence is taken out at its old
    // start and put in at the new one, 13:00 UTC, which is 14:00 at the feed's winter offset.
    expected.erase(utc(2024, 2, 5, 9).toSecsSinceEpoch());  // moved to Tuesday 14:00
    expected.insert(utc(2024, 2, 6, 13).toSecsSinceEpoch());
    expected.erase(utc(2024, 2, 12, 9).toSecsSinceEpoch());  // cancelled
    std::set<qint64> starts;
    for (const CalendarEvent& event : events) {
        // The feed holds other events too. The prefix picks those of the weekly series, whose ids
        // continue with "#" and a number.
        if (event.id.startsWith(QStringLiteral("sub::weekly@example.com"))) {
            starts.insert(event.start.toSecsSinceEpoch());
        }
    }
    EXPECT_EQ(starts, expected);

    const CalendarEvent* moved = withStart(events, utc(2024, 2, 6, 13));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->summary, QStringLiteral("Weekly status (moved)"));
    EXPECT_EQ(moved->end, utc(2024, 2, 6, 14));
    // The number in the id is the original start on 5 February, not the new one on the 6th, so the
    // id survives a move.
    EXPECT_EQ(moved->id,
              QStringLiteral("sub::weekly@example.com#%1").arg(utc(2024, 2, 5, 9).toSecsSinceEpoch()))
        << "an override takes the id of the occurrence it replaces";
    // An override stands for itself: the series has "Room 4", but the moved occurrence does not
    // take it over.
    EXPECT_FALSE(moved->location);
    const CalendarEvent* spring = withStart(events, utc(2024, 4, 1, 8));
    ASSERT_TRUE(spring);
    EXPECT_EQ(spring->summary, QStringLiteral("Weekly status"));
    EXPECT_EQ(spring->location, QStringLiteral("Room 4"));
    EXPECT_EQ(spring->end, utc(2024, 4, 1, 9));
    EXPECT_EQ(spring->id,
              QStringLiteral("sub::weekly@example.com#%1").arg(utc(2024, 4, 1, 8).toSecsSinceEpoch()));
    EXPECT_EQ(spring->calendarId, QStringLiteral("sub::feed"));
    EXPECT_EQ(spring->accountEmail, QStringLiteral("subscription"));
    EXPECT_EQ(spring->colorHex, QStringLiteral("#112233"));

    // Another period shows the same occurrences under the same ids, and another year its own.
    const QList<CalendarEvent> february = read.eventsIn(utc(2024, 2, 1), utc(2024, 3, 1));
    // Each February event is looked up by its start in the longer period. One that is missing
    // there is reported as a failure rather than passed over.
    for (const CalendarEvent& event : february) {
        if (const CalendarEvent* same = withStart(events, event.start)) {
            EXPECT_EQ(same->id, event.id);
        } else {
            ADD_FAILURE() << event.summary.toStdString() << " only in February";
        }
    }
    // The same parsed feed answers for a period two years on without being read again. 1 June 2026
    // is a Monday, and 10:00 in summer is 08:00 UTC. Only the presence of the event is used, as
    // the list is a temporary.
    EXPECT_TRUE(withStart(read.eventsIn(utc(2026, 6, 1), utc(2026, 7, 1)), utc(2026, 6, 1, 8)));
}

TEST(ICSFeedSeries, CancelledEventsSeriesAndOccurrencesAreNotShown) {
    const ICSFeed read = ICSParser::parseFeed(fixture(QStringLiteral("feed_series.ics")), contextIn(kTokyo));
    // A whole year is asked for, so that a cancelled event is not absent merely because the period
    // is short.
    const QList<CalendarEvent> events = read.eventsIn(utc(2024, 1, 1), utc(2025, 1, 1));
    EXPECT_FALSE(titled(events, QStringLiteral("Called off")));
    EXPECT_FALSE(titled(events, QStringLiteral("Monthly review (cancelled)")));
    // The cancelled occurrence is looked up by its start, since the title of its series is still
    // shown on other days.
    EXPECT_FALSE(withStart(events, utc(2024, 2, 12, 9)));
    EXPECT_EQ(read.eventComponents, 6);
    EXPECT_TRUE(read.hasEvents());
}

TEST(ICSParserFeed, DurationGivesTheEndWithoutDtend) {
    // The lines are placed into an event that otherwise has only a UID, so start and end come from
    // them alone.
    struct Case {
        const char* lines;
        QDateTime start;
        QDateTime end;
    };
    // Dates begin at midnight in Tokyo, 15:00 UTC the day before. In Berlin one day after 12:00 is
    // 12:00 summer time, 10:00 UTC, and two hours more give 12:00 UTC; 26 exact hours would give
    // 13:00. The default end is one hour after a time and one day after a date.
    const QList<Case> cases{
        // A date takes whole days; the end is exclusive.
        {"DTSTART;VALUE=DATE:20240125\r\nDURATION:P2D\r\n", utc(2024, 1, 24, 15), utc(2024, 1, 26, 15)},
        {"DTSTART;VALUE=DATE:20240125\r\nDURATION:P1W\r\n", utc(2024, 1, 24, 15), utc(2024, 1, 31, 15)},
        // Days are days of the calendar, across the change to summer time too; hours are exact.
        {"DTSTART;TZID=Europe/Berlin:20240330T120000\r\nDURATION:P1DT2H\r\n", utc(2024, 3, 30, 11),
         utc(2024, 3, 31, 12)},
        {"DTSTART:20240501T090000Z\r\nduration:pt90m\r\n", utc(2024, 5, 1, 9), utc(2024, 5, 1, 10, 30)},
        // DTEND wins; a negative or unreadable duration, or hours on a date, give the default end.
        {"DTSTART:20240501T090000Z\r\nDTEND:20240501T093000Z\r\nDURATION:PT3H\r\n", utc(2024, 5, 1, 9),
         utc(2024, 5, 1, 9, 30)},
        {"DTSTART:20240501T090000Z\r\nDURATION:-PT30M\r\n", utc(2024, 5, 1, 9), utc(2024, 5, 1, 10)},
        {"DTSTART:20240501T090000Z\r\nDURATION:soon\r\n", utc(2024, 5, 1, 9), utc(2024, 5, 1, 10)},
        {"DTSTART;VALUE=DATE:20240125\r\nDURATION:PT12H\r\n", utc(2024, 1, 24, 15), utc(2024, 1, 25, 15)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const QList<CalendarEvent> events =
            ICSParser::parseFeed(feed(QStringLiteral("BEGIN:VEVENT\r\nUID:d\r\n") +
                                      QString::fromLatin1(c.lines) + QStringLiteral("END:VEVENT\r\n")),
                                 contextIn(kTokyo))
                .events;
        // Stops here if the event was not read, because first() needs a list that is not empty.
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events.first().start, c.start);
        EXPECT_EQ(events.first().end, c.end);
    }
}

// All events start at 09:00 on 15 January in their own zone, so the UTC hour shows which zone was
// used: 8 for +01:00, 0 for Tokyo and 6 for +03:00.
TEST(ICSParserFeed, ZonesAndQuotedParameters) {
    const QString text = feed(QStringLiteral(
        // Outlook names its zones like this; the quotes keep the colon and the comma in the parameter.
        "BEGIN:VTIMEZONE\r\nTZID:(UTC+01:00) Amsterdam, "
        "Berlin\r\nBEGIN:STANDARD\r\nDTSTART:16010101T000000\r\n"
        "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
        "BEGIN:VEVENT\r\nUID:outlook\r\nDTSTART;TZID=\"(UTC+01:00) Amsterdam, Berlin\":20240115T090000\r\n"
        "DESCRIPTION;ALTREP=\"http://example.com:8080/agenda;v=2\":Agenda: budget\r\n"
        "SUMMARY;LANGUAGE=en:Plan\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:quoted\r\nDTSTART;TZID=\"Europe/Berlin\":20240115T090000\r\nEND:VEVENT\r\n"
        // A name of no zone is the application's zone, not UTC.
        "BEGIN:VEVENT\r\nUID:unknown\r\nDTSTART;TZID=Office:20240115T090000\r\nEND:VEVENT\r\n"
        // A zone the feed defines only after the event that uses it.
        "BEGIN:VEVENT\r\nUID:late\r\nDTSTART;TZID=Late_Zone:20240115T090000\r\n"
        "RRULE:FREQ=DAILY;COUNT=2\r\nEND:VEVENT\r\n"
        "BEGIN:VTIMEZONE\r\nTZID:Late_Zone\r\nBEGIN:STANDARD\r\nDTSTART:16010101T000000\r\n"
        "TZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"));
    // Asked for as a period, because the event in Late_Zone is a series and its occurrences come
    // from expansion.
    const QList<CalendarEvent> events =
        ICSParser::parseFeed(text, contextIn(kTokyo)).eventsIn(utc(2024, 1, 1), utc(2024, 2, 1));
    // An unknown id gives an invalid time, which equals none of the expected ones, so the check
    // fails without reading past the list.
    const auto startOf = [&](const QString& id) {
        const auto found = std::find_if(events.begin(), events.end(),
                                        [&](const CalendarEvent& event) { return event.id == id; });
        return found != events.end() ? found->start : QDateTime();
    };
    EXPECT_EQ(startOf(QStringLiteral("sub::outlook")), utc(2024, 1, 15, 8));
    EXPECT_EQ(startOf(QStringLiteral("sub::quoted")), utc(2024, 1, 15, 8));
    EXPECT_EQ(startOf(QStringLiteral("sub::unknown")), utc(2024, 1, 15, 0));
    // This is the second of the two occurrences. It shows that a zone defined further down also
    // applies to the expansion, and that only occurrences of a series have "#" and their start in
    // the id.
    EXPECT_EQ(startOf(QStringLiteral("sub::late#%1").arg(utc(2024, 1, 16, 6).toSecsSinceEpoch())),
              utc(2024, 1, 16, 6));
    const CalendarEvent* plan = titled(events, QStringLiteral("Plan"));
    ASSERT_TRUE(plan);
    // The value begins at the first colon outside quotes. Those in the quoted address are skipped,
    // and the one after "Agenda" belongs to the text.
    EXPECT_EQ(plan->description, QStringLiteral("Agenda: budget"));
}

// Neither series has an end of its own. The one that repeats each second exceeds the limit within
// a month, while the daily one stays far below it.
TEST(ICSFeedSeries, ASeriesIsCutToTheMostAPeriodHolds) {
    const QString text = feed(QStringLiteral(
        "BEGIN:VEVENT\r\nUID:ticker\r\nDTSTART:20240101T000000Z\r\nRRULE:FREQ=SECONDLY\r\nSUMMARY:Ticker\r\n"
        "END:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:daily\r\nDTSTART:20240101T090000Z\r\nRRULE:FREQ=DAILY\r\nSUMMARY:Daily\r\n"
        "END:VEVENT\r\n"));
    const ICSFeed read = ICSParser::parseFeed(text, contextIn(kTokyo));
    // The series is used through a pointer from here on, so the test stops if none was made.
    ASSERT_TRUE(read.series);
    const ICSFeedSeries::Occurrences found = read.series->occurrences(utc(2024, 3, 1), utc(2024, 4, 1));
    // Only the series that lost occurrences is reported, by title and reason. The daily one must
    // not be listed.
    EXPECT_EQ(found.cut,
              (QList<ICSFeedSeries::Cut>{{QStringLiteral("Ticker"), IcalCut::tooManyOccurrences}}));
    // The limit counts for each series by itself: the ticker fills it, and the daily series still
    // adds all 31 days of March. The ticker's first is at 23:00:01, since the one at 23:00:00 ends
    // exactly when the period begins.
    EXPECT_EQ(found.events.size(), qsizetype(kMaximumOccurrencesPerSeries) + 31);
    // Each lasts an hour: the first ones started in the hour before the period.
    EXPECT_EQ(found.events.first().start, utc(2024, 2, 29, 23).addSecs(1));
    // A timed series without an end lasts an hour, as a single event does.
    const CalendarEvent* daily = titled(found.events, QStringLiteral("Daily"));
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->end, daily->start.addSecs(3600));
}

}  // namespace

}  // namespace ics_feed_test
