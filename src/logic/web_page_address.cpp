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
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}
