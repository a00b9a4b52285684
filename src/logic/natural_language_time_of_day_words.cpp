// Japanese words of a time of day standing alone, with no clock time («朝», «夜», «正午に», «明日の夜»), and
// what they make with a word glued after them («夕方塾», «午後休», «今夜中»; «朝会議» is no time at all).
#include "logic/natural_language_time_stage.h"

namespace NaturalLanguageEventParser {

namespace {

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

}  // namespace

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

std::optional<TimeResult> takeTimeOfDayWord(WorkingText& text, std::optional<int> length) {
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
    return std::nullopt;
}

}  // namespace NaturalLanguageEventParser
