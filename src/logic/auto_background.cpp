/*
 * Decides when a background is due, which look and media it gets, and which stored files to
 * remove. The bucket text from timeOfDayBucket() is the common key: the due test compares it, the
 * taste pick puts it first in the tags and the catalogue lookup matches it. The look from the
 * taste pick is the second key of that lookup. Functions that choose at random draw from the
 * source passed to them, so the number and order of their draws matter to a seeded source.
 */
#include "logic/auto_background.h"

#include "foundation/app_time_zone.h"
#include "foundation/per_language.h"
#include "foundation/text_chooser.h"

#include <QRandomGenerator>
#include <QTimeZone>

#include <algorithm>
#include <atomic>

namespace {

class SystemRandomSource final : public RandomSource {
public:
    int below(int bound) override { return static_cast<int>(QRandomGenerator::global()->bounded(bound)); }
};

// Not owned: whoever installs a source keeps it alive while it is in use. Null means the system
// source.
std::atomic<RandomSource*> s_randomReplacement{nullptr};

constexpr qint64 kSameBucketSeconds = 3600;
constexpr qint64 kWidestPreferredVideo = 1920;
constexpr int kVideoAttempts = 3;

}  // namespace

RandomSource& RandomSource::shared() {
    // Loaded once, so the pointer tested is the one returned even if another thread replaces it in
    // between.
    if (RandomSource* replaced = s_randomReplacement.load()) {
        return *replaced;
    }
    static SystemRandomSource system;
    return system;
}

void RandomSource::setShared(RandomSource* source) {
    s_randomReplacement.store(source);
}

namespace {

// The ids are what pickTravelTaste() returns as the look when the travel settings hold them, so
// changing one breaks the match with stored choices and catalogue tastes.
QList<TravelTaste> makeTravelTasteOptions() {
    return {
        {QStringLiteral("mountain"), L(QStringLiteral("山"), QStringLiteral("Mountains")),
         QStringLiteral("mountains")},
        {QStringLiteral("ocean"), L(QStringLiteral("海"), QStringLiteral("Sea")),
         QStringLiteral("ocean sea waves")},
        {QStringLiteral("city"), L(QStringLiteral("街・都会"), QStringLiteral("City")),
         QStringLiteral("city skyline street")},
        {QStringLiteral("forest"), L(QStringLiteral("森"), QStringLiteral("Forest")),
         QStringLiteral("forest woods")},
        {QStringLiteral("sky"), L(QStringLiteral("空・雲"), QStringLiteral("Sky and clouds")),
         QStringLiteral("sky clouds")},
        {QStringLiteral("flower"), L(QStringLiteral("花"), QStringLiteral("Flowers")),
         QStringLiteral("flowers garden")},
        {QStringLiteral("water"), L(QStringLiteral("湖・川・滝"), QStringLiteral("Lakes and rivers")),
         QStringLiteral("lake river waterfall")},
        {QStringLiteral("nightsky"),
         L(QStringLiteral("星空・夜景"), QStringLiteral("Night sky and city lights")),
         QStringLiteral("stars galaxy")},
        {QStringLiteral("snow"), L(QStringLiteral("雪・冬"), QStringLiteral("Snow and winter")),
         QStringLiteral("snow winter")},
        {QStringLiteral("nature"), L(QStringLiteral("自然・田園"), QStringLiteral("Countryside")),
         QStringLiteral("nature countryside fields")},
    };
}

}  // namespace

const QList<TravelTaste>& travelTasteOptions() {
    static PerLanguage<QList<TravelTaste>> options(makeTravelTasteOptions);
    return options.current();
}

QString timeOfDayBucket(const QDateTime& moment) {
    // The hour is taken after conversion, so the same instant can fall in different buckets in
    // different zones. Night is what remains, 19 to 4, and so spans midnight.
    const int hour = moment.toTimeZone(appTimeZone()).time().hour();
    if (hour >= 5 && hour <= 9) {
        return QStringLiteral("morning");
    }
    if (hour >= 10 && hour <= 15) {
        return QStringLiteral("day");
    }
    if (hour >= 16 && hour <= 18) {
        return QStringLiteral("evening");
    }
    return QStringLiteral("night");
}

