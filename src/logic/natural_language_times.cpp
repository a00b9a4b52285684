// The time stage of the sentence parser: lengths («2時間», «30分間», "for 90 min"), clock times ("15時",
// «9:30», «午後3時半», "3pm", "noon", "7:30 in the evening"), a start from now ("in 2 hours", «2時間後»), a
// span of two joined by a connector («10時から12時», "3-5pm"), or a time-of-day word standing alone ("朝",
// «夜», «正午に»).
#include "foundation/blank_trimming.h"
#include "logic/natural_language_event_parser.h"
#include "logic/natural_language_patterns.h"

#include <algorithm>
#include <cmath>

namespace NaturalLanguageEventParser {

namespace {

// Groups: 1 the hours, 2 "半", 3 "後", which makes it a start from now («2時間後») and no length.
const Pattern kHoursLength(QStringLiteral("(\\d{1,2})\\s*時間(半)?+(\\s*後)?"), kCaseInsensitive, {u"間"});
const Pattern kMinutesLength(QStringLiteral("(\\d{1,3})\\s*分間"), kCaseInsensitive, {u"間"});

const QString kHourUnit = QStringLiteral("(?:hours?|hrs?|h)") + kWordEnd;
const QString kMinuteUnit = QStringLiteral("(?:minutes?|mins?)") + kWordEnd;
const std::vector<const char*> kHourWords = {"hour", "hours", "hr", "hrs", "h"};
const std::vector<const char*> kMinuteWords = {"minute", "minutes", "min", "mins"};

// English lengths, with the "for" before them. Groups: 1 the word before ("for", or "in" and "after",
// which make a start from now and no length), 2-3 the amount, 4 "half an", 5-6 the minutes after the hours.
const Pattern kEnglishHoursLength(kWordStart + QStringLiteral("(?:(for|in|after)\\s+)?(?:") +
                                      englishAmountGroups(true) + QStringLiteral("|") + kWordStart +
                                      QStringLiteral("(half\\s+an)\\s+)") + kHourUnit +
                                      QStringLiteral("(?:\\s*(?:and\\s+)?") + englishAmountGroups(false) +
                                      kMinuteUnit + QStringLiteral(")?"),
                                  kCaseInsensitive, {nullptr, kHourWords});
const Pattern kEnglishMinutesLength(kWordStart + QStringLiteral("(?:(for|in|after)\\s+)?") +
                                        englishAmountGroups(false) + kMinuteUnit,
                                    kCaseInsensitive, {nullptr, kMinuteWords});
// A start from now. Groups: 1-2 the amount, 3 "half an", 4 the unit, 5 minutes after hours.
const Pattern kFromNow(kWordStart + QStringLiteral("(?:in|after)\\s+(?:") + englishAmountGroups(true) +
                           QStringLiteral("|") + kWordStart + QStringLiteral("(half\\s+an)\\s+)(") +
                           QStringLiteral("hours?|hrs?|h|minutes?|mins?") + QStringLiteral(")") + kWordEnd +
                           QStringLiteral("(?:\\s*(?:and\\s+)?([0-9]{1,2})\\s*") + kMinuteUnit +
                           QStringLiteral(")?"),
                       kCaseInsensitive, {nullptr, {"in", "after"}});
// "am" or "pm" after a time, also written with full stops ("p.m."); as a capture group unless `capture`
// is false. The cases are listed: "Pm" is no suffix.
QString amPmSuffix(bool capture) {
    return QLatin1String(capture ? "(" : "(?:") +
           QStringLiteral("am|pm|AM|PM|a\\.m\\.|p\\.m\\.|A\\.M\\.|P\\.M\\.)");
}

// Groups: 1 period word, 2 hour, 3 minutes after a colon, 4 "半" or minutes with "分", 5 am/pm.
// The period words take their compounds whole («今夜», «お昼»): no fragment of them is left behind.
const Pattern kClockTime(
    QStringLiteral(
        "(?:(午前|午後|ごぜん|ごご|今朝|朝|お昼|昼|今夜|今晩|真夜中|夜中|夜|夕方|夕|晩|深夜)\\s*)?(\\d{1,2})("
        "?::(\\d{2})|時(半|[0-5]?\\d\\s*分)?)") +
        QStringLiteral("(?:\\s*") + amPmSuffix(true) + QStringLiteral(")?"),
    kNoOptions, {u":時", {}, true});
const Pattern kAmPmTime(QStringLiteral("(?<![\\d:時])(\\d{1,2})(?::(\\d{2}))?\\s*") + amPmSuffix(true),
                        kNoOptions, {u"m", {}, true});
// Groups: 1 "noon" or "midnight".
const Pattern kNoonOrMidnight(kWordStart + QStringLiteral("(?:12\\s*)?(noon|midnight)") + kWordEnd,
                              kCaseInsensitive, {nullptr, {"noon", "midnight"}});
// Groups: 1 hour, 2 minutes, 3 the part of the day.
const Pattern kHourInPartOfDay(
    QStringLiteral("(?<![\\d:時])(\\d{1,2})(?::([0-5]\\d))?\\s+in\\s+the\\s+(morning|"
                   "afternoon|evening)") +
        kWordEnd,
    kCaseInsensitive, {nullptr, {"morning", "afternoon", "evening"}});
// English words for a part of the day beside a clock time; "tonight" and "this ..." name today as well.
const QString kBarePartOfDay = QStringLiteral("(morning|afternoon|evening|night)");
const QString kPartOfDay =
    QStringLiteral("(tonight|this\\s+(?:morning|afternoon|evening)|morning|afternoon|evening|night)");
const std::vector<const char*> kPartOfDayWords = {"tonight", "morning", "afternoon", "evening", "night"};
// A day that may stand between a clock time and its part of the day, or after the part ("at 7:30
// tomorrow night", "Friday night at 9"): the date stage reads it.
const QString kDayBesidePart = QStringLiteral("(?:(?:on\\s+)?(?:(?:next|this)\\s+)?") +
                               englishWeekdayGroup(false) + QStringLiteral("|(?:tomorrow|today)") + kWordEnd +
                               QStringLiteral(")");
const QString kClock =
    QStringLiteral("(\\d{1,2})(?::([0-5]\\d))?(?![\\d:])(?:\\s*") + amPmSuffix(true) + QStringLiteral(")?");
// The part of the day first: "tonight at 7:30", "evening 7:15", "night Friday at 9". Groups: 1 the part of
// the day before a day, 2 that day, 3 the part of the day alone, 4 "at", 5 hour, 6 minutes, 7 am/pm.
const Pattern kPartOfDayThenClock(kWordStart + QStringLiteral("(?:") + kBarePartOfDay +
                                      QStringLiteral("\\s+(") + kDayBesidePart + QStringLiteral(")|") +
                                      kPartOfDay + QStringLiteral(")\\s+(?:(at)\\s+)?") + kClock + kWordEnd,
                                  kCaseInsensitive, {nullptr, kPartOfDayWords, true});
// The clock time first: "at 7 tonight", "7:30 tonight", "at 8 tomorrow night". Groups: 1 "at", 2 hour,
// 3 minutes, 4 am/pm, 5 a day, 6 the part of the day after it, 7 the part of the day alone.
const Pattern kClockThenPartOfDay(QStringLiteral("(?<![\\d:.\\p{Latin}])(?:(at)\\s+)?") + kClock +
                                      QStringLiteral("\\s+(?:(") + kDayBesidePart + QStringLiteral(")\\s+") +
                                      kBarePartOfDay + QStringLiteral("|") + kPartOfDay +
                                      QStringLiteral(")") + kWordEnd,
                                  kCaseInsensitive, {nullptr, kPartOfDayWords, true});
// "tonight" or "this evening" with no clock time: today in the evening ("tonight's game" is a game).
const Pattern kTonight(kWordStart + QStringLiteral("(?:tonight|this\\s+evening)(?!['’]\\p{Latin})") +
                           kWordEnd,
                       kCaseInsensitive, {nullptr, {"tonight", "evening"}});
// "this afternoon" or "this morning" apart from its clock time ("this afternoon dentist at 3").
const Pattern kThisPartOfDay(kWordStart + QStringLiteral("this\\s+(?:afternoon|morning)") + kWordEnd,
                             kCaseInsensitive, {nullptr, {"afternoon", "morning"}});
// A day and a part of the day with no clock time: "tomorrow night", "Friday evening", "Monday morning",
// "tomorrow afternoon". Group 1 the part of the day, which alone goes: the date stage reads the day.
const Pattern kDayThenPartOfDay(kWordStart + kDayBesidePart +
                                    QStringLiteral("\\s+(morning|afternoon|evening|night)") + kWordEnd,
                                kCaseInsensitive, {nullptr, {"morning", "afternoon", "evening", "night"}});
// "at" and an hour alone, as in "drinks at 6", or two ("party at 9-11"), but not a name that begins with a
// number ("at 7-Eleven"). Groups: 1 the hour, 2 the end's.
const Pattern kHourAfterAt(
    kWordStart +
        QStringLiteral("at\\s+(\\d{1,2})(?:\\s*[\\-–]\\s*(\\d{1,2}))?(?![\\d:]|[.,]\\d|[\\-–]\\p{Latin})") +
        kWordEnd,
    kCaseInsensitive, {nullptr, {"at"}, true});
// "正午" as the start or the end of a span.
const Pattern kNoonWord(QStringLiteral("正午"), kNoOptions, {u"正"});
// The bare first hour of a range whose second time carries am or pm. Group 1 the hour.
const Pattern kBareRangeStart(QStringLiteral("(?<![\\d:時.])(\\d{1,2})(?=\\s*(?:-|–|〜|~|ー|") + kWordStart +
                                  QStringLiteral("to") + kWordEnd +
                                  QStringLiteral(")\\s*\\d{1,2}(?::\\d{2})?\\s*") + amPmSuffix(false) +
                                  QStringLiteral(")"),
                              kNoOptions, {u"m", {}, true});
// A span right before its part of the day, its hours bare or with minutes: "4-5 tonight", "9-1:30 tonight",
// "6 to 8 tomorrow evening". Groups: 1-2 the start's hour and minutes, 3-4 the end's, 5 a day between, 6
// the part of the day after it, 7 the part of the day alone.
const Pattern kSpanBeforePart(
    QStringLiteral("(?<![\\d:時.\\p{Latin}])(\\d{1,2})(?::([0-5]\\d))?\\s*(?:-|–|〜|~|") + kWordStart +
        QStringLiteral("to") + kWordEnd +
        QStringLiteral(")\\s*(\\d{1,2})(?::([0-5]\\d))?(?![\\d:])\\s+(?:(") + kDayBesidePart +
        QStringLiteral(")\\s+") + kBarePartOfDay + QStringLiteral("|") + kPartOfDay + QStringLiteral(")") +
        kWordEnd,
    kCaseInsensitive, {nullptr, kPartOfDayWords, true});
const Pattern kUntilAfterSpan(QStringLiteral("^\\s*まで"), kCaseInsensitive, {u"ま"});
const Pattern kFromAfterSpan(QStringLiteral("^\\s*から"), kCaseInsensitive, {u"か"});

using TimeOfDayWord = PatternFor<int>;  // the hour it starts at

// `needs`: a character of the word, the rarer the better.
TimeOfDayWord timeOfDayWord(const char16_t* word, const char16_t* needs, int hour) {
    return {Pattern(QString::fromUtf16(word), kCaseInsensitive, {needs}), hour};
}

// Tried in this order; the first that stands alone in the text wins: between blanks or the text's ends, or
// as a word of its own that begins no compound («正午に会議», «明日の夜», «朝から»; but «朝会議»,
// «お昼ごはん» and «今夜飲み会» as they stand).
const TimeOfDayWord kTimeOfDayWords[] = {
    timeOfDayWord(u"正午", u"正", 12), timeOfDayWord(u"お昼", u"昼", 12), timeOfDayWord(u"昼", u"昼", 12),
    timeOfDayWord(u"朝", u"朝", 9),    timeOfDayWord(u"早朝", u"早", 7),  timeOfDayWord(u"夕方", u"夕", 17),
    timeOfDayWord(u"夜", u"夜", 19),   timeOfDayWord(u"晩", u"晩", 19),   timeOfDayWord(u"深夜", u"深", 0),
    timeOfDayWord(u"未明", u"未", 3),
};

// A part of the day that places a clock time written apart from it («明日の夜 飲み会 7時», «日曜の午後 映画
// 2時»); «正午» is a time of its own.
const Pattern kPartOfDayWord(
    QStringLiteral("真夜中|今夜|今晩|早朝|夕方|深夜|夜中|お昼|午後|午前|ごご|ごぜん|朝|昼|夜|晩"), kNoOptions,
    {u"夜晩朝昼夕午ご"});
// A day just before «午後» («明日の午後», «金曜 午後», «24日の午後»), which with no clock time is
// "afternoon".
const Pattern kDayBeforeAfternoon(
    QStringLiteral(
        "(?:今日|本日|明日|明後日|明々後日|きょう|あした|あす|あさって|しあさって|[月火水木金土日]曜日?|"
        "[(（][月火水木金土日][)）]|\\d{1,2}日|\\d{1,2}/\\d{1,2})\\s*の?\\s*$"),
    kNoOptions);
// Meals, which place a bare hour in the part of the day they name («夕食 7時», "Dinner at 7", «ランチ 1時»)
// and name the event. Their compounds are meals too («夕食会», «ランチ会», «クリスマスディナー»). Groups: 1
// breakfast, 2 lunch, 3 dinner.
const Pattern kJapaneseMeal(
    QStringLiteral("(朝食|朝ごはん|朝ご飯|朝飯)|(昼食|昼ごはん|昼ご飯|昼飯|ランチ)|"
                   "(夕食|夕飯|夕ごはん|夕ご飯|晩ごはん|晩ご飯|晩飯|夜ごはん|夜ご飯|ディナー)"),
    kNoOptions, {u"朝昼ラ夕晩夜デ"});
const Pattern kEnglishMeal(kWordStart + QStringLiteral("(?:(breakfast)|(lunch|brunch)|(dinner|supper))") +
                               kWordEnd,
                           kCaseInsensitive, {nullptr, {"breakfast", "lunch", "brunch", "dinner", "supper"}});
// How each meal reads a bare hour: breakfast as written, lunch as midday (1 to 6 after noon), dinner in the
// afternoon and evening.
constexpr HourReading kMealReadings[] = {HourReading::asWritten, HourReading::midday, HourReading::afternoon};

constexpr int kMinutesPerDay = 24 * 60;
// The latest hour a hit reads: 4 o'clock in the night after the day («夜4時»).
constexpr int kLatestNightHour = 24 + 4;
// Where a length alone starts.
constexpr int kHourOfALength = 10;

// What a time-of-day word heads a compound with, glued after it: a compound stays whole in the title, and
// still names its time where the word stands before it.
enum class HeadsCompoundWith {
    nothing,
    kanjiOfTime,  // «今夜中», «今晩限り»: today, by tonight
    anyWord,      // «午後休», «午後半休», «午前様»
    oneKanji,     // «夕方塾», «早朝市»; not «夕方飲み会», «夕方健診», «早朝練習»
};

struct GluedWordRule {
    WordAfter after;
    HeadsCompoundWith heads;
};

// What may follow a time-of-day word that stands as a word, and what it heads a compound with. A single
// kanji such as "朝" or "夜", and "深夜", begin compounds before any word: a night bus, a late-night show or
// shift (深夜バス, 深夜番組, 深夜勤務) is no time of its own. The other parts of the day do so before a kanji
// that ends compounds of time (早朝割, 夕方枠, 午後便); before another word they name their time, and head a
// compound with a word of one kanji (夕方塾), or, as 午後 and 午前 do, with any word glued after them
// (午後休, 午後半休). A point of the day («正午», «お昼») heads none. «今夜» and «今晩» head only a compound
// of time («今夜中»): before any other word they are tonight («今夜お迎え», «今晩飲み会»).
GluedWordRule gluedWordRule(QStringView word) {
    if (word.size() == 1 || word == u"深夜") {
        return {WordAfter::particleOrNone, HeadsCompoundWith::nothing};
    }
    if (word == u"今夜" || word == u"今晩") {
        return {WordAfter::anyButSetPhrase, HeadsCompoundWith::kanjiOfTime};
    }
    if (word == u"午後" || word == u"午前" || word == u"ごご" || word == u"ごぜん") {
        return {WordAfter::particleOrWordButNoTimeSuffix, HeadsCompoundWith::anyWord};
    }
    if (word == u"早朝" || word == u"夕方" || word == u"未明") {
        return {WordAfter::particleOrWordButNoTimeSuffix, HeadsCompoundWith::oneKanji};
    }
    return {WordAfter::particleOrKatakanaOrIdeograph, HeadsCompoundWith::nothing};
}

// Whether a time-of-day word that stands before text[last] heads a compound with what is glued there.
bool headsCompound(QStringView text, qsizetype last, HeadsCompoundWith heads) {
    if (last >= text.size() || !isKanaOrIdeograph(text[last]) || isHiragana(text[last])) {
        return false;  // nothing glued, or a particle
    }
    switch (heads) {
        case HeadsCompoundWith::nothing:
            return false;
        case HeadsCompoundWith::kanjiOfTime:
            return isKanjiOfTime(text[last]);
        case HeadsCompoundWith::anyWord:
            return true;
        case HeadsCompoundWith::oneKanji:
            return oneKanjiWordAt(text, last);
    }
    return false;
}

// A time-of-day word that stands alone in the text: the range to blank out, white space around it
// included, the word, as the text holds it until it changes, and whether it heads a compound, which stays.
struct WordAlone {
    qsizetype first = 0;
    qsizetype last = 0;
    QStringView word;
    bool headsCompound = false;
};

// None when the word stands only inside other words.
std::optional<WordAlone> timeOfDayWordAlone(const Pattern& pattern, const WorkingText& text) {
    const QString& characters = text.text();
    for (const Match& match : pattern.allMatches(text)) {
        const qsizetype first = match.capturedStart();
        const qsizetype last = match.capturedEnd();
        const bool blankBefore = first == 0 || characters[first - 1].isSpace();
        const bool blankAfter = last == characters.size() || characters[last].isSpace();
        if (blankBefore && blankAfter) {
            return WordAlone{first > 0 ? first - 1 : first, last < characters.size() ? last + 1 : last,
                             match.capturedView()};
        }
        const GluedWordRule rule = gluedWordRule(match.capturedView());
        if (standsAsWord(characters, first, last, rule.after)) {
            return WordAlone{first, last, match.capturedView(), headsCompound(characters, last, rule.heads)};
        }
    }
    return std::nullopt;
}

// Words that end in a period word of a clock time and name that part of a day themselves («明晩7時»,
// «毎朝7時»): the dictionary reads each as one word.
constexpr QStringView kTimeWordsEndingInPeriod[] = {u"明晩", u"毎晩", u"昨夜", u"昨晩", u"前夜",
                                                    u"毎朝", u"明朝", u"毎夜", u"今朝"};

// Whether the period word at `first` is only the end of a longer word: «お通夜», «十五夜».
bool periodWordEndsLongerWord(QStringView text, qsizetype first) {
    if (first == 0 || !dictionaryJoinsAt(text, first)) {
        return false;
    }
    const QStringView pair = text.mid(first - 1, 2);
    return std::none_of(std::begin(kTimeWordsEndingInPeriod), std::end(kTimeWordsEndingInPeriod),
                        [&](QStringView word) { return pair == word; });
}

// What may stand between the two clock times of a span, once trimmed of blanks.
bool isSpanConnector(QStringView text) {
    static const QStringList kConnectors = {
        QString(),
        QStringLiteral("-"),
        QStringLiteral("~"),
        QStringLiteral("–"),
        QStringLiteral(":"),
        QStringLiteral("to"),
        QStringLiteral("〜"),
        QStringLiteral("ー"),
        QStringLiteral("："),
        QStringLiteral("から"),
    };
    return std::any_of(kConnectors.begin(), kConnectors.end(),
                       [&](const QString& connector) { return text == connector; });
}

QStringView trimmedView(QStringView text) {
    while (!text.isEmpty() && isSpaceOrTab(text.front())) {
        text = text.mid(1);
    }
    while (!text.isEmpty() && isSpaceOrTab(text.back())) {
        text.chop(1);
    }
    return text;
}

// The number made of the digit characters of a text, as read by readInteger.
std::optional<int> digitsOf(QStringView text) {
    std::u16string digits;
    for (const QChar c : text) {
        if (c.isDigit()) {
            digits.push_back(c.unicode());
        }
    }
    return readInteger(QStringView(digits));
}

bool overlaps(qsizetype start, qsizetype end, const TimeHit& hit) {
    return std::max(start, hit.location) < std::min(end, hit.location + hit.length);
}

bool overlapsAny(qsizetype start, qsizetype end, const TimeHits& hits) {
    return std::any_of(hits.begin(), hits.end(),
                       [&](const TimeHit& hit) { return overlaps(start, end, hit); });
}

TimeHit::Period periodOfSuffix(std::optional<QStringView> suffix) {
    if (!suffix) {
        return TimeHit::Period::none;
    }
    return suffix->startsWith(QLatin1Char('a'), Qt::CaseInsensitive) ? TimeHit::Period::am
                                                                     : TimeHit::Period::pm;
}

// A start so many minutes from now, within a day: the assembly places it on today or, when it has passed,
// tomorrow. Absent for none or a day or more.
std::optional<TimeHit> fromNow(qint64 minutes, const Match& match, const QDateTime& now,
                               const AppCalendar& calendar) {
    if (minutes < 1 || minutes >= kMinutesPerDay) {
        return std::nullopt;
    }
    const QTime at = calendar.timeOf(now.addSecs(minutes * 60));
    return TimeHit{at.hour(), at.minute(), match.capturedStart(), match.capturedLength(),
                   TimeHit::Period::word};
}

// «2時間後»: starts from now, where no other hit stands.
void appendHoursFromNow(const WorkingText& text, const QDateTime& now, const AppCalendar& calendar,
                        TimeHits& hits) {
    for (const Match& match : kHoursLength.allMatches(text)) {
        if (!captureGroup(match, 3)) {
            continue;
        }
        const std::optional<int> hours = readInteger(captureGroup(match, 1));
        const std::optional<TimeHit> hit =
            hours ? fromNow(qint64(*hours) * 60 + (captureGroup(match, 2) ? 30 : 0), match, now, calendar)
                  : std::nullopt;
        if (hit && !overlapsAny(match.capturedStart(), match.capturedEnd(), hits)) {
            hits.append(*hit);
        }
    }
}

// The English lengths of the text, added up and taken out; a count after "in" or "after" is a start, not
// a length, and stays for the clock times.
std::optional<int> takeEnglishLength(WorkingText& text) {
    std::optional<int> length;
    for (const Pattern* pattern : {&kEnglishHoursLength, &kEnglishMinutesLength}) {
        const bool hours = pattern == &kEnglishHoursLength;
        for (const Match& match : pattern->allMatches(text)) {
            const QStringView before = captureGroup(match, 1).value_or(QStringView());
            if (lowersTo(before, QLatin1StringView("in")) || lowersTo(before, QLatin1StringView("after"))) {
                continue;
            }
            std::optional<double> amount = englishAmount(match, 2);
            if (hours && captureGroup(match, 4)) {
                amount = 0.5;
            }
            if (!amount) {
                continue;
            }
            int minutes = int(std::lround(*amount * (hours ? 60 : 1)));
            if (hours) {
                minutes += int(std::lround(englishAmount(match, 5).value_or(0)));
            }
            length = length.value_or(0) + minutes;
            blankOut(match.capturedStart(), match.capturedEnd(), text);
            break;
        }
    }
    return length;
}

}  // namespace

HourReading hourReadingOf(std::optional<QStringView> period) {
    if (!period) {
        return HourReading::asWritten;
    }
    static constexpr QStringView kMorning[] = {u"am", u"a.m.", u"午前", u"ごぜん", u"朝", u"今朝"};
    static constexpr QStringView kAfternoon[] = {u"pm", u"p.m.", u"午後", u"ごご", u"夕方", u"夕"};
    static constexpr QStringView kNight[] = {u"夜", u"晩", u"今夜", u"今晩"};
    static constexpr QStringView kMidday[] = {u"昼", u"お昼"};
    static constexpr QStringView kLateNight[] = {u"深夜", u"夜中", u"真夜中"};
    const auto isWord = [&](QStringView word) { return lowersTo(*period, word); };
    if (std::any_of(std::begin(kMorning), std::end(kMorning), isWord)) {
        return HourReading::morning;
    }
    if (std::any_of(std::begin(kAfternoon), std::end(kAfternoon), isWord)) {
        return HourReading::afternoon;
    }
    if (std::any_of(std::begin(kNight), std::end(kNight), isWord)) {
        return HourReading::night;
    }
    if (std::any_of(std::begin(kMidday), std::end(kMidday), isWord)) {
        return HourReading::midday;
    }
    if (std::any_of(std::begin(kLateNight), std::end(kLateNight), isWord)) {
        return HourReading::lateNight;
    }
    return HourReading::asWritten;
}

int readHour(int hour, HourReading reading) {
    switch (reading) {
        case HourReading::asWritten:
            return hour;
        case HourReading::morning:
            return hour == 12 ? 0 : hour;
        case HourReading::afternoon:
            return hour <= 11 ? hour + 12 : hour;
        case HourReading::midday:
            return hour >= 1 && hour <= 6 ? hour + 12 : hour;
        case HourReading::lateNight:  // «深夜12時» as «夜12時», «深夜11時» as «夜11時»; its small hours as
                                      // written
            if (hour == 10 || hour == 11) {
                return hour + 12;
            }
            return hour == 0 || hour == 12 ? 24 : hour;
        case HourReading::night:  // «夜0時» and «夜12時» alike: the midnight that ends the day
            if (hour >= 1 && hour <= 4) {
                return hour + 24;  // «夜1時»: the small hours of the night after the day
            }
            return hour == 0 ? 24 : hour <= 12 ? hour + 12 : hour;
    }
    return hour;
}

int adjustHourForPeriod(int hour, std::optional<QStringView> period) {
    return readHour(hour, hourReadingOf(period));
}

namespace {

// The words before or after a part of the day that make it the day's or the clock's rather than a name's
// ("tomorrow night", "at night", "at 7 evening with Ken"), as against "Game night", "every evening" or "night
// shift".
bool isDayOrJoiningWord(QStringView word) {
    static constexpr QLatin1StringView kWords[] = {QLatin1StringView("tomorrow"),  QLatin1StringView("today"),
                                                   QLatin1StringView("yesterday"), QLatin1StringView("this"),
                                                   QLatin1StringView("next"),      QLatin1StringView("with"),
                                                   QLatin1StringView("and")};
    if (word.endsWith(QLatin1Char('.'))) {
        word.chop(1);
    }
    if (isEnglishGlueWord(word) || std::any_of(std::begin(kWords), std::end(kWords),
                                               [&](QLatin1StringView w) { return lowersTo(word, w); })) {
        return true;
    }
    static const std::vector<const char*> weekdays = englishWeekdayWords();
    return std::any_of(weekdays.begin(), weekdays.end(),
                       [&](const char* weekday) { return lowersTo(word, QLatin1StringView(weekday)); });
}

// Whether a part of the day at `first` follows a word it names ("Game night", "Parents' evening", "every
// evening"): a word of Latin letters just before it, across blanks that no removal left.
bool followsNamedWord(const WorkingText& working, qsizetype first) {
    const QString& text = working.text();
    qsizetype end = first;
    while (end > 0 && text[end - 1].isSpace()) {
        if (working.isRemoval(--end)) {
            return false;
        }
    }
    if (end > 0 && (text[end - 1] == QLatin1Char('\'') || text[end - 1] == QChar(u'’'))) {
        --end;  // "Parents' evening"
    }
    qsizetype start = end;
    while (start > 0 && isLatinLetter(text[start - 1])) {
        --start;
    }
    return start < end && !isDayOrJoiningWord(QStringView(text).mid(start, end - start));
}

// Whether a part of the day ending at `last` comes before a word it names ("10pm night shift").
bool precedesNamedWord(const WorkingText& working, qsizetype last) {
    const QString& text = working.text();
    qsizetype start = last;
    while (start < text.size() && text[start].isSpace()) {
        if (working.isRemoval(start++)) {
            return false;
        }
    }
    qsizetype end = start;
    while (end < text.size() && isLatinLetter(text[end])) {
        ++end;
    }
    return start < end && !isDayOrJoiningWord(QStringView(text).mid(start, end - start));
}

// An English part of the day, as it reads an hour: "night" and "tonight" read as "evening" does.
enum class EnglishPart { morning, afternoon, evening };

// The part of the day that the last word of a phrase names ("evening" of "this evening").
EnglishPart englishPartIn(QStringView phrase) {
    qsizetype wordStart = phrase.size();
    while (wordStart > 0 && isLatinLetter(phrase[wordStart - 1])) {
        --wordStart;
    }
    const QStringView word = phrase.mid(wordStart);
    if (lowersTo(word, QLatin1StringView("morning"))) {
        return EnglishPart::morning;
    }
    return lowersTo(word, QLatin1StringView("afternoon")) ? EnglishPart::afternoon : EnglishPart::evening;
}

HourReading readingOf(EnglishPart part) {
    return part == EnglishPart::morning ? HourReading::morning : HourReading::afternoon;
}

// The hour that a clock time written without am or pm names in an English part of the day: "morning" keeps
// it; "afternoon" puts 1 to 11 after noon; "evening", "night" and "tonight" put 1 to 11 in the evening and
// 12 at the midnight that ends the day. An hour after 12 reads as written.
int englishHourIn(int written, EnglishPart part) {
    if (part == EnglishPart::morning) {
        return written;
    }
    if (written >= 1 && written <= 11) {
        return written + 12;
    }
    return written == 12 && part == EnglishPart::evening ? 24 : written;
}

// Whether a phrase of a part of the day names today as well: "tonight", "this evening".
bool namesTodayItself(QStringView part) {
    return lowersTo(part, QLatin1StringView("tonight")) || lowersTo(part.left(4), QLatin1StringView("this"));
}

// Where the groups of a form of a clock time beside a part of the day are.
struct PartOfDayForm {
    const Pattern& pattern;
    int part;     // the part of the day with no day beside it
    int dayPart;  // the part of the day that a day stands beside
    int day;
    int at;
    int hour;  // then minutes and am/pm
    bool partFirst;
};

// A clock time beside an English part of the day, where it has minutes, follows "at" or carries am or pm,
// reads its hour in that part; one with am or pm reads as written, and the word then only accompanies it. A
// day between them leaves them together ("at 7:30 tomorrow night") and stays for the date stage. The part of
// the day goes with the time unless it names the event with a word beside it ("Game night at 8", "10pm night
// shift"), where it stays in the title and still reads the time.
void appendPartOfDayTimes(const PartOfDayForm& form, const WorkingText& text, TimeHits& hits) {
    for (const Match& match : form.pattern.allMatches(text)) {
        const std::optional<int> written = readInteger(captureGroup(match, form.hour));
        const std::optional<QStringView> minutes = captureGroup(match, form.hour + 1);
        const std::optional<QStringView> suffix = captureGroup(match, form.hour + 2);
        if (!written || *written > 23 || (!minutes && !suffix && !captureGroup(match, form.at))) {
            continue;
        }
        const int partGroup = captureGroup(match, form.dayPart) ? form.dayPart : form.part;
        const QStringView part = captureGroup(match, partGroup).value_or(QStringView());
        const EnglishPart englishPart = englishPartIn(part);
        HourReading reading = readingOf(englishPart);
        int hour = englishHourIn(*written, englishPart);
        if (suffix) {
            reading = hourReadingOf(suffix);
            hour = readHour(*written, reading);
        }
        const bool namesToday = namesTodayItself(part);
        const bool dayBetween = captureGroup(match, form.day).has_value();
        const qsizetype partStart = match.capturedStart(partGroup);
        const qsizetype partEnd = match.capturedEnd(partGroup);
        const bool partStays =
            !namesToday && (form.partFirst ? followsNamedWord(text, partStart)
                                           : !dayBetween && precedesNamedWord(text, partEnd));
        // The "at" before a clock time stays for the title's clean-up, as before any time.
        const qsizetype clockStart = match.capturedStart(form.hour);
        const qsizetype clockEnd = std::max({match.capturedEnd(form.hour), match.capturedEnd(form.hour + 1),
                                             match.capturedEnd(form.hour + 2)});
        const bool partApart = partStays || dayBetween;
        const qsizetype first = form.partFirst && !partApart ? match.capturedStart() : clockStart;
        const qsizetype last = !form.partFirst && !partApart ? match.capturedEnd() : clockEnd;
        TimeHit hit{.hour = hour,
                    .minute = readInteger(minutes).value_or(0),
                    .location = first,
                    .length = last - first,
                    .period = TimeHit::Period::word,
                    .reading = reading,
                    .namesToday = namesToday};
        if (partApart && !partStays) {
            hit.partLocation = partStart;
            hit.partLength = partEnd - partStart;
        }
        if (hit.minute <= 59 && hour <= kLatestNightHour &&
            !overlapsAny(std::min(first, partStart), std::max(last, partEnd), hits)) {
            hits.append(hit);
        }
    }
}

// Whether an hour read in an English part of the day lies in that part: a span before one is in it only
// where its start is ("Read chapters 3-5 tonight" counts chapters, "Call 4-5 tonight" is 16:00-17:00).
bool liesIn(EnglishPart part, int hour) {
    switch (part) {
        case EnglishPart::morning:
            return hour >= 5 && hour <= 12;
        case EnglishPart::afternoon:
            return hour >= 12 && hour <= 18;
        case EnglishPart::evening:
            return hour >= 16 && hour < 24;
    }
    return false;
}

// A span right before its English part of the day ("Call 4-5 tonight", "Dinner 6-8 tomorrow evening"), its
// hours bare or with minutes: both read in that part, where its start lies in it and its end comes after the
// start; in an evening or a night an end before the start is in the small hours or the morning after ("Party
// 9-1:30 tonight" is 21:00-01:30, "Shift 10-6 tomorrow night" 22:00-06:00). Two hits, the part going with the
// second; a day between stays for the date stage.
void appendSpansBeforePartOfDay(const WorkingText& text, TimeHits& hits) {
    if (!kSpanBeforePart.mayMatch(text.clues())) {
        return;  // without a call: most sentences hold no such span
    }
    for (const Match& match : kSpanBeforePart.allMatches(text)) {
        const std::optional<int> startWritten = readInteger(captureGroup(match, 1));
        const std::optional<int> endWritten = readInteger(captureGroup(match, 3));
        if (!startWritten || !endWritten || *startWritten > 12 || *endWritten > 12) {
            continue;
        }
        const int startMinute = readInteger(captureGroup(match, 2)).value_or(0);
        const int endMinute = readInteger(captureGroup(match, 4)).value_or(0);
        const int partGroup = captureGroup(match, 6) ? 6 : 7;
        const QStringView part = captureGroup(match, partGroup).value_or(QStringView());
        const EnglishPart englishPart = englishPartIn(part);
        const int startHour = englishHourIn(*startWritten, englishPart);
        int endHour = englishHourIn(*endWritten, englishPart);
        if (!liesIn(englishPart, startHour)) {
            continue;
        }
        if (endHour * 60 + endMinute <= startHour * 60 + startMinute) {
            if (englishPart != EnglishPart::evening || *endWritten >= *startWritten) {
                continue;
            }
            endHour = *endWritten;  // the assembly puts an end before the start on the next day
        }
        const bool dayBetween = captureGroup(match, 5).has_value();
        const qsizetype partStart = match.capturedStart(partGroup);
        const qsizetype partEnd = match.capturedEnd(partGroup);
        const bool namesToday = namesTodayItself(part);
        if ((!namesToday && !dayBetween && precedesNamedWord(text, partEnd)) ||
            overlapsAny(match.capturedStart(), match.capturedEnd(), hits)) {
            continue;  // "7-9 night shift" names the shift
        }
        const qsizetype startEnd = std::max(match.capturedEnd(1), match.capturedEnd(2));
        const qsizetype endStart = match.capturedStart(3);
        const qsizetype endEnd = dayBetween ? std::max(match.capturedEnd(3), match.capturedEnd(4)) : partEnd;
        const HourReading reading = readingOf(englishPart);
        hits.append({.hour = startHour,
                     .minute = startMinute,
                     .location = match.capturedStart(),
                     .length = startEnd - match.capturedStart(),
                     .period = TimeHit::Period::word,
                     .reading = reading,
                     .namesToday = namesToday});
        TimeHit end{.hour = endHour,
                    .minute = endMinute,
                    .location = endStart,
                    .length = endEnd - endStart,
                    .period = TimeHit::Period::word,
                    .reading = reading,
                    .namesToday = namesToday};
        if (dayBetween) {
            end.partLocation = partStart;
            end.partLength = partEnd - partStart;
        }
        hits.append(end);
    }
}

}  // namespace

TimeHits findTimes(const WorkingText& text) {
    TimeHits hits;
    for (const Match& match : kClockTime.allMatches(text)) {
        const std::optional<int> hourWritten = readInteger(captureGroup(match, 2));
        if (!hourWritten) {
            continue;
        }
        int minute = 0;
        if (const std::optional<QStringView> afterColon = captureGroup(match, 3)) {
            minute = readInteger(afterColon).value_or(0);
        } else if (const std::optional<QStringView> afterHour = captureGroup(match, 4)) {
            minute = afterHour->contains(u'半') ? 30 : digitsOf(*afterHour).value_or(0);
        }
        std::optional<QStringView> period = captureGroup(match, 1);
        qsizetype first = match.capturedStart();
        if (period && periodWordEndsLongerWord(text.text(), first)) {
            period.reset();  // «お通夜 18時»: a wake at 18:00
            first = match.capturedStart(2);
        }
        TimeHit::Period given = period ? TimeHit::Period::word : TimeHit::Period::none;
        const bool namesToday = period && period->startsWith(u'今');
        if (!period) {
            period = captureGroup(match, 5);
            given = periodOfSuffix(period);
        }
        const HourReading reading = hourReadingOf(period);
        const int hour = readHour(*hourWritten, reading);
        // 24 and later only as a period word reads 12 or a small hour: «24時» as written is no time.
        if (*hourWritten < 0 || *hourWritten > 23 || hour > kLatestNightHour || minute < 0 || minute > 59) {
            continue;
        }
        hits.append({hour, minute, first, match.capturedEnd() - first, given, reading, namesToday});
    }
    return hits;
}

TimeHits findAmPmTimes(const WorkingText& text, const TimeHits& found) {
    TimeHits hits;
    for (const Match& match : kAmPmTime.allMatches(text)) {
        if (overlapsAny(match.capturedStart(), match.capturedEnd(), found)) {
            continue;
        }
        const std::optional<int> hourWritten = readInteger(captureGroup(match, 1));
        if (!hourWritten) {
            continue;
        }
        const int minute = readInteger(captureGroup(match, 2)).value_or(0);
        const std::optional<QStringView> suffix = captureGroup(match, 3);
        const HourReading reading = hourReadingOf(suffix);
        const int hour = readHour(*hourWritten, reading);
        // Minutes past 59 are dropped as the clock times above drop them («10:75pm» stays in the title).
        if (hour < 0 || hour > 23 || minute > 59) {
            continue;
        }
        hits.append(
            {hour, minute, match.capturedStart(), match.capturedLength(), periodOfSuffix(suffix), reading});
    }
    return hits;
}

TimeHits findEnglishTimes(const WorkingText& text, const QDateTime& now, const AppCalendar& calendar) {
    TimeHits hits;
    for (const Match& match : kNoonOrMidnight.allMatches(text)) {
        const bool noon = lowersTo(captureGroup(match, 1).value_or(QStringView()), QLatin1StringView("noon"));
        hits.append({noon ? 12 : 0, 0, match.capturedStart(), match.capturedLength(), TimeHit::Period::word,
                     noon ? HourReading::afternoon : HourReading::morning});
    }
    for (const Match& match : kHourInPartOfDay.allMatches(text)) {
        const std::optional<int> hourWritten = readInteger(captureGroup(match, 1));
        const int minute = readInteger(captureGroup(match, 2)).value_or(0);
        const bool morning =
            lowersTo(captureGroup(match, 3).value_or(QStringView()), QLatin1StringView("morning"));
        if (!hourWritten || *hourWritten > 12 ||
            overlapsAny(match.capturedStart(), match.capturedEnd(), hits)) {
            continue;
        }
        const HourReading reading = morning ? HourReading::morning : HourReading::afternoon;
        hits.append({readHour(*hourWritten, reading), minute, match.capturedStart(), match.capturedLength(),
                     TimeHit::Period::word, reading});
    }
    appendSpansBeforePartOfDay(text, hits);
    // The clock time's own part of the day after it first: in "Game night at 7 tonight" it is "tonight",
    // and "night" names the game.
    appendPartOfDayTimes({kClockThenPartOfDay, 7, 6, 5, 1, 2, false}, text, hits);
    appendPartOfDayTimes({kPartOfDayThenClock, 3, 1, 2, 4, 5, true}, text, hits);
    for (const Match& match : kFromNow.allMatches(text)) {
        std::optional<double> amount =
            captureGroup(match, 3) ? std::optional<double>(0.5) : englishAmount(match, 1);
        const bool hours =
            captureGroup(match, 4).value_or(QStringView()).startsWith(QLatin1Char('h'), Qt::CaseInsensitive);
        const qint64 minutes = amount ? std::llround(*amount * (hours ? 60 : 1)) +
                                            (hours ? readInteger(captureGroup(match, 5)).value_or(0) : 0)
                                      : 0;
        const std::optional<TimeHit> hit = fromNow(minutes, match, now, calendar);
        if (hit && !overlapsAny(match.capturedStart(), match.capturedEnd(), hits)) {
            hits.append(*hit);
        }
    }
    return hits;
}

TimeHits findBareRangeStarts(const WorkingText& text, const TimeHits& found) {
    TimeHits hits;
    for (const Match& match : kBareRangeStart.allMatches(text)) {
        const std::optional<int> hour = readInteger(captureGroup(match, 1));
        if (!hour || *hour > 12 || overlapsAny(match.capturedStart(), match.capturedEnd(), found)) {
            continue;
        }
        hits.append({*hour, 0, match.capturedStart(), match.capturedLength(), TimeHit::Period::none});
    }
    return hits;
}

void sortTimeHits(TimeHits& hits) {
    // Insertion: a handful of hits, and no buffer to allocate as a stable sort takes one.
    for (qsizetype i = 1; i < hits.size(); ++i) {
        const TimeHit hit = hits[i];
        qsizetype j = i;
        for (; j > 0 && hits[j - 1].location > hit.location; --j) {
            hits[j] = hits[j - 1];
        }
        hits[j] = hit;
    }
}

namespace {

// Whether two hits, the second after the first, are joined into a span by what stands between them.
// With `byWord`, blanks alone do not join them.
bool joined(const QString& text, const TimeHit& first, const TimeHit& second, bool byWord = false) {
    const qsizetype firstEnd = first.location + first.length;
    if (second.location < firstEnd) {
        return false;
    }
    const QStringView between = trimmedView(QStringView(text).mid(firstEnd, second.location - firstEnd));
    return isSpanConnector(between) && !(byWord && between.isEmpty());
}

// The start of a span whose first time has no half of the day and whose second has am or pm: the second's
// half, unless that puts the start after the end and the other half does not ("11-1pm" is 11:00-13:00).
int spanStartHour(const TimeHit& first, const TimeHit& second) {
    // A bare start of a span that ends at noon is in the morning: «12時から正午まで» is no day long.
    if (first.period == TimeHit::Period::none && second.period == TimeHit::Period::word &&
        second.hour == 12 && second.minute == 0 && second.reading == HourReading::afternoon) {
        return readHour(first.hour, HourReading::morning);
    }
    // A bare start before an end in a part of the day is in it too, where that keeps it before the end:
    // "4:30-5:30 tonight" is 16:30-17:30.
    if (first.period == TimeHit::Period::none && second.period == TimeHit::Period::word &&
        second.reading != HourReading::asWritten) {
        const int borrowed = readHour(first.hour, second.reading);
        if (borrowed * 60 + first.minute < second.hour * 60 + second.minute) {
            return borrowed;
        }
    }
    if (first.period != TimeHit::Period::none || first.hour > 12 ||
        (second.period != TimeHit::Period::am && second.period != TimeHit::Period::pm)) {
        return first.hour;
    }
    const bool pm = second.period == TimeHit::Period::pm;
    const int same = adjustHourForPeriod(first.hour, pm ? QStringView(u"pm") : QStringView(u"am"));
    const int other = adjustHourForPeriod(first.hour, pm ? QStringView(u"am") : QStringView(u"pm"));
    const int end = second.hour * 60 + second.minute;
    if (same * 60 + first.minute > end && other * 60 + first.minute <= end) {
        return other;
    }
    return same;
}

// The end of a span whose second time has no half of the day: read as the first's («午後1時から3時»,
// "7pm to 9:30") where that puts it later on the same day; after an afternoon or evening start, 12 is the
// midnight that ends the day («午後8時〜12時»); after a morning start or a bare one before 13:00, one that
// would come before it is past noon («午前11時から1時», «10時から2時»); else as written.
int spanEndHour(const TimeHit& first, const TimeHit& second) {
    if (second.period != TimeHit::Period::none) {
        return second.hour;
    }
    const int start = first.hour * 60 + first.minute;
    const int borrowed = readHour(second.hour, first.reading);
    if (borrowed * 60 + second.minute > start) {
        return borrowed;
    }
    if (second.hour == 12 && first.reading == HourReading::afternoon) {
        return 24;
    }
    if (first.reading == HourReading::morning ||
        (first.reading == HourReading::asWritten && first.hour <= 12)) {
        const int afternoon = readHour(second.hour, HourReading::afternoon);
        if (afternoon * 60 + second.minute > start) {
            return afternoon;
        }
    }
    return second.hour;
}

// Takes out [first, last), the hits from `firstHit` to `lastHit`, with the parts of the day that stand apart
// from them ("night" of "at 7:30 tomorrow night"): the one after them first, so that the earlier offsets
// hold. A part between two hits would have parted them: they are no span.
void blankOutHits(qsizetype first, qsizetype last, const TimeHit& firstHit, const TimeHit& lastHit,
                  WorkingText& text) {
    const auto partAt = [&](bool after) -> const TimeHit* {
        for (const TimeHit* hit : {&lastHit, &firstHit}) {
            if (hit->partLocation >= 0 && (after ? hit->partLocation >= last : hit->partLocation < first)) {
                return hit;
            }
        }
        return nullptr;
    };
    if (const TimeHit* hit = partAt(true)) {
        blankOut(hit->partLocation, hit->partLocation + hit->partLength, text);
    }
    blankOut(first, last, text);
    if (const TimeHit* hit = partAt(false)) {
        blankOut(hit->partLocation, hit->partLocation + hit->partLength, text);
    }
}

// "正午" joined to a clock time by a connector as the start or the end of a span («正午から1時»,
// «10時から正午まで»): a time there, where alone it is a time-of-day word only while no clock time is named
// («正午 15時» is 15:00).
void insertNoonInSpans(const WorkingText& text, TimeHits& hits) {
    if (hits.isEmpty()) {
        return;
    }
    for (const Match& match : kNoonWord.allMatches(text)) {
        const TimeHit noon{12,
                           0,
                           match.capturedStart(),
                           match.capturedLength(),
                           TimeHit::Period::word,
                           HourReading::afternoon};
        if (overlapsAny(match.capturedStart(), match.capturedEnd(), hits)) {
            continue;
        }
        const auto next = std::find_if(hits.begin(), hits.end(),
                                       [&](const TimeHit& hit) { return hit.location > noon.location; });
        if ((next != hits.end() && joined(text.text(), noon, *next, true)) ||
            (next != hits.begin() && joined(text.text(), *(next - 1), noon, true))) {
            hits.insert(next, noon);
        }
    }
}

// A part of the day that stands apart from the clock time it places: the range to take out with the time,
// and how it reads the hour.
struct PartApart {
    qsizetype first = 0;
    qsizetype last = 0;
    // How a Japanese word or a meal reads the hour; an English part reads it as beside its clock time
    // ("evening" puts 12 at midnight, 1 after noon).
    HourReading reading = HourReading::asWritten;
    std::optional<EnglishPart> english = std::nullopt;
    bool namesToday = false;
    bool meal = false;
    // A meal, which names the event, or a part of the day heading a compound («午後休»).
    bool staysInTitle = false;
    // With no clock time anywhere, the hour the part places the event at, naming no clock time: 19 for
    // "tonight" or «今夜»; none where it places none alone.
    std::optional<int> hourAlone = std::nullopt;
    // With no clock time anywhere, it names today, but no hour: «今夜中».
    bool namesOnlyToday = false;

