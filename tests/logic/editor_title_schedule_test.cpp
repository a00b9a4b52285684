/*
 * Checks how the date and time words in an event's title are merged into the editor's schedule
 * without overwriting what was set by hand. scheduleFromTitle does one merge: it takes the
 * schedule under the title, the hand edits and the parsed title, and returns the new schedule and
 * whether some words could not be applied. TitlePart and TitleScheduleParts carry memory between
 * calls: observe reports what the form shows, and apply answers what it should show next. They
 * tell a hand edit from a value the title filled in by comparing the two, so the order of calls in
 * those tests matters.
 */
#include "logic/editor_title_schedule.h"

#include <gtest/gtest.h>

namespace editor_title_schedule_test {

namespace {

// Days are dates of December 2026 on the Tokyo clock, converted to UTC. QDateTime compares
// moments, so it makes no difference to the checks in which zone a value is held.
QDateTime tokyo(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), QTimeZone("Asia/Tokyo")).toUTC();
}

EditorSchedule timed(int day, int hour, int endHour, bool endEdited = false) {
    return {false, tokyo(day, hour), tokyo(day, endHour), endEdited};
}

// Start and end are filled in even when both flags are false, so the flags and not the times say
// what the title named. The parse called nothing holds the 16th at 10:00, and the form must not
// move there.
ParsedEvent parse(bool date, bool time, bool allDay, QDateTime start, QDateTime end) {
    ParsedEvent parsed;
    parsed.detectedDate = date;
    parsed.detectedTime = time;
    parsed.isAllDay = allDay;
    parsed.start = std::move(start);
    parsed.end = std::move(end);
    return parsed;
}

