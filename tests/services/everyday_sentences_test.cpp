// Everyday sentences through the shared parser as the quick entry, the palette and the tray's quick add
// call it, one table a language, each row with what a person means by it. It is Wednesday 16 December
// 2026, 10:00 in Tokyo; weeks start on Monday and events last an hour.
#include "services/event_text_parser.h"
#include "support/settable_clock.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ostream>

namespace everyday_sentences_test {

namespace {

const char* const kZone = "Asia/Tokyo";

QDateTime onClock(const char* text) {
    const QDateTime local =
        QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
    return QDateTime(local.date(), local.time(), QTimeZone(kZone)).toUTC();
}

const char* const kNow = "2026-12-16 10:00";

struct Row {
    const char16_t* in = u"";
    const char* start = "";  // "yyyy-MM-dd HH:mm" in Tokyo
    const char* end = "";
    const char16_t* title = u"";
    RecurrenceRule rule = RecurrenceRule::none;
    const char16_t* place = nullptr;
    bool allDay = false;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << QString::fromUtf16(row.in).toStdString();
}

// What a reader of the sentence takes from it: when, how often, where, and what.
struct Reading {
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    RecurrenceRule rule = RecurrenceRule::none;
    std::optional<QString> place;
    QString title;

    bool operator==(const Reading&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Reading& reading) {
    const auto clock = [](const QDateTime& t) {
        return t.toTimeZone(QTimeZone(kZone)).toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
    };
    return out << clock(reading.start) << " – " << clock(reading.end) << (reading.allDay ? " all day" : "")
               << " rule=" << toRaw(reading.rule).toStdString()
               << " place=" << reading.place.value_or(QStringLiteral("-")).toStdString() << " title «"
               << reading.title.toStdString() << "»";
}

class EverydaySentences : public ::testing::TestWithParam<Row> {
protected:
    SettableClock m_clock{onClock(kNow)};
};

TEST_P(EverydaySentences, ReadAsMeant) {
    const Row& row = GetParam();
    const ParsedEvent parsed = EventTextParser::shared().parse(QString::fromUtf16(row.in), onClock(kNow),
                                                               AppCalendar(QTimeZone(kZone)), 60);
    const Reading actual{parsed.start,      parsed.end,      parsed.isAllDay,
                         parsed.recurrence, parsed.location, parsed.title};
    const Reading expected{onClock(row.start),
                           onClock(row.end),
                           row.allDay,
                           row.rule,
                           row.place ? std::optional<QString>(QString::fromUtf16(row.place)) : std::nullopt,
                           QString::fromUtf16(row.title)};
    EXPECT_EQ(actual, expected);
}

using Rule = RecurrenceRule;

// One row a line: the table reads as a table.
// clang-format off

INSTANTIATE_TEST_SUITE_P(
    Japanese, EverydaySentences,
    ::testing::Values(
        // A bare end hour takes the start's half of the day when that ends the span later the same day.
        Row{u"午後1時から3時 研修", "2026-12-16 13:00", "2026-12-16 15:00", u"研修"},
        Row{u"午後2時〜4時", "2026-12-16 14:00", "2026-12-16 16:00"},
        Row{u"午後3時半〜5時", "2026-12-16 15:30", "2026-12-16 17:00"},
        Row{u"午後1時〜3時半", "2026-12-16 13:00", "2026-12-16 15:30"},
        Row{u"午後1時から2時半まで 面談", "2026-12-16 13:00", "2026-12-16 14:30", u"面談"},
        Row{u"明日 午後4時〜6時 打ち合わせ", "2026-12-17 16:00", "2026-12-17 18:00", u"打ち合わせ"},
        Row{u"夕方5時から7時", "2026-12-16 17:00", "2026-12-16 19:00"},
        Row{u"夜7時から9時 飲み会", "2026-12-16 19:00", "2026-12-16 21:00", u"飲み会"},
        Row{u"夜8時〜10時", "2026-12-16 20:00", "2026-12-16 22:00"},
        Row{u"夜9時半〜11時", "2026-12-16 21:30", "2026-12-16 23:00"},
        Row{u"午後6時半から8時", "2026-12-16 18:30", "2026-12-16 20:00"},
        Row{u"夜10時から12時", "2026-12-16 22:00", "2026-12-17 00:00"},
        Row{u"昼12時から1時 ランチ", "2026-12-16 12:00", "2026-12-16 13:00", u"ランチ"},
        // ... and otherwise reads as written: an end of its own, past midnight, or noon after a morning.
        Row{u"午後2時〜午後4時", "2026-12-16 14:00", "2026-12-16 16:00"},
        Row{u"夜10時から1時", "2026-12-16 22:00", "2026-12-17 01:00"},
        Row{u"午後11時から1時", "2026-12-16 23:00", "2026-12-17 01:00"},
        Row{u"22時〜1時 飲み会", "2026-12-16 22:00", "2026-12-17 01:00", u"飲み会"},
        Row{u"午前10時から12時", "2026-12-17 10:00", "2026-12-17 12:00"},
        // A morning start whose bare end would come before it ends past noon.
        Row{u"午前11時から1時 会議", "2026-12-16 11:00", "2026-12-16 13:00", u"会議"},
        Row{u"朝10時から2時半", "2026-12-17 10:00", "2026-12-17 14:30"},
        Row{u"午前11時から午前1時", "2026-12-16 11:00", "2026-12-17 01:00"},
        Row{u"10時から2時 作業", "2026-12-17 10:00", "2026-12-17 14:00", u"作業"},
        Row{u"12時から1時 昼休み", "2026-12-16 12:00", "2026-12-16 13:00", u"昼休み"},
        Row{u"23時から1時", "2026-12-16 23:00", "2026-12-17 01:00"},
        Row{u"朝9時から12時", "2026-12-17 09:00", "2026-12-17 12:00"},
        Row{u"14時から16時 会議", "2026-12-16 14:00", "2026-12-16 16:00", u"会議"},
        // 来月 and 来年 before a day, with or without "の".
        Row{u"来月20日 歯医者", "2027-01-20 10:00", "2027-01-20 11:00", u"歯医者"},
        Row{u"来月25日", "2027-01-25 10:00", "2027-01-25 11:00"},
        Row{u"来月の20日 歯医者", "2027-01-20 10:00", "2027-01-20 11:00", u"歯医者"},
        Row{u"来年12月24日 記念日", "2027-12-24 10:00", "2027-12-24 11:00", u"記念日"},
        Row{u"来年の1月5日 初詣", "2027-01-05 10:00", "2027-01-05 11:00", u"初詣"},
        Row{u"来年1/5 15時 新年会", "2027-01-05 15:00", "2027-01-05 16:00", u"新年会"},
        Row{u"20日 歯医者", "2026-12-20 10:00", "2026-12-20 11:00", u"歯医者"},
        Row{u"12月24日 記念日", "2026-12-24 10:00", "2026-12-24 11:00", u"記念日"},
        Row{u"1月5日", "2027-01-05 10:00", "2027-01-05 11:00"},
        Row{u"来月 会議", "2026-12-16 11:00", "2026-12-16 12:00", u"来月 会議"},
        // So many hours from now.
        Row{u"1時間後 会議", "2026-12-16 11:00", "2026-12-16 12:00", u"会議"},
        Row{u"2時間後", "2026-12-16 12:00", "2026-12-16 13:00"},
        Row{u"3時間後 電話", "2026-12-16 13:00", "2026-12-16 14:00", u"電話"},
        Row{u"1時間後に打ち合わせ", "2026-12-16 11:00", "2026-12-16 12:00", u"打ち合わせ"},
        Row{u"1時間半後 電話", "2026-12-16 11:30", "2026-12-16 12:30", u"電話"},
        Row{u"研修 2時間", "2026-12-17 10:00", "2026-12-17 12:00", u"研修"},
        Row{u"14時から2時間", "2026-12-16 14:00", "2026-12-16 16:00"},
        Row{u"3日後 会議", "2026-12-19 10:00", "2026-12-19 11:00", u"会議"},
        // 昼 before 1 to 6 is the afternoon; 夜12時 the midnight that ends the day.
        Row{u"昼1時 ランチ", "2026-12-16 13:00", "2026-12-16 14:00", u"ランチ"},
        Row{u"お昼1時 ランチ", "2026-12-16 13:00", "2026-12-16 14:00", u"ランチ"},
        Row{u"昼2時〜3時", "2026-12-16 14:00", "2026-12-16 15:00"},
        Row{u"昼12時", "2026-12-16 12:00", "2026-12-16 13:00"},
        Row{u"お昼 ランチ", "2026-12-16 12:00", "2026-12-16 13:00", u"ランチ"},
        Row{u"深夜2時", "2026-12-17 02:00", "2026-12-17 03:00"},
        Row{u"夜12時 就寝", "2026-12-17 00:00", "2026-12-17 01:00", u"就寝"},
        Row{u"明日 夜12時", "2026-12-18 00:00", "2026-12-18 01:00"},
        Row{u"夜0時 就寝", "2026-12-17 00:00", "2026-12-17 01:00", u"就寝"},
        Row{u"午後12時", "2026-12-16 12:00", "2026-12-16 13:00"},
        Row{u"午前12時", "2026-12-17 00:00", "2026-12-17 01:00"},
        Row{u"夜9時", "2026-12-16 21:00", "2026-12-16 22:00"},
        // 今夜, 今晩, お昼 and 毎朝 whole.
        Row{u"今夜8時 電話", "2026-12-16 20:00", "2026-12-16 21:00", u"電話"},
        Row{u"今晩7時 食事", "2026-12-16 19:00", "2026-12-16 20:00", u"食事"},
        Row{u"今夜8時から10時 映画", "2026-12-16 20:00", "2026-12-16 22:00", u"映画"},
        Row{u"今朝7時 ジョギング", "2026-12-16 07:00", "2026-12-16 08:00", u"ジョギング"},
        Row{u"お昼12時半 ランチ", "2026-12-16 12:30", "2026-12-16 13:30", u"ランチ"},
        Row{u"今夜飲み会", "2026-12-16 19:00", "2026-12-16 20:00", u"飲み会"},
        Row{u"毎朝7時 ラジオ体操", "2026-12-17 07:00", "2026-12-17 08:00", u"ラジオ体操", Rule::daily},
        Row{u"毎晩10時 日記", "2026-12-16 22:00", "2026-12-16 23:00", u"日記", Rule::daily},
        Row{u"毎夜11時半 ストレッチ", "2026-12-16 23:30", "2026-12-17 00:30", u"ストレッチ", Rule::daily},
        Row{u"毎朝 ジョギング", "2026-12-16 11:00", "2026-12-16 12:00", u"毎朝 ジョギング"},
        Row{u"毎日7時 ジョギング", "2026-12-17 07:00", "2026-12-17 08:00", u"ジョギング", Rule::daily},
        // "の" between the parts of a relative day.
        Row{u"来週の金曜日 会議", "2026-12-25 10:00", "2026-12-25 11:00", u"会議"},
        Row{u"来週金曜日 会議", "2026-12-25 10:00", "2026-12-25 11:00", u"会議"},
        Row{u"来週の水曜 15時", "2026-12-23 15:00", "2026-12-23 16:00"},
        Row{u"再来週の月曜日", "2026-12-28 10:00", "2026-12-28 11:00"},
        Row{u"今週の土曜 掃除", "2026-12-19 10:00", "2026-12-19 11:00", u"掃除"},
        Row{u"次の金曜", "2026-12-25 10:00", "2026-12-25 11:00"},
        Row{u"金曜 会議", "2026-12-18 10:00", "2026-12-18 11:00", u"会議"},
        Row{u"来週の会議", "2026-12-23 10:00", "2026-12-23 11:00", u"会議"},
        Row{u"毎月最後の金曜", "2026-12-18 10:00", "2026-12-18 11:00", u"最後", Rule::monthly},
        // A date or repeat word counts only as a word of its own: inside a name or a longer word it moves
        // nothing and the whole word stays in the title.
        Row{u"明日香さんとランチ", "2026-12-16 11:00", "2026-12-16 12:00", u"明日香さんとランチ"},
        Row{u"今日子と電話", "2026-12-16 11:00", "2026-12-16 12:00", u"今日子と電話"},
        Row{u"明日美と買い物", "2026-12-16 11:00", "2026-12-16 12:00", u"明日美と買い物"},
        Row{u"あすかとランチ", "2026-12-16 11:00", "2026-12-16 12:00", u"あすかとランチ"},
        Row{u"毎日新聞の取材", "2026-12-16 11:00", "2026-12-16 12:00", u"毎日新聞の取材"},
        Row{u"日曜大工の道具を買う", "2026-12-16 11:00", "2026-12-16 12:00", u"日曜大工の道具を買う"},
        Row{u"毎日曜 礼拝", "2026-12-16 11:00", "2026-12-16 12:00", u"毎日曜 礼拝"},
        Row{u"明日香さんと明日ランチ", "2026-12-17 10:00", "2026-12-17 11:00", u"明日香さんと ランチ"},
        Row{u"毎日新聞の取材 明日15時", "2026-12-17 15:00", "2026-12-17 16:00", u"毎日新聞の取材"},
        Row{u"日曜大工 日曜", "2026-12-20 10:00", "2026-12-20 11:00", u"日曜大工"},
        Row{u"今日子と今日電話", "2026-12-16 11:00", "2026-12-16 12:00", u"今日子と 電話"},
        Row{u"明日 明日香さんと食事", "2026-12-17 10:00", "2026-12-17 11:00", u"明日香さんと食事"},
        // ... and where it is one, it reads as before, joined to the next word or not.
        Row{u"明日会議", "2026-12-17 10:00", "2026-12-17 11:00", u"会議"},
        Row{u"明日10時", "2026-12-17 10:00", "2026-12-17 11:00"},
        Row{u"明日の会議", "2026-12-17 10:00", "2026-12-17 11:00", u"会議"},
        Row{u"明日から出張", "2026-12-17 10:00", "2026-12-17 11:00", u"出張"},
        Row{u"明後日会議", "2026-12-18 10:00", "2026-12-18 11:00", u"会議"},
        Row{u"今日中に", "2026-12-16 11:00", "2026-12-16 12:00", u"中に"},
        // A particle that makes the day the topic goes with it.
        Row{u"あすは会議", "2026-12-17 10:00", "2026-12-17 11:00", u"会議"},
        Row{u"明日も残業", "2026-12-17 10:00", "2026-12-17 11:00", u"残業"},
        Row{u"毎日ジョギング", "2026-12-16 11:00", "2026-12-16 12:00", u"ジョギング", Rule::daily},
        Row{u"毎日の日課", "2026-12-16 11:00", "2026-12-16 12:00", u"日課", Rule::daily},
        Row{u"月曜会議", "2026-12-21 10:00", "2026-12-21 11:00", u"会議"},
        Row{u"日曜に買い物", "2026-12-20 10:00", "2026-12-20 11:00", u"買い物"},
        Row{u"土曜出勤", "2026-12-19 10:00", "2026-12-19 11:00", u"出勤"},
        Row{u"来週の金曜日会議", "2026-12-25 10:00", "2026-12-25 11:00", u"会議"},
        Row{u"毎週月曜定例", "2026-12-21 10:00", "2026-12-21 11:00", u"定例", Rule::weekly},
        Row{u"毎週水曜の会議", "2026-12-16 11:00", "2026-12-16 12:00", u"会議", Rule::weekly},
        Row{u"隔週の定例", "2026-12-16 11:00", "2026-12-16 12:00", u"定例", Rule::biweekly},
        Row{u"平日朝会", "2026-12-16 11:00", "2026-12-16 12:00", u"朝会", Rule::weekdays},
        Row{u"毎年恒例の忘年会", "2026-12-16 11:00", "2026-12-16 12:00", u"恒例の忘年会", Rule::yearly},
        Row{u"毎月第2火曜定例", "2027-01-12 10:00", "2027-01-12 11:00", u"定例", Rule::monthlyNthWeekday},
        Row{u"毎朝7時ラジオ体操", "2026-12-17 07:00", "2026-12-17 08:00", u"ラジオ体操", Rule::daily},
        Row{u"再来週会議", "2026-12-30 10:00", "2026-12-30 11:00", u"会議"},
        // An afternoon or evening start with a bare end of 12 ends at the midnight that ends its day.
        Row{u"午後8時〜12時 忘年会", "2026-12-16 20:00", "2026-12-17 00:00", u"忘年会"},
        Row{u"午後6時から12時まで 送別会", "2026-12-16 18:00", "2026-12-17 00:00", u"送別会"},
        Row{u"夕方5時から12時 片付け", "2026-12-16 17:00", "2026-12-17 00:00", u"片付け"},
        Row{u"午後9時から12時半 打ち上げ", "2026-12-16 21:00", "2026-12-17 00:30", u"打ち上げ"},
        Row{u"明日 午後8時〜12時 忘年会", "2026-12-17 20:00", "2026-12-18 00:00", u"忘年会"},
        Row{u"午後11時から12時", "2026-12-16 23:00", "2026-12-17 00:00"},
        // 夜, 晩 and 今夜 before 1 to 4 o'clock: those hours after midnight, in the night of the day named.
        Row{u"夜1時 寝る", "2026-12-17 01:00", "2026-12-17 02:00", u"寝る"},
        Row{u"夜2時 配信", "2026-12-17 02:00", "2026-12-17 03:00", u"配信"},
        Row{u"晩1時 就寝", "2026-12-17 01:00", "2026-12-17 02:00", u"就寝"},
        Row{u"今夜1時 電話", "2026-12-17 01:00", "2026-12-17 02:00", u"電話"},
        Row{u"夜1時半 就寝", "2026-12-17 01:30", "2026-12-17 02:30", u"就寝"},
        Row{u"夜3時15分 配信", "2026-12-17 03:15", "2026-12-17 04:15", u"配信"},
        Row{u"夜4時 出発", "2026-12-17 04:00", "2026-12-17 05:00", u"出発"},
        Row{u"明日 夜1時 寝る", "2026-12-18 01:00", "2026-12-18 02:00", u"寝る"},
        Row{u"金曜 夜2時 配信", "2026-12-19 02:00", "2026-12-19 03:00", u"配信"},
        Row{u"夜1時から3時 作業", "2026-12-17 01:00", "2026-12-17 03:00", u"作業"},
        Row{u"夜11時から2時 作業", "2026-12-16 23:00", "2026-12-17 02:00", u"作業"},
        Row{u"夜5時 集合", "2026-12-16 17:00", "2026-12-16 18:00", u"集合"},
        Row{u"夜11時 就寝", "2026-12-16 23:00", "2026-12-17 00:00", u"就寝"},
        Row{u"深夜1時 作業", "2026-12-17 01:00", "2026-12-17 02:00", u"作業"},
        Row{u"夜中1時 作業", "2026-12-17 01:00", "2026-12-17 02:00", u"作業"},
        // A time-of-day word that is a word of its own stands alone, with or without a space.
        Row{u"正午に会議", "2026-12-16 12:00", "2026-12-16 13:00", u"会議"},
        Row{u"正午ランチ", "2026-12-16 12:00", "2026-12-16 13:00", u"ランチ"},
        Row{u"正午から会議", "2026-12-16 12:00", "2026-12-16 13:00", u"会議"},
        Row{u"明日 正午 ランチ", "2026-12-17 12:00", "2026-12-17 13:00", u"ランチ"},
        Row{u"夕方に電話", "2026-12-16 17:00", "2026-12-16 18:00", u"電話"},
        Row{u"明日の夜 飲み会", "2026-12-17 19:00", "2026-12-17 20:00", u"飲み会"},
        Row{u"金曜の夜に食事", "2026-12-18 19:00", "2026-12-18 20:00", u"食事"},
        Row{u"朝から会議", "2026-12-17 09:00", "2026-12-17 10:00", u"会議"},
        Row{u"明日 夜 飲み会", "2026-12-17 19:00", "2026-12-17 20:00", u"飲み会"},
        Row{u"夕方会議", "2026-12-16 17:00", "2026-12-16 18:00", u"会議"},
        Row{u"明日の昼にランチ", "2026-12-17 12:00", "2026-12-17 13:00", u"ランチ"},
        Row{u"土曜の朝 テニス", "2026-12-19 09:00", "2026-12-19 10:00", u"テニス"},
        // ... but not one inside a longer word, nor a single character that begins a compound.
        Row{u"早朝ジョギング", "2026-12-17 07:00", "2026-12-17 08:00", u"ジョギング"},
        Row{u"明日朝会議", "2026-12-17 10:00", "2026-12-17 11:00", u"朝会議"},
        Row{u"朝会", "2026-12-16 11:00", "2026-12-16 12:00", u"朝会"},
        Row{u"夜勤", "2026-12-16 11:00", "2026-12-16 12:00", u"夜勤"},
        Row{u"昼休み", "2026-12-16 11:00", "2026-12-16 12:00", u"昼休み"},
        Row{u"明日 朝ごはん", "2026-12-17 10:00", "2026-12-17 11:00", u"朝ごはん"},
        Row{u"夜景を見る", "2026-12-16 11:00", "2026-12-16 12:00", u"夜景を見る"},
        Row{u"お昼ごはん", "2026-12-16 11:00", "2026-12-16 12:00", u"お昼ごはん"},
        Row{u"朝まで飲み会", "2026-12-16 11:00", "2026-12-16 12:00", u"朝まで飲み会"},
        // A time-of-day word that heads a compound noun, or a set phrase with "の" and a noun of one kanji,
        // names no hour and stays in the title ...
        Row{u"深夜バスで帰省 金曜", "2026-12-18 10:00", "2026-12-18 11:00", u"深夜バスで帰省"},
        Row{u"深夜便", "2026-12-16 11:00", "2026-12-16 12:00", u"深夜便"},
        Row{u"深夜勤務", "2026-12-16 11:00", "2026-12-16 12:00", u"深夜勤務"},
        Row{u"深夜番組を見る", "2026-12-16 11:00", "2026-12-16 12:00", u"深夜番組を見る"},
        Row{u"深夜アニメ", "2026-12-16 11:00", "2026-12-16 12:00", u"深夜アニメ"},
        Row{u"深夜営業", "2026-12-16 11:00", "2026-12-16 12:00", u"深夜営業"},
        Row{u"明日 深夜残業", "2026-12-17 10:00", "2026-12-17 11:00", u"深夜残業"},
        Row{u"深夜ラジオ", "2026-12-16 11:00", "2026-12-16 12:00", u"深夜ラジオ"},
        Row{u"深夜料金", "2026-12-16 11:00", "2026-12-16 12:00", u"深夜料金"},
        Row{u"コンサート夜の部", "2026-12-16 11:00", "2026-12-16 12:00", u"コンサート夜の部"},
        Row{u"明日夜の部", "2026-12-17 10:00", "2026-12-17 11:00", u"夜の部"},
        Row{u"土曜昼の部", "2026-12-19 10:00", "2026-12-19 11:00", u"昼の部"},
        Row{u"朝の部 受付", "2026-12-16 11:00", "2026-12-16 12:00", u"朝の部 受付"},
        Row{u"学校朝の会", "2026-12-16 11:00", "2026-12-16 12:00", u"学校朝の会"},
        // ... while one that stands alone before them, or before "の" and a longer word, still does.
        Row{u"深夜に作業", "2026-12-17 00:00", "2026-12-17 01:00", u"作業"},
        Row{u"明日の夜 送別会", "2026-12-17 19:00", "2026-12-17 20:00", u"送別会"},
        Row{u"明日の朝 ゴミ出し", "2026-12-17 09:00", "2026-12-17 10:00", u"ゴミ出し"},
        Row{u"金曜の夜 送別会", "2026-12-18 19:00", "2026-12-18 20:00", u"送別会"},
        Row{u"明日の朝の会議", "2026-12-17 09:00", "2026-12-17 10:00", u"会議"},
        Row{u"明日朝", "2026-12-17 09:00", "2026-12-17 10:00"},
        // 明日 or 今日 with a kanji of names and a name's ending or particle is a name: the day stays, and
        // a date or time named later is read.
        Row{u"明日奈の結婚式 1月16日", "2027-01-16 10:00", "2027-01-16 11:00", u"明日奈の結婚式"},
        Row{u"明日菜ちゃんと遊ぶ", "2026-12-16 11:00", "2026-12-16 12:00", u"明日菜ちゃんと遊ぶ"},
        Row{u"明日華さんと食事 土曜", "2026-12-19 10:00", "2026-12-19 11:00", u"明日華さんと食事"},
        Row{u"明日花の発表会 金曜 18時", "2026-12-18 18:00", "2026-12-18 19:00", u"明日花の発表会"},
        Row{u"明日翔くんの誕生日会", "2026-12-16 11:00", "2026-12-16 12:00", u"明日翔くんの誕生日会"},
        Row{u"明日海と映画 明日", "2026-12-17 10:00", "2026-12-17 11:00", u"明日海と映画"},
        Row{u"今日香さんと電話 15時", "2026-12-16 15:00", "2026-12-16 16:00", u"今日香さんと電話"},
        // ... whatever the kanji before a name's ending, and with a particle where the sentence names
        // another day.
        Row{u"明日夢くんと公園 日曜", "2026-12-20 10:00", "2026-12-20 11:00", u"明日夢くんと公園"},
        Row{u"明日羽ちゃんのお遊戯会 土曜 10時", "2026-12-19 10:00", "2026-12-19 11:00", u"明日羽ちゃんのお遊戯会"},
        Row{u"明日歌さんとランチ 金曜 12時", "2026-12-18 12:00", "2026-12-18 13:00", u"明日歌さんとランチ"},
        Row{u"明日夢の誕生日 1月20日", "2027-01-20 10:00", "2027-01-20 11:00", u"明日夢の誕生日"},
        Row{u"明日夢の誕生日 (金)", "2026-12-18 10:00", "2026-12-18 11:00", u"明日夢の誕生日"},
        // ... and the forms that are dates stay dates.
        Row{u"明日中に提出", "2026-12-17 10:00", "2026-12-17 11:00", u"中に提出"},
        Row{u"明日花見", "2026-12-17 10:00", "2026-12-17 11:00", u"花見"},
        Row{u"明日海外出張", "2026-12-17 10:00", "2026-12-17 11:00", u"海外出張"},
        Row{u"明日香港へ", "2026-12-17 10:00", "2026-12-17 11:00", u"香港へ"},
        Row{u"明日美容院", "2026-12-17 10:00", "2026-12-17 11:00", u"美容院"},
        Row{u"今日中", "2026-12-16 11:00", "2026-12-16 12:00", u"中"},
        Row{u"今日子供の迎え", "2026-12-16 11:00", "2026-12-16 12:00", u"子供の迎え"},
        // A kanji that is a word by itself before "の", people before a name's ending, and a day named by
        // nothing else.
        Row{u"明日海の家でバイト", "2026-12-17 10:00", "2026-12-17 11:00", u"海の家でバイト"},
        Row{u"明日夏の制服を受け取る", "2026-12-17 10:00", "2026-12-17 11:00", u"夏の制服を受け取る"},
        Row{u"明日花の水やり", "2026-12-17 10:00", "2026-12-17 11:00", u"花の水やり"},
        Row{u"明日夢の話", "2026-12-17 10:00", "2026-12-17 11:00", u"夢の話"},
        Row{u"今日母さんと買い物", "2026-12-16 11:00", "2026-12-16 12:00", u"母さんと買い物"},
        Row{u"明日娘さんと面談 15時", "2026-12-17 15:00", "2026-12-17 16:00", u"娘さんと面談"},
        Row{u"明日夜の部", "2026-12-17 10:00", "2026-12-17 11:00", u"夜の部"},
        // A day word in kana only as a word of its own.
        Row{u"きょうだいで食事 土曜 18時", "2026-12-19 18:00", "2026-12-19 19:00", u"きょうだいで食事"},
        Row{u"きょうしつ", "2026-12-16 11:00", "2026-12-16 12:00", u"きょうしつ"},
        Row{u"きょうこと電話", "2026-12-16 11:00", "2026-12-16 12:00", u"きょうこと電話"},
        Row{u"あしたから出張", "2026-12-17 10:00", "2026-12-17 11:00", u"出張"},
        Row{u"きょうの夕方 買い物", "2026-12-16 17:00", "2026-12-16 18:00", u"買い物"},
        // ... which before any other word is the day: Japanese is written without blanks, and お or ご
        // begin countless words.
        Row{u"あしたお迎え 17時", "2026-12-17 17:00", "2026-12-17 18:00", u"お迎え"},
        Row{u"あさってお墓参り", "2026-12-18 10:00", "2026-12-18 11:00", u"お墓参り"},
        Row{u"あすお見舞い 14時", "2026-12-17 14:00", "2026-12-17 15:00", u"お見舞い"},
        Row{u"あしたごみの日", "2026-12-17 10:00", "2026-12-17 11:00", u"ごみの日"},
        Row{u"きょうかいもの", "2026-12-16 11:00", "2026-12-16 12:00", u"かいもの"},
        Row{u"きょうじゅうに提出", "2026-12-16 11:00", "2026-12-16 12:00", u"じゅうに提出"},
        Row{u"あすから連休", "2026-12-17 10:00", "2026-12-17 11:00", u"連休"},
        Row{u"あすかちゃんと遊ぶ 土曜", "2026-12-19 10:00", "2026-12-19 11:00", u"あすかちゃんと遊ぶ"},
        Row{u"きょうりゅう展 金曜", "2026-12-18 10:00", "2026-12-18 11:00", u"きょうりゅう展"},
        // ... and before more kana, where the sentence names another day.
        Row{u"きょうぎかい 土曜 9時", "2026-12-19 09:00", "2026-12-19 10:00", u"きょうぎかい"},
        Row{u"きょうりょくかい 金曜", "2026-12-18 10:00", "2026-12-18 11:00", u"きょうりょくかい"},
        Row{u"きょうどうさぎょう 日曜 10時", "2026-12-20 10:00", "2026-12-20 11:00", u"きょうどうさぎょう"},
        Row{u"きょうしゅうじょ 明日 14時", "2026-12-17 14:00", "2026-12-17 15:00", u"きょうしゅうじょ"},
        Row{u"きょうそうきょく 土曜 19時", "2026-12-19 19:00", "2026-12-19 20:00", u"きょうそうきょく"},
        // Else those kana are a word of their own after the day.
        Row{u"あすかいもの", "2026-12-17 10:00", "2026-12-17 11:00", u"かいもの"},
        Row{u"きょうかいだし 5時", "2026-12-16 17:00", "2026-12-16 18:00", u"かいだし"},
        Row{u"あすかえる", "2026-12-17 10:00", "2026-12-17 11:00", u"かえる"},
        Row{u"あしたばいと 17時", "2026-12-17 17:00", "2026-12-17 18:00", u"ばいと"},
        Row{u"きょうじゅく 19時", "2026-12-16 19:00", "2026-12-16 20:00", u"じゅく"},
        // A word in kana that holds a day word is no day.
        Row{u"べんきょう会 金曜 19時", "2026-12-18 19:00", "2026-12-18 20:00", u"べんきょう会"},
        Row{u"とうきょう駅で待ち合わせ 金曜", "2026-12-18 10:00", "2026-12-18 11:00", u"とうきょう駅で待ち合わせ"},
        Row{u"ママときょう公園", "2026-12-16 11:00", "2026-12-16 12:00", u"ママと 公園"},
        // 正午 as a span's start or end.
        Row{u"正午から1時 ランチ", "2026-12-16 12:00", "2026-12-16 13:00", u"ランチ"},
        Row{u"正午から14時まで 説明会", "2026-12-16 12:00", "2026-12-16 14:00", u"説明会"},
        Row{u"10時から正午まで 作業", "2026-12-17 10:00", "2026-12-17 12:00", u"作業"},
        Row{u"9時から正午まで", "2026-12-17 09:00", "2026-12-17 12:00"},
        Row{u"午前11時〜正午", "2026-12-16 11:00", "2026-12-16 12:00"},
        Row{u"明日 正午〜13時半 面談", "2026-12-17 12:00", "2026-12-17 13:30", u"面談"},
        Row{u"正午 15時 会議", "2026-12-16 15:00", "2026-12-16 16:00", u"正午 会議"},
        // A bare start before 正午 is in the morning: no span of a whole day.
        Row{u"12時から正午まで 休憩", "2026-12-17 00:00", "2026-12-17 12:00", u"休憩"},
        // 深夜12時 and 夜中12時: the midnight that ends the day, as 夜12時.
        Row{u"深夜12時 集合", "2026-12-17 00:00", "2026-12-17 01:00", u"集合"},
        Row{u"夜中12時", "2026-12-17 00:00", "2026-12-17 01:00"},
        Row{u"金曜 深夜0時 出発", "2026-12-19 00:00", "2026-12-19 01:00", u"出発"},
        // 深夜 and 夜中 with 10 or 11 as 夜, and 真夜中 as 夜中.
        Row{u"深夜11時 就寝", "2026-12-16 23:00", "2026-12-17 00:00", u"就寝"},
        Row{u"深夜11時から1時 作業", "2026-12-16 23:00", "2026-12-17 01:00", u"作業"},
        Row{u"夜中10時半 見回り", "2026-12-16 22:30", "2026-12-16 23:30", u"見回り"},
        Row{u"真夜中12時 集合", "2026-12-17 00:00", "2026-12-17 01:00", u"集合"},
        // A period word at the end of a longer word is no period: a wake at 18:00.
        Row{u"お通夜 18時から", "2026-12-16 18:00", "2026-12-16 19:00", u"お通夜"},
        Row{u"十五夜 7時", "2026-12-16 19:00", "2026-12-16 20:00", u"十五夜"},
        // 早朝 and 夕方 heading a compound with a kanji of time stay whole, as 深夜 does; before a word they
        // are the hour.
        Row{u"早朝割で予約", "2026-12-16 11:00", "2026-12-16 12:00", u"早朝割で予約"},
        Row{u"夕方枠の予約 金曜", "2026-12-18 10:00", "2026-12-18 11:00", u"夕方枠の予約"},
        Row{u"早朝練習 土曜", "2026-12-19 07:00", "2026-12-19 08:00", u"練習"},
        Row{u"夕方以降 電話", "2026-12-16 17:00", "2026-12-16 18:00", u"以降 電話"},
        // ... and before any word, also one the dictionary cuts after its first kanji; only a kanji that ends
        // compounds of time makes one with them. Before a word of one kanji they head a compound that stays
        // whole, and still read the hour.
        Row{u"夕方飲み会", "2026-12-16 17:00", "2026-12-16 18:00", u"飲み会"},
        Row{u"夕方健診", "2026-12-16 17:00", "2026-12-16 18:00", u"健診"},
        Row{u"早朝便で出発 金曜", "2026-12-18 10:00", "2026-12-18 11:00", u"早朝便で出発"},
        Row{u"夕方塾 金曜", "2026-12-18 17:00", "2026-12-18 18:00", u"夕方塾"},
        Row{u"早朝市 日曜", "2026-12-20 07:00", "2026-12-20 08:00", u"早朝市"},
        // A part of the day apart from its clock time places it, and goes with it.
        Row{u"明日の夜 飲み会 7時", "2026-12-17 19:00", "2026-12-17 20:00", u"飲み会"},
        Row{u"金曜の夜 飲み会 6時", "2026-12-18 18:00", "2026-12-18 19:00", u"飲み会"},
        Row{u"明日の夕方 買い物 5時", "2026-12-17 17:00", "2026-12-17 18:00", u"買い物"},
        Row{u"今夜 飲み会 8時", "2026-12-16 20:00", "2026-12-16 21:00", u"飲み会"},
        Row{u"明日 夜 飲み会 8時から10時", "2026-12-17 20:00", "2026-12-17 22:00", u"飲み会"},
        Row{u"明日の昼 ランチ 1時", "2026-12-17 13:00", "2026-12-17 14:00", u"ランチ"},
        Row{u"明日 深夜 作業 11時", "2026-12-17 23:00", "2026-12-18 00:00", u"作業"},
        Row{u"夜の1時 電話", "2026-12-17 01:00", "2026-12-17 02:00", u"電話"},
        // 午後 and 午前 as well, in either order and across other words.
        Row{u"日曜の午後 映画 2時", "2026-12-20 14:00", "2026-12-20 15:00", u"映画"},
        Row{u"明日の午後 会議 3時", "2026-12-17 15:00", "2026-12-17 16:00", u"会議"},
        Row{u"午後 歯医者 3時", "2026-12-16 15:00", "2026-12-16 16:00", u"歯医者"},
        Row{u"歯医者 3時 午後", "2026-12-16 15:00", "2026-12-16 16:00", u"歯医者"},
        Row{u"ごご はいしゃ 3時半", "2026-12-16 15:30", "2026-12-16 16:30", u"はいしゃ"},
        Row{u"金曜 午後から 面談 1時", "2026-12-18 13:00", "2026-12-18 14:00", u"面談"},
        Row{u"午前 会議 12時", "2026-12-17 00:00", "2026-12-17 01:00", u"会議"},
        Row{u"午後の会議 15時", "2026-12-16 15:00", "2026-12-16 16:00", u"会議"},
        Row{u"午前中 会議 10時", "2026-12-17 10:00", "2026-12-17 11:00", u"午前中 会議"},
        Row{u"午後便 発送 3時", "2026-12-16 15:00", "2026-12-16 16:00", u"午後便 発送"},
        // ... and 午後 heads the word glued after it: the compound stays whole and places the clock time.
        Row{u"午後休 3時 歯医者", "2026-12-16 15:00", "2026-12-16 16:00", u"午後休 歯医者"},
        Row{u"午後半休 1時 病院", "2026-12-16 13:00", "2026-12-16 14:00", u"午後半休 病院"},
        // A span apart from its part of the day is in it, both ends.
        Row{u"夕方 4時半から5時半 買い物", "2026-12-16 16:30", "2026-12-16 17:30", u"買い物"},
        Row{u"7時から9時 今夜 食事会", "2026-12-16 19:00", "2026-12-16 21:00", u"食事会"},
        Row{u"7時から夜9時", "2026-12-16 19:00", "2026-12-16 21:00"},
        Row{u"9時〜午後5時 研修", "2026-12-17 09:00", "2026-12-17 17:00", u"研修"},
        // 今夜 and 今晩 with no clock time are tonight, as "tonight" is: 19:00, and never before now.
        Row{u"今夜 映画", "2026-12-16 19:00", "2026-12-16 20:00", u"映画"},
        Row{u"今晩 電話", "2026-12-16 19:00", "2026-12-16 20:00", u"電話"},
        Row{u"今夜お迎え", "2026-12-16 19:00", "2026-12-16 20:00", u"お迎え"},
        Row{u"今晩は鍋", "2026-12-16 19:00", "2026-12-16 20:00", u"鍋"},
        Row{u"今夜の部 7時", "2026-12-16 19:00", "2026-12-16 20:00", u"今夜の部"},
        Row{u"今夜の飲み会 8時", "2026-12-16 20:00", "2026-12-16 21:00", u"飲み会"},
        Row{u"明日の夜の飲み会", "2026-12-17 19:00", "2026-12-17 20:00", u"飲み会"},
        // A meal places a bare hour as its part of the day does and stays in the title; a time with 午前 or
        // 午後, or after 12, reads as written.
        Row{u"夕食 7時 土曜", "2026-12-19 19:00", "2026-12-19 20:00", u"夕食"},
        Row{u"夜ご飯 7時", "2026-12-16 19:00", "2026-12-16 20:00", u"夜ご飯"},
        Row{u"晩ごはん 8時 佐藤さんと", "2026-12-16 20:00", "2026-12-16 21:00", u"晩ごはん 佐藤さんと"},
        Row{u"ランチ 1時 明日", "2026-12-17 13:00", "2026-12-17 14:00", u"ランチ"},
        Row{u"夕食会 金曜 6時半", "2026-12-18 18:30", "2026-12-18 19:30", u"夕食会"},
        Row{u"お昼ごはん 12時半", "2026-12-16 12:30", "2026-12-16 13:30", u"お昼ごはん"},
        Row{u"昼食 11時半", "2026-12-16 11:30", "2026-12-16 12:30", u"昼食"},
        Row{u"朝食 7時 日曜", "2026-12-20 07:00", "2026-12-20 08:00", u"朝食"},
        Row{u"ディナー 8時 @銀座", "2026-12-16 20:00", "2026-12-16 21:00", u"ディナー", Rule::none, u"銀座"},
        Row{u"ランチ会 11時〜1時", "2026-12-16 11:00", "2026-12-16 13:00", u"ランチ会"},
        Row{u"夕飯 19時", "2026-12-16 19:00", "2026-12-16 20:00", u"夕飯"},
        Row{u"夕食 午前7時", "2026-12-17 07:00", "2026-12-17 08:00", u"夕食"},
        Row{u"明日の夜 夕食 7時", "2026-12-17 19:00", "2026-12-17 20:00", u"夕食"},
        // A morning leaves a time after noon alone; a time of its own stays where it is.
        Row{u"朝 ジョギング 19時", "2026-12-16 19:00", "2026-12-16 20:00", u"朝 ジョギング"},
        Row{u"夜 飲み会 午前1時", "2026-12-17 01:00", "2026-12-17 02:00", u"夜 飲み会"},
        // A clock time after "@" is a time.
        Row{u"打ち合わせ @15時", "2026-12-16 15:00", "2026-12-16 16:00", u"打ち合わせ"},
        // Places and repeats around them read as before.
        Row{u"毎週 定例 @渋谷 15時", "2026-12-16 15:00", "2026-12-16 16:00", u"定例", Rule::weekly, u"渋谷"},
        Row{u"終日 研修", "2026-12-16 00:00", "2026-12-16 00:00", u"研修", Rule::none, nullptr, true}));

INSTANTIATE_TEST_SUITE_P(
    English, EverydaySentences,
    ::testing::Values(
        // "a.m." and "p.m." with their full stops.
        Row{u"Dinner at 7:30 p.m. Friday", "2026-12-18 19:30", "2026-12-18 20:30", u"Dinner"},
        Row{u"Call 4:30 P.M.", "2026-12-16 16:30", "2026-12-16 17:30", u"Call"},
        Row{u"Meeting at 3 p.m.", "2026-12-16 15:00", "2026-12-16 16:00", u"Meeting"},
        Row{u"Breakfast at 8 a.m. tomorrow", "2026-12-17 08:00", "2026-12-17 09:00", u"Breakfast"},
        Row{u"Standup 9 A.M. daily", "2026-12-17 09:00", "2026-12-17 10:00", u"Standup", Rule::daily},
        Row{u"talk 3-5 p.m.", "2026-12-16 15:00", "2026-12-16 17:00", u"talk"},
        Row{u"Call 4:30 PM", "2026-12-16 16:30", "2026-12-16 17:30", u"Call"},
        Row{u"3Pm call", "2026-12-16 11:00", "2026-12-16 12:00", u"3Pm call"},
        // "at" before a clock time is no place; a place after it still is.
        Row{u"Dinner at 7 tonight", "2026-12-16 19:00", "2026-12-16 20:00", u"Dinner"},
        Row{u"Gym at 6 tonight", "2026-12-16 18:00", "2026-12-16 19:00", u"Gym"},
        Row{u"Drinks at 7 with Ken", "2026-12-16 19:00", "2026-12-16 20:00", u"Drinks with Ken"},
        Row{u"Dinner at 7pm at Luigi's", "2026-12-16 19:00", "2026-12-16 20:00", u"Dinner", Rule::none, u"Luigi's"},
        Row{u"Meet at 3 p.m. at the lobby", "2026-12-16 15:00", "2026-12-16 16:00", u"Meet", Rule::none, u"the lobby"},
        Row{u"call at 3", "2026-12-16 15:00", "2026-12-16 16:00", u"call"},
        Row{u"Tea at 10 Downing Street", "2026-12-16 11:00", "2026-12-16 12:00", u"Tea", Rule::none, u"10 Downing Street"},
        Row{u"Coffee at 7-Eleven", "2026-12-16 11:00", "2026-12-16 12:00", u"Coffee", Rule::none, u"7-Eleven"},
        Row{u"lunch at the office", "2026-12-16 11:00", "2026-12-16 12:00", u"lunch", Rule::none, u"the office"},
        // A bare end takes the start's half of the day, as a bare start takes the end's.
        Row{u"Drinks 7pm to 9:30", "2026-12-16 19:00", "2026-12-16 21:30", u"Drinks"},
        Row{u"lunch 12pm to 1:30", "2026-12-16 12:00", "2026-12-16 13:30", u"lunch"},
        Row{u"lunch noon-1:30", "2026-12-16 12:00", "2026-12-16 13:30", u"lunch"},
        Row{u"talk 3-5pm", "2026-12-16 15:00", "2026-12-16 17:00", u"talk"},
        Row{u"lunch 11-1pm", "2026-12-16 11:00", "2026-12-16 13:00", u"lunch"},
        Row{u"party 10pm to 1:00", "2026-12-16 22:00", "2026-12-17 01:00", u"party"},
        Row{u"call in 2 hours", "2026-12-16 12:00", "2026-12-16 13:00", u"call"},
        // Names and late hours read as meant in English too.
        Row{u"Lunch with Asuka tomorrow", "2026-12-17 10:00", "2026-12-17 11:00", u"Lunch with Asuka"},
        Row{u"Sunday brunch", "2026-12-20 10:00", "2026-12-20 11:00", u"brunch"},
        Row{u"party 8pm-12:00", "2026-12-16 20:00", "2026-12-17 00:00", u"party"},
        Row{u"party 8pm to midnight", "2026-12-16 20:00", "2026-12-17 00:00", u"party"},
        Row{u"lunch 11am-12:00", "2026-12-16 11:00", "2026-12-16 12:00", u"lunch"},
        Row{u"stream at 1am", "2026-12-17 01:00", "2026-12-17 02:00", u"stream"},
        Row{u"lunch at noon", "2026-12-16 12:00", "2026-12-16 13:00", u"lunch"},
        Row{u"jog every day 7am", "2026-12-17 07:00", "2026-12-17 08:00", u"jog", Rule::daily},
        // Evening words make a clock time beside them one of the evening, and leave the title; "tonight"
        // and "this evening" name today.
        Row{u"Dinner tonight at 7:30", "2026-12-16 19:30", "2026-12-16 20:30", u"Dinner"},
        Row{u"Dinner tomorrow evening at 7:30", "2026-12-17 19:30", "2026-12-17 20:30", u"Dinner"},
        Row{u"Call tomorrow night at 9:30", "2026-12-17 21:30", "2026-12-17 22:30", u"Call"},
        Row{u"Movie Friday evening 7:15", "2026-12-18 19:15", "2026-12-18 20:15", u"Movie"},
        Row{u"Gym at 7 tonight", "2026-12-16 19:00", "2026-12-16 20:00", u"Gym"},
        Row{u"Call Ken this afternoon at 3", "2026-12-16 15:00", "2026-12-16 16:00", u"Call Ken"},
        Row{u"Drinks tonight at 8pm", "2026-12-16 20:00", "2026-12-16 21:00", u"Drinks"},
        Row{u"Party tonight at 12", "2026-12-17 00:00", "2026-12-17 01:00", u"Party"},
        Row{u"Dinner tonight", "2026-12-16 19:00", "2026-12-16 20:00", u"Dinner"},
        Row{u"Drinks this evening with Ken", "2026-12-16 19:00", "2026-12-16 20:00", u"Drinks with Ken"},
        Row{u"Run tomorrow morning at 7:30", "2026-12-17 07:30", "2026-12-17 08:30", u"Run"},
        Row{u"Yoga 7:45 morning", "2026-12-17 07:45", "2026-12-17 08:45", u"Yoga"},
        // "afternoon" apart from its clock time places it too, and with a day and no clock time leaves the
        // title as "morning" does.
        Row{u"Saturday afternoon tennis at 2", "2026-12-19 14:00", "2026-12-19 15:00", u"tennis"},
        Row{u"Tomorrow afternoon dentist at 3:30", "2026-12-17 15:30", "2026-12-17 16:30", u"dentist"},
        Row{u"Dentist tomorrow afternoon", "2026-12-17 13:00", "2026-12-17 14:00", u"Dentist"},
        Row{u"Dentist tomorrow morning", "2026-12-17 10:00", "2026-12-17 11:00", u"Dentist"},
        // A span before "tonight" or "this evening" is in the evening, both ends.
        Row{u"Call 4:30-5:30 tonight", "2026-12-16 16:30", "2026-12-16 17:30", u"Call"},
        Row{u"Drinks 8-10:30 this evening", "2026-12-16 20:00", "2026-12-16 22:30", u"Drinks"},
        // Meals and gatherings.
        Row{u"Dinner at 7", "2026-12-16 19:00", "2026-12-16 20:00", u"Dinner"},
        Row{u"Lunch with Sam at 1 Friday", "2026-12-18 13:00", "2026-12-18 14:00", u"Lunch with Sam"},
        Row{u"Team dinner on Friday at 7", "2026-12-18 19:00", "2026-12-18 20:00", u"Team dinner"},
        Row{u"Lunch tomorrow at 12", "2026-12-17 12:00", "2026-12-17 13:00", u"Lunch"},
        Row{u"Breakfast at 8 tomorrow", "2026-12-17 08:00", "2026-12-17 09:00", u"Breakfast"},
        Row{u"Drinks at 7", "2026-12-16 19:00", "2026-12-16 20:00", u"Drinks"},
        // ... but not one standing alone, nor a number without minutes or "at".
        Row{u"Game night", "2026-12-16 11:00", "2026-12-16 12:00", u"Game night"},
        Row{u"Watch tonight's game", "2026-12-16 11:00", "2026-12-16 12:00", u"Watch tonight's game"},
        Row{u"Evening 5 km run", "2026-12-16 11:00", "2026-12-16 12:00", u"Evening 5 km run"},
        // A clock time after "@" is a time, never the place; a place after "@" stays one.
        Row{u"Coffee @ 3pm", "2026-12-16 15:00", "2026-12-16 16:00", u"Coffee"},
        Row{u"Lunch @12:30 with Ken", "2026-12-16 12:30", "2026-12-16 13:30", u"Lunch with Ken"},
        Row{u"Coffee @ 3pm @Luigi's", "2026-12-16 15:00", "2026-12-16 16:00", u"Coffee", Rule::none, u"Luigi's"},
        Row{u"Dinner @Luigi's 7pm", "2026-12-16 19:00", "2026-12-16 20:00", u"Dinner", Rule::none, u"Luigi's"},
        Row{u"Drinks @ Ivy", "2026-12-16 11:00", "2026-12-16 12:00", u"Drinks", Rule::none, u"Ivy"},
        Row{u"Snacks @7-Eleven", "2026-12-16 11:00", "2026-12-16 12:00", u"Snacks", Rule::none, u"7-Eleven"},
        // English repeat words only as words of their own.
        Row{u"Biweekly team sync Monday 10am", "2026-12-21 10:00", "2026-12-21 11:00", u"team sync", Rule::biweekly},
        Row{u"Bi-weekly review", "2026-12-16 11:00", "2026-12-16 12:00", u"review", Rule::biweekly},
        Row{u"Bimonthly report", "2026-12-16 11:00", "2026-12-16 12:00", u"Bimonthly report"},
        Row{u"Bi-monthly newsletter", "2026-12-16 11:00", "2026-12-16 12:00", u"Bi-monthly newsletter"},
        Row{u"Weekly sync", "2026-12-16 11:00", "2026-12-16 12:00", u"sync", Rule::weekly}));

// clang-format on

// Where the event can have no guests (quick entry, the palette's Return), an address stays in the title
// whole and its "@" names no place; where it can (the editor), it is a guest. Either way it is one word
// that no day, time, repeat or place is read from, so both readings agree on everything else.
TEST(EverydaySentencesAndGuests, AnAddressIsAGuestOnlyWhereTheEventCanHaveGuests) {
    struct Case {
        const char16_t* in;
        const char* start;
        const char16_t* titleWithoutGuests;
        const char16_t* titleWithGuests;
        std::optional<QString> place = std::nullopt;
        const char* guest = "ken@example.com";
    };
    const Case cases[] = {
        {u"Call with ken@example.com tomorrow 9am", "2026-12-17 09:00", u"Call with ken@example.com",
         u"Call"},
        {u"Sync with ken@example.com @渋谷 3pm", "2026-12-16 15:00", u"Sync with ken@example.com", u"Sync",
         QStringLiteral("渋谷")},
        {u"ken@example.com と打ち合わせ 明日", "2026-12-17 10:00", u"ken@example.com と打ち合わせ",
         u"と打ち合わせ"},
        // Words inside an address name no day, time, repeat or place.
        {u"Lunch with thu.tran@example.com", "2026-12-16 11:00", u"Lunch with thu.tran@example.com", u"Lunch",
         std::nullopt, "thu.tran@example.com"},
        {u"Call sun.wei@example.com", "2026-12-16 11:00", u"Call sun.wei@example.com", u"Call", std::nullopt,
         "sun.wei@example.com"},
        {u"Ask noon@example.com", "2026-12-16 11:00", u"Ask noon@example.com", u"Ask", std::nullopt,
         "noon@example.com"},
        {u"Standup daily@example.com", "2026-12-16 11:00", u"Standup daily@example.com", u"Standup",
         std::nullopt, "daily@example.com"},
        {u"Call mon.chen@example.com at 3pm", "2026-12-16 15:00", u"Call mon.chen@example.com", u"Call",
         std::nullopt, "mon.chen@example.com"},
        {u"Email friday.lee@x.org", "2026-12-16 11:00", u"Email friday.lee@x.org", u"Email", std::nullopt,
         "friday.lee@x.org"},
        {u"Ping at@x.org tomorrow", "2026-12-17 10:00", u"Ping at@x.org", u"Ping", std::nullopt, "at@x.org"},
        {u"Send jan.1@x.jp the deck", "2026-12-16 11:00", u"Send jan.1@x.jp the deck", u"Send the deck",
         std::nullopt, "jan.1@x.jp"},
        {u"Reply 3pm@x.com", "2026-12-16 11:00", u"Reply 3pm@x.com", u"Reply", std::nullopt, "3pm@x.com"},
        {u"Dinner with tonight@x.com", "2026-12-16 11:00", u"Dinner with tonight@x.com", u"Dinner",
         std::nullopt, "tonight@x.com"},
        // A place after "at" ends where the address and its lead-in begin.
        {u"Lunch at the cafe with ann@x.com", "2026-12-16 11:00", u"Lunch with ann@x.com", u"Lunch",
         QStringLiteral("the cafe"), "ann@x.com"},
    };
    const SettableClock clock(onClock(kNow));  // today, for a sentence without a time
    const EventTextParser& parser = EventTextParser::shared();
    const AppCalendar calendar{QTimeZone(kZone)};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.in).toStdString());
        const ParsedEvent withoutGuests =
            parser.parseWithoutGuests(QString::fromUtf16(c.in), onClock(kNow), calendar, 60);
        EXPECT_EQ(withoutGuests.title, QString::fromUtf16(c.titleWithoutGuests));
        EXPECT_TRUE(withoutGuests.attendees.isEmpty());
        EXPECT_EQ(withoutGuests.location, c.place);
        EXPECT_EQ(withoutGuests.start, onClock(c.start));
        EXPECT_EQ(withoutGuests.recurrence, RecurrenceRule::none);

