// What a bare hour names: an hour that no 午前 or 午後, am or pm, part of the day, meal or gathering places
// («会議 3時», "at 3", "Dentist 2-3"). It has two readings, as written and twelve hours later, and the words
// of the sentence name a kind of event, held in hours of its own: the reading is the one inside those hours.
// Where both are («電話 7時», "Call mom at 7"), it is the next one after the moment of typing on the day the
// event falls on. Where neither is, or no word names a kind, it is a daytime hour: 1 to 5 in the afternoon,
// 12 noon, 6 to 11 in the morning. Every stage that turns one into the hour of a start or an end asks here.
#include "logic/natural_language_time_stage.h"

#include <algorithm>
#include <iterator>

namespace NaturalLanguageEventParser {

namespace {

constexpr int kHalfDay = 12;
constexpr int kHoursPerDay = 24;

// The hours a kind of event is held: from `first` up to `last`, which may run past midnight into the small
// hours after the day (26 is 02:00 after it).
struct HoursHeld {
    int first;
    int last;

    [[nodiscard]] bool hold(int hour) const {
        return (hour >= first && hour < last) || (hour + kHoursPerDay >= first && hour + kHoursPerDay < last);
    }
    constexpr bool operator==(const HoursHeld&) const = default;
};

// Work, meetings, appointments, banks, offices, school, errands and chores: 6 to 11 in the morning, 12 noon
// and 1 to 5 in the afternoon. The hours of every event that the words name no other kind of, and of a kind
// whose own hours hold neither reading of the hour.
constexpr HoursHeld kDaytime{6, 18};

// A kind of event: the hours it is held, and the words that name it. Where a meal or a gathering stands
// before such a word, the word says what the event is («夕食の買い出し», "Party venue booking"), unless it
// books the meal itself ("Dinner reservation at 7").
struct KindOfEvent {
    HoursHeld hours;
    Pattern words;
    bool booksTheMeal = false;
};

// The kinds, tried in this order: the first whose words stand in the sentence places its hour, so a task
// about an evening out comes before the evening («映画 チケット 予約», "Book club planning").
const KindOfEvent kKindsOfEvent[] = {
    // The late night, 深夜 in a word too («深夜バイト», «深夜ラジオ», "Late night radio"): 10 and 11 at
    // night, 12 at the midnight that ends the day, the small hours as written.
    {{22, 30},
     Pattern(QStringLiteral("深夜|") + kWordStart + QStringLiteral("late[\\s\\-]*night") + kWordEnd,
             kCaseInsensitive, {u"深", {"late", "latenight"}})},
    // The small hours and the dawn («夜明け», «徹夜», «未明»), waking, early shifts and jobs, first trains
    // and early departures («起床», «早番», «新聞配達», «仕入れ», «始発», "Alarm", "Early flight"): as
    // written. An alarm that is a thing to mend or install wakes nobody ("Alarm system repair", "Smoke alarm
    // test").
    {{0, kHalfDay},
     Pattern(
         QStringLiteral("夜明け|明け方|未明|徹夜|夜更け|起床|早起き|早番|新聞配達|朝刊配達|仕入れ|始発|") +
             kWordStart +
             QStringLiteral(
                 "(?:wake[\\s\\-]*up|(?<!fire\\s)(?<!smoke\\s)(?<!car\\s)alarm(?!\\s+(?:systems?|company|"
                 "install\\w*|repair\\w*|panels?|sensors?|inspection|service|tests?|checks?|monitoring)"
                 "(?!\\p{Latin}))|early\\s+(?:shift|flight|train|bus|start)|paper\\s+route|"
                 "first\\s+(?:train|bus|flight)|sunrise)") +
             kWordEnd,
         kCaseInsensitive,
         {u"明未徹更起早配仕始", {"wake", "wakeup", "alarm", "early", "paper", "first", "sunrise"}})},
    // A word of the morning («朝かいぎ», «夜勤明け», "Morning standup"): the day's hours, so never the
    // evening.
    {kDaytime, Pattern(QStringLiteral("朝|明け|") + kWordStart + QStringLiteral("morning") + kWordEnd,
                       kCaseInsensitive, {u"朝明", {"morning"}})},
    // The evening's own words where they place no clock time themselves: in a set phrase or a compound
    // («夜の部», «十五夜», «夜説明会», «夕方かいぎ»), or in kana («きょうのよる», «こんや», «こんばん»): 5 to
    // 11.
    {{17, kHoursPerDay},
     Pattern(QStringLiteral("夜|晩(?![年婚成秋夏春冬])|夕方|よる|こんや|こんばん"), kNoOptions,
             {u"夜晩夕よこ"})},
    // A booking: the day's hours, but booking a meal is for the meal's own hour ("Dinner reservation at 7").
    {kDaytime,
     Pattern(QStringLiteral("予約|") + kWordStart + QStringLiteral("(?:bookings?|reservations?)") + kWordEnd,
             kCaseInsensitive, {u"予", {"booking", "bookings", "reservation", "reservations"}}),
     true},
    // Tasks and errands, about an evening out too: its shop, hall, tickets, shopping, planning, a present,
    // the organiser, a talk with the teacher (面談, 保護者会), a round of golf, a drop-off.
    {kDaytime,
     Pattern(
         QStringLiteral("探し|確認|準備|手配|下見|相談|申し込み|申込|支払|精算|集金|買い出し|買出し|買い物|"
                        "出欠|案内|企画|調整|決め|選び|作成|送付|返信|締切|〆切|招待|見積|店|会場|買|"
                        "プレゼント|幹事|受け取り|受取|チケット|面談|保護者会|ゴルフ|送り(?!迎)|") +
             kWordStart +
             QStringLiteral("(?:planning|prep|preparation|set[\\s\\-]*up|clean[\\s\\-]*up|shopping|supplies|"
                            "invites|invitations|venue|gifts?|tickets?|drop[\\s\\-]*off|golf)") +
             kWordEnd,
         kCaseInsensitive,
         {u"探確準手下相申支精集買出案企調決選作送返締〆招見店会プ幹受チ面保ゴ",
          {"planning", "prep", "preparation", "set", "setup", "clean", "cleanup", "shopping", "supplies",
           "invites", "invitations", "venue", "gift", "gifts", "ticket", "tickets", "drop", "dropoff",
           "golf"}})},
    // A child's pick-up (お迎え, 学童, "School pickup", "Pick up kids", "Pick up Emma", "Pick up at 6", "from
    // daycare"), not a thing's ("Pick up dry cleaning"): the afternoon and the evening until cram school is
    // over, 11 in the morning too.
    {{11, 23},
     Pattern(QStringLiteral("お迎え|学童|") + kWordStart +
                 QStringLiteral(
                     "(?:(?:kids?|children|child|school|daycare|preschool|kindergarten|nursery)\\s+"
                     "pick[\\s\\-]*up|pick[\\s\\-]*up(?=\\s*$|\\s+(?:at|from|tomorrow|today|this|next|on)"
                     "(?!\\p{Latin})|\\s*[@\\d]|\\s+(?:the\\s+|my\\s+|our\\s+)?(?:kids?|children|child|sons?|"
                     "daughters?|boys|girls|baby|twins)(?!\\p{Latin})|\\s+\\p{Lu})|from\\s+(?:school|"
                     "daycare|preschool|kindergarten|nursery))") +
                 kWordEnd,
             kCaseInsensitive, {u"迎学", {"pick", "pickup", "from"}})},
    // Either half of the day: calls and messages, medicine, exercise, lessons and travel («電話», «薬»,
    // «ジム», «英会話», «新幹線», "Call mom", "Take meds", "Gym", "Piano lesson", "Flight").
    {{6, kHoursPerDay},
     Pattern(
         QStringLiteral("電話|でんわ|連絡|折り返し|薬(?!局|剤)|服薬|ジム|ヨガ|ランニング|ジョギング|散歩|"
                        "ウォーキング|筋トレ|英会話|レッスン|新幹線|飛行機|フライト|高速バス|移動|いどう|") +
             kWordStart +
             QStringLiteral("(?:calls?|phone|text|message|meds|medicine|medication|pills?|gym|"
                            "run(?!\\s+(?:errands?|through|over|the|a|an)(?!\\p{Latin}))|jog|walk|yoga|"
                            "workout|lessons?|train|flight|bus)") +
             kWordEnd,
         kCaseInsensitive,
         {u"電で連折薬服ジヨラ散ウ筋英レ新飛フ高移い",
          {"call",       "calls",   "phone",  "text",    "message", "meds",   "medicine",
           "medication", "pill",    "pills",  "gym",     "run",     "jog",    "walk",
           "yoga",       "workout", "lesson", "lessons", "train",   "flight", "bus"}})},
    // Clinics, which see patients until the evening («歯医者 6-7時» is 18:00-19:00).
    {{8, 20},
     Pattern(QStringLiteral("歯医者|病院|通院|クリニック|整骨院|整体|診察|") + kWordStart +
                 QStringLiteral("(?:dentist|doctor|clinic)") + kWordEnd,
             kCaseInsensitive, {u"歯病通ク整診", {"dentist", "doctor", "clinic"}})},
    // Films: a morning show from 9, often with children, else the afternoon and the evening until 8.
    {{9, 21},
     Pattern(
         QStringLiteral("映画|えいが|") + kWordStart + QStringLiteral("(?:movies?|films?|cinema)") + kWordEnd,
         kCaseInsensitive, {u"映え", {"movie", "movies", "film", "films", "cinema"}})},
    // The evening: evenings out, drinks, parties, live music, the theatre, cram school and evening classes,
    // and what is on television then («塾», «合コン», «飲み», «食事会», «パーティー», «ライブ», «ドラマ»,
    // "Concert", "Book club", "Theater", "Season finale"): 5 to 11.
    {{17, kHoursPerDay},
     Pattern(
         QStringLiteral("塾|合コン|飲み|読書会|カラオケ|ボウリング|コンサート|食事会|パーティ|ライブ|観劇|"
                        "演奏会|ドラマ|番組|") +
             kWordStart +
             QStringLiteral("(?:concerts?|book\\s+club|karaoke|bowling|potluck|pub|theat(?:er|re)s?|gig|"
                            "opera|ballet|finale|premiere)") +
             kWordEnd,
         kCaseInsensitive,
         {u"塾合飲読カボコ食パラ観演ド番",
          {"concert", "concerts", "book", "karaoke", "bowling", "potluck", "pub", "theater", "theatre",
           "theaters", "theatres", "gig", "opera", "ballet", "finale", "premiere"}})},
};

// Whether the kind's words stand in the text at or after `from`.
bool namedFrom(const KindOfEvent& kind, const WorkingText& text, qsizetype from) {
    if (!kind.words.mayMatch(text.clues())) {
        return false;
    }
    for (const Match& match : kind.words.allMatches(text)) {
        if (match.capturedStart() >= from) {
            return true;
        }
    }
    return false;
}

// The reading of a bare hour from 1 to 12 inside the hours held: as written (12 is noon) or twelve hours
// later (24 is the midnight that ends the day); the earlier where both are, and none where neither is.
std::optional<int> readingHeld(int written, const HoursHeld& hours) {
    for (const int hour : {written, written + kHalfDay}) {
        if (hours.hold(hour)) {
            return hour;
        }
    }
    return std::nullopt;
}

}  // namespace

void placeByKindOfEvent(const WorkingText& text, TimeHits& hits) {
    if (hits.isEmpty() || hits[0].period != TimeHit::Period::none || hits[0].hour < 1 ||
        hits[0].hour > kHalfDay) {
        return;
    }
    const auto kind = std::find_if(std::begin(kKindsOfEvent), std::end(kKindsOfEvent),
                                   [&](const KindOfEvent& kind) { return namedFrom(kind, text, 0); });
    if (kind == std::end(kKindsOfEvent)) {
        return;
    }
    TimeHit& hit = hits[0];
    const HoursHeld& hours = kind->hours;
    const std::optional<int> held = readingHeld(hit.hour, hours);
    if (!held) {
        return;  // a daytime hour
    }
    if (hours.hold(*held + kHalfDay)) {
        hit.laterHalfToo = true;  // both: which is the next is known only with the day
        return;
    }
    if (*held == bareHourOf(hit.hour)) {
        return;
    }
    hit.reading = *held > hit.hour ? HourReading::afternoon : HourReading::asWritten;
    hit.hour = *held;
    hit.period = TimeHit::Period::word;
}

bool kindNamedAfter(const WorkingText& text, qsizetype from, bool meal) {
    return std::any_of(std::begin(kKindsOfEvent), std::end(kKindsOfEvent), [&](const KindOfEvent& kind) {
        return !(meal && kind.booksTheMeal) && namedFrom(kind, text, from);
    });
}

bool namesKindBeyondTheDay(const WorkingText& text) {
    return std::any_of(std::begin(kKindsOfEvent), std::end(kKindsOfEvent), [&](const KindOfEvent& kind) {
        return kind.hours != kDaytime && namedFrom(kind, text, 0);
    });
}

int bareHourOf(int written) {
    const std::optional<int> held = readingHeld(written, kDaytime);
    return written >= 1 && written <= kHalfDay && held ? *held : written;
}

bool laterHalfToo(const TimeHit& first, int startHour, std::optional<int> endHour) {
    const auto morning = [](int hour) { return hour >= kDaytime.first && hour < kHalfDay; };
    return first.laterHalfToo && morning(startHour) &&
           (!endHour || (morning(*endHour) && *endHour >= startHour));
}

int hoursToTheLaterHalf(const TimeResult& time, const QDateTime& day, const QDateTime& now,
                        const AppCalendar& calendar, qint64 defaultLengthSeconds) {
    if (!time.laterHalfToo || !calendar.isSameDay(day, now)) {
        return 0;
    }
    const QDate date = calendar.dateOf(day);
    const QDateTime earlier = calendar.formDateTime(date, time.startHour, time.startMinute);
    const QDateTime later = calendar.formDateTime(date, time.startHour + kHalfDay, time.startMinute);
    if (!earlier.isValid() || !later.isValid()) {
        return 0;
    }
    // The earlier has passed once it is over: one still under way at the moment of typing is no later one's
    // («9時15分 電話» typed at 10:00).
    QDateTime earlierEnd =
        earlier.addSecs(time.durationMinutes ? qint64(*time.durationMinutes) * 60 : defaultLengthSeconds);
    if (time.endHour) {
        earlierEnd = calendar.formDateTime(date, *time.endHour, time.endMinute.value_or(0));
    }
    return earlierEnd.isValid() && earlierEnd <= now && later > now ? kHalfDay : 0;
}

int endHourAfter(int startHour, int startMinute, int written, int minute) {
    const int start = startHour * 60 + startMinute;
    if (written * 60 + minute > start) {
        return written;
    }
    if (written <= kHalfDay && (written + kHalfDay) * 60 + minute > start) {
        return written + kHalfDay;
    }
    return written;
}

}  // namespace NaturalLanguageEventParser
