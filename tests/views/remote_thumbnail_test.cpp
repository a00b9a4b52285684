// The remote thumbnail: its three looks, and that only its latest load is ever shown, also when an
// older one answers last or the view is gone by then.
#include "views/remote_thumbnail.h"
#include "support/patience.h"

#include "services/thumbnail_loader.h"
#include "support/fake_http_server.h"
#include "support/png_bytes.h"
#include "views/style/busy_indicator.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace remote_thumbnail_test {

namespace {

// Each test points a thumbnail at a local fake server and watches its state and its grabbed pixels
// while the event loop runs. The views load through the shared loader, which the fixture sets to
// its own for the length of one test. Loading starts when a view is shown, and the loader's cache
// tells when a load has ended even if no view takes its result. The tests on late answers
// therefore wait for the request to arrive, change or delete the view, and then wait for the old
// load to reach the cache.
class RemoteThumbnailTest : public testing::Test {
protected:
    RemoteThumbnailTest() {
        ThumbnailLoader::setShared(&m_loader);
        m_server.on("GET", QStringLiteral("/red"), {200, pngBytes(Qt::red, QSize(40, 20)), "image/png"});
        m_server.on("GET", QStringLiteral("/blue"), {200, pngBytes(Qt::blue, QSize(20, 20)), "image/png"});
        // The delay leaves time to change or delete the view while its request is still
        // unanswered.
        m_server.on("GET", QStringLiteral("/slow-red"),
                    {.status = 200, .body = pngBytes(Qt::red), .contentType = "image/png", .delayMs = 300});
    }
    // A destructor's body runs before the members go, so the shared pointer is cleared while
    // m_loader still exists.
    ~RemoteThumbnailTest() override { ThumbnailLoader::setShared(nullptr); }

    QUrl address(const QString& path) const { return QUrl(m_server.url(path)); }
    // Waits until the loader has stored the picture, that is until that load has ended.
    bool waitUntilCached(const QString& path, int maxPixel) {
        // The size is part of the key, so maxPixel has to be the one the awaited load was started
        // with.
        const QString key = ThumbnailLoader::cacheKey(address(path), maxPixel);
        return QTest::qWaitFor([this, &key] { return m_loader.cache().contains(key); }, kTestPatienceMs);
    }
    static QColor centre(RemoteThumbnail& view) {
        return view.grab().toImage().pixelColor(view.width() / 2, view.height() / 2);
    }

    // Members are destroyed in reverse order, so the loader goes before the server it talks to.
    FakeHttpServer m_server;
    ThumbnailLoader m_loader;
};

TEST_F(RemoteThumbnailTest, ShowsTheLoadingFillThenThePictureFillingItsFrame) {
    RemoteThumbnail view(address(QStringLiteral("/red")), 640);
    view.resize(60, 60);
    EXPECT_EQ(m_server.requests().size(), 0) << "nothing loads before it is shown";
    view.show();
    // No events have run since show(), so the loading state must be set at once and not when the
    // answer comes.
    EXPECT_TRUE(view.isLoading());
    EXPECT_FALSE(view.busyIndicator()->isHidden());
    // A failed load would end this wait as well, hence the check for a picture after it.
    ASSERT_TRUE(QTest::qWaitFor([&view] { return !view.isLoading(); }, kTestPatienceMs));

    ASSERT_TRUE(view.image());
    EXPECT_TRUE(view.busyIndicator()->isHidden());
    const QImage shot = view.grab().toImage();
    // A 2:1 picture in a square frame fills it: the corners are red too.
    for (const QPoint probe : {QPoint(1, 1), QPoint(58, 58), QPoint(30, 30)}) {
        // To fill 60 × 60, the 40 × 20 picture grows threefold to 120 × 60 and loses 30 at each
        // side. Merely fitted it would be 60 × 30, and the corner probes would hit the bands above
        // and below.
        EXPECT_EQ(shot.pixelColor(probe), QColor(Qt::red)) << probe.x() << "," << probe.y();
    }
}

TEST_F(RemoteThumbnailTest, AFailedLoadShowsTheFailureFillAndTriesAgainWhenShownAgain) {
    RemoteThumbnail view(address(QStringLiteral("/none")), 640);
    view.resize(40, 40);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view.isFailed(); }, kTestPatienceMs));
    EXPECT_FALSE(view.image());
    EXPECT_NE(centre(view), QColor(Qt::red));

    view.hide();
    // Registered only after the first load has failed, so the second show finds a picture at the
    // same address.
    m_server.on("GET", QStringLiteral("/none"), {200, pngBytes(Qt::red), "image/png"});
    view.show();
    EXPECT_TRUE(view.isLoading());
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view.image().has_value(); }, kTestPatienceMs));
    // Two requests prove that the failure was not kept as an answer.
    EXPECT_EQ(m_server.requestsTo("GET", QStringLiteral("/none")).size(), 2);
}

