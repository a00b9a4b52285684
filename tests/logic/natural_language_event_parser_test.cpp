// Whole sentences through the parser, each with the whole expected result. Unless a row says otherwise
// it is Wednesday 10 December 2025, 10:00 in Tokyo, weeks start on Monday and events last an hour.
#include "logic/natural_language_event_parser.h"
#include "logic/natural_language_patterns.h"
#include "logic/sentence_rows.h"

#include <QRandomGenerator>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace natural_language_event_parser_test {

namespace {

using namespace SentenceRows;

class Sentences : public ::testing::TestWithParam<Row> {};

TEST_P(Sentences, GiveTheWholeEvent) {
    const Row& row = GetParam();
    const ParsedEvent actual = parseRow(row);
    EXPECT_EQ(actual, expected(row)) << "got      " << describe(actual, row.zone) << "\nexpected "
                                     << describe(expected(row), row.zone);
}

const QList<qint64> kNoAlert{};

// One row a line where it fits: the table reads as a table.
// clang-format off

// ---- the entry: all-day and Zoom words, start and end, the title clean-up
INSTANTIATE_TEST_SUITE_P(
    Entry, Sentences,
    ::testing::Values(
        Row{.in = u"終日 研修", .title = u"研修", .start = "2025-12-10 00:00", .end = "2025-12-10 00:00", .flags = "a"},
        Row{.in = u"１日中 研修", .title = u"研修", .start = "2025-12-10 00:00", .end = "2025-12-10 00:00", .flags = "a"},
        Row{.in = u"終日 研修 終日",
            .title = u"研修 終日",
            .start = "2025-12-10 00:00",
            .end = "2025-12-10 00:00",
            .flags = "a"},
        // The time words of an all-day text go, but place no time.
        Row{.in = u"終日 15時 研修", .title = u"研修", .start = "2025-12-10 00:00", .end = "2025-12-10 00:00", .flags = "a"},
        // Without a time: the next hour today, from 09:00 to 22:00; 10:00 on another day.
        Row{.in = u"研修", .title = u"研修", .start = "2025-12-10 09:00", .end = "2025-12-10 10:00", .now = "2025-12-10 08:30"},
        Row{.in = u"研修", .title = u"研修", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .now = "2025-12-10 14:10"},
        Row{.in = u"研修", .title = u"研修", .start = "2025-12-10 22:00", .end = "2025-12-10 23:00", .now = "2025-12-10 21:40"},
        Row{.in = u"研修", .title = u"研修", .start = "2025-12-10 22:00", .end = "2025-12-10 23:00", .now = "2025-12-10 23:10"},
        Row{.in = u"明日 研修", .title = u"研修", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "d"},
        // "Today" is the system clock's day, not the reference's.
        Row{.in = u"研修",
            .title = u"研修",
            .start = "2025-12-10 10:00",
            .end = "2025-12-10 11:00",
            .today = "2025-12-11 09:00"},
        Row{.in = u"研修 2時間",
            .title = u"研修",
            .start = "2025-12-11 10:00",
            .end = "2025-12-11 12:00",
            .flags = "dt",
            .now = "2025-12-10 14:00"},
        Row{.in = u"研修", .title = u"研修", .start = "2025-12-10 11:00", .end = "2025-12-10 11:05", .duration = 0},
        Row{.in = u"研修", .title = u"研修", .start = "2025-12-10 11:00", .end = "2025-12-10 11:05", .duration = 3},
        Row{.in = u"15時 打ち合わせ",
            .title = u"打ち合わせ",
            .start = "2025-12-11 15:00",
            .end = "2025-12-11 16:00",
            .flags = "dt",
            .now = "2025-12-10 16:00"},
        Row{.in = u"15時 打ち合わせ",
            .title = u"打ち合わせ",
            .start = "2025-12-10 15:00",
            .end = "2025-12-10 16:00",
            .flags = "t",
            .now = "2025-12-10 14:00"},
        Row{.in = u"15時 打ち合わせ",
            .title = u"打ち合わせ",
            .start = "2025-12-11 15:00",
            .end = "2025-12-11 16:00",
            .flags = "dt",
            .now = "2025-12-10 15:00"},
        // An explicit date is never moved.
        Row{.in = u"昨日 15時", .start = "2025-12-09 15:00", .end = "2025-12-09 16:00", .flags = "dt"},
        Row{.in = u"22時〜1時 飲み会", .title = u"飲み会", .start = "2025-12-10 22:00", .end = "2025-12-11 01:00", .flags = "t"},
        Row{.in = u"22時〜22時 飲み会", .title = u"飲み会", .start = "2025-12-10 22:00", .end = "2025-12-11 22:00", .flags = "t"},
        Row{.in = u"zoomで打ち合わせ", .title = u"打ち合わせ", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "z"},
        Row{.in = u"ｚｏｏｍ会議", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "z"},
        // Full-width capitals match as the small ones do.
        Row{.in = u"ＺＯＯＭで面談 来週水曜 16時", .title = u"面談", .start = "2025-12-17 16:00", .end = "2025-12-17 17:00", .flags = "dtz"},
        Row{.in = u"Ｚｏｏｍ会議 14時", .start = "2025-12-10 14:00", .end = "2025-12-10 15:00", .flags = "tz"},
        Row{.in = u"ZOOM MTG 定例 zoom",
            .title = u"定例 zoom",
            .start = "2025-12-10 11:00",
            .end = "2025-12-10 12:00",
            .flags = "z"},
        // The clean-up strips particles that joined a removed phrase, never the kana of a word.
        Row{.in = u"明日に会議を15時", .title = u"会議", .start = "2025-12-11 15:00", .end = "2025-12-11 16:00", .flags = "dt"},
        Row{.in = u"10時から会議", .title = u"会議", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "dt"},
        Row{.in = u"明日、から 会議", .title = u"会議", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "d"},
        Row{.in = u"会議　　資料", .title = u"会議 資料", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"会議から", .title = u"会議から", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"でんわ", .title = u"でんわ", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"明日 でんわ", .title = u"でんわ", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "d"},
        Row{.in = u"明日にでんわ", .title = u"でんわ", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "d"},
        // Particles go from both ends until none is left that touched a removal.
        Row{.in = u"明日の15時に歯医者", .title = u"歯医者", .start = "2025-12-11 15:00", .end = "2025-12-11 16:00", .flags = "dt"},
        Row{.in = u"明日での打ち合わせ", .title = u"打ち合わせ", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "d"},
        Row{.in = u"15時からのミーティング",
            .title = u"ミーティング",
            .start = "2025-12-10 15:00",
            .end = "2025-12-10 16:00",
            .flags = "t"},
        Row{.in = u"", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"}));

// ---- dates (today is a Wednesday)
INSTANTIATE_TEST_SUITE_P(
    Dates, Sentences,
    ::testing::Values(
        Row{.in = u"来週月曜", .start = "2025-12-15 10:00", .end = "2025-12-15 11:00", .flags = "d"},
        Row{.in = u"来週日曜", .start = "2025-12-21 10:00", .end = "2025-12-21 11:00", .flags = "d"},
        Row{.in = u"来週日曜", .start = "2025-12-14 10:00", .end = "2025-12-14 11:00", .flags = "d", .mondayFirst = false},
        Row{.in = u"再来週水曜", .start = "2025-12-24 10:00", .end = "2025-12-24 11:00", .flags = "d"},
        Row{.in = u"今週月曜", .start = "2025-12-08 10:00", .end = "2025-12-08 11:00", .flags = "d"},
        Row{.in = u"今週金曜", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "d"},
        Row{.in = u"次の金曜", .start = "2025-12-19 10:00", .end = "2025-12-19 11:00", .flags = "d"},
        Row{.in = u"金曜", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "d"},
        Row{.in = u"水曜日", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "d"},
        Row{.in = u"来週の月曜", .start = "2025-12-15 10:00", .end = "2025-12-15 11:00", .flags = "d"},
        Row{.in = u"来週", .start = "2025-12-17 10:00", .end = "2025-12-17 11:00", .flags = "d"},
        Row{.in = u"再来週", .start = "2025-12-24 10:00", .end = "2025-12-24 11:00", .flags = "d"},
        Row{.in = u"明後日", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "d"},
        Row{.in = u"しあさって", .start = "2025-12-13 10:00", .end = "2025-12-13 11:00", .flags = "d"},
        Row{.in = u"Tomorrow", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "d"},
        Row{.in = u"TODAY", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "d"},
        Row{.in = u"昨日", .start = "2025-12-09 10:00", .end = "2025-12-09 11:00", .flags = "d"},
        // A date word inside a name or a longer word names no day.
        Row{.in = u"明日香さんとランチ", .title = u"明日香さんとランチ", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"日曜大工", .title = u"日曜大工", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"明日と明後日", .title = u"明日と", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "d"},
        Row{.in = u"3日後 明日", .title = u"明日", .start = "2025-12-13 10:00", .end = "2025-12-13 11:00", .flags = "d"},
        Row{.in = u"2週間後", .start = "2025-12-24 10:00", .end = "2025-12-24 11:00", .flags = "d"},
        Row{.in = u"1ヶ月後", .start = "2026-01-10 10:00", .end = "2026-01-10 11:00", .flags = "d"},
        Row{.in = u"1か月後", .start = "2026-01-10 10:00", .end = "2026-01-10 11:00", .flags = "d"},
        Row{.in = u"1カ月後", .start = "2026-01-10 10:00", .end = "2026-01-10 11:00", .flags = "d"},
        // A month later clamps to the month's end.
        Row{.in = u"1ヶ月後", .start = "2026-02-28 10:00", .end = "2026-02-28 11:00", .flags = "d", .now = "2026-01-31 10:00"},
        Row{.in = u"2025/4/1", .start = "2025-04-01 10:00", .end = "2025-04-01 11:00", .flags = "d"},
        Row{.in = u"2025年4月1日", .start = "2025-04-01 10:00", .end = "2025-04-01 11:00", .flags = "d"},
        Row{.in = u"2025.4.1", .start = "2025-04-01 10:00", .end = "2025-04-01 11:00", .flags = "d"},
        Row{.in = u"2025-04-01", .start = "2025-04-01 10:00", .end = "2025-04-01 11:00", .flags = "d"},
        Row{.in = u"1/5", .start = "2026-01-05 10:00", .end = "2026-01-05 11:00", .flags = "d"},
        Row{.in = u"1月5日", .start = "2026-01-05 10:00", .end = "2026-01-05 11:00", .flags = "d"},
        Row{.in = u"12/10", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "d"},
        Row{.in = u"12/9", .start = "2026-12-09 10:00", .end = "2026-12-09 11:00", .flags = "d"},
        Row{.in = u"5日", .start = "2026-01-05 10:00", .end = "2026-01-05 11:00", .flags = "d"},
        Row{.in = u"10日", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "d"},
        Row{.in = u"3日間", .title = u"3日間", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"3日後", .start = "2025-12-13 10:00", .end = "2025-12-13 11:00", .flags = "d"},
        Row{.in = u"13/40", .title = u"13/40", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"5/12(火)", .start = "2026-05-12 10:00", .end = "2026-05-12 11:00", .flags = "d"},
        Row{.in = u"(金)", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "d"},
        Row{.in = u"（水曜日）", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "d"},
        // Days past the month's end carry over; what is not a date stays in the title.
        Row{.in = u"2月30日", .start = "2026-03-02 10:00", .end = "2026-03-02 11:00", .flags = "d"},
        Row{.in = u"4/31 会議", .title = u"会議", .start = "2026-05-01 10:00", .end = "2026-05-01 11:00", .flags = "d"},
        Row{.in = u"13月", .title = u"13月", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"0000/4/1", .title = u"0000/", .start = "2026-04-01 10:00", .end = "2026-04-01 11:00", .flags = "d"}));

// ---- clock times and lengths
INSTANTIATE_TEST_SUITE_P(
    Times, Sentences,
    ::testing::Values(
        Row{.in = u"15時", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t"},
        Row{.in = u"9:30", .start = "2025-12-11 09:30", .end = "2025-12-11 10:30", .flags = "dt"},
        Row{.in = u"午後3時半", .start = "2025-12-10 15:30", .end = "2025-12-10 16:30", .flags = "t"},
        Row{.in = u"10時15分", .start = "2025-12-10 10:15", .end = "2025-12-10 11:15", .flags = "t"},
        Row{.in = u"10時 15分", .title = u"15分", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "dt"},
        Row{.in = u"午前12時", .start = "2025-12-11 00:00", .end = "2025-12-11 01:00", .flags = "dt"},
        Row{.in = u"12am", .start = "2025-12-11 00:00", .end = "2025-12-11 01:00", .flags = "dt"},
        Row{.in = u"午後12時", .start = "2025-12-10 12:00", .end = "2025-12-10 13:00", .flags = "t"},
        // The midnight that ends the day.
        Row{.in = u"夜12時", .start = "2025-12-11 00:00", .end = "2025-12-11 01:00", .flags = "t"},
        Row{.in = u"12pm", .start = "2025-12-10 12:00", .end = "2025-12-10 13:00", .flags = "t"},
        Row{.in = u"夜9時", .start = "2025-12-10 21:00", .end = "2025-12-10 22:00", .flags = "t"},
        // 1 to 4 at night are the small hours after the day, as 12 is its end.
        Row{.in = u"夜1時", .start = "2025-12-11 01:00", .end = "2025-12-11 02:00", .flags = "t"},
        Row{.in = u"晩4時半", .start = "2025-12-11 04:30", .end = "2025-12-11 05:30", .flags = "t"},
        Row{.in = u"今夜2時", .start = "2025-12-11 02:00", .end = "2025-12-11 03:00", .flags = "dt"},
        Row{.in = u"夜5時", .start = "2025-12-10 17:00", .end = "2025-12-10 18:00", .flags = "t"},
        Row{.in = u"午後8時〜12時", .start = "2025-12-10 20:00", .end = "2025-12-11 00:00", .flags = "t"},
        Row{.in = u"夜1時〜2時", .start = "2025-12-11 01:00", .end = "2025-12-11 02:00", .flags = "t"},
        Row{.in = u"9pm", .start = "2025-12-10 21:00", .end = "2025-12-10 22:00", .flags = "t"},
        Row{.in = u"朝7時", .start = "2025-12-11 07:00", .end = "2025-12-11 08:00", .flags = "dt"},
        Row{.in = u"昼1時", .start = "2025-12-10 13:00", .end = "2025-12-10 14:00", .flags = "t"},
        Row{.in = u"深夜2時", .start = "2025-12-11 02:00", .end = "2025-12-11 03:00", .flags = "dt"},
        Row{.in = u"10:30pm", .start = "2025-12-10 22:30", .end = "2025-12-10 23:30", .flags = "t"},
        Row{.in = u"3PM", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t"},
        Row{.in = u"3Pm", .title = u"3Pm", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"25時", .title = u"25時", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"24:00", .title = u"24:00", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"10:75", .title = u"10:75", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"10:75pm", .title = u"10:75pm", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"0時", .start = "2025-12-11 00:00", .end = "2025-12-11 01:00", .flags = "dt"},
        Row{.in = u"3pm-5pm", .start = "2025-12-10 15:00", .end = "2025-12-10 17:00", .flags = "t"},
        Row{.in = u"10時から12時 会議", .title = u"会議", .start = "2025-12-11 10:00", .end = "2025-12-11 12:00", .flags = "dt"},
        Row{.in = u"10:00〜12:00 会議", .title = u"会議", .start = "2025-12-11 10:00", .end = "2025-12-11 12:00", .flags = "dt"},
        Row{.in = u"10時から12時まで 定例", .title = u"定例", .start = "2025-12-11 10:00", .end = "2025-12-11 12:00", .flags = "dt"},
        Row{.in = u"定例 10時から12時まで", .title = u"定例", .start = "2025-12-11 10:00", .end = "2025-12-11 12:00", .flags = "dt"},
        Row{.in = u"10時 会議 14時", .title = u"会議 14時", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "dt"},
        Row{.in = u"2時間", .start = "2025-12-11 10:00", .end = "2025-12-11 12:00", .flags = "dt"},
        Row{.in = u"1時間半", .start = "2025-12-11 10:00", .end = "2025-12-11 11:30", .flags = "dt"},
        Row{.in = u"45分間", .start = "2025-12-11 10:00", .end = "2025-12-11 10:45", .flags = "dt"},
        Row{.in = u"2時間30分間", .start = "2025-12-11 10:00", .end = "2025-12-11 12:30", .flags = "dt"},
        Row{.in = u"14時から2時間", .start = "2025-12-10 14:00", .end = "2025-12-10 16:00", .flags = "t"},
        Row{.in = u"14時間", .start = "2025-12-11 10:00", .end = "2025-12-12 00:00", .flags = "dt"},
        Row{.in = u"明日 夜 飲み会", .title = u"飲み会", .start = "2025-12-11 19:00", .end = "2025-12-11 20:00", .flags = "dt"},
        // 今夜 and 今晩 with no clock time are tonight: they name the day, and the event starts in the
        // evening, but no clock time was typed.
        Row{.in = u"今夜飲み会", .title = u"飲み会", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "d"},
        Row{.in = u"今晩 電話", .title = u"電話", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "d"},
        Row{.in = u"今夜の飲み会", .title = u"飲み会", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "d"},
        // ... and heading a compound of time they stay whole and name today, as a day alone does.
        Row{.in = u"今夜中に 資料 送る", .title = u"今夜中に 資料 送る", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "d"},
        Row{.in = u"今晩中 2時間", .title = u"今晩中", .start = "2025-12-10 11:00", .end = "2025-12-10 13:00", .flags = "d"},
        // 午後 after a day is its afternoon, as "tomorrow afternoon" is: 13:00, no clock time typed; inside a
        // compound it stays.
        Row{.in = u"明日の午後 面談", .title = u"面談", .start = "2025-12-11 13:00", .end = "2025-12-11 14:00", .flags = "d"},
        Row{.in = u"金曜 午後 打ち合わせ", .title = u"打ち合わせ", .start = "2025-12-12 13:00", .end = "2025-12-12 14:00", .flags = "d"},
        Row{.in = u"明日 午後休", .title = u"午後休", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "d"},
        Row{.in = u"明日 午後の便で移動", .title = u"午後の便で移動", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "d"},
        Row{.in = u"午後 面談", .title = u"午後 面談", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"正午 ランチ", .title = u"ランチ", .start = "2025-12-10 12:00", .end = "2025-12-10 13:00", .flags = "t"},
        Row{.in = u"正午に会議", .title = u"会議", .start = "2025-12-10 12:00", .end = "2025-12-10 13:00", .flags = "t"},
        Row{.in = u"明日朝会議", .title = u"朝会議", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "d"},
        Row{.in = u"夜 8時 会食", .title = u"会食", .start = "2025-12-10 20:00", .end = "2025-12-10 21:00", .flags = "t"},
        Row{.in = u"10時 1時間", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "dt"},
        Row{.in = u"０９：３０－１０：００　会議", .title = u"会議", .start = "2025-12-11 09:30", .end = "2025-12-11 10:00", .flags = "dt"},
        // Digits of other scripts are no number: the phrase stays.
        Row{.in = u"٣時 会議", .title = u"٣時 会議", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        // A time the clocks skip moves forward by the gap (New York springs forward on 8 March 2026).
        Row{.in = u"3/8 02:30 call",
            .title = u"call",
            .start = "2026-03-08 03:30",
            .end = "2026-03-08 04:30",
            .flags = "dt",
            .now = "2026-03-01 10:00",
            .zone = "America/New_York"}));

// ---- gatherings place a bare hour in the evening, as dinner does, and name the event
INSTANTIATE_TEST_SUITE_P(
    Gatherings, Sentences,
    ::testing::Values(
        Row{.in = u"飲み会 7時 金曜", .title = u"飲み会", .start = "2025-12-12 19:00", .end = "2025-12-12 20:00", .flags = "dt"},
        Row{.in = u"忘年会 7時", .title = u"忘年会", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "t"},
        Row{.in = u"女子会 6時半", .title = u"女子会", .start = "2025-12-10 18:30", .end = "2025-12-10 19:30", .flags = "t"},
        Row{.in = u"打ち上げ 9時 土曜", .title = u"打ち上げ", .start = "2025-12-13 21:00", .end = "2025-12-13 22:00", .flags = "dt"},
        // A time after noon, or noon, reads as written; the hall of a gathering is no gathering.
        Row{.in = u"送別会 18時", .title = u"送別会", .start = "2025-12-10 18:00", .end = "2025-12-10 19:00", .flags = "t"},
        Row{.in = u"会食 12時", .title = u"会食", .start = "2025-12-10 12:00", .end = "2025-12-10 13:00", .flags = "t"},
        Row{.in = u"宴会場 下見 3時", .title = u"宴会場 下見", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t"},
        // A daytime meal or a morning in the sentence wins over the gathering, and a task done for the
        // gathering is the event: the hour is theirs, or a bare hour.
        Row{.in = u"女子会ランチ 11時", .title = u"女子会ランチ", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "t"},
        Row{.in = u"女子会 モーニング 9時", .title = u"女子会 モーニング", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt"},
        Row{.in = u"飲み会 店探し 11時 明日", .title = u"飲み会 店探し", .start = "2025-12-11 11:00", .end = "2025-12-11 12:00", .flags = "dt"},
        Row{.in = u"歓迎会 会場予約 11時", .title = u"歓迎会 会場予約", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "t"},
        Row{.in = u"忘年会 出欠確認 9時", .title = u"忘年会 出欠確認", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt"},
        Row{.in = u"忘年会準備 10時 金曜", .title = u"忘年会準備", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "dt"},
        Row{.in = u"飲み会 渋谷 7時", .title = u"飲み会 渋谷", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "t"},
        // Before «の» it names what the event is about, not the event: the hour reads as written.
        Row{.in = u"送別会の会場予約 11時", .title = u"送別会の会場予約", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "t"},
        Row{.in = u"忘年会の打合せ 9時半 金曜", .title = u"忘年会の打合せ", .start = "2025-12-12 09:30", .end = "2025-12-12 10:30", .flags = "dt"},
        // The task may be a word of its own or several: the shop, its booking, a present, a call, the organiser.
        Row{.in = u"歓迎会 お店 予約 11時", .title = u"歓迎会 お店 予約", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "t"},
        Row{.in = u"飲み会 店 予約 11時 明日", .title = u"飲み会 店 予約", .start = "2025-12-11 11:00", .end = "2025-12-11 12:00", .flags = "dt"},
        Row{.in = u"送別会 プレゼント 買う 11時", .title = u"送別会 プレゼント 買う", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "t"},
        Row{.in = u"忘年会 お店 予約 電話 10時", .title = u"忘年会 お店 予約 電話", .start = "2025-12-10 10:00", .end = "2025-12-10 11:00", .flags = "t", .now = "2025-12-10 08:00"},
        Row{.in = u"新年会幹事 10時 金曜", .title = u"新年会幹事", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "dt"},
        // More gatherings of the evening.
        Row{.in = u"二次会 9時半", .title = u"二次会", .start = "2025-12-10 21:30", .end = "2025-12-10 22:30", .flags = "t"},
        Row{.in = u"同窓会 6時 土曜", .title = u"同窓会", .start = "2025-12-13 18:00", .end = "2025-12-13 19:00", .flags = "dt"}));

// ---- a part of the day that heads a compound names that part of the day: it places the clock time written
// apart from it and stays whole in the title; a morning reads it as written
INSTANTIATE_TEST_SUITE_P(
    CompoundsWithAPartOfTheDay, Sentences,
    ::testing::Values(
        Row{.in = u"夜ヨガ 7時 明日", .title = u"夜ヨガ", .start = "2025-12-11 19:00", .end = "2025-12-11 20:00", .flags = "dt"},
        Row{.in = u"夜カフェ 9時 土曜", .title = u"夜カフェ", .start = "2025-12-13 21:00", .end = "2025-12-13 22:00", .flags = "dt"},
        Row{.in = u"夜練 8時", .title = u"夜練", .start = "2025-12-10 20:00", .end = "2025-12-10 21:00", .flags = "t"},
        Row{.in = u"晩酌 8時", .title = u"晩酌", .start = "2025-12-10 20:00", .end = "2025-12-10 21:00", .flags = "t"},
        Row{.in = u"昼休み 1時", .title = u"昼休み", .start = "2025-12-10 13:00", .end = "2025-12-10 14:00", .flags = "t"},
        Row{.in = u"朝会 9時", .title = u"朝会", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt"},
        // A morning before a gathering keeps its morning.
        Row{.in = u"朝飲み会 7時", .title = u"朝飲み会", .start = "2025-12-11 07:00", .end = "2025-12-11 08:00", .flags = "dt"},
        // The night's end, the end of a longer word and lateness name no evening.
        Row{.in = u"夜明け 5時", .title = u"夜明け", .start = "2025-12-11 05:00", .end = "2025-12-11 06:00", .flags = "dt"},
        Row{.in = u"夜勤明け 9時", .title = u"夜勤明け", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt"},
        Row{.in = u"徹夜ゲーム 2時", .title = u"徹夜ゲーム", .start = "2025-12-11 02:00", .end = "2025-12-11 03:00", .flags = "dt"},
        Row{.in = u"晩年の父 3時", .title = u"晩年の父", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t"}));

// ---- a bare hour falls in the hours its kind of event is held: 1 to 5 after noon, 12 noon and 6 to 11 in the
// morning by day; a period word, a part of the day, a kind of event held at other hours, a leading zero or a
// gathering places it otherwise
INSTANTIATE_TEST_SUITE_P(
    BareHours, Sentences,
    ::testing::Values(
        // The late night, 深夜 in a word too, and the early morning keep a small hour as written.
        Row{.in = u"深夜ラジオ 1時", .title = u"深夜ラジオ", .start = "2025-12-11 01:00", .end = "2025-12-11 02:00", .flags = "dt"},
        Row{.in = u"深夜バイト 1時 明日", .title = u"深夜バイト", .start = "2025-12-11 01:00", .end = "2025-12-11 02:00", .flags = "dt"},
        Row{.in = u"深夜バス 11時 新宿", .title = u"深夜バス 新宿", .start = "2025-12-10 23:00", .end = "2025-12-11 00:00", .flags = "t"},
        Row{.in = u"始発 5時", .title = u"始発", .start = "2025-12-11 05:00", .end = "2025-12-11 06:00", .flags = "dt"},
        Row{.in = u"新聞配達 4時", .title = u"新聞配達", .start = "2025-12-11 04:00", .end = "2025-12-11 05:00", .flags = "dt"},
        Row{.in = u"早番 5時 土曜", .title = u"早番", .start = "2025-12-13 05:00", .end = "2025-12-13 06:00", .flags = "dt"},
        Row{.in = u"起床 5時", .title = u"起床", .start = "2025-12-11 05:00", .end = "2025-12-11 06:00", .flags = "dt"},
        Row{.in = u"早起き 7時", .title = u"早起き", .start = "2025-12-11 07:00", .end = "2025-12-11 08:00", .flags = "dt"},
        Row{.in = u"市場 仕入れ 4時 明日", .title = u"市場 仕入れ", .start = "2025-12-11 04:00", .end = "2025-12-11 05:00", .flags = "dt"},
        // A child's pick-up, cram school and an evening out put 6 to 11 in the evening; a film's evening show
        // is at 6 to 9.
        Row{.in = u"保育園お迎え 6時", .title = u"保育園お迎え", .start = "2025-12-10 18:00", .end = "2025-12-10 19:00", .flags = "t"},
        Row{.in = u"学童 お迎え 6時半", .title = u"学童 お迎え", .start = "2025-12-10 18:30", .end = "2025-12-10 19:30", .flags = "t"},
        Row{.in = u"塾 7時 木曜", .title = u"塾", .start = "2025-12-11 19:00", .end = "2025-12-11 20:00", .flags = "dt"},
        Row{.in = u"合コン 7時 土曜", .title = u"合コン", .start = "2025-12-13 19:00", .end = "2025-12-13 20:00", .flags = "dt"},
        Row{.in = u"映画 9時 土曜", .title = u"映画", .start = "2025-12-13 21:00", .end = "2025-12-13 22:00", .flags = "dt"},
        Row{.in = u"映画 7時 土曜", .title = u"映画", .start = "2025-12-13 19:00", .end = "2025-12-13 20:00", .flags = "dt"},
        // A call, medicine or a lesson whose morning is over today is this evening's while that is ahead; not
        // another day's, nor a series', nor where a word of the morning stands. A meeting at 6 is in the
        // evening.
        Row{.in = u"薬 8時", .title = u"薬", .start = "2025-12-10 20:00", .end = "2025-12-10 21:00", .flags = "t"},
        Row{.in = u"薬 8時", .title = u"薬", .start = "2025-12-11 08:00", .end = "2025-12-11 09:00", .flags = "dt", .now = "2025-12-10 20:30"},
        Row{.in = u"薬 8時", .title = u"薬", .start = "2025-12-10 08:00", .end = "2025-12-10 09:00", .flags = "t", .now = "2025-12-10 07:00"},
        Row{.in = u"英会話 8時 水曜", .title = u"英会話", .start = "2025-12-10 20:00", .end = "2025-12-10 21:00", .flags = "dt"},
        Row{.in = u"英会話 8時 木曜", .title = u"英会話", .start = "2025-12-11 08:00", .end = "2025-12-11 09:00", .flags = "dt"},
        Row{.in = u"電話 6-7時", .title = u"電話", .start = "2025-12-10 18:00", .end = "2025-12-10 19:00", .flags = "t", .now = "2025-12-10 17:30"},
        Row{.in = u"打ち合わせ 6-7時", .title = u"打ち合わせ", .start = "2025-12-10 18:00", .end = "2025-12-10 19:00", .flags = "t", .now = "2025-12-10 17:30"},
        Row{.in = u"電話 9時", .title = u"電話", .start = "2025-12-10 21:00", .end = "2025-12-10 22:00", .flags = "t", .now = "2025-12-10 20:30"},
        Row{.in = u"会議 9時15分", .title = u"会議", .start = "2025-12-11 09:15", .end = "2025-12-11 10:15", .flags = "dt"},
        Row{.in = u"毎日 体操 6時半", .title = u"体操", .start = "2025-12-11 06:30", .end = "2025-12-11 07:30", .flags = "dt", .rule = Rule::daily},
        Row{.in = u"朝かいぎ 7時", .title = u"朝かいぎ", .start = "2025-12-11 07:00", .end = "2025-12-11 08:00", .flags = "dt"},
        // 24時 is the midnight that ends the day; a period of the school day is no hour.
        Row{.in = u"締め切り 24時", .title = u"締め切り", .start = "2025-12-11 00:00", .end = "2025-12-11 01:00", .flags = "t"},
        Row{.in = u"金曜の24時 締切", .title = u"締切", .start = "2025-12-13 00:00", .end = "2025-12-13 01:00", .flags = "dt"},
        Row{.in = u"3時限 小テスト", .title = u"3時限 小テスト", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"会議 3時", .title = u"会議", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t"},
        Row{.in = u"来客 4時 明日", .title = u"来客", .start = "2025-12-11 16:00", .end = "2025-12-11 17:00", .flags = "dt"},
        Row{.in = u"面談 1:30 金曜", .title = u"面談", .start = "2025-12-12 13:30", .end = "2025-12-12 14:30", .flags = "dt"},
        Row{.in = u"打ち合わせ 12時", .title = u"打ち合わせ", .start = "2025-12-10 12:00", .end = "2025-12-10 13:00", .flags = "t"},
        Row{.in = u"朝会 9時", .title = u"朝会", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt"},
        Row{.in = u"健診 11時", .title = u"健診", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "t"},
        Row{.in = u"配信 0時", .title = u"配信", .start = "2025-12-11 00:00", .end = "2025-12-11 01:00", .flags = "dt"},
        Row{.in = u"朝5時 起床", .title = u"起床", .start = "2025-12-11 05:00", .end = "2025-12-11 06:00", .flags = "dt"},
        Row{.in = u"午前3時 作業", .title = u"作業", .start = "2025-12-11 03:00", .end = "2025-12-11 04:00", .flags = "dt"},
        Row{.in = u"深夜2時 配信", .title = u"配信", .start = "2025-12-11 02:00", .end = "2025-12-11 03:00", .flags = "dt"},
        Row{.in = u"未明 3時 出発", .title = u"未明 出発", .start = "2025-12-11 03:00", .end = "2025-12-11 04:00", .flags = "dt"},
        Row{.in = u"会議 03:00", .title = u"会議", .start = "2025-12-11 03:00", .end = "2025-12-11 04:00", .flags = "dt"},
        // A range starts by that rule; its end is the first hour after the start that its number names.
        Row{.in = u"保護者会 2時〜3時半 金曜", .title = u"保護者会", .start = "2025-12-12 14:00", .end = "2025-12-12 15:30", .flags = "dt"},
        Row{.in = u"面談 11時から2時", .title = u"面談", .start = "2025-12-10 11:00", .end = "2025-12-10 14:00", .flags = "t"},
        Row{.in = u"勉強会 1時〜3時 土曜", .title = u"勉強会", .start = "2025-12-13 13:00", .end = "2025-12-13 15:00", .flags = "dt"},
        Row{.in = u"配信 23時から1時", .title = u"配信", .start = "2025-12-10 23:00", .end = "2025-12-11 01:00", .flags = "t"},
        Row{.in = u"徹夜 2-5時", .title = u"徹夜", .start = "2025-12-11 02:00", .end = "2025-12-11 05:00", .flags = "dt"},
        // ... unless it would pass an end of the 24-hour clock.
        Row{.in = u"バイト 5時から13時", .title = u"バイト", .start = "2025-12-11 05:00", .end = "2025-12-11 13:00", .flags = "dt"}));

// ---- the kinds of event as a table: each typed in the morning (10:00), the afternoon (15:00) and the evening
// (20:30), with and without a day; a bare hour is read inside the hours its kind is held, and where both of its
// readings are, the next one after the moment of typing
INSTANTIATE_TEST_SUITE_P(
    KindsOfEvent, Sentences,
    ::testing::Values(
        // By day: a morning hour already past with no day named is the next morning's, never tonight's.
        Row{.in = u"会議 9時", .title = u"会議", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt"},
        Row{.in = u"会議 11時", .title = u"会議", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "t"},
        Row{.in = u"会議 11時半", .title = u"会議", .start = "2025-12-11 11:30", .end = "2025-12-11 12:30", .flags = "dt", .now = "2025-12-10 15:00"},
        Row{.in = u"Standup at 9", .title = u"Standup", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt", .now = "2025-12-10 15:00"},
        Row{.in = u"銀行 9時", .title = u"銀行", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt", .now = "2025-12-10 20:30"},
        Row{.in = u"ゴミ出し 8時 金曜", .title = u"ゴミ出し", .start = "2025-12-12 08:00", .end = "2025-12-12 09:00", .flags = "dt", .now = "2025-12-10 20:30"},
        Row{.in = u"Dentist at 9", .title = u"Dentist", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt"},
        // Either half: calls, medicine, exercise, lessons and travel take the next one.
        Row{.in = u"電話 7時", .title = u"電話", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "t"},
        Row{.in = u"電話 7時", .title = u"電話", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "t", .now = "2025-12-10 15:00"},
        Row{.in = u"電話 7時", .title = u"電話", .start = "2025-12-11 07:00", .end = "2025-12-11 08:00", .flags = "dt", .now = "2025-12-10 20:30"},
        Row{.in = u"電話 7時 金曜", .title = u"電話", .start = "2025-12-12 07:00", .end = "2025-12-12 08:00", .flags = "dt", .now = "2025-12-10 20:30"},
        Row{.in = u"Take meds at 9", .title = u"Take meds", .start = "2025-12-10 21:00", .end = "2025-12-10 22:00", .flags = "t", .now = "2025-12-10 20:30"},
        Row{.in = u"新幹線 6時", .title = u"新幹線", .start = "2025-12-10 18:00", .end = "2025-12-10 19:00", .flags = "t"},
        Row{.in = u"Gym 6-7", .title = u"Gym", .start = "2025-12-10 18:00", .end = "2025-12-10 19:00", .flags = "t"},
        Row{.in = u"Piano lesson at 10 Saturday", .title = u"Piano lesson", .start = "2025-12-13 10:00", .end = "2025-12-13 11:00", .flags = "dt", .now = "2025-12-10 15:00"},
        // A child's pick-up: the afternoon and the evening, 11 in the morning; a thing's is by day.
        Row{.in = u"お迎え 6時", .title = u"お迎え", .start = "2025-12-10 18:00", .end = "2025-12-10 19:00", .flags = "t"},
        Row{.in = u"お迎え 6時", .title = u"お迎え", .start = "2025-12-11 18:00", .end = "2025-12-11 19:00", .flags = "dt", .now = "2025-12-10 20:30"},
        Row{.in = u"お迎え 11時 幼稚園", .title = u"お迎え 幼稚園", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "t"},
        Row{.in = u"Pick up kids at 5", .title = u"Pick up kids", .start = "2025-12-10 17:00", .end = "2025-12-10 18:00", .flags = "t", .now = "2025-12-10 15:00"},
        Row{.in = u"Pick up Emma at 8 Friday", .title = u"Pick up Emma", .start = "2025-12-12 08:00", .end = "2025-12-12 09:00", .flags = "dt"},
        Row{.in = u"Pick up Emma from school at 3 Friday", .title = u"Pick up Emma from school", .start = "2025-12-12 15:00", .end = "2025-12-12 16:00", .flags = "dt"},
        Row{.in = u"Pick up dry cleaning at 11", .title = u"Pick up dry cleaning", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "t"},
        Row{.in = u"Pick up rental car at 9 Friday", .title = u"Pick up rental car", .start = "2025-12-12 09:00", .end = "2025-12-12 10:00", .flags = "dt"},
        // The evening: 5 to 11, and with "tonight" a small hour after midnight.
        Row{.in = u"パーティー 8時 土曜", .title = u"パーティー", .start = "2025-12-13 20:00", .end = "2025-12-13 21:00", .flags = "dt"},
        Row{.in = u"食事会 7時", .title = u"食事会", .start = "2025-12-11 19:00", .end = "2025-12-11 20:00", .flags = "dt", .now = "2025-12-10 20:30"},
        Row{.in = u"ライブ 6時半 金曜", .title = u"ライブ", .start = "2025-12-12 18:30", .end = "2025-12-12 19:30", .flags = "dt", .now = "2025-12-10 15:00"},
        Row{.in = u"Theater 7:30 Saturday", .title = u"Theater", .start = "2025-12-13 19:30", .end = "2025-12-13 20:30", .flags = "dt"},
        Row{.in = u"Drinks at 2 tonight", .title = u"Drinks", .start = "2025-12-11 02:00", .end = "2025-12-11 03:00", .flags = "dt", .now = "2025-12-10 20:30"},
        Row{.in = u"夜の部 7時", .title = u"夜の部", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "t"},
        // "night" in the event's name places its evening, not the next day's small hours.
        Row{.in = u"Game night at 4 Saturday", .title = u"Game night", .start = "2025-12-13 16:00", .end = "2025-12-13 17:00", .flags = "dt"},
        Row{.in = u"Night class at 7 Monday", .title = u"Night class", .start = "2025-12-15 19:00", .end = "2025-12-15 20:00", .flags = "dt"},
        // Films: the evening show at 6 to 9, 10 and 11 in the morning, 12 to 5 in the afternoon; with children
        // in the morning from 9.
        Row{.in = u"映画 10時 土曜", .title = u"映画", .start = "2025-12-13 10:00", .end = "2025-12-13 11:00", .flags = "dt", .now = "2025-12-10 20:30"},
        Row{.in = u"映画 11時 土曜", .title = u"映画", .start = "2025-12-13 11:00", .end = "2025-12-13 12:00", .flags = "dt", .now = "2025-12-10 20:30"},
        Row{.in = u"映画 7時", .title = u"映画", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "t", .now = "2025-12-10 15:00"},
        Row{.in = u"Movie with kids at 10 Saturday", .title = u"Movie with kids", .start = "2025-12-13 10:00", .end = "2025-12-13 11:00", .flags = "dt"},
        // The night and the early morning: the small hours as written; an alarm to mend wakes nobody.
        Row{.in = u"深夜バイト 1時", .title = u"深夜バイト", .start = "2025-12-11 01:00", .end = "2025-12-11 02:00", .flags = "dt", .now = "2025-12-10 20:30"},
        Row{.in = u"Alarm 5:30", .title = u"Alarm", .start = "2025-12-11 05:30", .end = "2025-12-11 06:30", .flags = "dt", .now = "2025-12-10 15:00"},
        Row{.in = u"Alarm system repair at 3 Friday", .title = u"Alarm system repair", .start = "2025-12-12 15:00", .end = "2025-12-12 16:00", .flags = "dt"},
        // A task or an activity about a gathering, a meal or an evening out, glued or with words between, is
        // the event, and its kind decides; booking a meal is for the meal's hour.
        Row{.in = u"忘年会 ゴルフ 8時 土曜", .title = u"忘年会 ゴルフ", .start = "2025-12-13 08:00", .end = "2025-12-13 09:00", .flags = "dt"},
        Row{.in = u"夕食の買い出し 10時", .title = u"夕食の買い出し", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "dt", .now = "2025-12-10 15:00"},
        Row{.in = u"Dinner party shopping at 10 Saturday", .title = u"Dinner party shopping", .start = "2025-12-13 10:00", .end = "2025-12-13 11:00", .flags = "dt"},
        Row{.in = u"Buy concert tickets at 10 Friday", .title = u"Buy concert tickets", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "dt"},
        Row{.in = u"塾の面談 11時 土曜", .title = u"塾の面談", .start = "2025-12-13 11:00", .end = "2025-12-13 12:00", .flags = "dt"},
        Row{.in = u"学童 保護者会 10時 土曜", .title = u"学童 保護者会", .start = "2025-12-13 10:00", .end = "2025-12-13 11:00", .flags = "dt"},
        Row{.in = u"映画 チケット 予約 10時", .title = u"映画 チケット 予約", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "dt", .now = "2025-12-10 20:30"},
        Row{.in = u"Drop off kids at daycare at 8 tomorrow", .title = u"Drop off kids", .start = "2025-12-11 08:00", .end = "2025-12-11 09:00", .flags = "dt", .location = u"daycare"},
        Row{.in = u"Dinner reservation at 7", .title = u"Dinner reservation", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "t"},
        // A number after a label word stays in the title before "tonight" too.
        Row{.in = u"Game 2 tonight", .title = u"Game 2", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "d"},
        Row{.in = u"Round 3 tonight", .title = u"Round 3", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "d"}));

// ---- the word that names the event decides its kind: the last word of a compound or after «の», the head of an
// English phrase; a place, people, a purpose, things brought and a remark beside it decide nothing, and a booking,
// a drop-off and a call take their hours from what they are about
INSTANTIATE_TEST_SUITE_P(
    TheWordThatNamesTheEvent, Sentences,
    ::testing::Values(
        // A place, people, things brought, a remark.
        Row{.in = u"Dinner at the venue at 7 Friday", .title = u"Dinner", .start = "2025-12-12 19:00", .end = "2025-12-12 20:00", .flags = "dt", .location = u"the venue"},
        Row{.in = u"Party at the venue at 8 Saturday", .title = u"Party", .start = "2025-12-13 20:00", .end = "2025-12-13 21:00", .flags = "dt", .location = u"the venue"},
        Row{.in = u"忘年会 7時 金曜 店は未定", .title = u"忘年会 店は未定", .start = "2025-12-12 19:00", .end = "2025-12-12 20:00", .flags = "dt"},
        Row{.in = u"コンサート 会場 7時 土曜", .title = u"コンサート 会場", .start = "2025-12-13 19:00", .end = "2025-12-13 20:00", .flags = "dt"},
        Row{.in = u"Poker with the guys at 8 Friday", .title = u"Poker with the guys", .start = "2025-12-12 20:00", .end = "2025-12-12 21:00", .flags = "dt"},
        // A word of the time of day among the people around the event names nothing either.
        Row{.in = u"With the morning crew, poker at 8 Friday", .title = u"With the morning crew, poker", .start = "2025-12-12 20:00", .end = "2025-12-12 21:00", .flags = "dt"},
        Row{.in = u"Physios at 7", .title = u"Physios", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "t"},
        Row{.in = u"誕生日会 プレゼント持参 6時 日曜", .title = u"誕生日会 プレゼント持参", .start = "2025-12-14 18:00", .end = "2025-12-14 19:00", .flags = "dt"},
        Row{.in = u"Drinks after work at 6 Friday", .title = u"Drinks after work", .start = "2025-12-12 18:00", .end = "2025-12-12 19:00", .flags = "dt"},
        // A compound is its last word's, a phrase its head's: a meeting, a drop-off for cram school, a task.
        Row{.in = u"連絡会議 9時", .title = u"連絡会議", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt"},
        Row{.in = u"Train station meeting at 9", .title = u"Train station meeting", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt"},
        Row{.in = u"塾の送り 7時", .title = u"塾の送り", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "t"},
        Row{.in = u"映画チケット 10時 金曜", .title = u"映画チケット", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "dt"},
        Row{.in = u"Drop off kids at cram school at 7 Thursday", .title = u"Drop off kids", .start = "2025-12-11 19:00", .end = "2025-12-11 20:00", .flags = "dt", .location = u"cram school"},
        // A booking in the hours of what is booked; at 10 or 11 the booking of an evening out is the task of
        // booking it; by day where nothing booked is named.
        Row{.in = u"居酒屋 予約 7時 金曜", .title = u"居酒屋 予約", .start = "2025-12-12 19:00", .end = "2025-12-12 20:00", .flags = "dt"},
        Row{.in = u"カラオケ 予約 8時 土曜", .title = u"カラオケ 予約", .start = "2025-12-13 20:00", .end = "2025-12-13 21:00", .flags = "dt"},
        Row{.in = u"Restaurant booking at 7 Saturday", .title = u"Restaurant booking", .start = "2025-12-13 19:00", .end = "2025-12-13 20:00", .flags = "dt"},
        Row{.in = u"Booking at Sushi Zen at 7 Friday", .title = u"Booking", .start = "2025-12-12 19:00", .end = "2025-12-12 20:00", .flags = "dt", .location = u"Sushi Zen"},
        Row{.in = u"美容院 予約 10時 金曜", .title = u"美容院 予約", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "dt"},
        Row{.in = u"2人 予約 6時 土曜", .title = u"2人 予約", .start = "2025-12-13 18:00", .end = "2025-12-13 19:00", .flags = "dt"},
        Row{.in = u"飲み会の店予約 11時", .title = u"飲み会の店予約", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "t"},
        Row{.in = u"Party venue booking at 11", .title = u"Party venue booking", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "t"},
        Row{.in = u"B1 駐車場 予約 8時 金曜", .title = u"B1 駐車場 予約", .start = "2025-12-12 08:00", .end = "2025-12-12 09:00", .flags = "dt"},
        // Evening things at 6 to 8, a match at 10 in the morning; restaurants at lunch and dinner; a haircut in
        // opening hours; a meeting at 6 in the evening; morning pastimes in the morning.
        Row{.in = u"バスケ 試合 6時 金曜", .title = u"バスケ 試合", .start = "2025-12-12 18:00", .end = "2025-12-12 19:00", .flags = "dt"},
        Row{.in = u"Basketball practice at 7", .title = u"Basketball practice", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "t"},
        Row{.in = u"Soccer match at 10 Saturday", .title = u"Soccer match", .start = "2025-12-13 10:00", .end = "2025-12-13 11:00", .flags = "dt"},
        Row{.in = u"焼肉 7時半 土曜", .title = u"焼肉", .start = "2025-12-13 19:30", .end = "2025-12-13 20:30", .flags = "dt"},
        Row{.in = u"焼肉 11時 土曜", .title = u"焼肉", .start = "2025-12-13 11:00", .end = "2025-12-13 12:00", .flags = "dt"},
        Row{.in = u"散髪 6時半", .title = u"散髪", .start = "2025-12-10 18:30", .end = "2025-12-10 19:30", .flags = "t"},
        Row{.in = u"散髪 10時 金曜", .title = u"散髪", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "dt"},
        Row{.in = u"会議 6時 金曜", .title = u"会議", .start = "2025-12-12 18:00", .end = "2025-12-12 19:00", .flags = "dt"},
        Row{.in = u"打ち合わせ 7時 金曜", .title = u"打ち合わせ", .start = "2025-12-12 07:00", .end = "2025-12-12 08:00", .flags = "dt"},
        Row{.in = u"ゴルフ 7時 土曜", .title = u"ゴルフ", .start = "2025-12-13 07:00", .end = "2025-12-13 08:00", .flags = "dt"},
        Row{.in = u"Hike at 6 Saturday", .title = u"Hike", .start = "2025-12-13 06:00", .end = "2025-12-13 07:00", .flags = "dt"},
        // Films: the evening show.
        Row{.in = u"Movie at 9", .title = u"Movie", .start = "2025-12-10 21:00", .end = "2025-12-10 22:00", .flags = "t", .now = "2025-12-10 18:00"},
        Row{.in = u"Movie 9:45", .title = u"Movie", .start = "2025-12-10 21:45", .end = "2025-12-10 22:45", .flags = "t", .now = "2025-12-10 20:30"},
        // A call to a business by day, to a person the next half; a pick-up of a thing or from a place is an
        // errand, of children or of nobody named a child's pick-up; buying for a party is the errand.
        Row{.in = u"Call the bank at 9", .title = u"Call the bank", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt", .now = "2025-12-10 18:00"},
        Row{.in = u"Call mom at 8", .title = u"Call mom", .start = "2025-12-10 20:00", .end = "2025-12-10 21:00", .flags = "t", .now = "2025-12-10 18:00"},
        Row{.in = u"電話 市役所 9時", .title = u"電話 市役所", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt", .now = "2025-12-10 14:15"},
        Row{.in = u"歯医者に電話 9時", .title = u"歯医者に電話", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt", .now = "2025-12-10 14:15"},
        Row{.in = u"電話 母 8時", .title = u"電話 母", .start = "2025-12-11 08:00", .end = "2025-12-11 09:00", .flags = "dt", .now = "2025-12-10 21:00"},
        Row{.in = u"Pick up from pharmacy at 9 tomorrow", .title = u"Pick up from pharmacy", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt"},
        Row{.in = u"Pick up IKEA order at 10 Saturday", .title = u"Pick up IKEA order", .start = "2025-12-13 10:00", .end = "2025-12-13 11:00", .flags = "dt"},
        Row{.in = u"Pick up at 10", .title = u"Pick up", .start = "2025-12-10 22:00", .end = "2025-12-10 23:00", .flags = "t", .now = "2025-12-10 20:30"},
        Row{.in = u"Pick up at the pharmacy at 10", .title = u"Pick up", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "dt", .location = u"the pharmacy", .now = "2025-12-10 20:30"},
        Row{.in = u"Pick up 2 boxes at 10 tomorrow", .title = u"Pick up 2 boxes", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "dt"},
        Row{.in = u"Pick up the kids at 5 Friday", .title = u"Pick up the kids", .start = "2025-12-12 17:00", .end = "2025-12-12 18:00", .flags = "dt"},
        Row{.in = u"Buy wine for the party at 11 Saturday", .title = u"Buy wine for the party", .start = "2025-12-13 11:00", .end = "2025-12-13 12:00", .flags = "dt"},
        // Either half: in the hour after its morning hour, the evening's.
        Row{.in = u"薬 8時", .title = u"薬", .start = "2025-12-10 20:00", .end = "2025-12-10 21:00", .flags = "t", .now = "2025-12-10 08:30"},
        Row{.in = u"Take meds at 8", .title = u"Take meds", .start = "2025-12-10 20:00", .end = "2025-12-10 21:00", .flags = "t", .now = "2025-12-10 08:30"},
        Row{.in = u"ジム 8時", .title = u"ジム", .start = "2025-12-10 20:00", .end = "2025-12-10 21:00", .flags = "t", .now = "2025-12-10 08:30"}));

// ---- each kind of event as a table: typed in the morning (10:00), the afternoon (15:00) and the evening (20:30)
// of Wednesday 10 December, with Saturday named and with no day; a place, people, a remark or things brought beside
// the event change nothing
TEST(KindsOfEventTable, EachKindIsHeldInItsHoursWhenTypedAndWithWordsBesideIt) {
    struct Kind {
        const char16_t* event;
        const char16_t* hour;  // «7時» or "at 7", after the event's words
        const char* onSaturday;  // "HH:mm" with Saturday named
        const char* typedAt[3];  // "+D HH:mm" with no day named, typed at 10:00, 15:00 and 20:30
    };
    const Kind kinds[] = {
        {u"会議", u"9時", "09:00", {"+1 09:00", "+1 09:00", "+1 09:00"}},
        {u"会議", u"6時", "18:00", {"+0 18:00", "+0 18:00", "+1 18:00"}},
        {u"Call the bank", u"at 9", "09:00", {"+1 09:00", "+1 09:00", "+1 09:00"}},
        {u"電話 母", u"8時", "08:00", {"+0 20:00", "+0 20:00", "+1 08:00"}},
        {u"居酒屋 予約", u"7時", "19:00", {"+0 19:00", "+0 19:00", "+1 19:00"}},
        {u"飲み会 予約", u"11時", "11:00", {"+0 11:00", "+1 11:00", "+1 11:00"}},
        {u"美容院 予約", u"6時", "18:00", {"+0 18:00", "+0 18:00", "+1 18:00"}},
        {u"塾 送り", u"7時", "19:00", {"+0 19:00", "+0 19:00", "+1 19:00"}},
        {u"お迎え", u"6時", "18:00", {"+0 18:00", "+0 18:00", "+1 18:00"}},
        {u"Pick up dry cleaning", u"at 11", "11:00", {"+0 11:00", "+1 11:00", "+1 11:00"}},
        {u"Basketball practice", u"at 7", "19:00", {"+0 19:00", "+0 19:00", "+1 19:00"}},
        {u"Soccer match", u"at 10", "10:00", {"+1 10:00", "+1 10:00", "+1 10:00"}},
        {u"焼肉", u"7時", "19:00", {"+0 19:00", "+0 19:00", "+1 19:00"}},
        {u"散髪", u"6時半", "18:30", {"+0 18:30", "+0 18:30", "+1 18:30"}},
        {u"歯医者", u"7時", "19:00", {"+0 19:00", "+0 19:00", "+1 19:00"}},
        {u"映画", u"9時", "21:00", {"+0 21:00", "+0 21:00", "+0 21:00"}},
        {u"Movie with kids", u"at 10", "10:00", {"+1 10:00", "+1 10:00", "+1 10:00"}},
        {u"パーティー", u"8時", "20:00", {"+0 20:00", "+0 20:00", "+1 20:00"}},
        {u"Dinner", u"at 7", "19:00", {"+0 19:00", "+0 19:00", "+1 19:00"}},
        {u"ゴルフ", u"7時", "07:00", {"+1 07:00", "+1 07:00", "+1 07:00"}},
        {u"薬", u"8時", "08:00", {"+0 20:00", "+0 20:00", "+1 08:00"}},
        {u"深夜バイト", u"1時", "01:00", {"+1 01:00", "+1 01:00", "+1 01:00"}},
    };
    // Words beside the event: before it, between it and its hour, after the whole sentence.
    struct Beside {
        const char16_t* before;
        const char16_t* between;
        const char16_t* after;
    };
    const Beside japanese[] = {{u"", u"", u""}, {u"渋谷で ", u"", u""}, {u"", u"", u" 店は未定"},
                               {u"", u"", u" プレゼント持参"}};
    const Beside english[] = {{u"", u"", u""}, {u"", u" with the guys", u""}, {u"", u" at the venue", u""},
                              {u"", u"", u", bring gifts"}};
    const char* typedAt[] = {"2025-12-10 10:00", "2025-12-10 15:00", "2025-12-10 20:30"};
    const QTimeZone tokyo("Asia/Tokyo");
    const QDate wednesday(2025, 12, 10);
    const auto clock = [&](const ParsedEvent& event) {
        const QDateTime local = event.start.toTimeZone(tokyo);
        return QStringLiteral("+%1 %2")
            .arg(wednesday.daysTo(local.date()))
            .arg(local.time().toString(QStringLiteral("HH:mm")))
            .toStdString();
    };
    for (const Kind& kind : kinds) {
        const QString event = QString::fromUtf16(kind.event);
        const bool inJapanese = std::any_of(event.begin(), event.end(), [](QChar c) { return c.unicode() > 0x7F; });
        for (const Beside& beside : inJapanese ? japanese : english) {
            const QString sentence = QString::fromUtf16(beside.before) + event + QString::fromUtf16(beside.between) +
                                     u' ' + QString::fromUtf16(kind.hour);
            const QString after = QString::fromUtf16(beside.after);
            const QString onSaturday =
                sentence + QString::fromUtf16(inJapanese ? u" 土曜" : u" Saturday") + after;
            SCOPED_TRACE(onSaturday.toStdString());
            Row saturday{.in = reinterpret_cast<const char16_t*>(onSaturday.utf16())};
            EXPECT_EQ(clock(parseRow(saturday)), std::string("+3 ") + kind.onSaturday);
            const QString alone = sentence + after;
            for (int moment = 0; moment < 3; ++moment) {
                SCOPED_TRACE(alone.toStdString() + " typed at " + typedAt[moment]);
                Row row{.in = reinterpret_cast<const char16_t*>(alone.utf16()), .now = typedAt[moment]};
                EXPECT_EQ(clock(parseRow(row)), kind.typedAt[moment]);
            }
        }
    }
}

// ---- dashes and waves that input methods write between two numbers join a range as "-" does, full-width
// digits and colons read as ASCII (as mozc converts «15-16時»)
INSTANTIATE_TEST_SUITE_P(
    InputMethodDashes, Sentences,
    ::testing::Values(
        Row{.in = u"会議 １５−１６時 明日", .title = u"会議", .start = "2025-12-11 15:00", .end = "2025-12-11 16:00", .flags = "dt"},
        Row{.in = u"夕方 ４−５時 お迎え", .title = u"お迎え", .start = "2025-12-10 16:00", .end = "2025-12-10 17:00", .flags = "t"},
        Row{.in = u"夕食 ７−９時 土曜", .title = u"夕食", .start = "2025-12-13 19:00", .end = "2025-12-13 21:00", .flags = "dt"},
        Row{.in = u"面談 10‐11時", .title = u"面談", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "dt"},
        Row{.in = u"面談 10‒11時", .title = u"面談", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "dt"},
        Row{.in = u"面談 10—11時", .title = u"面談", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "dt"},
        Row{.in = u"面談 10―11時", .title = u"面談", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "dt"},
        Row{.in = u"面談 10時−11時", .title = u"面談", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "dt"},
        Row{.in = u"会議 １３：００−１４：３０", .title = u"会議", .start = "2025-12-10 13:00", .end = "2025-12-10 14:30", .flags = "t"},
        Row{.in = u"会議 15～16時", .title = u"会議", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t"},
        Row{.in = u"会議 15〜16時", .title = u"会議", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t"},
        Row{.in = u"会議 15ー16時", .title = u"会議", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t"},
        // A dash elsewhere stays as typed.
        Row{.in = u"A−B 打ち合わせ", .title = u"A−B 打ち合わせ", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"}));

// ---- ranges written with a bare number: they start at their first number and end at their second, which
// of them carries the hour marker, the minutes or a part of the day; a bare start reads as a bare hour reads
INSTANTIATE_TEST_SUITE_P(
    Ranges, Sentences,
    ::testing::Values(
        Row{.in = u"会議 15-16時", .title = u"会議", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t"},
        Row{.in = u"面談 10〜11時 金曜", .title = u"面談", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "dt"},
        Row{.in = u"会議 14〜15時半", .title = u"会議", .start = "2025-12-10 14:00", .end = "2025-12-10 15:30", .flags = "t"},
        Row{.in = u"健診 9-10時 明日", .title = u"健診", .start = "2025-12-11 09:00", .end = "2025-12-11 10:00", .flags = "dt"},
        Row{.in = u"会議 3-4時", .title = u"会議", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t"},
        Row{.in = u"会議 14から15時", .title = u"会議", .start = "2025-12-10 14:00", .end = "2025-12-10 15:00", .flags = "t"},
        Row{.in = u"研修 13時〜17", .title = u"研修", .start = "2025-12-10 13:00", .end = "2025-12-10 17:00", .flags = "t"},
        Row{.in = u"会議 13:30-15", .title = u"会議", .start = "2025-12-10 13:30", .end = "2025-12-10 15:00", .flags = "t"},
        // A part of the day places both hours, bare ones too.
        Row{.in = u"夕方 4-5時 お迎え", .title = u"お迎え", .start = "2025-12-10 16:00", .end = "2025-12-10 17:00", .flags = "t"},
        Row{.in = u"夜 7-9時 忘年会", .title = u"忘年会", .start = "2025-12-10 19:00", .end = "2025-12-10 21:00", .flags = "t"},
        Row{.in = u"夕方 4-5 お迎え", .title = u"お迎え", .start = "2025-12-10 16:00", .end = "2025-12-10 17:00", .flags = "t"},
        // Numbers that count things stay.
        Row{.in = u"3-4人 会議 明日", .title = u"3-4人 会議", .start = "2025-12-11 10:00", .end = "2025-12-11 11:00", .flags = "d"},
        Row{.in = u"夜 2-3人で 飲み", .title = u"2-3人で 飲み", .start = "2025-12-10 19:00", .end = "2025-12-10 20:00", .flags = "t"},
        Row{.in = u"内覧会 4丁目2-8 13時", .title = u"内覧会 4丁目2-8", .start = "2025-12-10 13:00", .end = "2025-12-10 14:00", .flags = "t"}));

// ---- repeat words
INSTANTIATE_TEST_SUITE_P(
    Repeats, Sentences,
    ::testing::Values(
        Row{.in = u"毎週 定例", .title = u"定例", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::weekly},
        Row{.in = u"WEEKLY sync", .title = u"sync", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::weekly},
        Row{.in = u"隔週 1on1", .title = u"1on1", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::biweekly},
        Row{.in = u"隔週間", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::biweekly},
        Row{.in = u"平日 朝会", .title = u"朝会", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::weekdays},
        Row{.in = u"毎日平日", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::weekdays},
        Row{.in = u"毎週平日", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::weekdays},
        Row{.in = u"毎日 ジョギング", .title = u"ジョギング", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::daily},
        Row{.in = u"run everyday", .title = u"run", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::daily},
        Row{.in = u"run every day", .title = u"run", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::daily},
        Row{.in = u"毎年 誕生日", .title = u"誕生日", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::yearly},
        Row{.in = u"review annually", .title = u"review", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::yearly},
        Row{.in = u"biweekly", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::biweekly},
        // This month's second Tuesday (9 December) has passed.
        Row{.in = u"毎月第2火曜 定例",
            .title = u"定例",
            .start = "2026-01-13 10:00",
            .end = "2026-01-13 11:00",
            .flags = "d",
            .rule = Rule::monthlyNthWeekday},
        Row{.in = u"毎月 第 二 火曜日", .start = "2026-01-13 10:00", .end = "2026-01-13 11:00", .flags = "d", .rule = Rule::monthlyNthWeekday},
        Row{.in = u"毎月第２火曜", .start = "2026-01-13 10:00", .end = "2026-01-13 11:00", .flags = "d", .rule = Rule::monthlyNthWeekday},
        Row{.in = u"毎月第二火曜", .start = "2026-01-13 10:00", .end = "2026-01-13 11:00", .flags = "d", .rule = Rule::monthlyNthWeekday},
        // The second Wednesday is today.
        Row{.in = u"毎月第2水曜", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .flags = "d", .rule = Rule::monthlyNthWeekday},
        Row{.in = u"毎月最終金曜", .start = "2025-12-26 10:00", .end = "2025-12-26 11:00", .flags = "d", .rule = Rule::monthlyNthWeekday},
        Row{.in = u"毎月最後の金曜", .title = u"最後", .start = "2025-12-12 10:00", .end = "2025-12-12 11:00", .flags = "d", .rule = Rule::monthly},
        // December 2025 has four Thursdays; January 2026 five.
        Row{.in = u"毎月第5木曜", .start = "2026-01-29 10:00", .end = "2026-01-29 11:00", .flags = "d", .rule = Rule::monthlyNthWeekday},
        // A date in the text wins over the rule's first day.
        Row{.in = u"毎月第2火曜 1/20", .start = "2026-01-20 10:00", .end = "2026-01-20 11:00", .flags = "d", .rule = Rule::monthlyNthWeekday},
        Row{.in = u"毎月 定例", .title = u"定例", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::monthly},
        Row{.in = u"毎日新聞", .title = u"毎日新聞", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"毎週 毎月", .title = u"毎月", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .rule = Rule::weekly}));

// ---- alert words
INSTANTIATE_TEST_SUITE_P(
    Alerts, Sentences,
    ::testing::Values(
        Row{.in = u"会議 通知なし", .title = u"会議", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = kNoAlert},
        Row{.in = u"アラートはオフ", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = kNoAlert},
        Row{.in = u"リマインダー不要", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = kNoAlert},
        Row{.in = u"会議 30分前に通知", .title = u"会議", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = QList<qint64>{30}},
        Row{.in = u"15分前", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = QList<qint64>{15}},
        Row{.in = u"0分前", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = QList<qint64>{0}},
        Row{.in = u"1時間前にアラート", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = QList<qint64>{60}},
        Row{.in = u"2時間前", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = QList<qint64>{120}},
        Row{.in = u"1日前にリマインド", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = QList<qint64>{1440}},
        Row{.in = u"3日前 お知らせ", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = QList<qint64>{4320}},
        Row{.in = u"開始時刻に通知", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = QList<qint64>{0}},
        Row{.in = u"開始ちょうどに通知", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = QList<qint64>{0}},
        Row{.in = u"定刻にリマインド", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = QList<qint64>{0}},
        Row{.in = u"開始", .title = u"開始", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"},
        Row{.in = u"通知なし 10分前", .title = u"10分前", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = kNoAlert},
        Row{.in = u"1日前 10分前", .title = u"10分前", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .alerts = QList<qint64>{1440}},
        Row{.in = u"14時 30分前", .start = "2025-12-10 14:00", .end = "2025-12-10 15:00", .flags = "t", .alerts = QList<qint64>{30}}));

// ---- guests and place
INSTANTIATE_TEST_SUITE_P(
    GuestsAndPlace, Sentences,
    ::testing::Values(
        Row{.in = u"打ち合わせ with Ken@Example.COM",
            .title = u"打ち合わせ",
            .start = "2025-12-10 11:00",
            .end = "2025-12-10 12:00",
            .attendees = {"ken@example.com"}},
        Row{.in = u"打ち合わせ WITH ken@example.com",
            .title = u"打ち合わせ",
            .start = "2025-12-10 11:00",
            .end = "2025-12-10 12:00",
            .attendees = {"ken@example.com"}},
        Row{.in = u"参加者: a@example.com, b@example.com 定例",
            .title = u"定例",
            .start = "2025-12-10 11:00",
            .end = "2025-12-10 12:00",
            .attendees = {"a@example.com", "b@example.com"}},
        Row{.in = u"a@example.com 定例 A@EXAMPLE.COM",
            .title = u"定例",
            .start = "2025-12-10 11:00",
            .end = "2025-12-10 12:00",
            .attendees = {"a@example.com"}},
        Row{.in = u"会議 招待　c@example.com",
            .title = u"会議",
            .start = "2025-12-10 11:00",
            .end = "2025-12-10 12:00",
            .attendees = {"c@example.com"}},
        // The lead-in of the second address cannot reach into the first one, which ends in ".with".
        Row{.in = u"a@example.with b@example.com 会議",
            .title = u"会議",
            .start = "2025-12-10 11:00",
            .end = "2025-12-10 12:00",
            .attendees = {"a@example.with", "b@example.com"}},
        Row{.in = u"連絡 ken@host 会議", .title = u"連絡 ken 会議", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .location = u"host"},
        Row{.in = u"会議 @渋谷 スクランブル",
            .title = u"会議 スクランブル",
            .start = "2025-12-10 11:00",
            .end = "2025-12-10 12:00",
            .location = u"渋谷"},
        Row{.in = u"会議 ＠本社、午後", .title = u"会議 、午後", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .location = u"本社"},
        Row{.in = u"会議 @本社。", .title = u"会議", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .location = u"本社。"},
        Row{.in = u"場所: 会議室A 定例", .title = u"定例", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .location = u"会議室A"},
        Row{.in = u"場所：会議室A 定例", .title = u"定例", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .location = u"会議室A"},
        Row{.in = u"場所: 会議室A @本社", .title = u"場所: 会議室A", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00", .location = u"本社"}));

// ---- English sentences
INSTANTIATE_TEST_SUITE_P(
    English, Sentences,
    ::testing::Values(
        Row{.in = u"tomorrow 3pm review @Shibuya zoom",
            .title = u"review",
            .start = "2025-12-11 15:00",
            .end = "2025-12-11 16:00",
            .flags = "dtz",
            .location = u"Shibuya"},
        Row{.in = u"Lunch with KEN@Example.com today 12pm",
            .title = u"Lunch",
            .start = "2025-12-10 12:00",
            .end = "2025-12-10 13:00",
            .flags = "dt",
            .attendees = {"ken@example.com"}},
        Row{.in = u"weekly sync 3pm-4pm", .title = u"sync", .start = "2025-12-10 15:00", .end = "2025-12-10 16:00", .flags = "t", .rule = Rule::weekly},
        Row{.in = u"All-day offsite tomorrow", .title = u"offsite", .start = "2025-12-11 00:00", .end = "2025-12-11 00:00", .flags = "ad"},
        Row{.in = u"standup daily 9:30am", .title = u"standup", .start = "2025-12-11 09:30", .end = "2025-12-11 10:30", .flags = "dt", .rule = Rule::daily},
        Row{.in = u"3Pm call", .title = u"3Pm call", .start = "2025-12-10 11:00", .end = "2025-12-10 12:00"}));

// clang-format on

// ---- the title guess for pasted messages

TEST(GuessTitle, PicksTheSubjectOrTheFirstLineThatSaysSomething) {
    const QString combiningGa = QStringLiteral("か\u3099");  // two code units, one character
    struct Case {
        const char* name;
        QStringList lines;
        std::optional<QString> subject;
        QString title;
    };
    const Case cases[] = {
        {"subject",
         {"件名: 打ち合わせのご案内", "本文"},
         QStringLiteral("件名: 打ち合わせのご案内"),
         "打ち合わせのご案内"},
        {"full-width colon", {}, QStringLiteral("Subject：  週次定例"), "週次定例"},
        {"one character after the colon is enough", {}, QStringLiteral("件名:x"), "x"},
        {"a subject with nothing after the colon is no title",
         {"Subject:", "明日の会議"},
         QStringLiteral("Subject:"),
         "明日の会議"},
        {"nor with only blanks", {"件名:   ", "", "定例"}, QStringLiteral("件名:   "), "定例"},
        {"a subject without a colon falls to the lines",
         {"件名 週次"},
         QStringLiteral("件名 週次"),
         "件名 週次"},
        {"empty line, bare address, decoration",
         {"", "https://example.com/a/b", "> 【重要】 来週の件 —"},
         std::nullopt,
         "重要】 来週の件"},
        {"an address among words",
         {"詳細は https://example.com/a を参照"},
         std::nullopt,
         "詳細は https://example.com/a を参照"},
        {"decoration alone and one character are skipped", {"・", "----", "a", "定例"}, std::nullopt, "定例"},
        {"at most 80 characters", {combiningGa.repeated(200)}, std::nullopt, combiningGa.repeated(80)},
        {"nothing", {}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Parser::guessTitle(c.lines, c.subject), c.title) << c.name;
    }
}

// ---- every pattern, and text of any kind

TEST(ParserPatterns, EveryOneCompiles) {
    const auto& patterns = Parser::Pattern::all();
    ASSERT_GE(patterns.size(), 40u) << "the parser's patterns are not all registered";
    for (const Parser::Pattern* pattern : patterns) {
        EXPECT_TRUE(pattern->compiles()) << pattern->source().toStdString();
    }
}

TEST(ParserRobustness, AnyTextGivesAValidSpan) {
    const QStringList fragments = {
        "明日15時",
        "会議",
        "@渋谷",
        "zoom",
        "毎月第二火曜",
        "2月30日",
        "25時",
        "٣時",
        "0000/4/1",
        "3pm-4pm",
        "a@example.com,",
        "with",
        "参加者:",
        "通知なし",
        "30分前に",
        "（水）",
        "終日",
        "10時から12時まで",
        "2時間半",
        "朝",
        "／",
        "１２：３０",
        "〜",
        "から",
        "の",
    };
    const QStringList blanks = {
        " ", "\u3000", "\t", "\u0085", "\u2028", "\n", QString(300, ' '), QString(2000, u'\u3000')};
    QRandomGenerator random(2025'12'10);
    const AppCalendar calendar(QTimeZone("Asia/Tokyo"));
    const QDateTime now = onClock("2025-12-10 10:00", "Asia/Tokyo");
    for (int round = 0; round < 200; ++round) {
        QString text;
        const int pieces = 1 + int(random.bounded(12));
        for (int i = 0; i < pieces; ++i) {
            text += random.bounded(3) == 0 ? blanks[random.bounded(blanks.size())]
                                           : fragments[random.bounded(fragments.size())];
        }
        if (round % 50 == 0) {
            text.append(QChar(0xDC00));  // an unpaired low surrogate
        }
        const ParsedEvent parsed = Parser::parse(text, now, calendar, 60);
        ASSERT_TRUE(parsed.start.isValid()) << text.toStdString();
        ASSERT_TRUE(parsed.end.isValid()) << text.toStdString();
        EXPECT_GE(parsed.end, parsed.start) << text.toStdString();
    }
}

TEST(ParserRobustness, ALongTextStillReadsItsPhrases) {
    QString text = QStringLiteral("明日15時 定例 a@example.com ");
    while (text.size() < 10'000) {
        text += QStringLiteral("本文の行 \u2028 b%1@example.com, ").arg(text.size());
    }
    text.append(QChar(0xD800));  // unpaired: without the mend the engine would find nothing at all
    const ParsedEvent parsed = Parser::parse(text, onClock("2025-12-10 10:00", "Asia/Tokyo"),
                                             AppCalendar(QTimeZone("Asia/Tokyo")), 60);
    EXPECT_EQ(parsed.start, onClock("2025-12-11 15:00", "Asia/Tokyo"));
    EXPECT_EQ(parsed.end, onClock("2025-12-11 16:00", "Asia/Tokyo"));
    EXPECT_GT(parsed.attendees.size(), 100);
    EXPECT_EQ(parsed.attendees.first(), "a@example.com");
    EXPECT_FALSE(parsed.title.contains('@'));
    EXPECT_TRUE(parsed.title.startsWith(QStringLiteral("定例 本文の行")));
}

}  // namespace

}  // namespace natural_language_event_parser_test
