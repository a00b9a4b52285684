#include "foundation/text_decoding.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstring>

std::optional<QString> decodeText(const QByteArray& data, const QByteArray& encoding, bool strict) {
    if (QStringConverter::encodingForName(encoding.constData())) {
        QStringDecoder decoder(encoding.constData(), QStringDecoder::Flag::Stateless);
        const QString text = decoder(data);
        if (strict && decoder.hasError()) {
            return std::nullopt;
        }
        return text;
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(encoding.constData(), &status);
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
                      data.constData(), static_cast<int32_t>(data.size()), &status);
    ucnv_close(converter);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    text.truncate(length);
    return text;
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
    const unsigned char* at = bytesOf(bytes);
    const unsigned char* const end = at + bytes.size();
    while (at < end) {
        // Runs of ASCII, which most calendar text is, eight bytes at a time.
        while (end - at >= 8) {
            quint64 word;
            std::memcpy(&word, at, sizeof word);
            if (word & 0x8080808080808080ULL) {
                break;
            }
            at += 8;
        }
        if (at == end) {
            break;
        }
        const int length = utf8SequenceLength(at, end);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

namespace {

// ISO-2022-JP is seven-bit and so valid UTF-8 too: its escapes into JIS X 0208 tell it apart.
bool looksIso2022Jp(QByteArrayView bytes) {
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

// How plausible a reading of the bytes is as text of its language: the sum over its non-ASCII
// characters of a weight by how common the character is in that language's text (about 1 per byte for
// ordinary text). Readings in the wrong encoding give rare characters, symbols or controls.
using Plausibility = double (*)(QByteArrayView bytes);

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

double shiftJisPlausibility(QByteArrayView bytes) {
    const unsigned char* at = bytesOf(bytes);
    const unsigned char* const end = at + bytes.size();
    double weight = 0;
    while (at < end) {
        const unsigned char lead = *at;
        if (lead <= 0x80 || lead == 0xA0 || lead >= 0xFD) {
            ++at;  // ASCII, or single bytes of no character
        } else if (lead >= 0xA1 && lead <= 0xDF) {
            weight += kHalfWidthKanaWeight;
            ++at;
        } else if (end - at >= 2 && ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF))) {
            const int row = (lead <= 0x9F ? lead - 0x81 : lead - 0xC1) * 2 + 1 + (at[1] >= 0x9F ? 1 : 0);
            weight += jisRowWeight(row);
            at += 2;
        } else {
            at += 2;  // user-defined and vendor areas
        }
    }
    return weight;
}

double eucJpPlausibility(QByteArrayView bytes) {
    const unsigned char* at = bytesOf(bytes);
    const unsigned char* const end = at + bytes.size();
    double weight = 0;
    while (at < end) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
        } else if (lead == 0x8E) {
            weight += kHalfWidthKanaWeight;
            at += 2;
        } else if (lead == 0x8F) {
            at += 3;  // JIS X 0212, rare
        } else {
            weight += jisRowWeight(lead - 0xA0);
            at += 2;
        }
    }
    return weight;
}

double gb18030Plausibility(QByteArrayView bytes) {
    const unsigned char* at = bytesOf(bytes);
    const unsigned char* const end = at + bytes.size();
    double weight = 0;
    while (at < end) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        if (end - at >= 4 && at[1] >= 0x30 && at[1] <= 0x39) {
            at += 4;  // outside GBK: rare
            continue;
        }
        const unsigned char trail = end - at >= 2 ? at[1] : 0;
        if (trail >= 0xA1) {
            // GB 2312: the first level of hanzi and the punctuation; its kana and Greek are not Chinese text.
            if (lead >= 0xB0 && lead <= 0xD7) {
                weight += 2;
            } else if (lead == 0xA1 || lead == 0xA3) {
                weight += 1.5;
            } else if (lead >= 0xD8 && lead <= 0xF7) {
                weight += 0.5;
            }
        }
        at += 2;
    }
    return weight;
}

double big5Plausibility(QByteArrayView bytes) {
    const unsigned char* at = bytesOf(bytes);
    const unsigned char* const end = at + bytes.size();
    double weight = 0;
    while (at < end) {
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        const int code = end - at >= 2 ? lead << 8 | at[1] : 0;
        if (code >= 0xA440 && code <= 0xC67E) {
            weight += 2;  // the frequent hanzi
        } else if (code >= 0xA140 && code <= 0xA1FE) {
            weight += 1.5;  // punctuation
        } else if (code >= 0xC940 && code <= 0xF9D5) {
            weight += 0.5;  // the less frequent hanzi
        }
        at += 2;
    }
    return weight;
}

