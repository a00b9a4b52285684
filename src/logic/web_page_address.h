#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The address of a web page the user typed for an import. Spaces and tabs around it are dropped; a
// text that begins with "http://" or "https://" (in any case) is taken as it stands, a text naming
// another scheme ("ftp://…") is refused, and anything else gets "https://" in front. Nothing when the
// result is no valid http or https address with a host.
[[nodiscard]] std::optional<QUrl> webPageAddress(const QString& typed);

// Whether an address is one to fetch or open from outside input: http or https (scheme compared ignoring
// case), valid, with a host. Feeds, pages and invitations may name any scheme, and Qt and the desktop read
// file:, qrc:, data: or hand custom schemes to local programs.
[[nodiscard]] bool isWebLink(const QUrl& url);
