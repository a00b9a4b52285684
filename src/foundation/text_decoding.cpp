#include "foundation/text_decoding.h"

#include <QStringDecoder>

#include <unicode/ucnv.h>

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
