/*
 * Checks the search for free time slots, the overlap test for a single slot, and the texts that
 * present lengths and proposals. A table of cases drives the search: each case adjusts a default
 * config, runs it through both busy lookups and compares the result as clock text in the case's
 * zone. A seeded random test then holds the two lookups against each other on crowded calendars.
 * Times are built on a zone's wall clock but handed over in UTC, so the finder has to work out
 * days and windows from the calendar it is given.
 */
#include "logic/slot_finder.h"

#include "support/locale_scopes.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace slot_finder_test {

namespace {

// The wall clock time is read in the zone and then turned into UTC: 9:00 in Tokyo becomes 00:00
// UTC on the same date. The year is fixed to 2026, so the weekdays the cases rely on stay put.
QDateTime at(const char* zone, int month, int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), QTimeZone(zone)).toUTC();
}

// Santiago's clocks change at midnight: on Saturday 5 April 2025 the hour from 23:00 runs twice (-03,
// then -04); on Sunday 7 September 2025 they jump from 00:00 to 01:00.
QDateTime santiago(int month, int day, int hour, int minute = 0) {
    // The cases only pass times outside the skipped and the repeated hour, so each one names a
    // single moment.
    return QDateTime(QDate(2025, month, day), QTime(hour, minute), QTimeZone("America/Santiago")).toUTC();
}

// Every event gets the same id, so nothing here may tell events apart by it. Attendees and the
// all-day flag keep their defaults; a case that needs them sets them on the returned copy.
CalendarEvent busy(const QDateTime& start, const QDateTime& end) {
    CalendarEvent event;
    event.id = QStringLiteral("e");
    event.summary = QStringLiteral("busy");
    event.start = start;
    event.end = end;
    return event;
}

// Address and flag are set together, so an own entry and a guest's entry differ in both.
Attendee entry(bool isSelf, AttendeeResponse response) {
    Attendee attendee;
    attendee.email = isSelf ? QStringLiteral("me@example.com") : QStringLiteral("guest@example.com");
    attendee.isSelf = isSelf;
    attendee.responseStatus = response;
    return attendee;
}

// Takes the event by value, so a fresh busy() can be wrapped in place. The given list replaces the
// attendees and keeps its order, which matters where an event holds two own entries.
CalendarEvent withAttendees(CalendarEvent event, QList<Attendee> attendees) {
    event.attendees = std::move(attendees);
    return event;
}

// Each slot on the zone's clock: "04-13 09:00–09:30", with the zone's abbreviation where it matters.
QStringList clock(const QList<TimeInterval>& slots, const char* zone, bool withOffset = false) {
    // Texts keep the order of the slots, so comparing them also checks the sorting. The end
    // carries neither date nor abbreviation: a slot running past midnight would show only its end
    // time.
    QStringList texts;
    const QTimeZone timeZone(zone);
    // The "t" prints the zone's abbreviation, such as -03, which tells the first pass of a
    // repeated hour from the second, where the digits alone would be equal.
    const QString startFormat = withOffset ? QStringLiteral("MM-dd HH:mm t") : QStringLiteral("MM-dd HH:mm");
    for (const TimeInterval& slot : slots) {
        texts.append(slot.start.toTimeZone(timeZone).toString(startFormat) + QStringLiteral("–") +
                     slot.end.toTimeZone(timeZone).toString(QStringLiteral("HH:mm")));
    }
    return texts;
}

// One row of the table, filled by position. The last field has a default, so only the rows about
// clock changes need to give it.
struct FinderCase {
    // Free prose for the failure output. It cannot serve as the test's own name, because
    // GoogleTest allows no spaces there; the suite is named by index instead.
    const char* name;
    const char* zone;
    QDateTime earliest;
    // Changes only what the case is about; everything else stays at the config's defaults, apart
    // from the weekday rule the test switches off first.
    std::function<void(SlotFinderConfig&)> configure;
    QList<CalendarEvent> events;
    // The full expected result in order, written as clock() prints it; an empty list means that no
    // slot may be found.
    QStringList slots;
    bool withOffset = false;
};

// GoogleTest uses this to print the parameter when a case fails; without it the output would be a
// dump of the object's bytes.
std::ostream& operator<<(std::ostream& out, const FinderCase& c) {
    return out << c.name;
}

class FreeSlots : public ::testing::TestWithParam<FinderCase> {};

