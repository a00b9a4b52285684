// Travel mode through the real controller: refreshes against a fake catalogue and media host, entering
// and leaving, refreshes overtaken while they wait, and the start-up checks.
#include "background_fixture.h"
#include "support/patience.h"

namespace travel_mode_test {

namespace {

// Fixture for travel mode: the state and the controller run against a fake catalogue and media
// host, with a clock and random choices that the tests set themselves. A refresh is a coroutine,
// so a test either awaits it to the end or holds its task and changes the state while the download
// is under way. Results are read from the state, the preferences store, the background folder and
// the requests the host recorded.
class TravelModeTest : public BackgroundFixture {
protected:
    void SetUp() override {
        // The day bucket has one entry, the default, with two images and four videos; the night
        // bucket has an "ocean" entry.
        m_catalog = {"2026-04-15",
                     {{"day",
                       "default",
                       "daytime",
                       {stockImage(m_media, "i1"), stockImage(m_media, "i2")},
                       {stockVideo(m_media, "v1"), stockVideo(m_media, "v2"), stockVideo(m_media, "v3"),
                        stockVideo(m_media, "v4")}},
                      {"night", "ocean", "night sea", {stockImage(m_media, "n1")}, {}}}};
        m_media.putCatalog(m_catalog);
        // Only the two day images get content. The videos are listed but not served, so a video
        // download fails until a test adds its bytes.
        m_media.putMedia("/img/i1.jpg", pngBytes(Qt::red));
        m_media.putMedia("/img/i2.jpg", pngBytes(Qt::blue));
    }
    // A state that starts in travel mode, as after a restart.
    void restartInTravelMode(const QString& mode) {
        // Both values are in the store before the new state is made, so it begins with travel mode
        // on instead of being switched into it.
        m_store.setValue("travelModeEnabled", true);
        m_store.setValue("travelModeMode", mode);
        m_state = makeBackgroundState();
    }
    // Counts GET requests since the start of the test, failed and cancelled ones included. The
    // number is never reset, so later checks in a test include the earlier downloads.
    [[nodiscard]] int mediaRequests(const char* prefix) {
        int count = 0;
        for (const RecordedRequest& request : m_media.server().requests()) {
            count += request.method == "GET" && request.path.startsWith(QLatin1String(prefix)) ? 1 : 0;
        }
        return count;
    }

