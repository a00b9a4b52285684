// Parts of the day and meals apart from the clock time they place («明日の夜 飲み会 7時», "Friday evening
// drinks at 6", «夕食 7時», "Dinner at 7"), and parts of the day that place an event alone ("tonight",
// «今夜», "tomorrow afternoon", «金曜の午後»).
#include "logic/natural_language_time_stage.h"

#include <algorithm>
#include <iterator>

namespace NaturalLanguageEventParser {

namespace {

// "tonight" or "this evening" with no clock time: today in the evening ("tonight's game" is a game).
const Pattern kTonight(kWordStart + QStringLiteral("(?:tonight|this\\s+evening)(?!['’]\\p{Latin})") +
                           kWordEnd,
                       kCaseInsensitive, {nullptr, {"tonight", "evening"}});

// "this afternoon" or "this morning" apart from its clock time ("this afternoon dentist at 3").
const Pattern kThisPartOfDay(kWordStart + QStringLiteral("this\\s+(?:afternoon|morning)") + kWordEnd,
                             kCaseInsensitive, {nullptr, {"afternoon", "morning"}});

// A day and a part of the day with no clock time: "tomorrow night", "Friday evening", "Monday morning",
// "tomorrow afternoon". Group 1 the part of the day, which alone goes: the date stage reads the day.
const Pattern kDayThenPartOfDay(kWordStart + dayBesidePartOfDay() +
                                    QStringLiteral("\\s+(morning|afternoon|evening|night)") + kWordEnd,
                                kCaseInsensitive, {nullptr, {"morning", "afternoon", "evening", "night"}});

// An English part of the day as a word of its own, which may head a compound ("Evening class"). Group 1.
const Pattern kEnglishPartOfDayWord(kWordStart + QStringLiteral("(morning|afternoon|evening|night)") +
                                        kWordEnd,
                                    kCaseInsensitive,
                                    {nullptr, {"morning", "afternoon", "evening", "night"}});

// "at" and an hour alone, as in "drinks at 6", or two ("party at 9-11"), but not a name that begins with a
// number ("at 7-Eleven"). Groups: 1 the hour, 2 the end's.
const Pattern kHourAfterAt(
    kWordStart +
        QStringLiteral("at\\s+(\\d{1,2})(?:\\s*[\\-–]\\s*(\\d{1,2}))?(?![\\d:]|[.,]\\d|[\\-–]\\p{Latin})") +
        kWordEnd,
    kCaseInsensitive, {nullptr, {"at"}, true});

// A whole hour between the title and a day, with no "at": "Dinner 7 Saturday", "Coffee 3 tomorrow", and a
// deadline, "by 5 Friday". Groups: 1 "by", 2 the hour.
const Pattern kHourBeforeDay(QStringLiteral("(?<![\\d:.,/#\\-–\\p{Latin}])(?:(by)\\s+)?(\\d{1,2})\\s+(?=") +
                                 dayBesidePartOfDay() + QStringLiteral(")"),
                             kCaseInsensitive, {nullptr, dayBesidePartOfDayWords(), true});

// A title that names a meal, a gathering or an event: a number right after it and before a day is the
// event's hour ("Dinner 7 Saturday", "Game night 7 Friday", "Coffee 3 tomorrow"), where after another title
// it may number a thing ("Sprint 3 Friday", "Game 7 Friday").
const Pattern kEventWord(
    kWordStart +
        QStringLiteral(
            "(?:breakfast|lunch|brunch|dinner|supper|party|drinks|coffee|tea|meeting|call|interview|"
            "appointment|appt|dentist|doctor|checkup|haircut|massage|gym|yoga|workout|practice|"
            "rehearsal|concert|movie|karaoke|bowling|potluck|club|pickup|alarm|morning|afternoon|"
            "evening|night)") +
        kWordEnd,
    kCaseInsensitive, {nullptr, {"breakfast",   "lunch",  "brunch",  "dinner",    "supper",   "party",
                                 "drinks",      "coffee", "tea",     "meeting",   "call",     "interview",
                                 "appointment", "appt",   "dentist", "doctor",    "checkup",  "haircut",
                                 "massage",     "gym",    "yoga",    "workout",   "practice", "rehearsal",
                                 "concert",     "movie",  "karaoke", "bowling",   "potluck",  "club",
                                 "pickup",      "alarm",  "morning", "afternoon", "evening",  "night"}});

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
        case EnglishPart::night:
            return kEveningHour;
    }
    return kEveningHour;
}