TEST_P(FreeSlots, AreFoundAroundTheBusyTime) {
    const FinderCase& c = GetParam();
    SlotFinderConfig config;
    // Has to come before configure, so that the case about skipped weekends can switch the rule on
    // again.
    config.weekdaysOnly = false;
    c.configure(config);
    // Both lookups must give the same hand-written list, so an error they share shows up here,
    // which comparing them only with each other would miss.
    for (const BusyLookup lookup : {BusyLookup::merged, BusyLookup::scan}) {
        const QList<TimeInterval> slots = findFreeSlots(
            c.events, c.earliest, config, AppCalendar(QTimeZone(c.zone)), QStringLiteral("en"), lookup);
        // Joined into one std::string so that a failure shows both lists as readable text.
        EXPECT_EQ(clock(slots, c.zone, c.withOffset).join(QStringLiteral(", ")).toStdString(),
                  c.slots.join(QStringLiteral(", ")).toStdString())
            << (lookup == BusyLookup::merged ? "merged" : "scan");
    }
}

const char* const kTokyo = "Asia/Tokyo";
const char* const kSantiago = "America/Santiago";

// Monday 13 April 2026 in Tokyo unless a case says otherwise; weekends are searched unless a case skips
// them; the window is narrowed where the whole day would only repeat the point.
INSTANTIATE_TEST_SUITE_P(
    Table, FreeSlots,
    ::testing::Values(
        FinderCase{"a length of zero gives nothing",
                   kTokyo,
                   at(kTokyo, 4, 13, 8),
                   [](SlotFinderConfig& c) { c.durationMinutes = 0; },
                   {},
                   {}},
        FinderCase{"zero days give nothing",
                   kTokyo,
                   at(kTokyo, 4, 13, 8),
                   [](SlotFinderConfig& c) { c.days = 0; },
                   {},
                   {}},
        FinderCase{"touching the busy time is free",
                   kTokyo,
                   at(kTokyo, 4, 13, 8),
                   [](SlotFinderConfig& c) {
                       // Start hour, length and step stay at their defaults, which the expected
                       // slots show as 9:00, 30 minutes and 30 minutes. 9:30–10:00 ends just as
                       // the event starts and 11:00–11:30 starts just as it ends, and both stay.
                       c.days = 1;
                       c.workEndHour = 12;
                   },
                   {busy(at(kTokyo, 4, 13, 10), at(kTokyo, 4, 13, 11))},
                   {"04-13 09:00–09:30", "04-13 09:30–10:00", "04-13 11:00–11:30", "04-13 11:30–12:00"}},
        FinderCase{"a buffer widens the busy time on both sides",
                   kTokyo,
                   at(kTokyo, 4, 13, 8),
                   [](SlotFinderConfig& c) {
                       // With 15 minutes on each side, 10:00–11:00 blocks 9:45–11:15. That takes
                       // out 9:30–10:00 and 11:00–11:30 as well, and the next start on the grid is
                       // 11:30.
                       c.days = 1;
                       c.workEndHour = 12;
                       c.bufferMinutes = 15;
                   },
                   {busy(at(kTokyo, 4, 13, 10), at(kTokyo, 4, 13, 11))},
                   {"04-13 09:00–09:30", "04-13 11:30–12:00"}},
        FinderCase{"a step below 5 minutes counts as 5",
                   kTokyo,
                   at(kTokyo, 4, 13, 8),
                   [](SlotFinderConfig& c) {
                       // The step moves the start only, not the length, so slots of 30 minutes
                       // overlap when the step is 5. The limit of 3 keeps the list short.
                       c.stepMinutes = 3;
                       c.maxSlots = 3;
                   },
                   {},
                   {"04-13 09:00–09:30", "04-13 09:05–09:35", "04-13 09:10–09:40"}},
        FinderCase{"a step of 0 too",
                   kTokyo,
                   at(kTokyo, 4, 13, 8),
                   [](SlotFinderConfig& c) {
                       // A step of zero taken literally would never move past the first start, so
                       // the lower bound matters for the search to end.
                       c.stepMinutes = 0;
                       c.maxSlots = 2;
                   },
                   {},
                   {"04-13 09:00–09:30", "04-13 09:05–09:35"}},
        FinderCase{"the grid stays anchored at the window start (step 30)",
                   kTokyo,
                   at(kTokyo, 4, 13, 10, 7),
                   [](SlotFinderConfig& c) { c.maxSlots = 1; },
                   {},
                   {"04-13 10:30–11:00"}},
        FinderCase{"the grid stays anchored at the window start (step 45)",
                   kTokyo,
                   at(kTokyo, 4, 13, 10, 7),
                   [](SlotFinderConfig& c) {
                       // From 9:00 the grid runs 9:45, 10:30, 11:15. The earliest start of 10:07
                       // is rounded up to 10:30 on that grid and does not begin a new one;
                       // otherwise the slots would start at 10:07 and 10:52.
                       c.stepMinutes = 45;
                       c.maxSlots = 2;
                   },
                   {},
                   {"04-13 10:30–11:00", "04-13 11:15–11:45"}},
        FinderCase{"an earliest start on the grid is offered",
                   kTokyo,
                   at(kTokyo, 4, 13, 10, 30),
                   [](SlotFinderConfig& c) { c.maxSlots = 1; },
                   {},
                   {"04-13 10:30–11:00"}},
        FinderCase{"after the first day's window the search goes on the next day",
                   kTokyo,
                   at(kTokyo, 4, 13, 18, 1),
                   [](SlotFinderConfig& c) { c.maxSlots = 1; },
                   {},
                   {"04-14 09:00–09:30"}},
        FinderCase{"skipped weekends still count towards the days (Thursday, 7 days)",
                   kTokyo,
                   at(kTokyo, 4, 16, 8),
                   [](SlotFinderConfig& c) {
                       // Seven days from Thursday the 16th reach Wednesday the 22nd. Saturday and
                       // Sunday use up two of them, so five slots remain and the search does not
                       // run on to the 23rd. The window of one hour holds exactly one slot a day.
                       c.weekdaysOnly = true;
                       c.durationMinutes = 60;
                       c.workEndHour = 10;
                   },
                   {},
                   {"04-16 09:00–10:00", "04-17 09:00–10:00", "04-20 09:00–10:00", "04-21 09:00–10:00",
                    "04-22 09:00–10:00"}},
        FinderCase{"a window that closes before it opens gives nothing",
                   kTokyo,
                   at(kTokyo, 4, 13, 8),
                   [](SlotFinderConfig& c) {
                       // The end hour lies before the start hour; this is not read as a window
                       // running over midnight.
                       c.workStartHour = 15;
                       c.workEndHour = 12;
                   },
                   {},
                   {}},
        FinderCase{"an hour past the day gives nothing",
                   kTokyo,
                   at(kTokyo, 4, 13, 8),
                   [](SlotFinderConfig& c) { c.workEndHour = 24; },
                   {},
                   {}},
        FinderCase{"the user's own declined entry leaves the time free; any other reply blocks it",
                   kTokyo,
                   at(kTokyo, 4, 13, 8),
                   [](SlotFinderConfig& c) {
                       // Each event fills its own hour, so a reply read wrongly would open a gap
                       // in the expected list. Only 9:00–10:00 is declined by the user;
                       // 10:00–17:00 is blocked without a break, and 17:00–18:00 is the last hour
                       // of the default window.
                       c.days = 1;
                       c.durationMinutes = 60;
                   },
                   {withAttendees(busy(at(kTokyo, 4, 13, 9), at(kTokyo, 4, 13, 10)),
                                  {entry(false, AttendeeResponse::accepted),
                                   entry(true, AttendeeResponse::declined)}),
                    withAttendees(busy(at(kTokyo, 4, 13, 10), at(kTokyo, 4, 13, 11)),
                                  {entry(true, AttendeeResponse::accepted)}),
                    withAttendees(busy(at(kTokyo, 4, 13, 11), at(kTokyo, 4, 13, 12)),
                                  {entry(true, AttendeeResponse::tentative)}),
                    withAttendees(busy(at(kTokyo, 4, 13, 12), at(kTokyo, 4, 13, 13)),
                                  {entry(true, AttendeeResponse::needsAction)}),
                    // A guest's refusal is not the user's; only the first own entry is read.
                    withAttendees(busy(at(kTokyo, 4, 13, 13), at(kTokyo, 4, 13, 14)),
                                  {entry(false, AttendeeResponse::declined)}),
                    withAttendees(busy(at(kTokyo, 4, 13, 14), at(kTokyo, 4, 13, 15)),
                                  {entry(true, AttendeeResponse::accepted),
                                   entry(true, AttendeeResponse::declined)}),
                    busy(at(kTokyo, 4, 13, 15), at(kTokyo, 4, 13, 17))},
                   {"04-13 09:00–10:00", "04-13 17:00–18:00"}},
        FinderCase{"an all-day event blocks its days only when all-day events count",
                   kTokyo,
                   at(kTokyo, 4, 13, 8),
                   [](SlotFinderConfig& c) {
                       // Three days cover the 13th to the 15th, and the one-hour window gives at
                       // most one slot on each.
                       c.days = 3;
                       c.durationMinutes = 60;
                       c.workEndHour = 10;
                       c.ignoreAllDay = false;
                   },
                   {[] {
                       // The end is exclusive: midnight at the start of the 15th leaves the 15th
                       // itself free.
                       CalendarEvent trip = busy(at(kTokyo, 4, 13, 0), at(kTokyo, 4, 15, 0));
                       trip.isAllDay = true;
                       return trip;
                   }()},
                   {"04-15 09:00–10:00"}},
        FinderCase{"all-day events are ignored by default",
                   kTokyo,
                   at(kTokyo, 4, 13, 8),
                   [](SlotFinderConfig& c) {
                       // ignoreAllDay is left alone here, since its default is the point of the
                       // case.
                       c.days = 2;
                       c.durationMinutes = 60;
                       c.workEndHour = 10;
                   },
                   {[] {
                       // The trip covers both days searched, so the list would be empty if it
                       // counted.
                       CalendarEvent trip = busy(at(kTokyo, 4, 13, 0), at(kTokyo, 4, 15, 0));
                       trip.isAllDay = true;
                       return trip;
                   }()},
                   {"04-13 09:00–10:00", "04-14 09:00–10:00"}},
        FinderCase{"an event of no length blocks nothing",
                   kTokyo,
                   at(kTokyo, 4, 13, 8),
                   [](SlotFinderConfig& c) {
                       // The event sits at 9:30, strictly inside 9:00–10:00, so a plain overlap
                       // comparison would take it as a hit. It must be left out for all three
                       // starts to remain.
                       c.days = 1;
                       c.durationMinutes = 60;
                       c.workEndHour = 11;
                   },
                   {busy(at(kTokyo, 4, 13, 9, 30), at(kTokyo, 4, 13, 9, 30))},
                   {"04-13 09:00–10:00", "04-13 09:30–10:30", "04-13 10:00–11:00"}},
        FinderCase{"the search stops at the most slots, all on the first day",
                   kTokyo,
                   at(kTokyo, 4, 13, 8),
                   [](SlotFinderConfig& c) { c.maxSlots = 3; },
                   {busy(at(kTokyo, 4, 13, 9, 30), at(kTokyo, 4, 13, 10))},
                   {"04-13 09:00–09:30", "04-13 10:00–10:30", "04-13 10:30–11:00"}},
        FinderCase{"a window opening in the skipped hour opens after the gap",
                   kSantiago,
                   santiago(9, 6, 12),
                   [](SlotFinderConfig& c) {
                       // The search starts at noon on the 6th, after that day's window has closed,
                       // so it takes a second day to reach the 7th. There 0:00 does not exist and
                       // the window opens at 1:00, leaving two hours or four slots instead of six.
                       c.days = 2;
                       c.workStartHour = 0;
                       c.workEndHour = 3;
                   },
                   {},
                   {"09-07 01:00 -03–01:30", "09-07 01:30 -03–02:00", "09-07 02:00 -03–02:30",
                    "09-07 02:30 -03–03:00"},
                   true},
        FinderCase{"a window closing in the repeated hour closes at its first pass",
                   kSantiago,
                   santiago(4, 5, 20),
                   [](SlotFinderConfig& c) {
                       // 23:00 comes twice that night, an hour apart. Closing at the second pass
                       // would add two more half hours, both still at -03.
                       c.days = 1;
                       c.workStartHour = 21;
                       c.workEndHour = 23;
                   },
                   {},
                   {"04-05 21:00 -03–21:30", "04-05 21:30 -03–22:00", "04-05 22:00 -03–22:30",
                    "04-05 22:30 -03–23:00"},
                   true},
        FinderCase{"the earliest start is reckoned on Santiago's day, the grid from the window start",
                   kSantiago,
                   santiago(9, 7, 1, 10),
                   [](SlotFinderConfig& c) {
                       // The window opens at 1:00 because of the gap, so the grid runs 1:00, 1:45,
                       // 2:30. The earliest start of 1:10 rules out the first, and 2:30–3:00 ends
                       // exactly at the close.
                       c.days = 1;
                       c.workStartHour = 0;
                       c.workEndHour = 3;
                       c.stepMinutes = 45;
                   },
                   {},
                   {"09-07 01:45 -03–02:15", "09-07 02:30 -03–03:00"},
                   true}),
    [](const ::testing::TestParamInfo<FinderCase>& info) { return "case" + std::to_string(info.index); });

