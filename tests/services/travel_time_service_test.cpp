// Travel times: the caches over place search and route planning (with counting fakes), and the HTTP
// requests and replies of the public search and routing servers (against a fake server).
#include "services/http_place_search.h"
#include "services/http_route_planner.h"
#include "services/routing_travel_time_service.h"

#include "support/await_task.h"
#include "support/fake_http_server.h"
#include "support/settable_clock.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace travel_time_service_test {

namespace {

// Latitude comes first here, whereas the route addresses further down put longitude first.
const Coordinate kShibuya{35.658, 139.7016};
const Coordinate kTokyoStation{35.6812, 139.7671};

// Knows places by lower-case text; counts every search. A place in `unanswered` gets no answer at all.
class CountingPlaceSearch final : public PlaceSearch {
public:
    // The keys must be lower case and without outer blanks, because search() brings the text into
    // that form before looking it up.
    QHash<QString, Coordinate> places{{"shibuya", kShibuya}, {"tokyo station", kTokyoStation}};
    QSet<QString> unanswered;
    // The texts exactly as received, so that tests can see what the service passed on and in which
    // order.
    QStringList searched;

    QCoro::Task<PlaceSearchAnswer> search(QString text) override {
        searched.append(text);
        const QString known = text.trimmed().toLower();
        if (unanswered.contains(known)) {
            // Stands for no connection. It differs from the answer below with no coordinate, where
            // the server did reply but knew no such place; the service remembers only the latter.
            co_return PlaceSearchAnswer{};
        }
        PlaceSearchAnswer answer{true, std::nullopt};
        if (places.contains(known)) {
            answer.coordinate = places.value(known);
        }
        co_return answer;
    }
};

// Answers `seconds` for every route (nothing while unset); counts every request.
class CountingRoutePlanner final : public RoutePlanner {
public:
    // Read at each request, so a test can change it midway and tell a cached answer from a new
    // one.
    std::optional<double> seconds = 1500;
    bool transit = false;
    int requests = 0;

    [[nodiscard]] bool hasRoute(TravelMode mode) const override {
        return mode != TravelMode::transit || transit;
    }
    QCoro::Task<std::optional<double>> travelSeconds(Coordinate, Coordinate, TravelMode) override {
        // Counted before the answer is known, so that failed requests count too.
        ++requests;
        co_return seconds;
    }
};

class TravelTimeCacheTest : public ::testing::Test {
protected:
    std::optional<double> travel(const QString& from, const QString& to,
                                 TravelMode mode = TravelMode::automobile) {
        return awaitTask(m_service.travelTime(from, to, mode));
    }

    // The service is not handed this clock, yet its sense of a day follows it: time passes for the
    // cache only when a test advances it.
    SettableClock m_clock{QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC)};
    CountingPlaceSearch m_search;
    CountingRoutePlanner m_routes;
    // Has to come after the two fakes: it keeps using them, so they must be built before it and
    // destroyed after it.
    RoutingTravelTimeService m_service{m_search, m_routes};
};

