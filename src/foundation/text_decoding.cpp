#include "foundation/text_decoding.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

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

bool isValidUtf8(QByteArrayView bytes) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = at + bytes.size();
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
        const unsigned char lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        const int length = lead >= 0xC2 && lead <= 0xDF   ? 2
                           : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                          : 0;
        if (length == 0 || end - at < length) {
            return false;
        }
        for (int i = 1; i < length; ++i) {
            if ((at[i] & 0xC0) != 0x80) {
                return false;
            }
        }
        const unsigned char second = at[1];
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
            (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
            return false;  // overlong, a surrogate, or past U+10FFFF
        }
        at += length;
    }
    return true;
}

QString decodeCalendarText(QByteArrayView bytes, const QString& declaredCharset, QString* charsetUsed) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) {
        return text;
    }
    if (!declaredCharset.isEmpty()) {
        QStringDecoder decoder(declaredCharset.toLatin1().constData(), QStringDecoder::Flag::Stateless);
        if (decoder.isValid() && qstrcmp(decoder.name(), "UTF-8") != 0) {
            QString decoded = decoder(bytes);
            if (!decoder.hasError()) {
                if (charsetUsed) {
                    *charsetUsed = QString::fromLatin1(decoder.name());
                }
                return decoded;
            }
        }
    }
    if (charsetUsed) {
        *charsetUsed = QStringLiteral("ISO-8859-1");
    }
    return QString::fromLatin1(bytes);
}

QByteArray calendarTextAsUtf8(QByteArray bytes, QString* charsetUsed) {
    if (isValidUtf8(bytes)) {
        return bytes;
    }
    return decodeCalendarText(bytes, {}, charsetUsed).toUtf8();
}

QString notUtf8LogLine(const QString& what, const QString& charset) {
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