// Only the number of days is set, so this pins the default window, length and step, as well as the
// lookup used when none is named. The 13th is a Monday, so the weekday rule has no effect.
TEST(FreeSlotsDay, AnEmptyDayFromNineToSixGivesEighteenHalfHours) {
    SlotFinderConfig config;
    config.days = 1;
    const QList<TimeInterval> slots =
        findFreeSlots({}, at(kTokyo, 4, 13, 8), config, AppCalendar(QTimeZone(kTokyo)), QStringLiteral("ja"));
    QStringList expected;
    for (int half = 0; half < 18; ++half) {
        // The halves run from 0 at 9:00 to 17 at 17:30, and the last slot ends at 18:00.
        const QTime start = QTime(9, 0).addSecs(half * 1800);
        expected.append(QStringLiteral("04-13 ") + start.toString(QStringLiteral("HH:mm")) +
                        QStringLiteral("–") + start.addSecs(1800).toString(QStringLiteral("HH:mm")));
    }
    EXPECT_EQ(clock(slots, kTokyo).join(QStringLiteral(", ")).toStdString(),
              expected.join(QStringLiteral(", ")).toStdString());
}

// The merged lookup must find exactly what the plain scan finds, over crowded, overlapping, touching and
// buffered events in any order.
TEST(FreeSlotsDay, TheMergedLookupFindsWhatThePlainScanFinds) {
    // The fixed seed gives the same data on every run, so a failing round can be repeated. Adding,
    // removing or reordering a draw changes everything drawn after it.
    QRandomGenerator random(20260413);
    // 7:40 lies off the usual grids, so rounding up to the next start is exercised whenever the
    // window is already open.
    const QDateTime from = at(kTokyo, 4, 13, 7, 40);
    for (int round = 0; round < 60; ++round) {
        QList<CalendarEvent> events;
        // The upper bound of bounded() is exclusive: 0 to 119 events, an empty calendar included.
        const int count = random.bounded(0, 120);
        for (int i = 0; i < count; ++i) {
            // Starts lie from two days before the search to nine days after it, while the search
            // covers at most 8 days. So some events begin before the search or lie wholly outside
            // it.
            const QDateTime start = from.addSecs(random.bounded(-2 * 24 * 60, 9 * 24 * 60) * 60);
            // Lengths run from 0 to 359 minutes, so events of no length and events crossing
            // midnight both turn up.
            CalendarEvent event = busy(start, start.addSecs(random.bounded(0, 6 * 60) * 60));
            event.isAllDay = random.bounded(10) == 0;
            // About one event in eight is declined by the user and has to be passed over by both
            // lookups.
            if (random.bounded(8) == 0) {
                event.attendees = {entry(true, AttendeeResponse::declined)};
            }
            events.append(event);
        }
        SlotFinderConfig config;
        // 5 to 120 minutes, in steps of 5.
        config.durationMinutes = 5 * random.bounded(1, 25);
        config.days = random.bounded(1, 9);
        config.workStartHour = random.bounded(0, 12);
        // The end runs from 8 to 23 and the start from 0 to 11, so the window can also be empty or
        // reversed, as with 11 and 8. Both lookups must then agree on that too.
        config.workEndHour = random.bounded(8, 24);
        config.weekdaysOnly = random.bounded(2) == 0;
        // 0 to 45 minutes; the zero brings in the smallest step.
        config.stepMinutes = 5 * random.bounded(0, 10);
        config.bufferMinutes = 5 * random.bounded(0, 7);
        config.ignoreAllDay = random.bounded(2) == 0;
        config.maxSlots = random.bounded(1, 400);
        // The braces are needed: with parentheses this would declare a function taking a QTimeZone
        // named kTokyo.
        const AppCalendar calendar{QTimeZone(kTokyo)};
        // The lists are compared whole, so a different order or a different cut at maxSlots fails
        // as well.
        EXPECT_EQ(findFreeSlots(events, from, config, calendar, QStringLiteral("en"), BusyLookup::merged),
                  findFreeSlots(events, from, config, calendar, QStringLiteral("en"), BusyLookup::scan))
            << "round " << round;
    }
}