    BackgroundCatalog m_catalog;
};

TEST_F(TravelModeTest, ThreeFailedVideosFallBackToAnImageOfTheSameEntry) {
    restartInTravelMode("video");
    m_state->travelTastes = QStringList{"forest"};  // no forest entry: the bucket's default one
    // Cleared so that the check below sees only an error set by the refresh itself.
    m_state->errorMessage = std::nullopt;

    awaitTask(m_state->refreshAutoBackground(false));

    EXPECT_EQ(mediaRequests("/video/"), 3) << "four videos, three attempts";
    EXPECT_EQ(mediaRequests("/img/"), 1);
    EXPECT_EQ(m_state->errorMessage.value(), std::nullopt) << "failed automatic videos are silent";
    const std::optional<QString> image = m_state->backgroundImagePath.value();
    ASSERT_TRUE(image && image->startsWith("auto-"));
    EXPECT_EQ(m_state->autoBackgroundName.value(), image);
    // The tags are the bucket followed by the user's tastes, even though no entry matched
    // "forest".
    EXPECT_EQ(m_state->currentAutoTags, (QStringList{"day", "forest"}));
    EXPECT_TRUE(m_state->hasAutoBackground.value());
    EXPECT_FALSE(m_state->backgroundLoading.value());
    EXPECT_EQ(m_state->lastAutoBucket, "day");
    EXPECT_EQ(m_store.value("lastAutoBucket"), QVariant("day"));

    // Within the hour and bucket nothing is fetched; after a restart the tags come back as the bucket.
    m_state = makeBackgroundState();
    // Counted after the restart, so the comparison covers only what the second refresh sends, the
    // catalogue included.
    const qsizetype requests = m_media.server().requests().size();
    // 3599 seconds is one short of the hour, the last moment at which an unforced refresh should
    // still do nothing.
    m_clock.advance(3599);
    awaitTask(m_state->refreshAutoBackground(false));
    EXPECT_EQ(m_media.server().requests().size(), requests);
    // "forest" is gone because only the bucket was stored, and the tags are rebuilt from it.
    EXPECT_EQ(m_state->currentAutoTags, QStringList{"day"});
    EXPECT_TRUE(m_state->hasAutoBackground.value());
}

TEST_F(TravelModeTest, FailedPictureKeepsTheTagsOfTheBackgroundOnShow) {
    restartInTravelMode("image");
    awaitTask(m_state->refreshAutoBackground(true));
    const std::optional<QString> shown = m_state->backgroundImagePath.value();
    ASSERT_TRUE(shown.has_value());
    ASSERT_EQ(m_state->currentAutoTags, QStringList{"day"});

    // Both images answer 404, so the refresh fails whichever one is picked.
    for (const char* path : {"/img/i1.jpg", "/img/i2.jpg"}) {
        m_media.server().on("GET", path, ScriptedResponse{404, "gone", "text/plain"});
    }
    m_state->travelTastes = QStringList{"forest"};
    // Moves the clock away from the first refresh; without this, the check of lastAutoRefresh
    // would hold even if the failed try recorded nothing.
    m_clock.advance(60);
    awaitTask(m_state->refreshAutoBackground(true));

    EXPECT_TRUE(m_state->errorMessage.value().has_value());
    EXPECT_EQ(m_state->backgroundImagePath.value(), shown);
    EXPECT_EQ(m_state->currentAutoTags, QStringList{"day"}) << "the tags of the picture still on show";
    EXPECT_EQ(m_state->lastAutoRefresh, m_clock.now()) << "the next unforced try waits for the hour";
    EXPECT_FALSE(m_state->backgroundLoading.value());
    // Liking takes the current tags. Had the failed refresh already replaced them, "forest" would
    // be liked for a picture that was never shown.
    m_state->likeCurrentBackground();
    EXPECT_EQ(m_state->likedBackgroundTags.value(), QStringList{"day"});
}

TEST_F(TravelModeTest, ImageModeNeverTriesAVideoAndVideoModeUsesOne) {
    restartInTravelMode("image");
    awaitTask(m_state->refreshAutoBackground(true));
    EXPECT_EQ(mediaRequests("/video/"), 0);

    // All four videos get content, so the first attempt succeeds whichever is picked, and exactly
    // one video request is expected.
    m_media.putMedia("/video/v2.mp4", mp4Bytes(200));
    m_media.putMedia("/video/v1.mp4", mp4Bytes(200));
    m_media.putMedia("/video/v3.mp4", mp4Bytes(200));
    m_media.putMedia("/video/v4.mp4", mp4Bytes(200));
    m_state->travelModeMode = QStringLiteral("video");
    m_clock.advance(1);
    awaitTask(m_state->refreshAutoBackground(true));
    const std::optional<QString> video = m_state->backgroundVideoPath.value();
    ASSERT_TRUE(video && video->endsWith(".mp4"));
    // The video takes the place of the picture from the first refresh, so the image path is
    // cleared.
    EXPECT_EQ(m_state->backgroundImagePath.value(), std::nullopt);
    EXPECT_EQ(mediaRequests("/video/"), 1);
}

TEST_F(TravelModeTest, EnteringRemembersTheOwnPictureAndLeavingRestoresIt) {
    writeInFolder("bg-own.png", pngBytes(Qt::yellow));
    m_state->backgroundImagePath = QStringLiteral("bg-own.png");
    // The mode is set before travel mode is switched on, because switching it on starts the first
    // refresh.
    m_state->travelModeMode = QStringLiteral("image");

    m_state->travelModeEnabled = true;
    // The user's picture is remembered as soon as the mode is switched on, before any download
    // finishes. The automatic background arrives later, so the test waits for it.
    EXPECT_EQ(m_store.value("preTravelBackgroundImagePath"), QVariant("bg-own.png"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_state->hasAutoBackground.value(); }, kTestPatienceMs));
    // The name is copied now, since leaving changes the path and the file's removal is checked
    // afterwards.
    const QString automatic = *m_state->backgroundImagePath.value();
    EXPECT_TRUE(automatic.startsWith("auto-"));
    EXPECT_TRUE(folderNames().contains(automatic));

