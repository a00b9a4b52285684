// Everyday English through the parser, each sentence read with weeks starting on Monday and on Sunday.
// Unless a row says otherwise it is Wednesday 10 December 2025, 10:00 in Tokyo and events last an hour.
#include "logic/natural_language_event_parser.h"
#include "logic/natural_language_patterns.h"
#include "logic/sentence_rows.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace natural_language_english_test {

namespace {

using namespace SentenceRows;

ParsedEvent withWeekStart(const Row& row, bool mondayFirst) {
    Row variant = row;
    variant.mondayFirst = mondayFirst;
    return parseRow(variant);
}

class EnglishSentences : public ::testing::TestWithParam<Row> {};

TEST_P(EnglishSentences, GiveTheWholeEventWithEitherWeekStart) {
    const Row& row = GetParam();
    const ParsedEvent mondayFirst = withWeekStart(row, true);
    EXPECT_EQ(mondayFirst, expected(row)) << "weeks from Monday\ngot      " << describe(mondayFirst, row.zone)
                                          << "\nexpected " << describe(expected(row), row.zone);

    ParsedEvent sundayExpected = expected(row);
    sundayExpected.start = sundayExpected.start.addDays(row.otherWeekStartShift);
    sundayExpected.end = sundayExpected.end.addDays(row.otherWeekStartShift);
    const ParsedEvent sundayFirst = withWeekStart(row, false);
    EXPECT_EQ(sundayFirst, sundayExpected)
        << "weeks from Sunday\ngot      " << describe(sundayFirst, row.zone) << "\nexpected "
        << describe(sundayExpected, row.zone);
}

// The parser's patterns skip themselves by what a text holds; that may never lose a phrase.
TEST_P(EnglishSentences, ReadTheSameWhenNoPatternIsSkipped) {
    const Row& row = GetParam();
    const ParsedEvent skipping = parseRow(row);
    Parser::Pattern::setCluesUsed(false);
    const ParsedEvent trying = parseRow(row);
    Parser::Pattern::setCluesUsed(true);
    EXPECT_EQ(skipping, trying) << describe(trying, row.zone);
}

// One row a line where it fits: the table reads as a table.
// clang-format off

// ---- what a new user types, and what the placeholders show
INSTANTIATE_TEST_SUITE_P(
    Everyday, EnglishSentences,
    ::testing::Values(
        Row{.in = u"Friday send the deck", .title = u"send the deck", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "d"},
        Row{.in = u"friday 12pm lunch", .title = u"lunch", .start = "2025-12-12 12:00", .end = "2025-12-12 13:00", .flags = "dt"},
        Row{.in = u"lunch with Ken next friday noon at Shibuya for 90 min",
            .title = u"lunch with Ken",
            .start = "2025-12-19 12:00",
            .end = "2025-12-19 13:30",
            .flags = "dt",
            .location = u"Shibuya"},
        Row{.in = u"dentist on Dec 22 at 10am", .title = u"dentist", .start = "2025-12-22 10:00", .end = "2025-12-22 11:00", .flags = "dt"},
        Row{.in = u"call mom in 2 hours", .title = u"call mom", .start = "2025-12-10 12:00", .end = "2025-12-10 13:00", .flags = "t"},
        Row{.in = u"team sync every monday 10am",
            .title = u"team sync",
            .start = "2025-12-15 10:00",
            .end = "2025-12-15 11:00",
            .flags = "dt",
            .rule = Rule::weekly},
        Row{.in = u"dinner at 7pm tomorrow", .title = u"dinner", .start = "2025-12-11 19:00", .end = "2025-12-11 20:00", .flags = "dt"},
        Row{.in = u"Hi team, can we meet tomorrow at 2pm to go over the launch plan?",
            .title = u"Hi team, can we meet to go over the launch plan?",
            .start = "2025-12-11 14:00",
            .end = "2025-12-11 15:00",
            .flags = "dt"}));

// ---- dates
INSTANTIATE_TEST_SUITE_P(
    Dates, EnglishSentences,
    ::testing::Values(
        Row{.in = u"Fri. review", .title = u"review", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "d"},
        Row{.in = u"review on THURSDAY", .title = u"review", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "d"},
        // Today's weekday is today.
        Row{.in = u"Wed standup", .title = u"standup", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "d"},
        Row{.in = u"next monday kickoff", .title = u"kickoff", .start = "2025-12-15 10:00", .end = "2025-12-15 11:00", .flags = "d"},
        Row{.in = u"brunch next sunday",
            .title = u"brunch",
            .start = "2025-12-21 10:00",
            .end = "2025-12-21 11:00",
            .flags = "d",
            .otherWeekStartShift = -7},
        Row{.in = u"this friday party", .title = u"party", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "d"},
        Row{.in = u"this sunday hike",
            .title = u"hike",
            .start = "2025-12-14 10:00",
            .end = "2025-12-14 11:00",
            .flags = "d",
            .otherWeekStartShift = -7},
        Row{.in = u"review next week", .title = u"review", .start = "2025-12-17 10:00", .end = "2025-12-17 11:00", .flags = "d"},
        Row{.in = u"this week review", .title = u"this week review", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"dentist December 22nd", .title = u"dentist", .start = "2025-12-22 10:00", .end = "2025-12-22 11:00", .flags = "d"},
        Row{.in = u"launch 22 December 2026", .title = u"launch", .start = "2026-12-22 10:00", .end = "2026-12-22 11:00", .flags = "d"},
        Row{.in = u"launch Dec 22, 2026", .title = u"launch", .start = "2026-12-22 10:00", .end = "2026-12-22 11:00", .flags = "d"},
        // Past this year: next year's, as «12月9日».
        Row{.in = u"party Dec 9", .title = u"party", .start = "2026-12-09 10:00", .end = "2026-12-09 11:00", .flags = "d"},
        Row{.in = u"the 3rd of January", .start = "2026-01-03 10:00", .end = "2026-01-03 11:00", .flags = "d"},
        // A weekday name before the date goes with it, unread, as a bracketed weekday does.
        Row{.in = u"party Fri, Jul 25", .title = u"party", .start = "2026-07-25 10:00", .end = "2026-07-25 11:00", .flags = "d"},
        Row{.in = u"trip in 3 days", .title = u"trip", .start = "2025-12-13 10:00", .end = "2025-12-13 11:00", .flags = "d"},
        Row{.in = u"trip in two weeks", .title = u"trip", .start = "2025-12-24 10:00", .end = "2025-12-24 11:00", .flags = "d"},
        Row{.in = u"checkup in a month", .title = u"checkup", .start = "2026-01-10 10:00", .end = "2026-01-10 11:00", .flags = "d"},
        Row{.in = u"tomorrow or the day after tomorrow",
            .title = u"tomorrow or",
            .start = "2025-12-12 10:00",
            .end = "2025-12-12 11:00",
            .flags = "d"},
        Row{.in = u"call yesterday", .title = u"call", .start = "2025-12-09 10:00", .end = "2025-12-09 11:00", .flags = "d"}));

// ---- clock times, lengths and starts from now
INSTANTIATE_TEST_SUITE_P(
    Times, EnglishSentences,
    ::testing::Values(
        Row{.in = u"meeting at noon", .title = u"meeting", .start = "2025-12-10 12:00", .end = "2025-12-10 13:00", .flags = "t"},
        Row{.in = u"midnight snack", .title = u"snack", .start = "2025-12-11 00:00", .end = "2025-12-11 01:00", .flags = "dt"},
        // The clock time that names noon or midnight beside the word is one time, an hour long.
        Row{.in = u"Lunch at 12:00 noon", .title = u"Lunch", .start = "2025-12-10 12:00", .end = "2025-12-10 13:00", .flags = "t"},
        Row{.in = u"Deploy 12:00 midnight", .title = u"Deploy", .start = "2025-12-11 00:00", .end = "2025-12-11 01:00", .flags = "dt"},
        Row{.in = u"Lunch 12 noon Friday", .title = u"Lunch", .start = "2025-12-12 12:00", .end = "2025-12-12 13:00", .flags = "dt"},
        Row{.in = u"run 7:30 in the morning", .title = u"run", .start = "2025-12-11 07:30", .end = "2025-12-11 08:30", .flags = "dt"},
        Row{.in = u"call 7 in the evening", .title = u"call", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "t"},
        Row{.in = u"workshop for 1.5 hours", .title = u"workshop", .start = "2025-12-11 10:00", .end = "2025-12-11 11:30", .flags = "dt"},
        Row{.in = u"3pm call for an hour", .title = u"call", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t", .duration = 30},
        Row{.in = u"review 2pm for 1 hour 30 minutes", .title = u"review", .start = "2025-12-10 14:00", .end = "2025-12-10 15:30", .flags = "t"},
        Row{.in = u"call in 30 min", .title = u"call", .start = "2025-12-10 10:30", .end = "2025-12-10 11:30", .flags = "t"},
        // The minutes of now are kept.
        Row{.in = u"call mom in 2 hours", .title = u"call mom", .start = "2025-12-10 16:37", .end = "2025-12-10 17:37", .flags = "t", .now = "2025-12-10 14:37"},
        Row{.in = u"call in an hour", .title = u"call", .start = "2025-12-11 00:15", .end = "2025-12-11 01:15", .flags = "dt", .now = "2025-12-10 23:15"},
        Row{.in = u"talk from 3 to 5pm", .title = u"talk", .start = "2025-12-10 15:00", .end = "2025-12-10 17:00", .flags = "t"},
        Row{.in = u"talk 3-5pm", .title = u"talk", .start = "2025-12-10 15:00", .end = "2025-12-10 17:00", .flags = "t"},
        // The second time's half of the day would put the start after the end: the start takes the other.
        Row{.in = u"lunch 11-1pm", .title = u"lunch", .start = "2025-12-10 11:00", .end = "2025-12-10 13:00", .flags = "t"},
        Row{.in = u"class 9-11am", .title = u"class", .start = "2025-12-11 09:00", .end = "2025-12-11 11:00", .flags = "dt"},
        Row{.in = u"sync 1:30-3pm", .title = u"sync", .start = "2025-12-10 13:30", .end = "2025-12-10 15:00", .flags = "t"},
        // A bare number joined to nothing stays.
        Row{.in = u"room 3 - tidy", .title = u"room 3 - tidy", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"}));

// ---- ranges written with a bare number: they start at their first number and end at their second; a meal
// or a part of the day places bare hours, and beside a day they read as bare hours read
INSTANTIATE_TEST_SUITE_P(
    Ranges, EnglishSentences,
    ::testing::Values(
        Row{.in = u"Interview 11-11:45 Friday", .title = u"Interview", .start = "2025-12-12 11:00", .end = "2025-12-12 11:45", .flags = "dt"},
        Row{.in = u"Team sync 3-3:30", .title = u"Team sync", .start = "2025-12-10 15:00", .end = "2025-12-10 15:30", .flags = "t"},
        Row{.in = u"Meeting 1pm-3", .title = u"Meeting", .start = "2025-12-10 13:00", .end = "2025-12-10 15:00", .flags = "t"},
        Row{.in = u"Training 1pm until 5pm Friday", .title = u"Training", .start = "2025-12-12 13:00", .end = "2025-12-12 17:00", .flags = "dt"},
        Row{.in = u"Lunch 12-1", .title = u"Lunch", .start = "2025-12-10 12:00", .end = "2025-12-10 13:00", .flags = "t"},
        Row{.in = u"Dinner 7-9 Saturday", .title = u"Dinner", .start = "2025-12-13 19:00", .end = "2025-12-13 21:00", .flags = "dt"},
        Row{.in = u"Dinner at 7 until 9 tomorrow", .title = u"Dinner", .start = "2025-12-11 19:00", .end = "2025-12-11 21:00", .flags = "dt"},
        Row{.in = u"Coffee with Ken 3-4 tomorrow", .title = u"Coffee with Ken", .start = "2025-12-11 15:00", .end = "2025-12-11 16:00", .flags = "dt"},
        Row{.in = u"Dentist 2-3 Friday", .title = u"Dentist", .start = "2025-12-12 14:00", .end = "2025-12-12 15:00", .flags = "dt"},
        Row{.in = u"Interview 2-2:45 Friday", .title = u"Interview", .start = "2025-12-12 14:00", .end = "2025-12-12 14:45", .flags = "dt"},
        Row{.in = u"Evening shift 3-11 Monday", .title = u"Evening shift", .start = "2025-12-15 15:00", .end = "2025-12-15 23:00", .flags = "dt"},
        Row{.in = u"Shift 9-5 Monday", .title = u"Shift", .start = "2025-12-15 09:00", .end = "2025-12-15 17:00", .flags = "dt"},
        Row{.in = u"Lunch 11:30-1 Friday", .title = u"Lunch", .start = "2025-12-12 11:30", .end = "2025-12-12 13:00", .flags = "dt"},
        Row{.in = u"Call 3—3:30pm", .title = u"Call", .start = "2025-12-10 15:00", .end = "2025-12-10 15:30", .flags = "t"},
        Row{.in = u"Workshop Monday 9-5", .title = u"Workshop", .start = "2025-12-15 09:00", .end = "2025-12-15 17:00", .flags = "dt"},
        // Numbers that count or label things, a score and a date stay; a range with nothing beside it ends the
        // sentence as the time of a call.
        Row{.in = u"Read chapters 3-5 tomorrow", .title = u"Read chapters 3-5", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "d"},
        Row{.in = u"Room 3-4 tomorrow", .title = u"Room 3-4", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "d"},
        Row{.in = u"Won 3-1 Saturday", .title = u"Won 3-1", .start = "2025-12-13 10:00", .end = "2025-12-13 11:00", .flags = "d"},
        Row{.in = u"Trip May 3-4", .title = u"Trip -4", .start = "2026-05-03 10:00", .end = "2026-05-03 11:00", .flags = "d"},
        Row{.in = u"Call 3-4", .title = u"Call", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t"},
        Row{.in = u"Bring 2-3 snacks", .title = u"Bring 2-3 snacks", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"}));

// ---- repeat words
INSTANTIATE_TEST_SUITE_P(
    Repeats, EnglishSentences,
    ::testing::Values(
        Row{.in = u"every week review", .title = u"review", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::weekly},
        Row{.in = u"rent every month", .title = u"rent", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::monthly},
        Row{.in = u"birthday every year", .title = u"birthday", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::yearly},
        Row{.in = u"1on1 every other week", .title = u"1on1", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::biweekly},
        Row{.in = u"every other tuesday 1on1",
            .title = u"1on1",
            .start = "2025-12-16 10:00",
            .end = "2025-12-16 11:00",
            .flags = "d",
            .rule = Rule::biweekly},
        Row{.in = u"standup every weekday 9:30am",
            .title = u"standup",
            .start = "2025-12-11 09:30",
            .end = "2025-12-11 10:30",
            .flags = "dt",
            .rule = Rule::weekdays},
        // This month's second Tuesday (9 December) has passed.
        Row{.in = u"review the second Tuesday of every month",
            .title = u"review",
            .start = "2026-01-13 10:00",
            .end = "2026-01-13 11:00",
            .flags = "d",
            .rule = Rule::monthlyNthWeekday},
        Row{.in = u"drinks the last Friday of every month 7pm",
            .title = u"drinks",
            .start = "2025-12-26 19:00",
            .end = "2025-12-26 20:00",
            .flags = "dt",
            .rule = Rule::monthlyNthWeekday},
        Row{.in = u"every weekend cleanup", .title = u"every weekend cleanup", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"}));

// ---- parts of the day: beside a clock time, across a day word, after a day alone, or naming the event
INSTANTIATE_TEST_SUITE_P(
    PartsOfTheDay, EnglishSentences,
    ::testing::Values(
        // Heading the title's words, it stays in the title and places the hour typed after it.
        Row{.in = u"Evening class at 7 Monday", .title = u"Evening class", .start = "2025-12-15 19:00", .end = "2025-12-15 20:00", .flags = "dt"},
        Row{.in = u"Afternoon tea Saturday at 3", .title = u"Afternoon tea", .start = "2025-12-13 15:00", .end = "2025-12-13 16:00", .flags = "dt"},
        Row{.in = u"Morning coffee at 9 tomorrow", .title = u"Morning coffee", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt"},
        Row{.in = u"Night shift at 10", .title = u"Night shift", .start = "2025-12-10 22:00", .end = "2025-12-10 23:00", .flags = "t"},
        Row{.in = u"Good Morning America interview Thursday at 7", .title = u"Good Morning America interview", .start = "2025-12-11 07:00", .end = "2025-12-11 08:00", .flags = "dt"},
        // After a word it names, the part of the day stays in the title and still reads the clock time.
        Row{.in = u"Game night at 8", .title = u"Game night", .start = "2025-12-10 20:00", .end = "2025-12-10 21:00", .flags = "t"},
        Row{.in = u"Movie night at 7:30", .title = u"Movie night", .start = "2025-12-10 19:30", .end = "2025-12-10 20:30", .flags = "t"},
        Row{.in = u"Trivia night 8pm", .title = u"Trivia night", .start = "2025-12-10 20:00", .end = "2025-12-10 21:00", .flags = "t"},
        Row{.in = u"Parents evening at 6:30", .title = u"Parents evening", .start = "2025-12-10 18:30", .end = "2025-12-10 19:30", .flags = "t"},
        Row{.in = u"Poker night at 9 Friday", .title = u"Poker night", .start = "2025-12-12 21:00", .end = "2025-12-12 22:00", .flags = "dt"},
        Row{.in = u"Poker night Friday at 9", .title = u"Poker night", .start = "2025-12-12 21:00", .end = "2025-12-12 22:00", .flags = "dt"},
        // Ending the title's words, it places a range of bare hours as it places "at 8".
        Row{.in = u"Game night 7-10 Friday", .title = u"Game night", .start = "2025-12-12 19:00", .end = "2025-12-12 22:00", .flags = "dt"},
        Row{.in = u"Quiz night 8-10 tomorrow", .title = u"Quiz night", .start = "2025-12-11 20:00", .end = "2025-12-11 22:00", .flags = "dt"},
        Row{.in = u"Parents' evening 6-8 Thursday", .title = u"Parents' evening", .start = "2025-12-11 18:00", .end = "2025-12-11 20:00", .flags = "dt"},
        Row{.in = u"Walk the dog every evening 7pm", .title = u"Walk the dog every evening", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "t"},
        Row{.in = u"Board game night at 7 tonight", .title = u"Board game night", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "dt"},
        // ... and before one: a night shift.
        Row{.in = u"10pm night shift", .title = u"night shift", .start = "2025-12-10 22:00", .end = "2025-12-10 23:00", .flags = "t"},
        Row{.in = u"night shift 10pm", .title = u"night shift", .start = "2025-12-10 22:00", .end = "2025-12-10 23:00", .flags = "t"},
        Row{.in = u"Good night call", .title = u"Good night call", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"Date night tomorrow", .title = u"Date night", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "d"},
        // A day word between the clock time and its part of the day stays the day.
        Row{.in = u"Dinner at 7:30 tomorrow night", .title = u"Dinner", .start = "2025-12-11 19:30", .end = "2025-12-11 20:30", .flags = "dt"},
        Row{.in = u"Movie at 9:30 Friday night", .title = u"Movie", .start = "2025-12-12 21:30", .end = "2025-12-12 22:30", .flags = "dt"},
        Row{.in = u"Dinner 7:30 Saturday night", .title = u"Dinner", .start = "2025-12-13 19:30", .end = "2025-12-13 20:30", .flags = "dt"},
        Row{.in = u"Dinner at 8 tomorrow night", .title = u"Dinner", .start = "2025-12-11 20:00", .end = "2025-12-11 21:00", .flags = "dt"},
        Row{.in = u"Call at 9 tomorrow evening", .title = u"Call", .start = "2025-12-11 21:00", .end = "2025-12-11 22:00", .flags = "dt"},
        Row{.in = u"Dinner at 7 on Friday night", .title = u"Dinner", .start = "2025-12-12 19:00", .end = "2025-12-12 20:00", .flags = "dt"},
        Row{.in = u"Breakfast at 7 tomorrow morning", .title = u"Breakfast", .start = "2025-12-11 07:00", .end = "2025-12-11 08:00", .flags = "dt"},
        Row{.in = u"Call at 7:30 tomorrow", .title = u"Call", .start = "2025-12-11 07:30", .end = "2025-12-11 08:30", .flags = "dt"},
        // A day and a part of the day with no clock time leave the title and name no clock time: the event
        // starts at the part's hour, a morning at 10 as a day alone, an afternoon at 13, an evening or a night
        // at 19; on today, once that hour has come, at the next whole hour.
        Row{.in = u"Call grandma Sunday evening", .title = u"Call grandma", .start = "2025-12-14 19:00", .end = "2025-12-14 20:00", .flags = "d"},
        Row{.in = u"Party tomorrow night", .title = u"Party", .start = "2025-12-11 19:00", .end = "2025-12-11 20:00", .flags = "d"},
        Row{.in = u"Dinner tomorrow evening", .title = u"Dinner", .start = "2025-12-11 19:00", .end = "2025-12-11 20:00", .flags = "d"},
        Row{.in = u"Run tomorrow morning", .title = u"Run", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "d"},
        Row{.in = u"Vet appointment Monday morning", .title = u"Vet appointment", .start = "2025-12-15 10:00", .end = "2025-12-15 11:00", .flags = "d"},
        Row{.in = u"Drinks Friday night", .title = u"Drinks", .start = "2025-12-12 19:00", .end = "2025-12-12 20:00", .flags = "d"},
        Row{.in = u"Dentist tomorrow afternoon", .title = u"Dentist", .start = "2025-12-11 13:00", .end = "2025-12-11 14:00", .flags = "d"},
        Row{.in = u"Pick up Friday afternoon", .title = u"Pick up", .start = "2025-12-12 13:00", .end = "2025-12-12 14:00", .flags = "d"},
        Row{.in = u"Coffee this afternoon", .title = u"Coffee", .start = "2025-12-10 13:00", .end = "2025-12-10 14:00", .flags = "d"},
        Row{.in = u"Pick up today afternoon", .title = u"Pick up", .start = "2025-12-10 16:00", .end = "2025-12-10 17:00", .flags = "d", .now = "2025-12-10 15:20"},
        Row{.in = u"Drinks Wednesday night", .title = u"Drinks", .start = "2025-12-10 22:00", .end = "2025-12-10 23:00", .flags = "d", .now = "2025-12-10 21:30"},
        // ... and with a clock time apart from them, the part of the day places it and leaves the title.
        Row{.in = u"Friday evening drinks at 6", .title = u"drinks", .start = "2025-12-12 18:00", .end = "2025-12-12 19:00", .flags = "dt"},
        Row{.in = u"Tomorrow night party at 9", .title = u"party", .start = "2025-12-11 21:00", .end = "2025-12-11 22:00", .flags = "dt"},
        Row{.in = u"Tomorrow evening call at 6:30", .title = u"call", .start = "2025-12-11 18:30", .end = "2025-12-11 19:30", .flags = "dt"},
        Row{.in = u"Friday morning run at 6", .title = u"run", .start = "2025-12-12 06:00", .end = "2025-12-12 07:00", .flags = "dt"},
        Row{.in = u"tonight dinner 8:30", .title = u"dinner", .start = "2025-12-10 20:30", .end = "2025-12-10 21:30", .flags = "dt"},
        Row{.in = u"Saturday night dinner at 7 for 2 hours", .title = u"dinner", .start = "2025-12-13 19:00", .end = "2025-12-13 21:00", .flags = "dt"},
        Row{.in = u"Saturday afternoon tennis at 2", .title = u"tennis", .start = "2025-12-13 14:00", .end = "2025-12-13 15:00", .flags = "dt"},
        Row{.in = u"Tomorrow afternoon dentist at 3:30", .title = u"dentist", .start = "2025-12-11 15:30", .end = "2025-12-11 16:30", .flags = "dt"},
        Row{.in = u"Friday afternoon review at 12", .title = u"review", .start = "2025-12-12 12:00", .end = "2025-12-12 13:00", .flags = "dt"},
        Row{.in = u"this afternoon dentist at 3", .title = u"dentist", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "dt"},
        Row{.in = u"Tomorrow morning dentist at 11:30", .title = u"dentist", .start = "2025-12-11 11:30", .end = "2025-12-11 12:30", .flags = "dt"},
        // A span before its part of the day is in it, both ends, bare hours too, where its start lies in that
        // part; in an evening an end before the start is after midnight.
        Row{.in = u"Call 4:30-5:30 tonight", .title = u"Call", .start = "2025-12-10 16:30", .end = "2025-12-10 17:30", .flags = "dt"},
        Row{.in = u"Call 4-5 tonight", .title = u"Call", .start = "2025-12-10 16:00", .end = "2025-12-10 17:00", .flags = "dt"},
        Row{.in = u"Yoga 7-8 tonight", .title = u"Yoga", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "dt"},
        Row{.in = u"Dinner 6-8 tomorrow evening", .title = u"Dinner", .start = "2025-12-11 18:00", .end = "2025-12-11 20:00", .flags = "dt"},
        Row{.in = u"Call 4:30-5 tonight", .title = u"Call", .start = "2025-12-10 16:30", .end = "2025-12-10 17:00", .flags = "dt"},
        Row{.in = u"Party 9-1:30 tonight", .title = u"Party", .start = "2025-12-10 21:00", .end = "2025-12-11 01:30", .flags = "dt"},
        Row{.in = u"Shift 10-6 tomorrow night", .title = u"Shift", .start = "2025-12-11 22:00", .end = "2025-12-12 06:00", .flags = "dt"},
        Row{.in = u"Study 1-3 this afternoon", .title = u"Study", .start = "2025-12-10 13:00", .end = "2025-12-10 15:00", .flags = "dt"},
        // A bare hour right before a part of today is that hour in it, where it lies in it and counts nothing.
        Row{.in = u"Meeting 4 this afternoon", .title = u"Meeting", .start = "2025-12-10 16:00", .end = "2025-12-10 17:00", .flags = "dt"},
        Row{.in = u"Pick up Ana 5 this evening", .title = u"Pick up Ana", .start = "2025-12-10 17:00", .end = "2025-12-10 18:00", .flags = "dt"},
        Row{.in = u"Standup 9 this morning", .title = u"Standup", .start = "2025-12-10 09:00", .end = "2025-12-10 10:00", .flags = "dt"},
        Row{.in = u"Call 8 tonight", .title = u"Call", .start = "2025-12-10 20:00", .end = "2025-12-10 21:00", .flags = "dt"},
        Row{.in = u"Table for 6 tonight", .title = u"Table for 6", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "d"},
        Row{.in = u"Read chapter 7 tonight", .title = u"Read chapter 7", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "d"},
        Row{.in = u"Buy 2 this evening", .title = u"Buy 2", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "d"},
        // ... but numbers before an evening that is not evening count things.
        Row{.in = u"Read chapters 3-5 tonight", .title = u"Read chapters 3-5", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "d"},
        Row{.in = u"Score 3-1 tonight", .title = u"Score 3-1", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "d"},
        Row{.in = u"Call 4:30-5:30 this evening", .title = u"Call", .start = "2025-12-10 16:30", .end = "2025-12-10 17:30", .flags = "dt"},
        Row{.in = u"Party 9-11:30 tonight", .title = u"Party", .start = "2025-12-10 21:00", .end = "2025-12-10 23:30", .flags = "dt"},
        Row{.in = u"Drinks 5 to 7pm tonight", .title = u"Drinks", .start = "2025-12-10 17:00", .end = "2025-12-10 19:00", .flags = "dt"},
        Row{.in = u"Gym 6:30-7:30 tomorrow morning", .title = u"Gym", .start = "2025-12-11 06:30", .end = "2025-12-11 07:30", .flags = "dt"},
        // A meal names the event, and places a bare hour in its part of the day; a time of its own, or after
        // 12, reads as written.
        Row{.in = u"Dinner at 7", .title = u"Dinner", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "t"},
        Row{.in = u"Dinner at 7:30 tomorrow", .title = u"Dinner", .start = "2025-12-11 19:30", .end = "2025-12-11 20:30", .flags = "dt"},
        Row{.in = u"Lunch with Sam at 1 Friday", .title = u"Lunch with Sam", .start = "2025-12-12 13:00", .end = "2025-12-12 14:00", .flags = "dt"},
        Row{.in = u"Lunch at 11:30", .title = u"Lunch", .start = "2025-12-10 11:30", .end = "2025-12-10 12:30", .flags = "t"},
        Row{.in = u"Team lunch at 12 Friday", .title = u"Team lunch", .start = "2025-12-12 12:00", .end = "2025-12-12 13:00", .flags = "dt"},
        Row{.in = u"Supper at 6", .title = u"Supper", .start = "2025-12-10 18:00", .end = "2025-12-10 19:00", .flags = "t"},
        Row{.in = u"Breakfast at 8 Saturday", .title = u"Breakfast", .start = "2025-12-13 08:00", .end = "2025-12-13 09:00", .flags = "dt"},
        Row{.in = u"Dinner at 7am", .title = u"Dinner", .start = "2025-12-11 07:00", .end = "2025-12-11 08:00", .flags = "dt"},
        Row{.in = u"Dinner with Ken 19:30", .title = u"Dinner with Ken", .start = "2025-12-10 19:30", .end = "2025-12-10 20:30", .flags = "t"},
        // ... but a number that begins a place's name is no hour: a name after it where only a meal would place
        // it, a street after it, or a name glued to it.
        Row{.in = u"Dinner at 10 Downing Street", .title = u"Dinner", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .location = u"10 Downing Street"},
        Row{.in = u"Dinner at 5 Guys", .title = u"Dinner", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .location = u"5 Guys"},
        Row{.in = u"Lunch at 7-Eleven", .title = u"Lunch", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .location = u"7-Eleven"},
        Row{.in = u"Friday evening drinks at 6 Oak Street", .title = u"drinks", .start = "2025-12-12 19:00", .end = "2025-12-12 20:00", .flags = "d", .location = u"6 Oak Street"},
        // A part of the day places the hour after "at" before a name, and a span after "at".
        Row{.in = u"Friday evening drinks at 6 Tom's place", .title = u"drinks Tom's place", .start = "2025-12-12 18:00", .end = "2025-12-12 19:00", .flags = "dt"},
        Row{.in = u"Tonight drinks at 6 The Crown", .title = u"drinks The Crown", .start = "2025-12-10 18:00", .end = "2025-12-10 19:00", .flags = "dt"},
        Row{.in = u"Friday night drinks at 6 Joe's bar", .title = u"drinks Joe's bar", .start = "2025-12-12 18:00", .end = "2025-12-12 19:00", .flags = "dt"},
        Row{.in = u"Saturday night dinner at 7 Luigi's", .title = u"dinner Luigi's", .start = "2025-12-13 19:00", .end = "2025-12-13 20:00", .flags = "dt"},
        Row{.in = u"Friday evening drinks at 6-8", .title = u"drinks", .start = "2025-12-12 18:00", .end = "2025-12-12 20:00", .flags = "dt"},
        Row{.in = u"Tomorrow night party at 9-11", .title = u"party", .start = "2025-12-11 21:00", .end = "2025-12-11 23:00", .flags = "dt"},
        // A gathering places the hour in the evening as dinner does, unless a daytime meal stands beside it or
        // a task is done for it.
        Row{.in = u"Drinks at 6", .title = u"Drinks", .start = "2025-12-10 18:00", .end = "2025-12-10 19:00", .flags = "t"},
        Row{.in = u"Party at 8 Saturday", .title = u"Party", .start = "2025-12-13 20:00", .end = "2025-12-13 21:00", .flags = "dt"},
        Row{.in = u"Party lunch at 11", .title = u"Party lunch", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "t"},
        Row{.in = u"Party planning at 10 Friday", .title = u"Party planning", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "dt"},
        // "at" and an hour with nothing that places it: a bare hour, unless a name or a street follows it.
        Row{.in = u"Meeting at 3 tomorrow", .title = u"Meeting", .start = "2025-12-11 15:00", .end = "2025-12-11 16:00", .flags = "dt"},
        Row{.in = u"Interview at 2 on Tuesday", .title = u"Interview", .start = "2025-12-16 14:00", .end = "2025-12-16 15:00", .flags = "dt"},
        Row{.in = u"Standup at 9 Monday", .title = u"Standup", .start = "2025-12-15 09:00", .end = "2025-12-15 10:00", .flags = "dt"},
        Row{.in = u"Pick up kids at 3:15", .title = u"Pick up kids", .start = "2025-12-10 15:15", .end = "2025-12-10 16:15", .flags = "t"},
        Row{.in = u"Review at 4-5 Friday", .title = u"Review", .start = "2025-12-12 16:00", .end = "2025-12-12 17:00", .flags = "dt"},
        Row{.in = u"Meet at 3 Kings Road", .title = u"Meet", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .location = u"3 Kings Road"},
        Row{.in = u"Meet at 3 Starbucks", .title = u"Meet", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .location = u"3 Starbucks"},
        // A number that labels something is no hour, before "tonight" too; "until" goes with the time.
        Row{.in = u"Watch episode 8 tonight", .title = u"Watch episode 8", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "d"},
        Row{.in = u"Top 10 tonight", .title = u"Top 10", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "d"},
        Row{.in = u"Study group until 9 tonight", .title = u"Study group", .start = "2025-12-10 21:00", .end = "2025-12-10 22:00", .flags = "dt"},
        // "tonight" alone is the evening, and never before now: typed later, the next whole hour. It names
        // the day but no clock time.
        Row{.in = u"Call mom tonight", .title = u"Call mom", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "d", .now = "2025-12-10 18:59"},
        Row{.in = u"Call mom tonight", .title = u"Call mom", .start = "2025-12-10 23:00", .end = "2025-12-11 00:00", .flags = "d", .now = "2025-12-10 22:00"},
        Row{.in = u"Dinner this evening", .title = u"Dinner", .start = "2025-12-10 20:00", .end = "2025-12-10 21:00", .flags = "d", .now = "2025-12-10 19:00"},
        Row{.in = u"Call mom tonight", .title = u"Call mom", .start = "2025-12-11 00:00", .end = "2025-12-11 01:00", .flags = "d", .now = "2025-12-10 23:10"}));

// ---- a bare hour is the next time the clock shows it that the words allow: the late night and the early
// morning keep a small one as written, an evening out puts 6 to 11 in the evening, a morning over today is this
// evening's, "tonight" puts 1 to 4 after midnight; labels and counts stay words, and a whole hour between an
// event and a day is its hour
INSTANTIATE_TEST_SUITE_P(
    BareHours, EnglishSentences,
    ::testing::Values(
        Row{.in = u"Late night radio at 1", .title = u"Late night radio", .start = "2025-12-11 01:00", .end = "2025-12-11 02:00", .flags = "dt"},
        Row{.in = u"Alarm 5:30", .title = u"Alarm", .start = "2025-12-11 05:30", .end = "2025-12-11 06:30", .flags = "dt"},
        Row{.in = u"Alarm at 4:30 tomorrow", .title = u"Alarm", .start = "2025-12-11 04:30", .end = "2025-12-11 05:30", .flags = "dt"},
        Row{.in = u"Wake up at 5", .title = u"Wake up", .start = "2025-12-11 05:00", .end = "2025-12-11 06:00", .flags = "dt"},
        Row{.in = u"Early shift at 5 Saturday", .title = u"Early shift", .start = "2025-12-13 05:00", .end = "2025-12-13 06:00", .flags = "dt"},
        Row{.in = u"Early flight at 5 tomorrow", .title = u"Early flight", .start = "2025-12-11 05:00", .end = "2025-12-11 06:00", .flags = "dt"},
        Row{.in = u"Sunrise hike at 5", .title = u"Sunrise hike", .start = "2025-12-11 05:00", .end = "2025-12-11 06:00", .flags = "dt"},
        Row{.in = u"Fire alarm drill at 2", .title = u"Fire alarm drill", .start = "2025-12-10 14:00", .end = "2025-12-10 15:00", .flags = "t"},
        Row{.in = u"Book club at 7", .title = u"Book club", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "t"},
        Row{.in = u"Concert at 8 Friday", .title = u"Concert", .start = "2025-12-12 20:00", .end = "2025-12-12 21:00", .flags = "dt"},
        Row{.in = u"Karaoke at 9 Saturday", .title = u"Karaoke", .start = "2025-12-13 21:00", .end = "2025-12-13 22:00", .flags = "dt"},
        Row{.in = u"Potluck at 6 Sunday", .title = u"Potluck", .start = "2025-12-14 18:00", .end = "2025-12-14 19:00", .flags = "dt"},
        Row{.in = u"Pick up kids at 6", .title = u"Pick up kids", .start = "2025-12-10 18:00", .end = "2025-12-10 19:00", .flags = "t"},
        Row{.in = u"Call mom at 7", .title = u"Call mom", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "t", .now = "2025-12-10 10:18"},
        Row{.in = u"Call mom at 7", .title = u"Call mom", .start = "2025-12-11 07:00", .end = "2025-12-11 08:00", .flags = "dt", .now = "2025-12-10 20:30"},
        Row{.in = u"Call mom at 7 tomorrow", .title = u"Call mom", .start = "2025-12-11 07:00", .end = "2025-12-11 08:00", .flags = "dt"},
        Row{.in = u"Call at 6", .title = u"Call", .start = "2025-12-10 18:00", .end = "2025-12-10 19:00", .flags = "t", .now = "2025-12-10 17:30"},
        Row{.in = u"Standup at 9", .title = u"Standup", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt", .now = "2025-12-10 22:00"},
        Row{.in = u"Call at 2 tonight", .title = u"Call", .start = "2025-12-11 02:00", .end = "2025-12-11 03:00", .flags = "dt"},
        Row{.in = u"Bed at 1 tonight", .title = u"Bed", .start = "2025-12-11 01:00", .end = "2025-12-11 02:00", .flags = "dt", .now = "2025-12-10 21:00"},
        Row{.in = u"Call at 12 tonight", .title = u"Call", .start = "2025-12-11 00:00", .end = "2025-12-11 01:00", .flags = "dt"},
        Row{.in = u"Drinks at 5 tonight", .title = u"Drinks", .start = "2025-12-10 17:00", .end = "2025-12-10 18:00", .flags = "dt"},
        Row{.in = u"Lecture 3 this afternoon", .title = u"Lecture 3", .start = "2025-12-10 13:00", .end = "2025-12-10 14:00", .flags = "d"},
        Row{.in = u"Platform 9 tonight", .title = u"Platform 9", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "d"},
        Row{.in = u"Dinner 7 Saturday", .title = u"Dinner", .start = "2025-12-13 19:00", .end = "2025-12-13 20:00", .flags = "dt"},
        Row{.in = u"Drinks 6 Friday", .title = u"Drinks", .start = "2025-12-12 18:00", .end = "2025-12-12 19:00", .flags = "dt"},
        Row{.in = u"Game night 7 Friday", .title = u"Game night", .start = "2025-12-12 19:00", .end = "2025-12-12 20:00", .flags = "dt"},
        Row{.in = u"Lunch 1 Friday", .title = u"Lunch", .start = "2025-12-12 13:00", .end = "2025-12-12 14:00", .flags = "dt"},
        Row{.in = u"Coffee 3 tomorrow", .title = u"Coffee", .start = "2025-12-11 15:00", .end = "2025-12-11 16:00", .flags = "dt"},
        Row{.in = u"Breakfast 8 tomorrow", .title = u"Breakfast", .start = "2025-12-11 08:00", .end = "2025-12-11 09:00", .flags = "dt"},
        Row{.in = u"Table for 4 Saturday", .title = u"Table for 4", .start = "2025-12-13 10:00", .end = "2025-12-13 11:00", .flags = "d"},
        Row{.in = u"Party for 8 Saturday", .title = u"Party for 8", .start = "2025-12-13 10:00", .end = "2025-12-13 11:00", .flags = "d"},
        Row{.in = u"Room 7 Friday", .title = u"Room 7", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "d"},
        Row{.in = u"Top 10 Friday", .title = u"Top 10", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "d"},
        Row{.in = u"Sprint 3 Friday", .title = u"Sprint 3", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "d"},
        Row{.in = u"Meeting from 1 to 2 tomorrow", .title = u"Meeting", .start = "2025-12-11 13:00", .end = "2025-12-11 14:00", .flags = "dt"},
        Row{.in = u"Call 3-4 with Ken tomorrow", .title = u"Call with Ken", .start = "2025-12-11 15:00", .end = "2025-12-11 16:00", .flags = "dt"},
        Row{.in = u"Meeting 2-3 in room B Friday", .title = u"Meeting in room B", .start = "2025-12-12 14:00", .end = "2025-12-12 15:00", .flags = "dt"},
        Row{.in = u"Bring 2-3 snacks Friday", .title = u"Bring 2-3 snacks", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "d"},
        Row{.in = u"Office hours 3-5 Friday", .title = u"Office hours", .start = "2025-12-12 15:00", .end = "2025-12-12 17:00", .flags = "dt"},
        Row{.in = u"Submit report by 5 Friday", .title = u"Submit report", .start = "2025-12-12 17:00", .end = "2025-12-12 18:00", .flags = "dt"},
        // A gathering is the evening's only where it is the event, and a children's is by day.
        Row{.in = u"Party venue booking at 11", .title = u"Party venue booking", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "t"},
        Row{.in = u"Kids birthday party at 10 Saturday", .title = u"Kids birthday party", .start = "2025-12-13 10:00", .end = "2025-12-13 11:00", .flags = "dt"},
        Row{.in = u"Birthday party at 8 Saturday", .title = u"Birthday party", .start = "2025-12-13 20:00", .end = "2025-12-13 21:00", .flags = "dt"},
        Row{.in = u"Brunch party at 11 Sunday", .title = u"Brunch party", .start = "2025-12-14 11:00", .end = "2025-12-14 12:00", .flags = "dt"}));

// ---- alerts
INSTANTIATE_TEST_SUITE_P(
    Alerts, EnglishSentences,
    ::testing::Values(
        Row{.in = u"standup remind me 30 min before", .title = u"standup", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = QList<qint64>{30}},
        Row{.in = u"call 30 minutes before", .title = u"call", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = QList<qint64>{30}},
        // Taken as an alert, "2 hours" is no length.
        Row{.in = u"sync 3pm 2 hours before", .title = u"sync", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t", .alerts = QList<qint64>{120}},
        Row{.in = u"flight a day before", .title = u"flight", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = QList<qint64>{1440}},
        Row{.in = u"sync at start", .title = u"sync", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = QList<qint64>{0}},
        Row{.in = u"demo no alert", .title = u"demo", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = QList<qint64>{}}));

// ---- places after "at"
INSTANTIATE_TEST_SUITE_P(
    Places, EnglishSentences,
    ::testing::Values(
        Row{.in = u"lunch at the office", .title = u"lunch", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .location = u"the office"},
        Row{.in = u"drinks at Bar Hopper tomorrow at 8pm",
            .title = u"drinks",
            .start = "2025-12-11 20:00",
            .end = "2025-12-11 21:00",
            .flags = "dt",
            .location = u"Bar Hopper"},
        Row{.in = u"review at the office on Dec 22",
            .title = u"review",
            .start = "2025-12-22 10:00",
            .end = "2025-12-22 11:00",
            .flags = "d",
            .location = u"the office"},
        Row{.in = u"sync at HQ zoom", .title = u"sync", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "z", .location = u"HQ"},
        Row{.in = u"lunch at noon with Ken", .title = u"lunch with Ken", .start = "2025-12-10 12:00", .end = "2025-12-10 13:00", .flags = "t"},
        Row{.in = u"coffee at Blue Bottle, bring notes", .title = u"coffee , bring notes", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .location = u"Blue Bottle"},
        // Not places: nothing after "at", an hour alone, "@" first.
        Row{.in = u"Look at", .title = u"Look at", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"call at 3", .title = u"call", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t"},
        Row{.in = u"meet at the lobby @Shibuya", .title = u"meet at the lobby", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .location = u"Shibuya"},
        // A full stop after a title or an initial abbreviates it; the place goes on.
        Row{.in = u"Appointment at 10:30 at Dr. Smith's office",
            .title = u"Appointment",
            .start = "2025-12-10 10:30",
            .end = "2025-12-10 11:30",
            .flags = "t",
            .location = u"Dr. Smith's office"},
        Row{.in = u"Parents' evening Tuesday 6pm to 8pm at St. Mary's School",
            .title = u"Parents' evening",
            .start = "2025-12-16 18:00",
            .end = "2025-12-16 20:00",
            .flags = "dt",
            .location = u"St. Mary's School"},
        Row{.in = u"Lunch at J. Smith's deli", .title = u"Lunch", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .location = u"J. Smith's deli"},
        // Where it ends a sentence, it ends the place.
        Row{.in = u"Meet at HQ. Bring the deck", .title = u"Meet . Bring the deck", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .location = u"HQ"},
        Row{.in = u"Dinner at the pub. Bring cash", .title = u"Dinner . Bring cash", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .location = u"the pub"}));

// ---- commas where phrases were taken out
INSTANTIATE_TEST_SUITE_P(
    Commas, EnglishSentences,
    ::testing::Values(
        Row{.in = u"Renew passport, remind me 2 days before, June 10",
            .title = u"Renew passport",
            .start = "2026-06-10 10:00",
            .end = "2026-06-10 11:00",
            .flags = "d",
            .alerts = QList<qint64>{2880}},
        Row{.in = u"Tomorrow, 9am, standup", .title = u"standup", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt"},
        Row{.in = u"Call Ken, tomorrow 3pm, about the budget",
            .title = u"Call Ken, about the budget",
            .start = "2025-12-11 15:00",
            .end = "2025-12-11 16:00",
            .flags = "dt"},
        // Commas that no removal left stay, and so does the Japanese comma.
        Row{.in = u"Dear team,", .title = u"Dear team,", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"a,, b 3pm", .title = u"a,, b", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t"},
        Row{.in = u"会議、明日、資料", .title = u"会議、 、資料", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "d"}));

// ---- words that must stay, and the joining words of the title
INSTANTIATE_TEST_SUITE_P(
    WholeWordsOnly, EnglishSentences,
    ::testing::Values(
        Row{.in = u"Friedman review", .title = u"Friedman review", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"satisfied customers", .title = u"satisfied customers", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"afternoon tea", .title = u"afternoon tea", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"Decide on budget", .title = u"Decide on budget", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"Sunny walk with Monique", .title = u"Sunny walk with Monique", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"Bring hat", .title = u"Bring hat", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"ah right 3pm", .title = u"ah right", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t"},
        Row{.in = u"Check in", .title = u"Check in", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        // A joining word goes only with a phrase that has none of its own, and a hyphen makes it part of a word.
        Row{.in = u"Check in at 3pm", .title = u"Check in", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t"},
        Row{.in = u"Check in at the Hilton", .title = u"Check in", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .location = u"the Hilton"},
        Row{.in = u"Sign in in 2 hours", .title = u"Sign in", .start = "2025-12-10 12:00", .end = "2025-12-10 13:00", .flags = "t"},
        Row{.in = u"Check-in at hotel 3pm", .title = u"Check-in", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t", .location = u"hotel"},
        Row{.in = u"Check-in tomorrow", .title = u"Check-in", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "d"},
        Row{.in = u"Dentist tomorrow at 3pm", .title = u"Dentist", .start = "2025-12-11 15:00", .end = "2025-12-11 16:00", .flags = "dt"},
        Row{.in = u"tomorrow for lunch", .title = u"lunch", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "d"}));

// ---- Japanese and English in one sentence
INSTANTIATE_TEST_SUITE_P(
    Mixed, EnglishSentences,
    ::testing::Values(
        Row{.in = u"明日 lunch with Ken 12時", .title = u"lunch with Ken", .start = "2025-12-11 12:00", .end = "2025-12-11 13:00", .flags = "dt"},
        Row{.in = u"next friday 15時 打ち合わせ", .title = u"打ち合わせ", .start = "2025-12-19 15:00", .end = "2025-12-19 16:00", .flags = "dt"},
        Row{.in = u"Fridayに会議", .title = u"会議", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "d"},
        Row{.in = u"金曜 review at 渋谷", .title = u"review", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "d", .location = u"渋谷"}));

// clang-format on

}  // namespace

}  // namespace natural_language_english_test
