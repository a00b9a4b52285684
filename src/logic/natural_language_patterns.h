#pragma once

// The recognition patterns of the sentence parser and the small readers its stages share. Internal to
// the parser's files.
#include "logic/natural_language_clues.h"

#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <atomic>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

struct pcre2_real_code_16;

namespace NaturalLanguageEventParser {

class Pattern;
class WorkingText;

// What a text must hold for a pattern to match: one of `characters` (in any case and width: each is
// folded as Clues folds the text) or one of `words` as a whole word (lower case ASCII). Every
// alternative of the pattern needs one of them. Empty: the pattern is always tried. With `asciiDigit`, the
// text must hold an ASCII digit as well: for patterns whose numbers in other scripts are unreadable and would
// only drop the match.
struct Needs {
    const char16_t* characters = nullptr;
    std::vector<const char*> words = {};
    bool asciiDigit = false;
};

// One match of a pattern, or none: the offsets of the whole match and of each capture group in the text
// matched, which it reads without a copy. It reads the text as it is: what a match says about its groups
// is to be taken before the text changes.
class Match {
public:
    // Capture groups a pattern may have besides the whole match.
    static constexpr int kMaxGroups = 10;

    // No match. The offsets are set only as far as a match counts groups, and only so far copied: most
    // tries find nothing and make no offsets at all.
    Match() {}  // NOLINT: the offsets stay unset
    Match(const Match& other) { *this = other; }
    Match& operator=(const Match& other) {
        m_subject = other.m_subject;
        m_count = other.m_count;
        std::copy_n(other.m_offsets.begin(), 2 * m_count, m_offsets.begin());
        return *this;
    }

    [[nodiscard]] bool hasMatch() const { return m_count > 0; }
    // The highest group that took part in the match; -1 without a match.
    [[nodiscard]] int lastCapturedIndex() const { return m_count - 1; }
    // -1 for a group beyond the pattern or that took no part in the match.
    [[nodiscard]] qsizetype capturedStart(int group = 0) const {
        return group >= 0 && group < m_count ? m_offsets[size_t(2 * group)] : -1;
    }
    [[nodiscard]] qsizetype capturedEnd(int group = 0) const {
        return group >= 0 && group < m_count ? m_offsets[size_t(2 * group + 1)] : -1;
    }
    [[nodiscard]] qsizetype capturedLength(int group = 0) const {
        const qsizetype start = capturedStart(group);
        return start < 0 ? 0 : capturedEnd(group) - start;
    }
    [[nodiscard]] QStringView capturedView(int group = 0) const {
        const qsizetype start = capturedStart(group);
        return start < 0 ? QStringView() : m_subject.mid(start, capturedEnd(group) - start);
    }
    [[nodiscard]] QString captured(int group = 0) const { return capturedView(group).toString(); }

private:
    friend class Pattern;

    QStringView m_subject;
    int m_count = 0;
    std::array<int, 2 * (kMaxGroups + 1)> m_offsets;
};

// Every match of a pattern over the working text, one after the other, found as they are read: the
// range of a for loop. A stage that changes the text leaves the loop at once.
class Matches {
public:
    class Iterator {
    public:
        using value_type = Match;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        [[nodiscard]] const Match& operator*() const { return m_match; }
        Iterator& operator++();
        void operator++(int) { ++*this; }
        [[nodiscard]] bool operator==(std::default_sentinel_t) const { return !m_match.hasMatch(); }

    private:
        friend class Matches;
        Iterator(const Pattern* pattern, Match first) : m_pattern(pattern), m_match(first) {}

        const Pattern* m_pattern = nullptr;
        Match m_match;
    };

    [[nodiscard]] Iterator begin() const { return {m_pattern, m_first}; }
    [[nodiscard]] std::default_sentinel_t end() const { return {}; }

private:
    friend class Pattern;
    Matches(const Pattern* pattern, Match first) : m_pattern(pattern), m_first(first) {}

    const Pattern* m_pattern;
    Match m_first;
};

// One pattern, compiled (and compiled to machine code where the engine can) on first use and then shared
// by every call and thread: compiling some hundred patterns on each keystroke would cost more than all
// the matching. Unicode rules are on, as makeRegularExpression sets them: "\s" matches every white
// space, "\d" every decimal digit of any script, and the case-insensitive option folds beyond ASCII.
// Offsets count UTF-16 units. Results are never cached. A pattern that does not compile finds nothing.
// Only for objects of static storage duration: each registers itself in all(), for the test that every
// one compiles.
class Pattern {
public:
    Pattern(QString source, QRegularExpression::PatternOptions options, Needs needs = {});
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // Over a text or a part of one ("^" and "$" stand at the ends of the part); nothing in a text that
    // is not valid UTF-16.
    [[nodiscard]] Match firstMatch(QStringView text) const;
    // Over the working text, skipped (no match) when its clues rule the pattern out.
    [[nodiscard]] Match firstMatch(const WorkingText& text) const;
    [[nodiscard]] Matches allMatches(const WorkingText& text) const;
    // Over the working text before `end`, where no word goes on past it (a comma, the end of the text): "$"
    // and the look-aheads see the end there.
    [[nodiscard]] Matches allMatches(const WorkingText& text, qsizetype end) const;
    [[nodiscard]] bool mayMatch(const Clues& clues) const {
        if (!s_cluesUsed.load(std::memory_order_relaxed)) {
            return true;
        }
        if (m_needsAsciiDigit && !clues.hasAsciiDigit()) {
            return false;
        }
        return m_alwaysTried || clues.hasAnyCharacterOf(m_characterBuckets) ||
               clues.hasAnyWordOf(m_wordBuckets);
    }

