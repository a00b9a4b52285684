#pragma once

#include "platform/zip_archive.h"

#include <QByteArray>
#include <QString>

#include <chrono>

// The plain text of word-processor, spreadsheet, HTML and plain-text documents, in place of the
// platform's attributed-string reading. A table row (HTML, .docx) is one line with its cells joined by
// a tab, so that a schedule laid out as a table reads like «4月10日	入学式». Nothing throws: what cannot
// be read gives "". Any thread.
namespace DocumentReader {

// HTML in the charset the server named (`charset`), else the one the page declares in a meta element,
// else UTF-8, else as unlabelled text (decodeUnlabelledText). Scripts and styles are no text.
[[nodiscard]] QString htmlText(const QByteArray& html, const QString& charset = {});

// A text file: UTF-8, UTF-16 with a byte-order mark, or Shift_JIS; "" for anything else.
[[nodiscard]] QString plainText(const QByteArray& bytes);

// A .docx document ("word/document.xml"): a line per paragraph, tabs and breaks kept.
[[nodiscard]] QString docxText(const QString& path, ZipLimits limits = {});

// A workbook's string items: those of "xl/sharedStrings.xml", then the inline strings of the worksheets
// "xl/worksheets/sheetN.xml" from N = 1 (which may be missing) up to the first missing one after it,
// at most 30; numbers and dates in cells are not read.
[[nodiscard]] QString xlsxText(const QString& path, ZipLimits limits = {});
// The string items of one part of a workbook (shared strings or a worksheet), a line each: the text
// elements of an item ("si", "is") joined, its phonetic runs ("rPh") left out, trimmed; empty items
// dropped. What precedes a flaw in the XML is kept.
[[nodiscard]] QString xlsxStringItems(const QByteArray& xml);

// A Word 97 document (.doc) through the catdoc converter, given the file as one argument. A converter
// that runs longer than `timeout` gives ""; its output is cut at `maxOutputBytes`.
[[nodiscard]] QString docText(const QString& path,
                              std::chrono::milliseconds timeout = std::chrono::seconds(30),
                              qint64 maxOutputBytes = 20LL * 1024 * 1024);

}  // namespace DocumentReader
