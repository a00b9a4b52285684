#include "logic/link_preview.h"

#include "foundation/regular_expression.h"
#include "logic/basic_entities.h"

#include <QStringDecoder>

namespace {

const QString kGoogleNewsTitle = QStringLiteral("Google News");

// The content of the first meta tag whose `attribute` is `value`, written before or after its content.
std::optional<QString> metaContent(const QString& html, const QString& attribute, const QString& value) {
    const QString before =
        QStringLiteral(R"(<meta[^>]+%1=["']%2["'][^>]+content=["']([^"']*)["'])").arg(attribute, value);
    if (std::optional<QString> content = firstRegexCapture(html, before)) {
        return content;
    }
    const QString after =
        QStringLiteral(R"(<meta[^>]+content=["']([^"']*)["'][^>]+%1=["']%2["'])").arg(attribute, value);
    return firstRegexCapture(html, after);
}

}  // namespace

std::optional<QString> firstRegexCapture(const QString& text, const QString& pattern) {
    QRegularExpression expression;
    try {
        expression = makeRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                                        QRegularExpression::DotMatchesEverythingOption);
    } catch (const RegularExpressionError&) {
        return std::nullopt;
    }
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch() || match.lastCapturedIndex() < 1 || !match.hasCaptured(1)) {
        return std::nullopt;
    }
    const QString captured = match.captured(1).trimmed();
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
    const QString title =
        decodeBasicEntities(metaPropertyContent(html, QStringLiteral("og:title")).value_or(QString()));
    if (title.isEmpty() || title == kGoogleNewsTitle) {
        return NewsPreview{title, std::nullopt, std::nullopt};
    }
    std::optional<QString> summary = metaPropertyContent(html, QStringLiteral("og:description"));
    if (!summary) {
        summary = metaNameContent(html, QStringLiteral("description"));
    }
    return NewsPreview{title, metaPropertyContent(html, QStringLiteral("og:image")),
                       decodeBasicEntities(summary.value_or(QString()))};
}

std::optional<NewsPreview> extractLinkPreview(const QByteArray& body) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString html = decoder.decode(body);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return linkPreviewOfPage(html);
}
