#pragma once

// What the sentence parser's working text holds, kept up to date as phrases are taken out of it, so
// that a pattern that cannot match is skipped without running. Internal to the parser's files.
#include <QStringView>

#include <array>
#include <cstdint>

namespace NaturalLanguageEventParser {

// A set of the 256 buckets below.
class Buckets {
public:
    void set(size_t bucket) { m_words[bucket >> 6] |= std::uint64_t(1) << (bucket & 63); }
    void reset(size_t bucket) { m_words[bucket >> 6] &= ~(std::uint64_t(1) << (bucket & 63)); }
    [[nodiscard]] bool any() const { return (m_words[0] | m_words[1] | m_words[2] | m_words[3]) != 0; }
    [[nodiscard]] bool meets(const Buckets& other) const {
        return ((m_words[0] & other.m_words[0]) | (m_words[1] & other.m_words[1]) |
                (m_words[2] & other.m_words[2]) | (m_words[3] & other.m_words[3])) != 0;
    }

private:
    std::array<std::uint64_t, 4> m_words{};
};

// What a text holds, in a form cheap to ask: the characters present (folded, see foldedCharacter) and
// the ASCII words present (lower-cased runs of ASCII letters), each folded into 256 buckets. A bucket
// stands for every character or word that falls into it, so the answer "absent" is exact and "present"
// may be wrong: a pattern is skipped only when it cannot match. Each bucket counts what falls into it,
// so that a change of the text is followed by counting its parts out and in again, without reading the
// whole text anew; a bucket that has counted 255 stays full.
class Clues {
public:
    explicit Clues(QStringView text);

    [[nodiscard]] bool hasAnyCharacterOf(const Buckets& buckets) const { return m_characters.meets(buckets); }
    [[nodiscard]] bool hasAnyWordOf(const Buckets& buckets) const {
        return buckets.any() && (m_otherLatinLetters > 0 || m_words.meets(buckets));
    }
    [[nodiscard]] bool hasAsciiDigit() const { return m_asciiDigits > 0; }

    // A change of text[first, last): countOut before it, over the part replaced, and countIn after it,
    // over the part that replaced it. Each counts the characters of the part and every word that touches
    // it, so the words the change joins or splits are counted as they stand.
    void countOut(QStringView text, qsizetype first, qsizetype last) { count<-1>(text, first, last); }
    void countIn(QStringView text, qsizetype first, qsizetype last) { count<+1>(text, first, last); }

    // A character as the patterns' case-insensitive matching sees it, and wider: Unicode case folding
    // (so "Ｚ", "ｚ", "Z" and "z" are one, and so are "K" and the Kelvin sign), and the full-width forms
    // of ASCII folded onto ASCII. Folding more than the patterns match only costs a needless try.
    [[nodiscard]] static char32_t foldedCharacter(char16_t c) {
        if (c < 0x80) {
            return (c >= u'A' && c <= u'Z') ? char32_t(c - u'A' + u'a') : char32_t(c);
        }
        if (c >= 0x3000 && c < 0xA000) {
            return c;  // kana and ideographs, most of a Japanese sentence, have no case and no width
        }
        return foldedBeyondAscii(c);
    }
    [[nodiscard]] static size_t characterBucket(char16_t c) {
        // Spread by multiplication: kana and ideographs that share their low byte with an ASCII letter
        // (あ and r, お and z) fall apart.
        return size_t((std::uint32_t(foldedCharacter(c)) * 2654435761u) >> 24);
    }
    [[nodiscard]] static size_t wordBucket(QStringView lowerCaseWord);

private:
    // Counts the characters of text[first, last) and the words that touch them, in or out.
    template <int Delta>
    void count(QStringView text, qsizetype first, qsizetype last);
    [[nodiscard]] static char32_t foldedBeyondAscii(char16_t c);
    template <int Delta>
    static void countBucket(std::array<std::uint8_t, 256>& counts, Buckets& present, size_t bucket);

    std::array<std::uint8_t, 256> m_characterCounts{};
    std::array<std::uint8_t, 256> m_wordCounts{};
    Buckets m_characters;
    Buckets m_words;
    // Latin letters outside ASCII: their words may fold onto any keyword.
    std::uint32_t m_otherLatinLetters = 0;
    std::uint32_t m_asciiDigits = 0;
};

}  // namespace NaturalLanguageEventParser
