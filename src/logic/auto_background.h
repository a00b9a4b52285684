#pragma once

#include "models/stock_media.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The decisions of the automatic background (travel mode) and of the background folder's clean-up, as
// pure functions over their inputs. Random choices go through a RandomSource so tests can fix them.

// A uniform integer source.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniform integer from 0 to `bound` - 1; `bound` > 0.
    virtual int below(int bound) = 0;

    // The system's random source, unless replaced (tests install seeded ones).
    static RandomSource& shared();
    static void setShared(RandomSource* source);
};

// One look of the travel settings: what `travelTastes` holds and the catalogue calls a taste.
struct TravelTaste {
    QString id;
    QString label;  // chosen when the table is first built
    QString keyword;
};

// The ten looks in table order; built once, in the interface language of that moment.
[[nodiscard]] const QList<TravelTaste>& travelTasteOptions();

// "morning" (5-9), "day" (10-15), "evening" (16-18) or "night" by the hour in the application time zone.
[[nodiscard]] QString timeOfDayBucket(const QDateTime& moment);

struct TastePick {
    QString look;  // "default" when none is chosen
    QStringList tags;
    bool operator==(const TastePick&) const = default;
};

// The look for a refresh: 4 in 10 among the chosen looks the user liked (when there are any), else among
// the chosen looks, else "default"; the tags are the bucket, then the look when one was chosen.
[[nodiscard]] TastePick pickTravelTaste(const QString& bucket, const QStringList& travelTastes,
                                        const QStringList& likedTags, RandomSource& random);

// Whether a refresh fetches: forced, no background set, another bucket, or an hour since the last one.
[[nodiscard]] bool autoBackgroundDue(bool force, bool hasBackground, const QString& bucket,
                                     const QString& lastBucket, const QDateTime& lastRefresh,
                                     const QDateTime& now);

// The first entry for the bucket and look, else for the bucket and "default".
[[nodiscard]] std::optional<BackgroundCatalog::Entry> catalogEntryFor(const BackgroundCatalog& catalog,
                                                                      const QString& bucket,
                                                                      const QString& look);

// At most three videos to try, shuffled: those at most 1920 pixels wide, or all when none is.
[[nodiscard]] QList<StockVideo> videoCandidates(const QList<StockVideo>& videos, RandomSource& random);

// "image": images only; "video": videos first; anything else: a fair coin.
[[nodiscard]] bool triesVideoFirst(const QString& travelModeMode, RandomSource& random);

// A file of the backgrounds folder as the clean-up sees it.
struct BackgroundFileRecord {
    QString name;
    QDateTime date;  // the modification time; the distant past when unknown
    qint64 size = 0;
    bool operator==(const BackgroundFileRecord&) const = default;
};

// Whether the clean-up may delete a file of this name: "auto-" anything, or a "bg-" video.
[[nodiscard]] bool isCleanupCandidate(const QString& name);

// The records to delete: newest first, each kept while fewer than `maxFiles` are kept and the kept bytes
// stay within `maxTotalBytes`; a record that does not fit does not stop the walk. Protected names are
// never deleted (nor counted).
[[nodiscard]] QList<BackgroundFileRecord> backgroundFilesToDelete(QList<BackgroundFileRecord> records,
                                                                  const QStringList& protectedNames,
                                                                  int maxFiles, qint64 maxTotalBytes);

// A stored background name that may name a file of the folder: not empty, no "/" and no "..".
[[nodiscard]] bool isSafeBackgroundName(const QString& name);
