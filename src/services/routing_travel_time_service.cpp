#include "services/routing_travel_time_service.h"

#include "foundation/blank_trimming.h"
#include "foundation/clock.h"
#include "foundation/replaceable_shared.h"
#include "services/http_place_search.h"
#include "services/http_route_planner.h"

namespace {

using SharedService = ReplaceableShared<TravelTimeService, RoutingTravelTimeService>;

}  // namespace

TravelTimeService& TravelTimeService::shared() {
    return SharedService::get();
}

void TravelTimeService::setShared(TravelTimeService* service) {
    SharedService::set(service);
}

RoutingTravelTimeService::RoutingTravelTimeService()
    : m_ownSearch(std::make_unique<HttpPlaceSearch>()),
      m_ownRoutes(std::make_unique<HttpRoutePlanner>()),
      m_search(*m_ownSearch),
      m_routes(*m_ownRoutes) {}

RoutingTravelTimeService::RoutingTravelTimeService(PlaceSearch& search, RoutePlanner& routes)
    : m_search(search), m_routes(routes) {}

RoutingTravelTimeService::~RoutingTravelTimeService() = default;

QString RoutingTravelTimeService::geocodeKey(const QString& place) {
    return trimmedOfSpacesAndTabs(place).toLower();
}

QString RoutingTravelTimeService::routeKey(const QString& origin, const QString& destination,
                                           TravelMode mode) {
    return origin.toLower() + QStringLiteral("=>") + destination.toLower() + QLatin1Char('#') + toRaw(mode);
}

bool RoutingTravelTimeService::hasRoute(TravelMode mode) const {
    return m_routes.hasRoute(mode);
}

QCoro::Task<std::optional<Coordinate>> RoutingTravelTimeService::geocode(QString place) {
    const QString key = geocodeKey(place);
    if (key.isEmpty()) {
        co_return std::nullopt;
    }
    if (const auto cached = m_geocodeCache.constFind(key); cached != m_geocodeCache.cend()) {
        co_return cached.value();
    }
    if (const auto unfound = m_unfoundUntil.constFind(key);
        unfound != m_unfoundUntil.cend() && Clock::shared().now() < unfound.value()) {
        co_return std::nullopt;  // the server's policy: the same query is not repeated
    }
    const PlaceSearchAnswer answer = co_await m_search.search(place);
    if (answer.coordinate) {
        m_geocodeCache.insert(key, *answer.coordinate);
        m_unfoundUntil.remove(key);
    } else if (answer.answered) {
        m_unfoundUntil.insert(key, Clock::shared().now().addSecs(kUnfoundPlaceSeconds));
    }
    co_return answer.coordinate;
}

QCoro::Task<std::optional<double>> RoutingTravelTimeService::travelTime(QString origin, QString destination,
                                                                        TravelMode mode) {
    if (!m_routes.hasRoute(mode)) {
        co_return std::nullopt;  // nothing can answer: not even the places are looked up
    }
    const QString key = routeKey(origin, destination, mode);
    if (const auto cached = m_etaCache.constFind(key); cached != m_etaCache.cend()) {
        co_return cached.value();
    }
    const std::optional<Coordinate> from = co_await geocode(origin);
    if (!from) {
        co_return std::nullopt;
    }
    const std::optional<Coordinate> to = co_await geocode(destination);
    if (!to) {
        co_return std::nullopt;
    }
    const std::optional<double> seconds = co_await m_routes.travelSeconds(*from, *to, mode);
    if (seconds) {
        m_etaCache.insert(key, *seconds);
    }
    co_return seconds;
}
