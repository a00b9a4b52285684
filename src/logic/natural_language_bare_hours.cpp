// What a bare hour names: an hour that no 午前 or 午後, am or pm, part of the day, meal or gathering places
// («会議 3時», "at 3", "Dentist 2-3"). It has two readings, as written and twelve hours later, and the word
// that names the event names a kind of event, held in hours of its own: the reading is the one inside those
// hours. Where both are («電話 7時», "Call mom at 7"), it is the next one after the moment of typing on the
// day the event falls on. Where neither is, or no word names a kind, it is a daytime hour: 1 to 5 in the
// afternoon, 12 noon, 6 to 11 in the morning. Every stage that turns one into the hour of a start or an end
// asks here.
#include "logic/natural_language_kinds_of_event.h"
#include "logic/natural_language_time_stage.h"

#include <algorithm>
#include <iterator>

namespace NaturalLanguageEventParser {

namespace {

// The kinds, each a row: its hours, its words in Japanese and English, and what the words do. Which word
// names the event is found apart (natural_language_event_head.cpp): the last of these words in the event's
// own words, so a task about an evening out is the task («飲み会 店探し», "Party supplies shopping"), a
// compound is its last word's («連絡会議» a meeting) and a booking is of what it books («居酒屋 予約»). The
// rows of the time of day come first: they place the hour wherever they stand.
const KindOfEvent kKinds[] = {
    // The late night, 深夜 in a word too («深夜バイト», «深夜ラジオ», "Late night radio"), and the night's
    // flights and shifts ("Red-eye", "Graveyard shift"): 10 and 11 at night, 12 at the midnight that ends the
    // day, the small hours as written.
    {.hours = {22, 30},
     .words =
         Pattern(QStringLiteral("深夜|") + kWordStart +
                     QStringLiteral("(?:late[\\s\\-]*night|red[\\s\\-]*eye|graveyard\\s+shift)") + kWordEnd,
                 kCaseInsensitive, {u"深", {"late", "latenight", "red", "redeye", "graveyard"}}),
     .role = KindRole::partOfTheDay},
    // The small hours and the dawn («夜明け», «徹夜», «未明»), waking, early shifts and jobs, first trains
    // and early departures («起床», «目覚まし», «早番», «新聞配達», «仕入れ», «始発», "Alarm", "Early
    // flight"): as written. An alarm that is a thing to mend or install wakes nobody ("Alarm system
    // repair", "Smoke alarm test").
    {.hours = {0, kHalfDay},
     .words = Pattern(
         QStringLiteral("夜明け|明け方|未明|徹夜|夜更け|起床|早起き|目覚まし|アラーム|早番|新聞配達|朝刊配達|"
                        "仕入れ|始発|") +
             kWordStart +
             QStringLiteral(
                 "(?:wake[\\s\\-]*up|(?<!fire\\s)(?<!smoke\\s)(?<!car\\s)alarm(?!\\s+(?:systems?|company|"
                 "install\\w*|repair\\w*|panels?|sensors?|inspection|service|tests?|checks?|monitoring)"
                 "(?!\\p{Latin}))|early\\s+(?:shift|flight|train|bus|start)|paper\\s+route|"
                 "first\\s+(?:train|bus|flight)|sunrise)") +
             kWordEnd,
         kCaseInsensitive,
         {u"明未徹更起早目ア配仕始", {"wake", "wakeup", "alarm", "early", "paper", "first", "sunrise"}}),
     .role = KindRole::partOfTheDay},
    // A word of the morning («朝かいぎ», «夜勤明け», "Morning standup"): the day's hours, so never the
    // evening.
    {.hours = kDaytime,
     .words = Pattern(QStringLiteral("朝|明け|") + kWordStart + QStringLiteral("morning") + kWordEnd,
                      kCaseInsensitive, {u"朝明", {"morning"}}),
     .role = KindRole::partOfTheDay},
    // The evening's own words where they place no clock time themselves: in a set phrase or a compound
    // («夜の部», «十五夜», «夜説明会», «夕方かいぎ»), or in kana («きょうのよる», «こんや», «こんばん»): 5 to
    // 11.
    {.hours = {17, kHoursPerDay},
     .words = Pattern(QStringLiteral("夜|晩(?![年婚成秋夏春冬])|夕方|よる|こんや|こんばん"), kNoOptions,
                      {u"夜晩夕よこ"}),
     .role = KindRole::partOfTheDay},

    // A booking («予約», "Restaurant booking", "Table booked"): in the hours of what is booked.
    {.hours = kDaytime,
     .words =
         Pattern(QStringLiteral("予約|") + kWordStart +
                     QStringLiteral("(?:bookings?|reservations?|table\\s+booked)") + kWordEnd,
                 kCaseInsensitive, {u"予", {"booking", "bookings", "reservation", "reservations", "table"}}),
     .role = KindRole::booking,
     .business = true},
    // Taking children to a lesson, or bringing them home («塾 送り», «習い事 送迎», "Drop off kids at cram
    // school", "School run").
    {.hours = kDaytime,
     .words = Pattern(QStringLiteral("送り(?!迎)|送迎|") + kWordStart +
                          QStringLiteral("(?:drop[\\s\\-]*off|school\\s+run)") + kWordEnd,
                      kCaseInsensitive, {u"送", {"drop", "dropoff", "school"}}),
     .role = KindRole::dropOff},
    // A child's pick-up (お迎え, 学童, "School pickup", "Pick up kids", "Pick up my son", "Pick up Emma
    // from school", "Pickup at daycare", and a pick-up of nobody named: "Pick up at 6"), not a thing's nor
    // a grown-up's ("Pick up dry cleaning", "Pick up from pharmacy"): the afternoon and the evening until
    // cram school is over, 11 in the morning too.
    {.hours = {11, 23},
     .words = Pattern(
         QStringLiteral("お迎え|迎え|学童|") + kWordStart +
             QStringLiteral(
                 "(?:(?:kids?|children|child|school|daycare|preschool|kindergarten|nursery)\\s+"
                 "pick[\\s\\-]*up|"
                 "pick[\\s\\-]*up(?=\\s*$|\\s*@|\\s+at\\s+\\d|\\s+(?:tomorrow|today|tonight|this|next|on)"
                 "(?!\\p{Latin}))|"
                 "pick[\\s\\-]*up\\s+(?:the\\s+|my\\s+|our\\s+)?(?:kids?|children|child|sons?|"
                 "daughters?|boys|girls|baby|twins)(?!\\p{Latin})|"
                 "pick[\\s\\-]*up(?:\\s+\\p{Lu}\\p{Ll}+(?:\\s+and\\s+\\p{Lu}\\p{Ll}+)?)?\\s+(?:from|at)\\s+"
                 "(?:the\\s+)?(?:school|daycare|preschool|kindergarten|nursery|cram\\s+school)|"
                 "from\\s+(?:school|daycare|preschool|kindergarten|nursery))") +
             kWordEnd,
         kCaseInsensitive, {u"迎学", {"pick", "pickup", "from"}})},
    // A call («電話», «連絡», "Call", "Phone"): by day to a business, else either half.
    {.hours = {6, kHoursPerDay},
     .words = Pattern(
         QStringLiteral("電話|でんわ|連絡|") + kWordStart + QStringLiteral("(?:calls?|phone)") + kWordEnd,
         kCaseInsensitive, {u"電で連", {"call", "calls", "phone"}}),
     .role = KindRole::call},
    // Tasks and errands, about an evening out too: planning, shopping and buying, tickets, a present, the
    // organiser, a round of preparations, a thing's pick-up.
    {.hours = kDaytime,
     .words = Pattern(
         QStringLiteral("探し|確認|準備|手配|下見|相談|申し込み|申込|支払|振込|振り込み|精算|集金|回収|"
                        "買い出し|買出し|買い物|下ごしらえ|仕込み|設営|出欠|案内|企画|調整|決め|選び|作成|"
                        "送付|返信|締切|〆切|招待|見積|買|プレゼント|幹事|受け取り|受取|チケット|保護者会|") +
             kWordStart +
             QStringLiteral("(?:planning|prep|preparation|set[\\s\\-]*up|clean[\\s\\-]*up|shopping|supplies|"
                            "groceries|grocery|errands?|invites|invitations|gifts?|tickets?|tour|buy|order|"
                            "pick[\\s\\-]*up)") +
             kWordEnd,
         kCaseInsensitive,
         {u"探確準手下相申支振精集回買仕設出案企調決選作送返締〆招見プ幹受チ保",
          {"planning", "prep",     "preparation", "set",       "setup",   "clean",
           "cleanup",  "shopping", "supplies",    "groceries", "grocery", "errand",
           "errands",  "invites",  "invitations", "gift",      "gifts",   "ticket",
           "tickets",  "tour",     "buy",         "order",     "pick",    "pickup"}})},
    // Businesses, offices and schools, which are called and visited by day.
    {.hours = kDaytime,
     .words = Pattern(
         QStringLiteral("銀行|市役所|区役所|役所|役場|会社|学校|取引先|客先|顧客|業者|不動産|保険|大家|"
                        "管理会社|事務所|郵便局|税務署|上司|") +
             kWordStart +
             QStringLiteral("(?:bank|office|school|city\\s+hall|council|embassy|insurance|landlord|"
                            "plumber|electrician|contractor|clients?|customers?|vendor|supplier|caterer|"
                            "lawyer|attorney|accountant|recruiter|pharmacy|post\\s+office|airline|"
                            "utilities|boss|work)") +
             kWordEnd,
         kCaseInsensitive,
         {u"銀市区役会学取客顧業不保大管事郵税上",
          {"bank",      "office",   "school",      "city",       "council",   "embassy",  "insurance",
           "landlord",  "plumber",  "electrician", "contractor", "client",    "clients",  "customer",
           "customers", "vendor",   "supplier",    "caterer",    "lawyer",    "attorney", "accountant",
           "recruiter", "pharmacy", "post",        "airline",    "utilities", "boss",     "work"}}),
     .role = KindRole::event,
     .business = true},
    // Work and meetings: 7 to 11 in the morning, 12 noon and 1 to 6 in the afternoon and evening («会議 6時»
    // 18:00).
    {.hours = {7, 19},
     .words = Pattern(
         QStringLiteral("会議|打ち合わせ|打合せ|打ち合せ|ミーティング|面接|面談|商談|定例|研修|出社|出勤|"
                        "勤務|仕事|業務|") +
             kWordStart +
             QStringLiteral("(?:meetings?|mtg|stand[\\s\\-]*ups?|interviews?|conference|review|"
                            "presentation|seminar|workshop|one[\\s\\-]on[\\s\\-]one)") +
             kWordEnd,
         kCaseInsensitive,
         {u"会打ミ面商定研出勤仕業",
          {"meeting", "meetings", "mtg", "stand", "standup", "standups", "interview", "interviews",
           "conference", "review", "presentation", "seminar", "workshop", "one"}}),
     .role = KindRole::event,
     .business = true},
    // Clinics, which see patients until the evening («歯医者 6-7時» is 18:00-19:00).
    {.hours = {8, 20},
     .words =
         Pattern(QStringLiteral("歯医者|病院|通院|クリニック|整骨院|接骨院|整体|診察|診療|眼科|小児科|皮膚科|"
                                "耳鼻科|内科|外科|リハビリ|") +
                     kWordStart +
                     QStringLiteral(
                         "(?:dentist|doctor|clinic|hospital|physio(?:therap(?:y|ists?))?s?|chiropractor)") +
                     kWordEnd,
                 kCaseInsensitive,
                 {u"歯病通ク整接診眼小皮耳内外リ",
                  {"dentist", "doctor", "clinic", "hospital", "physio", "physios", "physiotherapy",
                   "physiotherapist", "physiotherapists", "chiropractor"}}),
     .role = KindRole::event,
     .business = true},
    // Salons and haircuts, open from 9 in the morning to 8 in the evening («散髪 6時半» 18:30).
    {.hours = {9, 21},
     .words = Pattern(
         QStringLiteral("美容院|美容室|ヘアサロン|サロン|散髪|床屋|理容|ヘアカット|ネイル|まつエク|") +
             kWordStart +
             QStringLiteral("(?:haircut|hair\\s+appointment|salon|barber|hairdresser|manicure|pedicure|"
                            "nails)") +
             kWordEnd,
         kCaseInsensitive,
         {u"美ヘサ散床理ネま",
          {"haircut", "hair", "salon", "barber", "hairdresser", "manicure", "pedicure", "nails"}}),
     .role = KindRole::event,
     .business = true},
    // Restaurants named by their kind («焼肉», «寿司», "Bistro", "Table for 4").
    {.hours = kRestaurantHours,
     .words = Pattern(
         QStringLiteral("レストラン|焼肉|焼き肉|寿司|鮨|しゃぶしゃぶ|すき焼き|焼き鳥|焼鳥|鉄板焼|イタリアン|"
                        "フレンチ|中華料理|ビストロ|料亭|割烹|ステーキ|ラーメン|") +
             kWordStart +
             QStringLiteral("(?:restaurant|bistro|sushi|steakhouse|pizzeria|trattoria|brasserie|tapas|"
                            "table\\s+for\\s+(?:\\d+|two|three|four|five|six))") +
             kWordEnd,
         kCaseInsensitive,
         {u"レ焼寿鮨しす鉄イフ中ビ料割スラ",
          {"restaurant", "bistro", "sushi", "steakhouse", "pizzeria", "trattoria", "brasserie", "tapas",
           "table"}}),
     .role = KindRole::event,
     .business = true},
    // A shop, which names the event only where nothing else does: booked, it is a restaurant's table
    // («お店 予約 7時半» 19:30).
    {.hours = kDaytime,
     .words = Pattern(QStringLiteral("店"), kNoOptions, {u"店"}),
     .role = KindRole::venue,
     .booked = kRestaurantHours},
    // A hall, which names the event only where nothing else does («コンサート 会場» is the concert's).
    {.hours = kDaytime,
     .words = Pattern(QStringLiteral("会場|") + kWordStart + QStringLiteral("venue") + kWordEnd,
                      kCaseInsensitive, {u"会", {"venue"}}),
     .role = KindRole::venue},
    // Morning pastimes: a hike, golf, fishing, a farmers market.
    {.hours = {5, 17},
     .words =
         Pattern(QStringLiteral("ハイキング|登山|ゴルフ|釣り|朝市|") + kWordStart +
                     QStringLiteral("(?:hike|hiking|golf|fishing|farmers\\s*market|tee\\s+time)") + kWordEnd,
                 kCaseInsensitive,
                 {u"ハ登ゴ釣朝", {"hike", "hiking", "golf", "fishing", "farmers", "farmersmarket", "tee"}})},
    // Either half of the day: messages, medicine, exercise and travel («薬», «ジム», «新幹線», "Take meds",
    // "Gym", "Flight").
    {.hours = {6, kHoursPerDay},
     .words = Pattern(
         QStringLiteral(
             "薬(?!局|剤)|服薬|ジム|ヨガ|ランニング|ジョギング|散歩|ウォーキング|筋トレ|新幹線|飛行機|"
             "フライト|高速バス|移動|いどう|") +
             kWordStart +
             QStringLiteral("(?:text|message|meds|medicine|medication|pills?|gym|"
                            "run(?!\\s+(?:errands?|through|over|the|a|an)(?!\\p{Latin}))|jog|walk|yoga|"
                            "workout|train|flight|bus)") +
             kWordEnd,
         kCaseInsensitive,
         {u"薬服ジヨラ散ウ筋新飛フ高移い",
          {"text", "message", "meds", "medicine", "medication", "pill", "pills", "gym", "run", "jog", "walk",
           "yoga", "workout", "train", "flight", "bus"}})},
    // Lessons, in either half too («英会話», «レッスン», "Piano lesson"), which children are taken to.
    {.hours = {6, kHoursPerDay},
     .words = Pattern(QStringLiteral("英会話|レッスン|習い事|教室|スイミング|ピアノ|") + kWordStart +
                          QStringLiteral("(?:lessons?|piano|swimming)") + kWordEnd,
                      kCaseInsensitive, {u"英レ習教スピ", {"lesson", "lessons", "piano", "swimming"}}),
     .role = KindRole::event,
     .afterSchool = true},
    // Evening things: games and matches watched or played, practices and rehearsals, clubs and study
    // groups, poker and board games: 6 to 8 in the evening, but a match at 9 to 11 in the morning.
    {.hours = kEveningThings,
     .words =
         Pattern(QStringLiteral("試合|観戦|ナイター|練習|部活|リハーサル|稽古|勉強会|サークル|ポーカー|"
                                "ボードゲーム|麻雀|合唱|") +
                     kWordStart +
                     QStringLiteral("(?:games?|match|matches|practice|rehearsal|clubs?|study|"
                                    "poker|board\\s+games?|bingo|trivia|quiz|choir|webinar|tournament)") +
                     kWordEnd,
                 kCaseInsensitive,
                 {u"試観ナ練部リ稽勉サポボ麻合",
                  {"game", "games", "match", "matches", "practice", "rehearsal", "club", "clubs", "study",
                   "poker", "board", "bingo", "trivia", "quiz", "choir", "webinar", "tournament"}}),
     .role = KindRole::event,
     .afterSchool = true},
    // Films: the evening show from 6 to 9, 10 and 11 in the morning, the afternoon from 12 to 5; with
    // children in the morning from 9.
    {.hours = {10, 22},
     .words = Pattern(QStringLiteral("映画|えいが|レイトショー|") + kWordStart +
                          QStringLiteral("(?:movies?|films?|cinema)") + kWordEnd,
                      kCaseInsensitive, {u"映えレ", {"movie", "movies", "film", "films", "cinema"}}),
     .role = KindRole::film},
    // The evening and the night out: drinks, parties, karaoke, a bar, live music, the theatre, cram school
    // and what is on television then («塾», «合コン», «飲み», «居酒屋», «パーティー», «ライブ», «ドラマ»,
    // "Concert", "Book club", "Theater", "Season finale"): 5 to 11.
    {.hours = {17, kHoursPerDay},
     .words = Pattern(
         QStringLiteral(
             "塾|合コン|飲み|居酒屋|バー(?![\\p{Katakana}ー])|読書会|カラオケ|ボウリング|コンサート|"
             "食事会|誕生日会|誕生会|パーティ|ライブ|観劇|演奏会|ミュージカル|ドラマ|番組|") +
             kWordStart +
             QStringLiteral("(?:concerts?|book\\s+club|karaoke|bowling|potluck|pubs?|bars?|theat(?:er|re)s?|"
                            "gig|opera|ballet|musical|finale|premiere|cram\\s+school)") +
             kWordEnd,
         kCaseInsensitive,
         {u"塾合飲居バ読カボコ食誕パラ観演ミド番",
          {"concert", "concerts", "book",   "karaoke", "bowling", "potluck",  "pub",
           "pubs",    "bar",      "bars",   "theater", "theatre", "theaters", "theatres",
           "gig",     "opera",    "ballet", "musical", "finale",  "premiere", "cram"}}),
     .role = KindRole::event,
     .afterSchool = true},
};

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

std::span<const KindOfEvent> kindsOfEvent() {
    return kKinds;
}

void placeByKindOfEvent(const EventNaming& naming, TimeHits& hits) {
    if (hits.isEmpty() || hits[0].period != TimeHit::Period::none || hits[0].hour < 1 ||
        hits[0].hour > kHalfDay) {
        return;
    }
    const std::optional<HoursHeld>& hours = naming().hours;
    if (!hours) {
        return;
    }
    TimeHit& hit = hits[0];
    const std::optional<int> held = readingHeld(hit.hour, *hours);
    if (!held) {
        return;  // a daytime hour
    }
    if (hours->hold(*held + kHalfDay)) {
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

bool namesKindBeyondTheDay(const EventNaming& naming) {
    const std::optional<HoursHeld>& hours = naming().hours;
    return hours && *hours != kDaytime;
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
                        const AppCalendar& calendar) {
    if (!time.laterHalfToo || !calendar.isSameDay(day, now)) {
        return 0;
    }
    const QDate date = calendar.dateOf(day);
    const QDateTime earlier = calendar.formDateTime(date, time.startHour, time.startMinute);
    const QDateTime later = calendar.formDateTime(date, time.startHour + kHalfDay, time.startMinute);
    if (!earlier.isValid() || !later.isValid()) {
        return 0;
    }
    // The next one after the moment of typing: once the earlier has begun, the later («薬 8時» typed at 08:30
    // is 20:00).
    return earlier <= now && later > now ? kHalfDay : 0;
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
