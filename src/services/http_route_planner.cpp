#include "services/http_route_planner.h"

#include "services/service_network.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

QString degreesText(double degrees) {
    return QString::number(degrees, 'f', 6);  // QString::number never uses a locale
}

QString pointText(Coordinate point) {
    return degreesText(point.longitude) + QLatin1Char(',') + degreesText(point.latitude);
}

}  // namespace

const Endpoint& HttpRoutePlanner::endpointFor(TravelMode mode) {
    switch (mode) {
        case TravelMode::automobile:
            return kRouteCarEndpoint;
        case TravelMode::walking:
            return kRouteFootEndpoint;
        case TravelMode::transit:
            break;
    }
    return kRouteTransitEndpoint;
}

bool HttpRoutePlanner::hasRoute(TravelMode mode) const {
    return !Endpoints::root(endpointFor(mode)).isEmpty();
}

QUrl HttpRoutePlanner::routeAddress(const QUrl& root, Coordinate from, Coordinate to) {
    QString base = root.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return QUrl(base + QLatin1Char('/') + pointText(from) + QLatin1Char(';') + pointText(to) +
                    QStringLiteral("?overview=false"),
                QUrl::StrictMode);
}

std::optional<double> HttpRoutePlanner::durationOf(const QByteArray& reply) {
    const QJsonObject answer = QJsonDocument::fromJson(reply).object();
    const QJsonArray routes = answer.value("routes").toArray();
    if (answer.value("code").toString() != QLatin1String("Ok") || routes.isEmpty()) {
        return std::nullopt;
    }
    const QJsonValue duration = routes.first().toObject().value("duration");
    if (!duration.isDouble() || !std::isfinite(duration.toDouble()) || duration.toDouble() < 0) {
        return std::nullopt;
    }
    return duration.toDouble();
}

QCoro::Task<std::optional<double>> HttpRoutePlanner::travelSeconds(Coordinate from, Coordinate to,
                                                                   TravelMode mode) {
    if (!hasRoute(mode)) {
        co_return std::nullopt;
    }
    const QUrl address = routeAddress(Endpoints::root(endpointFor(mode)), from, to);
    if (!address.isValid()) {
        co_return std::nullopt;
    }
    const CappedDownload reply =
        co_await MapServiceRequest::get(serviceNetworkManager(m_network), m_pacer, address);
    if (!reply.isSuccess()) {
        co_return std::nullopt;
    }
    co_return durationOf(reply.body);
}