        const ParsedEvent withGuests = parser.parse(QString::fromUtf16(c.in), onClock(kNow), calendar, 60);
        EXPECT_EQ(withGuests.title, QString::fromUtf16(c.titleWithGuests));
        EXPECT_EQ(withGuests.attendees, QStringList{QString::fromLatin1(c.guest)});
        EXPECT_EQ(withGuests.location, c.place);
        EXPECT_EQ(withGuests.start, onClock(c.start));
        EXPECT_EQ(withGuests.end, withoutGuests.end);
        EXPECT_EQ(withGuests.recurrence, RecurrenceRule::none);
    }
}

// A link is one word as an address is: no day, time, repeat or place is read from inside it, and it stays
// in the title as typed, with or without guests. A link after "@", «場所:» or "at" is the place. A meeting
// link is the meeting itself: it asks for no new Zoom meeting, even beside the word Zoom.
TEST(EverydaySentencesAndLinks, ALinkIsOneWordThatStaysInTheTitleAsTyped) {
    struct Case {
        const char16_t* in;
        const char* start;
        const char16_t* title;
        std::optional<QString> place = std::nullopt;
        bool zoom = false;
    };
    const Case cases[] = {
        {u"Check http://example.com/tuesday", "2026-12-16 11:00", u"Check http://example.com/tuesday"},
        {u"Webinar https://example.com/mon/3pm at 5pm", "2026-12-16 17:00",
         u"Webinar https://example.com/mon/3pm"},
        {u"Read https://example.com/2026/12/25/notes at 4pm", "2026-12-16 16:00",
         u"Read https://example.com/2026/12/25/notes"},
        {u"Join https://meet.example.com/sat-9am Monday 4pm", "2026-12-21 16:00",
         u"Join https://meet.example.com/sat-9am"},
        {u"Notes www.example.com/daily/friday.html tomorrow", "2026-12-17 10:00",
         u"Notes www.example.com/daily/friday.html"},
        // Punctuation after a link closes the sentence or its brackets; a bracket the link opened is its own.
        {u"See https://example.com/a. Friday", "2026-12-18 10:00", u"See https://example.com/a."},
        {u"Read (https://en.wikipedia.org/wiki/Mass_(unit)) Monday", "2026-12-21 10:00",
         u"Read (https://en.wikipedia.org/wiki/Mass_(unit))"},
        // An address inside a link is the link's.
        {u"Form https://example.com/?to=ken@example.com at 3pm", "2026-12-16 15:00",
         u"Form https://example.com/?to=ken@example.com"},
        // The place, and no wish for a new meeting.
        {u"打ち合わせ @https://zoom.us/j/99 15時", "2026-12-16 15:00", u"打ち合わせ",
         QStringLiteral("https://zoom.us/j/99")},
        {u"会議 場所: https://meet.google.com/abc-defg-hij 明日15時", "2026-12-17 15:00", u"会議",
         QStringLiteral("https://meet.google.com/abc-defg-hij")},
        {u"Standup at https://meet.google.com/abc tomorrow 10am", "2026-12-17 10:00", u"Standup",
         QStringLiteral("https://meet.google.com/abc")},
        {u"Sync https://us02web.zoom.us/j/123?pwd=abc 3pm", "2026-12-16 15:00",
         u"Sync https://us02web.zoom.us/j/123?pwd=abc"},
        {u"https://zoom.us/j/123で打ち合わせ 明日15時", "2026-12-17 15:00",
         u"https://zoom.us/j/123で打ち合わせ"},
        {u"Zoom call https://zoom.us/j/123 3pm", "2026-12-16 15:00", u"call https://zoom.us/j/123"},
        {u"Zoom interview https://meet.google.com/abc-defg-hij 3pm", "2026-12-16 15:00",
         u"interview https://meet.google.com/abc-defg-hij"},
        {u"Webinar zoom.us/j/5551234567 Thursday 7pm", "2026-12-17 19:00", u"Webinar zoom.us/j/5551234567"},
        // A link that is no meeting leaves the word its wish.
        {u"Zoom review https://example.com/agenda 3pm", "2026-12-16 15:00",
         u"review https://example.com/agenda", std::nullopt, true},
        {u"Read https://example.com/zoom-lens-review tomorrow", "2026-12-17 10:00",
         u"Read https://example.com/zoom-lens-review"},
        {u"Notes https://zoom.us.example.com/j/1 3pm", "2026-12-16 15:00",
         u"Notes https://zoom.us.example.com/j/1"},
    };
    const SettableClock clock(onClock(kNow));  // today, for a sentence without a time
    const EventTextParser& parser = EventTextParser::shared();
    const AppCalendar calendar{QTimeZone(kZone)};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.in).toStdString());
        for (const bool guests : {true, false}) {
            const QString in = QString::fromUtf16(c.in);
            const ParsedEvent parsed = guests ? parser.parse(in, onClock(kNow), calendar, 60)
                                              : parser.parseWithoutGuests(in, onClock(kNow), calendar, 60);
            EXPECT_EQ(parsed.title, QString::fromUtf16(c.title));
            EXPECT_EQ(parsed.start, onClock(c.start));
            EXPECT_EQ(parsed.location, c.place);
            EXPECT_EQ(parsed.isZoom, c.zoom);
            EXPECT_EQ(parsed.recurrence, RecurrenceRule::none);
            EXPECT_TRUE(parsed.attendees.isEmpty());
        }
    }
}

// The brackets after a link are weighed once, however many follow it: a pasted run of them neither stalls
// the parser nor joins the link.
TEST(EverydaySentencesAndLinks, ALinkBeforeALongRunOfClosingBracketsKeepsOnlyItsOwn) {
    const QString brackets(100'000, QLatin1Char(')'));
    const QString in =
        QStringLiteral("Read https://example.com/a_(b") + brackets + QStringLiteral(" Monday 3pm");
    const ParsedEvent parsed =
        EventTextParser::shared().parse(in, onClock(kNow), AppCalendar(QTimeZone(kZone)), 60);
    EXPECT_EQ(parsed.start, onClock("2026-12-21 15:00"));
    EXPECT_EQ(parsed.title, QStringLiteral("Read https://example.com/a_(b") + brackets);
    EXPECT_EQ(parsed.location, std::nullopt);
}

}  // namespace

}  // namespace everyday_sentences_test
