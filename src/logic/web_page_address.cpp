#include "logic/web_page_address.h"

#include "foundation/blank_trimming.h"

#include <QRegularExpression>

std::optional<QUrl> webPageAddress(const QString& typed) {
    QString text = trimmedOfSpacesAndTabs(typed);
    const bool hasWebScheme = text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                              text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (!hasWebScheme) {
        static const QRegularExpression otherScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
        if (otherScheme.match(text).hasMatch()) {
            return std::nullopt;
        }
        text.prepend(QStringLiteral("https://"));
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!isWebLink(url)) {
        return std::nullopt;
    }
    return url;
}

bool isWebLink(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}
