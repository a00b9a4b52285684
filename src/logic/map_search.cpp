/*
 * Builds a map search address from encoded bytes, so the escapes in the place survive: "a&b" is
 * sent as "a%26b".
 */
#include "logic/map_search.h"

#include "foundation/blank_trimming.h"

std::optional<QUrl> mapSearchAddress(const QString& place) {
    const QString trimmed = trimmedOfSpacesAndTabs(place);
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QUrl root = Endpoints::root(kMapSearchEndpoint);
    // The fragment must go first, since a query appended behind "#" would belong to it.
    QByteArray address = root.adjusted(QUrl::RemoveFragment).toEncoded();
    address += root.hasQuery() ? "&query=" : "?query=";
    address += QUrl::toPercentEncoding(trimmed);  // keeps only A-Z a-z 0-9 - . _ ~
    const QUrl url = QUrl::fromEncoded(address, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}
