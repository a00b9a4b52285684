/*
 * Builds the default Google News address from a locale, holds the built-in feeds and the guides
 * for feeds added by hand, and turns a feed address back into a display name. The naming goes
 * through the same preset table and the same endpoint as the rest, so an address from either is
 * recognised. The presets are one fixed table, while the guides carry translated texts and are
 * looked up for the current language on each call.
 */
#include "logic/news_catalog.h"

#include "foundation/per_language.h"
#include "foundation/text_chooser.h"

// Language and region fall back separately: German in Austria gives "?hl=de&gl=AT&ceid=AT:de", and
// a locale with neither gives "?hl=en&gl=US&ceid=US:en".
QString defaultNewsFeedURL(const QLocale& locale) {
    // The C locale counts as naming no language, so that it reaches the "en" fallback below.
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

namespace NewsCatalog {

namespace {

// No slash at the end: the paths joined to these hosts bring their own.
const QString kYahooHost = QStringLiteral("https://news.yahoo.co.jp");
const QString kAlJazeeraHost = QStringLiteral("https://www.aljazeera.com");

}  // namespace

// Built at the first call and kept for the life of the program, so the reference stays valid.
// newsFeedDisplayName compares these addresses exactly; after a change here, the former address is
// shown as "Custom".
const QList<Feed>& presets() {
    static const QList<Feed> table{
        {QStringLiteral("BBC News (World)"), QStringLiteral("https://feeds.bbci.co.uk/news/world/rss.xml")},
        {QStringLiteral("The Guardian (World)"), QStringLiteral("https://www.theguardian.com/world/rss")},
        {QStringLiteral("The New York Times (World)"),
         QStringLiteral("https://rss.nytimes.com/services/xml/rss/nyt/World.xml")},
        {QStringLiteral("CNN (Top Stories)"), QStringLiteral("http://rss.cnn.com/rss/edition.rss")},
        {QStringLiteral("NPR News"), QStringLiteral("https://feeds.npr.org/1001/rss.xml")},
        {QStringLiteral("TechCrunch"), QStringLiteral("https://techcrunch.com/feed/")},
    };
    return table;
}

// The keys are plain literals and only the texts go through L, so a key found under one interface
// language finds the same guide under another.
QList<FeedGuide> buildFeedGuides() {
    const auto yahoo = [](const QString& path) { return kYahooHost + path; };
    return {
        FeedGuide{
            QStringLiteral("guide:yahoo"),
            L(QStringLiteral("Yahoo!ニュース（自分で追加）"),
              QStringLiteral("Yahoo! News (add it yourself)")),
            L(QStringLiteral(
                  "Yahoo!ニュースのRSSは「個人利用のみ」で、アプリへの同梱はできません。ご自身の個人利用と"
                  "して、下のURLを『カスタムRSSのURL』に貼り付けて追加してください。"),
              QStringLiteral(
                  "The Yahoo! News feeds are for personal use only and cannot ship inside an app. For "
                  "your own personal use, paste one of the URLs below into “Custom RSS URL”.")),
            yahoo(QStringLiteral("/rss")),
            {
                {L(QStringLiteral("主要"), QStringLiteral("Top stories")),
                 yahoo(QStringLiteral("/rss/topics/top-picks.xml"))},
                {L(QStringLiteral("国内"), QStringLiteral("Japan")),
                 yahoo(QStringLiteral("/rss/topics/domestic.xml"))},
                {L(QStringLiteral("経済"), QStringLiteral("Business")),
                 yahoo(QStringLiteral("/rss/topics/business.xml"))},
                {L(QStringLiteral("国際"), QStringLiteral("World")),
                 yahoo(QStringLiteral("/rss/topics/world.xml"))},
                {L(QStringLiteral("IT・科学"), QStringLiteral("Tech and science")),
                 yahoo(QStringLiteral("/rss/topics/it.xml"))},
                {L(QStringLiteral("スポーツ"), QStringLiteral("Sports")),
                 yahoo(QStringLiteral("/rss/topics/sports.xml"))},
                {L(QStringLiteral("エンタメ"), QStringLiteral("Entertainment")),
                 yahoo(QStringLiteral("/rss/topics/entertainment.xml"))},
            },
        },
        FeedGuide{
            QStringLiteral("guide:aljazeera"),
            L(QStringLiteral("Al Jazeera（自分で追加）"), QStringLiteral("Al Jazeera (add it yourself)")),
            L(QStringLiteral(
                  "Al Jazeera は第三者アプリでの表示を規約で認めていません。ご自身の個人利用として、下の"
                  "URLを『カスタムRSSのURL』に貼り付けて追加してください。"),
              QStringLiteral(
                  "Al Jazeera’s terms do not allow third-party apps to display its feed. For your own "
                  "personal use, paste the URL below into “Custom RSS URL”.")),
            kAlJazeeraHost + QStringLiteral("/xml/rss/"),
            {{QStringLiteral("All News"), kAlJazeeraHost + QStringLiteral("/xml/rss/all.xml")}},
        },
    };
}

const QList<FeedGuide>& feedGuides() {
    // Static, so that the returned reference and the pointers from feedGuide() outlast the call.
    static PerLanguage<QList<FeedGuide>> table(buildFeedGuides);
    return table.current();
}

// The pointer leads into the table behind feedGuides(), which keeps ownership; the caller must not
// delete it.
const FeedGuide* feedGuide(const QString& key) {
    for (const FeedGuide& guide : feedGuides()) {
        if (guide.key == key) {
            return &guide;
        }
    }
    return nullptr;
}

}  // namespace NewsCatalog

// Presets are tried first and must match to the character: a preset's address with an added slash
// or query is no longer that preset.
QString newsFeedDisplayName(const QString& feedURL) {
    for (const NewsCatalog::Feed& preset : NewsCatalog::presets()) {
        if (preset.url == feedURL) {
            return preset.name;
        }
    }
    // Only the beginning is compared, so the address from defaultNewsFeedURL matches whatever its
    // language and region.
    if (feedURL.startsWith(Endpoints::url(kGoogleNewsEndpoint, QStringLiteral("/rss")).toString())) {
        return L(QStringLiteral("Google ニュース"), QStringLiteral("Google News"));
    }
    return L(QStringLiteral("カスタム"), QStringLiteral("Custom"));
}
