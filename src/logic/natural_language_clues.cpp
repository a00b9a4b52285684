/*
 * Hashes the characters and ASCII words of a text into counters, in or out depending on the sign
 * of Delta. A presence bit is set as its counter rises and cleared when it returns to zero.
 * Counting out relies on the text still reading as it did when it was counted in.
 */
#include "logic/natural_language_clues.h"

#include "logic/natural_language_patterns.h"

#include <algorithm>

namespace NaturalLanguageEventParser {

namespace {

bool isAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t lowerAsciiLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

// Words longer than this count by their first letters only.
constexpr qsizetype kLongestWord = 32;
constexpr std::uint8_t kFullBucket = 255;

}  // namespace

Clues::Clues(QStringView text) {
    count<+1>(text, 0, text.size());
}

char32_t Clues::foldedBeyondAscii(char16_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E) {  // "！" to "～": the full-width forms of ASCII
        // "Ａ" (0xFF21) becomes 0x41, then "a"; the result lies below 0x80, so the call cannot come
        // back here.
        return foldedCharacter(char16_t(c - 0xFEE0));
    }
    return QChar::toCaseFolded(char32_t(c));
}

size_t Clues::wordBucket(QStringView lowerCaseWord) {
    quint32 hash = 2166136261u;
    for (const QChar c : lowerCaseWord) {
        hash = (hash ^ c.unicode()) * 16777619u;
    }
    return size_t(hash ^ (hash >> 8) ^ (hash >> 16)) & 0xFF;
}

template <int Delta>
void Clues::countBucket(std::array<std::uint8_t, 256>& counts, Buckets& present, size_t bucket) {
    std::uint8_t& counted = counts[bucket];
    // At 255 the true count is lost; counting down from it could reach 0 while occurrences remain.
    if (counted == kFullBucket) {
        return;  // counted too often to be counted out
    }
    if constexpr (Delta > 0) {
        ++counted;
        present.set(bucket);
    } else if (--counted == 0) {
        present.reset(bucket);
    }
}

template <int Delta>
void Clues::count(QStringView text, qsizetype first, qsizetype last) {
    for (qsizetype i = first; i < last; ++i) {
        const char16_t c = text[i].unicode();
        countBucket<Delta>(m_characterCounts, m_characters, characterBucket(c));
        if (c >= u'0' && c <= u'9') {
            // For -1 the cast gives 4294967295, and the unsigned sum wraps round to one less.
            m_asciiDigits += std::uint32_t(Delta);
        } else if (c >= 0x80 && isLatinLetter(QChar(c))) {
            m_otherLatinLetters += std::uint32_t(Delta);
        }
    }
    // The words that touch the part, whole.
    qsizetype from = first;
    // Blanking "pm" in "3pmx" counts "pmx" out and then "x" in.
    while (from > 0 && isAsciiLetter(text[from - 1].unicode())) {
        --from;
    }
    qsizetype to = last;
    while (to < text.size() && isAsciiLetter(text[to].unicode())) {
        ++to;
    }
    for (qsizetype i = from; i < to;) {
        if (!isAsciiLetter(text[i].unicode())) {
            ++i;
            continue;
        }
        char16_t lower[kLongestWord];
        qsizetype length = 0;
        for (; i < to && isAsciiLetter(text[i].unicode()); ++i) {
            // Letters past the limit are still consumed, so a long word's tail is not counted as
            // another word.
            if (length < kLongestWord) {
                lower[length++] = lowerAsciiLetter(text[i].unicode());
            }
        }
        countBucket<Delta>(m_wordCounts, m_words, wordBucket(QStringView(lower, length)));
    }
}

// The header's inline countIn and countOut need these instantiations to link from other files.
template void Clues::count<+1>(QStringView, qsizetype, qsizetype);
template void Clues::count<-1>(QStringView, qsizetype, qsizetype);

}  // namespace NaturalLanguageEventParser