    m_state->travelModeEnabled = false;
    // The settings are restored at once, while the fetched file is removed some time later and has
    // to be waited for.
    EXPECT_EQ(m_state->backgroundImagePath.value(), "bg-own.png");
    EXPECT_EQ(m_state->autoBackgroundName.value(), std::nullopt);
    EXPECT_FALSE(m_store.contains("preTravelBackgroundImagePath"));
    EXPECT_FALSE(m_state->hasAutoBackground.value());
    EXPECT_TRUE(m_state->currentAutoTags.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !folderNames().contains(automatic); }, kTestPatienceMs))
        << "leaving prunes every fetched file not in use";
    EXPECT_TRUE(folderNames().contains("bg-own.png"));

    // An automatic background in use is not remembered as the user's own.
    m_state->autoBackgroundName = QStringLiteral("auto-9.jpg");
    m_state->backgroundImagePath = QStringLiteral("auto-9.jpg");
    m_state->enterTravelMode();
    EXPECT_FALSE(m_store.contains("preTravelBackgroundImagePath"));
}

TEST_F(TravelModeTest, RefreshOvertakenWhileItWaitsAppliesNothing) {
    writeInFolder("bg-own.png", pngBytes(Qt::yellow));
    m_state->backgroundImagePath = QStringLiteral("bg-own.png");
    restartInTravelMode("image");
    m_state->enterTravelMode();
    ScriptedResponse slow{200, pngBytes(Qt::red), "image/png"};
    // The delay keeps the download open long enough for the test to change the state in the middle
    // of it.
    slow.delayMs = 400;
    m_media.server().on("GET", "/img/i1.jpg", slow);

    // Travel mode goes off while the picture downloads: the user's picture stays.
    m_random.script({0});
    QCoro::Task<> stale = m_state->refreshAutoBackground(true);
    // Once the host has seen the request, the refresh is waiting for the download. Switching
    // travel mode off earlier would test only the checks made before it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return mediaRequests("/img/") == 1; }, kTestPatienceMs));
    m_state->travelModeEnabled = false;
    awaitTask(std::move(stale));
    EXPECT_EQ(m_state->backgroundImagePath.value(), "bg-own.png");
    EXPECT_EQ(m_state->autoBackgroundName.value(), std::nullopt);
    EXPECT_FALSE(m_state->hasAutoBackground.value());
    EXPECT_EQ(m_state->lastAutoBucket, QString()) << "nothing recorded";

    // Two refreshes: the slower, older one does not cover the newer one's picture.
    restartInTravelMode("image");
    // The older refresh takes choice 0, the slow red i1, and the newer takes choice 1, the blue
    // i2, so the newer one finishes first.
    m_random.script({0, 1});
    QCoro::Task<> older = m_state->refreshAutoBackground(true);
    QCoro::Task<> newer = m_state->refreshAutoBackground(true);
    awaitTask(std::move(newer));
    // Noted before the older refresh is awaited, so that a late change by it would show.
    const std::optional<QString> shown = m_state->backgroundImagePath.value();
    awaitTask(std::move(older));
    EXPECT_EQ(m_state->backgroundImagePath.value(), shown);
    ASSERT_TRUE(shown.has_value());
    // The path alone would not be enough: the clock does not move between the two refreshes, and
    // if both wrote to one file name, the path would stay the same while the content turned red.
    EXPECT_EQ(folderFile(*shown), pngBytes(Qt::blue)) << "the older download has its own file";
    EXPECT_FALSE(m_state->backgroundLoading.value());
}

// On a slow connection the timer's ticks leave the download under way alone; one still unfinished ten
// minutes after it began is cancelled and logged, and a later tick starts afresh.
TEST_F(TravelModeTest, ASlowDownloadRunsAloneAcrossTicksAndIsCancelledAfterTenMinutes) {
    restartInTravelMode("image");
    // Both images arrive in a trickle, so the download stays unfinished whichever one is picked.
    for (const char* path : {"/img/i1.jpg", "/img/i2.jpg"}) {
        m_media.server().on("GET", path, tricklingAnswer(1'000'000, 50, "image/png"));
    }
    // Held, not awaited, since it cannot finish before the ticks below have run.
    QCoro::Task<> slow = m_state->refreshAutoBackground(false);
    ASSERT_TRUE(QTest::qWaitFor([this] { return mediaRequests("/img/") == 1; }, kTestPatienceMs));
    EXPECT_TRUE(m_state->backgroundLoading.value());

    // Each tick of the refresh timer in travel mode asks for a refresh that is not forced.
    const auto tick = [this] {
        m_clock.advance(60);
        awaitTask(m_state->refreshAutoBackground(false));
    };
    // Nine ticks of 60 seconds make 540 seconds, one minute short of the limit, so the download
    // must still be running.
    for (int minute = 1; minute < 10; ++minute) {
        tick();
    }
    EXPECT_EQ(mediaRequests("/img/"), 1) << "no second download beside the first";
    EXPECT_TRUE(m_state->backgroundLoading.value());

    tick();  // ten minutes since the download began
    // The task can be awaited only now: the cancellation lets it end without the rest of the
    // image.
    awaitTask(std::move(slow));
    EXPECT_FALSE(m_state->backgroundLoading.value());
    EXPECT_EQ(m_state->backgroundImagePath.value(), std::nullopt) << "the cancelled download applies nothing";
    EXPECT_TRUE(
        syncLogMessages().contains(QStringLiteral("背景の取得が 10 分たっても終わらないため取り消しました")));

    m_media.putMedia("/img/i1.jpg", pngBytes(Qt::red));
    m_media.putMedia("/img/i2.jpg", pngBytes(Qt::blue));
    // This tick comes only 60 seconds after the cancellation and fetches all the same, so a
    // cancelled refresh does not start the one-hour wait.
    tick();
    // One request is the cancelled download and the other belongs to this tick, so the tick that
    // cancelled did not start a new download itself.
    EXPECT_EQ(mediaRequests("/img/"), 2);
    EXPECT_TRUE(m_state->backgroundImagePath.value().has_value());
}

