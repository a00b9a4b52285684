// The small map of a place: looked up through the travel-time service, drawn from tiles of a fake tile
// server with its pin, and the not-found view; and the address "Open in Maps" opens.
#include "views/map/mini_map_view.h"
#include "services/travel_time_service.h"
#include "support/fake_http_server.h"
#include "support/locale_scopes.h"
#include "support/patience.h"
#include "support/png_bytes.h"
#include "support/recording_url_opener.h"

#include <QCoro/QCoroTimer>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace mini_map_view_test {

namespace {

// Knows one place; every look-up takes a little while, so that a newer one can overtake it.
class FakeGeocoder final : public TravelTimeService {
public:
    // Whatever asks the shared service from here on reaches this fake. The maps are locals of the
    // test bodies, so they are gone before the fixture destroys the fake and the destructor sets
    // the shared pointer back to null.
    FakeGeocoder() { TravelTimeService::setShared(this); }
    ~FakeGeocoder() override { TravelTimeService::setShared(nullptr); }

    // The place is taken by value because the coroutine still reads it after the wait, when a
    // caller's string might be gone.
    QCoro::Task<std::optional<Coordinate>> geocode(QString place) override {
        asked.append(place);
        ++pending;
        // 300 ms against 20 ms: "slow" asked first still answers after a place asked right behind
        // it.
        co_await QCoro::sleepFor(std::chrono::milliseconds(place == QLatin1String("slow") ? 300 : 20));
        --pending;
        // The match is exact, so a text passed on with its outer blanks would count as not found.
        if (place == QLatin1String("Tokyo Station")) {
            co_return Coordinate{35.6812, 139.7671};
        }
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<double>> travelTime(QString, QString, TravelMode) override {
        co_return std::nullopt;
    }
    [[nodiscard]] bool hasRoute(TravelMode) const override { return false; }
    QStringList asked;
    int pending = 0;  // look-ups not yet answered
};

class MiniMapViewTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the server already has its address when the
    // variable is set; each test makes its map only afterwards.
    MiniMapViewTest() {
        m_tiles.setHandler([](const RecordedRequest& request) -> std::optional<ScriptedResponse> {
            if (request.path.endsWith(QLatin1String(".png"))) {
                return ScriptedResponse{200, pngBytes(QColor(0, 160, 0), QSize(256, 256)), "image/png"};
            }
            return std::nullopt;
        });
        qputenv("DAYMOSAIC_MAP_TILES_URL", m_tiles.url().toUtf8());
    }
    ~MiniMapViewTest() override { qunsetenv("DAYMOSAIC_MAP_TILES_URL"); }

    // Runs the event loop until the look-up has ended and at least `tiles` tiles are in. With the
    // default of 0 only the look-up counts. False means the time ran out.
    static bool settle(MiniMapView& map, int tiles = 0) {
        return QTest::qWaitFor([&] { return !map.isResolving() && map.loadedTileCount() >= tiles; },
                               kTestPatienceMs);
    }

    FakeHttpServer m_tiles;
    FakeGeocoder m_geocoder;
    InterfaceLanguage m_english{QStringLiteral("en")};
};

TEST_F(MiniMapViewTest, AFoundPlaceShowsTheTilesAroundItWithThePinInTheMiddle) {
    MiniMapView map(QStringLiteral("  Tokyo Station\t"), 140);
    map.resize(300, 140);
    map.show();
    EXPECT_TRUE(map.isResolving());
    // Waiting for the full count matters: with fewer tiles the corner probed below could still be
    // empty.
    const int needed = int(MapTiles::tilesForView({35.6812, 139.7671}, 14, QSizeF(300, 140)).size());
    ASSERT_TRUE(settle(map, needed));
    EXPECT_EQ(m_geocoder.asked, QStringList{QStringLiteral("Tokyo Station")}) << "spaces and tabs trimmed";
    EXPECT_EQ(map.zoom(), 14);
    for (const RecordedRequest& request : m_tiles.requests()) {
        EXPECT_TRUE(request.path.startsWith(QLatin1String("/14/"))) << request.path.toStdString();
    }

    const QImage picture = map.grab().toImage();
    picture.save(QCoreApplication::applicationDirPath() + QStringLiteral("/mini_map_found.png"));
    EXPECT_EQ(picture.pixelColor(20, 20), QColor(0, 160, 0)) << "a tile fills the corner";
    // The middle of 300 by 140 is (150, 70), and the probe lies 14 above it. A bare tile there has
    // red 0 and green 160 and would fail both checks.
    const QColor head = picture.pixelColor(150, 70 - 14);
    EXPECT_GT(head.red(), 180);
    EXPECT_LT(head.green(), 120) << "the red pin head sits above the place";
}

TEST_F(MiniMapViewTest, UnknownBlankAndChangedPlaces) {
    MiniMapView map(QStringLiteral("Nowhere"), 140);
    map.resize(300, 140);
    map.show();
    ASSERT_TRUE(settle(map));
    EXPECT_FALSE(map.coordinate().has_value());
    EXPECT_TRUE(m_tiles.requests().isEmpty());
    map.grab().toImage().save(QCoreApplication::applicationDirPath() +
                              QStringLiteral("/mini_map_not_found.png"));

    // Only blanks: not found at once, without a look-up.
    m_geocoder.asked.clear();
    map.setQuery(QStringLiteral(" \t "));
    // No event loop runs between the call and this check, so the blanks must be settled inside
    // setQuery itself.
    EXPECT_FALSE(map.isResolving());
    EXPECT_TRUE(m_geocoder.asked.isEmpty());

    // A line break belongs to the place.
    map.setQuery(QStringLiteral("Hall\n"));
    ASSERT_TRUE(settle(map));
    EXPECT_EQ(m_geocoder.asked, QStringList{QStringLiteral("Hall\n")});

    // A slow look-up overtaken by a new place text does not count.
    map.setQuery(QStringLiteral("slow"));
    map.setQuery(QStringLiteral("Tokyo Station"));
    ASSERT_TRUE(settle(map, 1));
    // The map settles long before the 300 ms are over. Without this wait the last check would pass
    // before the slow answer came, and the sleeping look-up would outlive the fake whose counter
    // it lowers.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_geocoder.pending == 0; }, kTestPatienceMs))
        << "the slow one answered";
    EXPECT_TRUE(map.coordinate().has_value()) << "the slow answer (nothing) came last but was dropped";
}

TEST(OpenInMaps, OpensTheEncodedSearchAndNothingForBlanks) {
    RecordingUrlOpener opener;
    openInMaps(QStringLiteral("Bar & Grill=5"));
    openInMaps(QStringLiteral("  \t"));
    // Two calls, one address: the blanks opened nothing. The check stops the test here because
    // first() needs a non-empty list.
    ASSERT_EQ(opener.opened().size(), 1);
    // Escaped as %26 and %3D, the & and = stay part of the search text instead of splitting the
    // query into further parameters.
    EXPECT_EQ(opener.opened().first().toEncoded(),
              QByteArray("https://www.openstreetmap.org/search?query=Bar%20%26%20Grill%3D5"));
}

}  // namespace

}  // namespace mini_map_view_test
