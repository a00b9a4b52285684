#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the document reader process writes to its standard output: one header line that names the length
// of the text in bytes, then the text in UTF-8, and nothing after it:
//
//     daymosaic-document-text 11\n
//     3/20 Party\n
//
// Anything else (no header, a text cut short or longer than its header says, bytes that are no UTF-8)
// means that the reader did not finish its work.
//
// Before it, the reader may write any number of progress lines, one for each page it recognised:
// a reader that still makes progress is given its time again.
inline constexpr char kDocumentReaderProgressLine[] = "daymosaic-document-progress\n";
[[nodiscard]] QByteArray documentTextFrame(const QString& text);
[[nodiscard]] std::optional<QString> textOfDocumentTextFrame(const QByteArray& answer);
