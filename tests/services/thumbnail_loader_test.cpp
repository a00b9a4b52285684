// Thumbnails from the web: what gives a picture and what gives nothing, what the memory cache keeps and
// drops, and decoding at a bounded size the right way up.
#include "services/thumbnail_loader.h"

#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/jpeg_bytes.h"
#include "support/png_bytes.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace thumbnail_loader_test {

namespace {

// Waits for the load to end and gives nothing if it failed. The bound of 640 is larger than most
// of the test pictures, so tests that leave it out get those at their own size.
std::optional<QImage> load(ThumbnailLoader& loader, const QString& address, int maxPixel = 640) {
    return awaitTask(loader.load(QUrl(address), maxPixel));
}

// Red on the left half, blue on the right, as stored.
QImage twoHalves(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    // The right half takes what the division leaves, so that an odd width is covered too: at width
    // 5, two columns are red and three blue.
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), Qt::blue);
    return image;
}

// A PNG that does not compress: some kilobytes of body.
QByteArray noisePng() {
    // A fixed seed gives the same picture on every run, so the size of the body does not vary
    // between tests.
    std::mt19937 random(24);
    QImage noise(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Random colour with the alpha byte forced to opaque. That makes 64 × 64 × 3 = 12,288
            // bytes of noise, which PNG can hardly shrink.
            noise.setPixel(x, y, QRgb(random()) | 0xFF000000u);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG");
    return bytes;
}

// The margins are wide because JPEG is lossy and scaling blends neighbouring pixels, so an exact
// red is not to be expected.
bool isReddish(QColor color) {
    return color.red() > 200 && color.blue() < 60;
}
bool isBluish(QColor color) {
    return color.blue() > 200 && color.red() < 60;
}

TEST(ThumbnailLoader, GivesAPictureOnlyForAGoodImageAnswer) {
    FakeHttpServer server;
    // The same good PNG is also sent with 404 and 500, so that those two cases can fail only by
    // their status.
    const QByteArray png = pngBytes(Qt::green, QSize(30, 20));
    struct Answer {
        const char* path;
        ScriptedResponse response;
        bool picture;
    };
    const Answer answers[] = {
        {"/png", {200, png, "image/png"}, true},
        {"/missing", {404, png, "image/png"}, false},
        {"/broken", {500, png, "image/png"}, false},
        {"/text", {200, "<html>not a picture</html>", "text/html"}, false},
        // The headers are well under a kilobyte: the connection closes inside the body.
        {"/cut",
         {.status = 200, .body = noisePng(), .contentType = "image/png", .cutOffAfterBytes = 2000},
         false},
    };
    for (const Answer& answer : answers) {
        server.on("GET", QString::fromLatin1(answer.path), answer.response);
    }
    // One loader serves all the cases, so the count at the end covers every failure as well as the
    // one success.
    ThumbnailLoader loader;
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.path);
        const std::optional<QImage> image = load(loader, server.url(QString::fromLatin1(answer.path)));
        ASSERT_EQ(image.has_value(), answer.picture);
        if (image) {
            EXPECT_EQ(image->size(), QSize(30, 20)) << "a small picture is never enlarged";
            EXPECT_EQ(image->pixelColor(5, 5), QColor(Qt::green));
        }
    }
    EXPECT_EQ(loader.cache().count(), 1) << "no failure is kept";
}

TEST(ThumbnailLoader, CachesByAddressAndSizeButNeverAFailure) {
    FakeHttpServer server;
    server.on("GET", QStringLiteral("/photo"), {200, pngBytes(Qt::red, QSize(100, 50)), "image/png"});
    server.on("GET", QStringLiteral("/flaky"), {500, {}, "text/plain"});
    ThumbnailLoader loader;
    const QString photo = server.url(QStringLiteral("/photo"));

    // The longer side is brought to the bound and the other follows: 100 by 50 at 40 gives 40 by
    // 20, and at 80 it gives 80 by 40.
    ASSERT_EQ(load(loader, photo, 40)->size(), QSize(40, 20));
    ASSERT_EQ(load(loader, photo, 40)->size(), QSize(40, 20));
    EXPECT_EQ(server.requestsTo("GET", QStringLiteral("/photo")).size(), 1) << "the second was a cache hit";
    EXPECT_EQ(load(loader, photo, 80)->size(), QSize(80, 40));
    EXPECT_EQ(server.requestsTo("GET", QStringLiteral("/photo")).size(), 2) << "another size is fetched";
    // The key is the address, a bar and the bound asked for, which is why one picture at two sizes
    // takes two entries and two requests.
    EXPECT_TRUE(loader.cache().contains(photo + QStringLiteral("|40")));

    const QString flaky = server.url(QStringLiteral("/flaky"));
    EXPECT_FALSE(load(loader, flaky));
    // The same address now answers with a picture. A remembered failure would hide this from the
    // second load.
    server.on("GET", QStringLiteral("/flaky"), {200, pngBytes(Qt::blue), "image/png"});
    EXPECT_TRUE(load(loader, flaky)) << "the failure was not remembered";
    EXPECT_EQ(server.requestsTo("GET", QStringLiteral("/flaky")).size(), 2);
}

