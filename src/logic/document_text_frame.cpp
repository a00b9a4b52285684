#include "logic/document_text_frame.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

constexpr char kHeader[] = "daymosaic-document-text ";
// More digits than any text a reader hands back can need; a longer number is no header of ours.
constexpr qsizetype kMaximumLengthDigits = 12;

}  // namespace

QByteArray documentTextFrame(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return kHeader + QByteArray::number(bytes.size()) + '\n' + bytes;
}

std::optional<QString> textOfDocumentTextFrame(const QByteArray& answer) {
    const QByteArrayView header(kHeader);
    if (!answer.startsWith(header)) {
        return std::nullopt;
    }
    const qsizetype lineEnd = answer.indexOf('\n', header.size());
    if (lineEnd < 0) {
        return std::nullopt;
    }
    const QByteArrayView digits = QByteArrayView(answer).sliced(header.size(), lineEnd - header.size());
    if (digits.isEmpty() || digits.size() > kMaximumLengthDigits ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const qsizetype length = digits.toLongLong();
    const QByteArrayView bytes = QByteArrayView(answer).sliced(lineEnd + 1);
    if (bytes.size() != length) {
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        return std::nullopt;
    }
    return text;
}
