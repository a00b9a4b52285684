#pragma once

#include "foundation/endpoints.h"

#include <QList>
#include <QLocale>
#include <QString>

// The Google News service; its feeds live under "/rss".
inline const Endpoint kGoogleNewsEndpoint{QStringLiteral("NEWS"), QStringLiteral("https://news.google.com")};

// The Google News feed for the locale's language and region ("en" and "US" when it names none), e.g.
// ".../rss?hl=ja&gl=JP&ceid=JP:ja". Only the system locale counts, not the interface language.
[[nodiscard]] QString defaultNewsFeedURL(const QLocale& locale = QLocale::system());

// What the application knows of news feeds before reading any: the built-in presets and the guides for
// providers whose feeds may not ship inside the application (the user adds them by hand).
namespace NewsCatalog {

// A feed by its display name.
struct Feed {
    QString name;
    QString url;

    bool operator==(const Feed&) const = default;
};

// A provider whose feeds the user adds for personal use; the feed picker tags its entry with `key`.
struct FeedGuide {
    QString key;  // always begins with "guide:"
    QString name;
    QString note;
    QString officialPage;  // the provider's own list of feeds
    QList<Feed> feeds;     // in display order

    bool operator==(const FeedGuide&) const = default;
};

// The six built-in feeds; their names are the same in every language.
[[nodiscard]] const QList<Feed>& presets();

// The two guides, their texts in the interface language in effect. Main thread.
[[nodiscard]] const QList<FeedGuide>& feedGuides();
// A fresh table in the interface language in effect now (what feedGuides() holds for it).
[[nodiscard]] QList<FeedGuide> buildFeedGuides();
// The guide with that key, or null.
[[nodiscard]] const FeedGuide* feedGuide(const QString& key);

}  // namespace NewsCatalog

// The name a feed address is shown under: the preset's name for a preset's exact address, "Google News"
// for any Google News feed (any query), else "Custom". A guide's feed is "Custom" too.
[[nodiscard]] QString newsFeedDisplayName(const QString& feedURL);