// Latin text: accented letters and typographic punctuation, mostly one at a time between ASCII letters.
// A C1 control is never text.
double latinPlausibility(QByteArrayView bytes) {
    const unsigned char* const begin = bytesOf(bytes);
    const unsigned char* const end = begin + bytes.size();
    double weight = 0;
    for (const unsigned char* at = begin; at < end; ++at) {
        const unsigned char byte = *at;
        if (byte < 0x80) {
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

struct Reading {
    QString text;
    QByteArray charset;
    double weight = 0;
};

// The likeliest reading in the multi-byte encodings of Japanese and Chinese in which the bytes are valid,
// read strictly; Japanese first when two are alike (a short Japanese title is as valid in Chinese
// encodings as in its own).
std::optional<Reading> likeliestMultiByteReading(QByteArrayView bytes) {
    struct Candidate {
        const char* charset;
        Plausibility plausibility;
    };
    const Candidate candidates[] = {
        {"Shift_JIS", shiftJisPlausibility},
        {"EUC-JP", eucJpPlausibility},
        {"GB18030", gb18030Plausibility},
        {"Big5", big5Plausibility},
    };
    const QByteArray data = bytes.toByteArray();
    std::optional<Reading> best;
    for (const Candidate& candidate : candidates) {
        std::optional<QString> text = decodeText(data, candidate.charset);
        if (!text) {
            continue;
        }
        const double weight = candidate.plausibility(bytes);
        if (!best || weight > best->weight) {
            best = Reading{std::move(*text), candidate.charset, weight};
        }
    }
    return best;
}

// The reading of a text that is no UTF-8: the likeliest multi-byte one, else Latin: Windows-1252 when
// it has bytes of 0x80 to 0x9F and reads them, else Latin-1, which reads any bytes.
Reading guessedReading(QByteArrayView bytes) {
    const bool hasC1 = std::any_of(bytes.begin(), bytes.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) <= 0x9F;
    });
    std::optional<Reading> latin;
    if (!hasC1) {
        latin = Reading{QString::fromLatin1(bytes), "ISO-8859-1", latinPlausibility(bytes)};
    } else if (std::optional<QString> text = decodeText(bytes.toByteArray(), "windows-1252")) {
        latin = Reading{std::move(*text), "windows-1252", latinPlausibility(bytes)};
    }
    std::optional<Reading> multiByte = likeliestMultiByteReading(bytes);
    if (multiByte && (!latin || multiByte->weight >= latin->weight)) {
        return std::move(*multiByte);
    }
    if (latin) {
        return std::move(*latin);
    }
    return Reading{QString::fromLatin1(bytes), "ISO-8859-1"};  // C1 controls no reading takes for text
}

// UTF-8 that a stray byte or two spoiled: more well-formed multi-byte sequences than bytes that belong to
// none, each such byte read as U+FFFD. A short text in EUC-JP can be mostly UTF-8 too: a multi-byte
// reading that is valid and likelier wins, each byte of a sequence weighing as much as a byte of a common
// character there and each stray byte twice as much against it.
std::optional<Reading> mostlyUtf8(QByteArrayView bytes) {
    const unsigned char* const begin = bytesOf(bytes);
    const unsigned char* const end = begin + bytes.size();
    qsizetype sequences = 0;
    qsizetype sequenceBytes = 0;
    qsizetype invalid = 0;
    for (const unsigned char* at = begin; at < end;) {
        const int length = utf8SequenceLength(at, end);
        sequences += length > 1 ? 1 : 0;
        sequenceBytes += length > 1 ? length : 0;
        invalid += length == 0 ? 1 : 0;
        at += std::max(length, 1);
    }
    if (sequences <= invalid) {
        return std::nullopt;
    }
    const double weight = double(sequenceBytes) - 2.0 * double(invalid);
    std::optional<Reading> multiByte = likeliestMultiByteReading(bytes);
    if (multiByte && multiByte->weight > weight) {
        return multiByte;
    }
    return Reading{utf8WithReplacements(bytes), "UTF-8", weight};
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
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString asUtf8 = utf8(bytes);  // a byte-order mark dropped
    if (!utf8.hasError()) {
        return asUtf8;
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        if (std::optional<QString> text = decodeText(bytes.toByteArray(), "UTF-16")) {
            return readAs(std::move(*text), QStringLiteral("UTF-16"));
        }
    }
    if (std::optional<Reading> reading = mostlyUtf8(bytes)) {
        return readAs(std::move(reading->text), QString::fromLatin1(reading->charset));
    }
    if (!declaredCharset.isEmpty() &&
        declaredCharset.compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) != 0) {
        if (std::optional<QString> text = decodeText(bytes.toByteArray(), declaredCharset.toLatin1())) {
            return readAs(std::move(*text), declaredCharset);
        }
    }
    Reading guessed = guessedReading(bytes);
    return readAs(std::move(guessed.text), QString::fromLatin1(guessed.charset));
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