TEST(SlotOverlap, OnlyARealOverlapCounts) {
    const auto span = [](int fromHour, int toHour) {
        return TimeInterval{at(kTokyo, 4, 13, fromHour), at(kTokyo, 4, 13, toHour)};
    };
    const TimeInterval candidate = span(10, 11);
    EXPECT_FALSE(slotOverlapsBusy(candidate, {}));
    EXPECT_FALSE(slotOverlapsBusy(candidate, {span(9, 10), span(11, 12)})) << "touching on either side";
    // The overlapping span stands second, so a check that looked only at the first one would fail.
    EXPECT_TRUE(slotOverlapsBusy(candidate, {span(8, 9), span(9, 12)})) << "around it, not first";
    // One shared minute at the end, 10:59–11:00, is enough.
    EXPECT_TRUE(
        slotOverlapsBusy(candidate, {TimeInterval{at(kTokyo, 4, 13, 10, 59), at(kTokyo, 4, 13, 13)}}));
    // A busy time lying wholly inside the slot covers neither of its ends, so testing only the
    // ends would miss it.
    EXPECT_TRUE(
        slotOverlapsBusy(candidate, {TimeInterval{at(kTokyo, 4, 13, 10, 15), at(kTokyo, 4, 13, 10, 45)}}));
}