    [[nodiscard]] const QString& source() const { return m_source; }
    [[nodiscard]] QRegularExpression::PatternOptions options() const { return m_options; }
    [[nodiscard]] const Needs& needs() const { return m_needs; }
    [[nodiscard]] bool compiles() const { return code() != nullptr; }

    [[nodiscard]] static const std::vector<const Pattern*>& all();
    // For the test that the clues never skip a pattern that would have matched.
    static void setCluesUsed(bool used) { s_cluesUsed = used; }

private:
    friend class Matches::Iterator;

    [[nodiscard]] const pcre2_real_code_16* code() const;
    void compile() const;
    [[nodiscard]] Match matchAt(QStringView text, qsizetype offset, quint32 options) const;
    // The match after `previous` in the same text.
    [[nodiscard]] Match nextMatch(const Match& previous) const;

    QString m_source;
    QRegularExpression::PatternOptions m_options;
    Needs m_needs;
    Buckets m_characterBuckets;
    Buckets m_wordBuckets;
    bool m_alwaysTried = true;
    bool m_needsAsciiDigit = false;
    mutable std::once_flag m_once;
    mutable std::atomic<const pcre2_real_code_16*> m_code{nullptr};
    mutable std::atomic<bool> m_compiled{false};
    // Whether the text was compiled to machine code, to be matched without the engine's checks.
    mutable bool m_machineCode = false;

