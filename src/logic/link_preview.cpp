/*
 * Reads link previews out of web pages. extractLinkPreview decodes the bytes and hands the text to
 * linkPreviewOfPage, which fetches its tags with a single readMetaTagContents call; the two
 * single-tag lookups share metaContent, and firstRegexCapture works independently of them.
 */
#include "logic/link_preview.h"

#include "foundation/regular_expression.h"
#include "logic/basic_entities.h"
#include "logic/meta_tag_reader.h"

#include <QStringDecoder>

namespace {

const QString kGoogleNewsTitle = QStringLiteral("Google News");

constexpr QRegularExpression::PatternOptions kPatternOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

std::optional<QString> metaContent(const QString& html, const QString& attribute, const QString& value) {
    return readMetaTagContents(html, {MetaTagQuery{attribute, value}}).constFirst();
}

}  // namespace

std::optional<QString> firstRegexCapture(const QString& text, const QString& pattern) {
    QRegularExpression expression;
    try {
        expression = makeRegularExpression(pattern, kPatternOptions);
    } catch (const RegularExpressionError&) {
        return std::nullopt;
    }
    const QRegularExpressionMatch match = expression.match(text);
    // A pattern without a group, or whose groups all stayed out, fails the index test. hasCaptured
    // covers a skipped first group before a matching later one: "(a)?(b)" on "b" has last index 2
    // but no group 1.
    if (!match.hasMatch() || match.lastCapturedIndex() < 1 || !match.hasCaptured(1)) {
        return std::nullopt;
    }
    QString captured = match.captured(1).trimmed();
    if (captured.isEmpty()) {
        return std::nullopt;
    }
    return captured;
}

std::optional<QString> metaPropertyContent(const QString& html, const QString& property) {
    return metaContent(html, QStringLiteral("property"), property);
}

std::optional<QString> metaNameContent(const QString& html, const QString& name) {
    return metaContent(html, QStringLiteral("name"), name);
}

NewsPreview linkPreviewOfPage(const QString& html) {
    // One pass over the page for all the tags (a page of many tags is read once, not once for each);
    // the plain description is read only while no Open Graph one is found.
    const QList<std::optional<QString>> contents =
        readMetaTagContents(html, {MetaTagQuery{QStringLiteral("property"), QStringLiteral("og:title")},
                                   MetaTagQuery{QStringLiteral("property"), QStringLiteral("og:image")},
                                   MetaTagQuery{QStringLiteral("property"), QStringLiteral("og:description")},
                                   MetaTagQuery{QStringLiteral("name"), QStringLiteral("description"), 2}});
    // The results are read by position, so these indices must follow the order of the queries
    // above. Entities are decoded before the title is compared.
    const QString title = decodeBasicEntities(contents[0].value_or(QString()));
    if (title.isEmpty() || title == kGoogleNewsTitle) {
        return NewsPreview{title, std::nullopt, std::nullopt};
    }
    const std::optional<QString>& summary = contents[2] ? contents[2] : contents[3];
    // With neither description present the summary is an empty string, whereas the title-only
    // return above leaves it unset.
    return NewsPreview{title, contents[1], decodeBasicEntities(summary.value_or(QString()))};
}

std::optional<NewsPreview> extractLinkPreview(const QByteArray& body) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString html = decoder.decode(body);
    // The decoder converts only when its result becomes a QString, so the error flag means
    // something only after `html` has been built.
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return linkPreviewOfPage(html);
}
