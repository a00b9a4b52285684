// Whether a day word found in a sentence («明日», «きょう», «あした») names a day there, or is part of a
// given name («明日夢くん», «今日香さん») or of a word written in kana («きょうだい», «べんきょう»). A
// Japanese sentence has no blanks: «あしたお迎え» is tomorrow's pick-up, «きょうしつ» a classroom.
#include "logic/natural_language_patterns.h"

#include <algorithm>
#include <iterator>

namespace NaturalLanguageEventParser {

namespace {

// The endings of a given name: «明日夢くん», «今日歌さん», «明日羽ちゃん».
constexpr QStringView kNameEndings[] = {u"さん", u"ちゃん", u"くん", u"さま", u"君",
                                        u"様",   u"先生",   u"先輩", u"氏",   u"殿"};
// Particles that may follow a given name.
constexpr QStringView kParticlesAfterName[] = {u"の", u"と", u"が", u"は", u"も", u"や"};

// Kanji that follow "明日" or "今日" in given names («明日奈», «明日翔», «今日香»); with a particle after
// them they make a name («明日奈の», «明日翔と»).
constexpr QStringView kGivenNameKanji = u"香奈菜華花翔海美佳夏架果未希子那音咲里恵乃梨斗也";
// Of those, the kanji that are words by themselves: before "の" alone they are the word («明日花の水やり»,
// «明日海の家», «今日子の迎え»), unless the sentence names another day («明日花の発表会 金曜»).
constexpr QStringView kNameKanjiThatAreWords = u"花海夏里音香子果菜梨";
// Kanji that follow "明日" or "今日" as words of their own and never as a name's: the parts of the day and
// "中" («明日夜の部», «明日朝の会», «今日中の»).
constexpr QStringView kNeverNameKanji = u"朝昼夜晩夕中午";
// Kanji that make with a name's ending the people one meets, not a name («明日娘さんと», «今日孫ちゃんの»);
// the dictionary knows the commoner ones as words («母さん», «皆さん», «赤ちゃん», «王様»).
constexpr QStringView kPeopleKanji = u"娘孫弟妹客嫁婿";

// Words in kana that begin with a day word, which names no day in them («きょうだいで食事», «あすなろ会»,
// «きょうぎかい»); given names among them («きょうこ», «あすか»).
constexpr QStringView kKanaWordsAfterDayWord[] = {
    u"きょうだい", u"きょうしつ",   u"きょうりゅう", u"きょうかい",   u"きょうかしょ", u"きょうか",
    u"きょうみ",   u"きょうしゅう", u"きょうし",     u"きょうじゅ",   u"きょうぎ",     u"きょういく",
    u"きょうい",   u"きょうふ",     u"きょうつう",   u"きょうりょく", u"きょうそう",   u"きょうどう",
    u"きょうど",   u"きょうげん",   u"きょうかん",   u"きょうゆう",   u"きょうざい",   u"きょうよう",
    u"きょうてい", u"きょうさい",   u"きょうせい",   u"きょうこ",     u"きょうへい",   u"きょうすけ",
    u"あしたば",   u"あすか",       u"あすみ",       u"あすなろ",     u"あすな",       u"あすこ",
    u"あすぱら",   u"きのうせい",   u"きのうてき"};
// What may follow such a word, besides the end of a run of kana: the particles that begin no longer word in
// kana («きょうかいで», «あすかと»; not "も" of «きょうかいもの»), and a name's ending.
constexpr QStringView kAfterKanaWord[] = {u"は",   u"の",     u"に",   u"で",   u"と",   u"へ",
                                          u"が",   u"を",     u"や",   u"から", u"まで", u"より",
                                          u"さん", u"ちゃん", u"くん", u"さま"};
// Particles and suffixes after a day word in kana that would otherwise read as a longer word:
// «きょうじゅうに» is today, not a professor («きょうじゅ»); «あすなら» tomorrow, not a name.
constexpr QStringView kSuffixesAfterKanaDayWord[] = {u"じゅう", u"ちゅう", u"なら", u"まで", u"から"};
// Kana that begin no word: a small kana, "ん" and the marks that repeat a kana.
constexpr QStringView kKanaBeginningNoWord = u"ぁぃぅぇぉっゃゅょゎゕゖんゝゞ";
// Particles before a day word in kana; other kana before it make it the end of a word («べんきょう»,
// «とうきょう», «ていきょう»).
constexpr QStringView kParticlesBeforeKanaDayWord = u"はがをにでともへのやかねよ";

template <typename Words>
bool startsWithAnyOf(QStringView text, const Words& words) {
    return std::any_of(std::begin(words), std::end(words),
                       [&](QStringView word) { return text.startsWith(word); });
}

// How a word in kana that begins with the day word stands in the text.
enum class KanaWordThere {
    none,
    // Before a particle, a name's ending or the end of the kana: that word («きょうかいで», «あすかちゃん»).
    whole,
    // Before more kana that may begin a word: that word going on («きょうぎかい»), or the day and a word
    // after it («きょうかいだし», «あすかえる»); only the rest of the sentence can tell.
    runsOn,
};

KanaWordThere kanaWordAt(QStringView text, qsizetype first) {
    const QStringView rest = text.mid(first);
    KanaWordThere found = KanaWordThere::none;
    for (const QStringView word : kKanaWordsAfterDayWord) {
        if (!rest.startsWith(word)) {
            continue;
        }
        const qsizetype end = first + word.size();
        if (end >= text.size() || !isHiragana(text[end]) || startsWithAnyOf(text.mid(end), kAfterKanaWord)) {
            return KanaWordThere::whole;
        }
        if (!kKanaBeginningNoWord.contains(text[end])) {
            found = KanaWordThere::runsOn;
        }
    }
    return found;
}

// A day word in kana: no day inside a word in kana («べんきょう会») or at the start of one before a particle
// («きょうだいで»); before any other kana it is the day («あしたお迎え», «あさってお墓参り»), unless those
// kana go on a word that begins with it and the sentence names another day («きょうぎかい 土曜»). Its edges
// with kanji and katakana are the dictionary's to tell.
DayWordReading readKanaDayWord(QStringView text, qsizetype first, qsizetype last) {
    if (first > 0 && isHiragana(text[first - 1]) && !kParticlesBeforeKanaDayWord.contains(text[first - 1])) {
        return DayWordReading::notADay;
    }
    const bool kanaAfter = last < text.size() && isHiragana(text[last]);
    const KanaWordThere word = kanaAfter && !startsWithAnyOf(text.mid(last), kSuffixesAfterKanaDayWord)
                                   ? kanaWordAt(text, first)
                                   : KanaWordThere::none;
    if (word == KanaWordThere::whole) {
        return DayWordReading::notADay;
    }
    const bool kanaBefore = first > 0 && isHiragana(text[first - 1]);
    // The edges decided above are not asked of the dictionary: it knows few words in kana and splits the
    // rest.
    const QStringView asked = text.mid(0, kanaAfter ? last : text.size());
    const qsizetype askedFirst = kanaBefore ? 0 : first;
    if (!standsAsWord(asked.mid(askedFirst), first - askedFirst, last - askedFirst)) {
        return DayWordReading::notADay;
    }
    return word == KanaWordThere::runsOn ? DayWordReading::dayUnlessAnotherIsNamed : DayWordReading::day;
}

// "明日" or "今日" followed by a kanji and a name's ending or a particle.
DayWordReading readKanjiDayWord(QStringView text, qsizetype first, qsizetype last) {
    const QStringView phrase = text.mid(first, last - first);
    const QStringView rest = text.mid(last);
    if ((phrase != u"明日" && phrase != u"今日") || rest.size() < 2 || !isIdeograph(rest[0]) ||
        kNeverNameKanji.contains(rest[0])) {
        return DayWordReading::day;
    }
    const QChar kanji = rest[0];
    const QStringView after = rest.mid(1);
    if (startsWithAnyOf(after, kNameEndings)) {
        // «明日母さん», «今日皆さん»: the people, not a name.
        const bool people = kPeopleKanji.contains(kanji) || dictionaryJoinsAt(text, last + 1);
        return people ? DayWordReading::day : DayWordReading::notADay;
    }
    if (!startsWithAnyOf(after, kParticlesAfterName)) {
        return DayWordReading::day;
    }
    if (kGivenNameKanji.contains(kanji) &&
        !(after.startsWith(u'の') && kNameKanjiThatAreWords.contains(kanji))) {
        return DayWordReading::notADay;
    }
    return DayWordReading::dayUnlessAnotherIsNamed;
}

}  // namespace

DayWordReading readDayWord(QStringView text, qsizetype first, qsizetype last) {
    if (first < 0 || last > text.size() || last <= first) {
        return DayWordReading::notADay;
    }
    if (isHiragana(text[last - 1])) {
        return readKanaDayWord(text, first, last);
    }
    const DayWordReading reading = readKanjiDayWord(text, first, last);
    if (reading == DayWordReading::notADay || !standsAsWord(text, first, last)) {
        return DayWordReading::notADay;
    }
    return reading;
}

}  // namespace NaturalLanguageEventParser