// From 60 minutes on the length is split into hours and a rest, and a rest of zero is dropped: 125
// gives 2 hours and 5 minutes, 120 only 2 hours. Zero and negative lengths stay in minutes.
TEST(SlotTexts, LengthsInBothLanguages) {
    struct Case {
        int minutes;
        const char* english;
        const char* japanese;
    };
    const Case cases[] = {{-5, "-5 min", "-5分"},           {0, "0 min", "0分"},
                          {45, "45 min", "45分"},           {60, "1 hr", "1時間"},
                          {90, "1 hr 30 min", "1時間30分"}, {120, "2 hr", "2時間"},
                          {125, "2 hr 5 min", "2時間5分"}};
    for (const Case& c : cases) {
        {
            // The inner block ends this object before the Japanese one is made, so the two never
            // exist at once.
            InterfaceLanguage english(QStringLiteral("en"));
            EXPECT_EQ(slotDurationText(c.minutes), QString::fromUtf8(c.english)) << c.minutes;
        }
        InterfaceLanguage japanese(QStringLiteral("ja"));
        EXPECT_EQ(slotDurationText(c.minutes), QString::fromUtf8(c.japanese)) << c.minutes;
    }
}

TEST(SlotTexts, TheProposalListsEverySlotInTheApplicationZone) {
    // The proposal is given no zone, so it takes the application's; this object has to live until
    // the last text is built.
    ApplicationTimeZone zone(QStringLiteral("Asia/Tokyo"));
    const QList<TimeInterval> slots{{at(kTokyo, 4, 16, 9), at(kTokyo, 4, 16, 9, 30)},
                                    {at(kTokyo, 4, 17, 14, 30), at(kTokyo, 4, 17, 15)}};
    {
        InterfaceLanguage english(QStringLiteral("en"));
        // With no slots there is no text at all, not even the opening question.
        EXPECT_EQ(slotProposalText({}, 30), QString());
        EXPECT_EQ(slotProposalText(slots, 30),
                  QStringLiteral("Would any of these times work for you? (30 min, "
                                 "Asia/Tokyo)\n\n"
                                 "Thu, Apr 16 9:00\u202fAM–9:30\u202fAM\n"
                                 "Fri, Apr 17 2:30\u202fPM–3:00\u202fPM"));
        // The three parts are the question, the blank line and the one slot; a line feed at the
        // end would make a fourth.
        EXPECT_EQ(slotProposalText(slots.first(1), 90).split(QLatin1Char('\n')).size(), 3);
    }
    InterfaceLanguage japanese(QStringLiteral("ja"));
    // The length is printed as passed in, not worked out from the slots: these last 30 minutes,
    // yet the text says 90.
    EXPECT_EQ(slotProposalText(slots, 90),
              QStringLiteral("以下の日程でご都合いかがでしょうか。（所要1時間30分／Asia/Tokyo）\n\n"
                             "4月16日(木) 9:00〜9:30\n"
                             "4月17日(金) 14:30〜15:00"));
}

}  // namespace

}  // namespace slot_finder_test