    inline static std::atomic<bool> s_cluesUsed{true};
};

// A pattern with what its match stands for (days from today, an hour, a rule, minutes per unit).
template <typename Value>
struct PatternFor {
    const Pattern pattern;
    Value value;
};

constexpr QRegularExpression::PatternOptions kCaseInsensitive = QRegularExpression::CaseInsensitiveOption;
constexpr QRegularExpression::PatternOptions kNoOptions = QRegularExpression::NoPatternOption;

// The text of capture group `index`; absent when the group is beyond the pattern, took no part in the
// match or matched nothing.
[[nodiscard]] std::optional<QStringView> captureGroup(const Match& match, int index);

// A decimal integer: an optional sign and ASCII digits. Digits of other scripts, which "\d" admits, and
// the empty text are unreadable.
[[nodiscard]] std::optional<int> readInteger(std::optional<QStringView> text);

// Whether the text, lower-cased as QString::toLower does it, is `lower`.
[[nodiscard]] bool lowersTo(QStringView text, QStringView lower);
[[nodiscard]] bool lowersTo(QStringView text, QLatin1StringView lower);

// ---- Japanese words

// A Japanese sentence has no spaces between its words: whether a phrase found in it is a word of its own is
// told by ICU's dictionary-based word break ("明日|会議" but «明日香», «今日子»).

// What may follow a phrase that stands as a word. A time-of-day word directly before a word of kana begins a
// compound with it («お昼ごはん», «朝ドラ»), and a single kanji such as "朝" or "夜", or "深夜", does so
// before any word («朝会議», «夜飲み会», «深夜バス»); the dictionary lists such compounds only in part.
// Before "の" and a noun of one kanji it begins a set phrase («夜の部», «朝の会», «午後の便で»), which
// names no time either.
enum class WordAfter {
    any,
    // Any word but a set phrase with "の" («今夜お迎え», «今晩やる»; but «今夜の部»): a word of time that
    // heads no compound.
    anyButSetPhrase,
    // No kana or ideograph, a particle («に», «から», «の»), or a word that begins with katakana or an
    // ideograph («正午ランチ», «夕方会議»).
    particleOrKatakanaOrIdeograph,
    // As particleOrKatakanaOrIdeograph, but not a kanji that ends compounds of time: a part of the day heads
    // a compound with one («早朝割», «夕方枠», «午後便»), and not with a word («夕方会議», «夕方塾», and
    // «夕方飲み会» or «夕方健診», which the dictionary cuts after their first kanji).
    particleOrWordButNoTimeSuffix,
    // No kana or ideograph, or a particle.
    particleOrNone,
};

// Whether text[first, last) is a word or words of its own in the sentence: it begins and ends where words
// do, and lies inside none of the few longer words that the dictionary splits («毎日新聞», «日曜大工»). An
// edge where the phrase or its neighbour is no kana or ideograph («明日10時», «明日 会議», "daily") is
// where a word ends, without asking the dictionary.
[[nodiscard]] bool standsAsWord(QStringView text, qsizetype first, qsizetype last,
                                WordAfter after = WordAfter::any);
// The first match of `pattern` in the working text that stands as a word of its own; none when every
// match lies inside a longer word.
[[nodiscard]] Match firstMatchAsWord(const Pattern& pattern, const WorkingText& text,
                                     WordAfter after = WordAfter::any);
// Whether the dictionary reads the characters on both sides of `offset` as one word («母|さん» of «母さん»,
// but not «夢|くん»); false where either is no kana or ideograph.
[[nodiscard]] bool dictionaryJoinsAt(QStringView text, qsizetype offset);

// Whether `c` is a kanji that ends compounds of a time of day: a slot, a discount, a flight or delivery, a
// band of hours, a shift, a group, a fee, an edition, a limit, and "中" («夕方枠», «早朝割», «午前中»).
[[nodiscard]] bool isKanjiOfTime(QChar c);
// Whether text[at] is a noun of one kanji: an ideograph that the end of the Japanese, or a particle, follows
// («部», «便で»; not the first kanji of «飲み会» or «健診»).
[[nodiscard]] bool oneKanjiWordAt(QStringView text, qsizetype at);

[[nodiscard]] bool isHiragana(QChar c);
[[nodiscard]] bool isIdeograph(QChar c);
// Kana, the prolonged sound mark, ideographs and their marks («々»): the characters of Japanese words.
[[nodiscard]] bool isKanaOrIdeograph(QChar c);

// How a day word that stands in the sentence («明日», «きょう») reads there.
enum class DayWordReading {
    // Part of a longer word: a given name («明日香さん», «明日夢くん»), a word in kana that begins with it
    // («きょうだい», «あすなろ») or holds it («べんきょう», «とうきょう»).
    notADay,
    day,
    // "明日" or "今日" with a kanji and a particle, which may begin a given name («明日夢の誕生日») as well
    // as name the day before a word («明日海の家», «明日雨の中»), and a day word in kana that a word in kana
    // beginning with it goes on from («きょうぎかい», but «きょうかいだし»): a name or that word where the
    // sentence names another day.
    dayUnlessAnotherIsNamed,
};
[[nodiscard]] DayWordReading readDayWord(QStringView text, qsizetype first, qsizetype last);

// ---- English words, shared by the stages' English forms

// Pattern pieces: an English word stands between characters that are no Latin letters.
inline const QString kWordStart = QStringLiteral("(?<!\\p{Latin})");
inline const QString kWordEnd = QStringLiteral("(?!\\p{Latin})");
// A weekday name or abbreviation ("fri", "Fri." too), as one capture group unless `capture` is false.
QString englishWeekdayGroup(bool capture = true);
// A month name or abbreviation ("Dec", "Sept."), as one capture group unless `capture` is false.
QString englishMonthGroup(bool capture = true);
// An amount: ASCII digits, or "a", "an", "one" to "twelve" followed by a blank; two capture groups
// (digits, word). With `decimals`, the digits may carry a decimal part ("1.5").
QString englishAmountGroups(bool decimals);

// The words of the groups above, as needed words.
[[nodiscard]] std::vector<const char*> englishWeekdayWords();
[[nodiscard]] std::vector<const char*> englishMonthWords();

// Sunday = 1 ... Saturday = 7 from a weekday name or abbreviation of englishWeekdayGroup(); 0 otherwise.
[[nodiscard]] int englishWeekdayNumber(QStringView word);
// January = 1 ... December = 12 from a name of englishMonthGroup(); 0 otherwise.
[[nodiscard]] int englishMonthNumber(QStringView word);
// The amount of the two groups of englishAmountGroups() starting at `group`; absent when unreadable.
[[nodiscard]] std::optional<double> englishAmount(const Match& match, int group);
// "at", "on", "for", "in", "from", "to", "by", "until", "till": the words that join an English phrase to the
// sentence.
[[nodiscard]] bool isEnglishGlueWord(QStringView word);
// Whether text[first, last) is such a word standing on its own: no Latin letter and no hyphen joins it
// to a neighbour ("in" of "Check-in" is part of a word).
[[nodiscard]] bool isJoiningWordAt(QStringView text, qsizetype first, qsizetype last);
// Whether `c`, beyond ASCII, is a Latin letter.
[[nodiscard]] bool isOtherLatinLetter(QChar c);
// Whether `c` is a Latin letter, the edge of an English word.
[[nodiscard]] inline bool isLatinLetter(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) {
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    }
    // Kana, CJK symbols and ideographs, most of a Japanese sentence, hold no Latin letter: no table
    // look-up for them.
    return (u < 0x3000 || u >= 0xA000) && isOtherLatinLetter(c);
}

}  // namespace NaturalLanguageEventParser