TEST(ThumbnailLoader, ReadsOnlyWebAddresses) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("local.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A valid picture, so that reading the file would succeed if the loader tried; the data
    // address below holds a good one as well.
    file.write(pngBytes(Qt::red));
    file.close();
    ThumbnailLoader loader;

    for (const QUrl& address :
         {QUrl::fromLocalFile(path), QUrl(QStringLiteral("qrc:/symbols/plus.svg")),
          QUrl(QStringLiteral("data:image/png;base64,") + pngBytes(Qt::red).toBase64())}) {
        // Shortened, since a data address contains the whole encoded picture.
        SCOPED_TRACE(address.toString().left(40).toStdString());
        EXPECT_FALSE(awaitTask(loader.load(address, 64)));
    }
    EXPECT_EQ(loader.cache().count(), 0);
}

TEST(ThumbnailLoader, StopsAnOversizedBody) {
    FakeHttpServer server;
    const QByteArray big = noisePng();
    // Makes sure that the body really is over the limit set below; otherwise the test would prove
    // nothing.
    ASSERT_GT(big.size(), 4000);
    server.on("GET", QStringLiteral("/big"), {200, big, "image/png"});
    ThumbnailLoader loader;
    loader.setMaxBodyBytes(4000);

    EXPECT_FALSE(load(loader, server.url(QStringLiteral("/big"))));
    EXPECT_EQ(loader.cache().count(), 0);
    // Raised to exactly the size of the body: the limit is inclusive, and the earlier failure does
    // not stand in the way of a second try.
    loader.setMaxBodyBytes(big.size());
    EXPECT_TRUE(load(loader, server.url(QStringLiteral("/big")))) << "a body at the limit is read";
}

TEST(ThumbnailLoader, TheSixtyFirstPictureDropsTheLeastRecentlyUsed) {
    FakeHttpServer server;
    const QByteArray png = pngBytes(Qt::gray);
    // Answers every path with the same picture, so that each number in the address makes a
    // separate cache entry.
    server.setHandler([&png](const RecordedRequest&) -> std::optional<ScriptedResponse> {
        return ScriptedResponse{200, png, "image/png"};
    });
    ThumbnailLoader loader;
    const auto address = [&server](int n) { return server.url(QStringLiteral("/p/%1").arg(n)); };
    // Fills the cache to its limit of 60, with number 0 the oldest.
    for (int n = 0; n < 60; ++n) {
        ASSERT_TRUE(load(loader, address(n), 16));
    }
    ASSERT_TRUE(load(loader, address(0), 16)) << "a hit makes the first the most recently used";
    // The 61st picture has to push one out. The hit just before moved number 0 to the front, so
    // number 1 is now the oldest and goes.
    ASSERT_TRUE(load(loader, address(60), 16));

    EXPECT_EQ(loader.cache().count(), 60);
    EXPECT_TRUE(loader.cache().contains(ThumbnailLoader::cacheKey(QUrl(address(0)), 16)));
    EXPECT_FALSE(loader.cache().contains(ThumbnailLoader::cacheKey(QUrl(address(1)), 16)));
    // Sixty loads and the last one; the hit on number 0 sent nothing.
    EXPECT_EQ(server.requests().size(), 61);
}

