#pragma once

// What the sentence parser's working text holds, kept up to date as phrases are taken out of it, so
// that a pattern that cannot match is skipped without running. Internal to the parser's files.
#include <QStringView>

#include <array>
#include <bitset>
#include <cstdint>

namespace NaturalLanguageEventParser {

// What a text holds, in a form cheap to ask: the characters present (ASCII letters folded to lower case)
// and the ASCII words present (lower-cased runs of ASCII letters), each folded into 256 buckets. A bucket
// stands for every character or word that falls into it, so the answer "absent" is exact and "present"
// may be wrong: a pattern is skipped only when it cannot match. Each bucket counts what falls into it,
// so that a change of the text is followed by counting its parts out and in again, without reading the
// whole text anew.
class Clues {
public:
    explicit Clues(QStringView text);

    [[nodiscard]] bool hasAnyCharacterOf(const std::bitset<256>& buckets) const {
        return (m_characters & buckets).any();
    }
    [[nodiscard]] bool hasAnyWordOf(const std::bitset<256>& buckets) const {
        return buckets.any() && (m_otherLatinLetters > 0 || (m_words & buckets).any());
    }
    [[nodiscard]] bool hasAsciiDigit() const { return m_asciiDigits > 0; }

    // A change of text[first, last): countOut before it, over the part replaced, and countIn after it,
    // over the part that replaced it. Each counts the characters of the part and every word that touches
    // it, so the words the change joins or splits are counted as they stand.
    void countOut(QStringView text, qsizetype first, qsizetype last) { count(text, first, last, -1); }
    void countIn(QStringView text, qsizetype first, qsizetype last) { count(text, first, last, +1); }

    [[nodiscard]] static size_t characterBucket(char16_t c);
    [[nodiscard]] static size_t wordBucket(QStringView lowerCaseWord);

private:
    // Counts the characters of text[first, last) and the words that touch them, by `delta`.
    void count(QStringView text, qsizetype first, qsizetype last, int delta);
    void countCharacter(char16_t c, int delta);
    void countWord(QStringView word, int delta);

    std::array<std::uint32_t, 256> m_characterCounts{};
    std::array<std::uint32_t, 256> m_wordCounts{};
    std::bitset<256> m_characters;
    std::bitset<256> m_words;
    // Latin letters outside ASCII: their words may fold onto any keyword.
    std::uint32_t m_otherLatinLetters = 0;
    std::uint32_t m_asciiDigits = 0;
};

}  // namespace NaturalLanguageEventParser
