// The decisions of the automatic background: buckets by the hour, the choice of a look, when a refresh
// fetches, which catalogue entry and videos are used, and which fetched files the clean-up deletes.
#include "logic/auto_background.h"

#include "support/locale_scopes.h"
#include "support/scripted_random.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace auto_background_test {

namespace {

// The cases sit on both sides of each boundary: morning starts at 5:00, day at 10:00, evening at
// 16:00 and night at 19:00, running past midnight to 4:59.
TEST(AutoBackground, BucketsFollowTheHourInTheApplicationZone) {
    const ApplicationTimeZone tokyo(QStringLiteral("Asia/Tokyo"));
    struct Case {
        int hour;
        int minute;
        const char* bucket;
    };
    const Case cases[] = {{4, 59, "night"},  {5, 0, "morning"},  {9, 59, "morning"},  {10, 0, "day"},
                          {15, 59, "day"},   {16, 0, "evening"}, {18, 59, "evening"}, {19, 0, "night"},
                          {23, 59, "night"}, {0, 0, "night"}};
    for (const Case& c : cases) {
        // Passed in UTC so that the function has to convert: 10:00 in Tokyo is 01:00 UTC, which
        // would fall into "night" if the hour were read directly.
        const QDateTime moment(QDate(2026, 4, 15), QTime(c.hour, c.minute), QTimeZone("Asia/Tokyo"));
        EXPECT_EQ(timeOfDayBucket(moment.toUTC()), QString::fromLatin1(c.bucket))
            << c.hour << ":" << c.minute;
    }
}

// The first draw, from ten values, chooses the pool: 0 to 3 means the liked looks, the rest means
// every chosen look. The second draw is an index into that pool, and the recorded bounds prove its
// size.
TEST(AutoBackground, LookIsChosenAmongLikedLooksFourTimesInTen) {
    const QStringList tastes{"mountain", "ocean", "city"};
    // Likes can also hold a bucket such as "night", which is no look and must not enter the pool.
    // The order differs from the chosen looks on purpose: index 1 would be "mountain" if this
    // list's order were followed.
    const QStringList liked{"night", "city", "mountain"};

    ScriptedRandom lean{3, 1};  // 3 <= 3: among the liked looks (mountain, city, in travelTastes order)
    EXPECT_EQ(pickTravelTaste("night", tastes, liked, lean), (TastePick{"city", {"night", "city"}}));
    EXPECT_EQ(lean.bounds, (std::vector<int>{10, 2}));

    ScriptedRandom wide{4, 1};  // 4: among all chosen looks
    EXPECT_EQ(pickTravelTaste("day", tastes, liked, wide), (TastePick{"ocean", {"day", "ocean"}}));
    EXPECT_EQ(wide.bounds, (std::vector<int>{10, 3}));

    ScriptedRandom noneLiked{2};  // no liked look: no coin is thrown
    EXPECT_EQ(pickTravelTaste("day", tastes, {}, noneLiked), (TastePick{"city", {"day", "city"}}));

    // Without any chosen look the result is "default", no number is needed, and the tags hold just
    // the bucket.
    ScriptedRandom none{};
    EXPECT_EQ(pickTravelTaste("evening", {}, liked, none), (TastePick{"default", {"evening"}}));
}

TEST(AutoBackground, RefreshFetchesWhenForcedEmptyInANewBucketOrAfterAnHour) {
    const QDateTime now(QDate(2026, 4, 15), QTime(3, 0), Qt::UTC);
    struct Case {
        const char* name;
        bool force;
        bool hasBackground;
        const char* lastBucket;
        qint64 secondsAgo;
        bool due;
    };
    // The first row is the baseline that needs no fetch. The others each give one reason to fetch,
    // and apart from the hour limit they do so after just 10 seconds. The limit is inclusive: 3599
    // seconds is too early, 3600 is due.
    const Case cases[] = {
        {"recent, same bucket", false, true, "day", 3599, false},
        {"an hour ago", false, true, "day", 3600, true},
        {"forced", true, true, "day", 10, true},
        {"no background", false, false, "day", 10, true},
        {"new bucket", false, true, "morning", 10, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            autoBackgroundDue(c.force, c.hasBackground, "day", c.lastBucket, now.addSecs(-c.secondsAgo), now),
            c.due)
            << c.name;
    }
}

TEST(AutoBackground, EntryFallsBackToTheBucketsDefaultAndVideosPreferFullHd) {
    const auto video = [](const char* id, qint64 width) { return StockVideo{id, "", "", "", width, 0, 10}; };
    const BackgroundCatalog catalog{
        "u",
        {{"day", "default", "q", {}, {video("d1", 1280)}},
         {"night", "ocean", "q", {}, {}},
         {"day",
          "ocean",
          "q",
          {},
          {video("a", 3840), video("b", 1920), video("c", 1280), video("d", 640), video("e", 2560)}}}};
    // The lookup tries bucket and look first, then the "default" look of the same bucket. It does
    // not borrow from other buckets, so "evening" gives nothing although "ocean" exists for two
    // others.
    EXPECT_EQ(catalogEntryFor(catalog, "day", "ocean")->taste, "ocean");
    EXPECT_EQ(catalogEntryFor(catalog, "day", "forest")->taste, "default");
    EXPECT_EQ(catalogEntryFor(catalog, "evening", "ocean"), std::nullopt);

    // With both draws 0 the shuffle first swaps the last item with the first, giving d, c, b, and
    // then the middle one with the first, giving c, d, b. The 3840 and 2560 videos are left out
    // because narrower ones exist.
    ScriptedRandom shuffle{0, 0};  // Fisher-Yates over b, c, d
    const QList<StockVideo> candidates = videoCandidates(catalog.entries.at(2).videos, shuffle);
    QStringList ids;
    for (const StockVideo& candidate : candidates) {
        ids.append(candidate.id);
    }
    EXPECT_EQ(ids, (QStringList{"c", "d", "b"}));

    ScriptedRandom wideOnly{0};
    const QList<StockVideo> wide = videoCandidates({video("a", 3840), video("e", 2560)}, wideOnly);
    EXPECT_EQ(wide.size(), 2) << "all videos wider than 1920 pixels still count";

    // "image" and "video" settle the question by themselves. With "both" the draw decides, and 1
    // means that pictures go first.
    ScriptedRandom coin{1};
    EXPECT_FALSE(triesVideoFirst("image", coin));
    EXPECT_TRUE(triesVideoFirst("video", coin));
    EXPECT_FALSE(triesVideoFirst("both", coin));
}

// Files are taken from newest to oldest and kept while both the count and the total size allow it.
// The names to delete come back in that same order, newest first.
TEST(AutoBackground, CleanUpKeepsTheNewestThatFitAndNeverProtectedOrOwnPictures) {
    const QDateTime t0(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    constexpr qint64 MiB = 1048576;
    const auto file = [&t0](const char* name, int minutes, qint64 size) {
        return BackgroundFileRecord{name, t0.addSecs(minutes * 60), size};
    };
    const auto names = [](const QList<BackgroundFileRecord>& records) {
        QStringList list;
        for (const BackgroundFileRecord& record : records) {
            list.append(record.name);
        }
        return list;
    };
    struct Case {
        const char* name;
        QList<BackgroundFileRecord> files;
        QStringList protectedNames;
        int maxFiles;
        qint64 maxBytes;
        QStringList deleted;
    };
    QList<BackgroundFileRecord> ten;
    for (int i = 0; i < 10; ++i) {
        // The temporary byte array lives until the end of this statement, so the pointer stays
        // valid while the record is built.
        ten.append(file(QStringLiteral("auto-%1.jpg").arg(i).toLatin1().constData(), i, MiB));
    }
    const Case cases[] = {
        {"ten files: the two oldest go", ten, {}, 8, 600 * MiB, {"auto-1.jpg", "auto-0.jpg"}},
        {"a huge newest file goes, older ones stay while they fit",
         {file("auto-old.jpg", 1, 300 * MiB), file("auto-huge.mp4", 9, 700 * MiB),
          file("auto-mid.mp4", 5, 200 * MiB), file("auto-older.jpg", 0, 200 * MiB)},
         {},
         8,
         600 * MiB,
         {"auto-huge.mp4", "auto-older.jpg"}},
        {"protected and own pictures stay, bg- videos do not",
         {file("auto-cur.jpg", 0, MiB), file("bg-1.png", 0, MiB), file("bg-2.JPG", 0, MiB),
          file("bg-3.MP4", 0, MiB), file("other.mp4", 0, MiB), file("auto-x.jpg", 1, MiB)},
         {"auto-cur.jpg"},
         0,
         0,
         {"auto-x.jpg", "bg-3.MP4"}},
        {"equal dates keep listing order",
         {file("auto-a", 1, MiB), file("auto-b", 1, MiB)},
         {},
         1,
         10 * MiB,
         {"auto-b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(names(backgroundFilesToDelete(c.files, c.protectedNames, c.maxFiles, c.maxBytes)),
                  c.deleted)
            << c.name;
    }
}

TEST(AutoBackground, StoredNamesWithPathsCountAsNone) {
    // Empty names, names with a slash and names with two dots in a row are refused; "a..b" shows
    // that the dots count even inside a name without any slash.
    for (const char* name : {"", "../secret.jpg", "sub/auto-1.jpg", "/etc/passwd", "a..b", ".."}) {
        EXPECT_FALSE(isSafeBackgroundName(QString::fromLatin1(name))) << name;
    }
    EXPECT_TRUE(isSafeBackgroundName("bg-1700000000.png"));
}

}  // namespace

}  // namespace auto_background_test
