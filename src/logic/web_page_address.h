#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The address of a web page the user typed for an import. Spaces and tabs around it are dropped; a
// text that begins with "http://" or "https://" (in any case) is taken as it stands, a text naming
// another scheme ("ftp://…") is refused, and anything else gets "https://" in front. Nothing when the
// result is no valid http or https address with a host.
[[nodiscard]] std::optional<QUrl> webPageAddress(const QString& typed);