TEST(ScheduleFromTitle, FollowsTheTitleOverTheScheduleAndKeepsWhatWasSetByHand) {
    const AppCalendar calendar(QTimeZone("Asia/Tokyo"));
    // The form: Thursday 24 at 8:00 for an hour.
    const EditorSchedule under = timed(24, 8, 9);
    // The title's day, the 17th, differs from the form's 24th, so the expected result shows which
    // of the two was used. The length of 90 minutes likewise differs from the form's hour.
    const ParsedEvent tomorrowAt7pm = parse(true, true, false, tokyo(17, 19), tokyo(17, 20, 30));
    const ParsedEvent at7pm = parse(false, true, false, tokyo(24, 19), tokyo(24, 20, 30));
    const ParsedEvent tomorrow = parse(true, false, false, tokyo(17, 10), tokyo(17, 11));
    // An all-day schedule here ends at the midnight that opens its last day, so two days from the
    // 24th end on the 25th.
    const ParsedEvent allDayTwoDays = parse(false, false, true, tokyo(24, 0), tokyo(25, 0));
    const ParsedEvent nothing = parse(false, false, false, tokyo(16, 10), tokyo(16, 11));
    const ScheduleHandEdits noEdits;
    const ScheduleHandEdits dayByHand{true, false, false};
    // The flags stand for the day, the time and the all-day switch, in this order. The day flag is
    // set in the later two values as well.
    const ScheduleHandEdits timeByHand{true, true, false};
    // The third flag says that the switch was touched, not which way. The way comes from the
    // schedule: an all-day form refuses a time from the title, while a timed form takes a time and
    // refuses all day.
    const ScheduleHandEdits allDayByHand{true, false, true};
    // One day: start and end are the same midnight.
    const EditorSchedule underAllDay{true, tokyo(24, 0), tokyo(24, 0), false};
    struct Case {
        const char* name;
        EditorSchedule under;
        ScheduleHandEdits edits;
        ParsedEvent parse;
        EditorSchedule schedule;
        // True when the title names something the form did not take. With the day set by hand,
        // "tomorrow at 7pm" still gives its time on the 24th, but its date stays unapplied.
        bool unapplied;
    };
    const Case cases[] = {
        {"no edit: a date and a time",
         under,
         noEdits,
         tomorrowAt7pm,
         {false, tokyo(17, 19), tokyo(17, 20, 30), true},
         false},
        {"no edit: nothing named", under, noEdits, nothing, under, false},
        {"no edit: an end before the start",
         under,
         noEdits,
         parse(false, true, false, tokyo(24, 19), tokyo(24, 18)),
         {false, tokyo(24, 19), tokyo(24, 19), true},
         false},
        {"day by hand: the time applies on it",
         under,
         dayByHand,
         tomorrowAt7pm,
         {false, tokyo(24, 19), tokyo(24, 20, 30), true},
         true},
        {"day by hand: a time alone",
         under,
         dayByHand,
         at7pm,
         {false, tokyo(24, 19), tokyo(24, 20, 30), true},
         false},
        {"day by hand: a day alone", under, dayByHand, tomorrow, under, true},
        {"day by hand: all day",
         under,
         dayByHand,
         allDayTwoDays,
         {true, tokyo(24, 0), tokyo(25, 0), true},
         false},
        {"day by hand: nothing named", under, dayByHand, nothing, under, false},
        {"time by hand: a time stays in the title", under, timeByHand, at7pm, under, true},
        {"time by hand: all day stays in the title", under, timeByHand, allDayTwoDays, under, true},
        {"switched to all day by hand: a time stays in the title", underAllDay, allDayByHand, at7pm,
         underAllDay, true},
        {"switched to a set time by hand: a time applies",
         under,
         allDayByHand,
         at7pm,
         {false, tokyo(24, 19), tokyo(24, 20, 30), true},
         false},
        {"switched to a set time by hand: all day stays in the title", under, allDayByHand, allDayTwoDays,
         under, true},
        {"an all-day form takes a time",
         underAllDay,
         dayByHand,
         at7pm,
         {false, tokyo(24, 19), tokyo(24, 20, 30), true},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TitleSchedule titled = scheduleFromTitle(c.under, c.edits, c.parse, calendar);
        EXPECT_EQ(titled.schedule.isAllDay, c.schedule.isAllDay);
        EXPECT_EQ(titled.schedule.start, c.schedule.start);
        // An end before the start is lifted to the start: 19:00 to 18:00 becomes 19:00 to 19:00,
        // not a swap and not an end on the next day.
        EXPECT_EQ(titled.schedule.end, c.schedule.end);
        // The flag turns true in the rows where the title supplied the times, and keeps the form's
        // value where the schedule comes back unchanged.
        EXPECT_EQ(titled.schedule.endEdited, c.schedule.endEdited);
        EXPECT_EQ(titled.leavesWordsUnapplied, c.unapplied);
    }
}

TEST(TitlePart, TheTitlesValueStandsWhileItIsNamedAndAHandEditAfterItIsKept) {
    TitlePart<int> part;
    // The first observed value is the part's own, and it has to come back once the title names
    // nothing.
    part.observe(1);
    EXPECT_EQ(part.apply(std::nullopt), 1);
    part.observe(1);
    EXPECT_EQ(part.apply(5), 5) << "named by the title";
    // This equals what apply last returned, so it is not taken for a hand edit and the 1 stays
    // remembered underneath.
    part.observe(5);
    EXPECT_EQ(part.apply(6), 6) << "named anew";
    part.observe(6);
    EXPECT_EQ(part.apply(std::nullopt), 1) << "no longer named: its own value back";
    EXPECT_FALSE(part.heldByHand());

    // The title names nothing at this point, so a changed value simply becomes the new own value
    // and the title may still cover it later.
    part.observe(3);  // set by hand before the title names it again
    EXPECT_EQ(part.apply(5), 5) << "the title's value while it names one";
    part.observe(5);
    EXPECT_EQ(part.apply(std::nullopt), 3) << "the hand value back";

    part.observe(3);
    EXPECT_EQ(part.apply(5), 5);
    // The title had filled in 5, so seeing 7 means someone changed it. From here the part is held,
    // and apply returns 7 whatever the title names.
    part.observe(7);  // changed by hand after the title filled it
    EXPECT_TRUE(part.heldByHand());
    EXPECT_EQ(part.apply(5), 7) << "the user's from then on";
    part.observe(7);
    EXPECT_EQ(part.apply(std::nullopt), 7);
}

// The schedule's parts follow the title each on its own.
TEST(TitleScheduleParts, AHandEditOfOnePartLeavesTheOthersToTheTitle) {
    const AppCalendar calendar(QTimeZone("Asia/Tokyo"));
    const auto at = [](int day, int hour, int minute = 0) {
        return QDateTime(QDate(2026, 12, day), QTime(hour, minute), QTimeZone("Asia/Tokyo"));
    };
    const EditorSchedule opened{false, at(18, 8), at(18, 9), false};
    ParsedEvent threePm;
    threePm.start = at(18, 15);
    threePm.end = at(18, 16);
    threePm.detectedTime = true;
    // A default parse stands for a title that names neither a date nor a time.
    const ParsedEvent nothing;

    // The title's time; the day moved by hand; the time erased from the title: the opened time, on the
    // day the user chose.
    TitleScheduleParts parts;
    // Each apply reports through this variable, and the test shares it between two objects, so it
    // has to be checked before the next call.
    bool unapplied = false;
    parts.observe(opened, {}, calendar);
    EditorSchedule shown = parts.apply({false, at(18, 15), at(18, 16), true}, threePm, calendar, unapplied);
    EXPECT_EQ(shown.start, at(18, 15));
    EXPECT_FALSE(unapplied);
    // The time still equals the one the title filled in and just the day differs, so the day alone
    // becomes the user's.
    parts.observe({false, at(19, 15), at(19, 16), true}, {true, false, false},
                  calendar);  // Saturday, by hand
    // This is the form without the title's words: the 19th, chosen by hand, with the opened hours
    // of 8:00 to 9:00. It is the base for the next apply, or the title's 15:00 would survive its
    // own removal.
    const EditorSchedule under = parts.underTitle(calendar);
    EXPECT_EQ(under.start, at(19, 8));
    EXPECT_EQ(under.end, at(19, 9));
    shown = parts.apply(under, nothing, calendar, unapplied);
    EXPECT_EQ(shown.start, at(19, 8));
    EXPECT_FALSE(unapplied);

    // A free slot chosen after the title's time: kept, and the title's words stay unapplied.
    TitleScheduleParts slot;
    slot.observe(opened, {}, calendar);
    // The returned schedule is not needed, but the call is: it records that 15:00 came from the
    // title, so that the slot observed next is seen as a change.
    slot.apply({false, at(18, 15), at(18, 16), true}, threePm, calendar, unapplied);
    // No hand edit is flagged. That the slot differs from the 15:00 to 16:00 the title filled in
    // is enough to keep it.
    slot.observe({false, at(18, 16), at(18, 16, 30), true}, {}, calendar);  // not by hand
    shown = slot.apply({false, at(18, 15), at(18, 16), true}, threePm, calendar, unapplied);
    EXPECT_EQ(shown.start, at(18, 16));
    EXPECT_EQ(shown.end, at(18, 16, 30));
    // The title still names 15:00 while the form keeps 16:00, so its words count as unapplied.
    EXPECT_TRUE(unapplied);

    // A length set before the title names a start is the form's length for it.
    TitleScheduleParts template30;
    template30.observe({false, at(18, 8), at(18, 8, 30), true}, {}, calendar);
    // From 8:00 to 8:30 are 30 minutes. They were observed before any apply, so they are the
    // form's own length and not one the title brought.
    EXPECT_EQ(template30.ownMinutes(), 30);
}

}  // namespace

}  // namespace editor_title_schedule_test