// What a caller wants of the parts of the day: those that place a clock time, or those that place an event
// alone, with no clock time; a compound's part of the day places only a clock time, and is not looked for
// otherwise.
enum class PartsWanted { placingAClockTime, placingAlone };

// How a part of the day of the table below is written and read.
enum class PartKind {
    japaneseWord,  // a word of its own («明日の夜», «午後»), which reads the hour as its clock time's period
    english,          // "tonight", "this afternoon", "Friday evening": group `group` is the part of the day
    englishCompound,  // "Evening class", "Game night": begins or ends a compound title, and stays in it
    meal,  // «夕食», "Dinner": reads the hour as its meal does (mealReading), and stays in the title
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
    {&kEnglishPartOfDayWord, PartKind::englishCompound, 1},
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

// A single kanji of a part of the day glued before a word in katakana or kanji («夜ヨガ», «晩酌»); not
// «夜中», a word of its own.
const Pattern kCompoundHead(QStringLiteral("[朝昼夜晩](?=[\\p{Katakana}\\p{Han}ー])(?!中)"), kNoOptions,
                            {u"朝昼夜晩"});

// Kanji after «晩» in which it means late, not the evening: «晩年», «晩婚», «晩成», «晩秋».
constexpr QStringView kLateKanji = u"年婚成秋夏春冬";

// A single kanji of a part of the day that heads a compound (夜ヨガ, 夜練, 晩酌, 昼休み, 朝会): the compound
// names that part of the day, stays whole in the title, and places the clock time written apart from it; a
// morning as written. Not where it ends a longer word (徹夜, 毎晩), nor in a compound in which it means the
// night's end (夜明け, 夜勤明け) or, for «晩», lateness (晩年).
std::optional<PartApart> japaneseCompoundHeadIn(const WorkingText& text) {
    const QStringView characters(text.text());
    for (const Match& match : kCompoundHead.allMatches(text)) {
        const qsizetype first = match.capturedStart();
        const qsizetype last = match.capturedEnd();
        const QChar kanji = characters[first];
        if (first > 0 && dictionaryJoinsAt(characters, first)) {
            continue;
        }
        qsizetype end = last;
        while (end < characters.size() && isKanaOrIdeograph(characters[end]) &&
               !isHiragana(characters[end])) {
            ++end;
        }
        const QStringView glued = characters.mid(last, end - last);
        if (glued.contains(u'明') || (kanji == u'晩' && kLateKanji.contains(glued.front()))) {
            continue;
        }
        return PartApart{
            .first = first,
            .last = last,
            .reading = kanji == u'朝' ? HourReading::asWritten : hourReadingOf(match.capturedView()),
            .staysInTitle = true};
    }
    return std::nullopt;
}

// A Japanese part of the day standing as a word. Alone, «今夜» and «今晩» are tonight, and «午後» after a
// day its afternoon, as "tonight" and "tomorrow afternoon" are; heading a compound they stay in the title,
// where «今夜中» names today but no hour. The other words alone are read by the words of a time of day.
std::optional<PartApart> japanesePartIn(const WorkingText& text, PartsWanted wanted) {
    const std::optional<WordAlone> alone = timeOfDayWordAlone(kPartOfDayWord, text);
    if (!alone) {
        return wanted == PartsWanted::placingAClockTime ? japaneseCompoundHeadIn(text) : std::nullopt;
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

// An English part of the day at one end of a compound title: heading the words after it ("Evening class",
// "Afternoon tea", "Night shift") or ending the words before it ("Game night", "Parents' evening"), as
// "Game night at 8" reads its hour, "night" as the evening; not inside a name ("Good Morning America").
std::optional<PartApart> englishCompoundPartIn(const WorkingText& text) {
    for (const Match& match : kEnglishPartOfDayWord.allMatches(text)) {
        if (followsNamedWord(text, match.capturedStart()) == precedesNamedWord(text, match.capturedEnd())) {
            continue;
        }
        const EnglishPart english = asEvening(englishPartIn(match.capturedView()));
        return PartApart{.first = match.capturedStart(),
                         .last = match.capturedEnd(),
                         .reading = readingOf(english),
                         .english = english,
                         .staysInTitle = true};
    }
    return std::nullopt;
}

// `naming` is asked only for the meals, which place only a clock time: none where nothing is to be placed.
std::optional<PartApart> partOfDayIn(const PartOfDayRow& row, const WorkingText& text, PartsWanted wanted,
                                     const EventNaming* naming) {
    if (row.kind == PartKind::japaneseWord) {
        return japanesePartIn(text, wanted);
    }
    if (row.kind == PartKind::englishCompound) {
        return wanted == PartsWanted::placingAClockTime ? englishCompoundPartIn(text) : std::nullopt;
    }
    if (row.kind == PartKind::meal) {
        const qsizetype mealFirst = naming ? (*naming)().mealFirst : -1;
        if (mealFirst < 0) {
            return std::nullopt;
        }
        std::optional<Match> meal;
        for (const Match& match : row.pattern->allMatches(text)) {
            if (match.capturedStart() == mealFirst) {
                meal = match;
                break;
            }
        }
        if (!meal) {
            return std::nullopt;
        }
        const Match& match = *meal;
        return PartApart{.first = match.capturedStart(),
                         .last = match.capturedEnd(),
                         .reading = mealReading(match),
                         .meal = true,
                         .staysInTitle = true};
    }
    const Match match = row.pattern->firstMatch(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const EnglishPart english = englishPartIn(match.capturedView(row.group));
    return PartApart{.first = match.capturedStart(row.group),
                     .last = match.capturedEnd(row.group),
                     .reading = readingOf(english),
                     .english = english,
                     .namesToday = row.namesToday,
                     .hourAlone = hourWithoutClockTime(english)};
}

// The first part of the day of the table, in its order, that places what is wanted and is no part of a hit.
std::optional<PartApart> firstPartOfDay(const WorkingText& text, const TimeHits& hits, PartsWanted wanted,
                                        const EventNaming* naming) {
    for (const PartOfDayRow& row : kPartsOfTheDay) {
        if (!row.pattern->mayMatch(text.clues())) {
            continue;  // without a call: most sentences name no part of the day
        }
        const std::optional<PartApart> part = partOfDayIn(row, text, wanted, naming);
        if (part && (wanted == PartsWanted::placingAClockTime || part->hourAlone || part->namesOnlyToday) &&
            !overlapsHitOrItsPart(part->first, part->last, hits)) {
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

// "at 6", "at 6-8", or a range of two bare hours ("Lunch 12-1", «夕方 4-5»), with no other clock time: a time
// only where a part of the day or a meal places it. The end is a bare hour that the span reads in the start's
// part of the day.
struct BareHours {
    TimeHits hits;
    WordsAfterHour after;
    bool afterAt = true;
};

std::optional<BareHours> hourAfterAt(const WorkingText& text) {
    const Match match = kHourAfterAt.firstMatch(text);
    const std::optional<int> hour = readInteger(captureGroup(match, 1));
    if (!hour || *hour < 1 || *hour > 12) {
        return std::nullopt;
    }
    BareHours found{
        .hits = {{.hour = *hour, .location = match.capturedStart(1), .length = match.capturedLength(1)}},
        .after = wordsAfterHour(text.text(), match.capturedEnd())};
    if (const std::optional<int> end = readInteger(captureGroup(match, 2)); end && *end >= 1 && *end <= 12) {
        found.hits.append(
            {.hour = *end, .location = match.capturedStart(2), .length = match.capturedLength(2)});
    }
    return found;
}

// Whether the last word of `text` joins what follows to the sentence: "to" in "from 1 to 2 tomorrow" makes
// the number the end of a range, not an hour of its own.
bool endsInJoiningWord(QStringView text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace()) {
        --end;
    }
    qsizetype start = end;
    while (start > 0 && isLatinLetter(text[start - 1])) {
        --start;
    }
    return isEnglishGlueWord(text.mid(start, end - start));
}

// "Dinner 7 Saturday", "Coffee 3 tomorrow", "by 5 Friday": a whole hour that counts nothing, after a title
// that names an event, or a deadline's.
std::optional<BareHours> hourBeforeDay(const WorkingText& text) {
    const Match match = kHourBeforeDay.firstMatch(text);
    const std::optional<int> hour = readInteger(captureGroup(match, 2));
    if (!hour || *hour < 1 || *hour > 12) {
        return std::nullopt;
    }
    const qsizetype start = match.capturedStart(2);
    const QStringView characters(text.text());
    // Right after the event's own word the number is its hour, a plural too ("Drinks 6 Friday").
    const QStringView before = characters.left(start);
    qsizetype eventEnd = -1;
    for (const Match& event : kEventWord.allMatches(text)) {
        if (event.capturedEnd() > start) {
            break;
        }
        eventEnd = event.capturedEnd();
    }
    const bool eventRightBefore = eventEnd >= 0 && before.mid(eventEnd).trimmed().isEmpty();
    if (!captureGroup(match, 1) && (eventEnd < 0 || endsInJoiningWord(before) ||
                                    (numberCountsThings(characters, start) && !eventRightBefore))) {
        return std::nullopt;
    }
    return BareHours{.hits = {{.hour = *hour, .location = start, .length = match.capturedLength(2)}},
                     .after = {}};
}

std::optional<BareHours> bareHoursToPlace(const WorkingText& text) {
    if (std::optional<BareHours> atHour = hourAfterAt(text)) {
        return atHour;
    }
    if (std::optional<TimeHits> range = bareRangeIn(text, BareRangeBeside::anything)) {
        const TimeHit& end = range->back();
        return BareHours{.hits = std::move(*range),
                         .after = wordsAfterHour(text.text(), end.location + end.length),
                         .afterAt = false};
    }
    return hourBeforeDay(text);
}

}  // namespace

std::optional<TimeHits> bareHoursAfterAt(const WorkingText& text) {
    std::optional<BareHours> atHour = hourAfterAt(text);
    if (!atHour || atHour->after.name || atHour->after.street) {
        return std::nullopt;
    }
    return std::move(atHour->hits);
}

std::optional<TimeHits> bareHourBeforeDay(const WorkingText& text) {
    std::optional<BareHours> beforeDay = hourBeforeDay(text);
    return beforeDay ? std::optional(std::move(beforeDay->hits)) : std::nullopt;
}

// A part of the day apart from the first clock time, where that has no half of the day of its own, places it
// and goes with it: «明日の夜 飲み会 7時» is 19:00 "飲み会", «日曜の午後 映画 2時» 14:00 "映画", "Friday
// evening drinks at 6" 18:00 "drinks", "tonight dinner 8:30" today 20:30. A meal places it and stays: «夕食
// 7時 土曜» is 19:00 "夕食", "Lunch with Sam at 1 Friday" 13:00; but a name after "at" and its hour is a
// place where only a meal would place the hour ("Dinner at 5 Guys"), as is a street after any ("drinks at
// 10 Downing Street"). A morning leaves a time after noon alone, and stays.
void placeByPartApart(const WorkingText& text, const EventNaming& naming, TimeHits& hits) {
    if (!hits.isEmpty() && (hits[0].period != TimeHit::Period::none || hits[0].partLocation >= 0)) {
        return;
    }
    if (!mayNamePartOfDay(text.clues())) {
        return;
    }
    const std::optional<BareHours> bare = hits.isEmpty() ? bareHoursToPlace(text) : std::nullopt;
    if (hits.isEmpty() && !bare) {
        return;
    }
    const std::optional<PartApart> part = firstPartOfDay(text, hits, PartsWanted::placingAClockTime, &naming);
    if (!part || (bare && (bare->after.street || (bare->after.name && part->meal)))) {
        return;
    }
    // A range before an English part of the day is in it only where its start is: "Read chapters 3-5
    // tonight" counts chapters.
    if (bare && !bare->afterAt && part->english &&
        !liesIn(*part->english, part->hourOf(bare->hits[0].hour))) {
        return;
    }
    if (bare) {
        hits = bare->hits;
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
    const std::optional<PartApart> part = firstPartOfDay(text, {}, PartsWanted::placingAlone, nullptr);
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

}  // namespace NaturalLanguageEventParser
