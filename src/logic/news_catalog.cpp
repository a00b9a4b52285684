#include "logic/news_catalog.h"

QString defaultNewsFeedURL(const QLocale& locale) {
    QString language =
        locale.language() == QLocale::C ? QString() : QLocale::languageToCode(locale.language());
    if (language.isEmpty()) {
        language = QStringLiteral("en");
    }
    QString region = locale.territory() == QLocale::AnyTerritory
                         ? QString()
                         : QLocale::territoryToCode(locale.territory());
    if (region.isEmpty()) {
        region = QStringLiteral("US");
    }
    return Endpoints::url(kGoogleNewsEndpoint, QStringLiteral("/rss")).toString() + QStringLiteral("?hl=") +
           language + QStringLiteral("&gl=") + region + QStringLiteral("&ceid=") + region + QLatin1Char(':') +
           language;
}