TEST_F(TravelTimeCacheTest, RoutesAndPlacesAreAskedOnceWhateverTheirCapitals) {
    EXPECT_EQ(travel("Shibuya", "Tokyo Station"), 1500.0);
    EXPECT_EQ(m_search.searched, (QStringList{"Shibuya", "Tokyo Station"})) << "searched as given";

    // A different answer from here on: 1500 can now come only from the cache and 9999 only from a
    // new request.
    m_routes.seconds = 9999;
    EXPECT_EQ(travel("SHIBUYA", "tokyo station"), 1500.0) << "one route key, the first answer kept";
    EXPECT_EQ(m_routes.requests, 1);

    EXPECT_EQ(travel("Shibuya", "Tokyo Station", TravelMode::walking), 9999.0)
        << "another mode, another route";
    EXPECT_EQ(travel(" Shibuya\t", "Tokyo Station"), 9999.0) << "blanks make another route key";
    // One request each for driving, walking and the text with blanks around it. The route key
    // ignores capitals but keeps blanks.
    EXPECT_EQ(m_routes.requests, 3);
    // The key for a place also drops the outer blanks, so the third route found both places
    // without a search.
    EXPECT_EQ(m_search.searched.size(), 2) << "but the places come from the cache";
    EXPECT_EQ(awaitTask(m_service.geocode(QStringLiteral("  TOKYO STATION "))), kTokyoStation);

    m_routes.seconds = 0;
    // The way back is a route of its own and makes the fourth request. Its 0 must be kept like any
    // other time, or the next call would return 60.
    EXPECT_EQ(travel("Tokyo Station", "Shibuya"), 0.0) << "0 seconds is an answer";
    m_routes.seconds = 60;
    EXPECT_EQ(travel("Tokyo Station", "Shibuya"), 0.0);

    // A failed route is not kept.
    m_routes.seconds.reset();
    EXPECT_EQ(travel("Shibuya", "Tokyo Station", TravelMode::transit), std::nullopt);
    EXPECT_EQ(m_routes.requests, 4) << "transit has no route: nothing is asked";
    m_routes.transit = true;
    // Now the planner is asked, the fifth request, and fails. Because that is not kept, the next
    // call makes the sixth and gets 2400.
    EXPECT_EQ(travel("Shibuya", "Tokyo Station", TravelMode::transit), std::nullopt);
    m_routes.seconds = 2400;
    EXPECT_EQ(travel("Shibuya", "Tokyo Station", TravelMode::transit), 2400.0);
    EXPECT_EQ(m_routes.requests, 6);
}

TEST_F(TravelTimeCacheTest, APlaceTheServerDidNotFindIsSearchedAgainOnlyAfterADay) {
    EXPECT_EQ(travel("   ", "Shibuya"), std::nullopt);
    EXPECT_TRUE(m_search.searched.isEmpty()) << "a blank place is never searched";

    EXPECT_EQ(travel("Atlantis", "Shibuya"), std::nullopt);
    // Capitals and blanks do not matter for a remembered miss either: this call and the next are
    // answered without a search.
    EXPECT_EQ(travel("atlantis ", "Tokyo Station"), std::nullopt);
    EXPECT_EQ(awaitTask(m_service.geocode(QStringLiteral("ATLANTIS"))), std::nullopt);
    // Shibuya and Tokyo Station are absent: once the start is unknown, the destination is not
    // looked up and no route is asked for.
    EXPECT_EQ(m_search.searched, QStringList{"Atlantis"});
    EXPECT_EQ(m_routes.requests, 0);

    // One second short of the limit the miss still holds; the single second added below reaches it
    // exactly, and that is enough to search again.
    m_clock.advance(RoutingTravelTimeService::kUnfoundPlaceSeconds - 1);
    EXPECT_EQ(travel("Atlantis", "Shibuya"), std::nullopt);
    EXPECT_EQ(m_search.searched.size(), 1);
    m_clock.advance(1);
    // Latitude 0 and longitude 0 is a real position and must not be taken for a missing one.
    m_search.places.insert("atlantis", Coordinate{0, 0});
    EXPECT_EQ(travel("Atlantis", "Shibuya"), 1500.0) << "a day later it is searched again, and found";
    EXPECT_EQ(m_search.searched, (QStringList{"Atlantis", "Atlantis", "Shibuya"}));

    // No answer at all (no connection): the next call searches again at once.
    m_search.unanswered.insert("nowhere");
    EXPECT_EQ(travel("Nowhere", "Shibuya"), std::nullopt);
    EXPECT_EQ(travel("Nowhere", "Shibuya"), std::nullopt);
    // Skips the three searches already checked above. Shibuya is not among the new ones, as the
    // start was never found.
    EXPECT_EQ(m_search.searched.mid(3), (QStringList{"Nowhere", "Nowhere"}));
}

class MapServersTest : public ::testing::Test {
protected:
    // The two clients are members, so they already exist when this body runs. They have to look up
    // their addresses when used, not when built.
    MapServersTest() {
        qputenv("DAYMOSAIC_PLACE_SEARCH_URL", m_server.url("/search").toUtf8());
        qputenv("DAYMOSAIC_ROUTE_CAR_URL", m_server.url("/car/route/v1/driving").toUtf8());
        qputenv("DAYMOSAIC_ROUTE_FOOT_URL", m_server.url("/foot/route/v1/foot").toUtf8());
    }
    // The environment belongs to the whole process. Left set, these addresses would lead later
    // tests to a server that is gone. The transit address is cleared as well, though only one test
    // sets it.
    ~MapServersTest() override {
        for (const char* name : {"DAYMOSAIC_PLACE_SEARCH_URL", "DAYMOSAIC_ROUTE_CAR_URL",
                                 "DAYMOSAIC_ROUTE_FOOT_URL", "DAYMOSAIC_ROUTE_TRANSIT_URL"}) {
            qunsetenv(name);
        }
    }

