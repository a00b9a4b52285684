// What a bare hour names: an hour that no 午前 or 午後, am or pm, part of the day, meal or gathering places
// («会議 3時», "at 3", "Dentist 2-3"). It is the next time the clock shows it that the sentence's words
// allow: words of the night and of the early morning keep a small hour as written («始発 5時», «深夜バイト
// 1時»), words of an evening out put 6 to 11 in the evening («塾 7時», "Book club at 7"), and otherwise 1 to
// 5 are afternoon hours, 12 is noon and 6 to 11 are morning hours, unless that morning has passed on the day
// the event falls on while its evening is still ahead ("Call mom at 7" typed at 10:18 is 19:00). Every stage
// that turns one into the hour of a start or an end asks here.
#include "logic/natural_language_time_stage.h"

#include <algorithm>
#include <iterator>

namespace NaturalLanguageEventParser {

namespace {

// The last hour that a calendar's user means after noon when writing it bare: nobody books «会議 3時» at
// night.
constexpr int kLastBareAfternoonHour = 5;
constexpr int kHalfDay = 12;
// The bare hours read in the morning, which the evening may be meant instead of once that morning is gone.
constexpr int kFirstBareMorningHour = 6;
constexpr int kLastBareMorningHour = 11;

// Words of the sentence that place its bare hour in a half of the day, and how they read it.
struct WordsOfTheHour {
    Pattern pattern;
    HourReading reading;
};

// Tried in this order; the first found anywhere in the sentence places the hour.
const WordsOfTheHour kWordsOfTheHour[] = {
    // The late night, 深夜 anywhere in a word too («深夜バイト», «深夜ラジオ», "Late night radio"): its small
    // hours as written, 11 at 23:00, 12 at the midnight that ends the day.
    {Pattern(QStringLiteral("深夜|") + kWordStart + QStringLiteral("late[\\s\\-]*night") + kWordEnd,
             kCaseInsensitive, {u"深", {"late", "latenight"}}),
     HourReading::lateNight},
    // The night's small hours and the dawn («夜明け 5時», «徹夜ゲーム 2時», «未明 3時»); waking, early shifts
    // and jobs, first trains and early departures («起床 5時», «新聞配達 4時», «市場 仕入れ 4時», «始発 5時»,
    // "Alarm 5:30", "Early flight at 5"): the hour as written.
    {Pattern(
         QStringLiteral("夜明け|明け方|未明|徹夜|夜更け|起床|早起き|早番|新聞配達|朝刊配達|仕入れ|始発|") +
             kWordStart +
             QStringLiteral("(?:wake[\\s\\-]*up|(?<!fire\\s)(?<!smoke\\s)alarm|early\\s+(?:shift|flight|"
                            "train|bus|start)|"
                            "paper\\s+route|first\\s+(?:train|bus|flight)|sunrise)") +
             kWordEnd,
         kCaseInsensitive,
         {u"明未徹更起早配仕始", {"wake", "wakeup", "alarm", "early", "paper", "first", "sunrise"}}),
     HourReading::asWritten},
    // Evenings out, as meals and gatherings: pick-ups («保育園お迎え 6時», «学童 6時半», "Pick up kids at 6";
    // a drop-off at daycare is the morning's), cram school, parties and nights out («塾 7時», «合コン 7時»,
    // «映画 7時», "Concert at 8", "Book club at 7", "Pub quiz at 8"): 1 to 11 after noon.
    {Pattern(QStringLiteral("お迎え|学童|塾|合コン|映画|読書会|カラオケ|ボウリング|コンサート|") +
                 kWordStart +
                 QStringLiteral("(?:pick[\\s\\-]*up|daycare(?!\\s*drop)|concerts?|movies?|book\\s+club|"
                                "karaoke|bowling|potluck|pub)") +
                 kWordEnd,
             kCaseInsensitive,
             {u"迎学塾コ映読カボ",
              {"pick", "pickup", "daycare", "concert", "concerts", "movie", "movies", "book", "karaoke",
               "bowling", "potluck", "pub"}}),
     HourReading::afternoon},
};

// A word of the morning anywhere in the sentence, glued to another too («朝かいぎ», «朝活», «夜勤明け»,
// "Morning standup"): a bare 6 to 11 stays in the morning.
const Pattern kMorningWord(QStringLiteral("朝|明け|") + kWordStart + QStringLiteral("morning") + kWordEnd,
                           kCaseInsensitive, {u"朝明", {"morning"}});

}  // namespace

void placeByWordsOfTheHour(const WorkingText& text, TimeHits& hits) {
    if (hits.isEmpty() || hits[0].period != TimeHit::Period::none) {
        return;
    }
    const auto found = std::find_if(
        std::begin(kWordsOfTheHour), std::end(kWordsOfTheHour), [&](const WordsOfTheHour& words) {
            return words.pattern.mayMatch(text.clues()) && words.pattern.firstMatch(text).hasMatch();
        });
    if (found == std::end(kWordsOfTheHour)) {
        return;
    }
    TimeHit& hit = hits[0];
    hit.hour = readHour(hit.hour, found->reading);
    hit.period = TimeHit::Period::word;
    hit.reading = found->reading;
}

int bareHourOf(int written) {
    return written >= 1 && written <= kLastBareAfternoonHour ? written + kHalfDay : written;
}

bool mayBeThisEvening(const WorkingText& text, int startHour, std::optional<int> endHour) {
    const auto morning = [](int hour) {
        return hour >= kFirstBareMorningHour && hour <= kLastBareMorningHour;
    };
    return morning(startHour) && (!endHour || (morning(*endHour) && *endHour >= startHour)) &&
           !(kMorningWord.mayMatch(text.clues()) && kMorningWord.firstMatch(text).hasMatch());
}

int hoursToThisEvening(const TimeResult& time, const QDateTime& day, const QDateTime& now,
                       const AppCalendar& calendar, qint64 defaultLengthSeconds) {
    if (!time.bareMorning || !calendar.isSameDay(day, now)) {
        return 0;
    }
    const QDate date = calendar.dateOf(day);
    const QDateTime morning = calendar.formDateTime(date, time.startHour, time.startMinute);
    const QDateTime evening = calendar.formDateTime(date, time.startHour + kHalfDay, time.startMinute);
    if (!morning.isValid() || !evening.isValid()) {
        return 0;
    }
    // The morning's event has passed once it is over: one still under way at the moment of typing is no
    // evening's («9時15分 打ち合わせ» typed at 10:00).
    QDateTime morningEnd =
        morning.addSecs(time.durationMinutes ? qint64(*time.durationMinutes) * 60 : defaultLengthSeconds);
    if (time.endHour) {
        morningEnd = calendar.formDateTime(date, *time.endHour, time.endMinute.value_or(0));
    }
    return morningEnd.isValid() && morningEnd <= now && evening > now ? kHalfDay : 0;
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
