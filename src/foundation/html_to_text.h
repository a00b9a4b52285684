#pragma once

#include "foundation/app_error.h"

#include <QByteArray>
#include <QString>
#include <QTextDocument>

#include <memory>

// HTML notes as readable plain text: tags removed, character entities decoded, block elements and line
// breaks turned into line feeds, white space trimmed at both ends. A text without "<" and "&" is
// returned untouched (the HTML reader is slow); a text the reader cannot take is returned unchanged.
// Needs a QGuiApplication; main thread.
[[nodiscard]] QString htmlToPlainText(const QString& text);

class HtmlReadError : public AppError {
public:
    using AppError::AppError;
};

// Reads HTML bytes in the given character encoding (a name such as "UTF-8" or "Shift_JIS") into a
// document. Throws HtmlReadError when the encoding is unknown or the bytes are not valid in it.
[[nodiscard]] std::unique_ptr<QTextDocument> attributedStringFromHTML(const QByteArray& data,
                                                                      const QByteArray& encoding);