    FakeHttpServer m_server;
    // No spacing between requests, so that the tests with many cases do not wait; the pacing test
    // builds a client of its own.
    HttpPlaceSearch m_search{std::chrono::milliseconds(0)};
    HttpRoutePlanner m_routes{std::chrono::milliseconds(0)};
};

TEST_F(MapServersTest, SearchSendsTheWholeTextEncodedAndReadsTheFirstPlace) {
    m_server.on("GET", "/search", {200, R"([{"lat": "35.6580", "lon": "139.7016", "name": "Shibuya"},
                                           {"lat": "1", "lon": "2"}])"});
    // Contains the characters that would break a query if sent bare: & would start another
    // parameter, # would cut off the rest, and + could be read as a space.
    const PlaceSearchAnswer found = awaitTask(m_search.search(QStringLiteral("Café & Bar+1 / 渋谷#2")));
    // The server's second place is ignored, and the coordinates arrive as texts that have to be
    // turned into numbers.
    EXPECT_EQ(found, (PlaceSearchAnswer{true, Coordinate{35.658, 139.7016}}));
    ASSERT_EQ(m_server.requests().size(), 1);
    const RecordedRequest& request = m_server.requests().first();
    EXPECT_EQ(request.target,
              "/search?q=Caf%C3%A9%20%26%20Bar%2B1%20%2F%20%E6%B8%8B%E8%B0%B7%232&format=jsonv2&limit=1");
    EXPECT_TRUE(request.header("User-Agent").startsWith("Daymosaic/"))
        << request.header("User-Agent").constData();

    struct Case {
        const char* what;
        ScriptedResponse response;
        // The first value says whether the server replied at all. An error status or an unreadable
        // body still counts as a reply without a place; only the dropped connection gives false.
        PlaceSearchAnswer expected;
    };
    // The bounds of the map are inclusive: -90 and 180 are accepted, 90.5 is not.
    const Case cases[] = {
        {"nothing found", {200, "[]"}, {true, std::nullopt}},
        {"too many requests", {429, R"([{"lat": "35", "lon": "139"}])"}, {true, std::nullopt}},
        {"not JSON", {200, "<html>"}, {true, std::nullopt}},
        {"numbers where the server writes texts",
         {200, R"([{"lat": 35, "lon": 139}])"},
         {true, std::nullopt}},
        {"a latitude past the pole", {200, R"([{"lat": "90.5", "lon": "139"}])"}, {true, std::nullopt}},
        {"not a number", {200, R"([{"lat": "nan", "lon": "139"}])"}, {true, std::nullopt}},
        {"the edge of the map", {200, R"([{"lat": "-90", "lon": "180"}])"}, {true, Coordinate{-90, 180}}},
        {"a reply past 256 KiB", {200, "[" + QByteArray(300 * 1024, ' ') + "]"}, {true, std::nullopt}},
        {"no answer", ScriptedResponse{.dropConnection = true}, {false, std::nullopt}},
    };
    for (const Case& c : cases) {
        m_server.on("GET", "/search", c.response);
        EXPECT_EQ(awaitTask(m_search.search(QStringLiteral("x"))), c.expected) << c.what;
    }
}