TEST_F(TravelModeTest, StartUpChecksRunOnceAndDropMissingFiles) {
    // The file really exists, so the later checks for missing files must leave this video in
    // place.
    writeInFolder("auto-5.mp4", mp4Bytes());
    m_store.setValue("travelModeEnabled", true);
    m_store.setValue("backgroundVideoPath", QStringLiteral("auto-5.mp4"));
    m_state = makeBackgroundState();
    // Travel mode is on and the video has no automatic name yet, so the check gives it one.
    m_controller.reconcileTravelModeBackground(*m_state);
    EXPECT_EQ(m_state->autoBackgroundName.value(), "auto-5.mp4") << "adopted as the automatic background";

    // With no automatic name and travel mode off, the state looks like the leftover case at the
    // end of this test, where a first run removes the video. That it stays here shows the check
    // did not run again.
    m_state->autoBackgroundName = std::nullopt;
    m_state->travelModeEnabled = false;
    m_controller.reconcileTravelModeBackground(*m_state);
    EXPECT_EQ(m_state->backgroundVideoPath.value(), "auto-5.mp4") << "runs once per preferences store";

    // No such file was written, so the path must be dropped, and the automatic name with it
    // because it names the same file.
    m_state->backgroundImagePath = QStringLiteral("auto-gone.jpg");
    m_state->autoBackgroundName = QStringLiteral("auto-gone.jpg");
    EXPECT_TRUE(m_controller.dropMissingBackgroundFiles(*m_state));
    EXPECT_EQ(m_state->backgroundImagePath.value(), std::nullopt);
    EXPECT_EQ(m_state->backgroundVideoPath.value(), "auto-5.mp4");
    EXPECT_EQ(m_state->autoBackgroundName.value(), std::nullopt);
    // The result tells whether anything was dropped, so a second run over the cleaned state
    // returns false.
    EXPECT_FALSE(m_controller.dropMissingBackgroundFiles(*m_state));

    // A stale picture beside the automatic video: the video stays the automatic background.
    m_state->autoBackgroundName = QStringLiteral("auto-5.mp4");
    m_state->backgroundImagePath = QStringLiteral("bg-gone.png");
    EXPECT_TRUE(m_controller.dropMissingBackgroundFiles(*m_state));
    EXPECT_EQ(m_state->backgroundImagePath.value(), std::nullopt);
    EXPECT_EQ(m_state->autoBackgroundName.value(), "auto-5.mp4");
    m_state->autoBackgroundName = std::nullopt;

    // The controller is the same but the store is new, so the check runs again: what it has
    // already done is remembered per store. Travel mode is not set in this store and is therefore
    // off. The store is declared before the state that uses it and so outlives it.
    InMemoryPreferencesStore fresh;
    fresh.setValue("backgroundVideoPath", QStringLiteral("auto-5.mp4"));
    AppStateServices withFresh = services();
    withFresh.preferences = &fresh;
    withFresh.backgrounds = &m_controller;
    AppState offline(withFresh);
    m_controller.reconcileTravelModeBackground(offline);
    EXPECT_EQ(offline.backgroundVideoPath.value(), std::nullopt) << "a video left over with travel mode off";
    EXPECT_TRUE(syncLogMessages().contains("トラベルモードOFFのまま残っていた背景動画を外しました"));
}

}  // namespace

}  // namespace travel_mode_test