TEST(ThumbnailCache, TheCostLimitDropsTheOldest) {
    ThumbnailCache cache(ThumbnailLoader::kCountLimit, ThumbnailLoader::kCostLimit);
    // Only the dimensions matter here: a picture costs its bytes in memory, 1200 × 800 × 4 =
    // 3,840,000.
    const QImage photo(1200, 800, QImage::Format_RGB32);
    EXPECT_EQ(ThumbnailCache::costOf(photo), 3'840'000);
    for (int n = 0; n < 8; ++n) {
        cache.insert(QString::number(n), photo);
    }
    EXPECT_EQ(cache.count(), 8);
    // Eight pictures cost 30,720,000 and a ninth would make 34,560,000, so the oldest, "0", leaves
    // and the count stays at eight.
    cache.insert(QStringLiteral("8"), photo);
    EXPECT_EQ(cache.count(), 8) << "nine would pass 33,554,432";
    EXPECT_FALSE(cache.contains(QStringLiteral("0")));
    EXPECT_EQ(cache.totalCost(), 8 * 3'840'000);

    // The same key again with 10 × 10 × 4 = 400 bytes: the old cost has to be taken off before the
    // new one is added, or the total would drift upwards.
    cache.insert(QStringLiteral("8"), QImage(10, 10, QImage::Format_RGB32));
    EXPECT_EQ(cache.totalCost(), 7 * 3'840'000 + 400) << "a replaced entry gives its cost back";
    // Costs 3000 × 3000 × 4 = 36,000,000, more than the whole budget. It is turned away without
    // emptying the cache to make room, as the unchanged count shows.
    cache.insert(QStringLiteral("huge"), QImage(3000, 3000, QImage::Format_RGB32));
    EXPECT_FALSE(cache.contains(QStringLiteral("huge"))) << "one picture above the whole budget is not kept";
    EXPECT_EQ(cache.count(), 8);
}

TEST(ThumbnailLoader, DownsamplesTheLongerSideUpright) {
    const QByteArray rotated = jpegWithOrientation(twoHalves(QSize(400, 200)), 6);
    // Stored 400 by 200; orientation 6 turns it a quarter clockwise, so its left half is on top.
    const std::optional<QImage> image = ThumbnailLoader::downsample(rotated, 100);
    ASSERT_TRUE(image);
    // Turned upright the picture is 200 by 400; bringing the longer side to 100 divides both by
    // four.
    EXPECT_EQ(image->size(), QSize(50, 100));
    // Both samples lie well away from the border between the colours at row 50, where scaling
    // blends them.
    EXPECT_TRUE(isReddish(image->pixelColor(25, 10))) << image->pixelColor(25, 10).name().toStdString();
    EXPECT_TRUE(isBluish(image->pixelColor(25, 90))) << image->pixelColor(25, 90).name().toStdString();

    // A narrow picture keeps its proportions: 300 × 640 / 3000 = 64. The next one is already
    // within the bound and stays as it is.
    EXPECT_EQ(ThumbnailLoader::downsample(pngBytes(Qt::red, QSize(300, 3000)), 640)->size(), QSize(64, 640));
    EXPECT_EQ(ThumbnailLoader::downsample(pngBytes(Qt::red, QSize(20, 10)), 640)->size(), QSize(20, 10));
    // Begins with a known image signature but has no picture behind it, so the decoder has to fail
    // rather than the recognition of the format.
    EXPECT_FALSE(ThumbnailLoader::downsample(QByteArrayLiteral("GIF89a but not really"), 640));
    EXPECT_FALSE(ThumbnailLoader::downsample({}, 640));
}

// The same turn as above, but through the whole path of request, body and decoding. At 40 by 80
// upright the picture is within 400, so its size changes only by the rotation.
TEST(ThumbnailLoader, LoadsAPhotographUpright) {
    FakeHttpServer server;
    server.on("GET", QStringLiteral("/camera.jpg"),
              {200, jpegWithOrientation(twoHalves(QSize(80, 40)), 6), "image/jpeg"});
    ThumbnailLoader loader;

    const std::optional<QImage> image = load(loader, server.url(QStringLiteral("/camera.jpg")), 400);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(40, 80));
    EXPECT_TRUE(isReddish(image->pixelColor(20, 5)));
    EXPECT_TRUE(isBluish(image->pixelColor(20, 75)));
}

}  // namespace

}  // namespace thumbnail_loader_test