TEST_F(RemoteThumbnailTest, AnOlderLoadAnsweringLastIsDropped) {
    RemoteThumbnail view(address(QStringLiteral("/slow-red")), 640);
    view.resize(40, 40);
    view.show();
    // Without this wait the address could change before the slow request was even sent, and there
    // would be no older load to drop.
    ASSERT_TRUE(m_server.waitForRequests(1));
    view.setUrl(address(QStringLiteral("/blue")));
    ASSERT_TRUE(waitUntilCached(QStringLiteral("/slow-red"), 640));
    // Runs whatever the finished load may still have queued, so that a late red picture would show
    // up in the checks below.
    QCoreApplication::processEvents();

    ASSERT_TRUE(view.image());
    EXPECT_EQ(centre(view), QColor(Qt::blue));
    EXPECT_FALSE(view.isFailed());
}

TEST_F(RemoteThumbnailTest, ALoadFromBeforeItWasShownAgainIsDropped) {
    m_server.on("GET", QStringLiteral("/changing"),
                {.status = 200, .body = pngBytes(Qt::red), .contentType = "image/png", .delayMs = 300});
    RemoteThumbnail view(address(QStringLiteral("/changing")), 640);
    view.resize(40, 40);
    view.show();
    ASSERT_TRUE(m_server.waitForRequests(1));
    view.hide();
    m_server.on("GET", QStringLiteral("/changing"), {200, pngBytes(Qt::blue), "image/png"});
    // The new size gives the second load a cache key of its own, so the wait for 640 below can
    // only be met by the first, slow load.
    view.setMaxPixel(320);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view.image().has_value(); }, kTestPatienceMs));
    // The blue picture is already there; now the red one has to end too, or the colour check would
    // prove nothing.
    ASSERT_TRUE(waitUntilCached(QStringLiteral("/changing"), 640));
    QCoreApplication::processEvents();

    EXPECT_EQ(centre(view), QColor(Qt::blue));
}

TEST_F(RemoteThumbnailTest, ANewSizeAloneKeepsThePicture) {
    RemoteThumbnail view(address(QStringLiteral("/red")), 640);
    view.resize(40, 40);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view.image().has_value(); }, kTestPatienceMs));
    view.setMaxPixel(1200);
    view.setUrl(address(QStringLiteral("/red")));
    QCoreApplication::processEvents();

    EXPECT_TRUE(view.image());
    // Nothing is cached for 1200, so a reload would have shown up as a second request.
    EXPECT_EQ(m_server.requests().size(), 1);
}

TEST_F(RemoteThumbnailTest, AThumbnailDeletedWhileLoadingIsLeftAlone) {
    auto view = std::make_unique<RemoteThumbnail>(address(QStringLiteral("/slow-red")), 640);
    view->show();
    ASSERT_TRUE(m_server.waitForRequests(1));
    // Deletes the view while its request is known to be under way, so the answer arrives with no
    // view left.
    view.reset();

    EXPECT_TRUE(waitUntilCached(QStringLiteral("/slow-red"), 640)) << "the load ends without its view";
}

}  // namespace

}  // namespace remote_thumbnail_test
