// Day words glued to the word after them, as Japanese is written: every day word before every everyday word
// names its day and leaves the word whole, and the words that begin with or hold a day word name none. It is
// Wednesday 16 December 2026, 10:00 in Tokyo.
#include "logic/natural_language_event_parser.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace natural_language_day_words_test {

namespace {

namespace Parser = NaturalLanguageEventParser;

const QTimeZone kTokyo("Asia/Tokyo");
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0), kTokyo);

ParsedEvent parsed(const QString& text) {
    return Parser::parse(text, kNow, AppCalendar(kTokyo), 60);
}

struct DayWord {
    const char16_t* word;
    int days;
};

const DayWord kDayWords[] = {
    {u"明日", 1},   {u"明後日", 2}, {u"明々後日", 3}, {u"今日", 0},       {u"本日", 0},
    {u"あした", 1}, {u"あす", 1},   {u"あさって", 2}, {u"しあさって", 3}, {u"きょう", 0},
};

// Words of a day's plans: in kana (many begin with お or ご, and some with a particle's kana), katakana and
// kanji.
const char16_t* const kEverydayWords[] = {
    u"お迎え",
    u"お見舞い",
    u"お墓参り",
    u"お弁当",
    u"おでかけ",
    u"お買い物",
    u"お茶会",
    u"お花見",
    u"お稽古",
    u"お掃除",
    u"ご飯会",
    u"ごみの日",
    u"ごみ出し",
    u"ご挨拶",
    u"ご相談",
    u"おけいこ",
    u"おつかい",
    u"おむかえ",
    u"はいしゃ",
    u"びょういん",
    u"しごと",
    u"そうじ",
    u"せんたく",
    u"さんぽ",
    u"かいもの",
    u"かいぎ",
    u"こうえん",
    u"ひなまつり",
    u"ピアノ",
    u"ランチ",
    u"会議",
    u"歯医者",
    u"飲み会",
    u"美容院",
    u"病院",
    u"送別会",
    // ... among them words whose first kana would go on a word that begins with a day word in kana
    // («きょうじゅ», «あしたば», «きょうよう», «あすか»).
    u"じゅく",
    u"ばいと",
    u"ようちえん",
    u"しゅくだい",
    u"がっこう",
    u"りょこう",
    u"つういん",
    u"しあい",
};

TEST(DayWordsGlued, EveryDayWordBeforeAnEverydayWordNamesItsDayAndKeepsTheWord) {
    for (const DayWord& day : kDayWords) {
        for (const char16_t* word : kEverydayWords) {
            const QString text = QString::fromUtf16(day.word) + QString::fromUtf16(word);
            const ParsedEvent event = parsed(text);
            EXPECT_TRUE(event.detectedDate) << text.toStdString();
            EXPECT_EQ(event.start.toTimeZone(kTokyo).date(), kNow.date().addDays(day.days))
                << text.toStdString();
            EXPECT_EQ(event.title, QString::fromUtf16(word)) << text.toStdString();
        }
    }
}

TEST(DayWordsGlued, WordsThatBeginWithOrHoldADayWordNameNoDay) {
    const char16_t* const words[] = {
        u"きょうだいで食事",
        u"きょうしつの準備",
        u"きょうりゅう展",
        u"きょうかいでミサ",
        u"きょうこ先生",
        u"きょうみがある話",
        u"きょういく相談",
        u"あすなろ会",
        u"あすかと映画",
        u"あすみさん",
        u"べんきょう会",
        u"とうきょう駅",
        u"かんきょう問題",
        u"じょうきょう報告",
        u"ていきょう品",
        u"こうきのう",
        u"明日香さんと食事",
        u"明日夢くんと公園",
        u"今日子さんに電話",
        u"お通夜",
        // Such a word before a particle or a name's ending is that word.
        u"きょうかしょをよむ",
        u"あしたばのてんぷら",
        u"あすかちゃん",
    };
    for (const char16_t* word : words) {
        const QString text = QString::fromUtf16(word);
        const ParsedEvent event = parsed(text);
        EXPECT_FALSE(event.detectedDate) << text.toStdString();
        EXPECT_EQ(event.title, text) << text.toStdString();
    }
}

// Kana that go on from a day word may go on a word that begins with it («きょうぎかい», a sports meet) or be
// a word of their own after the day («きょうかいだし», today's shopping): the word where the sentence names
// another day, else the day.
TEST(DayWordsGlued, KanaAfterADayWordGoOnItsWordOnlyWhereTheSentenceNamesAnotherDay) {
    struct Case {
        const char16_t* in;
        const char* start;  // "yyyy-MM-dd HH:mm" in Tokyo
        const char16_t* title;
    };
    const Case cases[] = {
        {u"きょうぎかい 土曜 9時", "2026-12-19 09:00", u"きょうぎかい"},
        {u"きょうりょくかい 金曜", "2026-12-18 10:00", u"きょうりょくかい"},
        {u"きょうどうさぎょう 日曜 10時", "2026-12-20 10:00", u"きょうどうさぎょう"},
        {u"きょうしゅうじょ 明日 14時", "2026-12-17 14:00", u"きょうしゅうじょ"},
        {u"きょうそうきょく 土曜 19時", "2026-12-19 19:00", u"きょうそうきょく"},
        {u"きょうだいげんか 月曜", "2026-12-21 10:00", u"きょうだいげんか"},
        {u"きょうかいだし 5時", "2026-12-16 17:00", u"かいだし"},
        {u"きょうこどものおむかえ 4時", "2026-12-16 16:00", u"こどものおむかえ"},
        {u"きょうそうだん 3時", "2026-12-16 15:00", u"そうだん"},
        {u"きょういどう 9時", "2026-12-16 21:00", u"いどう"},  // its morning is over: the evening's
        {u"きょうかえる", "2026-12-16 11:00", u"かえる"},
        {u"きょうかたづけ", "2026-12-16 11:00", u"かたづけ"},
        {u"きょうぎかい", "2026-12-16 11:00", u"ぎかい"},
        {u"あすかえる", "2026-12-17 10:00", u"かえる"},
        {u"あすみずやり", "2026-12-17 10:00", u"みずやり"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.in);
        const ParsedEvent event = parsed(text);
        EXPECT_TRUE(event.detectedDate) << text.toStdString();
        EXPECT_EQ(event.start.toTimeZone(kTokyo).toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString(),
                  c.start)
            << text.toStdString();
        EXPECT_EQ(event.title, QString::fromUtf16(c.title)) << text.toStdString();
    }
}

}  // namespace

}  // namespace natural_language_day_words_test
