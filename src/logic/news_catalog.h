#pragma once

#include "foundation/endpoints.h"

#include <QLocale>
#include <QString>

// The Google News service; its feeds live under "/rss".
inline const Endpoint kGoogleNewsEndpoint{QStringLiteral("NEWS"), QStringLiteral("https://news.google.com")};

// The Google News feed for the locale's language and region ("en" and "US" when it names none), e.g.
// ".../rss?hl=ja&gl=JP&ceid=JP:ja". Only the system locale counts, not the interface language.
[[nodiscard]] QString defaultNewsFeedURL(const QLocale& locale = QLocale::system());
