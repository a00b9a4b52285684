#include "foundation/html_to_text.h"

#include "foundation/text_decoding.h"

#include <optional>

namespace {

// HTML readers take a "<" that cannot begin a tag (one not followed by a letter, "/", "!" or "?") as
// text; Qt's reader would start a tag there and swallow the rest, so such signs are escaped first.
QString withBareLessThanSignsEscaped(const QString& html) {
    QString result;
    result.reserve(html.size());
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (c != u'<') {
            result.append(c);
            continue;
        }
        const QChar next = i + 1 < html.size() ? html.at(i + 1) : QChar();
        const bool beginsTag =
            (next.unicode() < 128 && next.isLetter()) || next == u'/' || next == u'!' || next == u'?';
        result.append(beginsTag ? QStringView(u"<") : QStringView(u"&lt;"));
    }
    return result;
}

}  // namespace

std::unique_ptr<QTextDocument> attributedStringFromHTML(const QByteArray& data, const QByteArray& encoding) {
    const std::optional<QString> html = decodeText(data, encoding);
    if (!html) {
        throw HtmlReadError(
            QStringLiteral("HTML を文字コード %1 で読めません").arg(QString::fromLatin1(encoding)),
            QStringLiteral("The HTML cannot be read as %1").arg(QString::fromLatin1(encoding)));
    }
    auto document = std::make_unique<QTextDocument>();
    document->setHtml(withBareLessThanSignsEscaped(*html));
    return document;
}

namespace {

// The document's characters with paragraph ends and line breaks as line feeds. Unlike
// QTextDocument::toPlainText, no-break spaces stay as they are.
QString plainCharacters(const QTextDocument& document) {
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

}  // namespace

QString htmlToPlainText(const QString& text) {
    if (!text.contains(u'<') && !text.contains(u'&')) {
        return text;
    }
    if (!text.isValidUtf16()) {
        return text;  // unpaired surrogates have no UTF-8 form
    }
    const QByteArray bytes = text.toUtf8();
    try {
        const std::unique_ptr<QTextDocument> document = attributedStringFromHTML(bytes, "UTF-8");
        return plainCharacters(*document).trimmed();
    } catch (const HtmlReadError&) {
        return text;
    }
}
