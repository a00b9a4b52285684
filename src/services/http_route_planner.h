#pragma once

#include "foundation/endpoints.h"
#include "platform/route_planner.h"
#include "services/map_service_request.h"

#include <QByteArray>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;

// Public routing servers, one root per mode: "<root>/<lon>,<lat>;<lon>,<lat>?overview=false", answered
// with "code" "Ok" and the seconds in routes[0].duration. No open server plans transit: its root is empty
// unless DAYMOSAIC_ROUTE_TRANSIT_URL gives one.
inline const Endpoint kRouteCarEndpoint{
    QStringLiteral("ROUTE_CAR"),
    QStringLiteral("https://routing.openstreetmap.de/routed-car/route/v1/driving")};
inline const Endpoint kRouteFootEndpoint{
    QStringLiteral("ROUTE_FOOT"),
    QStringLiteral("https://routing.openstreetmap.de/routed-foot/route/v1/foot")};
inline const Endpoint kRouteTransitEndpoint{QStringLiteral("ROUTE_TRANSIT"), QString()};

// Route planning over HTTP. A reply that is not a success, not JSON, not "Ok" or without a duration of
// 0 seconds or more gives nothing.
class HttpRoutePlanner final : public RoutePlanner {
public:
    explicit HttpRoutePlanner(std::chrono::milliseconds spacing = MapServiceRequest::kDefaultSpacing)
        : m_pacer(spacing) {}

    [[nodiscard]] bool hasRoute(TravelMode mode) const override;
    QCoro::Task<std::optional<double>> travelSeconds(Coordinate from, Coordinate to,
                                                     TravelMode mode) override;

    [[nodiscard]] static const Endpoint& endpointFor(TravelMode mode);
    // The route address below a root: longitude before latitude, as C-locale decimals.
    [[nodiscard]] static QUrl routeAddress(const QUrl& root, Coordinate from, Coordinate to);
    [[nodiscard]] static std::optional<double> durationOf(const QByteArray& reply);

private:
    QPointer<QNetworkAccessManager> m_network;
    RequestPacer m_pacer;
};
