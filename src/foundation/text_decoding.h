#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text of `data` in the named encoding ("UTF-8", "Shift_JIS", "windows-1252", "cp932", ...). Qt
// decodes the Unicode encodings and Latin-1, ICU every other. Strict: nothing when the encoding is
// unknown or the bytes are not valid in it. Lenient: invalid bytes become U+FFFD; nothing only for an
// unknown encoding. Any thread.
[[nodiscard]] std::optional<QString> decodeText(const QByteArray& data, const QByteArray& encoding,
                                                bool strict = true);

// The text of a file of unknown encoding: UTF-8 (a byte-order mark dropped); UTF-16 of either byte
// order when it begins with its byte-order mark; else Shift_JIS when the bytes are valid in it; else
// nothing.
[[nodiscard]] std::optional<QString> decodeUnlabelledText(const QByteArray& data);

// The text with each Kangxi radical (U+2F00 to U+2FD5) and CJK radical form that stands for one unified
// ideograph written as that ideograph: the text layers of many Japanese PDFs give "⽉" for "月", which
// no reader of dates recognises.
[[nodiscard]] QString withUnifiedIdeographs(const QString& text);