    [[nodiscard]] int hourOf(int written) const {
        return english ? englishHourIn(written, *english) : readHour(written, reading);
    }
};

// The hour a part of the day places an event at where no clock time is named: a morning at 10, as a day
// alone places it, an afternoon at 13, an evening or a night at 19.
int hourWithoutClockTime(EnglishPart part) {
    constexpr int kMorningHour = 10;
    constexpr int kAfternoonHour = 13;
    constexpr int kEveningHour = 19;
    switch (part) {
        case EnglishPart::morning:
            return kMorningHour;
        case EnglishPart::afternoon:
            return kAfternoonHour;
        case EnglishPart::evening:
            return kEveningHour;
    }
    return kEveningHour;
}

// How a part of the day of the table below is written and read.
enum class PartKind {
    japaneseWord,  // a word of its own («明日の夜», «午後»), which reads the hour as its clock time's period
    english,  // "tonight", "this afternoon", "Friday evening": group `group` is the part of the day
    meal,     // «夕食», "Dinner": reads the hour as its meal does (kMealReadings), and stays in the title
};

struct PartOfDayRow {
    const Pattern* pattern;
    PartKind kind;
    int group = 0;
    bool namesToday = false;
};

// The parts of the day, Japanese and English, and the meals, that place a clock time written apart from
// them, in either order and across other words: the first found that is no part of a time already read.
// With no clock time, those that name a day as well place the event alone: "tonight" and «今夜», a day and
// "afternoon" or «午後».
const PartOfDayRow kPartsOfTheDay[] = {
    {&kPartOfDayWord, PartKind::japaneseWord},
    {&kTonight, PartKind::english, 0, true},
    {&kThisPartOfDay, PartKind::english, 0, true},
    {&kDayThenPartOfDay, PartKind::english, 1},
    {&kJapaneseMeal, PartKind::meal},
    {&kEnglishMeal, PartKind::meal},
};

bool overlapsHitOrItsPart(qsizetype first, qsizetype last, const TimeHits& hits) {
    return std::any_of(hits.begin(), hits.end(), [&](const TimeHit& hit) {
        return overlaps(first, last, hit) ||
               (hit.partLocation >= 0 &&
                std::max(first, hit.partLocation) < std::min(last, hit.partLocation + hit.partLength));
    });
}

// Whether a day stands just before text[first] («明日の», «金曜 »).
bool dayBefore(const WorkingText& text, qsizetype first) {
    return kDayBeforeAfternoon.firstMatch(QStringView(text.text()).left(first)).hasMatch();
}

// A Japanese part of the day standing as a word. Alone, «今夜» and «今晩» are tonight, and «午後» after a
// day its afternoon, as "tonight" and "tomorrow afternoon" are; heading a compound they stay in the title,
// where «今夜中» names today but no hour. The other words alone are read by the words of a time of day.
std::optional<PartApart> japanesePartIn(const WorkingText& text) {
    const std::optional<WordAlone> alone = timeOfDayWordAlone(kPartOfDayWord, text);
    if (!alone) {
        return std::nullopt;
    }
    PartApart part{.first = alone->first,
                   .last = alone->last,
                   .reading = hourReadingOf(alone->word),
                   .namesToday = alone->word.startsWith(u'今'),
                   .staysInTitle = alone->headsCompound};
    if (part.namesToday) {
        part.namesOnlyToday = alone->headsCompound;
        if (!alone->headsCompound) {
            part.hourAlone = hourWithoutClockTime(EnglishPart::evening);
        }
    } else if ((alone->word == u"午後" || alone->word == u"ごご") && !alone->headsCompound &&
               dayBefore(text, alone->first)) {
        part.hourAlone = hourWithoutClockTime(EnglishPart::afternoon);
    }
    return part;
}

std::optional<PartApart> partOfDayIn(const PartOfDayRow& row, const WorkingText& text) {
    if (row.kind == PartKind::japaneseWord) {
        return japanesePartIn(text);
    }
    const Match match = row.pattern->firstMatch(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    if (row.kind == PartKind::meal) {
        return PartApart{.first = match.capturedStart(),
                         .last = match.capturedEnd(),
                         .reading = kMealReadings[std::clamp(match.lastCapturedIndex(), 1, 3) - 1],
                         .meal = true,
                         .staysInTitle = true};
    }
    const EnglishPart english = englishPartIn(match.capturedView(row.group));
    return PartApart{.first = match.capturedStart(row.group),
                     .last = match.capturedEnd(row.group),
                     .reading = readingOf(english),
                     .english = english,
                     .namesToday = row.namesToday,
                     .hourAlone = hourWithoutClockTime(english)};
}

// The first part of the day of the table, in its order, that `wanted` accepts and that is no part of a hit.
template <typename Wanted>
std::optional<PartApart> firstPartOfDay(const WorkingText& text, const TimeHits& hits, Wanted wanted) {
    for (const PartOfDayRow& row : kPartsOfTheDay) {
        if (!row.pattern->mayMatch(text.clues())) {
            continue;  // without a call: most sentences name no part of the day
        }
        const std::optional<PartApart> part = partOfDayIn(row, text);
        if (part && wanted(*part) && !overlapsHitOrItsPart(part->first, part->last, hits)) {
            return part;
        }
    }
    return std::nullopt;
}

// Whether the text may name a part of the day of the table, asked without a call: most sentences name none.
bool mayNamePartOfDay(const Clues& clues) {
    return std::any_of(std::begin(kPartsOfTheDay), std::end(kPartsOfTheDay),
                       [&](const PartOfDayRow& row) { return row.pattern->mayMatch(clues); });
}

// The words after an hour: whether a capitalised word that names no day or month follows it, and whether a
// street word follows that: "at 10 Downing Street" names a place, "at 1 Friday" a time.
struct WordsAfterHour {
    bool name = false;
    bool street = false;
};

// The Latin word that begins at or after `from` across blanks, and where it ends.
QStringView latinWordAfter(const QString& text, qsizetype from, qsizetype& end) {
    qsizetype start = from;
    while (start < text.size() && text[start].isSpace()) {
        ++start;
    }
    end = start;
    while (end < text.size() &&
           (isLatinLetter(text[end]) || (end > start && text[end] == QLatin1Char('\'')))) {
        ++end;
    }
    return QStringView(text).mid(start, end - start);
}

WordsAfterHour wordsAfterHour(const QString& text, qsizetype hourEnd) {
    static constexpr QLatin1StringView kStreetWords[] = {
        QLatin1StringView("street"), QLatin1StringView("st"),     QLatin1StringView("road"),
        QLatin1StringView("rd"),     QLatin1StringView("avenue"), QLatin1StringView("ave"),
        QLatin1StringView("lane"),   QLatin1StringView("ln"),     QLatin1StringView("boulevard"),
        QLatin1StringView("blvd"),   QLatin1StringView("square"), QLatin1StringView("sq")};
    qsizetype end = 0;
    const QStringView word = latinWordAfter(text, hourEnd, end);
    WordsAfterHour after;
    after.name = !word.isEmpty() && word.front().isUpper() && !isDayOrJoiningWord(word) &&
                 englishMonthNumber(word) == 0;
    if (after.name) {
        QStringView next = latinWordAfter(text, end, end);
        after.street = std::any_of(std::begin(kStreetWords), std::end(kStreetWords),
                                   [&](QLatin1StringView street) { return lowersTo(next, street); });
    }
    return after;
}

// "at 6" or "at 6-8" with no other clock time: a time only where a part of the day places it. The end of
// "6-8" is a bare hour that the span reads in the start's part of the day.
struct HourAfterAt {
    TimeHits hits;
    WordsAfterHour after;
};

std::optional<HourAfterAt> hourAfterAt(const WorkingText& text) {
    const Match match = kHourAfterAt.firstMatch(text);
    const std::optional<int> hour = readInteger(captureGroup(match, 1));
    if (!hour || *hour < 1 || *hour > 12) {
        return std::nullopt;
    }
    HourAfterAt found{
        .hits = {{.hour = *hour, .location = match.capturedStart(1), .length = match.capturedLength(1)}},
        .after = wordsAfterHour(text.text(), match.capturedEnd())};
    if (const std::optional<int> end = readInteger(captureGroup(match, 2)); end && *end >= 1 && *end <= 12) {
        found.hits.append(
            {.hour = *end, .location = match.capturedStart(2), .length = match.capturedLength(2)});
    }
    return found;
}

// A part of the day apart from the first clock time, where that has no half of the day of its own, places it
// and goes with it: «明日の夜 飲み会 7時» is 19:00 "飲み会", «日曜の午後 映画 2時» 14:00 "映画", "Friday
// evening drinks at 6" 18:00 "drinks", "tonight dinner 8:30" today 20:30. A meal places it and stays: «夕食
// 7時 土曜» is 19:00 "夕食", "Lunch with Sam at 1 Friday" 13:00; but a name after "at" and its hour is a
// place where only a meal would place the hour ("Dinner at 5 Guys"), as is a street after any ("drinks at
// 10 Downing Street"). A morning leaves a time after noon alone, and stays.
void placeByPartApart(const WorkingText& text, TimeHits& hits) {
    if (!hits.isEmpty() && (hits[0].period != TimeHit::Period::none || hits[0].partLocation >= 0)) {
        return;
    }
    if (!mayNamePartOfDay(text.clues())) {
        return;
    }
    const std::optional<HourAfterAt> atHour = hits.isEmpty() ? hourAfterAt(text) : std::nullopt;
    if (hits.isEmpty() && !atHour) {
        return;
    }
    const std::optional<PartApart> part = firstPartOfDay(text, hits, [](const PartApart&) { return true; });
    if (!part || (atHour && (atHour->after.street || (atHour->after.name && part->meal)))) {
        return;
    }
    if (atHour) {
        hits = atHour->hits;
    }
    TimeHit& hit = hits[0];
    if (hit.hour > 12 && part->reading == HourReading::morning) {
        return;
    }
    hit.hour = part->hourOf(hit.hour);
    hit.period = TimeHit::Period::word;
    hit.reading = part->reading;
    hit.namesToday = part->namesToday;
    if (!part->staysInTitle) {
        hit.partLocation = part->first;
        hit.partLength = part->last - part->first;
    }
}

// With no clock time: a part of the day that names its day as well ("tonight", «今夜», "tomorrow afternoon",
// «金曜の午後») places the event at its hour but names no clock time; «今夜中» names today alone.
std::optional<TimeResult> partOfDayAlone(WorkingText& text, std::optional<int> length) {
    const std::optional<PartApart> part = firstPartOfDay(
        text, {}, [](const PartApart& found) { return found.hourAlone || found.namesOnlyToday; });
    if (!part) {
        return std::nullopt;
    }
    if (!part->staysInTitle) {
        blankOut(part->first, part->last, text);
    }
    if (part->namesOnlyToday) {
        return TimeResult{
            .durationMinutes = length, .namesToday = true, .names = TimeResult::Names::theDayOnly};
    }
    return TimeResult{.startHour = *part->hourAlone,
                      .durationMinutes = length,
                      .namesToday = part->namesToday,
                      .names = TimeResult::Names::partOfTheDay};
}

}  // namespace

std::optional<TimeResult> extractTimeAndDuration(WorkingText& text, const QDateTime& now,
                                                 const AppCalendar& calendar) {
    std::optional<int> length;
    bool hoursNamed = false;
    for (const Match& hours : kHoursLength.allMatches(text)) {
        hoursNamed = true;
        if (captureGroup(hours, 3)) {
            continue;
        }
        length = readInteger(captureGroup(hours, 1)).value_or(0) * 60 + (captureGroup(hours, 2) ? 30 : 0);
        blankOut(hours.capturedStart(), hours.capturedEnd(), text);
        break;
    }
    const Match minutes = kMinutesLength.firstMatch(text);
    if (minutes.hasMatch()) {
        length = length.value_or(0) + readInteger(captureGroup(minutes, 1)).value_or(0);
        blankOut(minutes.capturedStart(), minutes.capturedEnd(), text);
    }
    if (const std::optional<int> english = takeEnglishLength(text)) {
        length = length.value_or(0) + *english;
    }

    TimeHits hits = findEnglishTimes(text, now, calendar);
    if (hoursNamed) {
        appendHoursFromNow(text, now, calendar, hits);
    }
    for (const TimeHit& hit : findTimes(text)) {
        if (!overlapsAny(hit.location, hit.location + hit.length, hits)) {
            hits.append(hit);
        }
    }
    const TimeHits amPm = findAmPmTimes(text, hits);
    hits.append(amPm.constData(), amPm.size());
    const TimeHits bareStarts = findBareRangeStarts(text, hits);
    sortTimeHits(hits);
    // A bare hour is a time only as the start of its span.
    for (const TimeHit& bare : bareStarts) {
        const auto next = std::find_if(hits.begin(), hits.end(),
                                       [&](const TimeHit& hit) { return hit.location > bare.location; });
        if (next != hits.end() && next->period != TimeHit::Period::none && joined(text.text(), bare, *next)) {
            hits.insert(next, bare);
        }
    }
    insertNoonInSpans(text, hits);
    placeByPartApart(text, hits);

    if (hits.isEmpty()) {
        for (const TimeOfDayWord& word : kTimeOfDayWords) {
            if (!word.pattern.mayMatch(text.clues())) {
                continue;  // without a call: most sentences name no part of the day
            }
            if (const auto alone = timeOfDayWordAlone(word.pattern, text)) {
                if (!alone->headsCompound) {
                    blankOut(alone->first, alone->last, text);
                }
                return TimeResult{.startHour = word.value, .durationMinutes = length};
            }
        }
        if (std::optional<TimeResult> part = partOfDayAlone(text, length)) {
            return part;
        }
        if (length) {
            return TimeResult{.startHour = kHourOfALength, .durationMinutes = length};
        }
        return std::nullopt;
    }

    const TimeHit& first = hits[0];
    if (hits.size() >= 2 && joined(text.text(), first, hits[1])) {
        const TimeHit& second = hits[1];
        const TimeResult span{.startHour = spanStartHour(first, second),
                              .startMinute = first.minute,
                              .endHour = spanEndHour(first, second),
                              .endMinute = second.minute,
                              .durationMinutes = length,
                              .namesToday = first.namesToday || second.namesToday};
        blankOutHits(first.location, second.location + second.length, first, second, text);
        for (const Pattern* particle : {&kUntilAfterSpan, &kFromAfterSpan}) {
            const Match match = particle->firstMatch(text);
            if (match.hasMatch()) {
                blankOut(match.capturedStart(), match.capturedEnd(), text);
            }
        }
        return span;
    }
    const TimeResult single{.startHour = first.hour,
                            .startMinute = first.minute,
                            .durationMinutes = length,
                            .namesToday = first.namesToday};
    blankOutHits(first.location, first.location + first.length, first, first, text);
    return single;
}

}  // namespace NaturalLanguageEventParser
