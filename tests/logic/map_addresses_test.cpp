// The map's tile arithmetic and the address "Open in Maps" opens.
#include "logic/map_search.h"
#include "logic/map_tiles.h"

#include <QRectF>
#include <QScopeGuard>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace map_addresses_test {

namespace {

TEST(MapSearchAddress, ThePlaceIsOneEncodedQueryItemThatCannotAddItems) {
    struct Case {
        QString place;
        std::optional<QByteArray> expected;
    };
    const QByteArray root = "https://www.openstreetmap.org/search?query=";
    const Case cases[] = {
        {QStringLiteral("Tokyo Station"), root + "Tokyo%20Station"},
        {QStringLiteral("Cafe & Bar=1&zoom=3#top"), root + "Cafe%20%26%20Bar%3D1%26zoom%3D3%23top"},
        {QStringLiteral("渋谷"), root + "%E6%B8%8B%E8%B0%B7"},
        {QStringLiteral(" \t Room 5/B?x+y \t"), root + "Room%205%2FB%3Fx%2By"},
        {QStringLiteral("line\n"), root + "line%0A"},  // only spaces and tabs are trimmed
        {QStringLiteral("a-b_c.d~e"), root + "a-b_c.d~e"},
        {QStringLiteral(" \t "), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> url = mapSearchAddress(c.place);
        ASSERT_EQ(url.has_value(), c.expected.has_value()) << c.place.toStdString();
        if (url) {
            EXPECT_EQ(url->toEncoded(), *c.expected);
            // Reading the query back shows that characters such as & and = stayed inside the
            // place: "Cafe & Bar=1&zoom=3#top" must still be one item and not gain a zoom of its
            // own.
            EXPECT_EQ(QUrlQuery(*url).queryItems(QUrl::FullyDecoded).size(), 1) << c.place.toStdString();
        }
    }
}

TEST(MapSearchAddress, TheEndpointRowChoosesTheSearchPage) {
    qputenv("DAYMOSAIC_MAP_SEARCH_URL", "http://127.0.0.1:9/maps?lang=ja");
    // The variable belongs to the whole process, so it is cleared on every way out of the test;
    // the case above expects the default root.
    const auto restore = qScopeGuard([] { qunsetenv("DAYMOSAIC_MAP_SEARCH_URL"); });
    EXPECT_EQ(mapSearchAddress(QStringLiteral("A&B"))->toEncoded(),
              QByteArray("http://127.0.0.1:9/maps?lang=ja&query=A%26B"));
}

TEST(MapTiles, ProjectionZoomAndTheTilesOfAView) {
    const Coordinate tokyoStation{35.6812, 139.7671};
    const QPointF world = MapTiles::worldPoint(tokyoStation, 15);
    // Dividing by the tile size gives the tile number: (139.7671 + 180) / 360 x 2^15 = 29105.912,
    // so the station lies in column 29105, near its right edge.
    EXPECT_NEAR(world.x() / MapTiles::kTileSize, 29105.912, 0.001);
    EXPECT_NEAR(world.y() / MapTiles::kTileSize, 12903.322, 0.001);

    EXPECT_EQ(MapTiles::zoomToFit(35.6812, 900, 140), 14);  // 900 m in 140 points needs about 6.4 m per point
    // The zoom is the largest that still shows the full span. At the equator zoom 17 is about 1.19
    // m per point, 1075 m over 900 points; zoom 18 would show only half of that.
    EXPECT_EQ(MapTiles::zoomToFit(0, 900, 900), 17);
    EXPECT_EQ(MapTiles::zoomToFit(35, 0.001, 5000), MapTiles::kMaximumZoom);
    EXPECT_EQ(MapTiles::zoomToFit(35, 900, 0), 0);

    // A 300 x 140 view centred on the station at zoom 14 needs 2 x 2 tiles around it.
    const QList<MapTiles::PlacedTile> tiles = MapTiles::tilesForView(tokyoStation, 14, QSizeF(300, 140));
    ASSERT_FALSE(tiles.isEmpty());
    for (const MapTiles::PlacedTile& tile : tiles) {
        const QRectF frame(tile.topLeft, QSizeF(256, 256));
        EXPECT_TRUE(frame.intersects(QRectF(0, 0, 300, 140)));
    }
    const QPointF centre = MapTiles::worldPoint(tokyoStation, 14);
    const MapTiles::TileKey middle{14, int(centre.x() / 256), int(centre.y() / 256)};
    const auto holdsCentre = std::find_if(tiles.begin(), tiles.end(),
                                          [&](const MapTiles::PlacedTile& t) { return t.key == middle; });
    ASSERT_NE(holdsCentre, tiles.end());
    // A tile's left edge plus the place's offset inside that tile must be the middle of the view,
    // 300 / 2 = 150; the next line does the same for 140 / 2 = 70.
    EXPECT_NEAR(holdsCentre->topLeft.x() + std::fmod(centre.x(), 256), 150, 1e-6) << "the place is mid-view";
    EXPECT_NEAR(holdsCentre->topLeft.y() + std::fmod(centre.y(), 256), 70, 1e-6);

    // Columns wrap at the date line; rows stop at the poles.
    const QList<MapTiles::PlacedTile> dateLine = MapTiles::tilesForView({0, 179.99}, 1, QSizeF(600, 100));
    bool wrapped = false;
    for (const MapTiles::PlacedTile& tile : dateLine) {
        EXPECT_GE(tile.key.x, 0);
        EXPECT_LT(tile.key.x, 2);
        // Zoom 1 has two columns, 512 points in all. Column 0 also shows at the left of this view
        // with a negative position, so only its second copy beyond the date line, at about 300,
        // starts right of 0.
        wrapped = wrapped || (tile.key.x == 0 && tile.topLeft.x() > 0);
    }
    EXPECT_TRUE(wrapped);
    // Latitude 85 is almost the top of the map, so nearly half of the 600 points lie above it; row
    // numbers must still stay within 0 to 3.
    for (const MapTiles::PlacedTile& tile : MapTiles::tilesForView({85, 0}, 2, QSizeF(200, 600))) {
        EXPECT_GE(tile.key.y, 0);
        EXPECT_LT(tile.key.y, 4);
    }
}

}  // namespace

}  // namespace map_addresses_test
