#include "logic/link_preview.h"

#include "foundation/regular_expression.h"
#include "logic/basic_entities.h"

#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

const QString kGoogleNewsTitle = QStringLiteral("Google News");

// A meta tag whose text up to its first ">" is longer than this, or that writes the searched attribute or
// "content=" more often than kMostRepeatsInMetaTag, is passed over. No page writes such a tag, and the
// patterns backtrack over every repeat through the whole tag: a page of the allowed size made of such
// tags kept a thread busy for minutes.
constexpr qsizetype kLongestMetaTag = 8192;
constexpr qsizetype kMostRepeatsInMetaTag = 4;

constexpr QRegularExpression::PatternOptions kPatternOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

[[nodiscard]] std::optional<QString> firstCapture(const QRegularExpressionMatch& match) {
    if (!match.hasMatch() || match.lastCapturedIndex() < 1 || !match.hasCaptured(1)) {
        return std::nullopt;
    }
    QString captured = match.captured(1).trimmed();
    if (captured.isEmpty()) {
        return std::nullopt;
    }
    return captured;
}

// The first place at or after a position where something occurs in a text (its end when nowhere), asked
// for positions that never go back: each part of the text is scanned once.
template <typename Find>
class ForwardFinder {
public:
    explicit ForwardFinder(Find find) : m_find(std::move(find)) {}

    [[nodiscard]] qsizetype at(qsizetype from) {
        if (m_found < from) {
            m_found = m_find(from);
        }
        return m_found;
    }

private:
    Find m_find;
    qsizetype m_found = -1;
};

// The first match in the page of a pattern that starts with "<meta", then crosses no ">" up to the
// quote that opens its capture (the patterns of metaContent), found as a search of the whole page would
// find it, but one tag at a time: a match from a later "<meta" inside the same tag is a match from the
// tag's first one too, so each tag is tried once, anchored at its first "<meta", on the text that a
// match from there can reach (a captured value may hold a ">", and "content" written first is followed
// by the attribute up to the next ">"). Only tags whose reach holds `value` are tried.
[[nodiscard]] std::optional<QString> firstMetaTagCapture(const QString& html, const QString& attribute,
                                                         const QString& value, const QString& pattern) {
    QRegularExpression expression;
    try {
        expression = makeRegularExpression(pattern, kPatternOptions);
    } catch (const RegularExpressionError&) {
        return std::nullopt;
    }
    const qsizetype size = html.size();
    const auto foundOrEnd = [size](qsizetype index) { return index < 0 ? size : index; };
    ForwardFinder doubleQuote([&](qsizetype from) { return foundOrEnd(html.indexOf(u'"', from)); });
    ForwardFinder singleQuote([&](qsizetype from) { return foundOrEnd(html.indexOf(u'\'', from)); });
    ForwardFinder bracket([&](qsizetype from) { return foundOrEnd(html.indexOf(u'>', from)); });
    ForwardFinder valueText(
        [&](qsizetype from) { return foundOrEnd(html.indexOf(value, from, Qt::CaseInsensitive)); });
    const QString attributeText = attribute + u'=';

    qsizetype from = 0;
    while (from < size) {
        const qsizetype start = html.indexOf(u"<meta", from, Qt::CaseInsensitive);
        if (start < 0) {
            break;
        }
        const qsizetype tagEnd = foundOrEnd(html.indexOf(u'>', start));
        from = tagEnd + 1;
        const qsizetype valueAt = valueText.at(start);
        if (valueAt == size) {
            break;
        }
        const qsizetype quoteAfterTag = std::min(doubleQuote.at(tagEnd), singleQuote.at(tagEnd));
        const qsizetype reach =
            quoteAfterTag < size ? std::min(bracket.at(quoteAfterTag + 1) + 1, size) : size;
        const QStringView tag = QStringView(html).mid(start, tagEnd - start);
        if (valueAt + value.size() > reach || tag.size() > kLongestMetaTag ||
            tag.count(attributeText, Qt::CaseInsensitive) > kMostRepeatsInMetaTag ||
            tag.count(u"content=", Qt::CaseInsensitive) > kMostRepeatsInMetaTag) {
            continue;
        }
        const QRegularExpressionMatch match =
            expression.match(QStringView(html).mid(start, reach - start), 0, QRegularExpression::NormalMatch,
                             QRegularExpression::AnchorAtOffsetMatchOption);
        if (match.hasMatch()) {
            return firstCapture(match);
        }
    }
    return std::nullopt;
}

// The content of the first meta tag whose `attribute` is `value`, written before or after its content.
std::optional<QString> metaContent(const QString& html, const QString& attribute, const QString& value) {
    const QString before =
        QStringLiteral(R"(<meta[^>]+%1=["']%2["'][^>]+content=["']([^"']*)["'])").arg(attribute, value);
    if (std::optional<QString> content = firstMetaTagCapture(html, attribute, value, before)) {
        return content;
    }
    const QString after =
        QStringLiteral(R"(<meta[^>]+content=["']([^"']*)["'][^>]+%1=["']%2["'])").arg(attribute, value);
    return firstMetaTagCapture(html, attribute, value, after);
}

}  // namespace

std::optional<QString> firstRegexCapture(const QString& text, const QString& pattern) {
    QRegularExpression expression;
    try {
        expression = makeRegularExpression(pattern, kPatternOptions);
    } catch (const RegularExpressionError&) {
        return std::nullopt;
    }
    return firstCapture(expression.match(text));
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
