#include "foundation/text_decoding.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::optional<QString> decodeBytes(QByteArrayView data, const char* encoding, bool strict) {
    if (QStringConverter::encodingForName(encoding)) {
        QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
        const QString text = decoder(data);
        if (strict && decoder.hasError()) {
            return std::nullopt;
        }
        return text;
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(encoding, &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    if (strict) {
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    } else {
        static const UChar replacement[] = {0xFFFD};
        ucnv_setSubstString(converter, replacement, 1, &status);
        status = U_ZERO_ERROR;
    }
    QString text(data.size() * 2 + 1, Qt::Uninitialized);
    const int32_t length =
        ucnv_toUChars(converter, reinterpret_cast<UChar*>(text.data()), static_cast<int32_t>(text.size()),
                      data.data(), static_cast<int32_t>(data.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    text.truncate(length);
    return text;
}

}  // namespace

std::optional<QString> decodeText(const QByteArray& data, const QByteArray& encoding, bool strict) {
    return decodeBytes(data, encoding.constData(), strict);
}

std::optional<QString> decodeUnlabelledText(const QByteArray& data) {
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        return decodeText(data, "UTF-16");  // the mark says the byte order and is dropped
    }
    if (std::optional<QString> text = decodeText(data, "UTF-8")) {
        if (text->startsWith(QChar(0xFEFF))) {
            text->remove(0, 1);
        }
        return text;
    }
    return decodeText(data, "Shift_JIS");
}

namespace {

// The length of the well-formed UTF-8 sequence at `at` (no overlong forms, surrogates or values past
// U+10FFFF), or 0 when the byte there starts none.
int utf8SequenceLength(const unsigned char* at, const unsigned char* end) {
    const unsigned char lead = *at;
    if (lead < 0x80) {
        return 1;
    }
    const int length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
    if (length == 0 || end - at < length) {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if ((at[i] & 0xC0) != 0x80) {
            return 0;
        }
    }
    const unsigned char second = at[1];
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

const unsigned char* bytesOf(QByteArrayView bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

}  // namespace

bool isValidUtf8(QByteArrayView bytes) {
    return bytes.isValidUtf8();  // Qt's check, a few times faster than a walk over the sequences
}

namespace {

// ISO-2022-JP is seven-bit and so valid UTF-8 too: its escapes into JIS X 0208 tell it apart. Nearly
// every text holds no escape character at all, which one quick search tells.
bool looksIso2022Jp(QByteArrayView bytes) {
    if (bytes.isEmpty() || !std::memchr(bytes.data(), '\x1B', size_t(bytes.size()))) {
        return false;
    }
    return bytes.contains(QByteArrayView("\x1B$B")) || bytes.contains(QByteArrayView("\x1B$@"));
}

// The text with each byte that belongs to no well-formed sequence read as U+FFFD.
QString utf8WithReplacements(QByteArrayView bytes) {
    const unsigned char* const begin = bytesOf(bytes);
    const unsigned char* const end = begin + bytes.size();
    QString text;
    text.reserve(bytes.size());
    const unsigned char* validFrom = begin;
    for (const unsigned char* at = begin; at < end;) {
        const int length = utf8SequenceLength(at, end);
        if (length > 0) {
            at += length;
            continue;
        }
        text += QString::fromUtf8(reinterpret_cast<const char*>(validFrom), at - validFrom);
        text += QChar::ReplacementCharacter;
        validFrom = ++at;
    }
    text += QString::fromUtf8(reinterpret_cast<const char*>(validFrom), end - validFrom);
    return text;
}

bool holdsNonAscii(QByteArrayView bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The part of a text that is not UTF-8 on which its encoding is judged: the lines that hold bytes past
// ASCII, at most kSampleBytes of them. A line feed is no byte of a character in any encoding guessed
// here, so each line reads as it does in the whole text.
constexpr qsizetype kSampleBytes = 64 * 1024;

class EncodingSample {
public:
    explicit EncodingSample(QByteArrayView text) : m_text(text) {
        if (text.size() <= kSampleBytes) {
            return;
        }
        m_owned.reserve(kSampleBytes);
        for (qsizetype at = 0; at < text.size();) {
            qsizetype lineEnd = text.indexOf('\n', at);
            lineEnd = lineEnd < 0 ? text.size() : lineEnd + 1;
            const QByteArrayView line = text.sliced(at, lineEnd - at);
            at = lineEnd;
            if (!holdsNonAscii(line)) {
                continue;
            }
            if (m_owned.size() + line.size() > kSampleBytes) {
                m_whole = false;
                if (m_owned.isEmpty()) {
                    m_owned = line.first(kSampleBytes).toByteArray();
                    cutAfterLastSeparator();
                }
                break;
            }
            m_owned += line;
        }
        m_sampled = true;
    }

    [[nodiscard]] QByteArrayView bytes() const { return m_sampled ? QByteArrayView(m_owned) : m_text; }
    // Whether the sample holds every byte of the text that is not ASCII.
    [[nodiscard]] bool whole() const { return m_whole; }

private:
    // A line longer than the sample is cut after a byte below 0x30, which is the end of a character in
    // every encoding guessed here.
    void cutAfterLastSeparator() {
        for (qsizetype i = m_owned.size() - 1; i >= 0; --i) {
            if (static_cast<unsigned char>(m_owned[i]) < 0x30) {
                m_owned.truncate(i + 1);
                return;
            }
        }
    }

    QByteArrayView m_text;
    QByteArray m_owned;
    bool m_sampled = false;
    bool m_whole = true;
};

// How plausible a reading of the bytes is as text of its language: the sum over its non-ASCII
// characters of a weight by how common the character is in that language's text (about 2 for a common
// character of two bytes, 1 for an accented letter). Readings in the wrong encoding give rare
// characters, symbols or controls, or characters in shapes the language does not have.

// A character of JIS X 0208 by its row: kana, the first level of kanji, punctuation and full-width
// letters are the stuff of Japanese text; the second level is rarer.
double jisRowWeight(int row) {
    if (row == 4 || row == 5 || (row >= 16 && row <= 47)) {
        return 2;
    }
    if (row == 1 || row == 3) {
        return 1.5;
    }
    if (row == 13) {
        return 1;  // circled numbers and the like, common in Japanese business text
    }
    return row >= 48 && row <= 84 ? 0.5 : 0;
}

constexpr double kHalfWidthKanaWeight = 0.75;

// One character of a multi-byte reading: its length in bytes and its weight.
struct MultiByteCharacter {
    int length = 1;
    double weight = 0;
    bool halfWidthKana = false;
    bool commonKanji = false;  // of the first level of JIS X 0208
};

bool isCommonKanjiRow(int row) {
    return row >= 16 && row <= 47;
}

using CharacterAt = MultiByteCharacter (*)(const unsigned char* at, const unsigned char* end);

MultiByteCharacter shiftJisCharacter(const unsigned char* at, const unsigned char* end) {
    const unsigned char lead = *at;
    if (lead >= 0xA1 && lead <= 0xDF) {
        return {1, kHalfWidthKanaWeight, true};
    }
    if (lead == 0x80 || lead == 0xA0 || lead >= 0xFD || end - at < 2) {
        return {1, 0};  // single bytes of no character
    }
    if (lead <= 0x9F || (lead >= 0xE0 && lead <= 0xEF)) {
        const int row = (lead <= 0x9F ? lead - 0x81 : lead - 0xC1) * 2 + 1 + (at[1] >= 0x9F ? 1 : 0);
        return {2, jisRowWeight(row), false, isCommonKanjiRow(row)};
    }
    return {2, 0};  // user-defined and vendor areas
}

MultiByteCharacter eucJpCharacter(const unsigned char* at, const unsigned char*) {
    const unsigned char lead = *at;
    if (lead < 0x8E || (lead >= 0x90 && lead <= 0xA0) || lead == 0xFF) {
        return {1, -1};  // a C1 control or no character: never text
    }
    if (lead == 0x8E) {
        return {2, kHalfWidthKanaWeight, true};
    }
    if (lead == 0x8F) {
        return {3, 0};  // JIS X 0212, rare
    }
    return {2, jisRowWeight(lead - 0xA0), false, isCommonKanjiRow(lead - 0xA0)};
}

MultiByteCharacter gb18030Character(const unsigned char* at, const unsigned char* end) {
    const unsigned char lead = *at;
    if (end - at >= 4 && at[1] >= 0x30 && at[1] <= 0x39) {
        return {4, 0};  // outside GBK: rare
    }
    const unsigned char trail = end - at >= 2 ? at[1] : 0;
    if (trail >= 0xA1) {
        // GB 2312: the first level of hanzi and the punctuation; its kana and Greek are not Chinese text.
        if (lead >= 0xB0 && lead <= 0xD7) {
            return {2, 2};
        }
        if (lead == 0xA1 || lead == 0xA3) {
            return {2, 1.5};
        }
        if (lead >= 0xD8 && lead <= 0xF7) {
            return {2, 0.5};
        }
    }
    return {2, 0};
}

MultiByteCharacter big5Character(const unsigned char* at, const unsigned char* end) {
    const int code = end - at >= 2 ? *at << 8 | at[1] : 0;
    if (code >= 0xA440 && code <= 0xC67E) {
        return {2, 2};  // the frequent hanzi
    }
    if (code >= 0xA140 && code <= 0xA1FE) {
        return {2, 1.5};  // punctuation
    }
    if (code >= 0xC940 && code <= 0xF9D5) {
        return {2, 0.5};  // the less frequent hanzi
    }
    return {2, 0};
}

bool isAsciiLetterByte(unsigned char byte) {
    const unsigned char lower = byte | 0x20;
    return lower >= 'a' && lower <= 'z';
}

// The case of a letter of Latin-1 or Windows-1252 text, ASCII letters included. Windows-1252's letters of
// 0x80 to 0x9F (Š Œ ž ...) are left out: nearly every common kanji of Shift_JIS begins with such a byte.
enum class LetterCase { none, capital, small };

LetterCase latinLetterCase(unsigned char byte) {
    if (byte < 0x80) {
        return !isAsciiLetterByte(byte) ? LetterCase::none
               : byte <= 'Z'            ? LetterCase::capital
                                        : LetterCase::small;
    }
    if (byte < 0xC0 || byte == 0xD7 || byte == 0xF7) {
        return LetterCase::none;  // signs, × and ÷
    }
    return byte < 0xDF ? LetterCase::capital : LetterCase::small;
}

// Quotation marks face either way: « » in French and German, “ as the opening mark in English and as the
// closing one in German.
bool isQuotationMarkByte(unsigned char byte) {
    return byte == 0x8B || byte == 0x9B || byte == 0x93 || byte == 0xAB || byte == 0xBB;  // ‹ › “ « »
}

bool opensLatinWord(unsigned char byte) {
    return isQuotationMarkByte(byte) || byte == 0x84 || byte == 0x91 || byte == 0xA1 ||
           byte == 0xBF;  // „ ‘ ¡ ¿
}

bool closesLatinWord(unsigned char byte) {
    return isQuotationMarkByte(byte) || byte == 0x85 || byte == 0x92 || byte == 0x94 || byte == 0xB0 ||
           byte == 0xB2 || byte == 0xB3;  // … ’ ” ° ² ³
}

// Capitals with marks that stand together in words are those of German and the Nordic languages, and É;
// most other pairs of capitals are a kanji or hanzi after the capitals of an abbreviation ("IT部").
bool isClusteredCapital(unsigned char byte) {
    return byte < 0x80 || std::memchr("\xC4\xC5\xC6\xC9\xD6\xD8\xDC", byte, 7);  // Ä Å Æ É Ö Ø Ü
}

// Catalan joins two l's with a middle dot ("Col·legi", "COL·LEGI").
bool isCatalanMiddleDot(const unsigned char* at, const unsigned char* from, const unsigned char* to) {
    return *at == 0xB7 && at > from && at + 1 < to && (at[-1] | 0x20) == 'l' && (at[1] | 0x20) == 'l';
}

bool isAsciiVowel(unsigned char byte) {
    return byte < 0x80 && std::memchr("aeiouy", byte | 0x20, 6);
}

bool isAsciiConsonant(unsigned char byte) {
    return isAsciiLetterByte(byte) && !isAsciiVowel(byte);
}

// Finnish and Estonian double "Ä", Dutch and French "É" ("ÄÄNI", "HÄÄ", "CRÉÉ", "ÉÉN"), and in EUC-JP each
// doubled capital is one kanji of the first level (陳, 鰭). The pair is the vowel where it sits in a
// syllable: after the word's one opening consonant or a consonant with "r" or "l" ("PÄÄ", "AGRÉÉ"), and
// before one letter or a consonant whose letters hold a vowel ("ÉÉN", "ÄÄNESTYS"). Beside the capitals of
// an abbreviation ("IT陳", "陳OK", "陳PC") it is the kanji.
bool isDoubledVowelInSyllable(const unsigned char* begin, const unsigned char* runFrom,
                              const unsigned char* runTo, const unsigned char* end) {
    if (runTo - runFrom != 2 || runFrom[0] != runFrom[1] || (runFrom[0] != 0xC4 && runFrom[0] != 0xC9)) {
        return false;
    }
    const unsigned char* before = runFrom;
    while (before > begin && isAsciiLetterByte(before[-1])) {
        --before;
    }
    const qsizetype lettersBefore = runFrom - before;
    const bool opensWell = lettersBefore == 0 || (lettersBefore == 1 && isAsciiConsonant(*before)) ||
                           (lettersBefore >= 2 && isAsciiConsonant(runFrom[-2]) &&
                            ((runFrom[-1] | 0x20) == 'r' || (runFrom[-1] | 0x20) == 'l'));
    const unsigned char* after = runTo;
    while (after < end && isAsciiLetterByte(*after)) {
        ++after;
    }
    const bool closesWell =
        after - runTo <= 1 || (isAsciiConsonant(*runTo) && std::any_of(runTo, after, isAsciiVowel));
    return opensWell && closesWell;
}

// Whether the bytes from `from` to `to`, with the ASCII letters that touch them, read in Latin-1 or
// Windows-1252 as one word: letters in one case (all small, all capitals, or a capital and small ones),
// perhaps opened by a sign such as ¡ ¿ « „, once or doubled ("¡¡Hola!!"), and closed by one such as » ” °.
// With `asciiLetter`, the word holds an ASCII letter. A run that is one kanji of the first level
// (`commonKanji`) is neither a doubled sign nor part of a word of capitals: a kanji beside a Latin word or
// an abbreviation ("真Zoom", "IT田", "残IT") is far likelier than "¿¿Zoom", "ITÅÄ" or "»ÄIT".
bool readsAsLatinWord(const unsigned char* begin, const unsigned char* from, const unsigned char* to,
                      const unsigned char* end, bool asciiLetter, bool commonKanji) {
    const unsigned char* const runFrom = from;
    const unsigned char* const runTo = to;
    while (from > begin && isAsciiLetterByte(from[-1])) {
        --from;
    }
    while (to < end && isAsciiLetterByte(*to)) {
        ++to;
    }
    if (from < to && opensLatinWord(*from)) {
        ++from;
        if (from < to && *from == from[-1] && !commonKanji) {
            ++from;
        }
    }
    if (from < to && closesLatinWord(to[-1])) {
        --to;
    }
    if (from == to) {
        return false;
    }
    const LetterCase first = latinLetterCase(*from);
    const LetterCase rest = to - from > 1 ? latinLetterCase(from[1]) : first;
    if (first == LetterCase::none || rest == LetterCase::none ||
        (first == LetterCase::small && rest == LetterCase::capital) ||
        (commonKanji && rest == LetterCase::capital &&
         !isDoubledVowelInSyllable(begin, runFrom, runTo, end))) {
        return false;  // a small letter opens no capitals
    }
    // A capital between ASCII letters is no half of a kanji or hanzi after an abbreviation's capitals
    // ("ÁGÚST" in Icelandic), where the word has letters past the run: hanzi whose second bytes are ASCII
    // capitals read alike ("點頭" in Big5).
    const bool lettersPastRun = from < runFrom || to > runTo;
    bool holdsAsciiLetter = false;
    for (const unsigned char* at = from; at < to; ++at) {
        if (isCatalanMiddleDot(at, from, to)) {
            continue;
        }
        const bool standsAlone =
            lettersPastRun && (at == begin || at[-1] < 0x80) && (at + 1 == end || at[1] < 0x80);
        if (latinLetterCase(*at) != (at == from ? first : rest) ||
            (rest == LetterCase::capital && !isClusteredCapital(*at) && !standsAlone)) {
            return false;
        }
        holdsAsciiLetter = holdsAsciiLetter || *at < 0x80;
    }
    return holdsAsciiLetter || !asciiLetter;
}

// Paragraph signs stand twice for several paragraphs ("§§ 12-14"). "¶¶" is also the kanji "橋" in EUC-JP:
// as a kanji (`commonKanji`), it is the signs only before a number ("¶¶ 4-7", not "橋 Zoom").
bool isDoubledParagraphSign(const unsigned char* from, const unsigned char* to, const unsigned char* end,
                            bool commonKanji) {
    if (to - from != 2 || from[0] != from[1] || (from[0] != 0xA7 && from[0] != 0xB6)) {
        return false;
    }
    const unsigned char* const number = to < end && *to == ' ' ? to + 1 : to;
    return !commonKanji || (number < end && *number >= '0' && *number <= '9');
}

// Japanese and Chinese text comes in runs of characters. A run that stands among ASCII glued to Latin
// letters is Latin letters or signs misread: one half-width kana alone ("©" before a space), or one or two
// beside a Latin letter ("Ã¼" in UTF-8 "Müller"); one pair whose second byte is an ASCII letter ("Ä" before
// "r" is the Big5 pair C4 72, "°" before "C" the pair B0 43), or one pair between two ASCII letters ("ü"
// in "Müller"); up to three bytes that make a Latin word with the ASCII letters beside them ("Ää" opening
// "Äänestys" is one kanji in EUC-JP, "¿A" and "ño" of "¿Año" two hanzi in Big5), three capitals alone
// ("ÅÄÖ" reads as three half-width kana), and a doubled paragraph sign. Such a run weighs nothing for
// its reading, and only characters that are never text count against it.
double multiBytePlausibility(QByteArrayView bytes, CharacterAt characterAt) {
    const unsigned char* const begin = bytesOf(bytes);
    const unsigned char* const end = begin + bytes.size();
    double weight = 0;
    for (const unsigned char* at = begin; at < end;) {
        if (*at < 0x80) {
            ++at;
            continue;
        }
        const unsigned char* const runStart = at;
        double runWeight = 0;
        int characters = 0;
        int highBytes = 0;
        bool halfWidthOnly = true;
        bool commonKanji = false;
        while (at < end && *at >= 0x80) {
            const MultiByteCharacter character = characterAt(at, end);
            commonKanji = character.commonKanji && characters == 0;
            runWeight += character.weight;
            ++characters;
            halfWidthOnly = halfWidthOnly && character.halfWidthKana;
            const qsizetype length = std::min<qsizetype>(character.length, end - at);
            highBytes += int(std::count_if(at, at + length, [](unsigned char b) { return b >= 0x80; }));
            at += length;
        }
        const bool letterBefore = runStart > begin && isAsciiLetterByte(runStart[-1]);
        const bool letterAfter = at < end && isAsciiLetterByte(*at);
        bool glued = false;
        if (halfWidthOnly) {
            glued = characters == 1 || (characters == 2 && (letterBefore || letterAfter));
        } else if (characters == 1) {
            glued = (at - runStart == 2 && isAsciiLetterByte(runStart[1])) || (letterBefore && letterAfter);
        }
        glued = glued || isDoubledParagraphSign(runStart, at, end, commonKanji) ||
                (highBytes <= 3 && readsAsLatinWord(begin, runStart, at, end,
                                                    !(halfWidthOnly && characters == 3), commonKanji));
        weight += glued ? std::min(runWeight, 0.0) : runWeight;
    }
    return weight;
}

// Latin text: accented letters and typographic punctuation, mostly one at a time between ASCII letters.
// A C1 control is never text, and neither is a well-formed UTF-8 sequence read as Latin ("Ã¼" for "ü").
double latinPlausibility(QByteArrayView bytes) {
    const unsigned char* const begin = bytesOf(bytes);
    const unsigned char* const end = begin + bytes.size();
    double weight = 0;
    for (const unsigned char* at = begin; at < end; ++at) {
        const unsigned char byte = *at;
        if (byte < 0x80) {
            continue;
        }
        if (const int length = utf8SequenceLength(at, end); length > 1) {
            at += length - 1;
            continue;
        }
        const bool alone = (at == begin || at[-1] < 0x80) && (at + 1 == end || at[1] < 0x80);
        switch (byte) {
            case 0x80:  // €
            case 0x85:  // …
            case 0x91:  // ‘
            case 0x92:  // ’
            case 0x93:  // “
            case 0x94:  // ”
            case 0x96:  // –
            case 0x97:  // —
                weight += 1;
                continue;
            case 0x8A:  // Š
            case 0x8C:  // Œ
            case 0x8E:  // Ž
            case 0x9A:  // š
            case 0x9C:  // œ
            case 0x9E:  // ž
            case 0x9F:  // Ÿ
                weight += alone ? 1 : 0.75;
                continue;
            case 0xD7:  // ×
            case 0xF7:  // ÷
                weight += 0.5;
                continue;
            default:
                break;
        }
        if (byte >= 0xC0) {
            weight += alone ? 1 : 0.75;  // letters
        } else if (byte >= 0xA0) {
            weight += 0.5;  // signs: ° « » ² ½ and the like
        } else if (byte == 0x82 || byte == 0x84 || byte == 0x86 || byte == 0x87 || byte == 0x89 ||
                   byte == 0x8B || byte == 0x95 || byte == 0x99 || byte == 0x9B) {
            weight += 0.5;  // ‚ „ † ‡ ‰ ‹ • ™ ›
        }
    }
    return weight;
}

// The weight of a character read from a well-formed UTF-8 sequence: letters, punctuation and symbols of
// the scripts in use weigh like a common character of a multi-byte encoding; C1 controls, private-use
// characters and the scripts that Latin text misread as UTF-8 falls into ("ß“" reads as N'Ko) nothing.
double utf8CharacterWeight(char32_t code) {
    if (code < 0xA0 || (code >= 0x700 && code < 0x800) || (code >= 0xE000 && code < 0xF900)) {
        return 0;
    }
    if (code >= 0x250 && code < 0x370) {
        return 0.5;  // phonetic letters, modifiers and combining marks
    }
    return 2;
}

// The reading as UTF-8 of bytes that hold a stray byte or more: its well-formed multi-byte sequences
// weigh by their characters and lengths, and each stray byte (read as U+FFFD) costs as much as it would
// be worth as an accented letter in a Latin reading. None without a multi-byte sequence.
std::optional<double> utf8Plausibility(QByteArrayView bytes) {
    const unsigned char* const begin = bytesOf(bytes);
    const unsigned char* const end = begin + bytes.size();
    double weight = 0;
    bool sequences = false;
    for (const unsigned char* at = begin; at < end;) {
        const int length = utf8SequenceLength(at, end);
        if (length == 0) {
            weight -= 1;
            ++at;
            continue;
        }
        if (length > 1) {
            char32_t code = at[0] & (0x7F >> length);
            for (int i = 1; i < length; ++i) {
                code = code << 6 | (at[i] & 0x3F);
            }
            // A longer sequence is rarer by chance in other encodings: it weighs by its bytes.
            weight += utf8CharacterWeight(code) * length / 2;
            sequences = true;
        }
        at += length;
    }
    return sequences ? std::optional<double>(weight) : std::nullopt;
}

// The private-use characters that a strict reading of the bytes in the encoding yields, or none when the
// bytes are not valid in it. Such characters are a vendor's or a user's own, and where they come up in
// a reading of a calendar text it is most often a Latin letter misread ("ü" before "f" is a Big5 pair of
// the user-defined area).
std::optional<qsizetype> privateUseCharactersIn(QByteArrayView bytes, const char* encoding) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(encoding, &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    std::vector<UChar> text(size_t(bytes.size()) * 2 + 1);
    const int32_t length = ucnv_toUChars(converter, text.data(), int32_t(text.size()), bytes.data(),
                                         int32_t(bytes.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // The private-use area of the first plane, and the high surrogates of planes 15 and 16.
    return std::count_if(text.begin(), text.begin() + length,
                         [](UChar c) { return (c >= 0xE000 && c < 0xF900) || (c >= 0xDB80 && c < 0xDC00); });
}

bool validIn(QByteArrayView bytes, const char* encoding) {
    return privateUseCharactersIn(bytes, encoding).has_value();
}

struct EncodingCandidate {
    QByteArray charset;  // "UTF-8": with U+FFFD for its stray bytes
    double weight = 0;
};

// The readings of bytes that are not UTF-8, likeliest first: UTF-8 with its stray bytes replaced (when
// it has multi-byte sequences), Shift_JIS, EUC-JP, GB18030, Big5 and Latin, each weighed on the sample.
// Alike weights keep that order: a text that holds UTF-8 is UTF-8 unless another reading is likelier, and
// a short Japanese title is as valid in Chinese encodings as in its own.
std::vector<EncodingCandidate> rankedCandidates(QByteArrayView sample) {
    std::vector<EncodingCandidate> ranked;
    if (const std::optional<double> utf8 = utf8Plausibility(sample)) {
        ranked.push_back({"UTF-8", *utf8});
    }
    ranked.push_back({"Shift_JIS", multiBytePlausibility(sample, shiftJisCharacter)});
    ranked.push_back({"EUC-JP", multiBytePlausibility(sample, eucJpCharacter)});
    ranked.push_back({"GB18030", multiBytePlausibility(sample, gb18030Character)});
    ranked.push_back({"Big5", multiBytePlausibility(sample, big5Character)});
    // Windows-1252 when there are bytes of 0x80 to 0x9F (its typographic signs) and it reads them, else
    // Latin-1, which reads any bytes.
    const bool hasC1 = std::any_of(sample.begin(), sample.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) <= 0x9F;
    });
    ranked.push_back({hasC1 ? "windows-1252" : "ISO-8859-1", latinPlausibility(sample)});
    std::stable_sort(
        ranked.begin(), ranked.end(),
        [](const EncodingCandidate& a, const EncodingCandidate& b) { return a.weight > b.weight; });
    return ranked;
}

// A private-use character counts against its reading as much as a common character counts for one.
constexpr double kPrivateUseWeight = -2;

// The charset of bytes that are not UTF-8: the likeliest reading in which the sample is valid, each
// private-use character it yields counted against it, strictly read once for each reading tried; the
// declared charset when it reads the sample and UTF-8 is not the likeliest.
QByteArray guessedCharset(QByteArrayView sample, const QString& declaredCharset) {
    std::optional<EncodingCandidate> likeliest;
    for (EncodingCandidate candidate : rankedCandidates(sample)) {
        if (likeliest && candidate.weight <= likeliest->weight) {
            break;  // no later reading weighs more
        }
        if (candidate.charset != "UTF-8" && candidate.charset != "ISO-8859-1") {
            const std::optional<qsizetype> privateUse =
                privateUseCharactersIn(sample, candidate.charset.constData());
            if (!privateUse && candidate.charset == "windows-1252") {
                candidate.charset = "ISO-8859-1";  // bytes that no Windows-1252 reads: Latin-1 reads any
            } else if (!privateUse) {
                continue;
            } else {
                candidate.weight += kPrivateUseWeight * double(*privateUse);
            }
        }
        if (!likeliest || candidate.weight > likeliest->weight) {
            likeliest = candidate;
        }
    }
    const QByteArray guess = likeliest ? likeliest->charset : QByteArray("ISO-8859-1");
    if (guess == "UTF-8" || declaredCharset.isEmpty() ||
        declaredCharset.compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) == 0) {
        return guess;
    }
    const QByteArray declared = declaredCharset.toLatin1();
    if (declared.compare(guess, Qt::CaseInsensitive) != 0 && validIn(sample, declared.constData())) {
        return declared;
    }
    return guess;
}

}  // namespace

bool readsAsUtf8(QByteArrayView bytes) {
    return isValidUtf8(bytes) && !looksIso2022Jp(bytes);
}

QString decodeCalendarText(QByteArrayView bytes, const QString& declaredCharset, QString* charsetUsed) {
    const auto readAs = [charsetUsed](QString text, const QString& charset) {
        if (charsetUsed) {
            *charsetUsed = charset;
        }
        return text;
    };
    if (looksIso2022Jp(bytes)) {
        if (std::optional<QString> text = decodeText(bytes.toByteArray(), "ISO-2022-JP")) {
            return readAs(std::move(*text), QStringLiteral("ISO-2022-JP"));
        }
    }
    // Nearly every text is UTF-8: decoded once, and checked only when the decoding replaced something
    // (or the text holds U+FFFD itself).
    const bool byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    QString asUtf8 = QString::fromUtf8(byteOrderMark ? bytes.sliced(3) : bytes);
    if (!asUtf8.contains(QChar::ReplacementCharacter) || isValidUtf8(bytes)) {
        return asUtf8;
    }
    asUtf8 = QString();
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        if (std::optional<QString> text = decodeText(bytes.toByteArray(), "UTF-16")) {
            return readAs(std::move(*text), QStringLiteral("UTF-16"));
        }
    }
    const EncodingSample sample(bytes);
    const QByteArray charset = guessedCharset(sample.bytes(), declaredCharset);
    if (charset == "UTF-8") {
        return readAs(utf8WithReplacements(bytes), QStringLiteral("UTF-8"));
    }
    // The declared charset as the feed spells it.
    const QString charsetName = charset.compare(declaredCharset.toLatin1(), Qt::CaseInsensitive) == 0
                                    ? declaredCharset
                                    : QString::fromLatin1(charset);
    if (charset == "ISO-8859-1") {
        return readAs(QString::fromLatin1(bytes), charsetName);
    }
    // Valid in whole when the sample is the whole; past a sample, bytes the charset does not read are
    // U+FFFD.
    return readAs(decodeBytes(bytes, charset.constData(), false).value_or(QString::fromLatin1(bytes)),
                  charsetName);
}

QByteArray calendarTextAsUtf8(QByteArray bytes, QString* charsetUsed) {
    if (readsAsUtf8(bytes)) {
        return bytes;
    }
    return decodeCalendarText(bytes, {}, charsetUsed).toUtf8();
}

QString notUtf8LogLine(const QString& what, const QString& charset) {
    if (charset == QStringLiteral("UTF-8")) {
        return what +
               QStringLiteral("には UTF-8 として正しくないバイトがあり、その箇所を U+FFFD として読みました");
    }
    return what + QStringLiteral("は UTF-8 ではないため ") + charset + QStringLiteral(" として読みました");
}

QString withUnifiedIdeographs(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        if (u < 0x2E80 || u > 0x2FDF) {
            continue;
        }
        const QString decomposition = c.decomposition();
        if (decomposition.size() == 1) {
            c = decomposition.front();
        }
    }
    return result;
}