TEST_F(MapServersTest, RoutesAskTheModesServerLongitudeFirstAndReadTheDuration) {
    // The path holds longitude before latitude with six decimals, so 35.658 is written 35.658000.
    // Coordinates in the other order would not match this path.
    m_server.on(
        "GET", "/car/route/v1/driving/139.701600,35.658000;139.767100,35.681200",
        {200, R"({"code": "Ok", "routes": [{"duration": 1234.5, "distance": 9000}], "waypoints": []})"});
    EXPECT_EQ(awaitTask(m_routes.travelSeconds(kShibuya, kTokyoStation, TravelMode::automobile)), 1234.5);
    ASSERT_EQ(m_server.requests().size(), 1);
    // Asks the server to leave out the shape of the route, as only the duration is read.
    EXPECT_EQ(m_server.requests().first().query.toString(), QStringLiteral("overview=false"));
    EXPECT_TRUE(m_server.requests().first().header("User-Agent").startsWith("Daymosaic/"));

    // The same two points as above, but under the walking server's own prefix.
    const QString foot = QStringLiteral("/foot/route/v1/foot/139.701600,35.658000;139.767100,35.681200");
    struct Case {
        const char* what;
        ScriptedResponse response;
        std::optional<double> expected;
    };
    // A duration of 0 is an answer while -1 is not. The 503 case carries a readable route, so its
    // status alone makes it fail.
    const Case cases[] = {
        {"walking", {200, R"({"code": "Ok", "routes": [{"duration": 0}]})"}, 0.0},
        {"no route", {200, R"({"code": "NoRoute", "routes": []})"}, std::nullopt},
        {"Ok without routes", {200, R"({"code": "Ok", "routes": []})"}, std::nullopt},
        {"a duration that is no number",
         {200, R"({"code": "Ok", "routes": [{"duration": "12"}]})"},
         std::nullopt},
        {"a negative duration", {200, R"({"code": "Ok", "routes": [{"duration": -1}]})"}, std::nullopt},
        {"a server error", {503, R"({"code": "Ok", "routes": [{"duration": 5}]})"}, std::nullopt},
        {"not JSON", {200, "Ok"}, std::nullopt},
    };
    for (const Case& c : cases) {
        m_server.on("GET", foot, c.response);
        EXPECT_EQ(awaitTask(m_routes.travelSeconds(kShibuya, kTokyoStation, TravelMode::walking)), c.expected)
            << c.what;
    }

    // No open server plans transit: nothing is asked, unless an address is given for it.
    const qsizetype asked = m_server.requests().size();
    EXPECT_FALSE(m_routes.hasRoute(TravelMode::transit));
    EXPECT_EQ(awaitTask(m_routes.travelSeconds(kShibuya, kTokyoStation, TravelMode::transit)), std::nullopt);
    EXPECT_EQ(m_server.requests().size(), asked);
    EXPECT_TRUE(m_routes.hasRoute(TravelMode::automobile));
    // Set after the planner was built, and it still counts: the address is looked up on each call
    // of hasRoute().
    qputenv("DAYMOSAIC_ROUTE_TRANSIT_URL", m_server.url("/transit").toUtf8());
    EXPECT_TRUE(m_routes.hasRoute(TravelMode::transit));
}

TEST_F(MapServersTest, RequestsToOneServerStartASpacingApart) {
    constexpr int kSpacingMs = 400;
    HttpPlaceSearch paced{std::chrono::milliseconds(kSpacingMs)};
    QElapsedTimer clock;
    clock.start();
    QList<qint64> arrivals;
    // Notes when each request reaches the server, measured from just before the first search was
    // asked for.
    m_server.setHandler([&](const RecordedRequest&) -> std::optional<ScriptedResponse> {
        arrivals.append(clock.elapsed());
        return ScriptedResponse{200, "[]"};
    });
    // All three are started before any is awaited. Awaited one by one, they would never be waiting
    // for the same server at the same time.
    auto first = paced.search(QStringLiteral("a"));
    auto second = paced.search(QStringLiteral("b"));
    auto third = paced.search(QStringLiteral("c"));
    awaitTask(std::move(first));
    awaitTask(std::move(second));
    awaitTask(std::move(third));
    ASSERT_EQ(arrivals.size(), 3);
    // Counted from when they were asked, so that a request held up on its way cannot shorten the gap to
    // the next one: the second starts one spacing after the first, the third two. Timers may fire up to
    // 5 % early.
    EXPECT_GE(arrivals[1], kSpacingMs * 9 / 10);
    // Two spacings less the tolerance: 2 × 400 × 9 / 10 = 720 ms, against 360 ms for the second
    // request.
    EXPECT_GE(arrivals[2], 2 * kSpacingMs * 9 / 10);
    EXPECT_EQ(m_server.requests()[2].query.queryItemValue("q"), QStringLiteral("c")) << "in the order asked";
}

}  // namespace

}  // namespace travel_time_service_test
