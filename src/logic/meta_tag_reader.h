#pragma once

#include <QList>
#include <QString>

#include <optional>

// A meta tag looked for in a page: the one whose `attribute` ("property", "name") is `value`.
struct MetaTagQuery {
    QString attribute;
    QString value;
    // The index of an earlier query that this one stands in for: it is read only while that one has
    // found nothing, and gives nothing when that one finds a content.
    std::optional<qsizetype> fallbackFor = std::nullopt;
};

// The content of the first meta tag for each query, read in one pass over the page. It is what these two
// patterns, searched over the whole page without regard to case, give (the second when the first
// matches nowhere or its first match is blank):
//   <meta[^>]+ATTRIBUTE=["']VALUE["'][^>]+content=["']([^"']*)["']
//   <meta[^>]+content=["']([^"']*)["'][^>]+ATTRIBUTE=["']VALUE["']
// that is: the attribute and the value as written (either quote), the content after or before them;
// trimmed, and nothing when empty. The content ends at the first quote of either kind and may hold ">".
// A tag longer than 8,192 characters up to its first ">", or one writing the attribute or "content=" more
// than four times, is passed over. Linear in the page, whatever it holds.
[[nodiscard]] QList<std::optional<QString>> readMetaTagContents(const QString& html,
                                                                const QList<MetaTagQuery>& queries);
