// Map tiles from the tile server of the `Endpoints` row: the address of a tile, the application's
// User-Agent, the kept tiles, failures, and the licence notice of OpenStreetMap's servers.
#include "services/map_tile_service.h"
#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/png_bytes.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace map_tile_service_test {

namespace {

// One service object goes through the whole test, so the tiles it keeps and the requests the
// server counts build up from step to step. The three neighbouring tiles stand for a picture, a
// refusal, and a success status whose body is no picture.
TEST(NetworkMapTileService, FetchesZxyTilesWithTheApplicationsUserAgentAndKeepsThem) {
    FakeHttpServer server;
    server.on("GET", QStringLiteral("/tiles/14/14552/6451.png"),
              {200, pngBytes(Qt::green, QSize(256, 256)), "image/png"});
    server.on("GET", QStringLiteral("/tiles/14/14553/6451.png"), {404, "no such tile", "text/plain"});
    server.on("GET", QStringLiteral("/tiles/14/14554/6451.png"), {200, "not a picture", "image/png"});
    qputenv("DAYMOSAIC_MAP_TILES_URL", server.url(QStringLiteral("/tiles/")).toUtf8());
    // A failed ASSERT returns from the test early. The guard clears the variable on that way out
    // too, so the default row is in force again for later tests.
    const auto restore = qScopeGuard([] { qunsetenv("DAYMOSAIC_MAP_TILES_URL"); });

    NetworkMapTileService service;
    const std::optional<QImage> tile = awaitTask(service.tile({14, 14552, 6451}));
    ASSERT_TRUE(tile.has_value());
    EXPECT_EQ(tile->pixelColor(10, 10), QColor(Qt::green));
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray agent = server.requests().first().header("User-Agent");
    EXPECT_TRUE(agent.startsWith("Daymosaic/")) << agent.constData();
    EXPECT_EQ(agent, NetworkMapTileService::userAgent());

    EXPECT_TRUE(awaitTask(service.tile({14, 14552, 6451})).has_value());
    EXPECT_EQ(server.requests().size(), 1) << "a tile is asked for once";

    EXPECT_FALSE(awaitTask(service.tile({14, 14553, 6451})).has_value()) << "not found";
    EXPECT_FALSE(awaitTask(service.tile({14, 14554, 6451})).has_value()) << "not a picture";
    // The variable still points at the fake server here, so the notice is left out for its host.
    EXPECT_EQ(service.attribution(), QString()) << "another server's licence is not known";

    // Only web addresses: the network manager would read local files too.
    qputenv("DAYMOSAIC_MAP_TILES_URL", "file:///etc");
    // The service was built before the variable changed. An unchanged count therefore also shows
    // that the address is read for each tile: with the earlier root, this new tile would have
    // reached the fake server.
    const qsizetype asked = server.requests().size();
    EXPECT_FALSE(awaitTask(service.tile({1, 0, 0})).has_value());
    EXPECT_EQ(server.requests().size(), asked);
}

TEST(NetworkMapTileService, OpenStreetMapsServersGetTheirNotice) {
    EXPECT_EQ(NetworkMapTileService::tileAddress(QUrl(kMapTilesEndpoint.defaultRoot), {15, 29105, 12903}),
              QUrl(QStringLiteral("https://tile.openstreetmap.org/15/29105/12903.png")));
    const QString notice = QStringLiteral("© OpenStreetMap contributors");
    EXPECT_EQ(NetworkMapTileService::attributionFor(QUrl(kMapTilesEndpoint.defaultRoot)), notice);
    // A subdomain of the tile host gets the notice, while a host that merely begins with the same
    // labels does not.
    EXPECT_EQ(NetworkMapTileService::attributionFor(QUrl(QStringLiteral("https://a.tile.openstreetmap.org"))),
              notice);
    EXPECT_EQ(
        NetworkMapTileService::attributionFor(QUrl(QStringLiteral("https://openstreetmap.org.example"))),
        QString());
    EXPECT_EQ(NetworkMapTileService().attribution(), notice) << "the default row";
}

}  // namespace

}  // namespace map_tile_service_test
