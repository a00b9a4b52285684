#pragma once

#include "foundation/endpoints.h"

#include <QString>
#include <QUrl>

#include <optional>

// The web map whose search page "Open in Maps" opens; the place goes into its "query" item.
inline const Endpoint kMapSearchEndpoint{QStringLiteral("MAP_SEARCH"),
                                         QStringLiteral("https://www.openstreetmap.org/search")};

// The search address for a place text trimmed of spaces and tabs; none for an empty text. Everything
// but the unreserved characters is percent-encoded, so that a place from an invitation cannot add
// items ("&", "=") or a fragment ("#") to the address.
[[nodiscard]] std::optional<QUrl> mapSearchAddress(const QString& place);