TastePick pickTravelTaste(const QString& bucket, const QStringList& travelTastes,
                          const QStringList& likedTags, RandomSource& random) {
    // Only likes that are still among the chosen looks count; a liked tag such as a bucket name
    // drops out here.
    QStringList liked;
    for (const QString& taste : travelTastes) {
        if (likedTags.contains(taste)) {
            liked.append(taste);
        }
    }
    QString look;
    // Draws 0 to 3 of 0 to 9 give the 4 in 10. With no liked look the first test fails and no
    // number is drawn. For the looks ocean and snow with snow liked, snow comes up with 0.4 + 0.6
    // × 0.5 = 0.7, since the other branch still includes liked looks.
    if (!liked.isEmpty() && random.below(10) <= 3) {
        look = liked.at(random.below(static_cast<int>(liked.size())));
    } else if (!travelTastes.isEmpty()) {
        look = travelTastes.at(random.below(static_cast<int>(travelTastes.size())));
    } else {
        // "default" is left out of the tags, so they name only a look that was really chosen.
        return {QStringLiteral("default"), {bucket}};
    }
    return {look, {bucket, look}};
}

bool autoBackgroundDue(bool force, bool hasBackground, const QString& bucket, const QString& lastBucket,
                       const QDateTime& lastRefresh, const QDateTime& now) {
    // The hour is inclusive: 3600 seconds is due, 3599 is not. A last refresh later than `now`
    // gives a negative span and is not due by this test.
    return force || !hasBackground || bucket != lastBucket || !lastRefresh.isValid() ||
           lastRefresh.secsTo(now) >= kSameBucketSeconds;
}

std::optional<BackgroundCatalog::Entry> catalogEntryFor(const BackgroundCatalog& catalog,
                                                        const QString& bucket, const QString& look) {
    // The taste is the outer loop, so an entry for the look wins even when a "default" entry
    // stands before it in the catalogue.
    for (const QString& taste : {look, QStringLiteral("default")}) {
        for (const BackgroundCatalog::Entry& entry : catalog.entries) {
            if (entry.bucket == bucket && entry.taste == taste) {
                return entry;
            }
        }
    }
    return std::nullopt;
}

QList<StockVideo> videoCandidates(const QList<StockVideo>& videos, RandomSource& random) {
    QList<StockVideo> candidates;
    for (const StockVideo& video : videos) {
        if (video.width <= kWidestPreferredVideo) {
            candidates.append(video);
        }
    }
    if (candidates.isEmpty()) {
        candidates = videos;
    }
    // Fisher-Yates shuffle: position i swaps with one of 0 to i, itself included, which makes all
    // orders equally likely. Three candidates take two draws, below(3) and below(2). It runs over
    // the whole list before the cut, so each candidate can be among those returned.
    for (qsizetype i = candidates.size() - 1; i > 0; --i) {
        candidates.swapItemsAt(i, random.below(static_cast<int>(i + 1)));
    }
    return candidates.mid(0, kVideoAttempts);
}

bool triesVideoFirst(const QString& travelModeMode, RandomSource& random) {
    if (travelModeMode == QLatin1String("image")) {
        return false;
    }
    if (travelModeMode == QLatin1String("video")) {
        return true;
    }
    return random.below(2) == 0;
}

bool isCleanupCandidate(const QString& name) {
    // The prefixes are case-sensitive, the extension is not: "bg-1.MP4" qualifies, "BG-1.mp4" does
    // not.
    return name.startsWith(QLatin1String("auto-")) ||
           (name.startsWith(QLatin1String("bg-")) && name.toLower().endsWith(QLatin1String(".mp4")));
}

QList<BackgroundFileRecord> backgroundFilesToDelete(QList<BackgroundFileRecord> records,
                                                    const QStringList& protectedNames, int maxFiles,
                                                    qint64 maxTotalBytes) {
    records.removeIf([&protectedNames](const BackgroundFileRecord& record) {
        return protectedNames.contains(record.name) || !isCleanupCandidate(record.name);
    });
    // Sorts the function's own copy; files of equal date keep the caller's order.
    std::stable_sort(
        records.begin(), records.end(),
        [](const BackgroundFileRecord& a, const BackgroundFileRecord& b) { return a.date > b.date; });
    QList<BackgroundFileRecord> doomed;
    int keptCount = 0;
    qint64 keptBytes = 0;
    for (const BackgroundFileRecord& record : records) {
        // With limits of 3 files and 100 bytes, sizes 60, 50, 30 from newest to oldest keep 60,
        // doom 50 (110 in all) and keep 30 (90 in all).
        if (keptCount < maxFiles && keptBytes + record.size <= maxTotalBytes) {
            ++keptCount;
            keptBytes += record.size;
        } else {
            doomed.append(record);
        }
    }
    return doomed;
}

bool isSafeBackgroundName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1String(".."));
}
