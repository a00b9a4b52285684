#include "logic/natural_language_clues.h"

#include "logic/natural_language_patterns.h"

#include <algorithm>

namespace NaturalLanguageEventParser {

namespace {

bool isAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t asciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

// Words longer than this count by their first letters only.
constexpr qsizetype kLongestWord = 32;

}  // namespace

Clues::Clues(QStringView text) {
    count(text, 0, text.size(), +1);
}

size_t Clues::characterBucket(char16_t c) {
    const char16_t folded = asciiLower(c);
    return size_t(folded ^ (folded >> 8)) & 0xFF;
}

size_t Clues::wordBucket(QStringView lowerCaseWord) {
    quint32 hash = 2166136261u;
    for (const QChar c : lowerCaseWord) {
        hash = (hash ^ c.unicode()) * 16777619u;
    }
    return size_t(hash ^ (hash >> 8) ^ (hash >> 16)) & 0xFF;
}

void Clues::countCharacter(char16_t c, int delta) {
    const size_t bucket = characterBucket(c);
    m_characterCounts[bucket] += std::uint32_t(delta);
    m_characters[bucket] = m_characterCounts[bucket] > 0;
    if (c >= u'0' && c <= u'9') {
        m_asciiDigits += std::uint32_t(delta);
    } else if (c >= 0x80 && isLatinLetter(QChar(c))) {
        m_otherLatinLetters += std::uint32_t(delta);
    }
}

void Clues::countWord(QStringView word, int delta) {
    char16_t lower[kLongestWord];
    const qsizetype length = std::min(word.size(), kLongestWord);
    for (qsizetype j = 0; j < length; ++j) {
        lower[j] = asciiLower(word[j].unicode());
    }
    const size_t bucket = wordBucket(QStringView(lower, length));
    m_wordCounts[bucket] += std::uint32_t(delta);
    m_words[bucket] = m_wordCounts[bucket] > 0;
}

void Clues::count(QStringView text, qsizetype first, qsizetype last, int delta) {
    for (qsizetype i = first; i < last; ++i) {
        countCharacter(text[i].unicode(), delta);
    }
    // The words that touch the part, whole.
    qsizetype from = first;
    while (from > 0 && isAsciiLetter(text[from - 1].unicode())) {
        --from;
    }
    qsizetype to = last;
    while (to < text.size() && isAsciiLetter(text[to].unicode())) {
        ++to;
    }
    qsizetype wordStart = -1;
    for (qsizetype i = from; i <= to; ++i) {
        if (i < to && isAsciiLetter(text[i].unicode())) {
            if (wordStart < 0) {
                wordStart = i;
            }
        } else if (wordStart >= 0) {
            countWord(text.mid(wordStart, i - wordStart), delta);
            wordStart = -1;
        }
    }
}

}  // namespace NaturalLanguageEventParser
