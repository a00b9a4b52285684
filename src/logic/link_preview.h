#pragma once

#include "models/feed_records.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The preview of a web page read from its Open Graph meta tags: the title ("og:title"), the picture
// ("og:image", as written) and the summary ("og:description", else the "description" meta tag). A title
// that is empty or "Google News" ends the reading: the preview is that title alone. Nothing when the
// bytes are not UTF-8 (the page's declared charset is not consulted). Pure; any thread.
[[nodiscard]] std::optional<NewsPreview> extractLinkPreview(const QByteArray& body);
// The same over a page's text.
[[nodiscard]] NewsPreview linkPreviewOfPage(const QString& html);

// The content of the first meta tag whose "property" (or "name") is `property`, in either order of the
// two attributes, tag and attribute names in any case, values in either quote; trimmed, and nothing
// when empty. The value ends at the first quote of either kind. A tag longer than 8,192 characters up to
// its first ">", or one writing the attribute or "content=" more than four times, is passed over. The
// rules in full are those of readMetaTagContents (logic/meta_tag_reader.h).
[[nodiscard]] std::optional<QString> metaPropertyContent(const QString& html, const QString& property);
[[nodiscard]] std::optional<QString> metaNameContent(const QString& html, const QString& name);

// The first capture group of the first match of `pattern` (case-insensitive, "." matching line breaks),
// trimmed; nothing when the pattern does not compile, nothing matches, the group took no part or is
// blank.
[[nodiscard]] std::optional<QString> firstRegexCapture(const QString& text, const QString& pattern);
