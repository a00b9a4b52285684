#pragma once

// The recognition patterns of the sentence parser and the small readers its stages share. Internal to
// the parser's files.
#include <QList>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringView>

#include <bitset>
#include <mutex>
#include <optional>
#include <vector>

namespace NaturalLanguageEventParser {

class WorkingText;

// What a text holds, in a form cheap to ask: the characters present (ASCII letters folded to lower case)
// and the ASCII words present (lower-cased runs of ASCII letters), each folded into 256 buckets. A bucket
// stands for every character or word that falls into it, so the answer "absent" is exact and "present"
// may be wrong: a pattern is skipped only when it cannot match.
class Clues {
public:
    explicit Clues(QStringView text);

    [[nodiscard]] bool hasAnyCharacterOf(const std::bitset<256>& buckets) const {
        return (m_characters & buckets).any();
    }
    [[nodiscard]] bool hasAnyWordOf(const std::bitset<256>& buckets) const {
        return buckets.any() && (m_anyWord || (m_words & buckets).any());
    }
    [[nodiscard]] bool hasAsciiDigit() const { return m_asciiDigit; }

    [[nodiscard]] static size_t characterBucket(char16_t c);
    [[nodiscard]] static size_t wordBucket(QStringView lowerCaseWord);

private:
    std::bitset<256> m_characters;
    std::bitset<256> m_words;
    bool m_anyWord = false;  // a Latin letter outside ASCII: its words may fold onto any keyword
    bool m_asciiDigit = false;
};

// What a text must hold for a pattern to match: one of `characters` (ASCII letters in any case) or one of
// `words` as a whole word (lower case ASCII). Every alternative of the pattern needs one of them. Empty:
// the pattern is always tried. With `asciiDigit`, the text must hold an ASCII digit as well: for
// patterns whose numbers in other scripts are unreadable and would only drop the match.
struct Needs {
    const char16_t* characters = nullptr;
    std::vector<const char*> words = {};
    bool asciiDigit = false;
};

// The first match of a pattern over the working text, or nothing at all when the pattern was skipped
// (without the cost of an empty match). Reads as the match it holds.
class FoundMatch {
public:
    FoundMatch() = default;
    explicit FoundMatch(QRegularExpressionMatch match) : m_match(std::move(match)) {}

    [[nodiscard]] bool hasMatch() const { return m_match && m_match->hasMatch(); }
    [[nodiscard]] qsizetype capturedStart() const { return m_match ? m_match->capturedStart() : -1; }
    [[nodiscard]] qsizetype capturedEnd() const { return m_match ? m_match->capturedEnd() : -1; }
    operator const QRegularExpressionMatch&() const;  // NOLINT: reads as the match

private:
    std::optional<QRegularExpressionMatch> m_match;
};

// One pattern, compiled through makeRegularExpression on first use and then shared by every call and
// thread (compiling some hundred patterns on each keystroke would cost more than all the matching).
// Results are never cached. A pattern that does not compile finds nothing. Only for objects of static
// storage duration: each registers itself in all(), for the test that every one compiles.
class Pattern {
public:
    Pattern(QString source, QRegularExpression::PatternOptions options, Needs needs = {});
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    [[nodiscard]] QRegularExpressionMatch firstMatch(const QString& text) const;
    // Over a part of a text: "^" and "$" stand at the ends of the part.
    [[nodiscard]] QRegularExpressionMatch firstMatch(QStringView text) const;
    [[nodiscard]] QList<QRegularExpressionMatch> allMatches(const QString& text) const;
    // Over the working text, skipped (no match) when its clues rule the pattern out.
    [[nodiscard]] FoundMatch firstMatch(const WorkingText& text) const;
    [[nodiscard]] QList<QRegularExpressionMatch> allMatches(const WorkingText& text) const;
    [[nodiscard]] bool mayMatch(const Clues& clues) const;

    [[nodiscard]] const QString& source() const { return m_source; }
    [[nodiscard]] bool compiles() const { return compiled() != nullptr; }

    [[nodiscard]] static const std::vector<const Pattern*>& all();
    // For the test that the clues never skip a pattern that would have matched.
    static void setCluesUsed(bool used);

private:
    [[nodiscard]] const QRegularExpression* compiled() const;

    QString m_source;
    QRegularExpression::PatternOptions m_options;
    std::bitset<256> m_characterBuckets;
    std::bitset<256> m_wordBuckets;
    bool m_alwaysTried = true;
    bool m_needsAsciiDigit = false;
    mutable std::once_flag m_once;
    mutable std::optional<QRegularExpression> m_compiled;
};

// A pattern with what its match stands for (days from today, an hour, a rule, minutes per unit).
template <typename Value>
struct PatternFor {
    const Pattern pattern;
    Value value;
};

constexpr QRegularExpression::PatternOptions kCaseInsensitive = QRegularExpression::CaseInsensitiveOption;
constexpr QRegularExpression::PatternOptions kNoOptions = QRegularExpression::NoPatternOption;

// A decimal integer: an optional sign and ASCII digits. Digits of other scripts, which "\d" admits, and
// the empty text are unreadable.
[[nodiscard]] std::optional<int> readInteger(const std::optional<QString>& text);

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
[[nodiscard]] std::optional<double> englishAmount(const QRegularExpressionMatch& match, int group);
// "at", "on", "for", "in", "from", "to", "by": the words that join an English phrase to the sentence.
[[nodiscard]] bool isEnglishGlueWord(QStringView word);
// Whether `c` is a Latin letter, the edge of an English word.
[[nodiscard]] bool isLatinLetter(QChar c);

}  // namespace NaturalLanguageEventParser
