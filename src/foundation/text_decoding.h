#pragma once

#include <QByteArray>
#include <QByteArrayView>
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

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
[[nodiscard]] bool isValidUtf8(QByteArrayView bytes);

// The text of a calendar file or feed. UTF-8 when its bytes are that (a byte-order mark dropped);
// ISO-2022-JP by its escapes, UTF-16 by its byte-order mark. Other bytes are judged on a sample of their
// lines that are not ASCII, each reading weighed by how plausible its characters are in their shapes:
// UTF-8 with each stray byte read as U+FFFD when the bytes hold well-formed multi-byte sequences and no
// other reading is likelier (a short title in EUC-JP can look like UTF-8); else `declaredCharset` (the
// charset a feed's Content-Type names) when the bytes are valid in it; else the likeliest of Shift_JIS,
// EUC-JP, GB18030, Big5, Windows-1252 and Latin-1 (which reads any bytes), Japanese first where a short
// text could be either. `charsetUsed`, when given, is set to the charset read when the text was not
// plain UTF-8 ("UTF-8" when some bytes were replaced). Any thread.
[[nodiscard]] QString decodeCalendarText(QByteArrayView bytes, const QString& declaredCharset = {},
                                         QString* charsetUsed = nullptr);

// Whether decodeCalendarText reads the bytes as they are, as UTF-8: only such a file may be rewritten
// from what was read of it.
[[nodiscard]] bool readsAsUtf8(QByteArrayView bytes);

// The same text as UTF-8 bytes, for a reader of bytes: `bytes` themselves when they read as UTF-8.
[[nodiscard]] QByteArray calendarTextAsUtf8(QByteArray bytes, QString* charsetUsed = nullptr);

// The sync log's line for a calendar text that was not plain UTF-8: "<what>は UTF-8 ではないため
// <charset> として読みました", or that its stray bytes read as U+FFFD.
[[nodiscard]] QString notUtf8LogLine(const QString& what, const QString& charset);

// The text with each Kangxi radical (U+2F00 to U+2FD5) and CJK radical form that stands for one unified
// ideograph written as that ideograph: the text layers of many Japanese PDFs give "⽉" for "月", which
// no reader of dates recognises.
[[nodiscard]] QString withUnifiedIdeographs(const QString& text);
