#pragma once

#include "services/travel_time_service.h"

#include <QDateTime>
#include <QHash>

#include <memory>

class PlaceSearch;
class RoutePlanner;

// Travel times from a place search and a route planner, both answers kept for the rest of the run:
// places by their text without surrounding spaces and tabs, in lower case; routes by origin, destination
// (lower case, as given) and mode. A failed look-up is tried again next time, except a search that the
// server answered without a place: the same text is not searched again for a day.
class RoutingTravelTimeService final : public TravelTimeService {
public:
    static constexpr qint64 kUnfoundPlaceSeconds = 24 * 60 * 60;

    // Over the public search and routing servers.
    RoutingTravelTimeService();
    // Over the given services, which must outlive this one.
    RoutingTravelTimeService(PlaceSearch& search, RoutePlanner& routes);
    ~RoutingTravelTimeService() override;

    QCoro::Task<std::optional<Coordinate>> geocode(QString place) override;
    QCoro::Task<std::optional<double>> travelTime(QString origin, QString destination,
                                                  TravelMode mode) override;
    [[nodiscard]] bool hasRoute(TravelMode mode) const override;

    // "shibuya" for " Shibuya\t"; empty for a blank text.
    [[nodiscard]] static QString geocodeKey(const QString& place);
    // "shibuya=>tokyo station#transit".
    [[nodiscard]] static QString routeKey(const QString& origin, const QString& destination, TravelMode mode);

private:
    std::unique_ptr<PlaceSearch> m_ownSearch;
    std::unique_ptr<RoutePlanner> m_ownRoutes;
    PlaceSearch& m_search;
    RoutePlanner& m_routes;
    QHash<QString, Coordinate> m_geocodeCache;
    QHash<QString, double> m_etaCache;
    QHash<QString, QDateTime> m_unfoundUntil;
};
